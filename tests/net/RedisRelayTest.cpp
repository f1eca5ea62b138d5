// Two pindol-relay processes sharing rooms through a redis-server of the test's own on loopback.
#include <gtest/gtest.h>

#include <enet/enet.h>
#include <hiredis/hiredis.h>

#include "Directory.h"
#include "RedisDirectory.h"
#include "RelayProcess.h"
#include "net/wire/Protocol.h"

using namespace nettest;

namespace {

using Clock = std::chrono::steady_clock;

// Starts real redis-server and relay processes and drives them with kit clients, to check that
// matchmaking state is shared between relays. Each test skips itself when a binary is missing,
// then starts redis, the relays that are given its url, and the clients. The objects are declared
// in that order, so they are torn down in reverse and redis outlives the relays using it.
bool haveRedis() { return access("/usr/bin/redis-server", X_OK) == 0; }

// redis-server on a free loopback port, nothing saved to disk.
struct RedisProcess {
    explicit RedisProcess(const std::vector<std::string>& extra = {}) {
        for (int attempt = 0; attempt < 5 && !ready; ++attempt) {
            port = freePort(SOCK_STREAM);
            std::vector<std::string> argv{
                "/usr/bin/redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                "--appendonly",          "no",     "--protected-mode",   "yes",    "--dir",     "/tmp"};
            argv.insert(argv.end(), extra.begin(), extra.end());
            child = std::make_unique<ChildProcess>(argv);
            std::string line;
            ready = child->waitForLine("(Ready to accept connections)", 5000, line);
        }
    }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port); }
    std::unique_ptr<ChildProcess> child;
    uint16_t port = 0;
    bool ready = false;
};

} // namespace

TEST(RedisRelay, ClientsOfTwoRelaysMeetInOneRoomAndADeadRelaysRoomsExpire) {
    if (!haveRedis()) GTEST_SKIP() << "redis-server is not installed";
    if (std::string(PINDOL_RELAY).empty()) GTEST_SKIP() << "pindol-relay was not built";
    RedisProcess redis;
    ASSERT_TRUE(redis.ready);
    auto first = std::make_unique<RelayProcess>(std::vector<std::string>{"--redis", redis.url()});
    RelayProcess second({"--redis", redis.url()});
    ASSERT_NE(first->port(), 0);
    ASSERT_NE(second.port(), 0);

    KitPeer a("a"), b("b");
    ASSERT_TRUE(connectAndJoin(a, first->port()));
    ASSERT_TRUE(connectAndJoin(b, second.port(), {&a}));
    ASSERT_TRUE(pumpUntil(
        {&a, &b}, [&] { return a.joins.size() == 2; }, 3000));
    EXPECT_EQ(a.number, 1);
    EXPECT_EQ(b.number, 2);
    EXPECT_EQ(a.client.getCurrentlyJoinedRoom().getName(), b.client.getCurrentlyJoinedRoom().getName());
    net::Table t;
    t.set(1, net::Value("across"));
    ASSERT_TRUE(b.client.opRaiseEvent(true, t, 1));
    ASSERT_TRUE(pumpUntil(
        {&a, &b}, [&] { return a.events.size() == 1; }, 3000));
    EXPECT_EQ(a.events[0].content.getString(1), "across");

    // Closing the room reaches the other relay's matchmaker: a third client gets a new room.
    a.client.getCurrentlyJoinedRoom().setIsOpen(false);
    pumpUntil(
        {&a, &b}, [] { return false; }, 100);
    KitPeer c("c");
    ASSERT_TRUE(connectAndJoin(c, second.port(), {&a, &b}));
    EXPECT_EQ(c.number, 1);
    EXPECT_NE(c.client.getCurrentlyJoinedRoom().getName(), a.client.getCurrentlyJoinedRoom().getName());
    c.client.getCurrentlyJoinedRoom().setIsOpen(false);
    pumpUntil(
        {&c}, [] { return false; }, 50);

    // A relay that dies takes its open rooms with it once its registration expires.
    KitPeer d("d");
    ASSERT_TRUE(connectAndJoin(d, first->port()));
    EXPECT_EQ(d.number, 1);
    const std::string deadRoom = d.client.getCurrentlyJoinedRoom().getName();
    // Room names start with the id of the relay that made them: d's room is the first relay's.
    ASSERT_EQ(deadRoom.substr(0, 9), a.client.getCurrentlyJoinedRoom().getName().substr(0, 9));
    first->process().kill(SIGKILL);
    ASSERT_TRUE(pumpUntil(
        {&a, &d}, [&] { return a.connectionError > 0 && d.connectionError > 0; }, 5000));
    pumpUntil(
        {&b, &c}, [] { return false; }, 5500);
    KitPeer e("e");
    ASSERT_TRUE(connectAndJoin(e, second.port(), {&b, &c}));
    EXPECT_EQ(e.number, 1);
    EXPECT_NE(e.client.getCurrentlyJoinedRoom().getName(), deadRoom);
}

