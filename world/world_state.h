// State of the scene's drawing: the texture names and the terrain's list
// made at start-up, the sky box of the frame and whether the passes light.
#pragma once

#include <GL/gl.h>

#include "world/world.h"

// The texture names made by the image-texture loaders at start-up; 0 until
// made, never deleted. Only world/image_textures.cpp writes them, but for
// environmentCubeMaps[1]: the mirror scene's cube-map pass
// (scenes/mirror/environment_cube_maps.cpp) swaps it with a spare cube map of
// the same faces and sampling.
struct WorldTextures {
    GLuint particleTexture = 0;                                     // foggrey.png, no mipmaps
    GLuint marbleTexture = 0;                                       // ground plane, mipmapped
    GLuint causticTextures[kCausticFrameCount] = {};                // index = frame number
    GLuint dryGrassTexture = 0;                                     // terrain, mipmapped
    GLuint skyboxTextures[kSkyboxSetCount][kSkyboxFaceCount] = {};  // [set][face]
    GLuint environmentCubeMaps[2] = {};                             // [0] statue, [1] orb
    GLuint glowTexture = 0;                                         // 16 x 16 luminance sprite
};
extern WorldTextures g_textures;

struct WorldState {
    // The height map, kHeightMapBytes; allocated by loadTerrainHeightMap at
    // start-up, freed by unloadTerrainHeightMap at exit, null before, after,
    // or when the allocation failed.
    unsigned char* heightMap = nullptr;
    GLuint terrainList = 0;  // display list; recordTerrainList (world/terrain.cpp)
    int skyboxSet = 0;       // sky-box set of this frame; the frame sets it from its scene
    // The passes switch lighting back on after their unlit parts when this
    // is set. The show never clears it; tests do, to see that nothing else
    // turns lighting on.
    bool useLighting = true;
};
extern WorldState g_world;
