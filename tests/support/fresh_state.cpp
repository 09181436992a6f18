#define GL_GLEXT_PROTOTYPES 1
#include "support/fresh_state.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/program_state.h"
#include "effects/effects_state.h"
#include "effects/gl_extensions.h"
#include "models/models.h"
#include "models/models_state.h"
#include "particles/fountains.h"
#include "platform/platform.h"
#include "platform/platform_state.h"
#include "scenes/island/island_state.h"
#include "scenes/mirror/environment_cube_maps.h"
#include "support/gl_context.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

namespace fs = std::filesystem;

// The working directory the process started in.
std::string s_startDirectory;

void resetProgram() {
    clearTimeSourceOverride();
    setNoticeRecorder(nullptr);
    std::error_code ignored;
    fs::current_path(s_startDirectory, ignored);
    deleteFountains();
    unloadTerrainHeightMap();
    resetSceneModels();
    resetProgramState();
    showDirector().reset();
    islandShadows().palmShadowEdges = ShadowCasterEdges{};
    islandShadows().rockShadowEdges = ShadowCasterEdges{};
    g_fastPaths = FastPaths{};
    g_fastPathCheck.enabled = false;
    g_fastPathCheck.errors = 0;
    // What the C library's generator gives before anyone seeds it.
    std::srand(1);
}

void forgetTexture(GLuint* texture) {
    glDeleteTextures(1, texture);
    *texture = 0;
}

// The scene's own textures are deleted, so that a long run does not keep
// every show's: nothing that outlives a test holds their names (the mirror's
// spare cube map is never one of them, see environment_cube_maps). Lists and the
// models' textures are only forgotten, with the names that hold them.
void forgetSceneTextures() {
    forgetTexture(&g_textures.particleTexture);
    forgetTexture(&g_textures.marbleTexture);
    for (GLuint& texture : g_textures.causticTextures) forgetTexture(&texture);
    forgetTexture(&g_textures.dryGrassTexture);
    for (auto& set : g_textures.skyboxTextures) {
        for (GLuint& texture : set) forgetTexture(&texture);
    }
    for (GLuint& cubeMap : g_textures.environmentCubeMaps) forgetTexture(&cubeMap);
    forgetEnvironmentCubeMapFaces();
    forgetTexture(&g_textures.glowTexture);
}

// Pops a matrix stack down to its last matrix and makes that the identity.
void resetMatrixStack(GLenum mode, GLenum depthQuery) {
    glMatrixMode(mode);
    GLint depth = 1;
    glGetIntegerv(depthQuery, &depth);
    for (; depth > 1; --depth) glPopMatrix();
    glLoadIdentity();
}

// Neither attribute group holds these.
void resetUngroupedGlState() {
    glRenderMode(GL_RENDER);
    if (driverHasExtension("GL_ARB_framebuffer_object")) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

// The state captured at start-up sits at the bottom of both attribute stacks;
// popping down to it restores every group, and it is pushed again for the
// next test.
void restoreAttributeGroups() {
    GLint depth = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    if (depth == 0)
        std::fprintf(stderr, "fresh state: a test popped the GL state it was given\n");
    for (; depth > 0; --depth) glPopAttrib();
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
    for (; depth > 0; --depth) glPopClientAttrib();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
}

void resetMatrices() {
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (GLint unit = units - 1; unit >= 0; --unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        resetMatrixStack(GL_TEXTURE, GL_TEXTURE_STACK_DEPTH);
    }
    resetMatrixStack(GL_PROJECTION, GL_PROJECTION_STACK_DEPTH);
    resetMatrixStack(GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH);
}

void resetGl() {
    // The framebuffer first: the groups' draw and read buffers belong to the
    // window's.
    resetUngroupedGlState();
    restoreAttributeGroups();
    resetMatrices();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT |
            GL_ACCUM_BUFFER_BIT);
    while (glGetError() != GL_NO_ERROR) {
    }
}

class FreshStateBeforeEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { returnToFreshState(); }
};

}  // namespace

void startEveryTestFresh() {
    s_startDirectory = fs::current_path().string();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshStateBeforeEachTest);
}

void returnToFreshState() {
    resetProgram();
    resetGl();
    forgetSceneTextures();
    // The window's size and the frame's projection, as createTestWindow sets
    // them (the program's reset above forgot the size).
    g_window.width = kTestWidth;
    g_window.height = kTestHeight;
    resetTestView();
}
