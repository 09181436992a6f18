// What the keys do to the show's picture, on the fixed-step clock with the
// generated Data/: b in the garden leaves a trail of the frames before and b
// again ends it; v on the island shows the shadow volumes and v again hides
// them. The keys go through the window's keyboard callback. Each frame is
// held against the same moment drawn again without the key's effect (and,
// for v, with it), so the checks hold whatever the scene does meanwhile.
// Set FOUNTAIN_TEST_FRAMES to a folder to keep the frames as PNG.
#ifdef FOUNTAIN_GENERATED_DATA_PARENT

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "scenes/garden/garden_scene.h"
#include "scenes/island/island_scene.h"
#include "support/generated_show.h"
#include "support/gl_context.h"
#include "world/world_state.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

constexpr double kStepSeconds = 1.0 / 60;
constexpr int kPixels = kTestWidth * kTestHeight;
// A channel this far from another is a change a viewer sees (of 255).
constexpr int kVisibleStep = 12;
// The blur's rounding: the accumulation holds 16 bits, the window 8. The
// blend is that of bytes as they are on the linear window the test binary
// makes (on an sRGB window it would be in linear light).
constexpr int kBlurRounding = 3;  // of 255
// The garden's blur keeps this share of the picture before (the script's
// decay outside its slow motion).
constexpr float kBlurKeep = 0.9f;

Bytes shownFrame() {
    Bytes rgb(static_cast<size_t>(kPixels) * 3);
    readLastFrame(kTestWidth, kTestHeight, rgb.data());
    return rgb;
}

// The moment just shown, drawn again as onDisplay drew it before the fade
// and the blur (neither of which this moment has without the keys).
Bytes redrawnFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (showState().sceneMode == SceneId::kGarden) {
        placeFrameCamera(g_world.skyboxSet, frameLight0Position(showState()));
        drawGardenScene(showState());
    } else {
        placeFrameCamera(g_world.skyboxSet, showState().lightPosition);
        drawIslandScene(showState());
    }
    return readBackBuffer();
}

// Pixels with a channel more than step apart.
int pixelsApart(const Bytes& a, const Bytes& b, int step) {
    int n = 0;
    for (size_t p = 0; p < a.size(); p += 3) {
        n += std::abs(a[p] - b[p]) > step || std::abs(a[p + 1] - b[p + 1]) > step ||
             std::abs(a[p + 2] - b[p + 2]) > step;
    }
    return n;
}

// Mean red minus mean blue, 0..255 either way.
double redOverBlue(const Bytes& rgb) {
    double sum = 0;
    for (size_t p = 0; p < rgb.size(); p += 3) sum += rgb[p] - rgb[p + 2];
    return sum / kPixels;
}

// Writes the back buffer (the frame shown or the moment drawn again).
void keep(const char* name) {
    const char* folder = std::getenv("FOUNTAIN_TEST_FRAMES");
    if (folder != nullptr)
        saveBackBufferPng(std::string(folder) + "/keys_" + name + ".png");
}

bool haveData(const fs::path& data) {
    return fs::exists(data / "Data" / "Models" / "Terrain.raw") &&
           fs::exists(data / "Data" / "Models" / "palme.3DS");
}

class ShowKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveData(data_))
            GTEST_SKIP() << "generated Data/ missing";
    }
    const fs::path data_ = fs::path(FOUNTAIN_GENERATED_DATA_PARENT);
};

