// Stencil shadow volumes, counted by depth failure: every triangle of a caster
// gets its own closed prism (no silhouette search), from the triangle itself
// to a copy pushed away from the light. Each face shows its counter-clockwise
// side to the inside of the prism, so with front faces culled the pass sees
// the far walls and with back faces culled the near ones; a triangle that
// faces the light is simply emitted in the reverse order. The counting passes
// and the darkening are the island scene's.
//
// For the count alone, drawShadowVolumeSilhouette sends the same prisms less
// the side pairs of two-triangle edges that cover the same pixels once
// incrementing and once decrementing: what is left are the silhouette sides
// and all the caps, from two vertex arrays.
#include "effects/shadow_volumes.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "effects/effects.h"
#include "models/model_data.h"
#include "world/world_state.h"

namespace {

constexpr float kNearCapColour[3] = {0.5f, 0.5f, 0.7f};
constexpr float kFarCapColour[3] = {0.7f, 0.5f, 0.5f};
constexpr float kSide02Colour[3] = {0.5f, 0.7f, 0.5f};
constexpr float kSide10Colour[3] = {0.7f, 0.7f, 0.5f};
constexpr float kSide21Colour[3] = {0.5f, 0.7f, 0.7f};

// Corner pairs (a, b) of the three sides, in emission order.
constexpr int kSideEdges[3][2] = {{0, 2}, {1, 0}, {2, 1}};

Vector4 normalOf(Vector4 a, Vector4 b) {
    Vector4 n;
    n.setCross(a, b);
    n.normalize();
    return n;
}

Vector4 negated(Vector4 v) {
    return Vector4(-v.x, -v.y, -v.z);
}

void setFace(ShadowPrismFace* face, const float* colour, Vector4 normal, Vector4 v0, Vector4 v1,
             Vector4 v2) {
    face->vertexCount = 3;
    for (int i = 0; i < 3; ++i) face->colour[i] = colour[i];
    face->normal = normal;
    face->vertices[0] = v0;
    face->vertices[1] = v1;
    face->vertices[2] = v2;
}

void setFace(ShadowPrismFace* face, const float* colour, Vector4 normal, Vector4 v0, Vector4 v1,
             Vector4 v2, Vector4 v3) {
    setFace(face, colour, normal, v0, v1, v2);
    face->vertexCount = 4;
    face->vertices[3] = v3;
}

// Is the triangle with unit normal n and first corner p0 turned away from the
// light? Degenerate triangles (n = 0) give NaN here and count as facing it.
bool facesAwayFromLight(Vector4 n, Vector4 p0, Vector4 light) {
    const Vector4 ray = p0 - light;
    const float cosAngle =
        static_cast<float>(static_cast<double>(n.dot(ray)) /
                           (static_cast<double>(n.length()) * static_cast<double>(ray.length())));
    const float angle = static_cast<float>(std::acos(static_cast<double>(cosAngle)));
    return angle > 0.0f && angle <= kShadowFacingLimit;
}

void emitFace(const ShadowPrismFace& face) {
    glColor3f(face.colour[0], face.colour[1], face.colour[2]);
    glNormal3f(face.normal.x, face.normal.y, face.normal.z);
    for (int i = 0; i < face.vertexCount; ++i) {
        glVertex3f(face.vertices[i].x, face.vertices[i].y, face.vertices[i].z);
    }
}

// Vertex buffers of drawShadowVolumeSilhouette, kept between frames.
struct SilhouetteBuffers {
    std::vector<Vector4> corners;     // per distinct position, scene units
    std::vector<Vector4> extruded;    // per distinct position, pushed from the light
    std::vector<unsigned char> away;  // per triangle: faces away from the light
    std::vector<unsigned char> flat;  // per triangle: no usable normal
    std::vector<float> caps;          // x, y, z of the cap triangles
    std::vector<float> sides;         // x, y, z of the side quads
};
SilhouetteBuffers& silhouetteBuffers() {
    static SilhouetteBuffers value;
    return value;
}

uint64_t bitsOf(const Vector3& v) {
    uint32_t x, y, z;
    std::memcpy(&x, &v.x, 4);
    std::memcpy(&y, &v.y, 4);
    std::memcpy(&z, &v.z, 4);
    return (static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^
           (static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full) ^ (static_cast<uint64_t>(z) << 7);
}

bool sameBits(const Vector3& a, const Vector3& b) {
    return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}

bool isFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Do edges still describe the model's triangles, corner for corner?
bool edgesMatch(const SceneModel& model, const ShadowCasterEdges& edges) {
    size_t c = 0;
    for (const ModelObject& object : model.data.objects) {
        if (c + 3 * object.faces.size() > edges.corners.size())
            return false;
        for (const ModelFace& face : object.faces) {
            for (int k = 0; k < 3; ++k, ++c) {
                if (!sameBits(object.vertices[face.vertexIndex[k]],
                              edges.positions[edges.corners[c]]))
                    return false;
            }
        }
    }
    return c == edges.corners.size();
}

void pushVertex(std::vector<float>* buffer, const Vector4& v) {
    buffer->push_back(v.x);
    buffer->push_back(v.y);
    buffer->push_back(v.z);
}

// The side pair of a two-triangle edge counts +1 and -1 on the same pixels
// when its two quads run round the edge in opposite directions: a side runs
// from corner a to b when its triangle faces away, from b to a otherwise.
bool sideCancels(const ShadowCasterEdges& edges, const SilhouetteBuffers& b, int side) {
    const int partner = edges.partners[side];
    if (partner < 0)
        return false;
    const int t = side / 3;
    const int u = partner / 3;
    if (b.flat[t] || b.flat[u])
        return false;
    const int* cornersT = &edges.corners[3 * t];
    const int* cornersU = &edges.corners[3 * u];
    const bool sameDirection =
        cornersT[kSideEdges[side % 3][0]] == cornersU[kSideEdges[partner % 3][0]];
    const bool sameFacing = b.away[t] == b.away[u];
    return sameDirection != sameFacing;
}

// ---- the steps of drawShadowVolumeSilhouette

// The same corners and extrusions as the prisms', once per position.
void placeCasterCorners(const SceneModel& model, const ShadowCasterEdges& edges,
                        const Vector4& light, float extrusion, SilhouetteBuffers& b) {
    const float scale = model.scale;
    const Vector3& position = model.position;
    const size_t positions = edges.positions.size();
    b.corners.resize(positions);
    b.extruded.resize(positions);
    for (size_t i = 0; i < positions; ++i) {
        const Vector3& v = edges.positions[i];
        b.corners[i].set(scale * v.x + position.x, scale * v.y + position.y,
                         scale * v.z + position.z, 1.0f);
        b.extruded[i].setLerp(b.corners[i], light, extrusion);
    }
}

// Which triangles face away from the light, and which have no usable normal.
void classifyCasterTriangles(const ShadowCasterEdges& edges, const Vector4& light,
                             SilhouetteBuffers& b) {
    const size_t triangles = edges.corners.size() / 3;
    b.away.resize(triangles);
    b.flat.resize(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        const Vector4& p0 = b.corners[edges.corners[3 * t]];
        const Vector4& p1 = b.corners[edges.corners[3 * t + 1]];
        const Vector4& p2 = b.corners[edges.corners[3 * t + 2]];
        const Vector4 n = normalOf(p1 - p0, p2 - p0);
        b.away[t] = facesAwayFromLight(n, p0, light);
        b.flat[t] = !(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) ||
                    (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f);
    }
}

// Both caps of every triangle and the sides that do not cancel, each face's
// corners in the prism's order.
void gatherCapsAndSides(const ShadowCasterEdges& edges, SilhouetteBuffers& b) {
    const size_t triangles = edges.corners.size() / 3;
    b.caps.clear();
    b.sides.clear();
    for (size_t t = 0; t < triangles; ++t) {
        const int* c = &edges.corners[3 * t];
        const Vector4* p = b.corners.data();
        const Vector4* e = b.extruded.data();
        if (b.away[t]) {
            for (int k : {0, 1, 2}) pushVertex(&b.caps, p[c[k]]);
            for (int k : {2, 1, 0}) pushVertex(&b.caps, e[c[k]]);
        } else {
            for (int k : {2, 1, 0}) pushVertex(&b.caps, p[c[k]]);
            for (int k : {0, 1, 2}) pushVertex(&b.caps, e[c[k]]);
        }
        for (int s = 0; s < 3; ++s) {
            if (sideCancels(edges, b, static_cast<int>(3 * t) + s))
                continue;
            const int ia = c[kSideEdges[s][0]];
            const int ib = c[kSideEdges[s][1]];
            if (b.away[t]) {
                pushVertex(&b.sides, p[ia]);
                pushVertex(&b.sides, p[ib]);
                pushVertex(&b.sides, e[ib]);
                pushVertex(&b.sides, e[ia]);
            } else {
                pushVertex(&b.sides, p[ia]);
                pushVertex(&b.sides, e[ia]);
                pushVertex(&b.sides, e[ib]);
                pushVertex(&b.sides, p[ib]);
            }
        }
    }
}

// The caps as triangles, then the sides as quads, from client vertex arrays.
void sendCapsAndSides(const SilhouetteBuffers& b) {
    if (b.caps.empty())
        return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, b.caps.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.caps.size() / 3));
    if (!b.sides.empty()) {
        glVertexPointer(3, GL_FLOAT, 0, b.sides.data());
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(b.sides.size() / 3));
    }
    glPopClientAttrib();
}

