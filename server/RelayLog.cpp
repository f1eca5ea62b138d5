// The relay's log lines: a UTC time stamp, the level when it is not info, then the text, written whole under one lock.
#include "RelayLog.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace relay {

namespace {
// Drops lines above a process-wide level and prints the rest to stdout, flushed one by one. The
// named log functions all go through write(), and levels run from error (0) to debug (3), so a
// lower number is more severe.
std::mutex gMutex;
std::atomic<int> gLevel{static_cast<int>(LogLevel::Info)};

void write(LogLevel level, const std::string& line) {
    // At info (2), a warning (1) passes and debug (3) is dropped before any formatting. Relaxed
    // order suffices, as the level guards no other data.
    if (static_cast<int>(level) > gLevel.load(std::memory_order_relaxed)) return;
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    static const char* kTags[] = {"error: ", "warning: ", "", "debug: "};
    // Taken after stamping, so lines from two threads may print slightly out of time order.
    std::lock_guard<std::mutex> lock(gMutex);
    std::fprintf(stdout, "%s.%03dZ %s%s\n", stamp, ms, kTags[static_cast<int>(level)], line.c_str());
    std::fflush(stdout);
}
} // namespace

void RelayLog::setLevel(LogLevel level) { gLevel = static_cast<int>(level); }
LogLevel RelayLog::level() { return static_cast<LogLevel>(gLevel.load()); }
// Exact, case-sensitive match; an unknown name leaves `level` untouched.
bool RelayLog::parseLevel(const std::string& name, LogLevel& level) {
    static const char* kNames[] = {"error", "warn", "info", "debug"};
    for (int i = 0; i < 4; ++i)
        if (name == kNames[i]) {
            level = static_cast<LogLevel>(i);
            return true;
        }
    return false;
}
// Disabling sets info, whatever level was set before.
void RelayLog::setEventsEnabled(bool enabled) { setLevel(enabled ? LogLevel::Debug : LogLevel::Info); }
void RelayLog::error(const std::string& line) { write(LogLevel::Error, line); }
void RelayLog::warn(const std::string& line) { write(LogLevel::Warn, line); }
void RelayLog::info(const std::string& line) { write(LogLevel::Info, line); }
void RelayLog::debug(const std::string& line) { write(LogLevel::Debug, line); }

// A null reason still counts as a drop; silence raises both counters.
void RelayStats::countDrop(const char* why) {
    ++droppedPeers;
    if (why && std::strcmp(why, "silence") == 0) ++droppedSilent;
}

} // namespace relay
