// The garden's motion blur on its own frames, as the show draws them.
#ifdef FOUNTAIN_GENERATED_DATA_PARENT

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/program_state.h"
#include "app/show_driver.h"
#include "support/generated_show.h"
#include "support/gl_context.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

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
    ASSERT_TRUE(g_motionBlur);

    const size_t pixels = static_cast<size_t>(kTestWidth) * kTestHeight;
    Bytes previous(pixels * 3), frame(pixels * 3);
    readLastFrame(kTestWidth, kTestHeight, previous.data());
    bool crossed = false;
    while (!crossed && g_showTime < 93.5) {
        runFixedStepFrame();
        readLastFrame(kTestWidth, kTestHeight, frame.data());
        crossed = g_motionBlur && g_motionBlurDecay < 0.0f;
        if (!crossed)
            previous.swap(frame);
    }
    ASSERT_TRUE(crossed) << "no frame drew the blur with the decay below zero";
    ASSERT_LT(g_motionBlurDecay, -1e-4f) << "the step should land the decay clearly below zero";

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
    EXPECT_LT(blackened, bright / 1000) << "of " << bright << " white channels, decay " << g_motionBlurDecay;
}

}  // namespace

#endif  // FOUNTAIN_GENERATED_DATA_PARENT
