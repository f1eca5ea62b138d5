// The relay's log lines: a UTC time stamp, then the text, written whole under one lock.
#include "RelayLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace relay {

namespace {
std::mutex gMutex;
std::atomic<bool> gEvents{true};

void write(const std::string& line) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    std::lock_guard<std::mutex> lock(gMutex);
    std::fprintf(stdout, "%s.%03dZ %s\n", stamp, ms, line.c_str());
    std::fflush(stdout);
}
} // namespace

void RelayLog::setEventsEnabled(bool enabled) { gEvents = enabled; }
void RelayLog::event(const std::string& line) {
    if (gEvents) write(line);
}
void RelayLog::always(const std::string& line) { write(line); }

} // namespace relay
