// The relay's /healthz and /metrics: its counters, its directory and its workers' busy time as text.
#include "MetricsServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <utility>

#include "Relay.h"

namespace relay {

namespace {

// One metric family: its help, its type, then its samples.
struct Family {
    // Refers to the caller's string, which must outlive the family.
    std::string& out;
    // The header is written on construction, so a family's samples have to be added before the
    // next family is started; metrics() uses blocks to keep them together.
    Family(std::string& o, const char* name, const char* type, const char* help) : out(o) {
        out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
    }
    // Nine significant digits are kept: 1234567891 is written as 1.23456789e+09. Labels come ready
    // formatted, without braces, and are not escaped here.
    void sample(const std::string& name, double value, const std::string& labels = "") {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.9g", value);
        out += name + (labels.empty() ? "" : "{" + labels + "}") + " " + buf + "\n";
    }
};

void one(std::string& out, const char* name, const char* type, const char* help, double value) {
    // The temporary writes the header, then its single unlabelled sample.
    Family(out, name, type, help).sample(name, value);
}

} // namespace

MetricsServer::MetricsServer(const Relay& relay) : relay_(relay) {}

// Joins the listening thread before the members its handlers use are destroyed.
MetricsServer::~MetricsServer() { stop(); }

// Binds in the calling thread, so a port that cannot be had is reported as false at once, and
// port_ is known before the listening thread starts. Port 0 lets the system choose.
bool MetricsServer::start(const std::string& host, uint16_t port) {
    server_ = std::make_unique<httplib::Server>();
    // Handlers run on the server's pool threads, possibly two at a time, while the relay works on;
    // they only read from it.
    server_->Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        bool ok = false;
        // health() sets `ok` while building the body, so it has to run before the status is
        // chosen.
        res.set_content(health(ok), "application/json");
        res.status = ok ? 200 : 503;
    });
    server_->Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(metrics(), "text/plain; version=0.0.4; charset=utf-8");
    });
    // A probe has no business holding a connection: short timeouts, few threads.
    server_->set_read_timeout(2, 0);
    server_->set_write_timeout(2, 0);
    server_->set_keep_alive_max_count(10);
    // The server takes ownership of the pool it is given.
    server_->new_task_queue = [] { return new httplib::ThreadPool(2); };
    const int bound = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        // Leaves the object as it was before the start, so stop() and the destructor find nothing
        // to do.
        server_.reset();
        return false;
    }
    port_ = static_cast<uint16_t>(bound);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop() before the loop runs would be lost, and the join would never return.
    for (int i = 0; i < 200 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

// The order matters: stopping makes the listen call return, the join waits for that, and only then
// may the server be freed, since the thread uses it. A second call, or one without a successful
// start, does nothing.
void MetricsServer::stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string MetricsServer::health(bool& ok) const {
    const bool draining = relay_.draining();
    // One copy of the status serves the whole answer; without a directory the defaults stand in,
    // which are not shared.
    const DirectoryStatus d = relay_.directory() ? relay_.directory()->status() : DirectoryStatus();
    // A relay without Redis still serves its own clients: it stays ready, and says so.
    ok = !draining;
    std::string body = std::string("{\"ready\":") + (ok ? "true" : "false") +
                       ",\"draining\":" + (draining ? "true" : "false") + ",\"directory\":\"" +
                       (relay_.directory() ? relay_.directory()->kind() : "none") + "\"";
    // Left out for an unshared directory, where there is no store to reach.
    if (d.shared) body += std::string(",\"redis_reachable\":") + (d.reachable ? "true" : "false");
    return body + "}\n";
}

// Builds the whole text anew for each request. Counters are read one after another while other
// threads change them, so values in one answer may be moments apart.
std::string MetricsServer::metrics() const {
    const RelayStats& s = relay_.stats();
    std::string out;
    one(out, "pindol_relay_connections", "gauge", "Open ENet connections, front and room hosts.", s.connections.load());
    one(out, "pindol_relay_players", "gauge", "Players in rooms hosted here.", s.players.load());
    one(out, "pindol_relay_rooms", "gauge", "Rooms hosted by this relay.", s.rooms.load());
    one(out, "pindol_relay_events_total", "counter", "Events relayed, one per raise.", s.events.load());
    one(out, "pindol_relay_received_bytes_total", "counter", "Bytes of client packets taken in.", s.bytesIn.load());
    one(out, "pindol_relay_relayed_bytes_total", "counter", "Bytes of events sent on, once per receiver.",
        s.bytesRelayed.load());
    {
        Family f(out, "pindol_relay_refused_packets_total", "counter", "Client packets refused, by cause.");
        f.sample("pindol_relay_refused_packets_total", s.malformed.load(), "cause=\"malformed\"");
        f.sample("pindol_relay_refused_packets_total", s.limited.load(), "cause=\"limited\"");
    }
    {
        Family f(out, "pindol_relay_dropped_peers_total", "counter", "Peers dropped, by cause.");
        // The total is read first, so drops counted in between can leave `silent` larger. With 5
        // and 6 the unsigned difference would wrap to a huge number; the check below gives 0
        // instead.
        const uint64_t all = s.droppedPeers.load(), silent = s.droppedSilent.load();
        f.sample("pindol_relay_dropped_peers_total", silent, "cause=\"silence\"");
        f.sample("pindol_relay_dropped_peers_total", all >= silent ? all - silent : 0, "cause=\"misbehaviour\"");
    }
    const GuardStats& g = relay_.guard();
    one(out, "pindol_relay_address_proofs_total", "counter",
        "Handshakes answered with an address proof, before any slot is taken.", g.proofsSent.load());
    one(out, "pindol_relay_address_proofs_resent_total", "counter",
        "Address-proof answers sent again after a lost acknowledgement.", g.proofsResent.load());
    {
        Family f(out, "pindol_relay_refused_total", "counter",
                 "Handshakes, connections and room requests refused by the relay's guards, by cause.");
        // Pointers, because atomics cannot be copied into the table; each is loaded when its
        // sample is written. A new cause needs only a new pair here.
        const std::pair<const char*, const std::atomic<uint64_t>*> causes[] = {
            {"handshake_rate", &g.refusedHandshakeRate}, {"unsupported", &g.refusedUnsupported},
            {"forged_proof", &g.refusedForgedProof},     {"address_full", &g.refusedAddressFull},
            {"port_full", &g.refusedPortFull},           {"draining", &g.refusedDraining},
            {"claim_rate", &g.refusedClaimRate},         {"claim_held", &g.refusedClaimHeld}};
        for (const auto& [cause, count] : causes)
            f.sample("pindol_relay_refused_total", count->load(), std::string("cause=\"") + cause + "\"");
    }
    {
        Family f(out, "pindol_relay_expired_total", "counter",
                 "Handshakes and connections left unfinished, and places handed out and never taken.");
        f.sample("pindol_relay_expired_total", g.halfOpenExpired.load(), "cause=\"half_open\"");
        f.sample("pindol_relay_expired_total", g.claimsExpired.load(), "cause=\"unused_place\"");
    }
    {
        Family f(out, "pindol_relay_worker_busy_seconds_total", "counter", "CPU time of each room-host thread.");
        // A worker's label is its position in this list, as it is for the connections below.
        const std::vector<double> cpu = relay_.workerCpuSeconds();
        for (size_t i = 0; i < cpu.size(); ++i)
            f.sample("pindol_relay_worker_busy_seconds_total", cpu[i], "worker=\"" + std::to_string(i) + "\"");
    }
    {
        Family f(out, "pindol_relay_worker_connections", "gauge", "Connections each room-host thread holds.");
        const std::vector<int> held = relay_.workerConnections();
        for (size_t i = 0; i < held.size(); ++i)
            f.sample("pindol_relay_worker_connections", held[i], "worker=\"" + std::to_string(i) + "\"");
    }
    one(out, "pindol_relay_draining", "gauge", "1 while the relay takes no new players.", relay_.draining() ? 1 : 0);
    const DirectoryStatus d = relay_.directory() ? relay_.directory()->status() : DirectoryStatus();
    // An unshared directory exports none of the Redis families, rather than zeros that would look
    // like an outage.
    if (d.shared) {
        one(out, "pindol_relay_redis_up", "gauge", "1 while Redis answers.", d.reachable ? 1 : 0);
        one(out, "pindol_relay_redis_errors_total", "counter", "Redis commands that failed or timed out.", d.errors);
        one(out, "pindol_relay_local_claims_total", "counter",
            "Places given among this relay's own rooms because Redis did not answer.", d.localClaims);
        Family f(out, "pindol_relay_redis_latency_seconds", "histogram", "Time of Redis commands and pipelines.");
        for (int i = 0; i < DirectoryStatus::kBuckets; ++i) {
            char le[32];
            // Bounds are printed in their shortest form: 0.0005 gives le="0.0005" and 1.0 gives
            // le="1".
            std::snprintf(le, sizeof le, "le=\"%g\"", DirectoryStatus::kBucketBounds[i]);
            // The buckets are cumulative already, so they are written as they stand, with no
            // running sum.
            f.sample("pindol_relay_redis_latency_seconds_bucket", d.latencyBuckets[i], le);
        }
        // The histogram format requires the +Inf bucket to equal the count, so both come from
        // `commands`; commands slower than the last bound, 1 second, show up only here.
        f.sample("pindol_relay_redis_latency_seconds_bucket", d.commands, "le=\"+Inf\"");
        f.sample("pindol_relay_redis_latency_seconds_sum", d.latencySeconds);
        f.sample("pindol_relay_redis_latency_seconds_count", d.commands);
    }
    return out;
}

} // namespace relay
