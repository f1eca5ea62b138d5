// relay_load: one process of load players for a separate pindol-relay: rooms of two streaming state events, latency histogram out.
//
// Each player is its own ENet host (its own UDP socket and source port, as a phone would be),
// speaks the game's wire protocol directly (hello, region, join-random-or-create, hand-off,
// room join) and, once its room has two players, sends 60 state events a second to the other
// one. Every event carries its send time from CLOCK_MONOTONIC, which all processes on one
// machine share, so the receiving process measures the relayed trip even when the two players
// of a room live in different load processes. One thread: sockets are watched with epoll and a
// player is serviced only when its socket has data or its next event is due.
//
// Usage: relay_load --port P [--host H] --players N --measure-at T [--measure-seconds S] [--windows K]
//                   [--connects-per-second C]   (default 2000)
//   T: CLOCK_MONOTONIC seconds at which the first of K windows of S seconds opens (all
//   processes of a run share it); the process leaves after the last and prints one JSON line
//   per window: players, paired, events sent and received in the window, the process's CPU
//   seconds in it, and the latency histogram (bucket i counts trips of i*10 to i*10+9
//   microseconds; the last bucket holds everything longer).
#include <enet/enet.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Limits.h"
#include "Protocol.h"
#include "Table.h"

namespace {

int64_t monoUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

constexpr int kBuckets = 10000; // 10 us each: up to 100 ms
constexpr int64_t kEventPeriodUs = 1000000 / 60;

struct Player {
    enum class Stage { Front, Room, Joined, Failed };
    ENetHost* host = nullptr;
    ENetPeer* front = nullptr;
    ENetPeer* room = nullptr;
    Stage stage = Stage::Front;
    std::string ticket;
    int others = 0; // other players in the room
    int64_t nextSend = 0;
};

struct Counts {
    uint64_t sent = 0, received = 0, frontLost = 0;
    std::vector<uint64_t> histogram = std::vector<uint64_t>(kBuckets, 0);
};

void sendTo(ENetPeer* peer, const std::vector<uint8_t>& bytes, bool reliable) {
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (p && enet_peer_send(peer, reliable ? net::kReliableChannel : net::kUnreliableChannel, p) != 0)
        enet_packet_destroy(p);
}

std::vector<uint8_t> stateEvent(int64_t nowUs) {
    net::Table t;
    for (int k = 1; k <= 6; ++k) t.set(k, net::Value(0.25f * k));
    t.set(7, net::Value(int32_t(100)));
    t.set(8, net::Value(static_cast<int32_t>(nowUs & 0x7FFFFFFF)));
    return net::encodeRaiseEvent(6, net::ReceiverGroup::Others, {}, t.encode());
}

// Everything the player's socket holds, handled.
void service(Player& p, const std::string& relayHost, bool measuring, Counts& counts) {
    ENetEvent ev;
    while (p.stage != Player::Stage::Failed && enet_host_service(p.host, &ev, 0) > 0) {
        if (ev.type == ENET_EVENT_TYPE_CONNECT) {
            if (ev.peer == p.front) sendTo(p.front, net::encodeHello(net::kDefaultAppId, "1.7", "load", ""), true);
            else if (ev.peer == p.room) sendTo(p.room, net::encodeRoomJoin(p.ticket, net::kDefaultAppId, "1.7"), true);
            continue;
        }
        if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
            if (ev.peer == p.room || (ev.peer == p.front && p.stage == Player::Stage::Front))
                p.stage = Player::Stage::Failed;
            if (ev.peer == p.front) ++counts.frontLost;
            continue;
        }
        if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
        net::Message m;
        const bool ok = net::decodeServerPacket(ev.packet->data, ev.packet->dataLength, m);
        enet_packet_destroy(ev.packet);
        if (!ok) continue;
        switch (m.op) {
        case net::Op::Regions: sendTo(p.front, net::encodeSelectRegion(m.regions.front()), true); break;
        case net::Op::Connected: sendTo(p.front, net::encodeJoinRandomOrCreate(true, true, 2), true); break;
        case net::Op::Handoff: {
            p.ticket = m.ticket;
            // The front connection stays open through the match, as the game's client keeps
            // it (it matchmakes there again afterwards): the front carries its keep-alives.
            ENetAddress a;
            enet_address_set_host_ip(&a, m.host.empty() ? relayHost.c_str() : m.host.c_str());
            a.port = m.port;
            p.room = enet_host_connect(p.host, &a, net::kChannelCount, 0);
            p.stage = Player::Stage::Room;
            if (!p.room) p.stage = Player::Stage::Failed;
            break;
        }
        case net::Op::Joined:
            p.stage = Player::Stage::Joined;
            p.others = static_cast<int>(m.players.size()) - 1;
            break;
        case net::Op::PlayerJoined: ++p.others; break;
        case net::Op::PlayerLeft: --p.others; break;
        case net::Op::Error: p.stage = Player::Stage::Failed; break;
        case net::Op::Event: {
            if (!measuring) break;
            net::Table t;
            if (!net::Table::decode(m.content, t)) break;
            const int32_t sent = t.getInt(8);
            const int32_t trip = static_cast<int32_t>((monoUs() & 0x7FFFFFFF) - sent) & 0x7FFFFFFF;
            ++counts.received;
            ++counts.histogram[std::min<int64_t>(kBuckets - 1, trip / 10)];
            break;
        }
        default: break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 0, players = 0;
    double measureAt = 0, measureSeconds = 5;
    int windows = 1;
    int connectsPerSecond = 2000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        const char* v = argv[i + 1];
        if (k == "--host") host = v;
        else if (k == "--port") port = std::atoi(v);
        else if (k == "--players") players = std::atoi(v);
        else if (k == "--measure-at") measureAt = std::atof(v);
        else if (k == "--measure-seconds") measureSeconds = std::atof(v);
        else if (k == "--windows") windows = std::max(1, std::atoi(v));
        else if (k == "--connects-per-second") connectsPerSecond = std::max(20, std::atoi(v));
        else {
            std::fprintf(stderr, "relay_load: unknown option %s\n", k.c_str());
            return 2;
        }
    }
    if (port <= 0 || players <= 0 || measureAt <= 0) {
        std::fprintf(stderr,
                     "usage: relay_load --port P [--host H] --players N --measure-at T [--measure-seconds S]\n");
        return 2;
    }
    enet_initialize();
    const int epoll = epoll_create1(0);
    std::vector<Player> all(players);
    ENetAddress front;
    enet_address_set_host_ip(&front, host.c_str());
    front.port = static_cast<uint16_t>(port);
    const int64_t t0 = monoUs();
    for (int i = 0; i < players; ++i) {
        Player& p = all[i];
        p.host = enet_host_create(nullptr, 2, net::kChannelCount, 0, 0);
        if (!p.host) {
            std::fprintf(stderr, "relay_load: no socket for player %d\n", i);
            return 1;
        }
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u32 = static_cast<uint32_t>(i);
        epoll_ctl(epoll, EPOLL_CTL_ADD, p.host->socket, &e);
        // Send times spread over one period, so the process does not burst.
        p.nextSend = t0 + kEventPeriodUs * i / players;
    }
    const int64_t openUs = static_cast<int64_t>(measureAt * 1e6), windowUs = int64_t(measureSeconds * 1e6);
    const int64_t closeUs = openUs + windowUs * windows;
    std::vector<Counts> counted(windows);
    std::vector<double> cpuAt(windows + 1, -1);
    int window = -1;
    int started = 0;
    int64_t lastStart = 0;
    std::vector<epoll_event> ready(1024);
    size_t cursor = 0;
    for (;;) {
        const int64_t now = monoUs();
        if (now >= closeUs) break;
        const bool measuring = now >= openUs;
        if (measuring && (now - openUs) / windowUs > window) {
            window = static_cast<int>((now - openUs) / windowUs);
            cpuAt[window] = cpuSeconds();
        }
        Counts& counts = counted[std::max(window, 0)];
        // Connect at the pace asked, in batches each 50 ms.
        if (started < players && now - lastStart >= 50000) {
            lastStart = now;
            for (int k = 0; k < connectsPerSecond / 20 && started < players; ++k, ++started) {
                Player& p = all[started];
                p.front = enet_host_connect(p.host, &front, net::kChannelCount, 0);
                if (!p.front) p.stage = Player::Stage::Failed;
                enet_host_flush(p.host);
            }
        }
        // Events due, walking the players round (their send times are in that order).
        for (size_t n = 0; n < all.size(); ++n) {
            Player& p = all[cursor];
            if (p.nextSend > now) break;
            p.nextSend += kEventPeriodUs;
            if (p.nextSend < now) p.nextSend = now + kEventPeriodUs; // fell behind: no catch-up burst
            if (p.stage == Player::Stage::Joined && p.others > 0) {
                sendTo(p.room, stateEvent(now), false);
                if (measuring) ++counts.sent;
            }
            // Also the player's keep-alive turn: ENet's flush sends what is due (the event,
            // resends, pings, acknowledgements); what arrives is read when epoll says so.
            if (p.stage != Player::Stage::Failed) enet_host_flush(p.host);
            cursor = (cursor + 1) % all.size();
        }
        const int64_t due = all[cursor].nextSend - monoUs();
        // At least a millisecond when nothing is due, so that an idle load process sleeps and its
        // CPU time is its work (each event is stamped when it is sent, not when it was due).
        const int waitMs = due <= 0 ? 0 : static_cast<int>(std::clamp<int64_t>(due / 1000, 1, 5));
        const int n = epoll_wait(epoll, ready.data(), static_cast<int>(ready.size()), waitMs);
        for (int k = 0; k < n; ++k) service(all[ready[k].data.u32], host, monoUs() >= openUs, counts);
    }
    cpuAt[windows] = cpuSeconds();
    int paired = 0, failed = 0;
    for (const Player& p : all) {
        paired += p.stage == Player::Stage::Joined && p.others > 0;
        failed += p.stage == Player::Stage::Failed;
    }
    for (int w = 0; w < windows; ++w) {
        const Counts& counts = counted[w];
        const double cpu = cpuAt[w] < 0 || cpuAt[w + 1] < 0 ? 0.0 : cpuAt[w + 1] - cpuAt[w];
        std::printf("{\"window\": %d, \"players\": %d, \"paired\": %d, \"failed\": %d, \"sent\": %llu, "
                    "\"received\": %llu, \"front_lost\": %llu, \"cpu_s\": %.3f, \"window_s\": %.3f, "
                    "\"histogram\": {",
                    w, players, paired, failed, static_cast<unsigned long long>(counts.sent),
                    static_cast<unsigned long long>(counts.received), static_cast<unsigned long long>(counts.frontLost),
                    cpu, measureSeconds);
        bool first = true;
        for (int i = 0; i < kBuckets; ++i)
            if (counts.histogram[i]) {
                std::printf("%s\"%d\": %llu", first ? "" : ", ", i,
                            static_cast<unsigned long long>(counts.histogram[i]));
                first = false;
            }
        std::printf("}}\n");
    }
    for (Player& p : all) enet_host_destroy(p.host);
    enet_deinitialize();
    return 0;
}