TEST(RedisRelay, ClaimsAtTheSameTimeOnTwoRelaysNeverOverfillARoom) {
    if (!haveRedis()) GTEST_SKIP() << "redis-server is not installed";
    if (std::string(PINDOL_RELAY).empty()) GTEST_SKIP() << "pindol-relay was not built";
    RedisProcess redis;
    ASSERT_TRUE(redis.ready);
    RelayProcess first({"--redis", redis.url()}), second({"--redis", redis.url()});
    ASSERT_NE(first.port(), 0);
    ASSERT_NE(second.port(), 0);
    std::vector<std::unique_ptr<KitPeer>> peers;
    std::vector<KitPeer*> all;
    for (int i = 0; i < 8; ++i) {
        peers.push_back(std::make_unique<KitPeer>("p" + std::to_string(i)));
        all.push_back(peers.back().get());
        ASSERT_TRUE(all.back()->connect(i % 2 ? second.port() : first.port()));
    }
    ASSERT_TRUE(pumpUntil(
        all, [&] { return std::all_of(all.begin(), all.end(), [](KitPeer* p) { return p->connected; }); }, 5000));
    net::RoomOptions two;
    two.maxPlayers = 2;
    for (KitPeer* p : all) ASSERT_TRUE(p->client.opJoinRandomOrCreateRoom(two));
    ASSERT_TRUE(pumpUntil(
        all, [&] { return std::all_of(all.begin(), all.end(), [](KitPeer* p) { return p->joinedRoom; }); }, 8000));
    std::map<std::string, std::vector<int>> rooms;
    for (KitPeer* p : all) rooms[p->client.getCurrentlyJoinedRoom().getName()].push_back(p->number);
    EXPECT_EQ(rooms.size(), 4u);
    for (auto& [name, numbers] : rooms) {
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(numbers, (std::vector<int>{1, 2})) << name;
    }
}

