// What the scene scripts share: the angle factor of their paths and the
// helpers that place the camera, the light and the flash.
#pragma once

#include "timeline/show_state.h"

// Degrees to radians as the script converts them: pi/180 rounded to single
// precision (angles from asin/atan are divided by it).
constexpr float kDegreesToRadians = 0.0174532924f;

// Puts the camera at (x, y, z) turned by pitch and yaw degrees.
void setCamera(ShowState& show, float x, float y, float z, float pitch, float yaw);
// Puts the moving light at (x, y, z).
void setLight(ShowState& show, float x, float y, float z);
// Sets the flash's red, green and blue to level.
void setFlash(ShowState& show, float level);
