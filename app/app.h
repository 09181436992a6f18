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

// GLUT callbacks.
void onDisplay();
// What onDisplay does besides drawing, in its order: the frame's sky-box set,
// the frame timing with the script's step, light 0's place. The idle turn
// runs it for a window that is not drawn, the fixed-step driver to skip frames.
void stepFrameWithoutDrawing();
void onReshape(int width, int height);
void onKeyboard(unsigned char key, int x, int y);
