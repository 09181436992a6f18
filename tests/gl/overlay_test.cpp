/*
 * Clears the back buffer to a known colour, blends drawScreenOverlay over it and reads pixels back
 * to check the arithmetic. The caller chooses the blend function and enables blending before the
 * call, so the same overlay serves as a flash or a fade. The first test also checks the GL state
 * left afterwards.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/program_state.h"
#include "effects/effects.h"
#include "support/gl_context.h"
#include "world/world_state.h"

namespace {

void fillWith(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void expectMatrixEquals(GLenum which, const GLfloat* expected) {
    GLfloat now[16];
    glGetFloatv(which, now);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(now[i], expected[i]) << "element " << i;
}

}  // namespace

TEST(ScreenOverlay, HalvesEveryPixelWhateverTheMatricesAndRestoresThem) {
    resetTestView();
    // A moved and rotated modelview: a quad drawn through it would miss some of the pixels sampled
    // below.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3, -2, -40);
    glRotatef(33, 1, 1, 0);
    GLfloat modelview[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);

    fillWith(1.0f, 1.0f, 1.0f);
    // Off beforehand, so the check at the end shows that the overlay itself turns it on.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Result = source + destination * source alpha: 0 + 255 * 0.5 = 127.5, hence 128 give or take
    // 1.
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    const float half[4] = {0, 0, 0, 0.5f};
    drawScreenOverlay(half);
    glDisable(GL_BLEND);

    // The four corners and the middle of an 800 x 600 window.
    for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}, {0, 599}, {799, 0}}) {
        auto pixel = readPixel(x, y);
        for (int channel : pixel) EXPECT_NEAR(channel, 128, 1) << x << "," << y;
    }
    expectMatrixEquals(GL_MODELVIEW_MATRIX, modelview);
    expectMatrixEquals(GL_PROJECTION_MATRIX, projection);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "depth test must be on after the overlay";
    // Lighting must follow the world's setting, not its state before the call.
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), g_world.useLighting ? GL_TRUE : GL_FALSE);
}

TEST(ScreenOverlay, AdditiveBlackAddsNothingAndFadeScales) {
    resetTestView();
    struct Case {
        GLenum source, destination;
        float rgba[4];
        int expected;
    } cases[] = {
        {GL_ONE, GL_ONE, {0, 0, 0, 1}, 100},           // flash of black
        {GL_ONE, GL_ONE, {0.2f, 0.2f, 0.2f, 1}, 151},  // flash adds 51
        {GL_ONE, GL_SRC_ALPHA, {0, 0, 0, 0}, 0},       // fade fully out
        {GL_ONE, GL_SRC_ALPHA, {0, 0, 0, 1}, 100},     // fade fully in
    };
    for (const Case& c : cases) {
        // Cleared anew for each case, so blends don't add up; 100 + 0.2 * 255 gives 151.
        fillWith(100 / 255.0f, 100 / 255.0f, 100 / 255.0f);
        glEnable(GL_BLEND);
        glBlendFunc(c.source, c.destination);
        drawScreenOverlay(c.rgba);
        glDisable(GL_BLEND);
        auto pixel = readPixel(123, 456);
        EXPECT_NEAR(pixel[0], c.expected, 1) << "alpha " << c.rgba[3] << " red " << c.rgba[0];
    }
}