TEST(RedisRelay, AStalledRedisEndsNoMatchLocalPlayersStillMeetAndTheRelaysRejoinAfter) {
    if (!haveRedis()) GTEST_SKIP() << "redis-server is not installed";
    if (std::string(PINDOL_RELAY).empty()) GTEST_SKIP() << "pindol-relay was not built";
    RedisProcess redis;
    ASSERT_TRUE(redis.ready);
    RelayProcess first({"--redis", redis.url(), "--metrics", "127.0.0.1:0"}), second({"--redis", redis.url()});
    ASSERT_NE(first.port(), 0);
    ASSERT_NE(second.port(), 0);
    std::string metricsPort;
    ASSERT_TRUE(first.process().waitForLine("metrics: .*:([0-9]+)$", 3000, metricsPort));
    const uint16_t metrics = static_cast<uint16_t>(std::stoi(metricsPort));
    net::RoomOptions two;
    two.maxPlayers = 2;
    KitPeer a("a"), b("b"), c("c"), d("d"), e("e");
    ASSERT_TRUE(connectAndJoin(a, first.port(), {}, two));
    ASSERT_TRUE(connectAndJoin(b, first.port(), {&a}, two));
    ASSERT_EQ(roomOf(a), roomOf(b));
    Match match{a, b};
    std::vector<KitPeer*> all{&a, &b, &c, &d, &e};
    auto play = [&](const std::function<bool()>& until, int ms) {
        return pumpUntil(
            all,
            [&] {
                match.step();
                return until();
            },
            ms);
    };
    ASSERT_TRUE(c.connect(first.port()) && d.connect(first.port()) && e.connect(first.port()));
    ASSERT_TRUE(play([&] { return c.connected && d.connected && e.connected; }, 3000));

    redis.child->signal(SIGSTOP);
    const auto stalled = Clock::now();
    play([] { return false; }, 1000);
    // Two new players of the same relay meet at once, in a room of their own.
    const auto asked = Clock::now();
    ASSERT_TRUE(c.client.opJoinRandomOrCreateRoom(two) && d.client.opJoinRandomOrCreateRoom(two));
    ASSERT_TRUE(play([&] { return c.joinedRoom && d.joinedRoom; }, 3000));
    EXPECT_LT(msSince(asked), 1000);
    EXPECT_EQ(roomOf(c), roomOf(d));
    EXPECT_NE(roomOf(c), roomOf(a));
    // A third waits alone in a room made while Redis was away.
    ASSERT_TRUE(e.client.opJoinRandomOrCreateRoom(two));
    ASSERT_TRUE(play([&] { return e.joinedRoom; }, 3000));
    // The health check and the metrics say Redis is away; the relay stays ready.
    const bool parser = havePrometheusParser();
    if (parser) {
        const std::string out = scrapeWhile(metrics, all, [&] { match.step(); });
        EXPECT_NE(
            out.find(
                "health 200 {\"ready\":true,\"draining\":false,\"directory\":\"redis\",\"redis_reachable\":false}"),
            std::string::npos)
            << out;
        EXPECT_EQ(sample(out, "pindol_relay_redis_up{}"), 0) << out;
        EXPECT_GE(sample(out, "pindol_relay_redis_errors_total{}"), 1) << out;
        EXPECT_GE(sample(out, "pindol_relay_local_claims_total{}"), 3) << out;
    }
    play([&] { return msSince(stalled) >= 8000 || !match.goesOn(); }, 9000);
    EXPECT_GE(msSince(stalled), 8000);
    EXPECT_TRUE(match.goesOn()) << "sent " << match.sent << ", a got " << a.events.size() << ", b got "
                                << b.events.size();
    EXPECT_GT(match.sent, 140);

    redis.child->signal(SIGCONT);
    std::string line;
    bool firstBack = false, secondBack = false;
    ASSERT_TRUE(play(
        [&] {
            firstBack = firstBack || first.process().waitForLine("(rooms join the shared directory)", 1, line);
            secondBack = secondBack || second.process().waitForLine("(rooms join the shared directory)", 1, line);
            return firstBack && secondBack;
        },
        5000));
    // The room made during the stall is in the shared directory again: the other relay's player joins it.
    KitPeer g("g");
    all.push_back(&g);
    ASSERT_TRUE(g.connect(second.port()));
    ASSERT_TRUE(play([&] { return g.connected; }, 3000));
    ASSERT_TRUE(g.client.opJoinRandomOrCreateRoom(two));
    ASSERT_TRUE(play([&] { return g.joinedRoom; }, 3000));
    EXPECT_EQ(roomOf(g), roomOf(e));
    EXPECT_EQ(g.number, 2);
    EXPECT_TRUE(match.goesOn());
    if (parser) {
        const std::string out = scrapeWhile(metrics, all, [&] { match.step(); });
        EXPECT_EQ(sample(out, "pindol_relay_redis_up{}"), 1) << out;
        EXPECT_GT(sample(out, "pindol_relay_redis_latency_seconds_count{}"), 0) << out;
    }
}

