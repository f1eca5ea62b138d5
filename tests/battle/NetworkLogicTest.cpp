// The online match link against a real relay on loopback: matchmaking, the handshake, the start, the event rules, the retry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "battle/NetworkLogicPvP.h"
#include "support/LoopbackRelay.h"

namespace {

// The link with its kit callback open to the test, so a table of any shape can be handed in
// exactly as the kit would deliver it.
class ProbeLink : public NetworkLogicPvP {
public:
    using NetworkLogicPvP::NetworkLogicPvP;
    // Runs the handler directly on the caller's thread, so a test can look at the queues right
    // after the call, with no relay and no pumping.
    void deliver(int player, uint8_t code, const net::Table& content) { customEventAction(player, code, content); }
};

// An arena about the size of the game's, in metres.
FighterB2Limits arena() {
    // The margin widens the field on both sides. With these numbers x may run from -10 to 26 + 10
    // = 36 and y from -10 to 20 + 10 = 30; the tests below sit half a metre past or exactly on
    // those bounds.
    FighterB2Limits l;
    l.width = 26;
    l.height = 20;
    l.margin = 10;
    l.maxSpeed = 120;
    l.maxTurnRate = 94;
    l.maxAngle = 10000;
    l.maxHP = 500;
    return l;
}

// Every state a link enters, in order.
struct StateLog : NetworkLogicListener {
    std::vector<State> states;
    void stateUpdate(State s) override { states.push_back(s); }
    bool saw(State s) const { return std::find(states.begin(), states.end(), s) != states.end(); }
};

// A bare kit client standing in for a second game that never follows the handshake.
struct SilentPeer : net::RealtimeListener {
    // The client reports back to this object, so a SilentPeer has to stay in place while its
    // client is in use.
    net::RealtimeClient client{*this, ProductSettings::kRealtimeAppId, ProductSettings::kRealtimeAppVersion};
    // Stays 0 until the join answers; the tests wait for 1 or 2 to know which seat the peer took.
    int number = 0;
    void onAvailableRegions(const std::vector<std::string>&) override { client.selectRegion("jp"); }
    void connectReturn(int error, const std::string&, const std::string&) override {
        // After a connect error no join is asked for, number keeps its 0, and the waiting test
        // fails by its time limit.
        if (error == 0) client.opJoinRandomOrCreateRoom();
    }
    void joinRandomOrCreateRoomReturn(int n, int, const std::string&) override { number = n; }
    // Only begins the connection. The rest happens inside client.service(), so the peer must also
    // be in the fixture's peers list to get any further.
    void start(int port) {
        net::ConnectOptions o;
        o.userName = "peer";
        o.serverPort = uint16_t(port);
        client.connect(o);
    }
};

// The tests put their own local objects into links and peers as raw pointers. Those objects are
// gone once the test body ends, so nothing may pump from TearDown.
class NetworkLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, which could otherwise only run into
        // its time limits.
        ASSERT_TRUE(relay.ok()) << relay.error();
        // Must come before a test starts pumping its links, as this is how they find the relay's
        // port.
        NetworkLogic::setRelayAddress("127.0.0.1", relay.port());
    }
    // The address is static and outlives the fixture, so it is reset or a later test would inherit
    // the port of a relay that is gone.
    void TearDown() override { NetworkLogic::setRelayAddress("", 0); }

    // Pumps every link and peer, about a frame apart, until `done` or `seconds` pass.
    bool pumpUntil(std::function<bool()> done, double seconds = 5) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            for (NetworkLogic* l : links) l->run();
            for (SilentPeer* p : peers) p->client.service();
            // Asked after a full round and before the sleep, so a state that lasts for one round
            // is still caught.
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        // Time ran out. With a condition that is always false this is simply a timed wait, and the
        // result can be ignored.
        return false;
    }
    // Empties the queue it is given, so the next check on that queue sees only what arrived since.
    static std::vector<int> drain(std::queue<int>& q) {
        std::vector<int> out;
        for (; !q.empty(); q.pop()) out.push_back(q.front());
        return out;
    }

    LoopbackRelay relay;
    // A link outside this list stands still. The tests change the list to decide who connects
    // first and who goes on running.
    std::vector<NetworkLogic*> links;
    std::vector<SilentPeer*> peers;
};

