// The motion blur's own accumulation against the GL accumulation buffer, in
// one process: the same frames, decays, key seeds, clears, scissor, colour
// mask and a window resize go through both. The two round differently (the GL
// buffer's steps are its driver's own), so every byte of every frame must lie
// within kByteTolerance of the GL buffer's; a lost trail, a wrong decay or a
// missed scissor or mask is off by far more. How a driver stores its own
// buffer is its business and is not read.
#define GL_GLEXT_PROTOTYPES 1
#include "effects/motion_blur.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "platform/platform_state.h"
#include "support/gl_context.h"

namespace {

constexpr int kResizedWidth = 640;
constexpr int kResizedHeight = 400;

struct Frame {
    std::string step;
    int width, height;
    std::vector<uint8_t> bgra;
};

struct BlurRun {
    std::vector<Frame> frames;
    bool shrunk = false;        // the driver's window took the smaller size
    int accumulationWidth = 0;  // while the window was smaller
};

bool srgbWindow() {
    GLint encoding = GL_LINEAR;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
    return encoding == GL_SRGB;
}

uint32_t mix(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352du;
    v ^= v >> 15;
    v *= 0x846ca68bu;
    return v ^ (v >> 16);
}

// Frame n: black and white columns, ramps through every byte that move each
// frame, a square that flips between 0 and 255, and noise that is new every
// frame.
void drawPattern(int n) {
    const int width = g_windowWidth;
    const int height = g_windowHeight;
    std::vector<uint8_t> bgra(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
            const uint32_t noise = mix(static_cast<uint32_t>((n * 1000003 + y) * 4099 + x));
            for (int c = 0; c < 3; ++c) {
                int value;
                if (x < 16) {
                    value = 0;
                } else if (x < 32) {
                    value = 255;
                } else if (y < 64) {
                    value = (x + 85 * c + 7 * n) & 255;
                } else if (x >= 100 && x < 200 && y >= 100 && y < 200) {
                    value = n % 2 ? 255 : 0;
                } else {
                    value = (noise >> (8 * c)) & 255;
                }
                p[c] = static_cast<uint8_t>(value);
            }
            p[3] = 255;
        }
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glWindowPos2i(0, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
}

Frame capture(const std::string& step) {
    Frame frame{step, g_windowWidth, g_windowHeight, {}};
    frame.bgra.resize(static_cast<size_t>(frame.width) * frame.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, frame.width, frame.height, GL_BGRA, GL_UNSIGNED_BYTE, frame.bgra.data());
    return frame;
}

void noDisplay() {}

// Whether (x, y) lies inside the window the driver draws to: reads outside it
// leave the destination untouched.
bool insideWindow(int x, int y) {
    unsigned char rgba[4] = {1, 2, 3, 4};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return !(rgba[0] == 1 && rgba[1] == 2 && rgba[2] == 3 && rgba[3] == 4);
}

// Resizes the real window and, once the server has the new size, runs the
// show's reshape after a swap, as a resize by the user reaches the show: the
// driver asks for the window's size again after a swap. (When the reshape runs
// before the server has the size, the driver reallocates its accumulation a
// frame later and reads it uninitialised.)
void resizeWindow(int width, int height) {
    glutDisplayFunc(noDisplay);
    glutReshapeWindow(width, height);
    for (int i = 0;
         i < 500 && (glutGet(GLUT_WINDOW_WIDTH) != width || glutGet(GLUT_WINDOW_HEIGHT) != height);
         ++i) {
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(glutGet(GLUT_WINDOW_WIDTH), width);
    ASSERT_EQ(glutGet(GLUT_WINDOW_HEIGHT), height);
    glutSwapBuffers();
    onReshape(width, height);
}

// One blurred frame as finishFrame makes it, swap included: the driver asks
// for the window's size again after a swap. The back buffer keeps its
// contents through the swap here.
void blurFrame(BlurRun& run, int& n, float decay, const std::string& step) {
    drawPattern(n++);
    const float keep = std::clamp(decay, 0.0f, 1.0f);  // as the frame clamps it
    accumulateMotionBlur(keep, 1.0f - keep);
    run.frames.push_back(capture(step + " decay " + std::to_string(decay)));
    glutSwapBuffers();
}

BlurRun playScript(bool literal) {
    g_fastPaths.cpuMotionBlur = !(literal);
    resetProgramState();
    resetTestView();
    BlurRun run;
    int n = 0;

    // The b key seeds from the frame on screen.
    drawPattern(n++);
    onKeyboard('b', 0, 0);
    run.frames.push_back(capture("b seeds"));

    // The script's decay: 0.9 falling by 0.3 dt, the last one at or below 0.
    const double dt = 1.0 / 20;
    float decay = 0.9f;
    while (true) {
        blurFrame(run, n, decay, "falling");
        if (!(decay > 0.0f))
            break;
        decay -= 0.3 * dt;
    }
    // The script's clear, then frames from black; a whole keep and a whole add.
    clearMotionBlur();
    for (float d : {0.5f, 1.0f, 0.0f, 0.9f, 1.0f}) blurFrame(run, n, d, "after clear");

    // b off and on again seeds anew; a step at 1/60 s ends just below 0.
    onKeyboard('b', 0, 0);
    drawPattern(n++);
    onKeyboard('b', 0, 0);
    run.frames.push_back(capture("b again"));
    for (float d : {0.9f, 0.003f, 0.003f - static_cast<float>(0.3 / 60), 0.8f}) {
        blurFrame(run, n, d, "short tail");
    }

    // Inside a scissor box only, and through a colour mask.
    glEnable(GL_SCISSOR_TEST);
    glScissor(50, 40, 300, 200);
    blurFrame(run, n, 0.7f, "scissored");
    clearMotionBlur();
    glScissor(-20, 500, 100, 300);
    blurFrame(run, n, 0.6f, "scissored clear");
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    blurFrame(run, n, 0.6f, "green masked");
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    blurFrame(run, n, 0.85f, "unmasked");

    // A resize with blur on clears; the accumulation takes the new size.
    resizeWindow(kResizedWidth, kResizedHeight);
    for (float d : {0.9f, 0.6f, 0.95f}) blurFrame(run, n, d, "resized");
    run.shrunk = insideWindow(10, 10) && !insideWindow(kResizedWidth + 20, 10);
    run.accumulationWidth = motionBlurAccumulation().width;
    resizeWindow(kTestWidth, kTestHeight);
    drawPattern(n++);
    onKeyboard('b', 0, 0);
    onKeyboard('b', 0, 0);
    for (float d : {0.9f, 0.75f, 0.9f, 0.5f}) blurFrame(run, n, d, "back to size");

    g_fastPaths.cpuMotionBlur = true;
    return run;
}

constexpr int kByteTolerance = 2;  // of 255

// The first byte more than kByteTolerance away, or "".
std::string firstDifference(const Frame& a, const Frame& b) {
    if (a.width != b.width || a.height != b.height)
        return "size differs";
    for (size_t i = 0; i < a.bgra.size(); ++i) {
        if (std::abs(a.bgra[i] - b.bgra[i]) <= kByteTolerance)
            continue;
        const size_t pixel = i / 4;
        char text[160];
        std::snprintf(text, sizeof text, "pixel (%zu, %zu) channel %zu (b, g, r, a): %d vs %d",
                      pixel % a.width, pixel / a.width, i % 4, a.bgra[i], b.bgra[i]);
        return text;
    }
    return "";
}

class MotionBlur : public ::testing::Test {
  protected:
    void SetUp() override {
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        g_fastPaths.cpuMotionBlur = true;
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        resetProgramState();
        resetTestView();
    }
};

TEST_F(MotionBlur, EveryFrameAndTheAccumulationFollowTheGlAccumulationBuffer) {
    // The show's window is sRGB; this binary's is linear unless the caller
    // keeps the sRGB extension (see the end-to-end script of that name).
    RecordProperty("window_encoding", srgbWindow() ? "sRGB" : "linear");
    const BlurRun literal = playScript(true);
    const BlurRun own = playScript(false);
    ASSERT_EQ(literal.frames.size(), own.frames.size());
    ASSERT_GT(literal.frames.size(), 70u);
    EXPECT_TRUE(literal.shrunk && own.shrunk) << "the window did not take the new size";
    EXPECT_EQ(own.accumulationWidth, kResizedWidth);
    int differing = 0;
    for (size_t i = 0; i < literal.frames.size(); ++i) {
        const std::string difference = firstDifference(literal.frames[i], own.frames[i]);
        if (difference.empty())
            continue;
        if (++differing <= 5)
            ADD_FAILURE() << "frame " << i << " (" << literal.frames[i].step << "): " << difference;
    }
    EXPECT_EQ(differing, 0) << "frames that differ";

    // A trail: the square that flips between black and white shows a mix.
    const Frame& trail = own.frames[3];
    for (int c = 0; c < 3; ++c) {
        const int value = trail.bgra[(150 * static_cast<size_t>(trail.width) + 150) * 4 + c];
        EXPECT_GT(value, 0) << trail.step;
        EXPECT_LT(value, 255) << trail.step;
    }
}

TEST_F(MotionBlur, WritingBackLeavesDepthStencilAndGlStateAsTheyWere) {
    const int width = kTestWidth, height = kTestHeight;
    glClearDepth(0.37);
    glClearStencil(0x5a);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(200, 100, 300, 250);
    glClearDepth(0.8);
    glClearStencil(0x21);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearDepth(1.0);
    glClearStencil(0);
    drawPattern(1);
    onKeyboard('b', 0, 0);
    drawPattern(2);

    std::vector<float> depthBefore(width * height), depthAfter(width * height);
    std::vector<uint8_t> stencilBefore(width * height), stencilAfter(width * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depthBefore.data());
    glReadPixels(0, 0, width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencilBefore.data());

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const Frame before = capture("before");
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 13);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    accumulateMotionBlur(0.5f, 0.5f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depthAfter.data());
    glReadPixels(0, 0, width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencilAfter.data());
    EXPECT_EQ(depthBefore, depthAfter);
    EXPECT_EQ(stencilBefore, stencilAfter);
    EXPECT_FLOAT_EQ(depthAfter[0], 0.37f);
    EXPECT_FLOAT_EQ(depthAfter[(150 * width) + 300], 0.8f);
    EXPECT_EQ(stencilAfter[(150 * width) + 300], 0x21);

    GLint value = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, static_cast<GLint>(texture));
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &value);
    EXPECT_EQ(value, 13);
    glGetIntegerv(GL_PACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    EXPECT_NE(firstDifference(before, capture("after")), "") << "the blur wrote the window";
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
}

}  // namespace
