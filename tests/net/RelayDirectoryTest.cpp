// The relay's room directory and command line, without sockets: places, flags, tickets, removal.
#include <gtest/gtest.h>

#include "ClaimLedger.h"
#include "Limits.h"
#include "MemoryDirectory.h"
#include "RedisDirectory.h"
#include "RelayOptions.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace relay;

namespace {
// Drives the in-memory room directory and the option parser directly, with fixed hosts and a fixed
// claimant. A claim reserves a place and hands back a ticket, redeem turns the ticket into a
// player at the room's host, and playerLeft counts a player out. The first directory test is one
// sequence in which later steps depend on the places taken before, so its calls cannot be freely
// reordered. The other two start from a fresh directory to look at matching and at the size limit.
RoomSpec spec(int max = 2, const char* version = "1.7", const char* region = "jp") {
    return RoomSpec{"pindol", version, region, true, true, max};
}
// The hosts differ in port alone, which must be enough to tell them apart.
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
    // Of the two places, second holds one as a player; the other came free when first's ticket was
    // refused, so this claim fills the room again.
    ASSERT_TRUE(d.claim(spec(), kWho, kHostB, again));
    EXPECT_EQ(again.room, first.room);

    // Closing or hiding takes the room out of matchmaking at once.
    d.setFlags(third.room, false, true);
    d.setFlags(first.room, true, false);
    RoomOffer fourth;
    ASSERT_TRUE(d.claim(spec(), kWho, kHostA, fourth));
    // The third room still has one of its two places free, so it is the flag that keeps this claim
    // out of it.
    EXPECT_TRUE(fourth.created);

    // The last player out removes the room: its name is never matched again.
    ASSERT_TRUE(d.redeem(again.ticket, kHostA, c));
    // The tickets of second and again have both been redeemed, so the room holds two players and
    // takes two departures to empty.
    d.playerLeft(first.room);
    d.playerLeft(first.room);
    // Turning both flags on again must not bring a removed room back. The fifth claim may share
    // the fourth's room, which has a place left; it just must not get the first.
    d.setFlags(first.room, true, true);
    RoomOffer fifth;
    ASSERT_TRUE(d.claim(spec(), kWho, kHostA, fifth));
    EXPECT_NE(fifth.room, first.room);
}

