// The show's frames with the fast paths that start-up left on against the
// plain drawing of the same moments, on whatever driver, window and
// extensions the process was given: ctest runs this also with needs masked
// (no framebuffer objects, no texel copies, a multisampled window) and on
// other drivers, and says in FOUNTAIN_EXPECT_PLAIN which paths start-up must
// have turned off there.
#ifdef FOUNTAIN_GENERATED_DATA_PARENT

#include "effects/fast_path_needs.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "effects/effects.h"
#include "effects/effects_state.h"
#include "platform/platform_state.h"
#include "scenes/garden/garden_scene.h"
#include "scenes/island/island_scene.h"
#include "scenes/mirror/environment_cube_maps.h"
#include "scenes/mirror/mirror_scene.h"
#include "support/frame_compare.h"
#include "support/generated_show.h"
#include "support/gl_context.h"
#include "world/world_state.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> expectedPlain() {
    std::set<std::string> names;
    const char* text = std::getenv("FOUNTAIN_EXPECT_PLAIN");
    std::stringstream stream(text != nullptr ? text : "");
    for (std::string name; std::getline(stream, name, ',');) {
        if (!name.empty())
            names.insert(name);
    }
    return names;
}

// The scene of the current moment drawn again with the given paths, as the
// frame draws it but for the timeline, the fade and the blur; the mirror's
// cube maps are drawn anew first.
std::vector<unsigned char> redrawScene(const FastPaths& paths) {
    g_fastPaths = paths;
    if (showState().sceneMode == SceneId::kMirror)
        renderEnvironmentCubeMaps(showState());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    placeFrameCamera(g_world.skyboxSet, frameLight0Position(showState()));
    if (showState().sceneMode == SceneId::kGarden)
        drawGardenScene(showState());
    else if (showState().sceneMode == SceneId::kIsland)
        drawIslandScene(showState());
    else
        drawMirrorScene(showState(), MirrorPass::kFrame);
    return readBackBuffer();
}

// Pixels more than a tenth of the range apart in some channel.
int pixelsMoreThanATenthApart(const std::vector<unsigned char>& a,
                              const std::vector<unsigned char>& b) {
    int apart = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        apart += std::abs(a[i] - b[i]) > 25 || std::abs(a[i + 1] - b[i + 1]) > 25 ||
                 std::abs(a[i + 2] - b[i + 2]) > 25;
    }
    return apart;
}

TEST(FastPathNeeds, StartUpKeepsWhatTheDriverCarriesAndFramesMatchThePlainDrawing) {
    const fs::path data = fs::path(FOUNTAIN_GENERATED_DATA_PARENT);
    if (!fs::exists(data / "Data"))
        GTEST_SKIP() << "generated Data/ missing";
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    RecordProperty("renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    RecordProperty("sample_buffers", sampleBuffers);
    if (std::getenv("FOUNTAIN_TEST_MULTISAMPLE") != nullptr) {
        ASSERT_NE(sampleBuffers, 0) << "the window is not multisampled";
    }

    g_fastPaths = FastPaths{};
    g_fastPathCheck.enabled = true;
    g_fastPathCheck.errors = 0;
    GeneratedShow show(data.string(), 1.0 / 20);
    ASSERT_TRUE(show.started());
    const FastPaths kept = g_fastPaths;
    const std::set<std::string> plain = expectedPlain();
    for (int i = 0; i < kNamedFastPathCount; ++i) {
        const NamedFastPath& path = kNamedFastPaths[i];
        EXPECT_EQ(kept.*path.flag, plain.count(path.name) == 0) << path.name;
    }

    // The garden low and with all jets, the island, the mirror (the cube
    // maps are those of the frame before, drawn with the same paths).
    const double moments[] = {25.0, 75.0, 125.0, 170.0, 230.0, 262.0};
    for (const double moment : moments) {
        g_fastPaths = kept;
        runShowUntil(moment, 0.2);
        // Faces fixed to the world sample the sky at other texels, so they
        // are held to their own tolerance below; the other paths to the
        // driver's rounding.
        FastPaths rounding = kept;
        rounding.worldSpaceCubeMaps = false;
        const auto fast = redrawScene(rounding);
        const auto plainFrame = redrawScene(plainDrawing());
        const auto again = redrawScene(rounding);
        if (kept.worldSpaceCubeMaps && showState().sceneMode == SceneId::kMirror) {
            redrawScene(kept);  // the orb's faces of the frame before, in world space
            EXPECT_LE(pixelsMoreThanATenthApart(redrawScene(kept), plainFrame),
                      kTestWidth * kTestHeight / 500)
                << "world-space cube maps at " << moment << " s";
        }
        const FrameOutliers outliers =
            outliersBeyondOne(fast, again, plainFrame, kTestWidth, kTestHeight);
        EXPECT_TRUE(withinDriverRounding(outliers, kTestWidth, kTestHeight))
            << "at " << moment << " s: " << outliers.pixels << " pixels off, cluster of "
            << outliers.largestCluster;
        if (!withinDriverRounding(outliers, kTestWidth, kTestHeight))
            saveBackBufferPng("fast-path-needs-" + std::to_string(static_cast<int>(moment)) +
                              ".png");
    }
    g_fastPaths = FastPaths{};
    g_fastPathCheck.enabled = false;
    EXPECT_EQ(g_fastPathCheck.errors, 0) << "GL errors after fast paths (named on stderr)";
}

}  // namespace

#endif  // FOUNTAIN_GENERATED_DATA_PARENT
