// Test helpers: a pindol-relay (or redis-server) child process on loopback, and a recording kit client.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/RealtimeClient.h"

namespace nettest {

// A child process whose standard output is read line by line; killed (SIGKILL unless
// stopped before) when the object goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~ChildProcess() {
        kill(SIGKILL);
        if (out_ >= 0) close(out_);
    }
    void kill(int sig) {
        if (pid_ > 0) {
            ::kill(pid_, sig);
            int status;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }
    // Sends a signal and leaves the process running (or stopping) on its own.
    void signal(int sig) {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    // Waits up to `ms` for the process to end; true with its exit status when it has.
    bool waitExit(int ms, int& status) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (pid_ > 0) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The first output line matching `pattern` within `ms`; its first group when it has one.
    bool waitForLine(const std::string& pattern, int ms, std::string& match) {
        const std::regex re(pattern);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            size_t nl;
            while ((nl = buffer_.find('\n')) != std::string::npos) {
                const std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                lines_.push_back(line);
                std::smatch sm;
                if (std::regex_search(line, sm, re)) {
                    match = sm.size() > 1 ? sm[1].str() : sm[0].str();
                    return true;
                }
            }
            pollfd p{out_, POLLIN, 0};
            poll(&p, 1, 20);
            char buf[4096];
            const ssize_t n = read(out_, buf, sizeof buf);
            if (n > 0) buffer_.append(buf, static_cast<size_t>(n));
            else if (n == 0) break;
        }
        return false;
    }
    const std::vector<std::string>& lines() const { return lines_; }
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::vector<std::string> lines_;
};

// A free loopback UDP or TCP port, as the system hands it out (taken by the caller next).
inline uint16_t freePort(int type) {
    const int s = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// pindol-relay on 127.0.0.1 with a free front port.
class RelayProcess {
public:
    explicit RelayProcess(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{PINDOL_RELAY, "--listen", "127.0.0.1:0", "--summary", "1"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        child_ = std::make_unique<ChildProcess>(argv);
        std::string line;
        if (!child_->waitForLine("(listening on .*)", 5000, line)) return;
        std::smatch m;
        if (!std::regex_search(line, m, std::regex("127\\.0\\.0\\.1:([0-9]+), room hosts on ports ([0-9,]+)"))) return;
        port_ = static_cast<uint16_t>(std::stoi(m[1].str()));
        std::stringstream ports(m[2].str());
        std::string p;
        while (std::getline(ports, p, ',')) roomHostPorts_.push_back(static_cast<uint16_t>(std::stoi(p)));
    }
    uint16_t port() const { return port_; }
    const std::vector<uint16_t>& roomHostPorts() const { return roomHostPorts_; }
    ChildProcess& process() { return *child_; }

private:
    std::unique_ptr<ChildProcess> child_;
    uint16_t port_ = 0;
    std::vector<uint16_t> roomHostPorts_;
};

// A kit client that records every callback and picks the first region offered.
struct KitPeer : net::RealtimeListener {
    struct Event {
        int from;
        int code;
        net::Table content;
    };
    explicit KitPeer(const std::string& name, std::string appId = net::kDefaultAppId)
        : client(*this, std::move(appId), "1.7"), name(name) {}

    void onAvailableRegions(const std::vector<std::string>& r) override {
        regions = r;
        if (!r.empty()) client.selectRegion(r.front());
    }
    void connectReturn(int e, const std::string&, const std::string&) override {
        connectError = e;
        connected = e == 0;
    }
    void joinRandomOrCreateRoomReturn(int nr, int e, const std::string&) override {
        joinError = e;
        number = nr;
        joinedRoom = e == 0;
    }
    void joinRoomEventAction(int nr, const std::vector<int>& all, const net::Player& p) override {
        joins.push_back(nr);
        lastNumbers = all;
        names[nr] = p.name;
    }
    void leaveRoomEventAction(int nr) override { leaves.push_back(nr); }
    void customEventAction(int nr, uint8_t code, const net::Table& t) override { events.push_back({nr, code, t}); }
    void leaveRoomReturn(int e, const std::string&) override { leftRoom = e == 0; leaveError = e; }
    void disconnectReturn() override { disconnected = true; }
    void connectionErrorReturn(int e) override { connectionError = e; }

    bool connect(uint16_t port, const std::string& userId = "") {
        net::ConnectOptions o;
        o.userName = name;
        o.userId = userId;
        o.serverHost = "127.0.0.1";
        o.serverPort = port;
        return client.connect(o);
    }

    net::RealtimeClient client;
    std::string name;
    std::vector<std::string> regions;
    bool connected = false, joinedRoom = false, leftRoom = false, disconnected = false;
    int connectError = -1, joinError = -1, leaveError = -1, connectionError = -1;
    int number = 0;
    std::vector<int> joins, leaves, lastNumbers;
    std::map<int, std::string> names;
    std::vector<Event> events;
};

// Pumps the given clients every millisecond until `done` holds or `ms` pass.
inline bool pumpUntil(const std::vector<KitPeer*>& peers, const std::function<bool()>& done, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        for (KitPeer* p : peers) p->client.service();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (KitPeer* p : peers) p->client.service();
    return done();
}

// Connects and joins a room; true once in it.
inline bool connectAndJoin(KitPeer& p, uint16_t port, const std::vector<KitPeer*>& alsoPump = {},
                           net::RoomOptions options = net::RoomOptions()) {
    std::vector<KitPeer*> all = alsoPump;
    all.push_back(&p);
    if (!p.connect(port) || !pumpUntil(all, [&] { return p.connected || p.connectError > 0; }, 5000) || !p.connected)
        return false;
    return p.client.opJoinRandomOrCreateRoom(options) &&
           pumpUntil(all, [&] { return p.joinedRoom || p.joinError > 0; }, 5000) && p.joinedRoom;
}

} // namespace nettest
