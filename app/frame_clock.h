// The show's single clock and the per-frame timing with its start gate.
#pragma once

#include <cstdint>

struct FrameClock {
    int64_t frequency = 0;                // ticks per second of the time source
    float resolution = 0.0f;              // seconds per tick
    bool usesPerformanceCounter = false;  // high-resolution counter in use
    int64_t counterStart = 0;             // counter value at start
    uint32_t millisecondStart = 0;        // millisecond timer at start
};

// Seconds the clock must have run before the show starts.
constexpr double kStartGateSeconds = 7.0;

void initFrameClock();
// Milliseconds since initFrameClock.
float frameClockMilliseconds();
// Stores dt as the newest of the 20 frame times and returns their mean; the
// first call (history still at its initial 0.1) fills the whole history.
double smoothFrameTime(double dt);
// GLUT idle callback: samples the clock and asks for a redisplay.
void onIdle();
// Samples the clock without asking for a redisplay (the idle step minus GLUT).
void sampleFrameClock();
// Once per displayed frame: frame time, 20-frame mean, start gate, show time,
// then the timeline step.
void updateFrameTiming();
