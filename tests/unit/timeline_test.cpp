// The show's script, driven through the real frame timing at a steady 1/60 s.
// Expected values come from the closed forms of the camera and light paths
// (rates integrated over the windows), not from the code under test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "audio/music_track.h"
#include "audio/show_music.h"
#include "particles/fountains.h"
#include "support/image_fixtures.h"
#include "support/mp3_fixtures.h"

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr double kDeg = M_PI / 180.0;
// On a circle the position is computed from the angle before this frame's
// increment, so it trails the angle by one frame.
constexpr double kLag = kStep;
// Where a window starts by time or by a condition shifts a path by up to a
// frame: a little more than one frame of the fastest motion (4 units and 18
// degrees per second).
constexpr double kPositionTolerance = 0.08;
// One frame covers 4 / 60 = 0.067 units or 18 / 60 = 0.3 degrees, both inside these limits.
constexpr double kAngleTolerance = 0.4;

// In the order of the scenes: garden, island, sphere. Expected::playing and tracks_ use the same
// index.
const char* const kMusicFiles[3] = {
    "Data/Music/Brennock - Opening Theme.mp3",
    "Data/Music/Ostravel - Drift.mp3",
    "Data/Music/Quenmar - Depths.mp3",
};

// ---- closed forms ----------------------------------------------------------

struct Pose {
    double x, y, z, pitch, yaw;
};

struct Point {
    double x, y, z;
};

// Each branch starts where the one before ends, so a changed rate or limit shifts everything after
// it. At t = 3 the second branch gives z = -24 + 4 = -20 with pitch and yaw at -10, which are the
// constants of the third.
Pose gardenCamera(double t) {
    if (t <= 1)
        return {0, -2, -24, 0, 0};
    if (t <= 3) {  // in by 4 units at 2 per second
        const double s = t - 1;
        return {0, -2, -24 + 2 * s, -5 * s, -5 * s};
    }
    if (t <= 10) {  // until the yaw has turned by another 100 degrees
        const double s = t - 3;
        return {-s, -2, -20 + 9.0 / 7 * s, -10 + 10.0 / 7 * s, -10 - 100.0 / 7 * s};
    }
    // The turn ended at x = -7, z = -11, which is this circle at -180 degrees. The yaw needs (400
    // - 110) / 14.5 = 20 s, in which the angle advances 17 * 20 = 340 degrees, to 160.
    if (t <= 30) {  // arc of radius 7 around z = 11 until the yaw reaches -400
        const double s = t - 10;
        const double theta = (-180 + 17 * (s - kLag)) * kDeg;
        return {7 * std::cos(theta), -2, -11 - 7 * std::sin(theta), 0, -110 - 14.5 * s};
    }
    // The end of the arc, taken without the one-frame lag: x is about -6.58 and z about -13.39.
    const double x30 = 7 * std::cos(160 * kDeg);
    const double z30 = -11 - 7 * std::sin(160 * kDeg);
    if (t <= 40) {
        const double s = t - 30;
        return {x30 + 1.25 * s, -2 - 0.15 * s, z30 + 0.96 * s, 1.5 * s, -400 + 9 * s};
    }
    const double x40 = x30 + 12.5;
    const double z40 = z30 + 9.6;
    // The next orbit goes around the origin, so its radius and angle come from the point reached
    // at 40 s, about (5.92, -3.79): radius 7.03, angle -32.6 degrees. The arcsine is enough to
    // find the angle because x is positive here.
    const double r0 = std::hypot(x40, z40);
    const double a0 = std::asin(z40 / r0) / kDeg;
    // About 618.6 degrees at 15.5 per second take 39.9 s, so the orbit stops near 79.9 s and the
    // camera stands still until 81.
    const double endE = 40 + (586 - a0) / 15.5;  // the angle passes 586 before 81 s
    auto orbitE = [&](double s) {
        const double theta = (a0 + 15.5 * (s - kLag)) * kDeg;
        const double r = r0 - 5.8 / 40 * (s - kLag);
        return Pose{r * std::cos(theta), -3.5, r * std::sin(theta), 15, -310 + 15.5 * s};
    };
    if (t <= endE)
        return orbitE(t - 40);
    const Pose e = orbitE(endE - 40);
    if (t <= 81)
        return e;
    // In its 3 s this leg takes y from -3.5 to -4 and pitch from 15 to 22, while the yaw keeps the
    // value the orbit ended with.
    auto backAway = [&](double s) {
        return Pose{e.x - 2.0 / 3 * s, -3.5 - s / 6, e.z - 0.5 * s, 15 + 7.0 / 3 * s, e.yaw};
    };
    if (t <= 84)
        return backAway(t - 81);  // until y passes -4
    // Held from 84 s on, except for the pitch: from 92 s it falls by 50 / 7 per second, from 22 to
    // about -35 at 100 s.
    Pose f = backAway(3);
    if (t > 92)
        f.pitch -= 50.0 / 7 * (t - 92);
    return f;
}

