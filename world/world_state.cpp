#include "world/world_state.h"

GLuint g_particleTexture = 0;
GLuint g_marbleTexture = 0;
GLuint g_causticTextures[kCausticFrameCount] = {};
GLuint g_dryGrassTexture = 0;
GLuint g_skyboxTextures[kSkyboxSetCount][kSkyboxFaceCount] = {};
GLuint g_environmentCubeMaps[2] = {};
GLuint g_glowTexture = 0;
unsigned char* g_heightMap = nullptr;
GLuint g_terrainList = 0;
int g_skyboxSet = 0;
bool g_useLighting = true;
