// The shadow island: the landscape, the stencil shadows of the palm and the
// rock, and the moving light.
#pragma once

// The shadow island (kIslandScene), in its pass order; each step leaves
// blending, stencil test, culling and polygon offset off and both masks open,
// except countShadowVolumes, which leaves them set for shadeShadowedPixels.
void drawIslandScene();
void countShadowVolumes();   // stencil counts of the palm's and the rock's volumes
void shadeShadowedPixels();  // halves every pixel with a non-zero count, count back to 0
void drawIslandLight();      // glow and flash at g_lightPosition
// The island's ground: terrain, rock with grass and palm. Leaves lighting on
// and texturing off.
void drawLandscape();
