// The shadow island: the landscape, the stencil shadows of the palm and the
// rock, and the moving light.
#pragma once

#include "scenes/island/island_state.h"
#include "timeline/show_state.h"

// How far the shadow volumes reach: each prism ends this many times as far
// from the light as its triangle.
constexpr float kShadowExtrusion = 20.0f;

// The shadow island (SceneId::kIsland) as show places it, in its pass order; each step leaves
// blending, stencil test, culling and polygon offset off and both masks open,
// except countShadowVolumes, which leaves them set for shadeShadowedPixels.
void drawIslandScene(const ShowState& show);
void countShadowVolumes(
    const ShowState& show);  // stencil counts of the palm's and the rock's volumes
void shadeShadowedPixels();  // halves every pixel with a non-zero count, count back to 0
void drawIslandLight(const ShowState& show);  // glow and flash at the moving light
// The island's ground: terrain, rock with grass and palm. Leaves lighting on
// and texturing off.
void drawLandscape();