TEST_F(NetworkLogicTest, TwoGamesMeetSwapNamesAndStartTogether) {
    ProbeLink a("Alice"), b("ボブ");
    b.setReportLimits(arena());
    links = {&a};
    // Alice must be in the room before the second link runs at all; otherwise it would be chance
    // which of them becomes 1P.
    ASSERT_TRUE(pumpUntil([&] { return a.getState() == STATE_JOINED; }));
    links = {&a, &b};
    // One command on each side is the start alone. The names travelled as events before it but
    // were not queued as commands.
    ASSERT_TRUE(pumpUntil([&] { return a.getCommandQueue().size() == 1 && b.getCommandQueue().size() == 1; }));
    EXPECT_TRUE(a.is1P());
    EXPECT_FALSE(b.is1P());
    EXPECT_EQ(a.getEnemyNumber(), 2);
    EXPECT_EQ(b.getEnemyNumber(), 1);
    EXPECT_EQ(a.getEnemyName(), "ボブ");
    EXPECT_EQ(b.getEnemyName(), "Alice");
    EXPECT_EQ(a.getRoomName(), b.getRoomName());
    EXPECT_TRUE(a.isRoomFull());
    // The start reaches its sender too: both count down from the same event.
    EXPECT_EQ(drain(a.getCommandQueue()), std::vector<int>{kEventStart});
    EXPECT_EQ(drain(b.getCommandQueue()), std::vector<int>{kEventStart});

    // A state stream one way, an attack announced on it, and the leave event the other way.
    net::Table state;
    // Keys 1 to 6 carry 0.5, 1.0, 1.5, 2.0, 2.5 and 3.0: position x and y, angle, speed x and y,
    // turn rate. Key 7 is the HP and has to be an integer.
    for (int k = 1; k <= 6; ++k) state.set(k, net::Value(float(k) / 2));
    state.set(7, net::Value(int32_t(432)));
    a.sendEvent(kEventKick, false, state);
    a.sendEvent(kEventState, false, state);
    b.sendEvent(kEventLeave, true, net::Table());
    // The kick gives a command and a state, the plain state event gives a state only, so two
    // states and one command are expected from two sends.
    ASSERT_TRUE(pumpUntil([&] { return b.getStateQueue().size() == 2 && !a.getCommandQueue().empty(); }));
    EXPECT_EQ(drain(b.getCommandQueue()), std::vector<int>{kEventKick});
    // The vertical speed is key 5, and 5 / 2 = 2.5.
    EXPECT_EQ(b.getStateQueue().front().vy, 2.5f);
    EXPECT_EQ(b.getStateQueue().front().hp, 432);
    EXPECT_EQ(drain(a.getCommandQueue()), std::vector<int>{kEventLeave});

    // Leaving goes through every state to the end.
    StateLog log;
    a.registerForStateUpdates(&log);
    a.setLastInput(NetworkLogic::INPUT_EXIT);
    // The exit input is acted on by later run() calls. The log was registered while the link was
    // already joined, so its first entry is the leaving itself.
    ASSERT_TRUE(pumpUntil([&] { return a.getState() == STATE_DISCONNECTED; }));
    EXPECT_EQ(log.states, (std::vector<State>{STATE_LEAVING, STATE_LEFT, STATE_DISCONNECTING, STATE_DISCONNECTED}));
    EXPECT_FALSE(a.hasFailed());
    // The relay tells the one who stays, whatever the leaver said.
    links = {&b};
    // The queue of b was drained above, so whatever comes first now is due to Alice's departure.
    // It is the relay's notice and not a kEventLeave.
    ASSERT_TRUE(pumpUntil([&] { return !b.getCommandQueue().empty(); }));
    EXPECT_EQ(drain(b.getCommandQueue()), std::vector<int>{kNoticePeerGone});
}

TEST_F(NetworkLogicTest, APeerThatNeverAnswersLeavesTheNameUnknownAndNoStart) {
    ProbeLink a("Alice");
    SilentPeer silent;
    links = {&a};
    // Waiting here gives the link seat 1, so that it is the side left waiting for an answer.
    ASSERT_TRUE(pumpUntil([&] { return a.getState() == STATE_JOINED; }));
    peers = {&silent};
    silent.start(relay.port());
    ASSERT_TRUE(pumpUntil([&] { return a.isRoomFull(); }));
    // Half a second more of pumping, so a start or a name sent by mistake would have time to show
    // up before the checks.
    pumpUntil([] { return false; }, 0.5);
    EXPECT_EQ(silent.number, 2);
    EXPECT_TRUE(a.is1P());
    // The placeholder stays until a name event from the other player is accepted.
    EXPECT_EQ(a.getEnemyName(), "NoName");
    EXPECT_TRUE(a.getCommandQueue().empty());
    // The full room was closed and hidden: a newcomer is matched elsewhere.
    ProbeLink c("Carol");
    // The first link keeps running, so its room still exists while the newcomer is matched.
    links = {&a, &c};
    ASSERT_TRUE(pumpUntil([&] { return c.getState() == STATE_JOINED; }));
    EXPECT_NE(c.getRoomName(), a.getRoomName());
}

