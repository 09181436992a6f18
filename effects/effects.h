// Rendering effects shared by the scene passes.
#pragma once

class SceneModel;

// Emits a closed shadow prism for every triangle of the model's objects, at
// its scale and position (its rotation is not applied), away from the light
// (x, y, z, w), extrusion times as far from it as the triangle. The caller
// sets the stencil, cull, depth and colour-mask state. Lighting is switched
// off unless the volumes are shown (drawn to be seen, the v key), and on at
// the end when g_world.useLighting.
void drawShadowVolume(const float* lightPosition, float extrusion, const SceneModel& model,
                      bool shown);

// Covers the viewport with one quad of colour rgba (red, green, blue, alpha);
// the caller chooses the blend and makes sure no texture, fog or stencil test
// is on. Leaves both matrices as they were, the matrix mode GL_MODELVIEW, the
// colour rgba, the depth test on and lighting on when g_world.useLighting.
void drawScreenOverlay(const float* rgba);

// Adds rgba to every pixel of the viewport, blended (GL_ONE, GL_ONE). Leaves
// blending off and what drawScreenOverlay leaves.
void drawFlash(const float* rgba);

// Adds a camera-facing square glow of half-width size at position (three
// floats), textured with g_textures.glowTexture. The current modelview decides the
// orientation; depth test and depth mask are the caller's. Leaves blending and
// GL_TEXTURE_2D off, the colour white and lighting on when g_world.useLighting.
void drawGlowSprite(const float* position, float size);
