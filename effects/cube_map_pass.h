// Choices the cube-map pass leaves open, for the tests and the benchmark that
// compare them; the show calls renderEnvironmentCubeMaps() with the defaults.
#pragma once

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

void renderEnvironmentCubeMaps(const CubeMapPassOptions& options);

// True when a 512 x 512 off-screen target could be made in this context.
bool cubeMapOffscreenAvailable();
