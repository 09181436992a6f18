// The three scenes' scripts: what each sets at its change, and one frame of
// it at show time t (seconds) with frame time dt.
#pragma once

#include "timeline/show_events.h"
#include "timeline/show_state.h"

// Degrees to radians as the script converts them: pi/180 rounded to single
// precision (angles from asin/atan are divided by it).
constexpr float kDegreesToRadians = 0.0174532924f;

void enterGarden(ShowState& show);
void runGardenScript(ShowState& show, double t, double dt, ShowEvents& events);
void enterIsland(ShowState& show);
void runIslandScript(ShowState& show, double t, double dt, ShowEvents& events);
void enterMirror(ShowState& show);
void runMirrorScript(ShowState& show, double t, double dt, ShowEvents& events);

// Puts the camera at (x, y, z) turned by pitch and yaw degrees.
void setCamera(ShowState& show, float x, float y, float z, float pitch, float yaw);
// Puts the moving light at (x, y, z).
void setLight(ShowState& show, float x, float y, float z);
// Sets the flash's red, green and blue to level.
void setFlash(ShowState& show, float level);