Pose islandCamera(double t) {
    if (t <= 110) {
        const double s = t - 100;
        return {12 + 0.3 * s, -7 + 0.2 * s, -1 - 0.9 * s, -30 + 4.5 * s, 50};
    }
    // The first leg ends at x = 12 + 3 = 15, z = -1 - 9 = -10. The circle around the origin has to
    // pass through that point, which gives a radius of about 18.03 and a start angle of about
    // -33.7 degrees.
    const double radius = std::hypot(15.0, 10.0);
    const double phi0 = std::atan(-10.0 / 15.0) / kDeg;
    auto circle = [&](double s) {
        const double phi = (phi0 - 500.0 / 39 * (s - kLag)) * kDeg;
        return Pose{radius * std::cos(phi), -5 - 3.0 / 39 * s, radius * std::sin(phi),
                    15 + 10.0 / 39 * s, 50 - 490.0 / 39 * s};
    };
    if (t <= 149)
        return circle(t - 110);
    const Pose c = circle(39);
    auto drift = [&](double s) {
        return Pose{c.x + 1.125 * s, c.y, c.z - 0.3125 * s, c.pitch + 0.625 * s, c.yaw + 6.875 * s};
    };
    if (t <= 165)
        return drift(t - 149);
    // The last leg starts from the drift's full 16 s, in which x has gained 18, pitch 10 and yaw
    // 110.
    const Pose d = drift(16);
    const double s = t - 165;
    return {d.x + 0.6 * s, d.y + 0.12 * s, d.z + 0.2 * s, d.pitch - 4 * s, d.yaw - 2.8 * s};
}

// The pieces meet end to end except in z at 150 s, where it goes from 0 to sin 90 = 1. At 119 s,
// for example, both neighbours give (0, 5, -7) apart from the lag.
Point islandLight(double t) {
    if (t <= 119) {  // quarter circle of radius 30 around (0, 35)
        const double psi = -90.0 / 19 * (t - 100 - kLag) * kDeg;
        return {30 * std::cos(psi), 30 * std::sin(psi) + 35, -30 + 23.0 / 19 * (t - 100)};
    }
    if (t <= 150) {  // radius 7 at height 5
        const double chi = (180 + 270.0 / 31 * (t - 119 - kLag)) * kDeg;
        return {7 * std::sin(chi), 5, 7 * std::cos(chi)};
    }
    // 54 * 20 = 1080 degrees are three whole turns, so z is back at 1 at 170 s, where the next
    // piece starts.
    if (t <= 170) {
        const double s = t - 150;
        return {7 - 0.85 * s, 5 + 0.2 * s, std::sin((90 + 54 * (s - kLag)) * kDeg)};
    }
    if (t <= 185) {  // quarter circle of radius 20 around (-10, 29)
        const double chi = (270 - 6 * (t - 170 - kLag)) * kDeg;
        return {20 * std::cos(chi) - 10, 20 * std::sin(chi) + 29, 1 - 2 * (t - 170)};
    }
    return {-30, 29 + 2 * (t - 185), -29};
}

Pose sphereCamera(double t) {
    if (t <= 210) {
        const double s = t - 190;
        // A second row is added to the first for the last 5 s before 210: pitch gains another 4.6
        // * 5 = 23 and yaw loses another 8 * 5 = 40. The sums at 210 s are 18 and 2, where the
        // orbit begins.
        const double late = std::max(0.0, t - 205);
        return {25 - 1.25 * s, 3 - 0.325 * s, -16 + 0.55 * s, -30 + 1.25 * s + 4.6 * late,
                60 - 0.9 * s - 8 * late};
    }
    if (t <= 240) {  // one turn while the radius shrinks from 2.5 to 0
        const double s = t - 210;
        const double theta = (180 + 12 * (s - kLag)) * kDeg;
        const double r = 2.5 - (s - kLag) / 12;
        return {r * std::sin(theta), -3.5, r * std::cos(theta) - 2.5, 18 + 70.0 / 30 * s,
                2 - 12 * s};
    }
    // The centre is at z = -2.6 in this turn and at -2.5 in the ones before and after. The
    // difference of 0.1 is more than kPositionTolerance, so it cannot be dropped.
    if (t <= 260) {  // one turn out to radius 7
        const double s = t - 240;
        const double theta = (540 + 18 * (s - kLag)) * kDeg;
        const double r = 0.35 * (s - kLag);
        return {r * std::sin(theta), -3.5 + 0.125 * s, r * std::cos(theta) - 2.6, 88 - 5 * s,
                -358 - 18 * s};
    }
    const double s = t - 260;
    const double theta = (900 + 18 * (s - kLag)) * kDeg;
    return {7 * std::sin(theta), -1, 7 * std::cos(theta) - 2.5, -12, -718 - 18 * s};
}

// Sinks at 0.6 per second, brakes from y = 4 until the speed is 0.03, then
// creeps down to 2 and stays.
double sphereLightY(double t) {
    // 15 - 4 = 11 units at 0.6 per second take 18.3 s, so braking starts near 208.3 s.
    const double brakeStart = 190 + 11 / 0.6;
    if (t <= brakeStart)
        return 15 - 0.6 * (t - 190);
    // The light sinks at twice a speed that falls from 0.3 by 0.05 per second, hence 0.6 * s -
    // 0.05 * s * s. After 5.4 s it is at about 2.22, and the creep needs another 3.6 s to reach 2.
    const double brakeTime = (0.3 - 0.03) / 0.05;
    if (t <= brakeStart + brakeTime) {
        const double s = t - brakeStart;
        return 4 - 0.6 * s + 0.05 * s * s;
    }
    const double braked = 4 - 0.6 * brakeTime + 0.05 * brakeTime * brakeTime;
    return std::max(2.0, braked - 0.06 * (t - brakeStart - brakeTime));
}

