// The real-time kit against a real pindol-relay on loopback: matchmaking, rooms, events, leaves and failures.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include "RelayProcess.h"

using namespace nettest;
using net::Table;
using net::Value;

namespace {

// Googletest builds a new fixture for each test, so player numbers start again at 1 and no room is
// carried over from another test. The clients are locals of the test body and are therefore
// destroyed before the relay held here.
struct KitRelay : ::testing::Test {
    void SetUp() override {
        if (std::string(PINDOL_RELAY).empty()) GTEST_SKIP() << "pindol-relay was not built";
        relay = std::make_unique<RelayProcess>();
        // A skip or a fatal failure in SetUp keeps the test body from running, so the tests use
        // `relay` without a null check.
        ASSERT_NE(relay->port(), 0) << "the relay did not start";
    }
    // Two clients in one room, numbers 1 and 2.
    void meet(KitPeer& a, KitPeer& b) {
        ASSERT_TRUE(connectAndJoin(a, relay->port()));
        ASSERT_TRUE(connectAndJoin(b, relay->port(), {&a}));
        // The counts differ because a client hears of its own join too: a, here first, sees 1 and
        // then 2, while b sees just its own. A player already in the room reaches b through the
        // number list, not as a join.
        ASSERT_TRUE(pumpUntil(
            {&a, &b}, [&] { return a.joins.size() == 2 && b.joins.size() == 1; }, 3000));
    }
    // Filled in SetUp instead of being a plain member, so a skipped test constructs no relay.
    std::unique_ptr<RelayProcess> relay;
};

} // namespace

