// The real-time kit when its connection to the relay's front goes silent during a room: the room goes on, and leaving ends the connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "RelayProcess.h"

using namespace nettest;

namespace {

// A UDP relay for one client's front connection on loopback; cut() drops everything both ways
// from then on, as a lost path would. The room host is reached directly, so only the front is hit.
class FrontProxy {
public:
    explicit FrontProxy(uint16_t frontPort) : front_(frontPort) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { loop(); });
    }
    ~FrontProxy() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    uint16_t port() const { return port_; }
    void cut() { cut_ = true; }

private:
    void loop() {
        sockaddr_in front{};
        front.sin_family = AF_INET;
        front.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        front.sin_port = htons(front_);
        sockaddr_in client{};
        bool haveClient = false;
        unsigned char buf[8192];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0 || cut_) continue;
            const bool fromFront = from.sin_port == front.sin_port && from.sin_addr.s_addr == front.sin_addr.s_addr;
            if (!fromFront) {
                client = from;
                haveClient = true;
            }
            if (fromFront && !haveClient) continue;
            const sockaddr_in& to = fromFront ? client : front;
            sendto(fd_, buf, size_t(n), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    }

    uint16_t front_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false}, cut_{false};
};

} // namespace

TEST(FrontLoss, TheRoomGoesOnWhileTheRoomHostAnswersAndLeavingThenEndsTheConnection) {
    if (std::string(PINDOL_RELAY).empty()) GTEST_SKIP() << "pindol-relay was not built";
    RelayProcess relay;
    ASSERT_NE(relay.port(), 0);
    FrontProxy proxy(relay.port());
    ASSERT_NE(proxy.port(), 0);
    KitPeer a("Alice"), b("Bob");
    ASSERT_TRUE(connectAndJoin(a, proxy.port()));
    ASSERT_TRUE(connectAndJoin(b, relay.port(), {&a}));
    ASSERT_TRUE(pumpUntil(
        {&a, &b}, [&] { return a.joins.size() == 2; }, 3000));

    // Past the silence limit with the front cut: events still flow both ways in the room.
    proxy.cut();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(net::kSilenceLimitMs + 1500);
    while (std::chrono::steady_clock::now() < end) {
        net::Table t;
        t.set(1, net::Value(int32_t(1)));
        a.client.opRaiseEvent(false, t, 6);
        b.client.opRaiseEvent(false, t, 6);
        pumpUntil(
            {&a, &b}, [] { return false; }, 15);
    }
    EXPECT_EQ(a.connectionError, -1);
    EXPECT_TRUE(a.client.isInRoom());
    EXPECT_TRUE(b.leaves.empty());
    const size_t seenByB = b.events.size();
    ASSERT_TRUE(pumpUntil(
        {&a, &b},
        [&] {
            net::Table t;
            a.client.opRaiseEvent(true, t, 7);
            return b.events.size() > seenByB;
        },
        1000))
        << "the room stopped carrying events";

    // Out of the room, nothing is left: the connection ends as a disconnect, not an error.
    ASSERT_TRUE(a.client.opLeaveRoom());
    ASSERT_TRUE(pumpUntil(
        {&a, &b}, [&] { return a.disconnected; }, 3000));
    EXPECT_TRUE(a.leftRoom);
    EXPECT_EQ(a.connectionError, -1);
    EXPECT_EQ(a.client.getState(), net::RealtimeClient::State::Disconnected);
    EXPECT_TRUE(pumpUntil(
        {&a, &b}, [&] { return !b.leaves.empty(); }, 3000));
}