// The state expected at one show time. expectedAt zero-initialises it, so a track it does not name
// is expected to be paused.
struct Expected {
    SceneId sceneMode;
    Pose camera;
    Point light;
    double flash;
    double glowSize;
    bool lightGlowVisible;
    bool blur;
    double blurDecay;
    double particleScale;
    bool playing[3];
    double orbAlpha;
    bool orbVisible, orbGlowVisible;
};

Expected expectedAt(double t) {
    Expected e{};
    // The orb appears when the light, sinking from 15, passes 5.2, at about 206.3 s. At 0.11 per
    // second it is half opaque 4.5 s later, near 210.9 s.
    const double orbStart = 190 + (15 - 5.2) / 0.6;
    const double halfOpaque = orbStart + 0.5 / 0.11;
    e.orbAlpha = std::min(1.0, std::max(0.0, 0.11 * (t - orbStart)));
    e.orbVisible = t > 190 && t > orbStart;
    // From half opaque on the glow shrinks by 0.2 per second from 1.5 to 0.1, which takes 1.4 /
    // 0.2 = 7 s; then it is hidden.
    e.orbGlowVisible = t > 190 && t < halfOpaque + 1.4 / 0.2;
    e.lightGlowVisible = t > 92;
    e.blurDecay = 0.9;
    e.particleScale = t > 81 && t <= 90 ? 0.3 : 1.0;
    // From 90 s the decay needs 0.9 / 0.3 = 3 s to reach 0, which is why the blur goes off at 93
    // s.
    e.blur = t > 81 && t < 93;
    if (t > 90) {
        // Falls by 0.3 per second from 0.9; each time it has reached 0 it
        // takes one frame to be set back. It stays as the garden left it.
        double since = std::min(t, 100.0) - 90;
        while (since > 3 + kStep) since -= 3 + kStep;
        // At the cap of 100 s, 10 s have passed: three rounds of 3.017 s and a rest of 0.95 s. The
        // value kept for the later scenes is therefore 0.9 - 0.285 = 0.615.
        e.blurDecay = 0.9 - 0.3 * std::min(3.0, since);
    }
    if (t <= 100) {
        e.sceneMode = SceneId::kGarden;
        e.camera = gardenCamera(t);
        // The light's upward speed grows by 0.36 per second each second and is 1.5 after 0.5 /
        // 0.12 = 4.17 s, so the straight line that follows has the same slope.
        const double speedUp = 94.5 + 0.5 / 0.12;
        const double y = t <= speedUp
                             ? 3.8 + 0.18 * std::pow(std::max(0.0, t - 94.5), 2)
                             : 3.8 + 0.18 * std::pow(speedUp - 94.5, 2) + 1.5 * (t - speedUp);
        e.light = {0, y, 0};
        e.flash = std::max(0.0, (t - 95) / 5);
        e.glowSize = std::min(0.5, std::max(0.0, 0.1 * (t - 92)));
        e.playing[0] = true;
    } else if (t <= 190) {
        e.sceneMode = SceneId::kIsland;
        e.camera = islandCamera(t);
        e.light = islandLight(t);
        // The garden's flash ends at 1 and the sphere's begins at 1, so this one falls from 1 to 0
        // in 8 s and climbs back during the last 5 s.
        e.flash = t <= 108 ? 1 - 0.125 * (t - 100) : std::max(0.0, (t - 185) / 5);
        e.glowSize = 0.5;
        e.playing[1] = true;
    } else {
        e.sceneMode = SceneId::kMirror;
        e.camera = sphereCamera(t);
        e.light = {0, sphereLightY(t), 2.5};
        e.flash = std::max(0.0, 1 - (t - 190) / 5);
        e.glowSize = t <= halfOpaque ? 1.5 : std::max(0.1, 1.5 - 0.2 * (t - halfOpaque));
        e.playing[2] = true;
    }
    return e;
}

// The start is exclusive and the end inclusive. The intervals do not overlap, so at most one lamp
// is lit at a time.
bool lampExpectedOn(int lamp, double t) {
    const double on[7] = {5, 9.2, 13.4, 17.5, 21.6, 25.8, 30};
    const double off[7] = {6, 10.2, 14.2, 18.5, 22.6, 26.8, 31};
    return t > on[lamp] && t <= off[lamp];
}

// The jets do not start in index order (2, 1, 3, 0, then 6, 5, 7, 4), and none stops again.
bool jetExpectedActive(int jet, double t) {
    const double start[8] = {43.7, 35.8, 33.25, 41.6, 73.5, 66.0, 63.3, 71.5};
    return t > start[jet];
}

// ---- fixture -----------------------------------------------------------------

class TimelineTest : public testing::Test {
  protected:
    void SetUp() override {
        // The tones have to be on disk before the tracks below are made from the same relative
        // paths.
        for (int i = 0; i < 3; ++i) writeToneMp3(kMusicFiles[i], 0.3, 300.0 + 100 * i, 500.0);
        resetProgramState();
        showDirector().reset();
        g_window.fullScreen = false;
        installFixedStepClock(kStep);
        initFrameClock();
        // g_frameTiming is global and outlives a test; equal times of zero keep an earlier test's
        // clock out of the first frame.
        g_frameTiming.currentTime = g_frameTiming.previousTime = 0.0;
        createFountains();
        for (int i = 0; i < 3; ++i) tracks_[i] = std::make_unique<MusicTrack>(kMusicFiles[i]);
        g_musicTracks[0] = tracks_[0].get();
        g_musicTracks[1] = tracks_[1].get();
        g_musicTracks[2] = tracks_[2].get();
        // Play and then pause leaves each track started but silent, so playing() is false until
        // the script resumes one.
        for (auto& track : tracks_) {
            track->play();
            track->togglePause();
        }
    }
    void TearDown() override {
        deleteFountains();
        // The globals borrow the fixture's tracks, so they are cleared before the tracks are
        // destroyed.
        g_musicTracks[0] = g_musicTracks[1] = g_musicTracks[2] = nullptr;
        for (auto& track : tracks_) track.reset();
        removeFixedStepClock();
    }

