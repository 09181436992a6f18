// Runs the real frame code on a virtual clock, for tests and tools: frame n
// is at n * step on any machine. The show itself never uses this.
#pragma once

#include <string>

// Replaces the clock's time source by a virtual one that only moves when the
// driver advances it. Call before initScene (which starts the clock).
void installFixedStepClock(double stepSeconds);
// Changes the step of the installed virtual clock from the next frame on.
void setFixedStepSeconds(double stepSeconds);
// Puts the real time source back.
void removeFixedStepClock();

// Virtual seconds since the time source was installed.
double fixedStepClockSeconds();

// Advances the virtual clock by one step and draws one frame (the idle turn
// followed by onDisplay).
void runFixedStepFrame();
// Advances the virtual clock by one step and runs the frame's steps without
// drawing (stepFrameWithoutDrawing): the frame timing and the timeline.
void skipFixedStepFrame();

// Brings the show to the frame at which g_frameTiming.showTime first reaches showTime:
// frames are skipped up to drawSeconds before it and drawn from there, so
// motion-blur trails and the previous frame's cube maps are what they would be.
void runShowUntil(double showTime, double drawSeconds = 1.0);

// Writes the frame last drawn by runFixedStepFrame as PNG.
bool saveFramePng(const std::string& path);
// Reads the frame last drawn as RGB rows, bottom row first.
// NOTE: it reads the back buffer after the swap. Mesa's software rasterizer
// keeps the back buffer through a swap, while the front buffer of a window
// that the event loop never mapped reads as black.
void readLastFrame(int width, int height, unsigned char* rgb);
