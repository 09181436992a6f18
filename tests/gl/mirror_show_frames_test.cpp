// The mirror sphere as the show plays it, from the generated Data/ tree, on
// the fixed-step clock. Frames are written as PNG next to the data for
// looking at.
#ifdef FOUNTAIN_GENERATED_DATA_PARENT

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "effects/effects.h"
#include "models/model_runs.h"
#include "models/models_state.h"
#include "platform/platform.h"
#include "scenes/mirror/environment_cube_maps.h"
#include "scenes/mirror/mirror_scene.h"
#include "support/generated_show.h"
#include "support/gl_context.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

constexpr double kStepSeconds = 1.0 / 60;
// Frames drawn before each still: the orb mirrors the previous frame.
constexpr double kDrawnSeconds = 0.2;

using Image = std::vector<unsigned char>;

double mean(const Image& rgb) {
    double sum = 0;
    for (unsigned char v : rgb) sum += v;
    return sum / rgb.size();
}

bool projectToWindow(const float* p, int& x, int& y) {
    GLdouble modelview[16], projection[16], wx, wy, wz;
    GLint viewport[4];
    frameCameraMatrices(modelview, projection, viewport);
    gluProject(p[0], p[1], p[2], modelview, projection, viewport, &wx, &wy, &wz);
    x = static_cast<int>(wx);
    y = static_cast<int>(wy);
    return x >= 0 && y >= 0 && x < kTestWidth && y < kTestHeight && wz > 0 && wz < 1;
}

int sumAt(const Image& rgb, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * kTestWidth + x) * 3;
    return rgb[at] + rgb[at + 1] + rgb[at + 2];
}

Image showFrame(double showTime, const std::string& name) {
    runShowUntil(showTime, kDrawnSeconds);
    Image rgb(static_cast<size_t>(kTestWidth) * kTestHeight * 3);
    readLastFrame(kTestWidth, kTestHeight, rgb.data());
    saveFramePng("mirror_show_" + name + ".png");
    return rgb;
}

// The frame's drawing for the state as it stands, without the clock and the
// timeline: cube maps, sky box under the rotation, the scene under the
// translation, light 0 above the statue. No fade, so only the scene counts.
Image redrawMirrorFrame() {
    renderEnvironmentCubeMaps(showState());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const float light0[4] = {0, 15, 5, 1};
    placeFrameCamera(g_world.skyboxSet, light0);
    drawMirrorScene(showState(), MirrorPass::kFrame);
    return readBackBuffer();
}

bool differs(const Image& a, const Image& b, size_t pixel, int threshold) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(a[pixel * 3 + c] - b[pixel * 3 + c]) > threshold)
            return true;
    }
    return false;
}

// Hiding the orb changes pixels of the statue, not only the orb's own: four
// pictures of the same moment (as it is, without the orb, without the statue,
// without both) tell the orb's and the statue's own pixels apart.
void expectStatueMirrorsOrb(const std::string& name) {
    const Image withOrb = redrawMirrorFrame();
    saveBackBufferPng("mirror_show_" + name + "_redrawn.png");
    const GLuint statueList = sceneModels().elfList;
    const GLuint emptyList = recordDisplayList([] {});
    sceneModels().elfList = emptyList;
    const Image orbOnly = redrawMirrorFrame();
    showState().orbVisible = false;
    const Image skyOnly = redrawMirrorFrame();
    sceneModels().elfList = statueList;
    const Image withoutOrb = redrawMirrorFrame();
    showState().orbVisible = true;
    glDeleteLists(emptyList, 1);

    int onStatue = 0, elsewhere = 0;
    for (size_t pixel = 0; pixel < withOrb.size() / 3; ++pixel) {
        if (!differs(withOrb, withoutOrb, pixel, 8))
            continue;
        if (differs(orbOnly, skyOnly, pixel, 0))
            continue;  // the orb itself
        if (differs(withoutOrb, skyOnly, pixel, 0)) {
            ++onStatue;
        } else {
            ++elsewhere;
        }
    }
    EXPECT_GE(onStatue, 10) << "the orb's reflection on the statue";
    std::printf("%s: %d statue pixels show the orb\n", name.c_str(), onStatue);
    EXPECT_EQ(elsewhere, 0);
}

}  // namespace

TEST(MirrorShowFrames, TheMirrorSpherePlaysAsScripted) {
    GeneratedShow show(FOUNTAIN_GENERATED_DATA_PARENT, kStepSeconds);
    ASSERT_TRUE(show.started());
    for (const std::string& notice : show.notices()) ADD_FAILURE() << "loading notice " << notice;

    // The light sinks as a glow; the orb is not there yet.
    const Image sinking = showFrame(200.0, "t200");
    EXPECT_EQ(showState().sceneMode, SceneId::kMirror);
    EXPECT_FALSE(showState().orbVisible);
    int x = 0, y = 0;
    ASSERT_TRUE(projectToWindow(showState().lightPosition, x, y)) << "the light is out of view";
    EXPECT_GE(sumAt(sinking, x, y), 3 * 200) << "glow at " << x << "," << y;

    const Image landed = showFrame(215.0, "t215");
    EXPECT_TRUE(showState().orbVisible);
    EXPECT_GT(mean(landed), 20.0);

    // The light rests at y = 2 while the camera spirals out.
    const Image spiralling = showFrame(235.0, "t235");
    EXPECT_NEAR(showState().lightPosition[1], 2.0f, 0.01f);
    const Image outward = showFrame(255.0, "t255");
    EXPECT_GT(mean(outward), 20.0);

    // Circling at radius 7 with the glow gone: the statue mirrors the orb.
    const Image circling = showFrame(268.0, "t268");
    ASSERT_FALSE(showState().orbGlowVisible);
    EXPECT_GT(mean(circling), 20.0);
    expectStatueMirrorsOrb("t268");

    // The last seconds fade to black.
    const Image fading = showFrame(278.0, "t278");
    EXPECT_LT(showState().fadeLevel, 0.5f);
    EXPECT_LT(mean(fading), mean(outward) * 0.6);
    (void)spiralling;
}

#endif
