/*
 * Answers each clock query from an installed override when its tick function is set, otherwise
 * from the system's monotonic clock, whose counter runs in nanoseconds.
 */
#include <time.h>

#include "platform/platform.h"

namespace {

// Built on the first call, so it is ready even during static initialization elsewhere.
TimeSourceOverride& timeSourceOverride() {
    static TimeSourceOverride value;
    return value;
}

bool haveOverride() {
    return static_cast<bool>(timeSourceOverride().ticks);
}

bool readMonotonic(int64_t* nanoseconds) {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    *nanoseconds = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return true;
}

}  // namespace

bool queryPerformanceFrequency(int64_t* frequency) {
    if (haveOverride()) {
        if (timeSourceOverride().frequency <= 0)
            return false;
        *frequency = timeSourceOverride().frequency;
        return true;
    }
    // Only success matters here; the reading is discarded.
    int64_t probe = 0;
    if (!readMonotonic(&probe))
        return false;
    *frequency = 1000000000;
    return true;
}

bool queryPerformanceCounter(int64_t* counter) {
    if (haveOverride()) {
        *counter = timeSourceOverride().ticks();
        return timeSourceOverride().frequency > 0;
    }
    return readMonotonic(counter);
}

uint32_t millisecondTimer() {
    if (haveOverride()) {
        const int64_t ticks = timeSourceOverride().ticks();
        // Without a frequency, ticks count as milliseconds.
        const int64_t frequency =
            timeSourceOverride().frequency > 0 ? timeSourceOverride().frequency : 1000;
        // Multiplying first keeps the parts of a second: 2500 ticks at 1000000 per second give 2;
        // the cast wraps modulo 2^32.
        return static_cast<uint32_t>(ticks * 1000 / frequency);
    }
    timespec now{};
    // The coarse clock is cheaper but advances in steps, so it can lag the counter.
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<uint32_t>(static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

void setTimeSourceOverride(const TimeSourceOverride& source) {
    timeSourceOverride() = source;
}

void clearTimeSourceOverride() {
    timeSourceOverride() = TimeSourceOverride{};
}
