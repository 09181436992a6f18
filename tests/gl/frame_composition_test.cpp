/*
 * Runs whole frames with no scene timeline and checks what the frame skeleton itself decides: the
 * sky box set, light 0's position, the fade and the motion blur trail. Each test writes its inputs
 * through showState(), calls the fixture's frame() to run one fixed step and fetch the picture as
 * RGB bytes, then compares a few pixels with the fixture colour of the sky's back face. The
 * program state and the clock outlive a test, so the fixture sets them up before each one and
 * resets them after it.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "effects/motion_blur.h"
#include "support/gl_context.h"
#include "support/image_fixtures.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

// Frames before the start gate, so only the frame skeleton runs: the
// timeline is not called and the test sets the state it reads.
class FrameComposition : public ::testing::Test {
  protected:
    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans both
    // the writing and the loading of the textures.
    ScratchDataDir scratch_;

    void SetUp() override {
        resetProgramState();
        resetTestView();
        // The fixtures must be written before the sky box textures are loaded.
        writeTextureFixtures();
        loadSkyboxTextures();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_LIGHT0);
        installFixedStepClock(1.0 / 60);
        initFrameClock();
    }
    void TearDown() override {
        removeFixedStepClock();
        resetProgramState();
        resetTestView();
    }

    std::vector<unsigned char> frame() {
        runFixedStepFrame();
        std::vector<unsigned char> rgb(static_cast<size_t>(kTestWidth) * kTestHeight * 3);
        readLastFrame(kTestWidth, kTestHeight, rgb.data());
        return rgb;
    }
};

int maxChannel(const std::vector<unsigned char>& rgb) {
    int most = 0;
    for (unsigned char value : rgb) most = std::max<int>(most, value);
    return most;
}

// The camera at rest looks down -z, at the back face of the sky box.
std::array<int, 3> centre(const std::vector<unsigned char>& rgb) {
    // Three bytes a pixel, row by row: in a picture 4 wide, pixel (1, 2) would start at byte (2 *
    // 4 + 1) * 3 = 27.
    const size_t at = (static_cast<size_t>(kTestHeight / 2) * kTestWidth + kTestWidth / 2) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

std::array<int, 3> pixelAt(const std::vector<unsigned char>& rgb, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * kTestWidth + x) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

// Failures are reported from in here, so a caller that loops sets a SCOPED_TRACE to name its case.
void expectNear(const std::array<int, 3>& seen, const Rgb& expected, int tolerance) {
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_NEAR(seen[channel], expected[channel], tolerance) << "channel " << channel;
    }
}

TEST_F(FrameComposition, BeforeTheGateTheFrameIsBlack) {
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(maxChannel(frame()), 0) << "frame " << i;
    }
    EXPECT_FALSE(showState().showStarted);
}

TEST_F(FrameComposition, SkyBoxSetFollowsTheSceneAndOtherModesDrawSetTwo) {
    showState().fadeLevel = 1.0f;
    struct Case {
        SceneId mode;
        int set;
    } cases[] = {{SceneId::kGarden, 0},
                 {SceneId::kIsland, 1},
                 {SceneId::kMirror, 2},
                 {SceneId::kNone, 2},
                 {static_cast<SceneId>(7), 2}};
    for (const Case& c : cases) {
        showState().sceneMode = c.mode;
        const auto rgb = frame();
        EXPECT_EQ(g_world.skyboxSet, c.set) << "mode " << static_cast<int>(c.mode);
        // Near a corner: the mirror scene's orb covers the centre.
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode));
        expectNear(pixelAt(rgb, kTestWidth / 8, kTestHeight / 8),
                   skyboxFixtureColour(c.set, kSkyBack), 12);
    }
    showState().sceneMode = SceneId::kNone;
    frame();
    // With no scene the light stays at a fixed point; w = 1 makes it positional rather than
    // directional.
    const float* light0 = frameLight0Position(showState());
    EXPECT_FLOAT_EQ(light0[0], 0.0f);
    EXPECT_FLOAT_EQ(light0[1], 15.0f);
    EXPECT_FLOAT_EQ(light0[2], 5.0f);
    EXPECT_FLOAT_EQ(light0[3], 1.0f);
}

TEST_F(FrameComposition, FadeMultipliesTheFinishedFrame) {
    showState().sceneMode = SceneId::kNone;
    const Rgb full = skyboxFixtureColour(2, kSkyBack);
    for (float level : {1.0f, 0.5f, 0.25f}) {
        showState().fadeLevel = level;
        const auto seen = centre(frame());
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(seen[channel], full[channel] * level, 2) << "level " << level;
        }
    }
    // A level of 0 would turn the frame black if it were still applied, so the full colour shows
    // that the switch overrides the level.
    showState().fadeEnabled = false;
    showState().fadeLevel = 0.0f;
    expectNear(centre(frame()), full, 2);
}

TEST_F(FrameComposition, MotionBlurTrailFallsByTheDecayEveryFrame) {
    showState().sceneMode = SceneId::kNone;
    showState().fadeLevel = 1.0f;
    frame();
    // Seed the accumulation with the bright frame, then show black frames.
    resetMotionBlur();
    showState().motionBlur = true;

    // The channel the face's colour has most of: one it lacks reads 0 whatever
    // the blur does.
    const Rgb face = skyboxFixtureColour(2, kSkyBack);
    const size_t channel =
        static_cast<size_t>(std::max_element(face.begin(), face.end()) - face.begin());
    // Black frames add no light of their own, so what is read is the trail alone: a channel of 200
    // would go 180, 162, 145.8, 131.2.
    showState().fadeLevel = 0.0f;
    double expected = face[channel];
    for (int i = 1; i <= 4; ++i) {
        expected *= 0.9;
        EXPECT_NEAR(centre(frame())[channel], expected, 3) << "black frame " << i;
    }
}

}  // namespace