    // Runs frames (timing and timeline, no drawing) until the show time reaches t.
    void runTo(double t) {
        // A start time of -0.1 marks a show that has not begun, whose time does not count yet. The
        // loop stops at the first frame at or past t, up to one step late, and does nothing if t
        // has already passed, so callers must ask for times in rising order.
        while (g_frameTiming.showStartTime == -0.1 || g_frameTiming.showTime < t)
            skipFixedStepFrame();
    }
    // One timeline call at a chosen show time and frame time.
    void callAt(double t, double dt) {
        // The time picks the windows and dt sets how far things move, so a test can stand right on
        // a window's edge and still take a step large enough to measure.
        g_frameTiming.showTime = t;
        applyShowEvents(showDirector().step(t, dt));
    }
    bool playing(int track) const { return !tracks_[track]->isPaused(); }

    // Declared before tracks_, so it is destroyed after them; as a member it also exists before
    // SetUp writes its files.
    ScratchDataDir scratch_;
    std::unique_ptr<MusicTrack> tracks_[3];
};

}  // namespace

// ---- the whole show ------------------------------------------------------------

TEST_F(TimelineTest, StateFollowsTheScriptThroughTheWholeShow) {
    // The list must rise, since runTo cannot go back. It has one time inside each lamp's interval
    // (5.5, 9.7, 13.8, 18, 22, 26.3 and 30.5) and others between them, so each lamp is seen both
    // on and off.
    const double times[] = {
        0.5,  2,    5.5, 8,    9.7, 10.5, 13.8, 15,   18,    20,  22,    25,   26.3, 29,
        30.5, 32,   35,  38,   45,  55,   60,   65,   75,    78,  80.5,  82.5, 86,   88,
        89.5, 91.5, 94,  94.5, 96,  97.5, 99,   99.9, 101,   105, 109,   115,  125,  140,
        148,  152,  160, 168,  175, 180,  184,  187,  189.5, 192, 200,   207,  209,  212,
        216,  220,  230, 239,  245, 255,  265,  272,  276,   278, 279.9,
    };
    for (double wanted : times) {
        runTo(wanted);
        // The frame can overshoot the wanted time by up to 1/60 s, so the expectation is worked
        // out for the time reached.
        const double t = g_frameTiming.showTime;
        const Expected e = expectedAt(t);
        SCOPED_TRACE(testing::Message() << "show time " << t);
        EXPECT_EQ(showState().sceneMode, e.sceneMode);
        EXPECT_NEAR(showState().cameraX, e.camera.x, kPositionTolerance);
        EXPECT_NEAR(showState().cameraY, e.camera.y, kPositionTolerance);
        EXPECT_NEAR(showState().cameraZ, e.camera.z, kPositionTolerance);
        EXPECT_NEAR(showState().cameraPitch, e.camera.pitch, kAngleTolerance);
        EXPECT_NEAR(showState().cameraYaw, e.camera.yaw, kAngleTolerance);
        EXPECT_EQ(showState().cameraDistance, 0.0f);
        EXPECT_NEAR(showState().lightPosition[0], e.light.x, kPositionTolerance);
        EXPECT_NEAR(showState().lightPosition[1], e.light.y, kPositionTolerance);
        EXPECT_NEAR(showState().lightPosition[2], e.light.z, kPositionTolerance);
        EXPECT_EQ(showState().lightPosition[3], 1.0f);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(showState().flashColor[i], e.flash, 0.01);
        EXPECT_EQ(showState().flashColor[3], 1.0f);
        EXPECT_NEAR(showState().lightGlowSize, e.glowSize, 0.01);
        EXPECT_EQ(showState().lightGlowVisible, e.lightGlowVisible);
        EXPECT_EQ(showState().motionBlur, e.blur);
        EXPECT_NEAR(showState().motionBlurDecay, e.blurDecay, 0.02);
        EXPECT_FLOAT_EQ(showState().particleTimeScale, static_cast<float>(e.particleScale));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(playing(i), e.playing[i]) << "track " << i + 1;
        EXPECT_NEAR(showState().orbAlpha, e.orbAlpha, 0.01);
        EXPECT_EQ(showState().orbVisible, e.orbVisible);
        EXPECT_EQ(showState().orbGlowVisible, e.orbGlowVisible);
        // Fade: in from black over 2.5 s, off, and back to black after 275 s.
        if (t < 2.49) {
            EXPECT_TRUE(showState().fadeEnabled);
            EXPECT_NEAR(showState().fadeLevel, 0.4 * t, 0.01);
        } else if (t <= 275) {
            // The level is full at 1 / 0.4 = 2.5 s and the overlay is cleared by a step that finds
            // it full, hence the small margin after 2.5 s.
            EXPECT_EQ(showState().fadeEnabled, t < 2.55);
            EXPECT_NEAR(showState().fadeLevel, 1.0, 0.01);
        } else {
            EXPECT_TRUE(showState().fadeEnabled);
            EXPECT_NEAR(showState().fadeLevel, 1.0 - (t - 275) / 5, 0.01);
        }
        for (int lamp = 0; lamp < kLampGlowCount; ++lamp) {
            EXPECT_EQ(showState().lampGlowEnabled[lamp], lampExpectedOn(lamp, t))
                << "lamp " << lamp;
        }
        for (int jet = 0; jet < kFountainCount; ++jet) {
            EXPECT_EQ(g_fountains[jet]->active, jetExpectedActive(jet, t)) << "jet " << jet;
        }
        EXPECT_GE(showState().causticFrame, 0.0);
        EXPECT_LE(showState().causticFrame, 31.0);
        // At 60 s the last lower jet has run for 16.3 s, far longer than a particle lives, and the
        // first upper jet is still 3.3 s away, so the counts are steady.
        if (t > 59 && t < 61) {
            // 300 particles a second living 1.6 s: about 480 in each lower jet.
            for (int jet = 0; jet < 4; ++jet) EXPECT_NEAR(g_fountains[jet]->liveCount, 480, 12);
            for (int jet = 4; jet < 8; ++jet) EXPECT_EQ(g_fountains[jet]->liveCount, 0);
        }
        if (t > 77 && t < 79) {
            // 0.9 s of life: about 270 in each upper jet.
            for (int jet = 4; jet < 8; ++jet) EXPECT_NEAR(g_fountains[jet]->liveCount, 270, 8);
        }
    }
}

