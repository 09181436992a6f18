#include "app/frame_clock.h"

#include <GL/freeglut.h>

#include "app/app.h"
#include "app/program_state.h"
#include "platform/platform.h"

namespace {

constexpr int kHistoryLength = 20;

}  // namespace

// The first frame fills the whole history so a steady rate is exact from the start.
double smoothFrameTime(double dt) {
    if (g_frameTiming.frameTimeHistory[0] == 0.1) {
        for (double& entry : g_frameTiming.frameTimeHistory) entry = dt;
        return dt;
    }
    for (int i = kHistoryLength - 1; i > 0; --i)
        g_frameTiming.frameTimeHistory[i] = g_frameTiming.frameTimeHistory[i - 1];
    g_frameTiming.frameTimeHistory[0] = dt;
    double mean = 0.0;
    for (double entry : g_frameTiming.frameTimeHistory) mean += entry / kHistoryLength;
    return mean;
}

void initFrameClock() {
    g_frameTiming.frameClock = FrameClock{};
    int64_t frequency = 0;
    int64_t counter = 0;
    if (queryPerformanceFrequency(&frequency) && queryPerformanceCounter(&counter)) {
        g_frameTiming.frameClock.frequency = frequency;
        g_frameTiming.frameClock.counterStart = counter;
        g_frameTiming.frameClock.usesPerformanceCounter = true;
        g_frameTiming.frameClock.resolution =
            static_cast<float>(1.0 / static_cast<double>(frequency));
        return;
    }
    g_frameTiming.frameClock.usesPerformanceCounter = false;
    g_frameTiming.frameClock.millisecondStart = millisecondTimer();
    g_frameTiming.frameClock.resolution = 0.001f;
    g_frameTiming.frameClock.frequency = 1000;
}

float frameClockMilliseconds() {
    if (g_frameTiming.frameClock.usesPerformanceCounter) {
        int64_t counter = 0;
        queryPerformanceCounter(&counter);
        const double elapsed = static_cast<double>(counter - g_frameTiming.frameClock.counterStart);
        return static_cast<float>(elapsed * g_frameTiming.frameClock.resolution * 1000.0);
    }
    const uint32_t elapsed = millisecondTimer() - g_frameTiming.frameClock.millisecondStart;
    return static_cast<float>(static_cast<double>(elapsed) * g_frameTiming.frameClock.resolution *
                              1000.0);
}

void sampleFrameClock() {
    g_frameTiming.previousTime = g_frameTiming.currentTime;
    g_frameTiming.currentTime =
        static_cast<double>(frameClockMilliseconds()) * static_cast<double>(0.001f);
}

void onIdle() {
    sampleFrameClock();
    UnseenWindowWatch& watch = g_frameTiming.unseenWindow;
    if (watch.frameDrawn) {
        watch.frameDrawn = false;
        watch.lastSeenTime = g_frameTiming.currentTime;
    } else if (g_frameTiming.currentTime - watch.lastSeenTime >= kUnseenWindowSeconds) {
        // No frame for a while (the window is covered, say). Idle turns come
        // far faster than frames, so the next frame time, drawn or not, spans
        // from the last step rather than from the last turn.
        g_frameTiming.previousTime = watch.lastStepTime;
        if (g_frameTiming.currentTime - watch.lastStepTime >= kUndrawnStepSeconds) {
            stepFrameWithoutDrawing();
            // The step has counted the time up to this sample: a frame drawn
            // right after it (the window shows again) starts from there.
            g_frameTiming.previousTime = g_frameTiming.currentTime;
        }
    }
    glutPostRedisplay();
}

const ShowEvents& updateFrameTiming() {
    static const ShowEvents kNothing;
    g_frameTiming.unseenWindow.lastStepTime = g_frameTiming.currentTime;
    const double dt = g_frameTiming.currentTime - g_frameTiming.previousTime;
    const double smoothedFrameTime = smoothFrameTime(dt);

    ShowState& show = showState();
    if (g_frameTiming.currentTime > kStartGateSeconds) {
        show.showStarted = true;
    } else if (!show.showStarted) {
        return kNothing;
    }

    if (g_frameTiming.showStartTime == -0.1) {
        g_frameTiming.showStartTime = g_frameTiming.currentTime;
    } else {
        g_frameTiming.showTime = g_frameTiming.currentTime - g_frameTiming.showStartTime;
    }
    return showDirector().step(g_frameTiming.showTime, smoothedFrameTime);
}
