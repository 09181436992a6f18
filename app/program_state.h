// Program-wide state of the show's shell: its window, its clock, and what
// only its own passes read. Everything here lives for the whole run and is
// touched only on the GLUT thread. Each line names the unit and who writes
// it; everyone else only reads. What the script sets for the frames is in
// timeline/timeline_state.h, the window's size in platform/platform_state.h.
#pragma once

#include "app/frame_clock.h"
#include "math/vectors.h"
#include "platform/platform_state.h"
#include "timeline/timeline_state.h"

extern bool g_fullScreen;              // game mode in use; set by openShowWindow
extern FrameClock g_frameClock;        // started by initScene
extern double g_currentTime;           // seconds, latest clock sample; onIdle
extern double g_previousTime;          // seconds, previous sample, or the last step's; onIdle
extern double g_frameTimeHistory[20];  // seconds, newest first; updateFrameTiming
extern bool g_showStarted;             // start gate open; updateFrameTiming
extern double g_showStartTime;         // seconds; -0.1 until the show starts
extern double g_showTime;              // seconds since the show started; updateFrameTiming
extern float g_light0Position[4];      // light 0 in the garden and the mirror; onDisplay
extern bool g_showShadowVolumes;       // volumes drawn visibly; key v
extern Vector3 g_lampGlowPositions[kLampGlowCount];  // never changed
extern float g_lampGlowSizes[kLampGlowCount];        // never changed
extern float g_shadowExtrusion;                      // shadow volume length; never changed
// Frames drawn against idle turns, which tell a window that is not drawn;
// onDisplay and onIdle.
extern UnseenWindowWatch g_unseenWindow;

// Puts every value above back to its initial state, and with it the window's
// size, what the script sets for the frames (resetScriptedValues), the
// lighting switch and the display-list names of the scene and the models.
// The show never calls it; tests and tools that run several shows in one
// process do.
void resetProgramState();
