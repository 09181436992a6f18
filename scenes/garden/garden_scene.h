// The garden: the fountain, its pools and the frame's sky around it.
#pragma once

#include "math/vectors.h"
#include "timeline/show_state.h"

// Where the lamps' glows are drawn, and how large.
extern const Vector3 kLampGlowPositions[kLampGlowCount];
extern const float kLampGlowSizes[kLampGlowCount];

// The garden (SceneId::kGarden), as show places it: the fountain, its reflections in both pools,
// the caustic water, the garden, the lamps with their glows, the moving light and the jets. Leaves
// blending, stencil test and clip plane 0 off, the colour and depth masks open and the depth test
// on.
void drawGardenScene(const ShowState& show);

// The frame's sky box of skyboxSet under the camera rotation. In the garden
// (the scene show plays)
// the sky is left out where the floor's opaque middle will cover it; those
// pixels keep the cleared depth.
void drawFrameSky(const ShowState& show, int skyboxSet);
