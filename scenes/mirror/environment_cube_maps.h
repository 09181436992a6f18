// The mirror scene's two environment cube maps, rendered every frame, and the
// choices their pass leaves open for the tests and the benchmark that compare
// them; the show renders them with the defaults.
#pragma once

#include "timeline/show_state.h"

// Renders the two environment cube maps of the mirror-sphere scene: six views
// from the statue (the orb and its glow) into g_textures.environmentCubeMaps[0], then
// six from the orb (the statue) into g_textures.environmentCubeMaps[1], which may name
// another texture object afterwards (with the same faces and sampling); read
// the name anew after each pass. Runs before the frame's clear. Leaves the frame's projection and
// viewport, matrix mode GL_MODELVIEW with an identity matrix, depth test and depth writes on and
// lighting on when g_world.useLighting. The views show the objects as show places
// them, under its camera's rotation.
void renderEnvironmentCubeMaps(const ShowState& show);

// Where the twelve views are drawn before each is copied into its face.
enum class CubeMapSurface {
    kOffscreen,  // a 512 x 512 framebuffer object; the window where there is none
    kWindow,     // the lower-left 512 x 512 pixels of the window's back buffer
};

// Whether each copy rebuilds the face's mipmap chain.
enum class CubeMapMipmaps {
    kWhenSampled,  // only when the cube map's minification filter reads mipmaps
    kAlways,       // on every copy, as the cube maps were created to do
};

// How each off-screen view is put together (the window surface always draws
// every view in full).
enum class CubeMapViews {
    kSharedSky,  // the sky of each direction drawn once, copied into both views;
                 // objects left out of the views they lie wholly outside
    kLiteral,    // every view cleared and drawn with the sky and its objects
};

struct CubeMapPassOptions {
    CubeMapSurface surface = CubeMapSurface::kOffscreen;
    CubeMapMipmaps mipmaps = CubeMapMipmaps::kWhenSampled;
    CubeMapViews views = CubeMapViews::kSharedSky;
};

void renderEnvironmentCubeMaps(const ShowState& show, const CubeMapPassOptions& options);

// True when a 512 x 512 off-screen target could be made in this context.
bool cubeMapOffscreenAvailable();
