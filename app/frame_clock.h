// The show's single clock and the per-frame timing with its start gate.
#pragma once

#include <cstdint>

#include "timeline/show_events.h"

struct FrameClock {
    int64_t frequency = 0;                // ticks per second of the time source
    float resolution = 0.0f;              // seconds per tick
    bool usesPerformanceCounter = false;  // high-resolution counter in use
    int64_t counterStart = 0;             // counter value at start
    uint32_t millisecondStart = 0;        // millisecond timer at start
};

// Seconds the clock must have run before the show starts.
constexpr double kStartGateSeconds = 7.0;

// GLUT calls no display callback for a window that another covers whole, and
// the script is stepped in the frames. An idle turn that finds no frame drawn
// for kUnseenWindowSeconds (a window that shows is drawn far more often, on
// any machine) steps the script itself, without drawing, every
// kUndrawnStepSeconds, so that the music switches and the show ends on time.
constexpr double kUnseenWindowSeconds = 0.25;
constexpr double kUndrawnStepSeconds = 1.0 / 60.0;

// What the idle turn keeps to tell a window that is drawn from one that is not.
struct UnseenWindowWatch {
    // A frame was drawn since the last idle turn; onDisplay sets it. True at
    // the start, so that the first idle turn starts the count.
    bool frameDrawn = true;
    double lastSeenTime = 0.0;  // seconds, the sample of the first idle turn after it
    double lastStepTime = 0.0;  // seconds, currentTime of the last frame timing step
};

// The show's clock as the frames sample it.
struct FrameTiming {
    FrameClock frameClock;      // started by initScene
    double currentTime = 0.0;   // seconds, latest clock sample; onIdle
    double previousTime = 0.0;  // seconds, previous sample, or the last step's; onIdle
    // Seconds, newest first; updateFrameTiming. 0.1 until the first frame.
    double frameTimeHistory[20] = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1,
                                   0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
    double showStartTime = -0.1;  // seconds; -0.1 until the show starts
    double showTime = 0.0;        // seconds since the show started; updateFrameTiming
    // Frames drawn against idle turns, which tell a window that is not drawn;
    // onDisplay and onIdle.
    UnseenWindowWatch unseenWindow;
};

void initFrameClock();
// Milliseconds since initFrameClock.
float frameClockMilliseconds();
// Stores dt as the newest of the 20 frame times and returns their mean; the
// first call (history still at its initial 0.1) fills the whole history.
double smoothFrameTime(double dt);
// GLUT idle callback: samples the clock and asks for a redisplay; when no
// frame has been drawn for kUnseenWindowSeconds, it also steps the frame
// without drawing (stepFrameWithoutDrawing).
void onIdle();
// Samples the clock without asking for a redisplay (the idle step minus GLUT).
void sampleFrameClock();
// Once per displayed frame (or step of a frame that is not drawn): frame time,
// 20-frame mean, start gate, show time, then the director's step. Returns the
// step's events, none while the gate is closed.
const ShowEvents& updateFrameTiming();
