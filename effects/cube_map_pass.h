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

struct CubeMapPassOptions {
    CubeMapSurface surface = CubeMapSurface::kOffscreen;
    CubeMapMipmaps mipmaps = CubeMapMipmaps::kWhenSampled;
};

void renderEnvironmentCubeMaps(const CubeMapPassOptions& options);

// True when a 512 x 512 off-screen target could be made in this context.
bool cubeMapOffscreenAvailable();