TEST(RedisRelay, AClientOfTheOtherRelayWaitsUnderTwoSecondsForADeadRelaysRoom) {
    if (!haveRedis()) GTEST_SKIP() << "redis-server is not installed";
    if (std::string(PINDOL_RELAY).empty()) GTEST_SKIP() << "pindol-relay was not built";
    RedisProcess redis;
    ASSERT_TRUE(redis.ready);
    RelayProcess first({"--redis", redis.url()}), second({"--redis", redis.url()});
    ASSERT_NE(first.port(), 0);
    ASSERT_NE(second.port(), 0);
    net::RoomOptions two;
    two.maxPlayers = 2;
    // a waits in an open room of the first relay: the room the second relay matches into.
    KitPeer a("a"), b("b");
    ASSERT_TRUE(connectAndJoin(a, first.port(), {}, two));
    const std::string deadRoom = roomOf(a);
    ASSERT_TRUE(b.connect(second.port()));
    ASSERT_TRUE(pumpUntil(
        {&a, &b}, [&] { return b.connected; }, 3000));
    first.process().kill(SIGKILL);
    // Asked at once, while the dead relay's registration has not yet expired.
    const auto asked = Clock::now();
    ASSERT_TRUE(b.client.opJoinRandomOrCreateRoom(two));
    ASSERT_TRUE(pumpUntil(
        {&b}, [&] { return b.joinedRoom || b.joinError > 0; }, 6000));
    EXPECT_TRUE(b.joinedRoom) << "join error " << b.joinError;
    EXPECT_LT(msSince(asked), 2000);
    EXPECT_NE(roomOf(b), deadRoom);
    EXPECT_EQ(b.number, 1);
}

TEST(RedisRelay, APasswordAndADatabaseInTheUrlAreUsedAndThePasswordIsNeverLogged) {
    if (!haveRedis()) GTEST_SKIP() << "redis-server is not installed";
    if (std::string(PINDOL_RELAY).empty()) GTEST_SKIP() << "pindol-relay was not built";
    const std::string password = "pw-" + relay::randomHex(12);
    RedisProcess redis({"--requirepass", password});
    ASSERT_TRUE(redis.ready);
    const std::string at = "@127.0.0.1:" + std::to_string(redis.port) + "/3";
    RelayProcess first({"--redis", "redis://:" + password + at, "--log-level", "debug"});
    RelayProcess second({"--redis", "redis://:" + password + at, "--log-level", "debug"});
    ASSERT_NE(first.port(), 0);
    ASSERT_NE(second.port(), 0);
    KitPeer a("a"), b("b");
    ASSERT_TRUE(connectAndJoin(a, first.port()));
    ASSERT_TRUE(connectAndJoin(b, second.port(), {&a}));
    EXPECT_EQ(roomOf(a), roomOf(b)) << "the relays share their rooms through the password-protected database";

    // Both relays registered in database 3, none in database 0.
    redisContext* c = redisConnect("127.0.0.1", redis.port);
    ASSERT_TRUE(c && !c->err);
    auto count = [&](const char* db) {
        freeReplyObject(redisCommand(c, "SELECT %s", db));
        auto* r = static_cast<redisReply*>(redisCommand(c, "KEYS pindol:relay:*"));
        const size_t n = r && r->type == REDIS_REPLY_ARRAY ? r->elements : 0;
        freeReplyObject(r);
        return n;
    };
    freeReplyObject(redisCommand(c, "AUTH %s", password.c_str()));
    EXPECT_EQ(count("3"), 2u);
    EXPECT_EQ(count("0"), 0u);
    // Once its players leave, the room is gone from Redis too, its places with it.
    a.client.opLeaveRoom();
    b.client.opLeaveRoom();
    ASSERT_TRUE(pumpUntil(
        {&a, &b}, [&] { return a.leftRoom && b.leftRoom; }, 3000));
    freeReplyObject(redisCommand(c, "SELECT 3"));
    auto none = [&](const char* pattern) {
        auto* r = static_cast<redisReply*>(redisCommand(c, "KEYS %s", pattern));
        const bool empty = r && r->type == REDIS_REPLY_ARRAY && r->elements == 0;
        freeReplyObject(r);
        return empty;
    };
    EXPECT_TRUE(pumpUntil(
        {&a, &b}, [&] { return none("pindol:room:*") && none("pindol:pending:*"); }, 2000))
        << "room and pending records left behind";
    redisFree(c);

    // A wrong password: Redis's refusal is logged, the relay serves its own clients, and neither password shows.
    RelayProcess wrong({"--redis", "redis://:x" + password + at, "--log-level", "debug"});
    ASSERT_NE(wrong.port(), 0);
    std::string line;
    EXPECT_TRUE(wrong.process().waitForLine("(AUTH refused)", 3000, line));
    KitPeer d("d");
    EXPECT_TRUE(connectAndJoin(d, wrong.port()));
    for (RelayProcess* r : {&first, &second, &wrong}) {
        r->process().drain(300);
        ASSERT_FALSE(r->process().lines().empty());
        for (const auto& l : r->process().lines()) EXPECT_EQ(l.find(password), std::string::npos) << l;
    }
}