TEST_F(TimelineTest, CausticsRunAtTwentyFiveFramesAndSlowDownInSlowMotion) {
    struct Case {
        double from;
        double rate;  // frames per second of show time
    } cases[] = {{40, 25}, {83, 7.5}, {92, 25}};
    // Slow motion scales 25 by 0.3 to 7.5. The 60 frames last one second and advance by 25 at
    // most, less than the range of 31, so no more than one wrap fits in.
    for (const Case& c : cases) {
        runTo(c.from);
        double previous = showState().causticFrame;
        int wraps = 0;
        for (int frame = 0; frame < 60; ++frame) {
            skipFixedStepFrame();
            // A drop is how a wrap shows. It has to land on exactly 0 and not on the amount past
            // 31.
            if (showState().causticFrame < previous) {
                ++wraps;
                EXPECT_EQ(showState().causticFrame, 0.0);
                EXPECT_GT(previous + c.rate * kStep, 31.0) << "wrapped only past 31";
            } else {
                EXPECT_NEAR(showState().causticFrame - previous, c.rate * kStep, 1e-3) << c.from;
            }
            previous = showState().causticFrame;
        }
        EXPECT_LE(wraps, 1);
    }
}

TEST_F(TimelineTest, TheShowEndsByItselfWithExitCodeZeroJustAfter280Seconds) {
    // The show ends by leaving the process, so it has to run in a child. The threadsafe style
    // starts the test afresh there, including SetUp.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit([] {
                // Leaving through exit does not destroy the fixture, so the globals and the third
                // track can still be read here. The lambda captures nothing because atexit takes a
                // plain function.
                std::fprintf(stderr, "ended at %.3f in mode %d, third track %s\n",
                             g_frameTiming.showTime, static_cast<int>(showState().sceneMode),
                             g_musicTracks[2]->isPaused() ? "paused" : "playing");
            });
            runTo(400);
        },
        testing::ExitedWithCode(0), "ended at 280\\.0[0-9]* in mode -1, third track paused");
}

// ---- the director's edges ----------------------------------------------------------

TEST_F(TimelineTest, TheFirstCallAtZeroChangesNothingAndTheOpeningFiresOnTheNext) {
    while (g_frameTiming.showStartTime == -0.1) skipFixedStepFrame();
    // The show's first frame has time 0 and the opening needs a later time, so the values below
    // are still those of the reset.
    EXPECT_EQ(g_frameTiming.showTime, 0.0);
    EXPECT_TRUE(showState().showPending);
    EXPECT_FALSE(scenePlays(showState(), SceneId::kGarden));
    EXPECT_EQ(showState().fadeLevel, 0.0f);
    EXPECT_EQ(showState().cameraZ, -24.0f);
    EXPECT_EQ(showState().causticFrame, 0.0);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(playing(i));

    skipFixedStepFrame();
    EXPECT_NEAR(g_frameTiming.showTime, kStep, 1e-4);
    EXPECT_FALSE(showState().showPending);
    EXPECT_TRUE(scenePlays(showState(), SceneId::kGarden));
    EXPECT_TRUE(playing(0));
    EXPECT_FALSE(playing(1));
    EXPECT_NEAR(showState().fadeLevel, 0.4 * kStep, 1e-4)
        << "the garden script runs in the opening call";
    EXPECT_EQ(showState().cameraZ, -24.0f) << "no camera move before 1 s";
}

