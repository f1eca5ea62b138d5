// The one clock of the process: frame time, wall-clock seconds and the local time of day.
#include "core/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace eng {
namespace {
// The steady clock's starting point is arbitrary, so a reading means something only as a
// difference from another one.
double steadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
double systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
} // namespace

Clock& Clock::shared() {
    // Built once, on the first call, so real monotonic time counts from first use.
    static Clock clock = [] {
        Clock c;
        c.realStart_ = steadyNow();
        return c;
    }();
    return clock;
}

// Calling this again restarts the elapsed time, so monotonicSeconds() drops back to 0.
void Clock::useVirtual(double epochSeconds) {
    virtual_ = true;
    virtualEpoch_ = epochSeconds;
    virtualElapsed_ = 0;
}

void Clock::useReal() { virtual_ = false; }

void Clock::advance(double seconds) {
    // Zero and negative steps are ignored, so advancing cannot move virtual time backwards.
    if (virtual_ && seconds > 0) virtualElapsed_ += seconds;
}

double Clock::monotonicSeconds() const { return virtual_ ? virtualElapsed_ : steadyNow() - realStart_; }

double Clock::epochSeconds() const { return virtual_ ? virtualEpoch_ + virtualElapsed_ : systemNow(); }

Clock::TimeOfDay Clock::timeOfDay() const {
    // Floor, not truncation, keeps times before the epoch in the right second: -0.5 becomes -1.
    std::time_t t = static_cast<std::time_t>(std::floor(epochSeconds()));
    std::tm tm{};
    localtime_r(&t, &tm);
    return TimeOfDay{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

} // namespace eng
