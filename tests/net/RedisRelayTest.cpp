// Two pindol-relay processes sharing rooms through a redis-server of the test's own on loopback.
#include <gtest/gtest.h>

#include "RelayProcess.h"

using namespace nettest;

namespace {

// Starts real redis-server and relay processes and drives them with kit clients, to check that
// matchmaking state is shared between relays. Each test skips itself when a binary is missing,
// then starts redis, the relays that are given its url, and the clients. The objects are declared
// in that order, so they are torn down in reverse and redis outlives the relays using it.
bool haveRedis() { return access("/usr/bin/redis-server", X_OK) == 0; }

// redis-server on a free loopback port, nothing saved to disk.
struct RedisProcess {
    RedisProcess() {
        // freePort gives the port back before redis binds it, so another process may take it in
        // between; a failed start is tried again with a new port, five attempts at most.
        for (int attempt = 0; attempt < 5 && !ready; ++attempt) {
            port = freePort(SOCK_STREAM);
            child = std::make_unique<ChildProcess>(std::vector<std::string>{
                "/usr/bin/redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                "--appendonly", "no", "--protected-mode", "yes", "--dir", "/tmp"});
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
    ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return a.joins.size() == 2; }, 3000));
    EXPECT_EQ(a.number, 1);
    EXPECT_EQ(b.number, 2);
    EXPECT_EQ(a.client.getCurrentlyJoinedRoom().getName(), b.client.getCurrentlyJoinedRoom().getName());
    net::Table t;
    t.set(1, net::Value("across"));
    ASSERT_TRUE(b.client.opRaiseEvent(true, t, 1));
    ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return a.events.size() == 1; }, 3000));
    EXPECT_EQ(a.events[0].content.getString(1), "across");

    // Closing the room reaches the other relay's matchmaker: a third client gets a new room.
    a.client.getCurrentlyJoinedRoom().setIsOpen(false);
    // The condition never holds, so this is a plain 100 ms wait that keeps the clients serviced
    // while the closed flag travels to the other relay.
    pumpUntil({&a, &b}, [] { return false; }, 100);
    KitPeer c("c");
    ASSERT_TRUE(connectAndJoin(c, second.port(), {&a, &b}));
    EXPECT_EQ(c.number, 1);
    EXPECT_NE(c.client.getCurrentlyJoinedRoom().getName(), a.client.getCurrentlyJoinedRoom().getName());
    // c's room is closed too, so that d, which joins next, finds no open room and becomes number 1
    // in a new one.
    c.client.getCurrentlyJoinedRoom().setIsOpen(false);
    pumpUntil({&c}, [] { return false; }, 50);

    // A relay that dies takes its open rooms with it once its registration expires.
    KitPeer d("d");
    ASSERT_TRUE(connectAndJoin(d, first->port()));
    EXPECT_EQ(d.number, 1);
    const std::string deadRoom = d.client.getCurrentlyJoinedRoom().getName();
    // Room names start with the id of the relay that made them: d's room is the first relay's.
    ASSERT_EQ(deadRoom.substr(0, 9), a.client.getCurrentlyJoinedRoom().getName().substr(0, 9));
    // SIGKILL gives the relay no chance to sign off, so its room can leave matchmaking by expiry
    // alone.
    first->process().kill(SIGKILL);
    ASSERT_TRUE(pumpUntil({&a, &d}, [&] { return a.connectionError > 0 && d.connectionError > 0; }, 5000));
    pumpUntil({&b, &c}, [] { return false; }, 5500);
    KitPeer e("e");
    ASSERT_TRUE(connectAndJoin(e, second.port(), {&b, &c}));
    // By now d's room is the only earlier one that was not closed; had it still been on offer, e
    // could have been sent there.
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
        // Held by pointer, since each client is built with its peer as listener and the second
        // vector keeps raw addresses: the peers must not move when this one grows.
        peers.push_back(std::make_unique<KitPeer>("p" + std::to_string(i)));
        all.push_back(peers.back().get());
        ASSERT_TRUE(all.back()->connect(i % 2 ? second.port() : first.port()));
    }
    // Everyone is connected before anyone asks for a room, so the eight requests below can overlap
    // on the two relays.
    ASSERT_TRUE(pumpUntil(all, [&] { return std::all_of(all.begin(), all.end(), [](KitPeer* p) { return p->connected; }); }, 5000));
    net::RoomOptions two;
    two.maxPlayers = 2;
    for (KitPeer* p : all) ASSERT_TRUE(p->client.opJoinRandomOrCreateRoom(two));
    ASSERT_TRUE(pumpUntil(all, [&] { return std::all_of(all.begin(), all.end(), [](KitPeer* p) { return p->joinedRoom; }); }, 8000));
    std::map<std::string, std::vector<int>> rooms;
    for (KitPeer* p : all) rooms[p->client.getCurrentlyJoinedRoom().getName()].push_back(p->number);
    EXPECT_EQ(rooms.size(), 4u);
    for (auto& [name, numbers] : rooms) {
        // Numbers were gathered in peer order, not in order of arrival. Eight clients at two per
        // room must give four rooms holding exactly 1 and 2; a third member or a repeated number
        // fails the comparison.
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(numbers, (std::vector<int>{1, 2})) << name;
    }
}
