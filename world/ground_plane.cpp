// The garden floor: a textured square whose four edges fade to full
// transparency over a border strip, so the floor melts into the sky box
// instead of ending at a hard line. The caller sets blending.
#include <GL/gl.h>

#include "world/ground_and_pools.h"

namespace {

struct FloorVertex {
    bool opaque;
    float u, v;
    float x, z;
};

void emit(const FloorVertex& vertex) {
    glColor4f(1.0f, 1.0f, 1.0f, vertex.opaque ? 1.0f : 0.0f);
    glTexCoord2f(vertex.u, vertex.v);
    glVertex3f(vertex.x, 0.0f, vertex.z);
}

}  // namespace

// NOTE: the corner squares' texture coordinates do not continue those of the
// neighbouring strips; they only fade.
void drawGroundPlane(float halfSize, float borderWidth, GLuint texture, float innerRepeat,
                     float borderRepeat) {
    const float s = halfSize;
    const float o = halfSize + borderWidth;  // outer edge
    const float r1 = innerRepeat;
    const float r2 = borderRepeat;
    constexpr bool kOpaque = true;
    constexpr bool kClear = false;

    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glNormal3f(0.0f, 1.0f, 0.0f);
    const FloorVertex quads[5][4] = {
        // centre
        {{kOpaque, 0, 0, s, s},
         {kOpaque, r1, 0, -s, s},
         {kOpaque, r1, r1, -s, -s},
         {kOpaque, 0, r1, s, -s}},
        // +z strip
        {{kClear, 0, 0, s, o},
         {kClear, r1, 0, -s, o},
         {kOpaque, r1, r2, -s, s},
         {kOpaque, 0, r2, s, s}},
        // -z strip
        {{kOpaque, 0, 0, s, -s},
         {kOpaque, r1, 0, -s, -s},
         {kClear, r1, r2, -s, -o},
         {kClear, 0, r2, s, -o}},
        // -x strip
        {{kOpaque, 0, 0, -s, s},
         {kClear, r2, 0, -o, s},
         {kClear, r2, r1, -o, -s},
         {kOpaque, 0, r1, -s, -s}},
        // +x strip
        {{kClear, 0, 0, o, s},
         {kOpaque, r2, 0, s, s},
         {kOpaque, r2, r1, s, -s},
         {kClear, 0, r1, o, -s}},
    };
    for (const auto& quad : quads) {
        for (const FloorVertex& vertex : quad) emit(vertex);
    }
    glEnd();

    // Corner squares, two triangles each; only the inner corner is opaque.
    glBegin(GL_TRIANGLES);
    const FloorVertex corners[8][3] = {
        // -x, +z
        {{kClear, 0, 0, -s, o}, {kClear, r2, 0, -o, o}, {kOpaque, 0, r2, -s, s}},
        {{kClear, r2, 0, -o, o}, {kClear, r2, r2, -o, s}, {kOpaque, 0, r2, -s, s}},
        // +x, +z
        {{kClear, 0, 0, o, o}, {kClear, r2, 0, s, o}, {kOpaque, r2, r2, s, s}},
        {{kClear, 0, 0, o, o}, {kOpaque, r2, r2, s, s}, {kClear, 0, r2, o, s}},
        // -x, -z
        {{kOpaque, 0, 0, -s, -s}, {kClear, r2, 0, -o, -s}, {kClear, r2, r2, -o, -o}},
        {{kOpaque, 0, 0, -s, -s}, {kClear, r2, r2, -o, -o}, {kClear, 0, r2, -s, -o}},
        // +x, -z
        {{kClear, 0, 0, o, -s}, {kOpaque, r2, 0, s, -s}, {kClear, 0, r2, o, -o}},
        {{kOpaque, r2, 0, s, -s}, {kClear, r2, r2, s, -o}, {kClear, 0, r2, o, -o}},
    };
    for (const auto& triangle : corners) {
        for (const FloorVertex& vertex : triangle) emit(vertex);
    }
    glEnd();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}
