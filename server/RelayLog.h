// The relay's log: levelled lines from any thread, and the counters its summary and metrics show.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "StripedCounter.h"

namespace relay {

// The log's levels, most severe first: a level shows its own lines and those above it.
enum class LogLevel { Error, Warn, Info, Debug };

// Writes whole lines to standard output from any thread (never interleaved). Player names
// and addresses belong only in debug lines.
class RelayLog {
public:
    static void setLevel(LogLevel level);
    static LogLevel level();
    // "error", "warn", "info" or "debug"; false for anything else.
    static bool parseLevel(const std::string& name, LogLevel& level);
    // Kept for in-process users: true is the debug level, false the info level.
    static void setEventsEnabled(bool enabled);
    static void error(const std::string& line);
    static void warn(const std::string& line);
    static void info(const std::string& line);
    static void debug(const std::string& line);
    static void event(const std::string& line) { debug(line); } // a connection or room event
    static void always(const std::string& line) { info(line); } // start-up, summary, directory changes
};

// Counters shared by the front and the room hosts; read by the periodic summary and the metrics.
// Those counted per packet are striped, so that room hosts on many cores do not contend for them.
struct RelayStats {
    std::atomic<int64_t> players{0};        // connected to a room host, in a room
    std::atomic<int64_t> connections{0};    // open ENet connections, front and room hosts
    std::atomic<int64_t> rooms{0};          // rooms hosted by this process
    StripedCounter events;                  // events relayed (one per raise, whatever the receivers)
    StripedCounter malformed;               // packets dropped as malformed
    StripedCounter limited;                 // packets dropped by rate or state limits
    std::atomic<uint64_t> droppedPeers{0};  // peers dropped for flooding, garbage or silence
    std::atomic<uint64_t> droppedSilent{0}; // of those, for silence
    StripedCounter bytesIn;                 // bytes of client packets taken in
    StripedCounter bytesRelayed;            // bytes of events sent on, counted once per receiver

    // Counts a dropped peer under its reason (the text given to the drop).
    void countDrop(const char* why);
};

} // namespace relay
