// Program-wide state of the show's shell: its show and its clock. Everything
// here lives for the whole run and is touched only on the GLUT thread. The
// show's state, which the script steps and the frames are drawn from, is held
// by the show's director; the window is in platform/platform_state.h.
#pragma once

#include "app/frame_clock.h"
#include "platform/platform_state.h"
#include "timeline/show_director.h"
#include "timeline/show_state.h"

// The program's show: the director over the scene table, made on first use.
ShowDirector& showDirector();
// Its state: the keys switch its blur; tests and tools place the show with it.
ShowState& showState();

// The clock and the frame timing; each member names who writes it.
extern FrameTiming g_frameTiming;

// Puts every value above back to its initial state, and with it the window's
// size, the show's state, the island's v key, the lighting switch and the
// display-list names of the scene and the models.
// The show never calls it; tests and tools that run several shows in one
// process do.
void resetProgramState();
