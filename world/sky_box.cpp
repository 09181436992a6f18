// The sky: six unlit textured quads around the eye. The front face lies on the
// +z side, the right face on -x and the left face on +x; each shows its whole
// texture once.
#include <GL/gl.h>

#include "world/world.h"
#include "world/world_state.h"

namespace {

struct SkyCorner {
    float s, t;
    int x, y, z;  // 0 selects the low corner of the axis, 1 the high one
};

// Texture coordinate and corner of each face's four vertices, in face order.
const SkyCorner kSkyFaces[kSkyboxFaceCount][4] = {
    {{1, 0, 0, 0, 1}, {1, 1, 0, 1, 1}, {0, 1, 1, 1, 1}, {0, 0, 1, 0, 1}},  // front, z1
    {{1, 0, 1, 0, 0}, {1, 1, 1, 1, 0}, {0, 1, 0, 1, 0}, {0, 0, 0, 0, 0}},  // back, z0
    {{1, 1, 0, 1, 0}, {0, 1, 0, 1, 1}, {0, 0, 0, 0, 1}, {1, 0, 0, 0, 0}},  // right, x0
    {{0, 0, 1, 0, 0}, {1, 0, 1, 0, 1}, {1, 1, 1, 1, 1}, {0, 1, 1, 1, 0}},  // left, x1
    {{0, 0, 1, 1, 0}, {1, 0, 1, 1, 1}, {1, 1, 0, 1, 1}, {0, 1, 0, 1, 0}},  // top, y1
    {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 1}, {1, 1, 1, 0, 1}, {0, 1, 1, 0, 0}},  // bottom, y0
};

}  // namespace

// NOTE: set must be 0, 1 or 2; anything else is clamped to the nearest set so
// the texture table is never read outside its bounds.
void drawSkybox(float x, float y, float z, float width, float height, float length, int set) {
    if (set < 0)
        set = 0;
    if (set >= kSkyboxSetCount)
        set = kSkyboxSetCount - 1;

    const float x0 = x - width * 0.5f;
    const float y0 = y - height * 0.5f;
    const float z0 = z - length * 0.5f;
    const float xs[2] = {x0, x0 + width};
    const float ys[2] = {y0, y0 + height};
    const float zs[2] = {z0, z0 + length};

    glColor3f(1.0f, 1.0f, 1.0f);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    for (int face = 0; face < kSkyboxFaceCount; ++face) {
        glBindTexture(GL_TEXTURE_2D, g_textures.skyboxTextures[set][face]);
        glBegin(GL_QUADS);
        for (const SkyCorner& corner : kSkyFaces[face]) {
            glTexCoord2f(corner.s, corner.t);
            glVertex3f(xs[corner.x], ys[corner.y], zs[corner.z]);
        }
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
    if (g_world.useLighting)
        glEnable(GL_LIGHTING);
}
