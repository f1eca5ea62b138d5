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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <memory>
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
    // Sends a signal and leaves the process be (SIGSTOP, SIGCONT, SIGTERM to watch it stop).
    void signal(int sig) {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    // Reads what the process wrote for `ms`, keeping every line.
    void drain(int ms) {
        std::string ignored;
        waitForLine("[^\\s\\S]", ms, ignored);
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
    // The port in the address is still 0, which asks the system to choose one; getsockname then
    // reads back the choice.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    // From here on the port is merely likely to be free, so a caller should be ready for its own
    // bind to fail.
    close(s);
    return ntohs(a.sin_port);
}

// pindol-relay on 127.0.0.1 with a free front port.
class RelayProcess {
public:
    // Waits up to 5 seconds for the line that names the ports. When it does not come or has
    // another form, port_ stays 0, which is what the tests check for before using the relay.
    explicit RelayProcess(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{PINDOL_RELAY, "--listen", "127.0.0.1:0", "--summary", "1"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        child_ = std::make_unique<ChildProcess>(argv);
        std::string line;
        if (!child_->waitForLine("(listening on .*)", 5000, line)) return;
        std::smatch m;
        // A line ending in ":4000, room hosts on ports 4001,4002" gives port_ 4000 and the list
        // 4001, 4002.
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
    void leaveRoomReturn(int e, const std::string&) override {
        leftRoom = e == 0;
        leaveError = e;
    }
    void disconnectReturn() override { disconnected = true; }
    void connectionErrorReturn(int e) override { connectionError = e; }

    // A true result says that the attempt has begun; its outcome is recorded by connectReturn,
    // which the waits look for while servicing the client.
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
    // -1 means no answer yet, 0 success and a positive value an error, which is how the wait
    // conditions tell a failure from a pending call.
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
    // One more round after the deadline, so that what arrived during the last sleep still counts.
    for (KitPeer* p : peers) p->client.service();
    return done();
}

// Connects and joins a room; true once in it.
inline bool connectAndJoin(KitPeer& p, uint16_t port, const std::vector<KitPeer*>& alsoPump = {},
                           net::RoomOptions options = net::RoomOptions()) {
    std::vector<KitPeer*> all = alsoPump;
    all.push_back(&p);
    if (!p.connect(port) ||
        !pumpUntil(
            all, [&] { return p.connected || p.connectError > 0; }, 5000) ||
        !p.connected)
        return false;
    return p.client.opJoinRandomOrCreateRoom(options) &&
           pumpUntil(
               all, [&] { return p.joinedRoom || p.joinError > 0; }, 5000) &&
           p.joinedRoom;
}

} // namespace nettest

namespace nettest {

// Two players of one room trading an event every 50 ms each way, as a running match does.
struct Match {
    KitPeer& a;
    KitPeer& b;
    int sent = 0;
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
    // Call on every pump turn.
    void step() {
        const auto now = std::chrono::steady_clock::now();
        if (now < next) return;
        next = now + std::chrono::milliseconds(50);
        net::Table t;
        t.set(1, net::Value(sent));
        a.client.opRaiseEvent(true, t, 1);
        b.client.opRaiseEvent(true, t, 1);
        ++sent;
    }
    // Both still in their room, and each has had nearly every event the other sent.
    bool goesOn() const {
        const size_t want = static_cast<size_t>(sent > 10 ? sent - 10 : 0);
        return a.client.isInRoom() && b.client.isInRoom() && a.connectionError < 0 && b.connectionError < 0 &&
               a.events.size() >= want && b.events.size() >= want;
    }
};

inline std::string roomOf(KitPeer& p) { return p.client.getCurrentlyJoinedRoom().getName(); }

inline long msSince(std::chrono::steady_clock::time_point t) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
}

// A scraper run by Debian's own python3 (where python3-prometheus-client lives): fetches
// /healthz and /metrics, parses the metrics whole with prometheus_client's parser (which
// refuses any malformed line), and prints the health, then one "name{labels} value" per sample.
inline const char* kScrape = R"py(
import sys, urllib.request, urllib.error
from prometheus_client.parser import text_string_to_metric_families
base = 'http://127.0.0.1:' + sys.argv[1]
try:
    health = urllib.request.urlopen(base + '/healthz', timeout=3)
    print('health', health.status, health.read().decode().strip())
except urllib.error.HTTPError as e:
    print('health', e.code, e.read().decode().strip())
text = urllib.request.urlopen(base + '/metrics', timeout=3).read().decode()
lines = [l for l in text.splitlines() if l and not l.startswith('#')]
samples = [s for f in text_string_to_metric_families(text) for s in f.samples]
assert len(samples) == len(lines), (len(samples), len(lines))
for s in samples:
    labels = ','.join('%s=%s' % kv for kv in sorted(s.labels.items()))
    print('%s{%s} %r' % (s.name, labels, s.value))
)py";

inline bool havePrometheusParser() {
    return std::system("/usr/bin/python3 -c 'import prometheus_client.parser' >/dev/null 2>&1") == 0;
}

// The scraper's output for the metrics server on `port` ("scrape failed" at its end when it failed).
inline std::string scrape(uint16_t port) {
    const std::string path = testing::TempDir() + "relay-scrape-" + std::to_string(getpid()) + ".py";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(kScrape, f);
        std::fclose(f);
    }
    std::string out;
    FILE* p = popen(("timeout 10 /usr/bin/python3 " + path + " " + std::to_string(port) + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (pclose(p) != 0) out += "\nscrape failed";
    return out;
}

// The value of one sample in the scraper's output, -1 when it is not there.
inline double sample(const std::string& out, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(
            out, m, std::regex("(^|\n)" + std::regex_replace(key, std::regex(R"([{}])"), R"(\$&)") + " ([0-9.e+-]+)")))
        return -1;
    return std::stod(m[2].str());
}

} // namespace nettest

namespace nettest {

// Scrapes the metrics server on `port` from another thread while `peers` are pumped and `step` runs.
inline std::string scrapeWhile(uint16_t port, const std::vector<KitPeer*>& peers, const std::function<void()>& step) {
    auto pending = std::async(std::launch::async, [port] { return scrape(port); });
    pumpUntil(
        peers,
        [&] {
            step();
            return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        },
        12000);
    return pending.get();
}

} // namespace nettest
