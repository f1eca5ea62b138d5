// pindol-relay under attack on loopback, each run beside a match of two: handshake floods, forged and late answers, place hoarders, stopping signals.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include <atomic>
#include <random>

#include "RelayProcess.h"
#include "net/wire/Protocol.h"

using namespace nettest;
using Clock = std::chrono::steady_clock;

namespace {

// A match whose events stop this long has stalled (half the silence that ends a link; a
// shorter hiccup is the loaded test machine's, not the relay's).
constexpr int kStallMs = 1500;

int msFrom(Clock::time_point t) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// A UDP socket on one loopback address, for datagrams the relay should not trust.
class RawSocket {
public:
    explicit RawSocket(const std::string& ip) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
        ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawSocket() {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return ok_; }
    void sendTo(uint16_t port, const std::vector<uint8_t>& bytes) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // One datagram within `ms`, or an empty one.
    std::vector<uint8_t> receive(int ms) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return {};
        std::vector<uint8_t> buf(2048);
        const ssize_t n = recv(fd_, buf.data(), buf.size(), 0);
        buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return buf;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

template <class T> void append(std::vector<uint8_t>& out, const T& v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

// An ENet CONNECT as ENet's own client sends it.
std::vector<uint8_t> connectDatagram(uint32_t connectId) {
    std::vector<uint8_t> out;
    append(out, htons(0xFFF | ENET_PROTOCOL_HEADER_FLAG_SENT_TIME));
    append(out, htons(0x1234));
    ENetProtocolConnect c{};
    c.header.command = ENET_PROTOCOL_COMMAND_CONNECT | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
    c.header.channelID = 0xFF;
    c.header.reliableSequenceNumber = htons(1);
    c.outgoingPeerID = htons(0);
    c.incomingSessionID = 0xFF;
    c.outgoingSessionID = 0xFF;
    c.mtu = htonl(ENET_HOST_DEFAULT_MTU);
    c.windowSize = htonl(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
    c.channelCount = htonl(2);
    c.packetThrottleInterval = htonl(ENET_PEER_PACKET_THROTTLE_INTERVAL);
    c.packetThrottleAcceleration = htonl(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
    c.packetThrottleDeceleration = htonl(ENET_PEER_PACKET_THROTTLE_DECELERATION);
    c.connectID = connectId;
    append(out, c);
    return out;
}

// The acknowledgement of the relay's handshake answer, as ENet's client sends it back.
struct Answer {
    uint16_t slot = 0, sequence = 0, sentTime = 0;
    uint8_t session = 0;
    bool ok = false;
};
Answer readAnswer(const std::vector<uint8_t>& d) {
    Answer a;
    if (d.size() < 4 + sizeof(ENetProtocolVerifyConnect)) return a;
    ENetProtocolVerifyConnect v;
    std::memcpy(&v, d.data() + 4, sizeof v);
    uint16_t sent;
    std::memcpy(&sent, d.data() + 2, 2);
    a.ok = (v.header.command & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_VERIFY_CONNECT;
    a.slot = ntohs(v.outgoingPeerID);
    a.sequence = ntohs(v.header.reliableSequenceNumber);
    a.sentTime = ntohs(sent);
    a.session = v.outgoingSessionID;
    return a;
}
std::vector<uint8_t> ackDatagram(const Answer& a) {
    std::vector<uint8_t> out;
    append(out, htons(static_cast<uint16_t>(a.slot | (a.session << ENET_PROTOCOL_HEADER_SESSION_SHIFT))));
    ENetProtocolAcknowledge ack{};
    ack.header.command = ENET_PROTOCOL_COMMAND_ACKNOWLEDGE;
    ack.header.channelID = 0xFF;
    ack.header.reliableSequenceNumber = htons(a.sequence);
    ack.receivedReliableSequenceNumber = htons(a.sequence);
    ack.receivedSentTime = htons(a.sentTime);
    append(out, ack);
    return out;
}

// The summary line's counter named `what` (the number before it), or -1.
long long counter(const std::string& summary, const std::string& what) {
    std::smatch m;
    if (!std::regex_search(summary, m, std::regex("([0-9]+) " + what))) return -1;
    return std::stoll(m[1].str());
}

// A match in progress: a sends b a state event every frame; b's arrivals show whether it goes on.
struct PlayingMatch {
    KitPeer a{"Aoi"}, b{"Ren"};
    Clock::time_point lastSend = Clock::now(), lastArrival = Clock::now();
    size_t seen = 0;
    int longestGapMs = 0;
    void tick() {
        if (msFrom(lastSend) >= 16 && a.joinedRoom) {
            a.client.opRaiseEvent(false, net::Table(), 6);
            lastSend = Clock::now();
        }
        if (b.events.size() != seen) {
            seen = b.events.size();
            longestGapMs = std::max(longestGapMs, msFrom(lastArrival));
            lastArrival = Clock::now();
        }
    }
    // The gap measured so far starts now (after set-up).
    void restartGaps() {
        lastArrival = Clock::now();
        longestGapMs = 0;
    }
    bool broken() const { return a.connectionError > 0 || b.connectionError > 0; }
};

net::RoomOptions twoPlayers() {
    net::RoomOptions o;
    o.maxPlayers = 2;
    return o;
}

// Pumps the match and `others` until `done` or `ms`.
bool serve(PlayingMatch& m, const std::vector<KitPeer*>& others, const std::function<bool()>& done, int ms) {
    std::vector<KitPeer*> all{&m.a, &m.b};
    all.insert(all.end(), others.begin(), others.end());
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        for (KitPeer* p : all) p->client.service();
        m.tick();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The last summary line printed within the next 1.1 s (so one counting everything before
// now), the match pumped meanwhile.
std::string latestSummary(ChildProcess& p, PlayingMatch& m) {
    std::string last, line;
    serve(
        m, {},
        [&] {
            while (p.waitForLine("(summary: .*)", 1, line)) last = line;
            return false;
        },
        1100);
    return last;
}

bool join(PlayingMatch& m, KitPeer& p, uint16_t port, const std::vector<KitPeer*>& others) {
    std::vector<KitPeer*> all = others;
    all.push_back(&p);
    if (!p.connect(port) ||
        !serve(
            m, all, [&] { return p.connected || p.connectError > 0; }, 3000) ||
        !p.connected)
        return false;
    return p.client.opJoinRandomOrCreateRoom(twoPlayers()) &&
           serve(
               m, all, [&] { return p.joinedRoom || p.joinError > 0; }, 3000) &&
           p.joinedRoom;
}

// Two new players press VS one after the other; the time from the first's connect until
// they are in one room, in ms (-1 when they never meet within 5 s).
int newPairMeets(PlayingMatch& m, uint16_t port, KitPeer& c, KitPeer& d, const std::vector<KitPeer*>& others = {}) {
    const auto t0 = Clock::now();
    std::vector<KitPeer*> all = others;
    all.push_back(&c);
    if (!join(m, c, port, all)) return -1;
    if (!join(m, d, port, all)) return -1;
    all.push_back(&d);
    if (!serve(
            m, all, [&] { return c.joins.size() == 2; }, 5000 - msFrom(t0)))
        return -1;
    return c.client.getCurrentlyJoinedRoom().getName() == d.client.getCurrentlyJoinedRoom().getName() ? msFrom(t0) : -1;
}

struct RelayAttack : ::testing::Test {
    void SetUp() override {
        if (std::string(PINDOL_RELAY).empty()) GTEST_SKIP() << "pindol-relay was not built";
    }
    void start(std::vector<std::string> extra = {}) {
        relay = std::make_unique<RelayProcess>(extra);
        ASSERT_NE(relay->port(), 0) << "the relay did not start";
        ASSERT_TRUE(join(*match, match->a, relay->port(), {}));
        ASSERT_TRUE(join(*match, match->b, relay->port(), {&match->a}));
        ASSERT_TRUE(serve(
            *match, {}, [&] { return match->seen > 10; }, 2000))
            << "the match does not flow";
        match->restartGaps();
    }
    std::unique_ptr<RelayProcess> relay;
    std::unique_ptr<PlayingMatch> match = std::make_unique<PlayingMatch>();
};

} // namespace

// 10,000 handshakes never followed up, from one address and from 1,000, while a match plays:
// they take no slot, the match goes on and a new pair meets within a second.
TEST_F(RelayAttack, HandshakeFloodsTakeNoSlotWhileAMatchPlaysAndANewPairMeets) {
    struct Case {
        const char* name;
        int addresses;
    };
    for (const Case& flood : {Case{"one address", 1}, Case{"1,000 addresses", 1000}}) {
        SCOPED_TRACE(flood.name);
        match = std::make_unique<PlayingMatch>();
        start();
        const uint16_t port = relay->port();
        std::atomic<bool> done{false};
        std::atomic<int> sent{0};
        // 10,000 CONNECTs over about two seconds; from many addresses each also answers with a
        // guessed proof, as a spoofer would.
        std::thread flooder([&] {
            std::mt19937 rng(7);
            const int per = 10000 / flood.addresses;
            const auto t0 = Clock::now();
            for (int i = 0; i < flood.addresses; ++i) {
                const std::string ip = flood.addresses == 1
                                           ? "127.0.0.9"
                                           : "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
                RawSocket s(ip);
                if (!s.ok()) continue;
                for (int k = 0; k < per; ++k) {
                    s.sendTo(port, connectDatagram(rng()));
                    if (flood.addresses > 1 && k == 0) {
                        Answer guess;
                        guess.slot = static_cast<uint16_t>(rng() % 4000);
                        guess.sequence = static_cast<uint16_t>(rng());
                        guess.sentTime = static_cast<uint16_t>(rng());
                        guess.session = static_cast<uint8_t>(rng() & 3);
                        s.sendTo(port, ackDatagram(guess));
                    }
                    ++sent;
                    // paced to 5,000 a second
                    const auto due = t0 + std::chrono::microseconds(200LL * sent.load());
                    std::this_thread::sleep_until(due);
                }
            }
            done = true;
        });
        // Halfway: more CONNECTs so far than the front has slots.
        serve(
            *match, {}, [&] { return sent.load() >= 5000; }, 3000);
        KitPeer c("Carol"), d("Dan");
        const int meetMs = newPairMeets(*match, port, c, d);
        const bool midFlood = !done.load();
        serve(
            *match, {&c, &d}, [&] { return done.load(); }, 5000);
        flooder.join();
        EXPECT_EQ(sent.load(), 10000);
        EXPECT_GE(meetMs, 0) << "the new pair never met";
        EXPECT_LT(meetMs, 1000);
        EXPECT_TRUE(midFlood) << "the pair met only after the flood";
        serve(
            *match, {&c, &d}, [] { return false; }, 300);
        EXPECT_FALSE(match->broken());
        EXPECT_LT(match->longestGapMs, kStallMs) << "the match stalled";

        const std::string s = latestSummary(relay->process(), *match);
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(counter(s, "connections"), 8) << s; // two matches, front and room host each
        if (flood.addresses == 1) EXPECT_GT(counter(s, "handshakes over rate"), 9000) << s;
        else {
            EXPECT_GE(counter(s, "proofs sent"), 9800) << s;
            // A loopback datagram or two may be lost when the machine is loaded; nearly all the
            // guesses must have been seen and refused.
            EXPECT_GE(counter(s, "forged proofs"), 980) << s;
        }
        relay.reset();
    }
}

// A proof answered at once opens a connection; one answered late, altered, or from another
// port does not; and a connection that never says hello is gone within two seconds.
TEST_F(RelayAttack, OnlyAFreshIntactAnswerFromTheSameAddressOpensAConnection) {
    // One room host, so one front socket: with several, the kernel spreads datagrams from
    // different ports over them, and an answer from another port could reach a socket where its
    // slot is some player's (ENet drops it there unread, uncounted).
    start({"--workers", "1"});
    const uint16_t port = relay->port();
    struct Case {
        const char* name;
        int delayMs;
        bool alter, otherPort;
        const char* counted;
    };
    const Case cases[] = {
        {"answered at once", 0, false, false, nullptr},
        {"a bit changed", 0, true, false, "forged proofs"},
        {"from another port", 0, false, true, "forged proofs"},
        {"answered after 2.5 s", 2500, false, false, "half-open expired"},
    };
    std::string before = latestSummary(relay->process(), *match);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawSocket s("127.0.0.1"), other("127.0.0.1");
        s.sendTo(port, connectDatagram(42));
        const Answer a = readAnswer(s.receive(1000));
        ASSERT_TRUE(a.ok) << "no handshake answer";
        serve(
            *match, {}, [] { return false; }, c.delayMs);
        Answer back = a;
        if (c.alter) back.sentTime ^= 0x0100;
        (c.otherPort ? other : s).sendTo(port, ackDatagram(back));
        serve(
            *match, {}, [] { return false; }, 50);
        const std::string after = latestSummary(relay->process(), *match);
        if (c.counted) {
            EXPECT_EQ(counter(after, c.counted), counter(before, c.counted) + 1) << after;
            EXPECT_EQ(counter(after, "connections"), 4) << after;
        } else {
            EXPECT_EQ(counter(after, "connections"), 5) << after;
            // It never says hello: dropped within the hello deadline.
            serve(
                *match, {}, [] { return false; }, 2300);
            const std::string later = latestSummary(relay->process(), *match);
            EXPECT_EQ(counter(later, "connections"), 4) << later;
            EXPECT_EQ(counter(later, "half-open expired"), counter(after, "half-open expired") + 1) << later;
        }
        before = latestSummary(relay->process(), *match);
    }
    EXPECT_FALSE(match->broken());
    EXPECT_LT(match->longestGapMs, kStallMs);
}

// A client whose acknowledgement of the answer was lost sends on to its slot: the answer
// comes again, with the same proof, to that address and port only, and then connects.
TEST_F(RelayAttack, ALostAcknowledgementIsAnsweredAgainToItsSenderOnly) {
    start();
    const uint16_t port = relay->port();
    RawSocket s("127.0.0.1"), stranger("127.0.0.3");
    s.sendTo(port, connectDatagram(7));
    const Answer a = readAnswer(s.receive(1000));
    ASSERT_TRUE(a.ok);
    // A ping to the slot, as the client's next datagram would be.
    std::vector<uint8_t> ping;
    append(ping, htons(static_cast<uint16_t>(a.slot | (a.session << ENET_PROTOCOL_HEADER_SESSION_SHIFT))));
    ENetProtocolPing p{};
    p.header.command = ENET_PROTOCOL_COMMAND_PING | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
    p.header.channelID = 0xFF;
    p.header.reliableSequenceNumber = htons(1);
    append(ping, p);
    stranger.sendTo(port, ping);
    EXPECT_TRUE(stranger.receive(300).empty()) << "answered a stranger";
    s.sendTo(port, ping);
    const Answer again = readAnswer(s.receive(1000));
    ASSERT_TRUE(again.ok) << "no second answer";
    EXPECT_EQ(again.slot, a.slot);
    EXPECT_EQ(again.sequence, a.sequence);
    EXPECT_EQ(again.sentTime, a.sentTime);
    s.sendTo(port, ackDatagram(again));
    const std::string summary = latestSummary(relay->process(), *match);
    EXPECT_EQ(counter(summary, "connections"), 5) << summary;
    EXPECT_EQ(counter(summary, "sent again"), 1) << summary;
}

namespace {
// A client that claims a room place every `everyMs` and never goes to take it.
struct Hoarder {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool up = false;
    Clock::time_point lastClaim = Clock::now();
    // `phaseMs` staggers the claims of several hoarders, so that their places never pair up
    // among themselves and one is always half free to catch a real player.
    Hoarder(const std::string& ip, uint16_t port, int phaseMs) {
        lastClaim = Clock::now() - std::chrono::milliseconds(phaseMs);
        ENetAddress local;
        enet_address_set_host_ip(&local, ip.c_str());
        local.port = 0;
        host = enet_host_create(&local, 1, 2, 0, 0);
        ENetAddress relay;
        enet_address_set_host_ip(&relay, "127.0.0.1");
        relay.port = port;
        if (host) peer = enet_host_connect(host, &relay, 2, 0);
    }
    ~Hoarder() {
        if (host) enet_host_destroy(host);
    }
    void send(const std::vector<uint8_t>& b) {
        enet_peer_send(peer, 0, enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    void service(int everyMs) {
        if (!host) return;
        ENetEvent ev;
        while (enet_host_service(host, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                up = true;
                send(net::encodeHello(net::kDefaultAppId, "1.7", "hoarder", ""));
                send(net::encodeSelectRegion("jp"));
            } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(ev.packet);
            }
        }
        if (up && msFrom(lastClaim) >= everyMs) {
            send(net::encodeJoinRandomOrCreate(true, true, 2));
            lastClaim = Clock::now();
        }
        enet_host_flush(host);
    }
};
} // namespace

// 20 connections of one address claim a place every second and never take it: the places
// come back, later claims of that address get rooms of their own, and a new pair meets.
TEST_F(RelayAttack, HoardersOfPlacesKeepNoPairApart) {
    start();
    std::vector<std::unique_ptr<Hoarder>> hoarders;
    for (int i = 0; i < 20; ++i) hoarders.push_back(std::make_unique<Hoarder>("127.0.0.5", relay->port(), i * 50));
    auto hoard = [&] {
        for (auto& h : hoarders) h->service(1000);
        return false;
    };
    // Long enough for their first places to expire and the rooms those made to go.
    serve(*match, {}, hoard, 5000);
    // They go on claiming while the pair meets, their hosts pumped by this thread alone.
    std::atomic<bool> meeting{true};
    std::thread side([&] {
        while (meeting) {
            hoard();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    KitPeer c("Carol"), d("Dan");
    const int meetMs = newPairMeets(*match, relay->port(), c, d);
    meeting = false;
    side.join();
    EXPECT_GE(meetMs, 0) << "the new pair never met";
    EXPECT_LT(meetMs, 1000);
    EXPECT_FALSE(match->broken());
    EXPECT_LT(match->longestGapMs, kStallMs);
    const std::string s = latestSummary(relay->process(), *match);
    EXPECT_GT(counter(s, "claims expired"), 0) << s;
    EXPECT_GT(counter(s, "claims while one is held"), 0) << s;
}

// SIGTERM mid-match: no one new gets in, the match plays to its end, then the relay exits 0.
// SIGHUP changes nothing; a second SIGTERM stops at once.
TEST_F(RelayAttack, SigtermLetsTheMatchFinishThenExitsAndSighupIsIgnored) {
    start();
    relay->process().signal(SIGHUP);
    serve(
        *match, {}, [] { return false; }, 300);
    ASSERT_TRUE(relay->process().running());
    int status = 0;
    ASSERT_FALSE(relay->process().waitExit(0, status)) << "SIGHUP ended the relay";

    relay->process().signal(SIGTERM);
    std::string line;
    ASSERT_TRUE(relay->process().waitForLine("(relay: draining)", 2000, line));
    // A new player is told at once that the relay is stopping, rather than timing out.
    KitPeer late("Late");
    const auto asked = Clock::now();
    ASSERT_TRUE(late.connect(relay->port()));
    serve(
        *match, {&late}, [&] { return late.connected || late.connectionError > 0; }, 4000);
    EXPECT_FALSE(late.connected) << "a new player got in while stopping";
    EXPECT_EQ(late.connectionError, net::kErrUnavailable);
    EXPECT_LT(msFrom(asked), 500) << "the refusal was not prompt";
    // The match goes on to its end, then both leave.
    serve(
        *match, {}, [] { return false; }, 500);
    EXPECT_FALSE(match->broken());
    EXPECT_LT(match->longestGapMs, kStallMs);
    EXPECT_FALSE(relay->process().waitExit(0, status)) << "the relay left before the match ended";
    ASSERT_TRUE(match->a.client.opLeaveRoom());
    ASSERT_TRUE(match->b.client.opLeaveRoom());
    serve(
        *match, {}, [&] { return match->a.leftRoom && match->b.leftRoom; }, 2000);
    const auto t0 = Clock::now();
    ASSERT_TRUE(relay->process().waitExit(3000, status)) << "still running once every room finished";
    EXPECT_LT(msFrom(t0), 1000);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // A second SIGTERM does not wait for the rooms.
    match = std::make_unique<PlayingMatch>();
    start();
    relay->process().signal(SIGTERM);
    ASSERT_TRUE(relay->process().waitForLine("(relay: draining)", 2000, line));
    relay->process().signal(SIGTERM);
    ASSERT_TRUE(relay->process().waitExit(2000, status)) << "a second SIGTERM did not stop it";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// One bound per source address however many front sockets share the port (the system spreads
// an address's connections over them by source port), and a client over it is told so at once.
// With four sockets and a bound of one, a per-socket count would let most of these in.
TEST_F(RelayAttack, OneConnectionBoundPerAddressAcrossTheFrontSocketsAndTheRefusalIsHeard) {
    RelayProcess r({"--workers", "4", "--per-address", "1"});
    ASSERT_NE(r.port(), 0);
    KitPeer first("first");
    ASSERT_TRUE(connectAndJoin(first, r.port())) << "one connection of each kind is within the bound";
    for (int i = 0; i < 6; ++i) {
        KitPeer more("more");
        const auto asked = Clock::now();
        ASSERT_TRUE(more.connect(r.port()));
        ASSERT_TRUE(pumpUntil(
            {&first, &more}, [&] { return more.connected || more.connectionError > 0; }, 3000));
        EXPECT_FALSE(more.connected) << "connection " << i << " went past the bound";
        EXPECT_EQ(more.connectionError, net::kErrFull);
        EXPECT_LT(msFrom(asked), 500) << "the refusal was not prompt";
    }
    // The first player's place frees the address again once it leaves.
    ASSERT_TRUE(first.client.disconnect());
    ASSERT_TRUE(pumpUntil(
        {&first}, [&] { return first.disconnected; }, 3000));
    KitPeer after("after");
    ASSERT_TRUE(connectAndJoin(after, r.port()));
}

// Room hosts on fixed ports, FIRST and up, where a firewall can open them.
TEST_F(RelayAttack, RoomHostsTakeTheConsecutivePortsAsked) {
    uint16_t first = 0;
    for (int attempt = 0; attempt < 20 && !first; ++attempt) {
        const uint16_t p = freePort(SOCK_DGRAM);
        if (p < 65000) first = p;
    }
    ASSERT_NE(first, 0);
    RelayProcess r({"--workers", "3", "--room-ports", std::to_string(first)});
    ASSERT_NE(r.port(), 0);
    EXPECT_EQ(r.roomHostPorts(), (std::vector<uint16_t>{first, uint16_t(first + 1), uint16_t(first + 2)}));
    KitPeer a("a");
    ASSERT_TRUE(connectAndJoin(a, r.port()));
}
