// The mirror scene's script: its change sets the camera, the glowing light
// and the white flash; each frame moves the camera around the statue and
// sinks the light into the orb.
#pragma once

#include "timeline/show_events.h"
#include "timeline/show_state.h"

void enterMirror(ShowState& show);
// One frame at show time t (seconds) with frame time dt.
void runMirrorScript(ShowState& show, double t, double dt, ShowEvents& events);
