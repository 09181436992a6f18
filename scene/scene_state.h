// Texture names made by the image-texture loaders at start-up; 0 until made,
// never deleted. Only scene/image_textures.cpp writes them, but for
// g_environmentCubeMaps[1]: the mirror scene's cube-map pass
// (effects/render_to_texture.cpp) swaps it with a spare cube map of the same
// faces and sampling.
#pragma once

#include <GL/gl.h>

#include "scene/scene.h"

extern GLuint g_particleTexture;                                        // foggrey.png, no mipmaps
extern GLuint g_marbleTexture;                                          // ground plane, mipmapped
extern GLuint g_causticTextures[kCausticFrameCount];                    // index = frame number
extern GLuint g_dryGrassTexture;                                        // terrain, mipmapped
extern GLuint g_skyboxTextures[kSkyboxSetCount][kSkyboxFaceCount];      // [set][face]
extern GLuint g_environmentCubeMaps[2];                                 // [0] statue, [1] orb
extern GLuint g_glowTexture;                                            // 16 x 16 luminance sprite

// The height map, kHeightMapBytes; allocated by initScene, deleted by
// cleanupAtExit, null before, after, or when the allocation failed.
extern unsigned char* g_heightMap;
