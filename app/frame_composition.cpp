// One complete frame: timing and timeline, camera, sky box, light 0, the
// scene of g_sceneMode, then fade, motion blur and swap.
#include <GL/freeglut.h>
#include <GL/gl.h>

#include <algorithm>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/program_state.h"
#include "effects/effects.h"
#include "effects/motion_blur.h"
#include "scene/scene.h"

namespace {

void placeLight0() {
    const float* position = g_light0Position;
    if (g_sceneMode == 0) {
        g_light0Position[0] = 0.0f;
        g_light0Position[1] = 10.0f;
        g_light0Position[2] = 30.0f;
    } else if (g_sceneMode == 1) {
        position = g_lightPosition;
    } else {
        g_light0Position[0] = 0.0f;
        g_light0Position[1] = 15.0f;
        g_light0Position[2] = 5.0f;
    }
    glLightfv(GL_LIGHT0, GL_POSITION, position);
}

// The scene passes of each mode; any other mode draws nothing more.
void drawCurrentScene() {
    switch (g_sceneMode) {
        case 0:
            drawGardenScene();
            break;
        case 1:
            drawIslandScene();
            break;
        case 2:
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

}  // namespace

void translateFrameCamera() {
    glTranslatef(0, 0, g_cameraDistance);
    glTranslatef(g_cameraX, g_cameraY, g_cameraZ);
}

void onDisplay() {
    // The sky-box set and the cube-map decision follow the mode the frame
    // starts with, even if the timeline switches scenes below.
    if (g_sceneMode == 0) {
        g_skyboxSet = 0;
    } else if (g_sceneMode == 1) {
        g_skyboxSet = 1;
    } else {
        g_skyboxSet = 2;
        // The mirror scene's reflections are rendered before the frame clears.
        if (g_sceneMode == 2) renderEnvironmentCubeMaps();
    }

    updateFrameTiming();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    glRotatef(g_cameraPitch, 1, 0, 0);
    glRotatef(g_cameraYaw, 0, 1, 0);
    drawFrameSky(g_skyboxSet);
    translateFrameCamera();
    placeLight0();
    drawCurrentScene();
    finishFrame();
}
