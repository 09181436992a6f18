// The garden's motion blur on its own frames: the slow-motion seed at 81 s,
// the blurred frames after it, the trail shortening from 90 s and the clear
// when it runs out, through the GL accumulation buffer and through the blur's
// own accumulation side by side. Each frame is drawn once and both chains get
// the same picture; the two round differently, so each byte may be up to
// kByteTolerance away from the GL buffer's.
#ifdef FOUNTAIN_GENERATED_DATA_PARENT

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "effects/motion_blur.h"
#include "platform/platform_state.h"
#include "scenes/garden/garden_scene.h"
#include "support/generated_show.h"
#include "support/gl_context.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

constexpr int kByteTolerance = 2;  // of 255

bool withinTolerance(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::abs(a[i] - b[i]) > kByteTolerance)
            return false;
    }
    return true;
}

Bytes readWindow() {
    Bytes bgra(static_cast<size_t>(kTestWidth) * kTestHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kTestWidth, kTestHeight, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    return bgra;
}

// Puts a picture back into the window as it was read.
void restoreWindow(const Bytes& bgra) {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_PIXEL_MODE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glWindowPos2i(0, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(kTestWidth, kTestHeight, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    glPopAttrib();
}

struct Counts {
    int compared = 0;
    int differing = 0;
    int seeds = 0;
    int clears = 0;
};

// One step of the show. The script's own seed or clear goes to the GL buffer;
// the blur's accumulation gets the same from the same picture.
void stepShow(bool draw, Counts* counts) {
    const Bytes before = readWindow();
    const bool wasOn = showState().motionBlur;
    g_fastPaths.cpuMotionBlur = false;
    skipFixedStepFrame();
    g_fastPaths.cpuMotionBlur = true;
    if (!wasOn && showState().motionBlur) {
        restoreWindow(before);
        resetMotionBlur();
        ++counts->seeds;
    }
    if (wasOn && !showState().motionBlur) {
        clearMotionBlur();
        ++counts->clears;
    }
    if (!draw || !showState().motionBlur || showState().sceneMode != SceneId::kGarden)
        return;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    placeFrameCamera(0, frameLight0Position(showState()));
    drawGardenScene(showState());
    const Bytes frame = readWindow();
    const float decay =
        std::clamp(showState().motionBlurDecay, 0.0f, 1.0f);  // as the frame clamps it
    g_fastPaths.cpuMotionBlur = false;
    accumulateMotionBlur(decay, 1.0f - decay);
    g_fastPaths.cpuMotionBlur = true;
    const Bytes literal = readWindow();
    restoreWindow(frame);
    accumulateMotionBlur(decay, 1.0f - decay);
    ++counts->compared;
    if (!withinTolerance(readWindow(), literal)) {
        if (++counts->differing <= 3)
            ADD_FAILURE() << "differs at " << g_frameTiming.showTime << " s, decay " << decay;
    }
}

TEST(MotionBlurShowFrames, TheGardenBlurFollowsTheGlAccumulationBuffer) {
    const fs::path data = fs::path(FOUNTAIN_GENERATED_DATA_PARENT);
    if (!fs::exists(data / "Data"))
        GTEST_SKIP() << "generated Data/ missing";
    GeneratedShow show(data.string(), 1.0 / 20);
    ASSERT_TRUE(show.started());

    Counts counts;
    runShowUntil(80.8, 0.0);
    ASSERT_FALSE(showState().motionBlur);
    while (g_frameTiming.showTime < 81.6) stepShow(true, &counts);
    // The blur runs on unchanged until 90 s; both chains skip the same frames.
    while (g_frameTiming.showTime < 90.0) stepShow(false, &counts);
    while (g_frameTiming.showTime < 93.4) stepShow(true, &counts);

    EXPECT_EQ(counts.seeds, 1);
    EXPECT_EQ(counts.clears, 1);
    EXPECT_GE(counts.compared, 70);
    EXPECT_EQ(counts.differing, 0) << "of " << counts.compared << " frames";
    EXPECT_FALSE(showState().motionBlur) << "the trail ran out";
}

// The trail fades from 90 s until the decay passes zero; in that frame the
// decay is a little below zero. A step that does not divide the fade's 3 s
// makes it land clearly below, as real frame times do. Bright pixels of the
// jets must stay bright there: an added weight above one would carry them
// past white and turn them black for a frame.
TEST(MotionBlurShowFrames, TheFrameWhereTheTrailRunsOutKeepsItsBrightPixels) {
    const fs::path data = fs::path(FOUNTAIN_GENERATED_DATA_PARENT);
    if (!fs::exists(data / "Data"))
        GTEST_SKIP() << "generated Data/ missing";
    constexpr double kStep = 0.007;  // seconds; 3 s is not a whole number of steps
    GeneratedShow show(data.string(), kStep);
    ASSERT_TRUE(show.started());
    runShowUntil(92.8, 0.1);
    ASSERT_TRUE(showState().motionBlur);

    const size_t pixels = static_cast<size_t>(kTestWidth) * kTestHeight;
    Bytes previous(pixels * 3), frame(pixels * 3);
    readLastFrame(kTestWidth, kTestHeight, previous.data());
    bool crossed = false;
    while (!crossed && g_frameTiming.showTime < 93.5) {
        runFixedStepFrame();
        readLastFrame(kTestWidth, kTestHeight, frame.data());
        crossed = showState().motionBlur && showState().motionBlurDecay < 0.0f;
        if (!crossed)
            previous.swap(frame);
    }
    ASSERT_TRUE(crossed) << "no frame drew the blur with the decay below zero";
    ASSERT_LT(showState().motionBlurDecay, -1e-4f)
        << "the step should land the decay clearly below zero";

    // Channels near white before that are near black now.
    int bright = 0, blackened = 0;
    for (size_t i = 0; i < pixels * 3; ++i) {
        if (previous[i] < 250)
            continue;
        ++bright;
        if (frame[i] < 40)
            ++blackened;
    }
    ASSERT_GT(bright, 100) << "the jets should have white pixels at this time";
    // A jet moving away in one step may darken a few of its edge pixels
    // (2 of some 30,000 here); the added weight above one took 172.
    EXPECT_LT(blackened, bright / 1000)
        << "of " << bright << " white channels, decay " << showState().motionBlurDecay;
}

}  // namespace

#endif  // FOUNTAIN_GENERATED_DATA_PARENT
