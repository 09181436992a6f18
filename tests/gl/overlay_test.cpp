#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "app/program_state.h"
#include "effects/effects.h"
#include "support/gl_context.h"
#include "platform/fast_paths.h"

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
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3, -2, -40);
    glRotatef(33, 1, 1, 0);
    GLfloat modelview[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);

    fillWith(1.0f, 1.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    const float half[4] = {0, 0, 0, 0.5f};
    drawScreenOverlay(half);
    glDisable(GL_BLEND);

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
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), g_useLighting ? GL_TRUE : GL_FALSE);
}

TEST(ScreenOverlay, AdditiveBlackAddsNothingAndFadeScales) {
    resetTestView();
    struct Case {
        GLenum source, destination;
        float rgba[4];
        int expected;
    } cases[] = {
        {GL_ONE, GL_ONE, {0, 0, 0, 1}, 100},         // flash of black
        {GL_ONE, GL_ONE, {0.2f, 0.2f, 0.2f, 1}, 151},  // flash adds 51
        {GL_ONE, GL_SRC_ALPHA, {0, 0, 0, 0}, 0},      // fade fully out
        {GL_ONE, GL_SRC_ALPHA, {0, 0, 0, 1}, 100},    // fade fully in
    };
    for (const Case& c : cases) {
        fillWith(100 / 255.0f, 100 / 255.0f, 100 / 255.0f);
        glEnable(GL_BLEND);
        glBlendFunc(c.source, c.destination);
        drawScreenOverlay(c.rgba);
        glDisable(GL_BLEND);
        auto pixel = readPixel(123, 456);
        EXPECT_NEAR(pixel[0], c.expected, 1) << "alpha " << c.rgba[3] << " red " << c.rgba[0];
    }
}

namespace {

constexpr int kStripWidth = 256;  // one column per 8-bit value of the gradient
constexpr int kStripHeight = 8;

// Where an overlay is drawn: the window, or a framebuffer object of the given
// colour format (with depth and stencil).
struct OverlayTarget {
    const char* name;
    GLenum format;  // 0 = the window's back buffer
    bool srgb;      // GL_FRAMEBUFFER_SRGB on while drawing, where it can be
    GLuint framebuffer = 0, colour = 0, depthStencil = 0;

    void bind() {
        if (format != 0 && framebuffer == 0) {
            glGenRenderbuffers(1, &colour);
            glBindRenderbuffer(GL_RENDERBUFFER, colour);
            glRenderbufferStorage(GL_RENDERBUFFER, format, kStripWidth, kStripHeight);
            glGenRenderbuffers(1, &depthStencil);
            glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kStripWidth, kStripHeight);
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      colour);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                      GL_RENDERBUFFER, depthStencil);
            glDrawBuffer(GL_COLOR_ATTACHMENT0);
            glReadBuffer(GL_COLOR_ATTACHMENT0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        if (format == 0) {
            glDrawBuffer(GL_BACK);
            glReadBuffer(GL_BACK);
        }
        if (converts()) glEnable(GL_FRAMEBUFFER_SRGB);
    }
    // The GL test binary hides the sRGB write control (see gl_main); then an
    // sRGB-encoded buffer is written as it is.
    bool converts() const {
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        return srgb && std::strstr(extensions, "GL_EXT_framebuffer_sRGB") != nullptr;
    }
    void release() {
        if (converts()) glDisable(GL_FRAMEBUFFER_SRGB);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colour);
        glDeleteRenderbuffers(1, &depthStencil);
    }
};

// Everything the strip holds: colour as floats (exact for every format
// here) and stencil.
struct Strip {
    std::vector<float> colour;
    std::vector<unsigned char> stencil;
};

Strip readStrip() {
    Strip strip;
    strip.colour.resize(kStripWidth * kStripHeight * 4);
    strip.stencil.resize(kStripWidth * kStripHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kStripWidth, kStripHeight, GL_RGBA, GL_FLOAT, strip.colour.data());
    glReadPixels(0, 0, kStripWidth, kStripHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE,
                 strip.stencil.data());
    return strip;
}

// A gradient through every 8-bit value in red, the other way in green, with
// alpha and blue varying too, and stencil 5.
void fillStrip() {
    glViewport(0, 0, kStripWidth, kStripHeight);
    glClearStencil(5);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, kStripWidth, 0, kStripHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    glColor4f(0, 1, 0.3f, 0);
    glVertex2f(0, 0);
    glColor4f(1, 0, 0.9f, 1);
    glVertex2f(kStripWidth, 0);
    glColor4f(1, 0, 0.1f, 0.5f);
    glVertex2f(kStripWidth, kStripHeight);
    glColor4f(0, 1, 0.6f, 0.2f);
    glVertex2f(0, kStripHeight);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

}  // namespace

// A flash with no channel above zero is left out; every other is drawn. Each
// case is drawn as the plain quad and as the show draws it, on the same
// gradient, in the window and in normalized, sRGB and float targets: colour
// and stencil must come out the same, the colour left current too, and a
// query tells whether the quad was drawn.
TEST(ScreenOverlay, FlashLeftOutOnlyWhereItAddsNothing) {
    resetTestView();
    setSceneGlState();
    OverlayTarget targets[] = {{"window", 0, false}, {"RGBA8", GL_RGBA8, false},
                               {"sRGB", GL_SRGB8_ALPHA8, true}, {"float", GL_RGBA16F, false}};
    const struct Case {
        const char* name;
        float rgba[4];
        bool leftOut;
    } cases[] = {
        {"black, no alpha", {0, 0, 0, 0}, true},
        {"below zero", {-0.3f, -0.01f, -2.0f, -1.0f}, true},
        {"below a step", {0.2f / 255, 0, 0, 0}, false},
        {"alpha alone", {0, 0, 0, 0.5f}, false},
        {"bright", {0.5f, 0.7f, 0.2f, 0}, false},
    };
    GLuint query = 0;
    glGenQueries(1, &query);
    for (OverlayTarget& target : targets) {
        target.bind();
        for (const Case& c : cases) {
            Strip drawn[2];
            GLuint samples[2] = {};
            for (int plain = 1; plain >= 0; --plain) {
                fillStrip();
                glPushAttrib(GL_ALL_ATTRIB_BITS);
                glDisable(GL_TEXTURE_2D);  // as the scenes leave it before their flash
                g_fastPaths.blankFlashSkipped = plain == 0;
                glBeginQuery(GL_SAMPLES_PASSED, query);
                drawFlash(c.rgba);
                glEndQuery(GL_SAMPLES_PASSED);
                g_fastPaths.blankFlashSkipped = true;
                GLfloat current[4];
                glGetFloatv(GL_CURRENT_COLOR, current);
                glPopAttrib();
                for (int i = 0; i < 4; ++i) {
                    EXPECT_EQ(current[i], c.rgba[i]) << target.name << ", " << c.name;
                }
                glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples[plain]);
                drawn[plain] = readStrip();
            }
            EXPECT_EQ(drawn[0].colour, drawn[1].colour) << target.name << ", " << c.name;
            EXPECT_EQ(drawn[0].stencil, drawn[1].stencil) << target.name << ", " << c.name;
            EXPECT_EQ(samples[1], static_cast<GLuint>(kStripWidth * kStripHeight))
                << target.name << ", " << c.name;
            EXPECT_EQ(samples[0], c.leftOut ? 0u : samples[1])
                << target.name << ", " << c.name << (c.leftOut ? ": not left out" : ": left out");
        }
        target.release();
    }
    glDeleteQueries(1, &query);
    resetTestView();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