TEST(RelayDirectory, OnlyTheSameApplicationVersionAndRegionMeet) {
    MemoryDirectory d("r");
    RoomOffer base;
    ASSERT_TRUE(d.claim(spec(0), kWho, kHostA, base));
    const struct {
        const char* what;
        RoomSpec s;
        bool same;
    } cases[] = {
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
    // Starts at 1 because the first claim already took a place. With a bound of 4 the loop would
    // add three, and the claim after it would be the fifth and need a new room.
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

// A connection holds one place while its client may still be on its way to the room host;
// once the client has given that hand-off up it may claim again, and the place it gave up
// still expires as an unused one (its address goes on probation), however the new one fares.
TEST(ClaimLedger, APlaceGivenUpFreesTheConnectionButStillExpiresUnused) {
    ClaimLedger ledger(0);
    const uint64_t c = ledger.newConnection();
    const uint32_t address = 0x0100007f, t0 = 1000;
    ledger.record("first", c, address, t0);
    EXPECT_TRUE(ledger.holds(c, t0 + net::kRoomHostAnswerMs - 1));
    EXPECT_FALSE(ledger.holds(c, t0 + net::kRoomHostAnswerMs));
    const uint32_t t1 = t0 + net::kRoomHostAnswerMs;
    ledger.record("second", c, address, t1);
    EXPECT_TRUE(ledger.holds(c, t1 + 1));
    EXPECT_EQ(ledger.size(), 2u);
    // The first expiring or being taken late leaves the second its connection's.
    EXPECT_EQ(ledger.expire(t0 + net::kTicketLifetimeMs + 1), 1u);
    EXPECT_TRUE(ledger.holds(c, t1 + 1));
    EXPECT_EQ(ledger.admit(address, t1 + 2), ClaimLedger::Admit::OnProbation);
    ledger.taken("second");
    EXPECT_FALSE(ledger.holds(c, t1 + 2));
    EXPECT_EQ(ledger.size(), 0u);
}

// The matchmaker weighs each room host by its players plus the places handed out there and not
// yet taken: a host slow to take its arrivals must not look emptiest and draw every new room.
// Those places leave the count however they end: taken, expired, or replaced by the same ticket.
TEST(ClaimLedger, PlacesOnTheirWayCountForTheirHostUntilTakenOrExpired) {
    ClaimLedger ledger(0);
    const uint32_t address = 0x0100007f, t0 = 1000;
    const uint64_t a = ledger.newConnection(), b = ledger.newConnection(), c = ledger.newConnection();
    ledger.record("a", a, address, t0, 0);
    ledger.record("b", b, address, t0, 0);
    ledger.record("c", c, address, t0 + net::kTicketLifetimeMs, 1);
    ledger.record("c", c, address, t0 + net::kTicketLifetimeMs, 1); // the same place twice counts once
    ledger.record("elsewhere", c, address, t0);                     // another relay's room: no host of ours
    EXPECT_EQ(ledger.pending(0), 2);
    EXPECT_EQ(ledger.pending(1), 1);
    ledger.taken("a");
    ledger.taken("a");
    EXPECT_EQ(ledger.pending(0), 1);
    EXPECT_EQ(ledger.expire(t0 + net::kTicketLifetimeMs + 1), 2u); // "b" and "elsewhere"
    EXPECT_EQ(ledger.pending(0), 0);
    EXPECT_EQ(ledger.pending(1), 1);
    ledger.taken("c");
    EXPECT_EQ(ledger.pending(1), 0);
}

TEST(RelayOptions, TheCommandLineIsCheckedWhole) {
    const struct {
        std::vector<const char*> args;
        bool ok;
    } cases[] = {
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
        {{"--log-level", "debug", "--metrics", "127.0.0.1:0", "--drain-seconds", "0", "--room-ports", "40000"}, true},
        {{"--log-level", "loud"}, false},
        {{"--metrics", "localhost:9100"}, false},
        {{"--drain-seconds", "-1"}, false},
        {{"--room-ports", "65535", "--workers", "2"}, false},
        {{"--room-ports", "x"}, false},
        {{"--websocket", "127.0.0.1:0", "--allow-origin", "https://play.example,http://localhost:8080"}, true},
        {{"--websocket", "localhost:8000"}, false},
        {{"--websocket", "[::1]:0", "--allow-origin", "http://[::1]:8080"}, true},
        {{"--websocket", "[::]:5057"}, true},
        {{"--websocket", "::1:5057"}, false},
        {{"--websocket", "[::1]"}, false},
        {{"--websocket", "[127.0.0.1]:5057"}, false},
        {{"--allow-origin", "http://[::1"}, false},
        {{"--allow-origin", "play.example"}, false},
        {{"--allow-origin", "https://play.example/game"}, false},
        {{"--per-address", "5000"}, false},
        {{"--handshakes-per-address", "1.5"}, false},
        {{"--claims-per-address", "-2"}, false},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv{const_cast<char*>("pindol-relay")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        RelayOptions o;
        std::string error;
        bool help = false;
        EXPECT_EQ(o.parse(static_cast<int>(argv.size()), argv.data(), error, help), c.ok)
            << (c.args.empty() ? "" : c.args[0]);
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
    std::vector<char*> argv{const_cast<char*>("pindol-relay"), const_cast<char*>("--listen"),
                            const_cast<char*>("0.0.0.0:7000")};
    ASSERT_TRUE(any.parse(3, argv.data(), error, help));
    EXPECT_EQ(any.advertiseHost, "127.0.0.1") << "the wildcard address is no address to hand clients";
}

namespace {
// Parses a command line; the error when it fails.
bool parseArgs(RelayOptions& o, std::vector<const char*> args, std::string& error, bool& help) {
    std::vector<char*> argv{const_cast<char*>("pindol-relay")};
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    return o.parse(static_cast<int>(argv.size()), argv.data(), error, help);
}
} // namespace

TEST(RelayOptions, EachOptionAlsoComesFromTheEnvironmentOrAFileAndTheCommandLineWins) {
    const std::string path = testing::TempDir() + "relay-options-" + relay::randomHex(6) + ".conf";
    {
        std::ofstream f(path);
        f << "# a relay of the test\nworkers = 3\nmax-peers = 1000\nregions = eu,jp\napp-id = a\nlog-level = debug\n"
             "metrics = 127.0.0.1:9100\nper-address = 8\nclaims-per-address = 2\nhandshakes-per-address = 9\n";
    }
    setenv("PINDOL_RELAY_WORKERS", "5", 1);
    setenv("PINDOL_RELAY_HANDSHAKES_PER_ADDRESS", "20", 1);
    setenv("PINDOL_RELAY_LISTEN", "127.0.0.1:7100", 1);
    RelayOptions o;
    std::string error;
    bool help = false;
    const bool ok = parseArgs(o, {"--config", path.c_str(), "--app-id", "x,y"}, error, help);
    unsetenv("PINDOL_RELAY_WORKERS");
    unsetenv("PINDOL_RELAY_LISTEN");
    unsetenv("PINDOL_RELAY_HANDSHAKES_PER_ADDRESS");
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(o.connectionsPerAddress, 8);
    EXPECT_EQ(o.claimsPerAddress, 2.0);
    EXPECT_EQ(o.handshakesPerAddress, 20.0) << "the environment wins over the file";
    EXPECT_EQ(o.workers, 5) << "the environment wins over the file";
    EXPECT_EQ(o.maxPeers, 1000u) << "the file's value when nothing else sets it";
    EXPECT_EQ(o.regions, (std::vector<std::string>{"eu", "jp"})) << "a list in the file is one value";
    EXPECT_EQ(o.appIds, (std::set<std::string>{"x", "y"})) << "the command line wins over the file";
    EXPECT_EQ(o.listenPort, 7100);
    EXPECT_EQ(o.logLevel, LogLevel::Debug);
    EXPECT_EQ(o.metricsPort, 9100);

    // A value from the environment or a file gets the same checks as one typed.
    setenv("PINDOL_RELAY_MAX_PEERS", "5000", 1);
    RelayOptions bad;
    EXPECT_FALSE(parseArgs(bad, {}, error, help));
    unsetenv("PINDOL_RELAY_MAX_PEERS");
    EXPECT_NE(error.find("--max-peers"), std::string::npos) << error;
    {
        std::ofstream f(path);
        f << "no-such-option = 1\n";
    }
    EXPECT_FALSE(parseArgs(bad, {"--config", path.c_str()}, error, help));
    EXPECT_FALSE(parseArgs(bad, {"--config", "/nonexistent/relay.conf"}, error, help));
    std::remove(path.c_str());

    RelayOptions version;
    EXPECT_FALSE(parseArgs(version, {"--version"}, error, help));
    EXPECT_TRUE(help) << "--version ends the program successfully";
    EXPECT_EQ(error.rfind("pindol-relay ", 0), 0u) << error;
}

TEST(RedisUrl, AddressPasswordAndDatabaseAreReadAndAnErrorNeverRepeatsThePassword) {
    const struct {
        const char* url;
        bool ok;
        const char* host;
        int port, db;
        const char* user;
        const char* password;
    } cases[] = {
        {"redis://127.0.0.1:6380", true, "127.0.0.1", 6380, 0, "", ""},
        {"10.0.0.2", true, "10.0.0.2", 6379, 0, "", ""},
        {"redis://:SECRET@127.0.0.1:7000/2", true, "127.0.0.1", 7000, 2, "", "SECRET"},
        {"redis://:SE@CR/ET@redis.local/15", true, "redis.local", 6379, 15, "", "SE@CR/ET"},
        {"redis://relay:SECRET%40%2f@h:1", true, "h", 1, 0, "relay", "SECRET@/"},
        {"redis://:SECRET@h:0", false, "", 0, 0, "", ""},
        {"redis://:SECRET@h:99999", false, "", 0, 0, "", ""},
        {"redis://:SECRET@h/x", false, "", 0, 0, "", ""},
        {"redis://:SECRET%zz@h", false, "", 0, 0, "", ""},
        {"redis://:@h", false, "", 0, 0, "", ""},
        {"rediss://:SECRET@h", false, "", 0, 0, "", ""},
        {"redis://:SECRET@", false, "", 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        RedisUrl u;
        std::string error;
        ASSERT_EQ(u.parse(c.url, error), c.ok) << c.url;
        EXPECT_EQ(error.find("SECRET"), std::string::npos) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(u.host, c.host) << c.url;
        EXPECT_EQ(u.port, c.port) << c.url;
        EXPECT_EQ(u.db, c.db) << c.url;
        EXPECT_EQ(u.user, c.user) << c.url;
        EXPECT_EQ(u.password, c.password) << c.url;
        EXPECT_EQ(u.display().find("SECRET"), std::string::npos) << u.display();
    }
}

TEST(RedisDirectory, WithoutRedisPlacesAreGivenAtOnceAmongTheRelaysOwnRooms) {
    // A port nothing listens on: Redis is away from the start.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    RedisDirectory d("alone");
    d.registerRelay(Endpoint{"127.0.0.1", 4000}, {kHostA, kHostB});
    bool reachable = true;
    std::string error;
    ASSERT_TRUE(d.start("redis://127.0.0.1:" + std::to_string(ntohs(a.sin_port)), 0, reachable, error)) << error;
    EXPECT_FALSE(reachable);

    // Each claim is answered inside the call: nothing waits for Redis.
    auto claim = [&](const Endpoint& host) {
        bool answered = false;
        RoomOffer offer;
        d.claimAsync(spec(), kWho, host, 0, [&](bool ok, const RoomOffer& o) {
            answered = ok;
            offer = o;
        });
        EXPECT_TRUE(answered);
        return offer;
    };
    const RoomOffer first = claim(kHostA), second = claim(kHostB), third = claim(kHostB);
    EXPECT_TRUE(first.created);
    EXPECT_EQ(second.room, first.room);
    EXPECT_EQ(second.host, kHostA);
    EXPECT_NE(third.room, first.room);
    EXPECT_EQ(third.host, kHostB);

    RoomClaim c;
    EXPECT_FALSE(d.redeem(first.ticket, kHostB, c)) << "a ticket taken at a host that is not the room's";
    ASSERT_TRUE(d.redeem(second.ticket, kHostA, c));
    EXPECT_EQ(c.room, first.room);
    EXPECT_EQ(c.who.userId, "uid");
    EXPECT_FALSE(d.redeem(second.ticket, kHostA, c)) << "a ticket taken twice";
    d.setFlags(third.room, false, true);
    const RoomOffer again = claim(kHostA);
    EXPECT_EQ(again.room, first.room) << "the refused ticket gave its place back";
    ASSERT_TRUE(d.redeem(again.ticket, kHostA, c));
    EXPECT_TRUE(claim(kHostA).created) << "one room full, the other closed";

    const DirectoryStatus st = d.status();
    EXPECT_TRUE(st.shared);
    EXPECT_FALSE(st.reachable);
    EXPECT_EQ(st.localClaims, 5u);
}
