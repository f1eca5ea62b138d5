// The relay's health check and metrics, fetched over HTTP while a match runs and read by a Prometheus text parser.
#include <gtest/gtest.h>

#include "RelayProcess.h"

using namespace nettest;

TEST(RelayMetrics, HealthAndMetricsAreServedWhileAMatchRunsAndParseAsPrometheusText) {
    if (std::string(PINDOL_RELAY).empty()) GTEST_SKIP() << "pindol-relay was not built";
    if (!havePrometheusParser()) GTEST_SKIP() << "python3-prometheus-client is not installed";
    RelayProcess relay({"--metrics", "127.0.0.1:0", "--workers", "2"});
    ASSERT_NE(relay.port(), 0);
    std::string port;
    ASSERT_TRUE(relay.process().waitForLine("metrics: .*http://127\\.0\\.0\\.1:([0-9]+)", 3000, port));

    KitPeer a("Quentin-Metrics"), b("b");
    ASSERT_TRUE(connectAndJoin(a, relay.port()));
    ASSERT_TRUE(connectAndJoin(b, relay.port(), {&a}));
    Match match{a, b};
    pumpUntil(
        {&a, &b},
        [&] {
            match.step();
            return false;
        },
        500);
    // The scrape runs beside the match, which the clients keep playing.
    const uint16_t metricsPort = static_cast<uint16_t>(std::stoi(port));
    const std::string out = scrapeWhile(metricsPort, {&a, &b}, [&] { match.step(); });
    ASSERT_EQ(out.find("scrape failed"), std::string::npos) << out;
    EXPECT_TRUE(match.goesOn());

    EXPECT_NE(out.find("health 200 {\"ready\":true,\"draining\":false,\"directory\":\"memory\"}"), std::string::npos)
        << out;
    EXPECT_GE(sample(out, "pindol_relay_connections{}"), 2) << out;
    EXPECT_EQ(sample(out, "pindol_relay_players{}"), 2) << out;
    EXPECT_EQ(sample(out, "pindol_relay_rooms{}"), 1) << out;
    EXPECT_GE(sample(out, "pindol_relay_events_total{}"), 10) << out;
    EXPECT_GT(sample(out, "pindol_relay_relayed_bytes_total{}"), 0) << out;
    EXPECT_GT(sample(out, "pindol_relay_received_bytes_total{}"),
              sample(out, "pindol_relay_relayed_bytes_total{}") / 2);
    EXPECT_EQ(sample(out, "pindol_relay_dropped_peers_total{cause=silence}"), 0) << out;
    EXPECT_GE(sample(out, "pindol_relay_refused_packets_total{cause=malformed}"), 0) << out;
    // Both workers report their busy time; the one hosting the room has used some.
    const double busy = sample(out, "pindol_relay_worker_busy_seconds_total{worker=0}") +
                        sample(out, "pindol_relay_worker_busy_seconds_total{worker=1}");
    EXPECT_GT(busy, 0) << out;

    // A drain: the health check says so, the match goes on, and a newcomer is refused and
    // counted under its cause.
    relay.process().signal(SIGTERM);
    std::string line;
    ASSERT_TRUE(relay.process().waitForLine("(relay: draining)", 3000, line));
    KitPeer late("late");
    ASSERT_TRUE(late.connect(relay.port()));
    pumpUntil(
        {&a, &b, &late},
        [&] {
            match.step();
            return late.connectError > 0 || late.connectionError > 0 || late.disconnected;
        },
        3000);
    EXPECT_FALSE(late.connected);
    const std::string draining = scrapeWhile(metricsPort, {&a, &b}, [&] { match.step(); });
    ASSERT_EQ(draining.find("scrape failed"), std::string::npos) << draining;
    EXPECT_NE(draining.find("health 503 {\"ready\":false,\"draining\":true"), std::string::npos) << draining;
    EXPECT_EQ(sample(draining, "pindol_relay_draining{}"), 1) << draining;
    EXPECT_GE(sample(draining, "pindol_relay_refused_total{cause=draining}"), 1) << draining;
    EXPECT_EQ(sample(draining, "pindol_relay_refused_total{cause=forged_proof}"), 0) << draining;
    EXPECT_TRUE(match.goesOn());

    // Player names stay out of the log at the default level.
    relay.process().drain(200);
    for (const auto& l : relay.process().lines()) EXPECT_EQ(l.find("Quentin-Metrics"), std::string::npos) << l;
}
