// Start-up: the extension checks, the fixed GL state and light 0, then every
// resource the frames need, in the order the later steps rely on.
#include <GL/gl.h>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/program_state.h"
#include "audio/show_music.h"
#include "effects/fast_path_needs.h"
#include "effects/gl_extensions.h"
#include "effects/shadow_volumes.h"
#include "models/models.h"
#include "particles/fountains.h"
#include "platform/platform.h"
#include "scenes/island/island_state.h"
#include "scenes/scene_table.h"
#include "world/world.h"

namespace {

void setFixedGlState() {
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glClearStencil(0);
    glEnable(GL_DEPTH_TEST);
    // Unlike GL_LESS, this lets a later pass over the same geometry draw at equal depth.
    glDepthFunc(GL_LEQUAL);
    // From here on glColor also sets the ambient and diffuse material that lighting uses.
    glEnable(GL_COLOR_MATERIAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

// Lighting itself stays off: the first sky box switches it on at its end.
void setUpLight0() {
    const float ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // GL transforms the position by the modelview matrix current at this call; the position is
    // that of the scene table's first row.
    glLightfv(GL_LIGHT0, GL_POSITION, sceneTable().rows[0].light0Position);
    glEnable(GL_LIGHT0);
}

// Reads the palm and rock models, so its step has to stay after the ones that load models. It
// wraps both calls in a function without arguments, as a step needs.
void buildShadowCasters() {
    buildShadowCasterEdges(sceneModels().palmModel, &islandShadows().palmShadowEdges);
    buildShadowCasterEdges(sceneModels().rockModel, &islandShadows().rockShadowEdges);
}

}  // namespace

// initScene runs these from top to bottom, and a step may use what an earlier one made, so a new
// row goes below the steps it depends on.
const ResourceStep kResourceSteps[] = {
    {"loadImageTextures", loadImageTextures},
    {"loadSkyboxTextures", loadSkyboxTextures},
    {"createEnvironmentCubeMaps", createEnvironmentCubeMaps},
    {"createGlowTexture", createGlowTexture},
    {"createFountains", createFountains},
    {"loadSceneModels", loadSceneModels},
    {"loadRemainingSceneModels", loadRemainingSceneModels},
    {"buildShadowCasterEdges", buildShadowCasters},
    {"loadHeightMap", loadTerrainHeightMap},
    {"recordTerrainList", recordTerrainList},
    {"recordSceneModelLists", recordSceneModelLists},
    {"openMusicTracks", openMusicTracks},
};
// Derived from the table, so adding a row needs no other change.
const int kResourceStepCount = sizeof kResourceSteps / sizeof kResourceSteps[0];

// Needs a current GL context, so the window is opened first. A missing extension returns false
// before the clock, the GL state or any resource is set up.
bool initScene() {
    if (!driverHasExtension("GL_ARB_texture_cube_map"))
        return false;
    if (!driverHasExtension("GL_EXT_stencil_wrap"))
        return false;

    initFrameClock();
    setFixedGlState();
    checkFastPathNeeds();
    setUpLight0();
    // Both times start equal, so the span between them is zero until the clock is sampled.
    g_frameTiming.currentTime = 0.0;
    g_frameTiming.previousTime = 0.0;

    for (int step = 0; step < kResourceStepCount; ++step) kResourceSteps[step].run();
    return true;
}

// Releases the fountains and the height map; the other steps have no counterpart here.
void cleanupAtExit() {
    deleteFountains();
    unloadTerrainHeightMap();
}
