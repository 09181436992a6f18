// The show's shell: start-up, the GLUT callbacks and the frame skeleton.
#pragma once

#include <GL/freeglut.h>

// Checks the required extensions and builds every resource the frames need.
// False, with nothing built, when an extension is missing.
bool initScene();
// Registered with atexit: releases the fountain jets and the height map.
void cleanupAtExit();

// The start-up's resource steps, which initScene runs in this order after the
// extension checks and the GL state, and the benchmark times one by one. Each
// later step may rely on the earlier ones.
struct ResourceStep {
    const char* name;  // the step's function, or what it does
    void (*run)();
};
extern const ResourceStep kResourceSteps[];
extern const int kResourceStepCount;

// The garden (kGardenScene): the fountain, its reflections in both pools, the
// caustic water, the garden, the lamps with their glows, the moving light and
// the jets. Leaves blending, stencil test and clip plane 0 off, the colour and
// depth masks open and the depth test on.
void drawGardenScene();

// The frame's sky box of skyboxSet under the camera rotation. In the garden
// the sky is left out where the floor's opaque middle will cover it; those
// pixels keep the cleared depth.
void drawFrameSky(int skyboxSet);

// GLUT callbacks.
void onDisplay();
// What onDisplay does besides drawing, in its order: the frame's sky-box set,
// the frame timing with the script's step, light 0's place. The idle turn
// runs it for a window that is not drawn, the fixed-step driver to skip frames.
void stepFrameWithoutDrawing();
void onReshape(int width, int height);
void onKeyboard(unsigned char key, int x, int y);

// The shadow island (kIslandScene), in its pass order; each step leaves
// blending, stencil test, culling and polygon offset off and both masks open,
// except countShadowVolumes, which leaves them set for shadeShadowedPixels.
void drawIslandScene();
void countShadowVolumes();   // stencil counts of the palm's and the rock's volumes
void shadeShadowedPixels();  // halves every pixel with a non-zero count, count back to 0
void drawIslandLight();      // glow and flash at g_lightPosition
