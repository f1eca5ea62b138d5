// The relay's log: one line per connection or room event, and the counters its summary shows.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace relay {

// Writes whole lines to standard output from any thread (never interleaved).
// `enabled` false keeps the per-event lines quiet (benchmarks) but not the summary.
class RelayLog {
public:
    static void setEventsEnabled(bool enabled);
    static void event(const std::string& line);  // a connection or room event
    static void always(const std::string& line); // start-up, summary, errors
};

// Counters shared by the front and the room hosts; read by the periodic summary.
struct RelayStats {
    std::atomic<int64_t> players{0};        // connected to a room host, in a room
    std::atomic<int64_t> connections{0};    // open ENet connections, front and room hosts
    std::atomic<int64_t> rooms{0};          // rooms hosted by this process
    std::atomic<uint64_t> events{0};        // events relayed (one per raise, whatever the receivers)
    std::atomic<uint64_t> malformed{0};     // packets dropped as malformed
    std::atomic<uint64_t> limited{0};       // packets dropped by rate or state limits
    std::atomic<uint64_t> droppedPeers{0};  // peers dropped for flooding, garbage or silence
};

} // namespace relay
