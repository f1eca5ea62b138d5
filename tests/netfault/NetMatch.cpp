// A two-player match through the real-time kit, for runs over a faulty link: checks what arrives.
// Usage: pindol_netmatch HOST PORT SECONDS
// Both players stream a state event every frame (60 per second, unreliable) and a reliable
// numbered event every third frame, in both directions, for SECONDS; then every reliable
// event must have arrived once and in order, and the unreliable stream must have kept
// flowing (never twice, never backwards). Exit 0 when so, 1 when not, 2 on bad arguments.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "net/RealtimeClient.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Player : net::RealtimeListener {
    explicit Player(const char* name) : client(*this, net::kDefaultAppId, "1.7"), name(name) {}
    void onAvailableRegions(const std::vector<std::string>& r) override { client.selectRegion(r.front()); }
    void connectReturn(int e, const std::string& s, const std::string&) override {
        if (e) std::printf("%s: connect refused: %d %s\n", name, e, s.c_str());
        else client.opJoinRandomOrCreateRoom();
    }
    void joinRandomOrCreateRoomReturn(int nr, int e, const std::string& s) override {
        if (e) std::printf("%s: join failed: %d %s\n", name, e, s.c_str());
        number = nr;
    }
    void joinRoomEventAction(int, const std::vector<int>& all, const net::Player&) override {
        players = static_cast<int>(all.size());
    }
    void customEventAction(int, uint8_t code, const net::Table& t) override {
        const int seq = t.getInt(1, -1);
        const double sentUs = t.getInt(2, 0) * 1000.0 + t.getInt(3, 0);
        latenciesMs.push_back((nowUs() - sentUs) / 1000.0);
        if (code == 2) reliable.push_back(seq);
        else if (code == 6) {
            if (seq <= lastState) backwards++;
            lastState = seq;
            ++states;
        }
    }
    void connectionErrorReturn(int e) override {
        std::printf("%s: connection error %d\n", name, e);
        broken = true;
    }
    static double nowUs() {
        return static_cast<double>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count() %
            1000000000000LL);
    }
    void send(bool reliableEvent, int seq) {
        const double us = nowUs();
        net::Table t;
        t.set(1, net::Value(int32_t(seq)));
        t.set(2, net::Value(int32_t(static_cast<int64_t>(us / 1000) & 0x7fffffff)));
        t.set(3, net::Value(int32_t(static_cast<int64_t>(us) % 1000)));
        for (int k = 4; k <= 9; ++k) t.set(k, net::Value(0.5f * k));
        client.opRaiseEvent(reliableEvent, t, reliableEvent ? 2 : 6);
    }

    net::RealtimeClient client;
    const char* name;
    int number = 0, players = 0, states = 0, lastState = -1, backwards = 0;
    bool broken = false;
    std::vector<int> reliable;
    std::vector<double> latenciesMs;
};

// done is a plain function pointer, so the lambdas given to it cannot capture. It is asked before
// the broken flags, so a goal reached in the same round as a connection error still counts.
bool pump(Player& a, Player& b, int ms, bool (*done)(Player&, Player&)) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        a.client.service();
        b.client.service();
        if (done(a, b)) return true;
        if (a.broken || b.broken) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done(a, b);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pindol_netmatch HOST PORT SECONDS\n");
        return 2;
    }
    const int seconds = std::atoi(argv[3]);
    Player a("player A"), b("player B");
    for (Player* p : {&a, &b}) {
        net::ConnectOptions o;
        o.userName = p->name;
        o.serverHost = argv[1];
        o.serverPort = static_cast<uint16_t>(std::atoi(argv[2]));
        if (!p->client.connect(o)) return 2;
    }
    if (!pump(a, b, 15000, [](Player& x, Player& y) { return x.players == 2 && y.players == 2; })) {
        std::printf("the players did not meet\n");
        return 1;
    }
    std::printf("met in room %s as %d and %d\n", a.client.getCurrentlyJoinedRoom().getName().c_str(), a.number,
                b.number);
    int frame = 0, sentReliable = 0;
    const auto start = Clock::now();
    auto next = start;
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
        next += std::chrono::microseconds(16667);
        for (Player* p : {&a, &b}) p->send(false, frame);
        if (frame % 3 == 0) {
            for (Player* p : {&a, &b}) p->send(true, sentReliable);
            ++sentReliable;
        }
        ++frame;
        a.client.service();
        b.client.service();
        if (a.broken || b.broken) return 1;
        std::this_thread::sleep_until(next);
    }
    const bool all = pump(a, b, 15000, [](Player& x, Player& y) {
        return !x.reliable.empty() && !y.reliable.empty() && x.reliable.size() == y.reliable.size() &&
               x.reliable.back() == y.reliable.back() &&
               x.reliable.size() >= static_cast<size_t>(x.reliable.back() + 1);
    });
    (void)all;
    pump(a, b, 500, [](Player&, Player&) { return false; });
    int failures = 0;
    for (Player* p : {&a, &b}) {
        bool inOrder = static_cast<int>(p->reliable.size()) == sentReliable;
        for (size_t i = 0; i < p->reliable.size() && inOrder; ++i) inOrder = p->reliable[i] == static_cast<int>(i);
        std::sort(p->latenciesMs.begin(), p->latenciesMs.end());
        const double p50 = p->latenciesMs.empty() ? 0 : p->latenciesMs[p->latenciesMs.size() / 2];
        const double p99 = p->latenciesMs.empty() ? 0 : p->latenciesMs[p->latenciesMs.size() * 99 / 100];
        std::printf("%s: reliable %zu of %d %s; state events %d of %d (%.0f %%), %d backwards; latency p50 %.1f ms, "
                    "p99 %.1f ms\n",
                    p->name, p->reliable.size(), sentReliable, inOrder ? "once and in order" : "NOT once and in order",
                    p->states, frame, 100.0 * p->states / frame, p->backwards, p50, p99);
        if (!inOrder || p->backwards > 0 || p->states < frame / 2) ++failures;
    }
    return failures ? 1 : 0;
}