TEST_F(TimelineTest, ShowTimeHundredExactlyStillRunsTheGarden) {
    runTo(99.5);
    const float pitch = showState().cameraPitch;
    const float flash = showState().flashColor[0];
    // The change to the island needs a time above 100, so the garden takes one more step here: the
    // pitch falls by 0.1 * 50 / 7 = 0.714 and the flash gains 0.02.
    callAt(100.0, 0.1);
    EXPECT_TRUE(scenePlays(showState(), SceneId::kGarden));
    EXPECT_EQ(showState().sceneMode, SceneId::kGarden);
    EXPECT_NEAR(showState().cameraPitch, pitch - 0.1 * 50 / 7, 1e-4);
    EXPECT_NEAR(showState().flashColor[0], flash + 0.1 / 5, 1e-5);
    EXPECT_TRUE(playing(0));
    EXPECT_FALSE(playing(1));
}

TEST_F(TimelineTest, OneCallAt195FromTheGardenRunsBothChangesAndTheSphereScript) {
    runTo(50);
    // Both limits, 100 and 190, are passed at once. The camera is then expected one step from the
    // sphere's own opening values, x at 25 - 0.625 = 24.375, with nothing left over from the
    // garden or the island.
    callAt(195.0, 0.5);
    EXPECT_FALSE(scenePlays(showState(), SceneId::kGarden));
    EXPECT_FALSE(scenePlays(showState(), SceneId::kIsland));
    EXPECT_TRUE(scenePlays(showState(), SceneId::kMirror));
    EXPECT_EQ(showState().sceneMode, SceneId::kMirror);
    EXPECT_FALSE(playing(0));
    EXPECT_FALSE(playing(1));
    EXPECT_TRUE(playing(2));
    // The sphere change, then one sphere step of 0.5 s.
    EXPECT_NEAR(showState().cameraX, 25 - 0.5 * 25 / 20, 1e-5);
    EXPECT_NEAR(showState().cameraY, 3 - 0.5 * 6.5 / 20, 1e-5);
    EXPECT_NEAR(showState().cameraZ, -16 + 0.5 * 11 / 20, 1e-5);
    EXPECT_NEAR(showState().cameraPitch, -30 + 0.5 * 25 / 20, 1e-5);
    EXPECT_NEAR(showState().cameraYaw, 60 - 0.5 * 18 / 20, 1e-5);
    EXPECT_NEAR(showState().lightPosition[1], 15 - 2 * 0.3 * 0.5, 1e-5);
    EXPECT_NEAR(showState().flashColor[0], 1 - 0.5 / 5, 1e-5);
    EXPECT_TRUE(showState().orbGlowVisible);
    EXPECT_FALSE(showState().orbVisible);
    EXPECT_EQ(showState().lightGlowSize, 1.5f);
}

TEST_F(TimelineTest, NothingRunsAfterTheEndChange) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    runTo(1);
    // The last scene is set up by hand instead of playing 280 s. At 1 s the first track plays and
    // the third is paused, so the two toggles swap them.
    showState().showPending = false;
    showState().sceneMode = SceneId::kMirror;
    g_musicTracks[0]->togglePause();
    g_musicTracks[2]->togglePause();
    // A recognisable value: it must still be 5 when the process ends, although the call passes a
    // dt of 0.1 and not 0.
    showState().cameraX = 5.0f;
    EXPECT_EXIT(
        {
            std::atexit([] {
                std::fprintf(stderr, "mode %d sphere %d camera x %.2f third track %s\n",
                             static_cast<int>(showState().sceneMode),
                             scenePlays(showState(), SceneId::kMirror), showState().cameraX,
                             g_musicTracks[2]->isPaused() ? "paused" : "playing");
            });
            callAt(280.01, 0.1);
        },
        testing::ExitedWithCode(0), "mode -1 sphere 0 camera x 5.00 third track paused");
}

// ---- the garden's edges ---------------------------------------------------------------

TEST_F(TimelineTest, GardenCameraHoldsAtOneSecondExactly) {
    runTo(0.5);
    callAt(1.0, 0.1);
    EXPECT_EQ(showState().cameraZ, -24.0f);
    EXPECT_EQ(showState().cameraYaw, 0.0f);
    // All of dt counts once the window is open, even though it opened 0.05 s ago: 2 * 0.1 = 0.2
    // units and 5 * 0.1 = 0.5 degrees.
    callAt(1.05, 0.1);
    EXPECT_NEAR(showState().cameraZ, -24 + 0.2, 1e-5);
    EXPECT_NEAR(showState().cameraYaw, -0.5, 1e-5);
}

TEST_F(TimelineTest, WhenTheTurnEndsByTimeTheLampOrbitStillFollows) {
    runTo(5);  // in the turn toward the lamps
    const float x = showState().cameraX;
    const float yaw = showState().cameraYaw;
    ASSERT_GT(yaw, -110.0f);
    // At 5 s x is about -2, not the -7 of a finished turn, so the orbit has to start from where
    // the camera is. The position uses the angle before its step of 1.7 degrees, which is why x
    // stays put.
    callAt(11.5, 0.1);  // a long pause of the frames: the turn's time is over
    EXPECT_NEAR(showState().timelinePath.orbitAngle, -180 + 17 * 0.1, 1e-6);
    EXPECT_NEAR(showState().cameraYaw, yaw - 14.5 * 0.1, 1e-4);
    EXPECT_NEAR(showState().cameraX, x, 1e-4)
        << "placed on the orbit at -180 degrees: where the turn left it";
}