// The current colour and normal as the prisms leave them: the last side of
// the last triangle.
void leaveLastSideState(const ShadowCasterEdges& edges, const SilhouetteBuffers& b,
                        const Vector4& light, float extrusion) {
    glColor3f(kSide02Colour[0], kSide02Colour[1], kSide02Colour[2]);
    const size_t triangles = edges.corners.size() / 3;
    if (triangles == 0)
        return;
    const int* c = &edges.corners[3 * (triangles - 1)];
    const Vector4 last[3] = {b.corners[c[0]], b.corners[c[1]], b.corners[c[2]]};
    ShadowPrism prism;
    buildShadowPrism(last, light, extrusion, &prism);
    const ShadowPrismFace& face = prism.faces[kPrismSide21];
    glColor3f(face.colour[0], face.colour[1], face.colour[2]);
    glNormal3f(face.normal.x, face.normal.y, face.normal.z);
}

}  // namespace

void buildShadowCasterEdges(const SceneModel& model, ShadowCasterEdges* edges) {
    edges->positions.clear();
    edges->corners.clear();
    edges->partners.clear();
    std::unordered_multimap<uint64_t, int32_t> positionIndex;
    for (const ModelObject& object : model.data.objects) {
        for (const ModelFace& face : object.faces) {
            for (int k = 0; k < 3; ++k) {
                const Vector3& v = object.vertices[face.vertexIndex[k]];
                const uint64_t key = bitsOf(v);
                int32_t index = -1;
                auto range = positionIndex.equal_range(key);
                for (auto it = range.first; it != range.second; ++it) {
                    if (sameBits(edges->positions[it->second], v))
                        index = it->second;
                }
                if (index < 0) {
                    index = static_cast<int32_t>(edges->positions.size());
                    edges->positions.push_back(v);
                    positionIndex.emplace(key, index);
                }
                edges->corners.push_back(index);
            }
        }
    }

    // Sides per undirected edge; a triangle with a repeated or non-finite
    // corner takes part in no pair.
    const int32_t triangles = static_cast<int32_t>(edges->corners.size() / 3);
    edges->partners.assign(edges->corners.size(), -1);
    std::unordered_map<uint64_t, std::vector<int32_t>> sidesOfEdge;
    for (int32_t t = 0; t < triangles; ++t) {
        const int32_t* c = &edges->corners[3 * t];
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            continue;
        if (!isFinite(edges->positions[c[0]]) || !isFinite(edges->positions[c[1]]) ||
            !isFinite(edges->positions[c[2]]))
            continue;
        for (int s = 0; s < 3; ++s) {
            const uint32_t a = static_cast<uint32_t>(c[kSideEdges[s][0]]);
            const uint32_t b = static_cast<uint32_t>(c[kSideEdges[s][1]]);
            const uint64_t key = a < b ? (uint64_t{a} << 32 | b) : (uint64_t{b} << 32 | a);
            sidesOfEdge[key].push_back(3 * t + s);
        }
    }
    for (const auto& entry : sidesOfEdge) {
        if (entry.second.size() != 2)
            continue;
        edges->partners[entry.second[0]] = entry.second[1];
        edges->partners[entry.second[1]] = entry.second[0];
    }
}

