// The island with the generated data, at four moments of the show, through
// the fixed-step driver. Set FOUNTAIN_TEST_FRAMES to a folder to keep the
// frames as PNG.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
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
#include "scenes/island/island_scene.h"
#include "support/generated_show.h"
#include "support/gl_context.h"
#include "world/world.h"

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
    placeFrameCamera(1, showState().lightPosition);
    drawLandscape();
    ShadowReading reading;
    reading.landscape = readBackBuffer();
    countShadowVolumes(showState());
    std::vector<unsigned char> stencil(static_cast<size_t>(kTestWidth) * kTestHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kTestWidth, kTestHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    shadeShadowedPixels();
    reading.shaded = readBackBuffer();
    for (unsigned char s : stencil) reading.counted.push_back(s != 0);
    return reading;
}

// Channels that the shade got wrong: a counted pixel must be halved, any
// other kept as it was.
int wrongShades(const ShadowReading& reading) {
    int wrong = 0;
    for (size_t p = 0; p < reading.counted.size(); ++p) {
        for (int c = 0; c < 3; ++c) {
            const int before = reading.landscape[p * 3 + c];
            const int after = reading.shaded[p * 3 + c];
            wrong += reading.counted[p] ? std::abs(after - before / 2) > 1 : after != before;
        }
    }
    return wrong;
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
    GeneratedShow show(data.string(), 1.0 / 60);
    ASSERT_TRUE(show.started());
    EXPECT_TRUE(show.notices().empty()) << show.notices().front();
    ASSERT_GT(sceneModels().palmModel.data.objectCount, 0);
    ASSERT_GT(sceneModels().rockModel.data.objectCount, 0);

    const char* keep = std::getenv("FOUNTAIN_TEST_FRAMES");
    struct Moment {
        double showTime;
        bool groundInView;  // at 187 s the camera has turned up to the sky
        float camera[6];    // pitch, yaw, distance, x, y, z as the frame had them
        float light[4];
    } moments[] = {{105.0, true, {}, {}},
                   {125.0, true, {}, {}},
                   {160.0, true, {}, {}},
                   {187.0, false, {}, {}}};
    for (Moment& m : moments) {
        SCOPED_TRACE(testing::Message() << "show time " << m.showTime);
        // The shadows are drawn afresh below; nothing on the island depends
        // on earlier frames, so only the last few are drawn.
        runShowUntil(m.showTime, 0.05);
        ASSERT_EQ(showState().sceneMode, SceneId::kIsland);
        if (keep) {
            saveFramePng(std::string(keep) + "/island_" + std::to_string(int(m.showTime)) + ".png");
        }
        const float camera[6] = {showState().cameraPitch,    showState().cameraYaw,
                                 showState().cameraDistance, showState().cameraX,
                                 showState().cameraY,        showState().cameraZ};
        std::copy(camera, camera + 6, m.camera);
        std::copy(showState().lightPosition, showState().lightPosition + 4, m.light);
        const ShadowReading reading = readShadows();
        const int counted = countOf(reading.counted);
        if (m.groundInView) {
            EXPECT_GT(counted, kTestWidth * kTestHeight / 200) << "too little shadow in view";
            EXPECT_LT(counted, kTestWidth * kTestHeight / 2) << "most of the view in shadow";
        }
        EXPECT_EQ(wrongShades(reading), 0) << "counted pixels halved, all others kept";
    }

    // The same view (that of 125 s) under the light of each moment, with the
    // terrain alone drawn so that only the shadows on the ground count: they
    // move with the light.
    const GLuint rockGrassList = sceneModels().rockGrassList;
    const GLuint palmList = sceneModels().palmList;
    sceneModels().rockGrassList = 0;
    sceneModels().palmList = 0;
    const Moment& view = moments[1];
    showState().cameraPitch = view.camera[0];
    showState().cameraYaw = view.camera[1];
    showState().cameraDistance = view.camera[2];
    showState().cameraX = view.camera[3];
    showState().cameraY = view.camera[4];
    showState().cameraZ = view.camera[5];
    std::vector<Mask> shadows;
    for (const Moment& m : moments) {
        std::copy(m.light, m.light + 4, showState().lightPosition);
        const ShadowReading reading = readShadows();
        if (keep) {
            saveBackBufferPng(std::string(keep) + "/island_view125_light" +
                              std::to_string(int(m.showTime)) + ".png");
        }
        EXPECT_EQ(wrongShades(reading), 0);
        shadows.push_back(reading.counted);
    }
    sceneModels().rockGrassList = rockGrassList;
    sceneModels().palmList = palmList;
    for (size_t a = 0; a < shadows.size(); ++a) {
        EXPECT_GT(countOf(shadows[a]), kTestWidth * kTestHeight / 200) << "light " << a;
        for (size_t b = a + 1; b < shadows.size(); ++b) {
            // The rock's footprint is in shadow under every light; what lies
            // in one shadow only must be a good part of either.
            int onlyOne = 0;
            for (size_t p = 0; p < shadows[a].size(); ++p)
                onlyOne += shadows[a][p] != shadows[b][p];
            const int smaller = std::min(countOf(shadows[a]), countOf(shadows[b]));
            EXPECT_GT(onlyOne, smaller / 3)
                << "lights " << a << " and " << b << ": " << countOf(shadows[a]) << " and "
                << countOf(shadows[b]) << " shadowed";
        }
    }
}
