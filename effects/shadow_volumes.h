// The geometry of one triangle's shadow volume: a closed prism from the
// triangle away from the light, wound so that every face shows its clockwise
// side to the outside. Built per triangle and per frame by drawShadowVolume;
// kept apart from the drawing so it can be checked as data.
#pragma once

#include "effects/vector_math.h"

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
