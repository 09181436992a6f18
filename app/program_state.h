// Program-wide state of the show's shell: its window, its clock, and what
// only its own passes read. Everything here lives for the whole run and is
// touched only on the GLUT thread. Each line names the unit and who writes
// it; everyone else only reads. The show's state, which the script steps and
// the frames are drawn from, is held by the show's director; the window's
// size is in platform/platform_state.h.
#pragma once

#include "app/frame_clock.h"
#include "platform/platform_state.h"
#include "timeline/show_director.h"
#include "timeline/show_state.h"

// The program's show: the director over the scene table, made on first use.
ShowDirector& showDirector();
// Its state: the keys switch its blur; tests and tools place the show with it.
ShowState& showState();

extern bool g_fullScreen;              // game mode in use; set by openShowWindow
extern FrameClock g_frameClock;        // started by initScene
extern double g_currentTime;           // seconds, latest clock sample; onIdle
extern double g_previousTime;          // seconds, previous sample, or the last step's; onIdle
extern double g_frameTimeHistory[20];  // seconds, newest first; updateFrameTiming
extern double g_showStartTime;         // seconds; -0.1 until the show starts
extern double g_showTime;              // seconds since the show started; updateFrameTiming
// Frames drawn against idle turns, which tell a window that is not drawn;
// onDisplay and onIdle.
extern UnseenWindowWatch g_unseenWindow;

// Puts every value above back to its initial state, and with it the window's
// size, the show's state, the island's v key, the lighting switch and the
// display-list names of the scene and the models.
// The show never calls it; tests and tools that run several shows in one
// process do.
void resetProgramState();
