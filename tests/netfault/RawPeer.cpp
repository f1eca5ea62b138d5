// A bare real-time client standing in for a hostile or broken opponent of the online battle, for the end-to-end runs.
// Usage: pindol_rawpeer HOST:PORT MODE SECONDS
//   silent  joins a room and never answers anything, for SECONDS;
//   clean   plays the handshake and then streams a standing fighter's state every frame;
//   poison  the same, but most states carry FLT_MAX, 1e30, NaN, infinities or out-of-range
//           HP (every eighth is a plain one, so the poison never looks like silence).
// In clean and poison modes it runs until the game leaves (or SECONDS pass), checks every
// state the game sent it, and prints one JSON line: states sent and received, how many of the
// received were not finite or outside the arena, and the round end the game announced. Exit
// 0 when every received state was sound (and, outside silent, at least one came), 1 when
// not, 2 on bad arguments.
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "net/RealtimeClient.h"

namespace {

using Clock = std::chrono::steady_clock;

// The game's event codes, as a peer sees them on the wire.
enum { kName1 = 1, kName2 = 2, kStart = 3, kState = 6, kLeave = 7, kRoundOver = 8 };

struct Peer : net::RealtimeListener {
    Peer() : client(*this, net::kDefaultAppId, "1.7") {}
    void onAvailableRegions(const std::vector<std::string>& r) override { client.selectRegion(r.front()); }
    void connectReturn(int e, const std::string& s, const std::string&) override {
        if (e) {
            std::fprintf(stderr, "rawpeer: connect refused: %d %s\n", e, s.c_str());
            broken = true;
        } else {
            client.opJoinRandomOrCreateRoom();
        }
    }
    void joinRandomOrCreateRoomReturn(int nr, int e, const std::string& s) override {
        if (e) std::fprintf(stderr, "rawpeer: join failed: %d %s\n", e, s.c_str());
        number = nr;
    }
    void joinRoomEventAction(int, const std::vector<int>& all, const net::Player&) override {
        if (silent || all.size() < 2 || full) return;
        full = true;
        if (number == 1) sendName(kName1);
    }
    void leaveRoomEventAction(int) override { gone = true; }
    void customEventAction(int, uint8_t code, const net::Table& t) override {
        if (silent) return;
        switch (code) {
        case kName1:
            if (number == 2) sendName(kName2);
            break;
        case kName2:
            if (number == 1) {
                net::RaiseEventOptions o;
                o.targetPlayers = {1, 2};
                client.opRaiseEvent(true, net::Table(), kStart, o);
            }
            break;
        case kStart: fighting = true; break;
        case 4:
        case 5:
        case kState: {
            ++received;
            bool sound = true;
            for (int k = 1; k <= 6; ++k) {
                const float v = t.getFloat(k, NAN);
                // generous: the arena is some 30 m across, and no fighter outruns 200 m/s
                if (!std::isfinite(v) || std::fabs(v) > (k == 3 ? 1e4f : 200.0f)) sound = false;
            }
            const int hp = t.getInt(7, -1);
            if (hp < 0 || hp > 500) sound = false;
            if (!sound) ++unsound;
            break;
        }
        case kRoundOver:
            roundOver[0] = t.getInt(1, -1);
            roundOver[1] = t.getInt(2, -1);
            break;
        case kLeave: gone = true; break;
        default: break;
        }
    }
    void connectionErrorReturn(int e) override {
        std::fprintf(stderr, "rawpeer: connection error %d\n", e);
        broken = true;
    }
    void sendName(int code) {
        net::Table t;
        t.set(1, net::Value("Rogue"));
        client.opRaiseEvent(true, t, uint8_t(code));
    }
    void sendState(int frame) {
        // standing where a fighter stands, unhurt, unless poisoned
        float v[6] = {18.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        int32_t hp = 500;
        if (poison && frame % 8 != 0) {
            const float bad[] = {FLT_MAX, -FLT_MAX, 1e30f, -1e30f, NAN, INFINITY, -INFINITY, 1e6f};
            v[frame % 6] = bad[(frame / 6) % 8];
            if (frame % 5 == 0) hp = frame % 2 ? -1 : INT32_MAX;
        }
        net::Table t;
        for (int k = 0; k < 6; ++k) t.set(k + 1, net::Value(v[k]));
        t.set(7, net::Value(hp));
        client.opRaiseEvent(false, t, kState);
        ++sent;
    }

    net::RealtimeClient client;
    bool silent = false, poison = false;
    int number = 0;
    bool full = false, fighting = false, gone = false, broken = false;
    int sent = 0, received = 0, unsound = 0;
    int roundOver[2] = {-1, -1};
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pindol_rawpeer HOST:PORT silent|clean|poison SECONDS\n");
        return 2;
    }
    Peer peer;
    const std::string mode = argv[2];
    if (mode != "silent" && mode != "clean" && mode != "poison") return 2;
    peer.silent = mode == "silent";
    peer.poison = mode == "poison";
    net::ConnectOptions o;
    o.userName = "Rogue";
    if (!net::parseServerAddress(argv[1], o)) return 2;
    if (!peer.client.connect(o)) return 2;
    const auto end = Clock::now() + std::chrono::seconds(std::atoi(argv[3]));
    auto next = Clock::now();
    int frame = 0;
    bool announced = false;
    while (Clock::now() < end && !peer.broken && !(peer.gone && !peer.silent)) {
        peer.client.service();
        if (!announced && peer.number) {
            std::printf("{\"joined\": %d}\n", peer.number);
            std::fflush(stdout);
            announced = true;
        }
        if (peer.fighting && !peer.gone) peer.sendState(frame++);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    std::printf("{\"sent\": %d, \"received\": %d, \"unsound\": %d, \"round_over\": [%d, %d], \"game_left\": %s}\n",
                peer.sent, peer.received, peer.unsound, peer.roundOver[0], peer.roundOver[1],
                peer.gone ? "true" : "false");
    if (peer.silent) return peer.broken ? 1 : 0;
    return peer.unsound == 0 && peer.received > 0 ? 0 : 1;
}
