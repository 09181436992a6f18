// The geometry of one triangle's shadow volume: a closed prism from the
// triangle away from the light, wound so that every face shows its clockwise
// side to the outside. Built per triangle and per frame by drawShadowVolume;
// kept apart from the drawing so it can be checked as data.
#pragma once

#include <cstdint>
#include <vector>

#include "math/vector_math.h"
#include "math/vectors.h"

class SceneModel;

// Faces in the order they are emitted.
enum ShadowPrismFaceIndex {
    kPrismNearCap = 0,  // the triangle itself
    kPrismFarCap,       // the triangle pushed away from the light
    kPrismSide02,       // the side on edge P0-P2
    kPrismSide10,       // the side on edge P1-P0
    kPrismSide21,       // the side on edge P2-P1
    kPrismFaceCount
};

struct ShadowPrismFace {
    int vertexCount;  // 3 for the caps, 4 for the sides
    float colour[3];  // seen only when the volumes are shown
    Vector4 normal;
    Vector4 vertices[4];
};

struct ShadowPrism {
    bool awayFacing;  // the triangle's normal points away from the light
    ShadowPrismFace faces[kPrismFaceCount];
};

// Above this angle between the normal and the light ray (and at exactly 0 or
// NaN) a triangle counts as facing the light. The float just below pi/2.
constexpr float kShadowFacingLimit = 1.570795f;

// Builds the prism of triangle corners[0..2] (scene units, w = 1) under the
// light (x, y, z, w) whose far cap lies extrusion times as far from the light.
void buildShadowPrism(const Vector4 corners[3], Vector4 light, float extrusion, ShadowPrism* prism);
// Sends the prism: two GL_TRIANGLES caps, then the three sides as GL_QUADS,
// each face with its colour and normal.
void emitShadowPrism(const ShadowPrism& prism);

// What the stencil count of one caster needs beyond its triangles, built once
// at start-up: the model's distinct vertex positions (bitwise) and, for each
// triangle side, the side of the one other triangle on the same edge. Edges
// with one triangle or more than two have no partner and keep their sides.
struct ShadowCasterEdges {
    std::vector<Vector3> positions;  // distinct model-space positions
    std::vector<int32_t> corners;    // 3 per triangle, into positions, in face order
    std::vector<int32_t> partners;   // 3 per triangle: 3 * triangle + side of the partner, or -1
};

// Builds edges for the model's objects as they are (triangles in object and
// face order, every object's triangles together).
void buildShadowCasterEdges(const SceneModel& model, ShadowCasterEdges* edges);

// Draws for the stencil count what drawShadowVolume draws, less the side
// pairs that count +1 and -1 on the same pixels: per triangle both caps and
// only the sides whose partner's quad runs round the edge the same way (a
// silhouette), or that have no partner, or lie on a degenerate triangle. The
// rasterizer splits the two quads of a dropped pair along different
// diagonals, so on rare lone pixels the prisms' count is one off where this
// one is not. Every face is sent with
// its corners in the prism's order, so it rasterizes as there; colours and
// normals are not sent (lighting is switched off and colour writes are masked
// for the count; volumes that are shown go through drawShadowVolume). Ends
// with the colour and normal drawShadowVolume leaves, and lighting on when
// g_world.useLighting. Rebuilds
// edges first when they no longer match the model. Returns the sides sent.
int drawShadowVolumeSilhouette(const float* lightPosition, float extrusion, const SceneModel& model,
                               ShadowCasterEdges* edges);
