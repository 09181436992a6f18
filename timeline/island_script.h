// The island's script: its change puts the camera and the light at the start
// of their flights and the flash at white; each frame moves both along their
// arcs.
#pragma once

#include "timeline/show_events.h"
#include "timeline/show_state.h"

void enterIsland(ShowState& show);
// One frame at show time t (seconds) with frame time dt.
void runIslandScript(ShowState& show, double t, double dt, ShowEvents& events);
