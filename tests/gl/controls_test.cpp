/*
 * Calls the keyboard and reshape callbacks directly, without a GLUT event loop, and checks what
 * they leave in program state, GL state and the window's pixels. The fixture resets state and view
 * around each test, so the toggles start off and nothing leaks into the next test. The blur tests
 * clear the window to known greys, so one pixel tells which frame the accumulation holds.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "app/program_state.h"
#include "effects/motion_blur.h"
#include "scenes/island/island_state.h"
#include "support/gl_context.h"

namespace {

class Controls : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        resetTestView();
    }
    void TearDown() override {
        resetProgramState();
        resetTestView();
    }
};

void clearTo(float grey) {
    glClearColor(grey, grey, grey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Projection entries of gluPerspective: [0] = f / aspect, [5] = f.
double projectedAspect() {
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    return projection[5] / projection[0];
}

TEST_F(Controls, BSeedsTheAccumulationFromTheCurrentFrameAndBAgainSwitchesOff) {
    clearTo(0.8f);
    onKeyboard('b', 0, 0);
    ASSERT_TRUE(showState().motionBlur);
    // With a decay of 1 the accumulation returns only what was seeded.
    clearTo(0.0f);
    accumulateMotionBlur(1.0f, 0.0f);
    // 0.8 of 255 is 204. The window was black by then, so this grey can only come from the seed.
    EXPECT_NEAR(readPixel(400, 300)[0], 204, 2) << "the seed is the frame of the key press";

    onKeyboard('b', 0, 0);
    EXPECT_FALSE(showState().motionBlur);
}

TEST_F(Controls, VFlipsTheVolumesAndOtherKeysDoNothing) {
    onKeyboard('v', 0, 0);
    EXPECT_TRUE(islandShadows().showShadowVolumes);
    // The capitals show that the keys are case-sensitive. Volumes are on and blur is off here, so
    // a stray toggle of either shows.
    for (unsigned char key : {'B', 'V', 'x', ' ', '\r', '1'}) {
        onKeyboard(key, 17, 23);
        EXPECT_TRUE(islandShadows().showShadowVolumes) << "key " << int(key);
        EXPECT_FALSE(showState().motionBlur) << "key " << int(key);
    }
    onKeyboard('v', 0, 0);
    EXPECT_FALSE(islandShadows().showShadowVolumes);
}

TEST_F(Controls, EscapeExitsWithCodeZeroAndRunsTheExitHandlerOnce) {
    // A forked child would share the parent's GL threads; re-run the binary instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is anchored at both ends, so a second handler run or the "not reached" line
    // would fail it.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handler ran\n", stderr); });
            onKeyboard(27, 0, 0);
            std::fputs("not reached\n", stderr);
        },
        ::testing::ExitedWithCode(0), "^exit handler ran\n$");
}

TEST_F(Controls, ReshapeSetsViewportAndAspectAlsoForZeroHeight) {
    struct Case {
        int width, height;
        // For 640x0 the projection takes the height as 1, giving 640 / 1, while the stored height
        // and the viewport keep 0.
        double aspect;
    } cases[] = {{800, 600, 800.0 / 600}, {640, 0, 640.0}, {300, 500, 0.6}};
    for (const Case& c : cases) {
        onReshape(c.width, c.height);
        EXPECT_EQ(g_window.width, c.width);
        EXPECT_EQ(g_window.height, c.height);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
        EXPECT_NEAR(projectedAspect(), c.aspect, 1e-6 * c.aspect) << c.width << "x" << c.height;
        GLdouble projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        // f is the cotangent of half the 45 degree field of view, about 2.414.
        EXPECT_NEAR(projection[5], 1.0 / std::tan(22.5 * M_PI / 180), 1e-6) << "45 degrees";
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
}

TEST_F(Controls, ReshapeWithBlurOnClearsTheAccumulationToBlack) {
    clearTo(1.0f);
    onKeyboard('b', 0, 0);
    onReshape(kTestWidth, kTestHeight);
    clearTo(0.5f);
    accumulateMotionBlur(1.0f, 0.0f);
    // The white seed would read 255 here and the current grey about 128, so 0 shows that the
    // reshape cleared the accumulation.
    EXPECT_EQ(readPixel(10, 10)[0], 0) << "the picture builds up again from black";
}

}  // namespace
