// The kit client's hand-off to a room host that answers late: it asks the matchmaker again, and the late answer breaks nothing.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include "Limits.h"
#include "Protocol.h"
#include "RelayProcess.h"

using namespace nettest;

namespace {

// An ENet host on a free loopback port, served only when the test says so.
struct ScriptedHost {
    ScriptedHost() {
        ENetAddress a;
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = 0;
        host = enet_host_create(&a, 16, net::kChannelCount, 0, 0);
        ENetAddress bound;
        if (host) enet_socket_get_address(host->socket, &bound);
        port = host ? bound.port : 0;
    }
    ~ScriptedHost() {
        if (host) enet_host_destroy(host);
    }
    // Serves what is waiting; `answer` replies to each client message.
    void serve(const std::function<void(ENetPeer*, const net::Message&)>& answer) {
        ENetEvent ev;
        while (enet_host_service(host, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) ++connects;
            if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
            net::Message m;
            if (net::decodeClientPacket(ev.packet->data, ev.packet->dataLength, m)) answer(ev.peer, m);
            enet_packet_destroy(ev.packet);
        }
        enet_host_flush(host);
    }
    static void send(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
        enet_peer_send(peer, net::kReliableChannel,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    ENetHost* host = nullptr;
    uint16_t port = 0;
    int connects = 0;
};

} // namespace

TEST(KitHandoff, ARoomHostThatAnswersLateIsAskedForAgainAndItsLateAnswerBreaksNothing) {
    ScriptedHost front, room;
    ASSERT_TRUE(front.host && room.host);
    int handoffs = 0;
    auto frontAnswers = [&](ENetPeer* p, const net::Message& m) {
        if (m.op == net::Op::Hello) ScriptedHost::send(p, net::encodeRegions({"jp"}));
        if (m.op == net::Op::SelectRegion) ScriptedHost::send(p, net::encodeConnected("u1", "jp"));
        // Both times to the same room host, as a matchmaker does while the room is the best place.
        if (m.op == net::Op::JoinRandomOrCreate) {
            ++handoffs;
            ScriptedHost::send(p, net::encodeHandoff("127.0.0.1", room.port, "ticket-" + std::to_string(handoffs)));
        }
    };
    std::string joinedWith;
    auto roomAnswers = [&](ENetPeer* p, const net::Message& m) {
        if (m.op != net::Op::RoomJoin) return;
        joinedWith = m.ticket;
        ScriptedHost::send(p, net::encodeJoined("r1", 1, true, true, 2, {net::PlayerInfo{1, "a", "u1"}}));
    };

    KitPeer a("a");
    ASSERT_TRUE(a.connect(front.port));
    ASSERT_TRUE(pumpUntil(
        {&a},
        [&] {
            front.serve(frontAnswers);
            return a.connected;
        },
        3000));
    ASSERT_TRUE(a.client.opJoinRandomOrCreateRoom(net::RoomOptions()));
    // The room host is busy for 1.7 s: the client gives up on it and is handed to it again.
    const auto asked = std::chrono::steady_clock::now();
    pumpUntil(
        {&a},
        [&] {
            front.serve(frontAnswers);
            return msSince(asked) >= 1700;
        },
        3000);
    EXPECT_EQ(handoffs, 2);
    // Now it answers both connections at once; the first one's answer must not end the second.
    ASSERT_TRUE(pumpUntil(
        {&a},
        [&] {
            front.serve(frontAnswers);
            room.serve(roomAnswers);
            return a.joinedRoom || a.joinError > 0;
        },
        4000));
    EXPECT_TRUE(a.joinedRoom) << "join error " << a.joinError;
    EXPECT_EQ(joinedWith, "ticket-2");
    EXPECT_EQ(a.number, 1);
    EXPECT_GE(room.connects, 1);
}
