// The relay's WebSocket front on loopback: browser and desktop players in one room, origins, and attacks beside a match.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "RelayProcess.h"
#include "WebSocketPeer.h"

using namespace nettest;

namespace {

struct WebSocketRelay : ::testing::Test {
    void start(std::vector<std::string> extra = {}) {
        if (std::string(PINDOL_RELAY).empty()) GTEST_SKIP() << "pindol-relay was not built";
        extra.insert(extra.begin(), {"--websocket", "127.0.0.1:0", "--log-level", "debug"});
        relay = std::make_unique<RelayProcess>(extra);
        ASSERT_NE(relay->port(), 0) << "the relay did not start";
        // Said at start-up, before the line the relay's runner waits for.
        const std::regex said("websocket front on (127\\.0\\.0\\.1|\\[::1\\]):([0-9]+)");
        for (const auto& line : relay->process().lines()) {
            std::smatch m;
            if (std::regex_search(line, m, said)) wsPort = static_cast<uint16_t>(std::stoi(m[2].str()));
        }
        ASSERT_NE(wsPort, 0) << "the relay did not say where its WebSocket front listens";
    }
    // Pumps the kit clients and the browser links until `done` or `ms`.
    bool until(const std::vector<KitPeer*>& kits, const std::vector<WsLink*>& links, const std::function<bool()>& done,
               int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            for (KitPeer* k : kits) k->client.service();
            for (WsLink* l : links) l->pump(0);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    std::optional<net::Message> await(WsLink& link, net::Op op, const std::vector<KitPeer*>& kits, int ms = 3000) {
        std::optional<net::Message> m;
        until(
            kits, {&link}, [&] { return (m = link.waitFor(op, 0)).has_value(); }, ms);
        return m;
    }
    std::unique_ptr<RelayProcess> relay;
    uint16_t wsPort = 0;
};

std::vector<uint8_t> event(int code, int value, net::ReceiverGroup group = net::ReceiverGroup::Others,
                           size_t padding = 0) {
    net::Table t;
    t.set(1, net::Value(value));
    if (padding) t.set(2, net::Value(std::string(padding, 'x')));
    const auto content = t.encode();
    return net::encodeRaiseEvent(code, group, {}, content);
}

} // namespace

TEST_F(WebSocketRelay, ABrowserAndADesktopPlayerShareARoomAndSeeEachOthersEvents) {
    start();
    WsPlayer w("Web");
    ASSERT_TRUE(w.join(wsPort));
    // The hand-off points back at the WebSocket front, never at an ENet port.
    EXPECT_EQ(w.handoffHost, "127.0.0.1");
    EXPECT_EQ(w.handoffPort, wsPort);
    EXPECT_EQ(w.number, 1);

    KitPeer k("Desk");
    ASSERT_TRUE(connectAndJoin(k, relay->port()));
    EXPECT_EQ(k.number, 2) << "the desktop player did not land in the browser's room";
    ASSERT_NE(k.client.getCurrentlyJoinedRoom().getPlayer(1), nullptr);
    EXPECT_EQ(k.client.getCurrentlyJoinedRoom().getPlayer(1)->name, "Web");
    auto joined = await(w.room, net::Op::PlayerJoined, {&k});
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->number, 2);

    // Desktop to browser, reliable and not.
    net::Table t;
    t.set(1, net::Value(42));
    ASSERT_TRUE(k.client.opRaiseEvent(true, t, 3));
    ASSERT_TRUE(k.client.opRaiseEvent(false, t, 4));
    auto e3 = await(w.room, net::Op::Event, {&k});
    ASSERT_TRUE(e3);
    EXPECT_EQ(e3->number, 2);
    EXPECT_EQ(e3->code, 3);
    net::Table got;
    ASSERT_TRUE(net::Table::decode(e3->content, got));
    EXPECT_EQ(got.getInt(1), 42);
    auto e4 = await(w.room, net::Op::Event, {&k});
    ASSERT_TRUE(e4);
    EXPECT_EQ(e4->code, 4);

