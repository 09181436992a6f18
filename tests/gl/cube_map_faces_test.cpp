// The environment cube maps drawn straight into their faces against the
// views copied into them, in the same run, on mirror frames of the show:
// every face and the frame must be identical.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "effects/cube_map_pass.h"
#include "effects/effects.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "scene/scene_state.h"
#include "support/gl_context.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

// Three bytes per RGB texel with no padding between rows, which is why both transfers below set an
// alignment of 1.
constexpr size_t kFaceBytes =
    static_cast<size_t>(kEnvironmentCubeMapSize) * kEnvironmentCubeMapSize * 3;

// The six faces lie back to back in the order of kCubeMapFaceTargets, so face f starts at f *
// kFaceBytes.
Bytes readFaces(GLuint cubeMap) {
    Bytes texels(6 * kFaceBytes);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    for (int f = 0; f < 6; ++f) {
        glGetTexImage(kCubeMapFaceTargets[f], 0, GL_RGB, GL_UNSIGNED_BYTE, &texels[f * kFaceBytes]);
    }
    return texels;
}

// The inverse of readFaces, with the same layout; it replaces the texels of level 0 and leaves the
// texture's storage and parameters as they are.
void writeFaces(GLuint cubeMap, const Bytes& texels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    for (int f = 0; f < 6; ++f) {
        glTexSubImage2D(kCubeMapFaceTargets[f], 0, 0, 0, kEnvironmentCubeMapSize,
                        kEnvironmentCubeMapSize, GL_RGB, GL_UNSIGNED_BYTE, &texels[f * kFaceBytes]);
    }
}

// Counts bytes rather than texels, so one texel can add up to 3. The length comes from a, and b
// must be at least as long.
int differing(const Bytes& a, const Bytes& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// faces[0] holds the views from the statue and faces[1] those from the orb, matching the order of
// g_environmentCubeMaps.
struct Pass {
    Bytes faces[2];
    Bytes frame;
};

// One cube-map pass and the mirror scene's frame drawn from it, as the show
// draws it.
Pass renderPass(CubeMapFaces how) {
    CubeMapPassOptions options;
    options.faces = how;
    renderEnvironmentCubeMaps(options);
    Pass pass;
    // The texture names are looked up after the pass, as it may leave the orb's views in another
    // texture object.
    for (int map = 0; map < 2; ++map) pass.faces[map] = readFaces(g_environmentCubeMaps[map]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    glRotatef(g_cameraPitch, 1, 0, 0);
    glRotatef(g_cameraYaw, 0, 1, 0);
    // Drawn after the camera's rotation but before its translation, so the sky turns with the view
    // yet stays centred on the eye.
    drawSkybox(0, 0, 0, 500, 500, 500, g_skyboxSet);
    glTranslatef(0, 0, g_cameraDistance);
    glTranslatef(g_cameraX, g_cameraY, g_cameraZ);
    // GL transforms a light position by the modelview matrix current at this call, so the camera
    // must already be in place.
    glLightfv(GL_LIGHT0, GL_POSITION, g_light0Position);
    drawMirrorSphereScene(2);
    pass.frame = readBackBuffer();
    return pass;
}

TEST(CubeMapFaces, DrawnInFacesEqualCopiedFacesThroughTheMirrorScene) {
    if (!cubeMapOffscreenAvailable())
        GTEST_SKIP() << "no framebuffer objects";
    const fs::path data = fs::path(FOUNTAIN_GENERATED_DATA_PARENT);
    if (!fs::exists(data / "Data/Models/elf.3DS"))
        GTEST_SKIP() << "generated data missing";
    const fs::path previous = fs::current_path();
    // The show opens its files by paths relative to Data/, so the working directory has to change
    // before initScene.
    fs::current_path(data);
    setNoticeRecorder([](const std::string&, const std::string&) {});
    resetProgramState();
    resetTestView();
    installFixedStepClock(1.0 / 60);
    ASSERT_TRUE(initScene());

    for (double showTime : {212.0, 220.0, 228.0, 236.0, 250.0}) {
        SCOPED_TRACE(testing::Message() << "show time " << showTime);
        runShowUntil(showTime, 0.2);
        ASSERT_EQ(g_sceneMode, 2);
        // Both passes start from the same orb map: the statue mirrors it.
        const Bytes orbBefore = readFaces(g_environmentCubeMaps[1]);
        const Pass copied = renderPass(CubeMapFaces::kCopied);
        // The first pass has overwritten the orb map. Without putting it back, the second would
        // mirror newer views in the statue and differ for that reason alone.
        writeFaces(g_environmentCubeMaps[1], orbBefore);
        const Pass drawnIn = renderPass(CubeMapFaces::kDrawnIn);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        int lit = 0;
        // Counts colour bytes brighter than 8, not pixels; the check wants more than one for every
        // twenty pixels of the window, so two black frames cannot pass as equal.
        for (unsigned char v : copied.frame) lit += v > 8;
        EXPECT_GT(lit, kTestWidth * kTestHeight / 20) << "the frame must show something";
        // Guards against a pass that leaves the same picture in both maps, which would make the
        // comparisons below prove little.
        EXPECT_NE(differing(copied.faces[0], orbBefore), 0) << "the statue's views must differ";
        EXPECT_EQ(differing(copied.faces[0], drawnIn.faces[0]), 0) << "statue's cube map";
        EXPECT_EQ(differing(copied.faces[1], drawnIn.faces[1]), 0) << "orb's cube map";
        EXPECT_EQ(differing(copied.frame, drawnIn.frame), 0) << "frame";
    }

    // The clock, the notice recorder, the program state and the working directory belong to the
    // whole process, so they are put back for the tests that follow.
    cleanupAtExit();
    removeFixedStepClock();
    setNoticeRecorder(nullptr);
    resetProgramState();
    resetTestView();
    fs::current_path(previous);
}

}  // namespace
