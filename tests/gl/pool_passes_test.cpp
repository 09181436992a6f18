// The garden's fast paths against the plain drawing in the same run: the pool
// reflections confined to the pools' projected boxes (the mirrored drawing
// and the depth drawn again there without the fountain's runs that cannot
// reach the box, the mirrored fountain without the runs below the mirror), on
// their own and with every other path of the garden (the depth cleared and
// put back at the marks alone, the pool surfaces from display lists, the
// models and lamps without their runs out of view, the frame flushed to the
// rasterizer in parts, the sky left out under the floor). On the show's
// garden frames and on crafted views: the eye low over the water (corners
// behind it, no scissor), the pools at the window's edges and far away.
#ifdef FOUNTAIN_GENERATED_DATA_PARENT

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "platform/platform.h"
#include "platform/platform_state.h"
#include "scenes/garden/garden_scene.h"
#include "support/frame_compare.h"
#include "support/generated_show.h"
#include "support/gl_context.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

struct View {
    const char* name;
    float pitch, yaw, distance, x, y, z;
};

// Which of the garden's fast paths a drawing uses.
enum class Passes { kPlain, kConfinedReflections, kAllFast };

// The garden part of the frame as onDisplay draws it, without the blur.
Bytes drawGarden(Passes passes) {
    const FastPaths saved = g_fastPaths;
    g_fastPaths = passes == Passes::kAllFast ? FastPaths{} : plainDrawing();
    g_fastPaths.confinedPoolReflections = passes != Passes::kPlain;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    placeFrameCamera(0, frameLight0Position(showState()));
    drawGardenScene(showState());
    g_fastPaths = saved;
    return readBackBuffer();
}

struct Difference {
    int pixels = 0;   // pixels with any channel different
    int largest = 0;  // largest channel difference
};

Difference compare(const Bytes& a, const Bytes& b) {
    Difference d;
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        int most = 0;
        for (size_t c = i; c < i + 3; ++c) most = std::max(most, std::abs(a[c] - b[c]));
        d.pixels += most != 0;
        d.largest = std::max(d.largest, most);
    }
    return d;
}

// Whether the lower pool's centre lands inside the window in front of the eye
// under the current camera: the frame then has a reflection to compare.
bool lowerPoolInView() {
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];
    frameCameraMatrices(modelview, projection, viewport);
    double wx, wy, wz;
    gluProject(0, 1.5, 0, modelview, projection, viewport, &wx, &wy, &wz);
    return wx >= 0 && wy >= 0 && wx < kTestWidth && wy < kTestHeight && wz > 0 && wz < 1;
}

// Mesa's immediate mode splits the stream where its vertex buffer wraps, and
// that place moves on with every drawing; the jets' arrays shrink when their
// culling leaves billboards out; a batch holding a vertex that needs clipping
// goes through the clipper, which rounds window positions a little
// differently. So even the same frame drawn twice may differ here and there by
// one, and an edge pixel may flip. Each fast frame is drawn between two
// plain ones and must stay within one of what they show but for such edge
// pixels (see withinDriverRounding). A box or a left-out run that cut into a
// reflection would lose whole areas (the sky against black).
void expectSameFrame(const char* what) {
    SCOPED_TRACE(what);
    drawGarden(Passes::kPlain);
    const Bytes literal = drawGarden(Passes::kPlain);
    const Bytes confined = drawGarden(Passes::kConfinedReflections);
    const Bytes optimized = drawGarden(Passes::kAllFast);
    const Bytes again = drawGarden(Passes::kPlain);
    ASSERT_EQ(literal.size(), optimized.size());
    ASSERT_EQ(again.size(), optimized.size());
    for (const Bytes* drawn : {&confined, &optimized}) {
        const FrameOutliers outliers =
            outliersBeyondOne(literal, again, *drawn, kTestWidth, kTestHeight);
        EXPECT_TRUE(withinDriverRounding(outliers, kTestWidth, kTestHeight))
            << (drawn == &confined ? "confined" : "all fast paths") << ": " << outliers.pixels
            << " pixels off by more than one, largest cluster " << outliers.largestCluster;
    }
    if (std::getenv("FOUNTAIN_TEST_VERBOSE")) {
        const FrameOutliers outliers =
            outliersBeyondOne(literal, again, optimized, kTestWidth, kTestHeight);
        saveBackBufferPng(std::string("pool_passes_") + what + ".png");
        const Difference repeat = compare(literal, again);
        const Difference c = compare(literal, confined);
        const Difference d = compare(literal, optimized);
        std::printf(
            "%s: pool in view %d, repeat %d px (largest %d), confined %d px (largest %d), "
            "optimized %d px (largest %d), %d outliers\n",
            what, lowerPoolInView() ? 1 : 0, repeat.pixels, repeat.largest, c.pixels, c.largest,
            d.pixels, d.largest, outliers.pixels);
    }
}

TEST(PoolPasses, GardenFramesAsThePlainDrawing) {
    const fs::path data = fs::path(FOUNTAIN_GENERATED_DATA_PARENT);
    if (!fs::exists(data / "Data"))
        GTEST_SKIP() << "generated Data/ missing";
    GeneratedShow show(data.string(), 1.0 / 60);
    ASSERT_TRUE(show.started());

    int inView = 0;
    // Each comparison draws its own frames; before 81 s no motion blur needs
    // earlier ones.
    for (double showTime : {2.0, 12.0, 25.0, 28.0, 40.0, 47.0, 52.0, 55.0, 60.0, 70.0}) {
        runShowUntil(showTime, 0.05);
        if (showState().sceneMode != SceneId::kGarden)
            continue;
        inView += lowerPoolInView();
        char name[32];
        std::snprintf(name, sizeof name, "show_%g", showTime);
        expectSameFrame(name);
    }
    EXPECT_GE(inView, 4) << "too few frames show the pool";

    // Eye (world) at -(x, y, z) when the distance is 0.
    const View views[] = {
        {"low_over_the_pool", 15, 0, 0, 0, -1.65f, 0},    // corners behind the eye
        {"straight_down", 90, 0, 0, 0, -3.2f, 0},         // both pools fill the window
        {"pool_at_the_left_edge", 25, 35, -6, 0, -3, 0},  // partly outside
        {"pool_at_the_top_edge", -10, 0, -6, 0, -1, 0},
        {"far_away", 10, 180, -60, 0, -8, 0},
        {"from_below_the_surface", -20, 0, -5, 0, -0.5f, 0},
    };
    for (const View& v : views) {
        showState().cameraPitch = v.pitch;
        showState().cameraYaw = v.yaw;
        showState().cameraDistance = v.distance;
        showState().cameraX = v.x;
        showState().cameraY = v.y;
        showState().cameraZ = v.z;
        expectSameFrame(v.name);
    }
}

}  // namespace

#endif  // FOUNTAIN_GENERATED_DATA_PARENT