TEST_F(NetworkLogicTest, AThirdPlayerStartsOverInAnotherRoomKeepingItsUserId) {
    SilentPeer p1, p2;
    peers = {&p1};
    p1.start(relay.port());
    // Seating the peers one after the other puts both in one room. Neither closes it when it
    // fills, which leaves it open for a third player to enter.
    ASSERT_TRUE(pumpUntil([&] { return p1.number == 1; }));
    peers = {&p1, &p2};
    p2.start(relay.port());
    ASSERT_TRUE(pumpUntil([&] { return p2.number == 2; }));

    ProbeLink third("Third");
    links = {&third};
    // The link is in this room for a short time only; the check after each round stops the pump
    // while the room's name can still be read.
    ASSERT_TRUE(pumpUntil([&] { return third.getState() == STATE_JOINED; }));
    const std::string firstRoom = third.getRoomName(), userId = third.getUserId();
    EXPECT_FALSE(userId.empty());
    StateLog log;
    third.registerForStateUpdates(&log);
    // The state alone would not do, since the link is still JOINED in the first room when this
    // wait begins.
    ASSERT_TRUE(pumpUntil([&] { return third.getState() == STATE_JOINED && third.getRoomName() != firstRoom; }));
    EXPECT_TRUE(log.saw(STATE_LEFT));
    // Reaching this state again shows that the link went back to its beginning and did not just
    // change rooms.
    EXPECT_TRUE(log.saw(STATE_INITIALIZED));
    EXPECT_EQ(third.getUserId(), userId);
    EXPECT_FALSE(third.isRoomFull()); // alone in its new room
}

TEST_F(NetworkLogicTest, NoRelayEndsTheLink) {
    // The address set in SetUp stays in force, so the link tries a port where nobody listens any
    // more.
    relay.stop();
    ProbeLink a("Alice");
    links = {&a};
    EXPECT_TRUE(pumpUntil([&] { return a.getState() == STATE_DISCONNECTED; }, 8));
    // The same final state is reached after a normal exit; this flag is what tells the two apart.
    EXPECT_TRUE(a.hasFailed());
}

