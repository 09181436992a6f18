// The garden's script: its change sets the opening's camera, light and fade;
// each frame flies the camera, flashes the lamps, starts the jets and runs the
// caustics and the slow motion.
#pragma once

#include "timeline/show_events.h"
#include "timeline/show_state.h"

void enterGarden(ShowState& show);
// One frame at show time t (seconds) with frame time dt.
void runGardenScript(ShowState& show, double t, double dt, ShowEvents& events);
