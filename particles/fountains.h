// The fountain's eight jets. Created once by initScene, advanced by the
// garden script, drawn by the garden passes, deleted by cleanupAtExit.
#pragma once

#include "particles/particle_system.h"

constexpr int kFountainCount = 8;

extern ParticleFountain*
    g_fountains[kFountainCount];  // jets 0-3 lower spouts, 4-7 upper; createFountains
extern int g_fountainEmissionRate[kFountainCount];  // particles per second of particle time;
                                                    // createFountains

// Seeds rand() with the calendar time and creates the eight inactive jets,
// each with the particle texture (loaded before).
void createFountains();
// Deletes every jet that exists and clears its slot.
void deleteFountains();
