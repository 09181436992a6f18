// What the timeline's files share: the per-frame scripts of the three scenes
// and the angle factor of the script's paths.
#pragma once

// Degrees to radians as the script converts them: pi/180 rounded to single
// precision (angles from asin/atan are divided by it).
constexpr float kDegreesToRadians = 0.0174532924f;

// One frame of each scene's script at show time t (seconds) with frame time dt.
void runGardenScript(double t, double dt);
void runIslandScript(double t, double dt);
void runSphereScript(double t, double dt);
