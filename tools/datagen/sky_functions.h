// The three skies, each one continuous function of the world direction (unit
// vector, y up), returning a display colour with components in [0, 1].
#pragma once

#include "datagen/vec3.h"

// Set 0: night over the garden, stars, a moon, trees and hedges on the horizon.
// Its stars come separately: they are point-like, so they are evaluated once per
// texel instead of supersampled, and added to the sky.
Vec3 nightGardenSky(Vec3 direction);
Vec3 nightGardenStars(Vec3 direction);
// Set 1: a sunny day with clouds over green hills and a distant sea.
Vec3 islandDaySky(Vec3 direction);
// Set 2: dusk with a low sun above a sea of clouds.
Vec3 duskCloudSky(Vec3 direction);

// World direction seen through texture coordinate (s, t) of sky-box face
// `face` (front, back, right, left, top, bottom), as the show's box is drawn.
Vec3 skyboxTexelDirection(int face, double s, double t);

// Pixels per side: the night and day skies are seen at the horizon, far off;
// the dusk sky's cloud sea is looked straight down on, close, and needs more.
constexpr int kSkyFaceSize = 512;
constexpr int kDuskSkyFaceSize = 1024;