// Three rooms exist by the end: a and b share the first, c opens the second because the first is
// closed, and d opens the third because the second is hidden.
TEST_F(KitRelay, TwoClientsMeetAsOneAndTwoAndAThirdFindsANewRoomOnceClosed) {
    // The second name is made of bytes outside ASCII, so the comparison further down shows that
    // names cross the relay byte for byte.
    KitPeer a("Alice"), b("\xe3\x83\x9c\xe3\x83\x96"), c("Carol"), d("Dan");
    meet(a, b);
    EXPECT_EQ(a.regions, (std::vector<std::string>{"jp", "eu", "us"}));
    EXPECT_EQ(a.number, 1);
    EXPECT_EQ(b.number, 2);
    EXPECT_EQ(a.client.getCurrentlyJoinedRoom().getName(), b.client.getCurrentlyJoinedRoom().getName());
    EXPECT_EQ(a.joins, (std::vector<int>{1, 2}));
    EXPECT_EQ(a.lastNumbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(b.lastNumbers, (std::vector<int>{1, 2}));
    // Names arrive as given, on both sides.
    EXPECT_EQ(a.names[2], "\xe3\x83\x9c\xe3\x83\x96");
    EXPECT_EQ(b.client.getCurrentlyJoinedRoom().getPlayer(1)->name, "Alice");
    EXPECT_EQ(b.client.getCurrentlyJoinedRoom().getLocalPlayerNumber(), 2);
    EXPECT_FALSE(a.client.getUserID().empty());
    EXPECT_NE(a.client.getUserID(), b.client.getUserID());

    // Closed at once: the next client gets a room of its own.
    a.client.getCurrentlyJoinedRoom().setIsOpen(false);
    // The condition is never true, so this simply pumps for 50 ms and its result is ignored. The
    // time lets the closing reach the relay; without it c could be matched while the room still
    // counts as open.
    pumpUntil(
        {&a, &b}, [] { return false; }, 50);
    ASSERT_TRUE(connectAndJoin(c, relay->port(), {&a, &b}));
    EXPECT_EQ(c.number, 1);
    EXPECT_NE(c.client.getCurrentlyJoinedRoom().getName(), a.client.getCurrentlyJoinedRoom().getName());
    // Hidden (but open) is never matched either.
    c.client.getCurrentlyJoinedRoom().setIsVisible(false);
    pumpUntil(
        {&a, &b, &c}, [] { return false; }, 50);
    ASSERT_TRUE(connectAndJoin(d, relay->port(), {&a, &b, &c}));
    EXPECT_EQ(d.number, 1);
    EXPECT_NE(d.client.getCurrentlyJoinedRoom().getName(), c.client.getCurrentlyJoinedRoom().getName());
    // Still the two joins from the meeting: neither c nor d passed through the first room, not
    // even briefly.
    EXPECT_EQ(a.joins.size(), 2u);
    EXPECT_EQ(c.joins.size(), 1u);
}

// With a size of 2, a and b fill the first room as 1 and 2, so c must come out as number 1 of
// another. The second half is about identity: a new client object that presents an earlier user id
// is given the same one back.
TEST_F(KitRelay, RoomSizeIsHonouredAndAKnownUserIdIsKept) {
    KitPeer a("a"), b("b"), c("c");
    net::RoomOptions two;
    two.maxPlayers = 2;
    ASSERT_TRUE(connectAndJoin(a, relay->port(), {}, two));
    ASSERT_TRUE(connectAndJoin(b, relay->port(), {&a}, two));
    ASSERT_TRUE(connectAndJoin(c, relay->port(), {&a, &b}, two));
    EXPECT_EQ(b.number, 2);
    EXPECT_EQ(c.number, 1) << "a full room took a third player";

    // Copied into a local string, so the id can be compared after this client has disconnected.
    const std::string id = a.client.getUserID();
    ASSERT_TRUE(a.client.disconnect());
    ASSERT_TRUE(pumpUntil(
        {&a, &b, &c}, [&] { return a.disconnected; }, 3000));
    KitPeer again("a");
    ASSERT_TRUE(again.connect(relay->port(), id));
    // From here b and c are no longer pumped and may fall silent, which is harmless because
    // nothing below looks at them.
    ASSERT_TRUE(pumpUntil(
        {&again}, [&] { return again.connected; }, 3000));
    EXPECT_EQ(again.client.getUserID(), id);
}

// Each event has its own code, so the codes alone tell who got what. 1 goes from a to b, 3 to both
// by number, 6 from b to both by group, 9 from b to itself, and 7 to nobody. That leaves {3, 6}
// for a and {1, 3, 6, 9} for b.
TEST_F(KitRelay, TablesOfEveryTypeReachExactlyTheReceiversAsked) {
    KitPeer a("a"), b("b"), other("o");
    meet(a, b);
    a.client.getCurrentlyJoinedRoom().setIsOpen(false);
    pumpUntil(
        {&a, &b}, [] { return false; }, 50);
    // The third client must be outside the room yet on the same relay, to show that events do not
    // cross rooms; that is why the room was closed first.
    ASSERT_TRUE(connectAndJoin(other, relay->port(), {&a, &b}));

    Table inner;
    inner.set(1, Value("deep"));
    Table t;
    t.set(1, Value(1.5f));
    t.set(2, Value(int32_t(-42)));
    t.set(3, Value("\xe5\x90\x8d\xe5\x89\x8d"));
    t.set(4, Value(true));
    t.set(5, Value(inner));
    ASSERT_TRUE(a.client.opRaiseEvent(true, t, 1)); // to the others
    net::RaiseEventOptions both;
    both.targetPlayers = {1, 2};
    ASSERT_TRUE(a.client.opRaiseEvent(true, Table(), 3, both)); // the sender among the targets
    net::RaiseEventOptions all;
    all.receiverGroup = net::ReceiverGroup::All;
    ASSERT_TRUE(b.client.opRaiseEvent(false, t, 6, all));
    net::RaiseEventOptions self;
    self.targetPlayers = {2};
    ASSERT_TRUE(b.client.opRaiseEvent(true, Table(), 9, self));
    ASSERT_TRUE(other.client.opRaiseEvent(true, t, 7)); // alone in its room: nobody
    // The wait accepts more events than expected, so that a surplus fails on the exact counts
    // below and not as a timeout.
    ASSERT_TRUE(pumpUntil(
        {&a, &b, &other}, [&] { return a.events.size() >= 2 && b.events.size() >= 4; }, 3000));
    // Another 100 ms for events that should not exist, such as a second copy or one that strayed
    // to the third client. Without it the exact counts could pass too early.
    pumpUntil(
        {&a, &b, &other}, [] { return false; }, 100);

    ASSERT_EQ(b.events.size(), 4u);
    // Looked up by code because the position is not fixed: the unreliable event may land anywhere
    // among the reliable ones.
    const auto first = std::find_if(b.events.begin(), b.events.end(), [](auto& e) { return e.code == 1; });
    ASSERT_NE(first, b.events.end());
    EXPECT_EQ(first->from, 1);
    EXPECT_EQ(first->content, t);
    EXPECT_EQ(first->content.getTable(5).getString(1), "deep");
    // The unreliable lane keeps no order with the reliable one.
    std::vector<int> bCodes;
    for (auto& e : b.events) bCodes.push_back(e.code);
    std::sort(bCodes.begin(), bCodes.end());
    EXPECT_EQ(bCodes, (std::vector<int>{1, 3, 6, 9}));
    // Fatal on a mismatch, since the next lines index the first two elements.
    ASSERT_EQ(a.events.size(), 2u);
    std::vector<int> aCodes{a.events[0].code, a.events[1].code};
    std::sort(aCodes.begin(), aCodes.end());
    EXPECT_EQ(aCodes, (std::vector<int>{3, 6}));
    // Code 3 was raised by a itself and code 6 by b, so the sender must be 1 and 2 in turn.
    for (auto& e : a.events) EXPECT_EQ(e.from, e.code == 3 ? 1 : 2);
    EXPECT_TRUE(other.events.empty());

    // Channels other than 0, bad targets and oversized tables are refused by the client.
    net::RaiseEventOptions lane;
    lane.channel = 1;
    EXPECT_FALSE(a.client.opRaiseEvent(true, t, 1, lane));
    Table huge;
    // The string alone already has kMaxEventBytes bytes, so the table that holds it is over the
    // limit once its key is added.
    huge.set(1, Value(std::string(net::kMaxEventBytes, 'x')));
    EXPECT_FALSE(a.client.opRaiseEvent(true, huge, 1));
}

// The same counter travels on both lanes. The reliable copies must arrive complete and in
// sequence; the unreliable ones may have gaps but must never repeat or go backwards.
TEST_F(KitRelay, ReliableEventsArriveOnceAndInOrderBesideAnUnreliableStream) {
    KitPeer a("a"), b("b");
    meet(a, b);
    const int n = 200;
    for (int i = 0; i < n; ++i) {
        Table t;
        t.set(1, Value(int32_t(i)));
        ASSERT_TRUE(a.client.opRaiseEvent(true, t, 2));
        ASSERT_TRUE(a.client.opRaiseEvent(false, t, 6));
        pumpUntil(
            {&a, &b}, [] { return false; }, 5);
    }
    auto reliable = [&] {
        return std::count_if(b.events.begin(), b.events.end(), [](auto& e) { return e.code == 2; });
    };
    // Only the reliable events are waited for. An unreliable one may be lost, so waiting for all
    // 200 of those could fail on a healthy relay.
    ASSERT_TRUE(pumpUntil(
        {&a, &b}, [&] { return reliable() == n; }, 5000));
    // The start value of -1 lets the first unreliable counter, 0, pass the strict comparison.
    int expect = 0, unreliable = 0, lastUnreliable = -1;
    for (auto& e : b.events) {
        // A lost, repeated or swapped reliable event puts the counter out of step with `expect`
        // and fails here. The macro evaluates its arguments once, so the increment inside it is
        // sound, and googletest writes its macros so that the `else` below still belongs to this
        // `if`.
        if (e.code == 2) EXPECT_EQ(e.content.getInt(1, -1), expect++);
        else {
            ++unreliable;
            // Counters 4, 7, 9 pass despite the gaps; 4, 7, 5 fails at 5, and 4, 4 fails at the
            // second 4.
            EXPECT_GT(e.content.getInt(1), lastUnreliable) << "an unreliable event came twice or late";
            lastUnreliable = e.content.getInt(1);
        }
    }
    EXPECT_GT(unreliable, 0);
}

// Leaving a room keeps the connection and allows another join, while disconnecting ends both. The
// other player sees a leave in either case.
TEST_F(KitRelay, LeaveAndDisconnectAreSeenOnBothSides) {
    KitPeer a("a"), b("b");
    meet(a, b);
    ASSERT_TRUE(a.client.opLeaveRoom());
    ASSERT_TRUE(pumpUntil(
        {&a, &b}, [&] { return a.leftRoom && b.leaves.size() == 1; }, 3000));
    EXPECT_EQ(b.leaves, (std::vector<int>{1}));
    EXPECT_EQ(a.client.getState(), net::RealtimeClient::State::Connected);
    EXPECT_FALSE(a.client.opRaiseEvent(true, Table(), 1)) << "raising outside a room";
    // After leaving, the room is still b's; a rejoins it as number 3.
    a.joinedRoom = false;
    ASSERT_TRUE(a.client.opJoinRandomOrCreateRoom());
    // `joinedRoom` was cleared beforehand so that it reports this join and not the earlier one.
    // For b the count of 2 is its own join plus a's return.
    ASSERT_TRUE(pumpUntil(
        {&a, &b}, [&] { return a.joinedRoom && b.joins.size() == 2; }, 3000));
    // Numbers are not handed out again while the room lives: a was 1, and comes back as 3 beside
    // b's 2.
    EXPECT_EQ(a.number, 3);
    EXPECT_EQ(a.lastNumbers, (std::vector<int>{2, 3}));

    ASSERT_TRUE(b.client.disconnect());
    ASSERT_TRUE(pumpUntil(
        {&a, &b}, [&] { return b.disconnected && a.leaves.size() == 1; }, 3000));
    EXPECT_EQ(a.leaves, (std::vector<int>{2}));
    EXPECT_EQ(b.client.getState(), net::RealtimeClient::State::Disconnected);
    // -1 means that no error was reported; a disconnect the client asked for must not look like a
    // failure.
    EXPECT_EQ(b.connectionError, -1);
}

TEST_F(KitRelay, AClientThatFallsSilentIsSeenToLeaveWithinThreeSeconds) {
    KitPeer a("a"), b("b");
    meet(a, b);
    // b stops pumping, as a killed or frozen game does: nothing more leaves it.
    const auto silentFrom = std::chrono::steady_clock::now();
    // Only a is pumped. The limit of 6 s is well above the bound checked below, so a late leave
    // fails with its measured time instead of a bare timeout.
    ASSERT_TRUE(pumpUntil(
        {&a}, [&] { return a.leaves.size() == 1; }, 6000));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - silentFrom).count();
    EXPECT_EQ(a.leaves, (std::vector<int>{2}));
    // Three seconds plus 300 ms of slack for scheduling and polling. The lower bound guards the
    // other side: a short stall must not cost a player the room.
    EXPECT_LE(ms, 3300) << "seen to leave after " << ms << " ms";
    EXPECT_GE(ms, 2000) << "dropped before it was silent for long";
    // The silent one learns of it when it wakes: its connection is gone.
    ASSERT_TRUE(pumpUntil(
        {&b}, [&] { return b.connectionError > 0; }, 5000));
}

