// Jet particles drawn as billboards: whatever the view rotation, a particle
// is a square facing the viewer.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "particles/particle_system.h"
#include "support/gl_context.h"

namespace {

// Draws a single particle through the fountain's own render call, reads the window back and judges
// the picture by its pixels. One test turns the view and measures the bounding box of the lit
// pixels; the other samples the centre pixel while height, fade and draw mode change. Both reuse
// one fountain across their cases, so each case first resets the view and clears the window.
struct Box {
    // Starts inside out so that the first lit pixel sets all four edges; with nothing lit the
    // width comes out as -kTestWidth and the size checks fail.
    int left = kTestWidth, right = -1, bottom = kTestHeight, top = -1;
    int lit = 0;
};

Box litPixels(const std::vector<unsigned char>& rgb) {
    Box box;
    for (int y = 0; y < kTestHeight; ++y) {
        for (int x = 0; x < kTestWidth; ++x) {
            const unsigned char* p = &rgb[(static_cast<size_t>(y) * kTestWidth + x) * 3];
            // Red alone decides, which suffices for a white particle on black.
            if (p[0] < 128)
                continue;
            ++box.lit;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.bottom = std::min(box.bottom, y);
            box.top = std::max(box.top, y);
        }
    }
    return box;
}

void clearToBlack() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}

// One live particle of half-size 0.5 at the world origin.
void placeOneParticle(ParticleFountain& jet) {
    jet.activate();
    // ASSERT_EQ returns from the enclosing function, so this helper has to be void.
    ASSERT_EQ(jet.emit(1.5f), 1);
    Particle& particle = jet.particles[0];
    particle.position = {0, 0, 0};
    particle.size = 0.5f;
}

}  // namespace

TEST(ParticleBillboards, FaceTheViewerUnderAnyViewRotation) {
    // Half-size 0.5 at distance 5 with a 45-degree field over 600 pixels.
    const double halfPixels = 0.5 / 5.0 * 300.0 / std::tan(22.5 * M_PI / 180.0);
    struct Case {
        float degrees, ax, ay, az;
    } cases[] = {{0, 0, 1, 0}, {60, 0, 1, 0}, {75, 1, 0, 0}, {45, 1, 1, 0}, {120, 0.3f, 1, 0.2f}};
    ParticleFountain jet(4, 10.0f, {0, 0, 0}, {0, 0, 0}, 1, -100.0f);
    placeOneParticle(jet);
    for (const Case& c : cases) {
        resetTestView();
        clearToBlack();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Issued before the rotation, so the world turns about its own origin and the particle
        // stays 5 units ahead at the window's centre.
        glTranslatef(0, 0, -5);
        glRotatef(c.degrees, c.ax, c.ay, c.az);
        jet.render(false);
        if (c.degrees == 120)
            saveBackBufferPng("/tmp/particle_billboard_120.png");
        const Box box = litPixels(readBackBuffer());
        // Both edge columns are lit, hence the + 1.
        const double width = box.right - box.left + 1;
        const double height = box.top - box.bottom + 1;
        // halfPixels is about 72.4, so a side is about 145 pixels.
        EXPECT_NEAR(width, 2 * halfPixels, 3) << c.degrees << " degrees";
        EXPECT_NEAR(height, 2 * halfPixels, 3) << c.degrees << " degrees";
        // A square standing on its corner would fill only half of its bounding box.
        EXPECT_NEAR(box.lit, width * height, 0.03 * width * height) << "a filled square";
        EXPECT_NEAR((box.left + box.right) / 2.0, 399.5, 2);
        EXPECT_NEAR((box.bottom + box.top) / 2.0, 299.5, 2);
        EXPECT_EQ(readPixel(400, 300)[0], 255) << "white, added to black";
    }
    // What the jet leaves behind.
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    // A mask left off would make later depth clears do nothing.
    EXPECT_EQ(depthMask, GL_TRUE);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST(ParticleBillboards, HeightFadeDimsHigherParticlesAndUnknownModesDrawNothing) {
    ParticleFountain jet(4, 10.0f, {0, 0, 0}, {0, 0, 0}, 1, -100.0f);
    placeOneParticle(jet);
    struct Case {
        float y;
        bool heightFade;
        int drawMode;
        int expected;
    } cases[] = {
        {0.0f, true, 1, 255},  // alpha 1 - 0
        {2.5f, true, 1, 128},  // alpha 1 - 0.5
        {2.5f, false, 1, 255},
        {0.0f, false, 7, 0},  // no such mode
    };
    for (const Case& c : cases) {
        resetTestView();
        clearToBlack();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Lowers the view by the particle's height, keeping it on the sampled centre pixel.
        glTranslatef(0, -c.y, -5);
        jet.particles[0].position.y = c.y;
        jet.drawMode = c.drawMode;
        jet.render(c.heightFade);
        EXPECT_NEAR(readPixel(400, 300)[0], c.expected, 1) << c.y << " mode " << c.drawMode;
        if (c.drawMode == 7) {
            EXPECT_FALSE(glIsEnabled(GL_BLEND));
        }
    }
}
