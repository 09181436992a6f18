/*
 * Drives the frame clock, the frame-time smoothing and the start of the show with made-up times,
 * so nothing here waits for real time. Ticks from a replaced time source become milliseconds, the
 * idle sample stores them as seconds in g_frameTiming, and the timing step works out the show time
 * from there. All of that state is global, so the fixture resets it around each test. A time
 * source has to be set before initFrameClock, which takes the frequency from it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/frame_clock.h"
#include "app/program_state.h"
#include "audio/music_track.h"
#include "audio/show_music.h"
#include "particles/fountains.h"
#include "platform/platform.h"
#include "support/image_fixtures.h"
#include "support/mp3_fixtures.h"

namespace {

class FrameTiming : public ::testing::Test {
  protected:
    void SetUp() override { resetProgramState(); }
    // The replaced time sources refer to a local variable of the test body, which is gone by now,
    // so the override must not outlive the test.
    void TearDown() override {
        clearTimeSourceOverride();
        resetProgramState();
    }

    // One frame at clock time `seconds`: the idle sample, then the timing step.
    void frameAt(double seconds) {
        // The old time has to be saved before it is overwritten, or both times would be equal.
        g_frameTiming.previousTime = g_frameTiming.currentTime;
        g_frameTiming.currentTime = seconds;
        updateFrameTiming();
    }
};

TEST_F(FrameTiming, FirstFrameFillsTheHistoryAndASteadyRateIsExactAtOnce) {
    EXPECT_DOUBLE_EQ(smoothFrameTime(0.0), 0.0) << "a first frame with dt 0 gives 0";
    for (double entry : g_frameTiming.frameTimeHistory) EXPECT_EQ(entry, 0.0);
    // The next frame's dt enters with weight 1/20.
    EXPECT_NEAR(smoothFrameTime(0.04), 0.04 / 20, 1e-15);

    // Makes the next call a first frame again; otherwise the zeros and the 0.04 would still be in
    // the history.
    resetProgramState();
    for (int frame = 0; frame < 50; ++frame) {
        EXPECT_NEAR(smoothFrameTime(1.0 / 60), 1.0 / 60, 1e-15) << "frame " << frame;
    }
}

TEST_F(FrameTiming, TwoSecondSpikeRaisesTheMeanForExactlyTwentyFrames) {
    const double t = 1.0 / 60;
    for (int frame = 0; frame < 30; ++frame) smoothFrameTime(t);
    // Nineteen entries of t and one of 2 s: (19t + 2) / 20, about 0.116 s for t = 1/60.
    const double raised = t + (2.0 - t) / 20;
    EXPECT_NEAR(smoothFrameTime(2.0), raised, 1e-12);
    // The spike's own call was the first of the twenty raised frames, so nineteen remain; the call
    // after them pushes it out.
    for (int frame = 1; frame < 20; ++frame) {
        EXPECT_NEAR(smoothFrameTime(t), raised, 1e-12) << "frame " << frame << " after the spike";
    }
    EXPECT_NEAR(smoothFrameTime(t), t, 1e-12) << "the spike has left the history";
}

TEST_F(FrameTiming, GateOpensAfterSevenSecondsAndShowTimeStartsOneFrameLater) {
    // The first show frames run the timeline: the opening starts track 1 and
    // the garden script drives the jets.
    ScratchDataDir scratch;
    createFountains();
    writeToneMp3("Data/Music/tone.mp3", 0.5, 440.0, 660.0);
    // Declared after scratch, so the tracks are destroyed before the folder their file lies in.
    // The global array gets plain pointers and owns nothing.
    std::unique_ptr<MusicTrack> tracks[3];
    for (auto& track : tracks) {
        track = std::make_unique<MusicTrack>("Data/Music/tone.mp3");
        track->play();
        track->togglePause();
    }
    g_musicTracks[0] = tracks[0].get();
    g_musicTracks[1] = tracks[1].get();
    g_musicTracks[2] = tracks[2].get();

    frameAt(6.9);
    EXPECT_FALSE(showState().showStarted);
    // The start time keeps its initial -0.1 until the gate opens.
    EXPECT_EQ(g_frameTiming.showStartTime, -0.1);
    frameAt(7.0);
    EXPECT_FALSE(showState().showStarted) << "the gate needs more than 7 s";

    frameAt(7.02);
    EXPECT_TRUE(showState().showStarted);
    EXPECT_EQ(g_frameTiming.showStartTime, 7.02);
    EXPECT_EQ(g_frameTiming.showTime, 0.0) << "the first frame of the show is at show time 0";

    frameAt(7.05);
    EXPECT_NEAR(g_frameTiming.showTime, 0.03, 1e-12);
    EXPECT_TRUE(showState().showStarted);
    deleteFountains();
    resetProgramState();  // drops the pointers before the tracks go
}

TEST_F(FrameTiming, ClockReportsMillisecondsFromEitherTimeSource) {
    int64_t ticks = 5000;
    TimeSourceOverride source;
    source.ticks = [&ticks] { return ticks; };

    // A high-resolution source of 10 MHz.
    source.frequency = 10000000;
    setTimeSourceOverride(source);
    initFrameClock();
    EXPECT_TRUE(g_frameTiming.frameClock.usesPerformanceCounter);
    EXPECT_EQ(g_frameTiming.frameClock.frequency, 10000000);
    EXPECT_FLOAT_EQ(g_frameTiming.frameClock.resolution, 1e-7f);
    // Time counts from initFrameClock, not from tick 0: 12345678 ticks at 10 MHz are 1234.5678 ms,
    // and the initial 5000 drop out.
    ticks += 12345678;  // 1.2345678 s later
    EXPECT_NEAR(frameClockMilliseconds(), 1234.5678f, 0.01f);

    // No high-resolution counter: the millisecond timer in whole milliseconds.
    source.frequency = 0;
    ticks = 1000;
    setTimeSourceOverride(source);
    initFrameClock();
    EXPECT_FALSE(g_frameTiming.frameClock.usesPerformanceCounter);
    EXPECT_EQ(g_frameTiming.frameClock.frequency, 1000);
    EXPECT_FLOAT_EQ(g_frameTiming.frameClock.resolution, 0.001f);
    ticks += 2500;
    EXPECT_FLOAT_EQ(frameClockMilliseconds(), 2500.0f);
}

TEST_F(FrameTiming, MillisecondTimerWrapStillGivesTheElapsedTime) {
    // Adding 1000 gives 0x1000002E8, whose low 32 bits are 744. The 256 ms before the wrap and the
    // 744 after it must add up to 1000.
    int64_t ticks = 0xFFFFFF00LL;  // 256 ms before the 32-bit timer wraps
    TimeSourceOverride source;
    source.ticks = [&ticks] { return ticks; };
    source.frequency = 0;
    setTimeSourceOverride(source);
    initFrameClock();
    ticks += 1000;
    EXPECT_FLOAT_EQ(frameClockMilliseconds(), 1000.0f);
}

TEST_F(FrameTiming, IdleSampleUsesTheSinglePrecisionMillisecondFactor) {
    int64_t ticks = 0;
    TimeSourceOverride source;
    source.ticks = [&ticks] { return ticks; };
    source.frequency = 1000000000;
    setTimeSourceOverride(source);
    initFrameClock();
    ticks = 1500000000;
    sampleFrameClock();
    // As a double, 0.001f is slightly more than 0.001, so the result is about 1.50000007 and not
    // 1.5. The exact comparison would fail with a double factor.
    EXPECT_EQ(g_frameTiming.currentTime, 1500.0 * static_cast<double>(0.001f));
    EXPECT_EQ(g_frameTiming.previousTime, 0.0);
}

}  // namespace