TEST_F(KitRelay, ARelayThatGoesAwayEndsInAConnectionError) {
    KitPeer a("a"), b("b");
    meet(a, b);
    // SIGKILL cannot be caught, so the relay sends no farewell and the clients have to notice the
    // loss themselves.
    relay->process().kill(SIGKILL);
    ASSERT_TRUE(pumpUntil(
        {&a, &b}, [&] { return a.connectionError > 0 && b.connectionError > 0; }, 5000));
    EXPECT_EQ(a.client.getState(), net::RealtimeClient::State::Disconnected);
    // Losing the relay is reported as an error only; the disconnect callback is for an ending that
    // was asked for or carried out by the client.
    EXPECT_FALSE(a.disconnected);
}

// Runs without the fixture because it needs no relay, so it is not skipped when none was built.
TEST(KitConnect, AServerThatNeverAnswersEndsInAConnectionError) {
    // A socket that takes packets and never answers.
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0 for the system to choose and is read back below. The socket has to
    // stay bound: a port nobody holds could be answered with an ICMP error, which is not the
    // silence wanted here.
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    KitPeer a("a");
    // True means only that the attempt has begun; its failure comes later, through pumping.
    ASSERT_TRUE(a.connect(ntohs(addr.sin_port)));
    EXPECT_FALSE(a.connect(ntohs(addr.sin_port))) << "a second connect while connecting";
    ASSERT_TRUE(pumpUntil(
        {&a}, [&] { return a.connectionError > 0; }, 6000));
    EXPECT_EQ(a.connectionError, net::kErrTimeout);
    EXPECT_FALSE(a.connected);
    close(s);
}