// No relay is needed: the link is never run, and the tables go straight into its handler.
TEST(NetworkLogicEvents, WhatThePeerSendsIsReadWithoutTrust) {
    ProbeLink link("Me");
    link.setReportLimits(arena());
    net::Table full;
    for (int k = 1; k <= 6; ++k) full.set(k, net::Value(float(k)));
    full.set(7, net::Value(int32_t(400)));
    net::Table noHp = full;
    noHp.erase(7);
    net::Table wrongTypes;
    wrongTypes.set(1, net::Value("x"));
    // A float where an integer belongs: the HP is expected to read as 0, not as 2.
    wrongTypes.set(7, net::Value(2.5f));
    net::Table roundOver;
    roundOver.set(1, net::Value(int32_t(120)));
    roundOver.set(2, net::Value(int32_t(0)));

    // hp and x are compared only where state is true; in the other rows their zeros mean nothing.
    struct Case {
        const char* what;
        int player;
        uint8_t code;
        const net::Table* table;
        std::vector<int> commands;
        bool state;
        int hp;
        float x;
    } cases[] = {
        {"a state", 2, kEventState, &full, {}, true, 400, 1},
        {"a punch rides on its state", 2, kEventPunch, &full, {kEventPunch}, true, 400, 1},
        {"no key 7: HP 0", 2, kEventState, &noHp, {}, true, 0, 1},
        {"wrong types read as 0", 1, kEventKick, &wrongTypes, {kEventKick}, true, 0, 0},
        {"player 3 is ignored", 3, kEventState, &full, {}, false, 0, 0},
        {"player 3's leave is ignored", 3, kEventLeave, &full, {}, false, 0, 0},
        {"code 0 is ignored", 2, 0, &full, {}, false, 0, 0},
        {"code 9 is ignored", 2, 9, &full, {}, false, 0, 0},
        {"a leave is a command", 2, kEventLeave, &full, {kEventLeave}, false, 0, 0},
        {"a round's end is a command", 2, kEventRoundOver, &roundOver, {kEventRoundOver}, false, 0, 0},
        {"names before the room filled are ignored", 2, kEventName1, &full, {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        link.deliver(c.player, c.code, *c.table);
        std::vector<int> commands;
        // One link serves all the cases, so its queues have to be emptied each time or the next
        // case would see these entries.
        for (auto& q = link.getCommandQueue(); !q.empty(); q.pop()) commands.push_back(q.front());
        EXPECT_EQ(commands, c.commands) << c.what;
        auto& states = link.getStateQueue();
        // Fatal on purpose, as front() on an empty queue is undefined.
        ASSERT_EQ(states.size(), c.state ? 1u : 0u) << c.what;
        if (c.state) {
            EXPECT_EQ(states.front().hp, c.hp) << c.what;
            EXPECT_EQ(states.front().x, c.x) << c.what;
            states.pop();
        }
    }
    // This queue is not emptied in the loop, so its size proves that one case alone put something
    // there.
    ASSERT_EQ(link.getRoundOverQueue().size(), 1u);
    EXPECT_EQ(link.getRoundOverQueue().front().hp[0], 120);
    EXPECT_EQ(link.getRoundOverQueue().front().hp[1], 0);
    EXPECT_EQ(link.getEnemyName(), "NoName");
    // Events from a wrong player or with an unknown code are passed over without being counted; so
    // are missing keys and wrong types, which read as 0.
    EXPECT_EQ(link.getDroppedReports(), 0);
}

TEST(NetworkLogicEvents, AReportNoFighterCouldMakeIsDroppedWithItsAttackAndCounted) {
    ProbeLink link("Me");
    link.setReportLimits(arena());
    // NaN compares false with every number, so a test of the form "above the limit" alone would
    // let it through.
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        int key;
        net::Value value;
    } cases[] = {
        {"x FLT_MAX", 1, net::Value(FLT_MAX)},
        {"y -FLT_MAX", 2, net::Value(-FLT_MAX)},
        {"x 1e30", 1, net::Value(1e30f)},
        {"x NaN", 1, net::Value(nan)},
        {"y infinite", 2, net::Value(INFINITY)},
        {"x far past the right wall", 1, net::Value(26 + 10.5f)},
        {"y far under the floor", 2, net::Value(-10.5f)},
        {"angle NaN", 3, net::Value(nan)},
        {"angle 1e30", 3, net::Value(1e30f)},
        {"x speed 1e30", 4, net::Value(1e30f)},
        {"y speed past the solver's reach", 5, net::Value(-121.0f)},
        {"turn rate NaN", 6, net::Value(nan)},
        {"turn rate FLT_MAX", 6, net::Value(FLT_MAX)},
        {"HP below 0", 7, net::Value(int32_t(-1))},
        {"HP above the gauge", 7, net::Value(int32_t(501))},
        {"HP INT_MAX", 7, net::Value(int32_t(INT32_MAX))},
    };
    int dropped = 0;
    for (const Case& c : cases) {
        net::Table t;
        // Everything starts out valid and one key is then replaced, so a drop can only be due to
        // that key.
        for (int k = 1; k <= 6; ++k) t.set(k, net::Value(1.0f));
        t.set(7, net::Value(int32_t(250)));
        t.set(c.key, c.value);
        // A punch is used because it could leave both a state and a command behind; neither may
        // remain.
        link.deliver(2, kEventPunch, t);
        EXPECT_TRUE(link.getStateQueue().empty()) << c.what;
        EXPECT_TRUE(link.getCommandQueue().empty()) << c.what << ": the attack stays with its report";
        EXPECT_EQ(link.getDroppedReports(), ++dropped) << c.what;
    }
    // A round's end claiming HP no gauge holds is dropped as well.
    for (int32_t hp : {-5, 501}) {
        net::Table t;
        t.set(1, net::Value(hp));
        // The second HP is valid, so one bad value is enough to lose the whole event.
        t.set(2, net::Value(int32_t(100)));
        link.deliver(2, kEventRoundOver, t);
        EXPECT_TRUE(link.getCommandQueue().empty()) << hp;
        EXPECT_TRUE(link.getRoundOverQueue().empty()) << hp;
        EXPECT_EQ(link.getDroppedReports(), ++dropped) << hp;
    }
    // The edges of what a fighter can do still pass.
    net::Table edge;
    // The limits themselves are allowed: x = 0 - 10, y = 20 + 10, speeds of 120 either way, a turn
    // rate of 94 and a full 500 HP.
    edge.set(1, net::Value(-10.0f));
    edge.set(2, net::Value(30.0f));
    edge.set(3, net::Value(-9999.0f));
    edge.set(4, net::Value(120.0f));
    edge.set(5, net::Value(-120.0f));
    edge.set(6, net::Value(94.0f));
    edge.set(7, net::Value(int32_t(500)));
    link.deliver(2, kEventState, edge);
    EXPECT_EQ(link.getStateQueue().size(), 1u);
    // Still 16 + 2 = 18 from the cases above.
    EXPECT_EQ(link.getDroppedReports(), dropped);
}

} // namespace
