// The garden as the show plays it, from the generated Data/ tree, on the
// fixed-step clock. Frames are written as PNG next to the data for looking at.
#ifdef FOUNTAIN_GENERATED_DATA_PARENT

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "particles/fountains.h"
#include "platform/platform.h"
#include "scenes/garden/garden_scene.h"
#include "support/generated_show.h"
#include "support/gl_context.h"

namespace {

constexpr double kStepSeconds = 1.0 / 60;

struct Frame {
    std::vector<unsigned char> rgb;
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];

    double mean() const {
        double sum = 0;
        for (unsigned char v : rgb) sum += v;
        return sum / rgb.size();
    }
    int minimum() const { return *std::min_element(rgb.begin(), rgb.end()); }

    bool project(const float* p, int& x, int& y) const {
        double wx, wy, wz;
        gluProject(p[0], p[1], p[2], modelview, projection, viewport, &wx, &wy, &wz);
        x = static_cast<int>(wx);
        y = static_cast<int>(wy);
        return x >= 0 && y >= 0 && x < kTestWidth && y < kTestHeight && wz > 0 && wz < 1;
    }
    // Brightest channel sum within radius pixels of (x, y).
    int brightestAround(int x, int y, int radius) const {
        int best = 0;
        for (int j = std::max(0, y - radius); j <= std::min(kTestHeight - 1, y + radius); ++j) {
            for (int i = std::max(0, x - radius); i <= std::min(kTestWidth - 1, x + radius); ++i) {
                const size_t at = (static_cast<size_t>(j) * kTestWidth + i) * 3;
                best = std::max(best, rgb[at] + rgb[at + 1] + rgb[at + 2]);
            }
        }
        return best;
    }
    // Mean channel sum over the ring 16 to 32 pixels around a world point:
    // outside the lamp globes, inside a glow's halo.
    double haloAround(const float* p) const {
        int x = 0, y = 0;
        if (!project(p, x, y))
            return -1000.0;
        double sum = 0;
        int count = 0;
        for (int j = y - 32; j <= y + 32; ++j) {
            for (int i = x - 32; i <= x + 32; ++i) {
                const int d2 = (i - x) * (i - x) + (j - y) * (j - y);
                if (d2 < 16 * 16 || d2 > 32 * 32)
                    continue;
                if (i < 0 || j < 0 || i >= kTestWidth || j >= kTestHeight)
                    continue;
                sum += sumAt(i, j);
                ++count;
            }
        }
        return count > 0 ? sum / count : -1000.0;
    }
    int sumAt(int x, int y) const {
        const size_t at = (static_cast<size_t>(y) * kTestWidth + x) * 3;
        return rgb[at] + rgb[at + 1] + rgb[at + 2];
    }
};

// Frames without motion blur depend on nothing drawn before them: a few are
// drawn, the rest only timed. Under the blur (81 s to about 93 s) the trail
// needs its second.
constexpr double kSharpFrameSeconds = 0.05;
constexpr double kBlurredFrameSeconds = 1.0;

Frame showFrame(double showTime, const std::string& name, double drawSeconds = kSharpFrameSeconds) {
    runShowUntil(showTime, drawSeconds);
    Frame frame;
    frame.rgb.resize(static_cast<size_t>(kTestWidth) * kTestHeight * 3);
    readLastFrame(kTestWidth, kTestHeight, frame.rgb.data());
    frameCameraMatrices(frame.modelview, frame.projection, frame.viewport);
    saveFramePng("garden_show_" + name + ".png");
    return frame;
}

}  // namespace

TEST(GardenShowFrames, TheGardenPlaysAsScripted) {
    GeneratedShow show(FOUNTAIN_GENERATED_DATA_PARENT, kStepSeconds);
    ASSERT_TRUE(show.started());
    for (const std::string& notice : show.notices()) ADD_FAILURE() << "loading notice " << notice;

    // Fading in: the garden is already visible, not black.
    const Frame fadeIn = showFrame(2.0, "t002");
    EXPECT_EQ(showState().sceneMode, SceneId::kGarden);
    EXPECT_GT(fadeIn.mean(), 10.0);

    // Lamp 2 flashes from 13.4 to 14.2 s: a halo around its globe that the
    // globe of lamp 3 on the same stand does not have; at 15 s neither has one.
    const Frame lampOn = showFrame(13.8, "t013_8");
    ASSERT_TRUE(showState().lampGlowEnabled[2]);
    const double haloOn = lampOn.haloAround(&kLampGlowPositions[2].x);
    const double haloOff = lampOn.haloAround(&kLampGlowPositions[3].x);
    EXPECT_GT(haloOn, haloOff + 150) << "lamp 2 glow";
    const Frame orbit = showFrame(15.0, "t015");
    EXPECT_FALSE(showState().lampGlowEnabled[2]);
    EXPECT_LT(orbit.haloAround(&kLampGlowPositions[2].x), haloOn - 150) << "lamp 2 after its flash";

    // The four lower jets run from 44 s; the upper four not before 63 s.
    const Frame lowerJets = showFrame(45.0, "t045");
    for (int jet = 0; jet < 4; ++jet) {
        EXPECT_TRUE(g_fountains[jet]->active) << "jet " << jet;
        EXPECT_GT(g_fountains[jet]->liveCount, 100) << "jet " << jet;
    }
    for (int jet = 4; jet < kFountainCount; ++jet) EXPECT_FALSE(g_fountains[jet]->active);
    // White spray at the running spouts; the idle upper spouts show only stone.
    for (int jet = 0; jet < kFountainCount; ++jet) {
        int x = 0, y = 0;
        ASSERT_TRUE(lowerJets.project(&g_fountains[jet]->origin.x, x, y)) << "jet " << jet;
        if (jet < 4) {
            EXPECT_GE(lowerJets.brightestAround(x, y, 12), 3 * 245) << "jet " << jet << " spout";
        } else {
            EXPECT_LT(lowerJets.brightestAround(x, y, 12), 3 * 220) << "idle jet " << jet;
        }
    }

    // Slow motion under motion blur.
    const Frame slow = showFrame(85.0, "t085", kBlurredFrameSeconds);
    EXPECT_TRUE(showState().motionBlur);
    EXPECT_FLOAT_EQ(showState().particleTimeScale, 0.3f);
    EXPECT_GT(slow.mean(), 10.0);

    // The rising light and the white-out: everything brightens from 95 s.
    const Frame before = showFrame(90.0, "t090", kBlurredFrameSeconds);
    const Frame rising = showFrame(97.0, "t097");
    EXPECT_TRUE(showState().lightGlowVisible);
    EXPECT_GE(rising.minimum(), 95) << "the flash adds about 0.4 of white at 97 s";
    int gx = 0, gy = 0;
    ASSERT_TRUE(rising.project(showState().lightPosition, gx, gy))
        << "the rising light is out of view";
    EXPECT_GE(rising.brightestAround(gx, gy, 4), 3 * 250) << "the light's glow";
    EXPECT_GT(rising.haloAround(showState().lightPosition), rising.mean() * 3 + 100)
        << "the light's halo";
    const Frame whiteOut = showFrame(99.0, "t099");
    EXPECT_GT(whiteOut.mean(), before.mean() + 80);
    EXPECT_GE(whiteOut.minimum(), 195);
}

#endif