TEST_F(KitRelay, AnUnknownApplicationIsRefusedAndTheClientClosesItself) {
    KitPeer a("a", "someone-else");
    // The client cannot judge the application id, so connecting starts normally and the refusal
    // comes from the relay.
    ASSERT_TRUE(a.connect(relay->port()));
    ASSERT_TRUE(pumpUntil(
        {&a}, [&] { return a.disconnected; }, 3000));
    EXPECT_EQ(a.connectError, net::kErrBadApp);
    EXPECT_FALSE(a.connected);
    // A name the relay would refuse is refused at once, and still reported.
    KitPeer b("bad\nname");
    EXPECT_FALSE(b.connect(relay->port()));
    // 100 ms is enough because no answer from the relay is involved.
    ASSERT_TRUE(pumpUntil(
        {&b}, [&] { return b.connectionError > 0; }, 100));
    EXPECT_EQ(b.connectionError, net::kErrBadRequest);
}

// A raw ENet client, to send what the kit never would.
namespace {
// The constructor only begins the connection; the handshake advances inside `serve`. A test must
// see `up` before it sends, because ENet refuses packets for a peer that is not connected.
struct RawPeer {
    explicit RawPeer(uint16_t port) {
        enet_initialize();
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress addr;
        enet_address_set_host_ip(&addr, "127.0.0.1");
        addr.port = port;
        peer = enet_host_connect(host, &addr, 2, 0);
    }
    // The peer belongs to the host and goes with it, so it is not released separately.
    ~RawPeer() { enet_host_destroy(host); }
    // Serves for `ms`; true when the relay closed the connection.
    bool serve(int ms) {
        // Runs for the full time unless the connection ends, so false is the usual result and not
        // a failure. `up`, `closed` and `received` build up over successive calls.
        ENetEvent ev;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            while (enet_host_service(host, &ev, 1) > 0) {
                if (ev.type == ENET_EVENT_TYPE_CONNECT) up = true;
                if (ev.type == ENET_EVENT_TYPE_DISCONNECT) closed = true;
                if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                    // The bytes are copied out because the packet is destroyed on the next line.
                    received.emplace_back(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                    enet_packet_destroy(ev.packet);
                }
            }
            if (closed) return true;
        }
        return closed;
    }
    void send(const std::vector<uint8_t>& b, bool reliable = true) {
        // ENet copies the bytes into the packet, so temporaries may be passed in. Once queued, the
        // packet belongs to ENet.
        ENetPacket* p = enet_packet_create(b.data(), b.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        enet_peer_send(peer, reliable ? 0 : 1, p);
    }
    ENetHost* host;
    ENetPeer* peer;
    bool up = false, closed = false;
    std::vector<std::vector<uint8_t>> received;
};
} // namespace