    // Browser to desktop: reliable ones in order, an unreliable one on its lane.
    for (int i = 0; i < 20; ++i) w.room.send(event(5, i));
    w.room.send(event(6, 99), false);
    ASSERT_TRUE(until(
        {&k}, {&w.room, &w.front}, [&] { return k.events.size() >= 21; }, 3000));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(k.events[i].from, 1);
        EXPECT_EQ(k.events[i].code, 5);
        EXPECT_EQ(k.events[i].content.getInt(1), i);
    }
    EXPECT_EQ(k.events[20].code, 6);

    // The browser leaves: it gets its answer, the desktop sees it go.
    w.room.send(net::encodeLeaveRoom());
    EXPECT_TRUE(await(w.room, net::Op::Left, {&k}));
    EXPECT_TRUE(until(
        {&k}, {&w.room, &w.front}, [&] { return k.leaves == std::vector<int>{1}; }, 3000));
    EXPECT_TRUE(w.front.isOpen());
}

TEST_F(WebSocketRelay, AFrontOnIPv6TakesBrowsersAndHandsThemBackToItsBracketedAddress) {
    int probe = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool haveV6 = probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (probe >= 0) close(probe);
    if (!haveV6) GTEST_SKIP() << "no IPv6 loopback here";
    start({"--websocket", "[::1]:0"});
    WsPlayer w("Web6");
    ASSERT_TRUE(w.join(wsPort, "::1"));
    // A URL can be made of the hand-off's host as it stands: the address keeps its brackets.
    EXPECT_EQ(w.handoffHost, "[::1]");
    EXPECT_EQ(w.handoffPort, wsPort);
    KitPeer k("Desk");
    ASSERT_TRUE(connectAndJoin(k, relay->port()));
    EXPECT_EQ(k.number, 2) << "the desktop player did not land in the IPv6 browser's room";
    w.room.send(event(5, 7));
    ASSERT_TRUE(until(
        {&k}, {&w.room, &w.front}, [&] { return !k.events.empty(); }, 3000));
    EXPECT_EQ(k.events[0].content.getInt(1), 7);
    // An IPv4 browser is not taken on the IPv6 port.
    WsLink v4;
    EXPECT_FALSE(v4.connect(wsPort));
}

TEST_F(WebSocketRelay, OnlyListedOriginsAndNonBrowsersAreLetIn) {
    start({"--allow-origin", "https://play.example,http://localhost:8080"});
    const struct {
        const char* origin;
        bool in;
    } cases[] = {
        {"https://play.example", true},  {"http://localhost:8080", true}, {"", true},
        {"https://evil.example", false}, {"http://play.example", false},  {"null", false},
    };
    for (const auto& c : cases) {
        WsLink l;
        EXPECT_EQ(l.connect(wsPort, c.origin), c.in) << "origin '" << c.origin << "'";
    }
}

TEST_F(WebSocketRelay, AnUnknownTicketAndAnyFirstMessageButAHelloOrAJoinAreRefused) {
    start();
    WsLink join;
    ASSERT_TRUE(join.connect(wsPort));
    join.send(net::encodeRoomJoin("feedfacefeedface", net::kDefaultAppId, "1.7"));
    auto e = join.waitFor(net::Op::Error, 3000);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->errorCode, net::kErrTicket);

    WsLink early;
    ASSERT_TRUE(early.connect(wsPort));
    early.send(net::encodeJoinRandomOrCreate(true, true, 0));
    early.pump(300);
    EXPECT_FALSE(early.isOpen());
}

