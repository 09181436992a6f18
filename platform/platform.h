// The thin layer over the operating system: the clock's time sources, the
// modal notices of the loaders and the allocator's policy. Everything is
// called on the GLUT thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// ---- time sources --------------------------------------------------------

// Ticks per second of the high-resolution counter; false when there is none.
bool queryPerformanceFrequency(int64_t* frequency);
// Current value of the high-resolution counter; false when it cannot be read.
bool queryPerformanceCounter(int64_t* counter);
// The millisecond timer; it wraps after 2^32 ms.
uint32_t millisecondTimer();

// A replacement time source for tests and tools (the show never installs one).
// It reports a tick count at the given frequency; the millisecond timer is
// derived from it as well. Pass an empty function to go back to the real clock.
struct TimeSourceOverride {
    std::function<int64_t()> ticks;  // current tick count
    int64_t frequency = 0;           // ticks per second; 0 = no performance counter
};
void setTimeSourceOverride(const TimeSourceOverride& source);
void clearTimeSourceOverride();

// ---- modal notices ---------------------------------------------------------

// Shows a modal message box with one OK button and no owner window, and waits
// until it is dismissed. The caption and text are always echoed to stderr, so
// a notice is never lost where no box can be shown.
void showNotice(const std::string& text, const std::string& caption);

// Tests can take the notices instead of showing them.
using NoticeRecorder = std::function<void(const std::string& text, const std::string& caption)>;
void setNoticeRecorder(NoticeRecorder recorder);
