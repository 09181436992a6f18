// Scene geometry: the image textures made at start-up and the sky box.
#pragma once

#include <GL/gl.h>

#include <string>

#include "world/image_file_check.h"

// Sky-box face order, as every set is stored and drawn.
enum SkyboxFace { kSkyFront = 0, kSkyBack, kSkyRight, kSkyLeft, kSkyTop, kSkyBottom };

constexpr int kSkyboxSetCount = 3;
constexpr int kSkyboxFaceCount = 6;
constexpr int kCausticFrameCount = 32;
constexpr int kEnvironmentCubeMapSize = 512;  // pixels per face side

extern const char* const kSkyboxFiles[kSkyboxSetCount][kSkyboxFaceCount];
extern const GLenum kCubeMapFaceTargets[6];
extern const unsigned char glowSpriteTable[256];

// ---- image files (world/image_file_loading.cpp) -------------------------------

// The largest texture side files may state: GL_MAX_TEXTURE_SIZE, read from
// the first GL context current at a call, never above kLargestTextureSide
// (which it is until a context is current).
int maxTextureSide();
// Reads the file, checks it with checkImageFile and has DevIL decode the
// checked bytes into the bound DevIL image; a decoded size other than the
// header's, and a colour index past the decoded palette, are refused too. On a refusal the bound
// image is left as it was or as DevIL left it.
ImageFileCheck decodeImageFile(const char* path, int maxSide);
// What loadImageIntoBoundImage decodes a file with; nullptr (the default)
// is decodeImageFile. The preview puts a decoder in a child process here.
using ImageFileDecoder = ImageFileCheck (*)(const char* path, int maxSide);
void setImageFileDecoder(ImageFileDecoder decoder);
// Decodes an image file into the bound DevIL image. A file that is missing,
// refused by the check or cannot be decoded leaves one white texel instead,
// so the texture made from it is defined (a fresh DevIL image holds
// uninitialised bytes). Nothing is reported; the result says whether the
// file was read, and *whyNot (when given) why it was not.
bool loadImageIntoBoundImage(const char* path, std::string* whyNot = nullptr);

// Made once at start-up, in this order, with the GL context current.
void loadImageTextures();
void loadSkyboxTextures();
void createEnvironmentCubeMaps();
void createGlowTexture();

// ---- height-map terrain ----------------------------------------------------

struct Vector4;

constexpr int kHeightMapSize = 512;                               // samples per side
constexpr int kHeightMapBytes = kHeightMapSize * kHeightMapSize;  // one byte per sample
constexpr int kTerrainStep = 16;                                  // grid units per quad
constexpr int kTerrainEnd = 480;                                  // quads start below this

// Reads size bytes of the file into buffer, which is zero-filled first so a
// missing or short file gives flat ground. Failures are shown as notices.
void loadRawFile(const char* path, int size, unsigned char* buffer);
// Fills buffer (kHeightMapBytes) from the show's height map; returns buffer.
unsigned char* loadHeightMap(unsigned char* buffer);
// Allocates g_world.heightMap and fills it from the show's height map. A failed
// allocation leaves it null, and the terrain list is then recorded empty.
void loadTerrainHeightMap();
// Frees g_world.heightMap and leaves it null.
void unloadTerrainHeightMap();
// Height of sample (x, z) as a float; x and z wrap at 512.
float terrainHeight(const unsigned char* heightMap, int x, int z);
// Unit normal of grid point (x, z), from its four neighbours 16 apart; the
// point's own height does not enter it.
Vector4 terrainNormal(const unsigned char* heightMap, int x, int z);
// Emits the 841 quads of the grid from 16 to 480 with normals and texture
// coordinates; nothing for a null map. Sets no colour, texture or enable.
void buildTerrainMesh(const unsigned char* heightMap);
// Records g_world.terrainList: the mesh of g_world.heightMap, dry-grass textured, grey.
void recordTerrainList();

// ---- the frame's projection and sky ------------------------------------------

// Side of the frame's sky box around the eye, in world units; well inside the
// far plane below, so no corner is clipped.
constexpr float kSkyboxSize = 500.0f;

// The frame's projection for a window of width x height pixels: the whole
// window as viewport, a 45-degree vertical field of view, depth from 0.7 to
// 1000. Leaves matrix mode GL_MODELVIEW with an identity matrix.
void setFrameProjection(int width, int height);
// The frame camera's rotation, pitch about x then yaw about y (degrees),
// which the sky is drawn under; the cube-map views turn their sky by it too.
void rotateFrameCamera(float pitch, float yaw);
// The frame camera's translation, applied after its rotation and the sky:
// distance along z, then (x, y, z).
void translateFrameCamera(float distance, float x, float y, float z);

// Draws the unlit textured box centred on (x, y, z) with the given extents.
// Leaves texturing off, lighting on when g_world.useLighting, colour white.
void drawSkybox(float x, float y, float z, float width, float height, float length, int set);
