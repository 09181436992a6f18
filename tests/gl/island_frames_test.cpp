// The island with the generated data, at four moments of the show, through
// the fixed-step driver. Set FOUNTAIN_TEST_FRAMES to a folder to keep the
// frames as PNG.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "effects/effects.h"
#include "models/models.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "support/gl_context.h"

namespace {

namespace fs = std::filesystem;

using Mask = std::vector<bool>;

// Redraws the island as the frame just shown set it up (camera, sky box,
// light 0) up to the counting passes, and returns which pixels the shadow
// volumes count, with the landscape's colours before and after the shade.
struct ShadowReading {
    Mask counted;
    std::vector<unsigned char> landscape;
    std::vector<unsigned char> shaded;
};

ShadowReading readShadows() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    glRotatef(g_cameraPitch, 1, 0, 0);
    glRotatef(g_cameraYaw, 0, 1, 0);
    drawSkybox(0, 0, 0, 500, 500, 500, 1);
    glTranslatef(0, 0, g_cameraDistance);
    glTranslatef(g_cameraX, g_cameraY, g_cameraZ);
    glLightfv(GL_LIGHT0, GL_POSITION, g_lightPosition);
    drawLandscape();
    ShadowReading reading;
    reading.landscape = readBackBuffer();
    countShadowVolumes();
    std::vector<unsigned char> stencil(static_cast<size_t>(kTestWidth) * kTestHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kTestWidth, kTestHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    shadeShadowedPixels();
    reading.shaded = readBackBuffer();
    for (unsigned char s : stencil) reading.counted.push_back(s != 0);
    return reading;
}

int countOf(const Mask& mask) {
    int n = 0;
    for (bool b : mask) n += b;
    return n;
}

}  // namespace

TEST(IslandFrames, ShadowsOfPalmAndRockFallOnTheGroundAndFollowTheLight) {
    const fs::path data = fs::path(FOUNTAIN_GENERATED_DATA_PARENT);
    for (const char* model : {"Data/Models/palme.3DS", "Data/Models/rock.3DS"}) {
        if (!fs::exists(data / model))
            GTEST_SKIP() << "generated " << model << " missing";
    }
    const fs::path previous = fs::current_path();
    fs::current_path(data);
    std::vector<std::string> notices;
    setNoticeRecorder(
        [&](const std::string& text, const std::string&) { notices.push_back(text); });
    resetProgramState();
    resetTestView();
    installFixedStepClock(1.0 / 60);
    ASSERT_TRUE(initScene());
    EXPECT_TRUE(notices.empty()) << notices.front();
    ASSERT_GT(g_palmModel.data.objectCount, 0);
    ASSERT_GT(g_rockModel.data.objectCount, 0);

    const char* keep = std::getenv("FOUNTAIN_TEST_FRAMES");
    std::vector<Mask> shadows;
    for (double showTime : {105.0, 125.0, 160.0, 187.0}) {
        SCOPED_TRACE(testing::Message() << "show time " << showTime);
        runShowUntil(showTime);
        ASSERT_EQ(g_sceneMode, 1);
        if (keep) {
            saveFramePng(std::string(keep) + "/island_" + std::to_string(int(showTime)) + ".png");
        }
        const ShadowReading reading = readShadows();
        const int counted = countOf(reading.counted);
        EXPECT_GT(counted, kTestWidth * kTestHeight / 200) << "too little shadow in view";
        EXPECT_LT(counted, kTestWidth * kTestHeight / 2) << "most of the view in shadow";
        // Every counted pixel is halved by the shade, every other one kept.
        int wrong = 0;
        for (size_t p = 0; p < reading.counted.size(); ++p) {
            for (int c = 0; c < 3; ++c) {
                const int before = reading.landscape[p * 3 + c];
                const int after = reading.shaded[p * 3 + c];
                const bool ok =
                    reading.counted[p] ? std::abs(after - before / 2) <= 1 : after == before;
                wrong += !ok;
            }
        }
        EXPECT_EQ(wrong, 0);
        shadows.push_back(reading.counted);
    }
    // The light moves, and the shadows with it: no two moments share most of
    // their shadowed pixels.
    for (size_t a = 0; a < shadows.size(); ++a) {
        for (size_t b = a + 1; b < shadows.size(); ++b) {
            int both = 0;
            for (size_t p = 0; p < shadows[a].size(); ++p) both += shadows[a][p] && shadows[b][p];
            EXPECT_LT(both, std::min(countOf(shadows[a]), countOf(shadows[b])) / 2)
                << "moments " << a << " and " << b;
        }
    }

    cleanupAtExit();
    removeFixedStepClock();
    setNoticeRecorder(nullptr);
    resetProgramState();
    resetTestView();
    fs::current_path(previous);
}
