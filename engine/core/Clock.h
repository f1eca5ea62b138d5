// The one clock of the process: frame time, wall-clock seconds and the local time of day.
#pragma once

#include <cstdint>

namespace eng {

// Real on the desktop, virtual in headless runs and tests (advanced only by advance()).
// Game code asks this clock for every time it needs; it never calls time() or gettimeofday().
class Clock {
public:
    struct TimeOfDay {
        int year, month, day; // month 1-12
        int hour, minute, second;
        int weekday; // 0 Sunday .. 6 Saturday
    };

    // The process-wide clock (starts real).
    static Clock& shared();

    // Switches to a virtual clock whose wall time starts at `epochSeconds`.
    void useVirtual(double epochSeconds);
    // Switches back to the real clock.
    void useReal();
    bool isVirtual() const { return virtual_; }

    // Moves virtual time forward by `seconds` (ignored by the real clock).
    void advance(double seconds);

    // Monotonic seconds since the clock was set up; for measuring intervals (button guard).
    double monotonicSeconds() const;
    // Wall-clock seconds since the Unix epoch, with fractions.
    double epochSeconds() const;
    // Whole seconds since the Unix epoch (what the stored time stamps hold).
    int64_t epochSecondsInt() const { return static_cast<int64_t>(epochSeconds()); }
    // The local time of day of epochSeconds().
    TimeOfDay timeOfDay() const;

private:
    bool virtual_ = false;
    double virtualEpoch_ = 0;   // wall seconds at virtual start
    double virtualElapsed_ = 0; // seconds advanced since
    double realStart_ = 0;      // steady clock reading when created
};

} // namespace eng