TEST_F(TimelineTest, ALongFrameLeavesNoLampOn) {
    runTo(4);
    callAt(12.0, 0.1);  // lamps 0 and 1 were both missed
    for (int lamp = 0; lamp < kLampGlowCount; ++lamp)
        EXPECT_FALSE(showState().lampGlowEnabled[lamp]);
    // This is inside lamp 2's interval of 13.4 to 14.2 s, so the two skipped lamps must not hold
    // up the next one.
    callAt(13.5, 0.1);
    EXPECT_TRUE(showState().lampGlowEnabled[2]);
}

TEST_F(TimelineTest, TheFadeStepOnlyClearsTheOverlayOnceTheLevelIsFull) {
    runTo(1);
    // At 1 s the level would be about 0.4. Filling it early shows that the level and not the time
    // ends the fade: a normal step would add 0.4 * 0.1 = 0.04.
    showState().fadeLevel = 1.0f;
    callAt(1.5, 0.1);
    EXPECT_EQ(showState().fadeLevel, 1.0f);
    EXPECT_FALSE(showState().fadeEnabled);
    callAt(1.6, 0.1);
    EXPECT_EQ(showState().fadeLevel, 1.0f);
}

TEST_F(TimelineTest, CausticFrameThirtyOneStaysAndAnythingAboveStartsOver) {
    // A dt of 0.0625 adds 0.0625 * 25 = 1.5625 frames. These numbers are exact in binary, so the
    // results can be compared without a tolerance.
    struct Case {
        double before, dt, after;
    } cases[] = {
        {29.4375, 0.0625, 31.0},  // lands on 31 exactly
        {30.5, 0.0625, 0.0},      // 32.0625 starts over at 0, not at 1.0625
        {31.0, 0.0, 31.0},
        {10.0, 0.0625, 11.5625},
    };
    runTo(2);
    for (const Case& c : cases) {
        showState().causticFrame = c.before;
        callAt(2.0, c.dt);
        EXPECT_EQ(showState().causticFrame, c.after) << c.before << " + " << c.dt;
    }
}

TEST_F(TimelineTest, SlowMotionKeepsTheBlurOnAndTheFadeOutSwitchesItOff) {
    runTo(85);
    EXPECT_TRUE(showState().motionBlur);
    showState().motionBlur = false;  // the viewer presses b
    skipFixedStepFrame();
    EXPECT_TRUE(showState().motionBlur) << "switched back on in the next frame";

    showState().motionBlurDecay = 0.9f;
    callAt(90.5, 0.1);
    EXPECT_NEAR(showState().motionBlurDecay, 0.87f, 1e-6);
    EXPECT_TRUE(showState().motionBlur);
    EXPECT_EQ(showState().particleTimeScale, 1.0f);
    // The decay is tested before it is lowered: 0.01 - 0.03 falls below 0, yet the blur goes off
    // in the call after that, which also puts 0.9 back.
    showState().motionBlurDecay = 0.01f;
    callAt(90.6, 0.1);
    EXPECT_TRUE(showState().motionBlur) << "still above 0 when tested";
    EXPECT_LE(showState().motionBlurDecay, 0.0f);
    callAt(90.7, 0.1);
    EXPECT_FALSE(showState().motionBlur);
    EXPECT_EQ(showState().motionBlurDecay, 0.9f);
}

// ---- the island's edges ------------------------------------------------------------------

TEST_F(TimelineTest, IslandWindowEdges) {
    runTo(107.9);
    const float flash = showState().flashColor[0];
    // 0.125 per second for 0.1 s is 0.0125. The same dt just past 108 changes nothing, so the
    // limit itself still belongs to the window.
    callAt(108.0, 0.1);
    EXPECT_NEAR(showState().flashColor[0], flash - 0.0125, 1e-5) << "at 108 the flash still fades";
    callAt(108.05, 0.1);
    EXPECT_NEAR(showState().flashColor[0], flash - 0.0125, 1e-5) << "after 108 it holds";

    runTo(109.95);
    const float x = showState().cameraX;
    callAt(110.0, 0.1);
    EXPECT_NEAR(showState().cameraX, x + 0.03, 1e-5)
        << "at 110 the first row still moves the camera";
    // Radius and angle are read before the next call, because that call places the camera from the
    // angle as it is now and advances it afterwards.
    const double radius = showState().timelinePath.islandCameraRadius;
    const double angle = showState().timelinePath.islandCameraAngle * kDeg;
    callAt(110.05, 0.1);
    EXPECT_NEAR(showState().cameraX, std::cos(angle) * radius, 1e-3)
        << "then it is placed on its circle";
    EXPECT_NEAR(showState().cameraZ, std::sin(angle) * radius, 1e-3);

    runTo(149.95);
    callAt(150.0, 0.1);
    // The call at 150 leaves the angle at 90 for the weave, which uses it before its own first
    // increment.
    EXPECT_EQ(showState().timelinePath.orbitAngle, 90.0);
    callAt(150.05, 0.1);
    EXPECT_NEAR(showState().lightPosition[2], 1.0, 1e-6) << "the weave starts at sin 90 = 1";
}

// ---- the sphere's edges --------------------------------------------------------------------

