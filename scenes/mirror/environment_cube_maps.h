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
// them, under its camera's rotation, or fixed to the world when
// g_fastPaths.worldSpaceCubeMaps (see environmentCubeMapsInWorldSpace).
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

// Which frame the faces are drawn in.
enum class CubeMapSpace {
    kEye,    // under the camera's rotation, looked up as reflection-map texgen gives
    kWorld,  // fixed to the world, the look-up turned by the texture matrix; the
             // sky then stays put, and each face redraws only the part of it
             // its objects covered last frame or cover now (off-screen only,
             // while no mipmap is sampled, without scissor or stencil test;
             // the eye's frame otherwise)
};

struct CubeMapPassOptions {
    CubeMapSurface surface = CubeMapSurface::kOffscreen;
    CubeMapMipmaps mipmaps = CubeMapMipmaps::kWhenSampled;
    CubeMapViews views = CubeMapViews::kSharedSky;
    CubeMapSpace space = CubeMapSpace::kEye;
};

void renderEnvironmentCubeMaps(const ShowState& show, const CubeMapPassOptions& options);

// Whether the last pass left the faces fixed to the world, so that the
// drawing that samples them turns its look-up by the camera's rotation.
bool environmentCubeMapsInWorldSpace();

// Forgets what the world-space faces are known to hold, so that the next
// world-space pass draws every face in full (for a caller that wrote into the
// cube maps itself).
void forgetEnvironmentCubeMapFaces();

// True when a 512 x 512 off-screen target could be made in this context.
bool cubeMapOffscreenAvailable();
