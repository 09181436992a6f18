/*
 * Draws glow sprites over a flat grey frame and checks the pixels read back: their brightness
 * against a bilinear model of the glow table, their look under rotated views, their width at two
 * sizes, and the GL state left after a draw. Each test begins with prepareGlowTest, which clears
 * the frame, then sets its own matrices, draws, reads back and ends with restoreGlowTest. A test
 * that skipped the clear would measure glow left by an earlier draw, since the sprite adds to what
 * is there.
 */
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/program_state.h"
#include "effects/effects.h"
#include "support/gl_context.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

// Above zero, so that a sprite that darkened the frame would show; on black the loss would be
// clamped away.
constexpr int kBackground = 40;

void prepareGlowTest() {
    resetTestView();
    if (g_textures.glowTexture == 0)
        createGlowTexture();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    const float grey = kBackground / 255.0f;
    glClearColor(grey, grey, grey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Undoes only the clear colour and the depth test; blending stays off, and matrices stay as the
// test left them.
void restoreGlowTest() {
    glClearColor(0, 0, 0, 0.5f);
    glEnable(GL_DEPTH_TEST);
}

// The glow table sampled as the texture unit does: bilinear, clamped, 0..1.
double glowLuminance(double s, double t) {
    auto texel = [](int x, int y) {
        if (x < 0 || y < 0 || x > 15 || y > 15)
            return 0.0;  // border colour is black
        return glowSpriteTable[y * 16 + x] / 255.0;
    };
    // Texel centres lie at (i + 0.5) / 16, hence the half-texel shift: s = 0.5 gives x = 7.5, an
    // equal mix of texels 7 and 8.
    const double x = s * 16 - 0.5, y = t * 16 - 0.5;
    // floor, not a plain cast, which would round towards zero: s = 0.01 gives x = -0.34, which
    // must start at border texel -1 with fx = 0.66.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    return texel(x0, y0) * (1 - fx) * (1 - fy) + texel(x0 + 1, y0) * fx * (1 - fy) +
           texel(x0, y0 + 1) * (1 - fx) * fy + texel(x0 + 1, y0 + 1) * fx * fy;
}

// Largest difference in a single channel. b must be at least as long as a; the bytes promote to
// int, so the subtraction cannot wrap.
int maxDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

}  // namespace

// Under an identity modelview and an orthographic view of 200 pixels per
// unit, the square from (-1, -1) to (1, 1) covers pixels 200..600 by 100..500
// and every pixel gains the square of the sampled luminance.
TEST(GlowSprite, AddsTheSquaredLuminanceOverTheUnitSquare) {
    prepareGlowTest();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -1.5, 1.5, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float origin[3] = {0, 0, 0};
    drawGlowSprite(origin, 1.0f);

    std::vector<unsigned char> frame = readBackBuffer();
    int worst = 0, brightened = 0, darkened = 0;
    for (int y = 0; y < kTestHeight; ++y) {
        for (int x = 0; x < kTestWidth; ++x) {
            // Sampled at pixel centres: x = 200 gives s = 0.00125, just inside the square, and x =
            // 199 gives -0.00125, just outside.
            const double s = (x + 0.5 - 200) / 400.0, t = (y + 0.5 - 100) / 400.0;
            double expected = kBackground;
            if (s > 0 && s < 1 && t > 0 && t < 1) {
                const double l = glowLuminance(s, t);
                // A luminance of 0.5 adds 63.75 to the background; above about 0.92 the sum passes
                // 255 and is clamped, as the frame buffer does.
                expected = std::min(255.0, kBackground + 255.0 * l * l);
            }
            for (int c = 0; c < 3; ++c) {
                const int got = frame[(static_cast<size_t>(y) * kTestWidth + x) * 3 + c];
                // The cast drops the fraction, so the limit of 3 below accepts any difference
                // under 4.
                worst = std::max(worst, static_cast<int>(std::fabs(got - expected)));
                if (got > kBackground)
                    ++brightened;
                if (got < kBackground)
                    ++darkened;
            }
        }
    }
    EXPECT_LE(worst, 3) << "pixels differ from background + luminance squared";
    // brightened counts channels, hence the factor 3: 60000 pixels of the square's 160000.
    EXPECT_GT(brightened, 3 * 60000) << "the glow must cover a large round area";
    EXPECT_EQ(darkened, 0) << "a glow only brightens";
    auto centre = readPixel(400, 300);
    EXPECT_GE(centre[0], 250);
    // Round: the square's corners and its edge midpoints add nothing, while
    // points at equal distance on the axis and on the diagonal match.
    for (auto [x, y] :
         {std::pair{205, 105}, {595, 495}, {205, 495}, {595, 105}, {400, 103}, {203, 300}}) {
        EXPECT_EQ(readPixel(x, y)[1], kBackground) << x << "," << y;
    }
    const int onAxis = readPixel(400 + 70, 300)[0];
    // 49 pixels along both axes is a distance of 69.3, close to the 70 on the axis.
    const int onDiagonal = readPixel(400 + 49, 300 + 49)[0];
    EXPECT_GT(onAxis, kBackground + 20);
    EXPECT_NEAR(onDiagonal, onAxis, 0.25 * (onAxis - kBackground));
    saveBackBufferPng("glow_sprite_unit_square.png");
    restoreGlowTest();
}

// The square always faces the eye: whatever the rotation, a glow at a point
// the view maps to the same eye position looks exactly the same.
TEST(GlowSprite, FacesTheCameraUnderRotatedViews) {
    struct View {
        float angle, x, y, z;
    } views[] = {{0, 0, 1, 0},   {90, 0, 1, 0}, {90, 1, 0, 0},
                 {180, 0, 1, 0}, {33, 1, 1, 0}, {-127, 0.3f, -1, 2}};
    const float inFront[3] = {0.4f, -0.3f, -6.0f};  // eye coordinates
    std::vector<unsigned char> reference;
    for (const View& view : views) {
        prepareGlowTest();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Translating before rotating keeps the sprite's origin at inFront for every angle; the
        // other order would swing it around the eye.
        glTranslatef(inFront[0], inFront[1], inFront[2]);
        glRotatef(view.angle, view.x, view.y, view.z);
        drawGlowSprite(std::vector<float>{0, 0, 0}.data(), 0.8f);
        std::vector<unsigned char> frame = readBackBuffer();
        // The first view has angle 0, so the unrotated sprite becomes the reference for the rest.
        if (reference.empty()) {
            reference = frame;
            int lit = 0;
            for (unsigned char v : frame) lit += v > kBackground + 10;
            EXPECT_GT(lit, 3 * 5000) << "the reference glow must be visible";
            continue;
        }
        EXPECT_LE(maxDifference(frame, reference), 2) << "rotation " << view.angle;
    }
    // A position off the origin moves with the view: rotated 90 degrees about
    // y, the point (6, 0, 0) lies straight ahead at distance 6.
    prepareGlowTest();
    glLoadIdentity();
    glRotatef(90, 0, 1, 0);
    const float ahead[3] = {6, 0, 0};
    drawGlowSprite(ahead, 1.0f);
    EXPECT_GE(readPixel(400, 300)[0], 250);
    EXPECT_EQ(readPixel(100, 300)[0], kBackground);
    restoreGlowTest();
}

TEST(GlowSprite, SizeZeroChangesNoPixel) {
    prepareGlowTest();
    glLoadIdentity();
    glTranslatef(0, 0, -5);
    const std::vector<unsigned char> before = readBackBuffer();
    const float origin[3] = {0, 0, 0};
    drawGlowSprite(origin, 0.0f);
    EXPECT_EQ(maxDifference(readBackBuffer(), before), 0);
    restoreGlowTest();
}

TEST(GlowSprite, WidthFollowsTheSize) {
    // Counts lit pixels along row 300, through the sprite's centre. Clearing on each call keeps
    // the first sprite out of the second count, and the fixed distance of 10 makes width on screen
    // proportional to size.
    auto litWidth = [](float size) {
        prepareGlowTest();
        glLoadIdentity();
        glTranslatef(0, 0, -10);
        const float origin[3] = {0, 0, 0};
        drawGlowSprite(origin, size);
        int lit = 0;
        for (int x = 0; x < kTestWidth; ++x) lit += readPixel(x, 300)[0] > kBackground;
        return lit;
    };
    const int one = litWidth(1.0f), two = litWidth(2.0f);
    EXPECT_GT(one, 40);
    EXPECT_NEAR(two, 2 * one, 0.1 * one);
    restoreGlowTest();
}

TEST(GlowSprite, LeavesBlendAndTextureOffColourWhiteAndLightingAsConfigured) {
    prepareGlowTest();
    glLoadIdentity();
    glTranslatef(0, 0, -5);
    // Blend, texture and colour start opposite to what is expected afterwards, so the checks pass
    // only if the draw itself changes them.
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
    const float origin[3] = {0, 0, 0};
    drawGlowSprite(origin, 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), g_world.useLighting ? GL_TRUE : GL_FALSE);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), g_textures.glowTexture);
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(colour[i], 1.0f);
    // The draw may have left lighting on, and restoreGlowTest does not touch it.
    glDisable(GL_LIGHTING);
    restoreGlowTest();
}