TEST_F(KitRelay, GarbageAndForgedTicketsAreRefusedWhileTheRoomPlaysOn) {
    KitPeer a("a"), b("b");
    meet(a, b);
    RawPeer garbage(relay->port());
    // `serve` normally returns false here after its 500 ms, and it is `up` that decides.
    ASSERT_TRUE(garbage.serve(500) || garbage.up);
    ASSERT_TRUE(garbage.up);
    // Out of order: a room operation on the front before any hello is refused, not obeyed.
    garbage.send(net::encodeJoinRandomOrCreate(true, true, 2));
    garbage.serve(100);
    ASSERT_EQ(garbage.received.size(), 1u);
    net::Message m;
    ASSERT_TRUE(net::decodeServerPacket(garbage.received[0].data(), garbage.received[0].size(), m));
    EXPECT_EQ(m.op, net::Op::Error);
    for (int i = 0; i < 10; ++i) garbage.send({0xc1, 0x00, 0xff, uint8_t(i)});
    // Nothing pumps a and b while the raw peers are served, at most about 500 + 100 + 1000 + 300 +
    // 200 = 2100 ms in this test. Longer waits would risk the two being dropped as silent.
    EXPECT_TRUE(garbage.serve(1000)) << "a client sending garbage was kept";

    // A forged ticket to a room host gets a refusal, never a place.
    ASSERT_FALSE(relay->roomHostPorts().empty());
    // Goes straight to a room host's own port, past the front and its hand-off.
    RawPeer forger(relay->roomHostPorts().front());
    forger.serve(300);
    ASSERT_TRUE(forger.up);
    forger.send(net::encodeRoomJoin("0123456789abcdef0123456789abcdef", net::kDefaultAppId, "1.7"));
    // Sent without waiting for the answer to the join, and aimed at both players. It must have no
    // effect, which the check on b's events at the end confirms.
    forger.send(net::encodeRaiseEvent(2, net::ReceiverGroup::All, {1, 2}, Table().encode()));
    forger.serve(200);
    ASSERT_GE(forger.received.size(), 1u);
    ASSERT_TRUE(net::decodeServerPacket(forger.received[0].data(), forger.received[0].size(), m));
    EXPECT_EQ(m.op, net::Op::Error);
    EXPECT_EQ(m.errorCode, net::kErrTicket);
    for (const auto& packet : forger.received) {
        ASSERT_TRUE(net::decodeServerPacket(packet.data(), packet.size(), m));
        EXPECT_NE(m.op, net::Op::Joined);
    }

    Table t;
    t.set(1, Value(int32_t(5)));
    ASSERT_TRUE(a.client.opRaiseEvent(true, t, 2));
    // Had the forged event got through, b would already hold one with an empty table, and the
    // value 5 would not be found in the first place.
    ASSERT_TRUE(pumpUntil(
        {&a, &b}, [&] { return b.events.size() == 1; }, 2000));
    EXPECT_EQ(b.events[0].content.getInt(1), 5);
    std::string malformed;
    // The count must start with a digit from 1 to 9 right after a space, so "10 malformed" matches
    // and "0 malformed" does not.
    EXPECT_TRUE(relay->process().waitForLine("summary: .* ([1-9][0-9]*) malformed", 3000, malformed));
}

