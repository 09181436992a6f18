// Scene geometry: the image textures made at start-up and the sky box.
#pragma once

#include <GL/gl.h>

// Sky-box face order, as every set is stored and drawn.
enum SkyboxFace { kSkyFront = 0, kSkyBack, kSkyRight, kSkyLeft, kSkyTop, kSkyBottom };

constexpr int kSkyboxSetCount = 3;
constexpr int kSkyboxFaceCount = 6;
constexpr int kCausticFrameCount = 32;
constexpr int kEnvironmentCubeMapSize = 512;  // pixels per face side

extern const char* const kSkyboxFiles[kSkyboxSetCount][kSkyboxFaceCount];
extern const GLenum kCubeMapFaceTargets[6];
extern const unsigned char glowSpriteTable[256];

// Made once at start-up, in this order, with the GL context current.
void loadImageTextures();
void loadSkyboxTextures();
void createEnvironmentCubeMaps();
void createGlowTexture();

// Draws the unlit textured box centred on (x, y, z) with the given extents.
// Leaves texturing off, lighting on when g_useLighting, colour white.
void drawSkybox(float x, float y, float z, float width, float height, float length, int set);