TEST_F(WebSocketRelay, AttacksOnTheFrontLeaveAMatchOfABrowserAndADesktopPlayerUntouched) {
    start();
    // The match: its browser player comes from another address than the attackers.
    WsPlayer w("Web");
    ASSERT_TRUE(w.join(wsPort, "127.0.0.2"));
    KitPeer k("Desk");
    ASSERT_TRUE(connectAndJoin(k, relay->port()));
    ASSERT_EQ(k.number, 2);
    int sent = 0;
    size_t wsEvents = 0;
    auto play = [&](int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            net::Table t;
            t.set(1, net::Value(sent));
            k.client.opRaiseEvent(true, t, 1);
            w.room.send(event(1, sent));
            ++sent;
            for (int i = 0; i < 25; ++i) {
                k.client.service();
                w.pump(1);
                while (w.room.waitFor(net::Op::Event, 0)) ++wsEvents;
            }
        }
    };
    auto goesOn = [&] {
        const size_t want = static_cast<size_t>(sent > 10 ? sent - 10 : 0);
        return k.client.isInRoom() && k.connectionError < 0 && w.room.isOpen() && k.events.size() >= want &&
               wsEvents >= want;
    };
    play(300);
    ASSERT_TRUE(goesOn());

    // Oversize, garbage, text and an unreliable frame with nothing after its marker: each ends
    // the connection that sent it.
    const std::vector<std::pair<std::vector<uint8_t>, bool>> bad = {
        {std::vector<uint8_t>(net::kMaxPacketBytes + 64, 0x93), true},
        {{0xc1, 0xff, 0x00, 0x13, 0x37}, true},
        {{'h', 'i'}, false},
        {{0x00}, true},
    };
    for (const auto& [frame, binary] : bad) {
        WsLink a;
        ASSERT_TRUE(a.connect(wsPort));
        a.raw(frame, binary);
        a.pump(200);
        EXPECT_FALSE(a.isOpen()) << "a bad frame of " << frame.size() << " bytes was kept";
        play(50);
    }

    // A flood of handshakes that never finish: the address gets a few places, and they expire.
    std::vector<int> flood;
    for (int i = 0; i < 200; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(wsPort);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            const char half[] = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            (void)!write(fd, half, sizeof half - 1);
        }
        flood.push_back(fd);
    }
    play(300);
    {
        WsLink more;
        EXPECT_FALSE(more.connect(wsPort)) << "the flooding address got another place";
    }
    play(3500); // past the handshake deadline
    {
        WsLink after;
        EXPECT_TRUE(after.connect(wsPort)) << "the flood's places were never given back";
    }
    for (int fd : flood) close(fd);

    // A client that asks for a stream of events and reads none of them is dropped; its
    // keep-alives go on all the while, so silence is not what ends it.
    k.client.getCurrentlyJoinedRoom().setIsOpen(false); // the slow client gets a room of its own
    play(100);
    {
        WsPlayer slow("Slow");
        ASSERT_TRUE(slow.join(wsPort, "127.0.0.3", 4096));
        ASSERT_EQ(slow.number, 1);
        const auto t0 = std::chrono::steady_clock::now();
        while (slow.room.isOpen() && msSince(t0) < 20000) {
            // Not pumped: what it is sent stays unread.
            slow.room.raw({});
            slow.room.send(event(2, 0, net::ReceiverGroup::All, 1800));
            play(10);
        }
        EXPECT_FALSE(slow.room.isOpen()) << "a client that never reads was kept";
    }
    play(300);
    EXPECT_TRUE(goesOn()) << "the match suffered: " << k.events.size() << " and " << wsEvents << " of " << sent;
    std::string line;
    EXPECT_TRUE(relay->process().waitForLine("websocket: dropped .*not reading", 1000, line));
}

TEST_F(WebSocketRelay, BrowsersAreBoundedEachByTheirOwnAddressNotAllTogether) {
    start();
    // All browsers reach the ENet ports from the WebSocket front's one source: many of them
    // asking for rooms at once are still each within their own address's rate.
    std::vector<std::unique_ptr<WsPlayer>> many;
    for (int i = 0; i < 14; ++i) {
        many.push_back(std::make_unique<WsPlayer>("p" + std::to_string(i)));
        ASSERT_TRUE(many.back()->join(wsPort, "127.0.1." + std::to_string(10 + i)))
            << "browser " << i << " got no room";
        for (auto& p : many) p->pump(0);
    }
    // One address asking again and again is held to its own rate.
    WsLink front;
    ASSERT_TRUE(front.connect(wsPort, "", "127.0.2.1"));
    front.send(net::encodeHello(net::kDefaultAppId, "1.7", "greedy", ""));
    auto regions = front.waitFor(net::Op::Regions, 3000);
    ASSERT_TRUE(regions);
    front.send(net::encodeSelectRegion(regions->regions.front()));
    ASSERT_TRUE(front.waitFor(net::Op::Connected, 3000));
    for (int i = 0; i < 20; ++i) front.send(net::encodeJoinRandomOrCreate(true, true, 0));
    int refusedForRate = 0;
    while (auto e = front.waitFor(net::Op::Error, 500))
        if (e->message == "too many room requests") ++refusedForRate;
    EXPECT_GT(refusedForRate, 0);
}
