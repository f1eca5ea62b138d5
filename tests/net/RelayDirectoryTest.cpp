// The relay's room directory and command line, without sockets: places, flags, tickets, removal.
#include <gtest/gtest.h>

#include "Limits.h"
#include "MemoryDirectory.h"
#include "RelayOptions.h"

using namespace relay;

namespace {
RoomSpec spec(int max = 2, const char* version = "1.7", const char* region = "jp") {
    return RoomSpec{"pindol", version, region, true, true, max};
}
const Endpoint kHostA{"127.0.0.1", 4001}, kHostB{"127.0.0.1", 4002};
const Claimant kWho{"name", "uid"};
} // namespace

TEST(RelayDirectory, PlacesAreCountedUntilTheRoomIsFullOrClosedAndAnEmptyRoomGoes) {
    MemoryDirectory d("r");
    RoomOffer first, second, third;
    ASSERT_TRUE(d.claim(spec(), kWho, kHostA, first));
    EXPECT_TRUE(first.created);
    // The second place is in the same room, at the host that room lives on.
    ASSERT_TRUE(d.claim(spec(), kWho, kHostB, second));
    EXPECT_FALSE(second.created);
    EXPECT_EQ(second.room, first.room);
    EXPECT_EQ(second.host, kHostA);
    // Unredeemed tickets hold their places: a third client gets a new room.
    ASSERT_TRUE(d.claim(spec(), kWho, kHostB, third));
    EXPECT_NE(third.room, first.room);
    EXPECT_EQ(third.host, kHostB);

    RoomClaim c;
    EXPECT_FALSE(d.redeem(first.ticket, kHostB, c)) << "a ticket taken at a host that is not the room's";
    EXPECT_FALSE(d.redeem(first.ticket, kHostA, c)) << "a refused ticket is spent";
    ASSERT_TRUE(d.redeem(second.ticket, kHostA, c));
    EXPECT_FALSE(d.redeem(second.ticket, kHostA, c)) << "a ticket taken twice";
    EXPECT_EQ(c.room, first.room);
    EXPECT_EQ(c.who.userId, "uid");
    // The spent first ticket gave its place back.
    RoomOffer again;
    ASSERT_TRUE(d.claim(spec(), kWho, kHostB, again));
    EXPECT_EQ(again.room, first.room);

    // Closing or hiding takes the room out of matchmaking at once.
    d.setFlags(third.room, false, true);
    d.setFlags(first.room, true, false);
    RoomOffer fourth;
    ASSERT_TRUE(d.claim(spec(), kWho, kHostA, fourth));
    EXPECT_TRUE(fourth.created);

    // The last player out removes the room: its name is never matched again.
    ASSERT_TRUE(d.redeem(again.ticket, kHostA, c));
    d.playerLeft(first.room);
    d.playerLeft(first.room);
    d.setFlags(first.room, true, true);
    RoomOffer fifth;
    ASSERT_TRUE(d.claim(spec(), kWho, kHostA, fifth));
    EXPECT_NE(fifth.room, first.room);
}

TEST(RelayDirectory, OnlyTheSameApplicationVersionAndRegionMeet) {
    MemoryDirectory d("r");
    RoomOffer base;
    ASSERT_TRUE(d.claim(spec(0), kWho, kHostA, base));
    const struct { const char* what; RoomSpec s; bool same; } cases[] = {
        {"same", spec(0), true},
        {"other version", spec(0, "1.8"), false},
        {"other region", spec(0, "1.7", "eu"), false},
        {"other application", RoomSpec{"other", "1.7", "jp", true, true, 0}, false},
    };
    for (const auto& c : cases) {
        RoomOffer o;
        ASSERT_TRUE(d.claim(c.s, kWho, kHostA, o)) << c.what;
        EXPECT_EQ(o.room == base.room, c.same) << c.what;
    }
}

TEST(RelayDirectory, NoLimitMeansTheRelaysBound) {
    MemoryDirectory d("r");
    RoomOffer first, o;
    ASSERT_TRUE(d.claim(spec(0), kWho, kHostA, first));
    for (int i = 1; i < net::kMaxRoomPlayers; ++i) {
        ASSERT_TRUE(d.claim(spec(0), kWho, kHostA, o));
        EXPECT_EQ(o.room, first.room) << i;
    }
    ASSERT_TRUE(d.claim(spec(0), kWho, kHostA, o));
    EXPECT_NE(o.room, first.room);
}

// A claim from an address on probation gets a room of its own, and takes no waiting
// player's place; its room is matched to others once its player has listed it.
TEST(RelayDirectory, AProbationRoomIsNobodysUntilItsPlayerListsIt) {
    MemoryDirectory d("r");
    RoomOffer waiting, kept, other;
    ASSERT_TRUE(d.claim(spec(), kWho, kHostA, waiting));
    RoomSpec probation = spec();
    probation.listOnJoin = true;
    ASSERT_TRUE(d.claim(probation, kWho, kHostA, kept));
    EXPECT_TRUE(kept.created);
    EXPECT_NE(kept.room, waiting.room) << "the place of a waiting room went to a client on probation";
    ASSERT_TRUE(d.claim(spec(), kWho, kHostA, other));
    EXPECT_EQ(other.room, waiting.room);
    RoomOffer third;
    ASSERT_TRUE(d.claim(spec(), kWho, kHostA, third));
    EXPECT_NE(third.room, kept.room) << "a probation room was matched before its player came";
    RoomClaim c;
    ASSERT_TRUE(d.redeem(kept.ticket, kHostA, c));
    d.setFlags(kept.room, true, true);
    RoomOffer fourth;
    ASSERT_TRUE(d.claim(spec(), kWho, kHostA, fourth));
    EXPECT_EQ(fourth.room, kept.room);
}

TEST(RelayOptions, TheCommandLineIsCheckedWhole) {
    const struct { std::vector<const char*> args; bool ok; } cases[] = {
        {{}, true},
        {{"--listen", "0.0.0.0:7000", "--workers", "4", "--regions", "jp,eu", "--app-id", "a,b", "--quiet"}, true},
        {{"--listen", "localhost:7000"}, false},
        {{"--listen", "127.0.0.1:70000"}, false},
        {{"--workers", "0"}, false},
        {{"--workers", "x"}, false},
        {{"--regions", ""}, false},
        {{"--regions", "j p"}, false},
        {{"--app-id", "a b"}, false},
        {{"--max-peers", "5000"}, false},
        {{"--room-ports", "7100", "--drain-seconds", "30", "--per-address", "0", "--claims-per-address", "0"}, true},
        {{"--workers", "4", "--room-ports", "65534"}, false},
        {{"--drain-seconds", "-1"}, false},
        {{"--unknown", "1"}, false},
        {{"--listen"}, false},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv{const_cast<char*>("pindol-relay")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        RelayOptions o;
        std::string error;
        bool help = false;
        EXPECT_EQ(o.parse(static_cast<int>(argv.size()), argv.data(), error, help), c.ok) << (c.args.empty() ? "" : c.args[0]);
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
    RelayOptions defaults;
    EXPECT_EQ(defaults.listenHost, net::kDefaultRelayHost);
    EXPECT_EQ(defaults.listenPort, net::kDefaultRelayPort);
    RelayOptions any;
    std::string error;
    bool help = false;
    std::vector<char*> argv{const_cast<char*>("pindol-relay"), const_cast<char*>("--listen"), const_cast<char*>("0.0.0.0:7000")};
    ASSERT_TRUE(any.parse(3, argv.data(), error, help));
    EXPECT_EQ(any.advertiseHost, "127.0.0.1") << "the wildcard address is no address to hand clients";
}
