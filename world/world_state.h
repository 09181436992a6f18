// State of the scene's drawing: the texture names and the terrain's list
// made at start-up, the sky box of the frame and whether the passes light.
//
// The texture names are made by the image-texture loaders at start-up; 0
// until made, never deleted. Only world/image_textures.cpp writes them, but
// for g_environmentCubeMaps[1]: the mirror scene's cube-map pass
// (scenes/mirror/environment_cube_maps.cpp) swaps it with a spare cube map of the same
// faces and sampling.
#pragma once

#include <GL/gl.h>

#include "world/world.h"

extern GLuint g_particleTexture;                                    // foggrey.png, no mipmaps
extern GLuint g_marbleTexture;                                      // ground plane, mipmapped
extern GLuint g_causticTextures[kCausticFrameCount];                // index = frame number
extern GLuint g_dryGrassTexture;                                    // terrain, mipmapped
extern GLuint g_skyboxTextures[kSkyboxSetCount][kSkyboxFaceCount];  // [set][face]
extern GLuint g_environmentCubeMaps[2];                             // [0] statue, [1] orb
extern GLuint g_glowTexture;                                        // 16 x 16 luminance sprite

// The height map, kHeightMapBytes; allocated by loadTerrainHeightMap at
// start-up, freed by unloadTerrainHeightMap at exit, null before, after, or
// when the allocation failed.
extern unsigned char* g_heightMap;

extern GLuint g_terrainList;  // display list; recordTerrainList (world/terrain.cpp)
extern int g_skyboxSet;       // sky-box set of this frame; the frame sets it from its scene
// The passes switch lighting back on after their unlit parts when this is
// set. The show never clears it; tests do, to see that nothing else turns
// lighting on.
extern bool g_useLighting;
