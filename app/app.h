// The show's shell: start-up, the GLUT callbacks and the frame skeleton.
#pragma once

#include <GL/freeglut.h>

#include "timeline/show_events.h"
#include "timeline/show_state.h"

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

// A frame's step: the show's state as the frame started, and the events of
// the director's step (valid until the next step).
struct ShowFrame {
    ShowState start;
    const ShowEvents* events = nullptr;
};
// The frame's step: the sky-box set of the scene the frame starts in, then the
// frame timing with the director's step.
ShowFrame stepShowFrame();
// Makes happen what a step describes, in its order: the music, the jets, the
// motion blur, the program's end (exit code 0).
void applyShowEvents(const ShowEvents& events);
// Draws the frame from the show's state: what the starting scene renders
// before the clear, the camera, the sky, light 0, the scene's passes, fade,
// motion blur and the swap.
void drawShowFrame(const ShowFrame& frame);

// Where a frame of show places light 0, in world coordinates: the moving
// light on the island, fixed elsewhere and after the show.
const float* frameLight0Position(const ShowState& show);

// GLUT callbacks. onDisplay is stepShowFrame, applyShowEvents, drawShowFrame.
void onDisplay();
// What onDisplay does besides drawing, in its order: the frame's sky-box set,
// the frame timing with the script's step, light 0's place. The idle turn
// runs it for a window that is not drawn, the fixed-step driver to skip frames.
void stepFrameWithoutDrawing();
void onReshape(int width, int height);
void onKeyboard(unsigned char key, int x, int y);
