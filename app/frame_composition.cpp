// One complete frame: timing and timeline, camera, sky box, light 0, the
// scene of g_sceneMode, then fade, motion blur and swap. A window that is not
// drawn (covered by another) gets the same frame's steps without the drawing,
// from the idle turn, so that the script keeps its time.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/program_state.h"
#include "effects/effects.h"
#include "effects/motion_blur.h"
#include "scenes/garden/garden_scene.h"
#include "scenes/island/island_scene.h"
#include "scenes/mirror/environment_cube_maps.h"
#include "timeline/timeline_state.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

// Light 0's place in the frame's scene: fixed in the garden and the mirror
// scene, the moving light on the island.
const float* placeLight0() {
    if (g_sceneMode == kGardenScene) {
        g_light0Position[0] = 0.0f;
        g_light0Position[1] = 10.0f;
        g_light0Position[2] = 30.0f;
    } else if (g_sceneMode == kIslandScene) {
        return g_lightPosition;
    } else {
        g_light0Position[0] = 0.0f;
        g_light0Position[1] = 15.0f;
        g_light0Position[2] = 5.0f;
    }
    return g_light0Position;
}

// The scene passes of each mode; any other mode draws nothing more.
void drawCurrentScene() {
    switch (g_sceneMode) {
        case kGardenScene:
            drawGardenScene();
            break;
        case kIslandScene:
            drawIslandScene();
            break;
        case kMirrorScene:
            drawMirrorSphereScene(2);
            break;
        default:
            break;
    }
}

void finishFrame() {
    if (g_fadeEnabled) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_SRC_ALPHA);
        const float fade[4] = {0.0f, 0.0f, 0.0f, g_fadeLevel};
        drawScreenOverlay(fade);
        glDisable(GL_BLEND);
    }
    if (g_motionBlur) {
        // In the frame the fading decay passes zero it is a little below it;
        // unclamped, the new frame would be added at more than its weight.
        const float keep = std::clamp(g_motionBlurDecay, 0.0f, 1.0f);
        accumulateMotionBlur(keep, 1.0f - keep);
    }
    glFlush();
    glutSwapBuffers();
}

// Test-only: with FOUNTAIN_SYNC_LOG set, each frame in which the script
// switches the music says on stderr when it ran its timeline step and when it
// was shown (monotonic seconds, the clock a recording of the sound is put on),
// when the frame or step before it ended, and the show time and frame time
// the step ran with. A step that draws nothing says "undrawn" with the time it
// ended instead of "shown".
struct SyncLog {
    bool enabled = std::getenv("FOUNTAIN_SYNC_LOG") != nullptr;
    double previousEnd = 0.0;
    int trackBefore = 0;
    double timelineDone = 0.0;
};
SyncLog s_syncLog;

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The track the script has playing: 0 before the opening and after the end.
int scriptTrack() {
    if (g_gardenPhase)
        return 1;
    if (g_islandPhase)
        return 2;
    if (g_spherePhase)
        return 3;
    return 0;
}

// The frame timing and through it the script's step.
void stepFrameScript() {
    if (s_syncLog.enabled)
        s_syncLog.trackBefore = scriptTrack();
    updateFrameTiming();
    if (s_syncLog.enabled)
        s_syncLog.timelineDone = monotonicSeconds();
}

void endFrameStep(bool drawn) {
    if (drawn)
        g_unseenWindow.frameDrawn = true;
    if (!s_syncLog.enabled)
        return;
    const double end = monotonicSeconds();
    if (scriptTrack() != s_syncLog.trackBefore) {
        std::fprintf(stderr,
                     "sync: track %d timeline %.6f %s %.6f previous %.6f show %.6f step %.6f\n",
                     scriptTrack(), s_syncLog.timelineDone, drawn ? "shown" : "undrawn", end,
                     s_syncLog.previousEnd, g_showTime, g_currentTime - g_previousTime);
    }
    s_syncLog.previousEnd = end;
}

}  // namespace

void onDisplay() {
    // The sky-box set and the cube-map decision follow the mode the frame
    // starts with, even if the timeline switches scenes below.
    selectFrameSkybox(g_sceneMode);
    // The mirror scene's reflections are rendered before the frame clears.
    if (g_sceneMode == kMirrorScene)
        renderEnvironmentCubeMaps();
    stepFrameScript();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    rotateFrameCamera();
    drawFrameSky(g_skyboxSet);
    translateFrameCamera();
    glLightfv(GL_LIGHT0, GL_POSITION, placeLight0());
    drawCurrentScene();
    finishFrame();
    endFrameStep(true);
}

// onDisplay's steps in its order, less everything that draws.
void stepFrameWithoutDrawing() {
    selectFrameSkybox(g_sceneMode);
    stepFrameScript();
    placeLight0();
    endFrameStep(false);
}
