// The hills of the shadow island: an 8-bit height map read once at start-up
// and turned into a grid of 29 x 29 textured quads with smooth corner normals.
// The mesh stays in height-map units (x, z grid coordinates, y the raw height);
// the landscape pass scales and moves it into the scene.
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "math/vector_math.h"
#include "platform/platform.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

constexpr const char* kHeightMapPath = "Data/Models/Terrain.raw";
constexpr const char* kErrorCaption = "Error";

// Texture coordinates of corners k = 0..3: each quad shows the texture once,
// s growing toward -x and t toward -z.
constexpr float kCornerTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Offsets of corners k = 0..3 from the quad's low grid point.
constexpr int kCornerOffsets[4][2] = {
    {kTerrainStep, kTerrainStep}, {0, kTerrainStep}, {0, 0}, {kTerrainStep, 0}};

Vector4 gridPoint(const unsigned char* heightMap, int x, int z) {
    return Vector4(static_cast<float>(x), terrainHeight(heightMap, x, z), static_cast<float>(z));
}

}  // namespace

void loadRawFile(const char* path, int size, unsigned char* buffer) {
    // A missing or short file leaves flat ground instead of stale memory.
    if (buffer != nullptr && size > 0)
        std::memset(buffer, 0, static_cast<size_t>(size));
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        showNotice("Can't Find The Height Map!", kErrorCaption);
        return;
    }
    // The count is not examined: what a short file lacks stays flat ground.
    if (buffer != nullptr && size > 0) {
        [[maybe_unused]] const size_t bytesRead =
            std::fread(buffer, 1, static_cast<size_t>(size), file);
    }
    if (std::ferror(file))
        showNotice("Failed To Get Data!", kErrorCaption);
    std::fclose(file);
}

void loadTerrainHeightMap() {
    g_world.heightMap = new (std::nothrow) unsigned char[kHeightMapBytes];
    loadHeightMap(g_world.heightMap);
}

void unloadTerrainHeightMap() {
    delete[] g_world.heightMap;
    g_world.heightMap = nullptr;
}

unsigned char* loadHeightMap(unsigned char* buffer) {
    loadRawFile(kHeightMapPath, kHeightMapBytes, buffer);
    return buffer;
}

float terrainHeight(const unsigned char* heightMap, int x, int z) {
    // % keeps the dividend's sign; the mesh only asks for 0..496.
    return static_cast<float>(
        heightMap[(x % kHeightMapSize) + (z % kHeightMapSize) * kHeightMapSize]);
}

Vector4 terrainNormal(const unsigned char* heightMap, int x, int z) {
    const Vector4 centre = gridPoint(heightMap, x, z);
    const Vector4 back = gridPoint(heightMap, x, z - kTerrainStep);
    const Vector4 front = gridPoint(heightMap, x, z + kTerrainStep);
    const Vector4 left = gridPoint(heightMap, x - kTerrainStep, z);
    const Vector4 right = gridPoint(heightMap, x + kTerrainStep, z);

    // The four edge pairs taken in turn round the point.
    Vector4 n0, n1, n2, n3;
    n0.setCross(front - centre, right - centre);
    n1.setCross(right - centre, back - centre);
    n2.setCross(back - centre, left - centre);
    n3.setCross(left - centre, front - centre);
    Vector4 normal = ((n0 + n1) + n2) + n3;
    normal.normalize();
    return normal;
}

void buildTerrainMesh(const unsigned char* heightMap) {
    if (heightMap == nullptr)
        return;

    glBegin(GL_QUADS);
    for (int x = kTerrainStep; x < kTerrainEnd; x += kTerrainStep) {
        for (int z = kTerrainStep; z < kTerrainEnd; z += kTerrainStep) {
            Vector4 points[4];
            Vector4 normals[4];
            for (int k = 0; k < 4; ++k) {
                const int cornerX = x + kCornerOffsets[k][0];
                const int cornerZ = z + kCornerOffsets[k][1];
                points[k] = gridPoint(heightMap, cornerX, cornerZ);
                normals[k] = terrainNormal(heightMap, cornerX, cornerZ);
            }
            for (int k = 0; k < 4; ++k) {
                glNormal3f(normals[k].x, normals[k].y, normals[k].z);
                glTexCoord2f(kCornerTexCoords[k][0], kCornerTexCoords[k][1]);
                glVertex3f(points[k].x, points[k].y, points[k].z);
            }
        }
    }
    glEnd();
}

void recordTerrainList() {
    g_world.terrainList = glGenLists(1);
    glNewList(g_world.terrainList, GL_COMPILE);
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_textures.dryGrassTexture);
    glColor4f(0.4f, 0.4f, 0.4f, 1.0f);
    buildTerrainMesh(g_world.heightMap);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
    glEndList();
}