void buildShadowPrism(const Vector4 corners[3], Vector4 light, float extrusion,
                      ShadowPrism* prism) {
    const Vector4& p0 = corners[0];
    const Vector4& p1 = corners[1];
    const Vector4& p2 = corners[2];
    Vector4 e[3];
    for (int k = 0; k < 3; ++k) e[k].setLerp(corners[k], light, extrusion);

    const Vector4 n = normalOf(p1 - p0, p2 - p0);
    Vector4 sideNormals[3];
    for (int s = 0; s < 3; ++s) {
        const int a = kSideEdges[s][0];
        const int b = kSideEdges[s][1];
        sideNormals[s] = normalOf(corners[b] - corners[a], e[a] - corners[a]);
    }

    // NOTE: a triangle pointing exactly away from the light (angle 0) takes
    // the light-facing order too, so its prism is wound inside out and counts
    // -1 inside (still non-zero on its own). The light-facing far cap is sent
    // the near cap's -N rather than its own inward normal; only the
    // visible-volumes view lights it.
    ShadowPrismFace* faces = prism->faces;
    prism->awayFacing = facesAwayFromLight(n, p0, light);
    if (prism->awayFacing) {
        setFace(&faces[kPrismNearCap], kNearCapColour, n, p0, p1, p2);
        setFace(&faces[kPrismFarCap], kFarCapColour, normalOf(p2 - p0, p1 - p0), e[2], e[1], e[0]);
        setFace(&faces[kPrismSide02], kSide02Colour, sideNormals[0], p0, p2, e[2], e[0]);
        setFace(&faces[kPrismSide10], kSide10Colour, sideNormals[1], p1, p0, e[0], e[1]);
        setFace(&faces[kPrismSide21], kSide21Colour, sideNormals[2], p2, p1, e[1], e[2]);
    } else {
        const Vector4 inward = negated(n);
        setFace(&faces[kPrismNearCap], kNearCapColour, inward, p2, p1, p0);
        setFace(&faces[kPrismFarCap], kFarCapColour, inward, e[0], e[1], e[2]);
        setFace(&faces[kPrismSide02], kSide02Colour, negated(sideNormals[0]), p0, e[0], e[2], p2);
        setFace(&faces[kPrismSide10], kSide10Colour, negated(sideNormals[1]), p1, e[1], e[0], p0);
        setFace(&faces[kPrismSide21], kSide21Colour, negated(sideNormals[2]), p2, e[2], e[1], p1);
    }
}

