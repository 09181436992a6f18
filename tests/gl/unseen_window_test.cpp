// The idle turn of a window that is not drawn (GLUT calls no display callback
// for a window another covers whole) steps the script itself, so that the
// music switches on time; a window that is drawn, however slowly, is never
// taken for one that is not. The clock is a counter the test moves between
// the callbacks, as the real clock moves between GLUT's calls.
#ifdef FOUNTAIN_GENERATED_DATA_PARENT

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "audio/music_track.h"
#include "audio/show_music.h"
#include "platform/platform.h"
#include "support/generated_show.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kTicksPerSecond = 1000000000;
constexpr double kIdleTurnSeconds = 0.001;  // idle turns come far faster than frames
// The clock gives single-precision milliseconds: near 100 s, steps of 8 us.
constexpr double kClockTolerance = 2e-5;

int64_t s_ticks = 0;

// Takes the clock over from the fixed-step driver where it stands.
void takeClockOver() {
    s_ticks = std::llround(fixedStepClockSeconds() * kTicksPerSecond);
    TimeSourceOverride source;
    source.ticks = [] { return s_ticks; };
    source.frequency = kTicksPerSecond;
    setTimeSourceOverride(source);
}

void advanceClock(double seconds) {
    s_ticks += std::llround(seconds * kTicksPerSecond);
}

}  // namespace

TEST(UnseenWindow, IdleTurnsStepTheScriptOfAWindowThatIsNotDrawn) {
    if (!fs::exists(fs::path(FOUNTAIN_GENERATED_DATA_PARENT) / "Data"))
        GTEST_SKIP() << "generated Data/ missing";
    GeneratedShow show(FOUNTAIN_GENERATED_DATA_PARENT, 1.0 / 60);
    ASSERT_TRUE(show.started());
    runShowUntil(99.0, 0.1);
    ASSERT_TRUE(scenePlays(showState(), SceneId::kGarden));
    takeClockOver();
    advanceClock(kIdleTurnSeconds);
    onIdle();
    onDisplay();

    // From here on nothing is drawn: only idle turns.
    const double lastFrame = g_frameTiming.showTime;
    const double lastSeen = g_frameTiming.currentTime + kIdleTurnSeconds;
    int steps = 0;
    double previousStep = lastFrame;
    double islandAt = -1.0;
    double islandStep = 0.0;
    while (g_frameTiming.currentTime < lastSeen + 2.0) {
        advanceClock(kIdleTurnSeconds);
        const double showTimeBefore = g_frameTiming.showTime;
        onIdle();
        if (g_frameTiming.showTime == showTimeBefore)
            continue;
        ++steps;
        EXPECT_GE(g_frameTiming.currentTime - lastSeen, kUnseenWindowSeconds - kClockTolerance)
            << "a step " << g_frameTiming.currentTime - lastSeen << " s after the last frame";
        if (steps > 1) {
            EXPECT_GE(g_frameTiming.showTime - previousStep, kUndrawnStepSeconds - kClockTolerance);
            EXPECT_LE(g_frameTiming.showTime - previousStep,
                      kUndrawnStepSeconds + kIdleTurnSeconds + kClockTolerance);
        }
        // Each step's frame time spans from the step before it.
        EXPECT_NEAR(g_frameTiming.frameTimeHistory[0], g_frameTiming.showTime - previousStep,
                    kClockTolerance);
        if (scenePlays(showState(), SceneId::kIsland) && islandAt < 0.0) {
            islandAt = g_frameTiming.showTime;
            islandStep = g_frameTiming.showTime - previousStep;
        }
        previousStep = g_frameTiming.showTime;
    }
    EXPECT_GT(steps, 50);
    ASSERT_GT(islandAt, 0.0) << "the script never reached the island";
    EXPECT_GT(islandAt, 100.0);
    EXPECT_LE(islandAt - islandStep, 100.0);
    EXPECT_EQ(showState().sceneMode, SceneId::kIsland);
    EXPECT_TRUE(g_musicTracks[0]->isPaused());
    EXPECT_FALSE(g_musicTracks[1]->isPaused());
    // The script stands where the clock is, a step at most behind it.
    const double clockShowTime = g_frameTiming.currentTime - g_frameTiming.showStartTime;
    EXPECT_GE(clockShowTime, g_frameTiming.showTime);
    EXPECT_LE(clockShowTime - g_frameTiming.showTime,
              kUndrawnStepSeconds + kIdleTurnSeconds + kClockTolerance);

    // Shown again right after an idle turn that stepped, the frame counts the
    // time since that step, not the step's time once more.
    advanceClock(kUndrawnStepSeconds + kIdleTurnSeconds);
    const double beforeTurn = g_frameTiming.showTime;
    onIdle();
    ASSERT_GT(g_frameTiming.showTime, beforeTurn) << "the idle turn did not step";
    const double stepped = g_frameTiming.showTime;
    onDisplay();
    EXPECT_NEAR(g_frameTiming.frameTimeHistory[0], g_frameTiming.showTime - stepped,
                kClockTolerance);
    // And the next frames follow on as a drawn window's do.
    advanceClock(kIdleTurnSeconds);
    onIdle();
    EXPECT_EQ(g_frameTiming.showTime, stepped) << "an idle turn after a frame stepped the script";
    onDisplay();
    EXPECT_NEAR(g_frameTiming.showTime - stepped, kIdleTurnSeconds, kClockTolerance);
}

TEST(UnseenWindow, AWindowDrawnSlowlyTakesNoStepBetweenItsFrames) {
    if (!fs::exists(fs::path(FOUNTAIN_GENERATED_DATA_PARENT) / "Data"))
        GTEST_SKIP() << "generated Data/ missing";
    GeneratedShow show(FOUNTAIN_GENERATED_DATA_PARENT, 1.0 / 60);
    ASSERT_TRUE(show.started());
    runShowUntil(20.0, 0.1);
    takeClockOver();

    // Each frame takes longer to draw than a window that is not drawn waits:
    // the clock moves on while onDisplay runs, before the idle turn after it.
    constexpr double kFrameSeconds = 2 * kUnseenWindowSeconds;
    constexpr int kFrames = 20;
    const double start = g_frameTiming.showTime;
    for (int i = 0; i < kFrames; ++i) {
        advanceClock(kFrameSeconds);
        const double before = g_frameTiming.showTime;
        onIdle();
        EXPECT_EQ(g_frameTiming.showTime, before)
            << "an idle turn stepped the script after frame " << i;
        onDisplay();
    }
    // One step per frame, each a whole frame time long.
    EXPECT_NEAR(g_frameTiming.showTime - start, kFrames * kFrameSeconds, kClockTolerance);
    for (double entry : g_frameTiming.frameTimeHistory)
        EXPECT_NEAR(entry, kFrameSeconds, kClockTolerance);
}

#endif  // FOUNTAIN_GENERATED_DATA_PARENT
