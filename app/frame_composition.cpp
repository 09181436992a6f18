// One complete frame in three steps: the show's step (the frame timing and
// through it the director's), its events applied, then the frame drawn from
// the show's state: camera, sky box, light 0, the scene's passes, fade,
// motion blur and swap. A window that is not drawn (covered by another) gets
// the same frame's steps without the drawing, from the idle turn, so that the
// script keeps its time.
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
#include "scenes/scene_table.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

void finishFrame(const ShowState& show) {
    if (show.fadeEnabled) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_SRC_ALPHA);
        const float fade[4] = {0.0f, 0.0f, 0.0f, show.fadeLevel};
        drawScreenOverlay(fade);
        glDisable(GL_BLEND);
    }
    if (show.motionBlur) {
        // In the frame the fading decay passes zero it is a little below it;
        // unclamped, the new frame would be added at more than its weight.
        const float keep = std::clamp(show.motionBlurDecay, 0.0f, 1.0f);
        accumulateMotionBlur(keep, 1.0f - keep);
    }
    glFlush();
    glutSwapBuffers();
}

// Test-only: with FOUNTAIN_SYNC_LOG set, each frame in which the script
// switches the music says on stderr when its step had run and been applied
// and when it was shown (monotonic seconds, the clock a recording of the
// sound is put on), when the frame or step before it ended, and the show time
// and frame time the step ran with. A step that draws nothing says "undrawn"
// with the time it ended instead of "shown".
struct SyncLog {
    bool enabled = std::getenv("FOUNTAIN_SYNC_LOG") != nullptr;
    double previousEnd = 0.0;
    int trackBefore = 0;
    double timelineDone = 0.0;
};
SyncLog& syncLog() {
    static SyncLog value;
    return value;
}

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The track the script has playing: 0 before the opening and after the end.
int scriptTrack() {
    const ShowState& show = showState();
    if (!scriptRuns(show))
        return 0;
    const SceneRow* row = findSceneRow(sceneTable(), show.sceneMode);
    return row != nullptr ? row->musicTrack : 0;
}

void markStepApplied() {
    if (syncLog().enabled)
        syncLog().timelineDone = monotonicSeconds();
}

void endFrameStep(bool drawn) {
    if (drawn)
        g_frameTiming.unseenWindow.frameDrawn = true;
    if (!syncLog().enabled)
        return;
    const double end = monotonicSeconds();
    if (scriptTrack() != syncLog().trackBefore) {
        std::fprintf(stderr,
                     "sync: track %d timeline %.6f %s %.6f previous %.6f show %.6f step %.6f\n",
                     scriptTrack(), syncLog().timelineDone, drawn ? "shown" : "undrawn", end,
                     syncLog().previousEnd, g_frameTiming.showTime,
                     g_frameTiming.currentTime - g_frameTiming.previousTime);
    }
    syncLog().previousEnd = end;
}

}  // namespace

const float* frameLight0Position(const ShowState& show) {
    const SceneRow& row = frameSceneRow(sceneTable(), show.sceneMode);
    return row.light0FollowsMovingLight ? show.lightPosition : row.light0Position;
}

ShowFrame stepShowFrame() {
    ShowFrame frame;
    frame.start = showState();
    // The sky-box set follows the scene the frame starts with, even if the
    // step switches scenes.
    g_world.skyboxSet = frameSceneRow(sceneTable(), frame.start.sceneMode).skyboxSet;
    if (syncLog().enabled)
        syncLog().trackBefore = scriptTrack();
    frame.events = &updateFrameTiming();
    return frame;
}

void drawShowFrame(const ShowFrame& frame) {
    markStepApplied();
    const SceneTable& scenes = sceneTable();
    // What the scene the frame starts in renders before the clear (the mirror
    // scene's reflections) is drawn from the state the frame started with.
    const SceneRow& startRow = frameSceneRow(scenes, frame.start.sceneMode);
    if (startRow.beforeClear != nullptr && findSceneRow(scenes, frame.start.sceneMode) != nullptr)
        startRow.beforeClear(frame.start);

    const ShowState& show = showState();
    const SceneRow& row = frameSceneRow(scenes, show.sceneMode);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    rotateFrameCamera(show.cameraPitch, show.cameraYaw);
    drawFrameSky(show, g_world.skyboxSet);
    translateFrameCamera(show.cameraDistance, show.cameraX, show.cameraY, show.cameraZ);
    glLightfv(GL_LIGHT0, GL_POSITION, frameLight0Position(show));
    // After the show's end only the sky is drawn.
    if (findSceneRow(scenes, show.sceneMode) != nullptr)
        row.draw(show);
    finishFrame(show);
    endFrameStep(true);
}

void onDisplay() {
    const ShowFrame frame = stepShowFrame();
    applyShowEvents(*frame.events);
    drawShowFrame(frame);
}

// onDisplay's steps less everything that draws.
void stepFrameWithoutDrawing() {
    const ShowFrame frame = stepShowFrame();
    applyShowEvents(*frame.events);
    markStepApplied();
    endFrameStep(false);
}