// The garden at 20 s: the camera orbits, the jets play, no blur of the
// script's own (that comes at 81 s). b seeds the blur with the frame on
// screen; every frame after it is then that seed and the frames drawn since,
// each kept at 0.9 of its weight per frame: a trail. b again ends it from the
// next frame on.
TEST_F(ShowKeys, BLeavesATrailInTheGardenAndBAgainEndsIt) {
    GeneratedShow show(data_.string(), kStepSeconds);
    ASSERT_TRUE(show.started());
    runShowUntil(20.0, 0.1);
    ASSERT_EQ(showState().sceneMode, SceneId::kGarden);
    ASSERT_FALSE(showState().motionBlur);
    ASSERT_FALSE(showState().fadeEnabled);

    // Without the key each frame is the moment drawn as it is: the redraw
    // stands for the picture without the blur.
    runFixedStepFrame();
    Bytes seed = shownFrame();
    ASSERT_EQ(pixelsApart(seed, redrawnFrame(), 1), 0) << "the redraw is not the frame";

    // The key comes between two frames, as GLUT delivers it; the picture on
    // screen is the one just shown.
    runFixedStepFrame();
    seed = shownFrame();
    onKeyboard('b', 0, 0);
    std::vector<float> trail(seed.begin(), seed.end());
    int worstRounding = 0;
    Bytes blurred, sharp;
    for (int frame = 1; frame <= 30; ++frame) {
        runFixedStepFrame();
        blurred = shownFrame();
        if (frame == 30)
            keep("garden_blurred");
        sharp = redrawnFrame();
        for (size_t i = 0; i < trail.size(); ++i) {
            trail[i] = trail[i] * kBlurKeep + sharp[i] * (1.0f - kBlurKeep);
            const int apart = std::abs(blurred[i] - static_cast<int>(std::lround(trail[i])));
            worstRounding = std::max(worstRounding, apart);
        }
    }
    const int trailPixels = pixelsApart(blurred, sharp, kVisibleStep);
    keep("garden_sharp");
    // The moving camera makes the trail; a still picture would leave none.
    const int moved = pixelsApart(sharp, seed, kVisibleStep);
    ASSERT_GT(moved, kPixels / 20) << "the camera should move in half a second here";
    EXPECT_GT(trailPixels, moved / 4)
        << "half a second after b the picture must show a trail: " << trailPixels
        << " pixels stand out from the moment drawn sharp, of " << moved << " that moved";
    EXPECT_LE(worstRounding, kBlurRounding)
        << "the picture after b is the seed and the frames since, each kept at 0.9 a frame";

    onKeyboard('b', 0, 0);
    for (int frame = 1; frame <= 3; ++frame) {
        runFixedStepFrame();
        const Bytes shown = shownFrame();
        EXPECT_EQ(pixelsApart(shown, redrawnFrame(), 1), 0)
            << "frame " << frame << " after b again must be sharp";
    }
    std::printf(
        "b: %d of %d pixels stand out by more than %d from the sharp moment after 0.5 s "
        "(%d moved); the trail within %d of 0.9 a frame\n",
        trailPixels, kPixels, kVisibleStep, moved, worstRounding);
}

// The island at 125 s, with the palm's and the rock's shadows on the sand.
// v draws their volumes lit and blended in bluish greys from the next frame
// on; v again leaves only the shadows.
TEST_F(ShowKeys, VShowsTheShadowVolumesOnTheIslandAndVAgainHidesThem) {
    GeneratedShow show(data_.string(), kStepSeconds);
    ASSERT_TRUE(show.started());
    runShowUntil(125.0, 0.05);
    ASSERT_EQ(showState().sceneMode, SceneId::kIsland);
    ASSERT_FALSE(showState().motionBlur);
    ASSERT_FALSE(islandShadows().showShadowVolumes);

    // Each frame matches the moment drawn with the volumes as the keys left
    // them, and not the moment drawn the other way.
    struct Reading {
        Bytes shown, hidden, visible;
    };
    auto readMoment = [](const char* name) {
        Reading r;
        r.shown = shownFrame();
        keep(name);
        const bool was = islandShadows().showShadowVolumes;
        islandShadows().showShadowVolumes = false;
        r.hidden = redrawnFrame();
        islandShadows().showShadowVolumes = true;
        r.visible = redrawnFrame();
        islandShadows().showShadowVolumes = was;
        return r;
    };

    runFixedStepFrame();
    const Reading before = readMoment("island_before_v");
    onKeyboard('v', 0, 0);
    runFixedStepFrame();
    const Reading shown = readMoment("island_volumes");
    onKeyboard('v', 0, 0);
    runFixedStepFrame();
    const Reading after = readMoment("island_after_v");

    const int volumePixels = pixelsApart(shown.visible, shown.hidden, kVisibleStep);
    ASSERT_GT(volumePixels, kPixels / 50) << "the volumes should cover part of the view";
    EXPECT_EQ(pixelsApart(before.shown, before.hidden, 1), 0) << "before v: no volumes";
    EXPECT_EQ(pixelsApart(shown.shown, shown.visible, 1), 0) << "after v: the volumes";
    EXPECT_EQ(pixelsApart(after.shown, after.hidden, 1), 0) << "after v again: no volumes";
    const double fall = redOverBlue(before.shown) - redOverBlue(shown.shown);
    const double rise = redOverBlue(after.shown) - redOverBlue(shown.shown);
    EXPECT_GT(fall, 0.0) << "the bluish volumes lower red against blue";
    EXPECT_GT(rise, 0.0);
    std::printf(
        "v: the volumes cover %d of %d pixels; red over blue %.1f before, %.1f with "
        "them, %.1f after (of 255)\n",
        volumePixels, kPixels, redOverBlue(before.shown), redOverBlue(shown.shown),
        redOverBlue(after.shown));
}

}  // namespace

#endif  // FOUNTAIN_GENERATED_DATA_PARENT
