// Stencil shadow volumes, counted by depth failure: every triangle of a caster
// gets its own closed prism (no silhouette search), from the triangle itself
// to a copy pushed away from the light. Each face shows its counter-clockwise
// side to the inside of the prism, so with front faces culled the pass sees
// the far walls and with back faces culled the near ones; a triangle that
// faces the light is simply emitted in the reverse order. The counting passes
// and the darkening are the island scene's.
#include "effects/shadow_volumes.h"

#include <GL/gl.h>

#include <cmath>

#include "app/program_state.h"
#include "effects/effects.h"
#include "models/model_data.h"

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

}  // namespace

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

void drawShadowVolume(const float* lightPosition, float extrusion, const SceneModel& model) {
    const Vector4 light(lightPosition[0], lightPosition[1], lightPosition[2], lightPosition[3]);
    const float scale = model.scale;
    const Vector3& position = model.position;

    if (!g_showShadowVolumes)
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
    if (g_useLighting)
        glEnable(GL_LIGHTING);
}