TEST_F(TimelineTest, SphereApproachRowsAndTheOrbitStart) {
    runTo(209.9);
    const float pitch = showState().cameraPitch;
    const float yaw = showState().cameraYaw;
    callAt(210.0, 0.1);
    // The 20 s row adds 0.125 and the 5 s row 0.46, so 0.585 in one call.
    EXPECT_NEAR(showState().cameraPitch, pitch + 0.1 * 25 / 20 + 0.1 * 23 / 5, 1e-4) << "both rows";
    EXPECT_NEAR(showState().cameraYaw, yaw - 0.1 * 18 / 20 - 0.1 * 40 / 5, 1e-4);
    const double x = showState().cameraX;
    const double z = showState().cameraZ;
    // x is near 0 and z near -5, so the arctangent is close to 0 and the added 180 puts the start
    // on the negative z side. The radius is measured from z = -2.5 and so comes to about 2.5.
    EXPECT_NEAR(showState().timelinePath.orbitAngle, std::atan(x / z) / kDeg + 180, 1e-3);
    EXPECT_NEAR(showState().timelinePath.orbitRadius, std::hypot(x, z + 2.5), 1e-4);
    EXPECT_NEAR(showState().timelinePath.orbitRadius, 2.5, 0.05);
    const float pitchAt210 = showState().cameraPitch;
    callAt(210.05, 0.1);
    EXPECT_NEAR(showState().cameraPitch, pitchAt210 + 0.1 * 70 / 30, 1e-4)
        << "only the orbit row now";
}

TEST_F(TimelineTest, TheOrbAppearsBelow5Point2AndTheLightSettlesAtTwo) {
    runTo(191);
    // Height and speed are set by hand to stand just above the limit: 2 * 0.3 * 0.01 = 0.006 takes
    // 5.203 to 5.197.
    showState().lightPosition[1] = 5.203f;
    showState().lightSpeed = 0.3f;
    callAt(199.0, 0.01);  // sinks by 0.006, below 5.2
    EXPECT_TRUE(showState().orbVisible);
    EXPECT_NEAR(showState().orbAlpha, 0.0011, 1e-6) << "grows in the same call";
    EXPECT_TRUE(showState().orbGlowVisible) << "the glow stays while the orb is under half opaque";
    EXPECT_EQ(showState().lightGlowSize, 1.5f);

    // A light at 2 or higher sinks, so one step of 0.006 goes through, to 1.994, and the next call
    // leaves it there.
    showState().lightPosition[1] = 2.0f;
    showState().lightSpeed = 0.03f;
    callAt(220.0, 0.1);
    EXPECT_NEAR(showState().lightPosition[1], 2.0 - 2 * 0.03 * 0.1, 1e-6)
        << "exactly 2 still sinks once";
    const float settled = showState().lightPosition[1];
    callAt(220.1, 0.1);
    EXPECT_EQ(showState().lightPosition[1], settled);
}

TEST_F(TimelineTest, TheSceneScriptsReachTheirLandmarks) {
    // Each landmark: show time, a value read after the frame there, and the
    // value the garden, island and sphere scripts bring it to there, within
    // a tolerance.
    struct Case {
        double t;
        const char* what;
        // A plain function pointer is enough because the lambdas read global state and capture
        // nothing. The eye entries turn the camera's sign, so an x of -7 is read as 7.
        double (*read)();
        double about;
        double within;
    } cases[] = {
        {10.0, "eye x at the lamp orbit", [] { return double(-showState().cameraX); }, 7, 0.05},
        {10.0, "eye y", [] { return double(-showState().cameraY); }, 2, 0.01},
        {10.0, "eye z", [] { return double(-showState().cameraZ); }, 11, 0.05},
        {40.1, "fountain orbit radius at its start",
         [] { return showState().timelinePath.orbitRadius; }, 7.1, 0.1},
        {79.8, "fountain orbit radius at its end",
         [] { return showState().timelinePath.orbitRadius; }, 1.3, 0.1},
        {110.0, "island camera x before the circle", [] { return double(showState().cameraX); }, 15,
         0.02},
        {110.0, "island camera z before the circle", [] { return double(showState().cameraZ); },
         -10, 0.02},
        {112.0, "island camera circle radius",
         [] { return showState().timelinePath.islandCameraRadius; }, 18, 0.1},
        {119.0, "island light y after the swoop",
         [] { return double(showState().lightPosition[1]); }, 5, 0.05},
        {119.0, "island light z after the swoop",
         [] { return double(showState().lightPosition[2]); }, -7, 0.05},
        {210.0, "sphere camera x at the orbit start", [] { return double(showState().cameraX); }, 0,
         0.05},
        {210.0, "sphere camera y", [] { return double(showState().cameraY); }, -3.5, 0.02},
        {210.0, "sphere camera z", [] { return double(showState().cameraZ); }, -5, 0.05},
        {240.0, "pitch over the orb", [] { return double(showState().cameraPitch); }, 88, 0.3},
        {260.0, "pitch after the spiral out", [] { return double(showState().cameraPitch); }, -12,
         0.3},
        {260.0, "radius after the spiral out", [] { return showState().timelinePath.orbitRadius; },
         7, 0.05},
        {217.5, "light settled", [] { return double(showState().lightPosition[1]); }, 2, 0.01},
        {216.0, "orb opaque", [] { return double(showState().orbAlpha); }, 1, 0.01},
    };
    // The table is grouped by subject, with 217.5 ahead of 216, while runTo can only go forward.
    // Rows with equal times read the same frame, so their order among themselves does not matter.
    std::sort(std::begin(cases), std::end(cases),
              [](const Case& a, const Case& b) { return a.t < b.t; });
    for (const Case& c : cases) {
        runTo(c.t);
        EXPECT_NEAR(c.read(), c.about, c.within) << c.what << " at " << g_frameTiming.showTime;
    }
}