// Two relays' directories on one Redis, in-process: each answer runs on the front thread that
// asked, a probation room is matched to nobody before its player lists it, and a draining
// relay gives no place and offers its rooms to nobody.
TEST(RedisRelay, AnswersGoToTheirFrontProbationRoomsWaitAndADrainingRelayOffersNothing) {
    if (!haveRedis()) GTEST_SKIP() << "redis-server is not installed";
    RedisProcess redis;
    ASSERT_TRUE(redis.ready);
    const relay::Endpoint hostA{"127.0.0.1", 4101}, hostB{"127.0.0.1", 4201};
    relay::RedisDirectory a("relay-a"), b("relay-b");
    a.setLanes(2);
    a.registerRelay(relay::Endpoint{"127.0.0.1", 4100}, {hostA});
    b.registerRelay(relay::Endpoint{"127.0.0.1", 4200}, {hostB});
    bool reachable = false;
    std::string error;
    ASSERT_TRUE(a.start(redis.url(), 3000, reachable, error) && reachable) << error;
    ASSERT_TRUE(b.start(redis.url(), 3000, reachable, error) && reachable) << error;
    const relay::RoomSpec plain{"pindol", "1.7", "jp", true, true, 2};
    relay::RoomSpec probation = plain;
    probation.listOnJoin = true;
    const relay::Claimant who{"name", "uid"};

    struct Answer {
        bool done = false, ok = false;
        relay::RoomOffer offer;
    };
    // Claims on `d`'s lane `lane`, delivering only that lane until answered.
    auto claim = [&](relay::RedisDirectory& d, const relay::RoomSpec& spec, const relay::Endpoint& host, size_t lane) {
        auto answer = std::make_shared<Answer>();
        d.claimAsync(spec, who, host, lane, [answer](bool ok, const relay::RoomOffer& o) {
            answer->done = true;
            answer->ok = ok;
            answer->offer = o;
        });
        const auto until = Clock::now() + std::chrono::seconds(3);
        while (!answer->done && Clock::now() < until) {
            d.deliver(lane);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return *answer;
    };

    // An answer for lane 1 is never run by lane 0's deliveries.
    auto pending = std::make_shared<Answer>();
    a.claimAsync(plain, who, hostA, 1, [pending](bool ok, const relay::RoomOffer&) {
        pending->done = true;
        pending->ok = ok;
    });
    for (int i = 0; i < 100 && !pending->done; ++i) {
        a.deliver(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(pending->done) << "lane 0 ran lane 1's answer";
    for (int i = 0; i < 1500 && !pending->done; ++i) {
        a.deliver(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(pending->done);
    EXPECT_TRUE(pending->ok);

    // A probation claim gets a room of its own; a plain claim on the other relay is not
    // matched into it (it joins the open room from above) until its player is in and lists it.
    const Answer own = claim(a, probation, hostA, 0);
    ASSERT_TRUE(own.ok);
    EXPECT_TRUE(own.offer.created);
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // written out
    const Answer other = claim(b, plain, hostB, 0);
    ASSERT_TRUE(other.ok);
    EXPECT_NE(other.offer.room, own.offer.room);
    relay::RoomClaim taken;
    ASSERT_TRUE(a.redeem(own.offer.ticket, hostA, taken));
    a.setFlags(own.offer.room, true, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Answer listed = claim(b, plain, hostB, 0);
    ASSERT_TRUE(listed.ok);
    EXPECT_EQ(listed.offer.room, own.offer.room) << "a listed room with a free place";
    EXPECT_EQ(listed.offer.host, hostA);

    // Draining: no place from here, and the other relay no longer matches into its rooms.
    const Answer free = claim(a, plain, hostA, 0);
    ASSERT_TRUE(free.ok);
    const std::string open = free.offer.room; // one place of two left in it
    a.drain();
    EXPECT_FALSE(claim(a, plain, hostA, 0).ok);
    relay::RoomOffer local;
    EXPECT_FALSE(a.claim(plain, who, hostA, local));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Answer after = claim(b, plain, hostB, 0);
    ASSERT_TRUE(after.ok);
    EXPECT_NE(after.offer.room, open);
    EXPECT_EQ(after.offer.host, hostB);
    // Running rooms go on: a ticket handed out before the drain is still taken.
    EXPECT_TRUE(a.redeem(free.offer.ticket, hostA, taken));
}

// A client that asks for a place five times in one go, while a shared directory's answer to
// the first is still on its way, gets one place; the others are refused.
TEST(RedisRelay, RequestsSentBeforeTheFirstIsAnsweredGetOnePlace) {
    if (!haveRedis()) GTEST_SKIP() << "redis-server is not installed";
    if (std::string(PINDOL_RELAY).empty()) GTEST_SKIP() << "pindol-relay was not built";
    RedisProcess redis;
    ASSERT_TRUE(redis.ready);
    RelayProcess relay({"--redis", redis.url()});
    ASSERT_NE(relay.port(), 0);
    ENetAddress local{}, to{};
    enet_address_set_host_ip(&local, "127.0.0.1");
    ENetHost* host = enet_host_create(&local, 1, 2, 0, 0);
    ASSERT_NE(host, nullptr);
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = relay.port();
    ENetPeer* peer = enet_host_connect(host, &to, 2, 0);
    auto send = [&](const std::vector<uint8_t>& b) {
        enet_peer_send(peer, 0, enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
    };
    int handoffs = 0, refusals = 0;
    bool ready = false;
    const auto until = Clock::now() + std::chrono::seconds(4);
    while (Clock::now() < until && handoffs + refusals < 5) {
        ENetEvent ev;
        while (enet_host_service(host, &ev, 5) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                send(net::encodeHello(net::kDefaultAppId, "1.7", "asker", ""));
                send(net::encodeSelectRegion("jp"));
            } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                net::Message m;
                if (net::decodeServerPacket(ev.packet->data, ev.packet->dataLength, m)) {
                    if (m.op == net::Op::Connected && !ready) {
                        ready = true;
                        for (int i = 0; i < 5; ++i) send(net::encodeJoinRandomOrCreate(true, true, 2));
                    } else if (m.op == net::Op::Handoff) {
                        ++handoffs;
                    } else if (m.op == net::Op::Error && ready) {
                        ++refusals;
                    }
                }
                enet_packet_destroy(ev.packet);
            }
        }
    }
    enet_host_destroy(host);
    EXPECT_TRUE(ready);
    EXPECT_EQ(handoffs, 1);
    EXPECT_EQ(refusals, 4);
}