TEST_F(KitRelay, AFloodingClientIsDroppedAndItsRoomMateSeesItLeave) {
    KitPeer a("a"), b("b");
    meet(a, b);
    Table t;
    t.set(1, Value(1.0f));
    // A hundred times the 60 per second of a fight, for half a second.
    for (int i = 0; i < 3000 && a.client.isInRoom(); ++i) {
        a.client.opRaiseEvent(false, t, 6);
        if (i % 10 == 0) {
            a.client.service();
            b.client.service();
            // One pause per ten events makes 300 pauses of 1.5 ms, about 450 ms for 3000 events,
            // which gives the rate named above.
            std::this_thread::sleep_for(std::chrono::microseconds(1500));
        }
    }
    // The flooder learns of it as a connection error and its room mate as an ordinary leave.
    ASSERT_TRUE(pumpUntil(
        {&a, &b}, [&] { return b.leaves.size() == 1 && a.connectionError > 0; }, 5000));
    EXPECT_EQ(b.leaves, (std::vector<int>{1}));
    EXPECT_TRUE(b.client.isInRoom());
}

TEST(KitConnect, TheRelaySettingIsReadOrRefusedWhole) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"", true, net::kDefaultRelayHost, net::kDefaultRelayPort},
        {"relay.example:7000", true, "relay.example", 7000},
        {"10.0.0.2:1", true, "10.0.0.2", 1},
        {"10.0.0.2:0", false, net::kDefaultRelayHost, net::kDefaultRelayPort},
        {"10.0.0.2:65536", false, net::kDefaultRelayHost, net::kDefaultRelayPort},
        {"10.0.0.2", false, net::kDefaultRelayHost, net::kDefaultRelayPort},
        {":5056", false, net::kDefaultRelayHost, net::kDefaultRelayPort},
        {"host:50x6", false, net::kDefaultRelayHost, net::kDefaultRelayPort},
        {"a;b:5056", false, net::kDefaultRelayHost, net::kDefaultRelayPort},
    };
    for (const auto& c : cases) {
        net::ConnectOptions o;
        EXPECT_EQ(net::parseServerAddress(c.text, o), c.ok) << c.text;
        EXPECT_EQ(o.serverHost, c.host) << c.text;
        EXPECT_EQ(o.serverPort, c.port) << c.text;
    }
}
