/*
 * Runs frames on a counter of nanoseconds instead of real time. Installing the clock gives the
 * frame clock a source that reads s_clock; a frame then moves that counter, samples the clock and
 * runs either onDisplay or stepFrameWithoutDrawing, so time stands still between frames.
 * runShowUntil chains both kinds of frame, and saveFramePng stores the pixels that readLastFrame
 * fetches.
 */
#include "app/show_driver.h"

#include <GL/gl.h>
#include <IL/il.h>

#include <cstdint>
#include <vector>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/program_state.h"
#include "platform/platform.h"

namespace {

constexpr int64_t kVirtualTicksPerSecond = 1000000000;

struct VirtualClock {
    int64_t ticks = 0;
    int64_t step = 0;
} s_clock;

void advanceVirtualClock() {
    s_clock.ticks += s_clock.step;
}

}  // namespace

void installFixedStepClock(double stepSeconds) {
    s_clock.ticks = 0;
    // Adding 0.5 before the cast rounds to the nearest tick: a step of 1/60 s is 16666666.67 ticks
    // and becomes 16666667.
    s_clock.step = static_cast<int64_t>(stepSeconds * kVirtualTicksPerSecond + 0.5);
    TimeSourceOverride source;
    source.ticks = [] { return s_clock.ticks; };
    source.frequency = kVirtualTicksPerSecond;
    setTimeSourceOverride(source);
}

void setFixedStepSeconds(double stepSeconds) {
    // The ticks counted so far are kept, so time goes on without a jump.
    s_clock.step = static_cast<int64_t>(stepSeconds * kVirtualTicksPerSecond + 0.5);
}

void removeFixedStepClock() {
    clearTimeSourceOverride();
}

double fixedStepClockSeconds() {
    return static_cast<double>(s_clock.ticks) / kVirtualTicksPerSecond;
}

void runFixedStepFrame() {
    advanceVirtualClock();
    sampleFrameClock();
    onDisplay();
}

void skipFixedStepFrame() {
    advanceVirtualClock();
    sampleFrameClock();
    stepFrameWithoutDrawing();
}

void runShowUntil(double showTime, double drawSeconds) {
    const double step = static_cast<double>(s_clock.step) / kVirtualTicksPerSecond;
    // A showStartTime of -0.1 means that the show has not started, so showTime does not count yet.
    auto reached = [showTime] {
        return g_frameTiming.showStartTime != -0.1 && g_frameTiming.showTime >= showTime;
    };
    // With a start at 5, a showTime of 20 and drawSeconds of 1, skipping ends once currentTime
    // reaches 24.
    auto nearEnough = [&] {
        // The show starts one frame after the gate opens; until then count
        // from where it will start.
        const double start = g_frameTiming.showStartTime != -0.1 ? g_frameTiming.showStartTime
                                                                 : kStartGateSeconds + step;
        return g_frameTiming.currentTime + drawSeconds >= start + showTime;
    };
    while (!reached() && !nearEnough()) skipFixedStepFrame();
    while (!reached()) runFixedStepFrame();
}

void readLastFrame(int width, int height, unsigned char* rgb) {
    // The default alignment of 4 would pad a row 801 pixels wide from 2403 to 2404 bytes and
    // overrun a buffer of width * height * 3.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

bool saveFramePng(const std::string& path) {
    const int width = g_window.width;
    const int height = g_window.height;
    if (width <= 0 || height <= 0)
        return false;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    readLastFrame(width, height, rgb.data());

    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // glReadPixels gives the bottom row first, which is DevIL's lower-left origin.
    const bool made = ilTexImage(width, height, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, rgb.data());
    ilEnable(IL_FILE_OVERWRITE);
    const bool saved = made && ilSaveImage(path.c_str());
    ilDeleteImages(1, &image);
    return saved;
}