void emitShadowPrism(const ShadowPrism& prism) {
    glBegin(GL_TRIANGLES);
    emitFace(prism.faces[kPrismNearCap]);
    glEnd();
    glBegin(GL_TRIANGLES);
    emitFace(prism.faces[kPrismFarCap]);
    glEnd();
    glBegin(GL_QUADS);
    emitFace(prism.faces[kPrismSide02]);
    emitFace(prism.faces[kPrismSide10]);
    emitFace(prism.faces[kPrismSide21]);
    glEnd();
}

void drawShadowVolume(const float* lightPosition, float extrusion, const SceneModel& model,
                      bool shown) {
    const Vector4 light(lightPosition[0], lightPosition[1], lightPosition[2], lightPosition[3]);
    const float scale = model.scale;
    const Vector3& position = model.position;

    if (!shown)
        glDisable(GL_LIGHTING);
    glColor3f(kSide02Colour[0], kSide02Colour[1], kSide02Colour[2]);
    ShadowPrism prism;
    for (const ModelObject& object : model.data.objects) {
        const Vector3* vertices = object.vertices.data();
        for (const ModelFace& face : object.faces) {
            Vector4 corners[3];
            for (int k = 0; k < 3; ++k) {
                const Vector3& v = vertices[face.vertexIndex[k]];
                corners[k].set(scale * v.x + position.x, scale * v.y + position.y,
                               scale * v.z + position.z, 1.0f);
            }
            buildShadowPrism(corners, light, extrusion, &prism);
            emitShadowPrism(prism);
        }
    }
    if (g_world.useLighting)
        glEnable(GL_LIGHTING);
}

int drawShadowVolumeSilhouette(const float* lightPosition, float extrusion, const SceneModel& model,
                               ShadowCasterEdges* edges) {
    if (!edgesMatch(model, *edges))
        buildShadowCasterEdges(model, edges);
    const Vector4 light(lightPosition[0], lightPosition[1], lightPosition[2], lightPosition[3]);
    SilhouetteBuffers& b = silhouetteBuffers();
    placeCasterCorners(model, *edges, light, extrusion, b);
    classifyCasterTriangles(*edges, light, b);
    gatherCapsAndSides(*edges, b);

    glDisable(GL_LIGHTING);
    sendCapsAndSides(b);
    leaveLastSideState(*edges, b, light, extrusion);
    if (g_world.useLighting)
        glEnable(GL_LIGHTING);
    return static_cast<int>(b.sides.size() / 12);
}
