#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "effects/shadow_volumes.h"

namespace {

using Key = std::tuple<float, float, float>;

Key keyOf(const Vector4& v) {
    return {v.x, v.y, v.z};
}

ShadowPrism prismOf(Vector4 p0, Vector4 p1, Vector4 p2, Vector4 light, float extrusion = 20) {
    const Vector4 corners[3] = {p0, p1, p2};
    ShadowPrism prism;
    buildShadowPrism(corners, light, extrusion, &prism);
    return prism;
}

void expectPoint(const Vector4& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5);
    EXPECT_NEAR(v.y, y, 1e-5);
    EXPECT_NEAR(v.z, z, 1e-5);
}

void expectSameXyz(const Vector4& actual, const Vector4& expected) {
    EXPECT_EQ(keyOf(actual), keyOf(expected));
}

Vector4 faceNormal(const ShadowPrismFace& face) {
    Vector4 n;
    n.setCross(face.vertices[1] - face.vertices[0], face.vertices[2] - face.vertices[0]);
    return n;
}

// Every directed edge must be matched by exactly one opposite edge of another
// face: the prism is closed and all faces are wound the same way round.
void expectClosedAndConsistent(const ShadowPrism& prism) {
    std::map<std::pair<Key, Key>, int> edges;  // directed edge -> face index
    for (int f = 0; f < kPrismFaceCount; ++f) {
        const ShadowPrismFace& face = prism.faces[f];
        for (int i = 0; i < face.vertexCount; ++i) {
            const Key from = keyOf(face.vertices[i]);
            const Key to = keyOf(face.vertices[(i + 1) % face.vertexCount]);
            ASSERT_NE(from, to) << "face " << f;
            ASSERT_EQ(edges.count({from, to}), 0u) << "edge used twice in one direction";
            edges[{from, to}] = f;
        }
    }
    EXPECT_EQ(edges.size(), 18u);
    for (const auto& [edge, face] : edges) {
        auto twin = edges.find({edge.second, edge.first});
        ASSERT_NE(twin, edges.end()) << "open edge on face " << face;
        EXPECT_NE(twin->second, face);
    }
}

enum class Winding { kInward, kOutward };

// Every face's counter-clockwise side looks into the prism (or, for a
// triangle pointing exactly away from the light, out of it). The normal sent
// agrees with that side, except on the far cap of the light-facing order,
// which is sent the near cap's -N.
void expectWound(const ShadowPrism& prism, Winding winding) {
    Vector4 centre;
    int count = 0;
    for (const ShadowPrismFace& face : prism.faces) {
        for (int i = 0; i < face.vertexCount; ++i) {
            centre = centre + face.vertices[i];
            ++count;
        }
    }
    centre = Vector4(centre.x / count, centre.y / count, centre.z / count);
    const float sign = winding == Winding::kInward ? 1.0f : -1.0f;
    for (int f = 0; f < kPrismFaceCount; ++f) {
        const ShadowPrismFace& face = prism.faces[f];
        const Vector4 geometric = faceNormal(face);
        EXPECT_GT(sign * geometric.dot(centre - face.vertices[0]), 0) << "face " << f;
        const bool against = !prism.awayFacing && f == kPrismFarCap;
        EXPECT_GT((against ? -1 : 1) * geometric.dot(face.normal), 0) << "face " << f;
        EXPECT_NEAR(face.normal.length(), 1, 1e-5) << "face " << f;
    }
}

// The triangle's normal points exactly along the light ray (angle 0).
bool pointsStraightAway(const Vector4 t[3], const Vector4& light) {
    Vector4 n;
    n.setCross(t[1] - t[0], t[2] - t[0]);
    const Vector4 ray = t[0] - light;
    return n.dot(ray) == n.length() * ray.length();
}

const Vector4 kOrigin(0, 0, 0, 1);

}  // namespace

// Which order a triangle takes, by where it faces: the near cap's corners
// (as indices of the triangle's), its normal, the far cap's corners at
// extrusion 20 and how the faces are wound.
TEST(ShadowPrism, EachTriangleTakesTheOrderOfWhereItFaces) {
    struct Point {
        float x, y, z;
    };
    const struct Case {
        const char* name;
        Vector4 corners[3];
        Vector4 light;
        bool awayFacing;
        int nearCap[3];
        Point nearNormal;
        Point farCap[3];
        Winding winding;
    } cases[] = {
        {"facing straight away (angle 0 is not in (0, limit])",
         {kOrigin, Vector4(1, 0, 0, 1), Vector4(0, 0, 1, 1)},
         Vector4(0, 10, 0, 1),
         false,
         {2, 1, 0},
         {0, 1, 0},  // -N, N = (0, -1, 0)
         {{0, -190, 0}, {20, -190, 0}, {0, -190, 20}},
         Winding::kOutward},
        {"facing the light",
         {kOrigin, Vector4(0, 0, 1, 1), Vector4(1, 0, 0, 1)},
         Vector4(0, 10, 0, 1),
         false,
         {2, 1, 0},
         {0, -1, 0},  // -N, N = (0, 1, 0)
         {{0, -190, 0}, {0, -190, 20}, {20, -190, 0}},
         Winding::kInward},
        {"turned away (cosine 0.8, angle 0.6435)",
         {kOrigin, Vector4(1, 0, 0, 1), Vector4(0, 0.5f, 1, 1)},
         Vector4(5, 10, 0, 1),
         true,
         {0, 1, 2},
         {0, -0.894427f, 0.447214f},
         // E2, E1, E0 with Ei = L + (Pi - L) * 20
         {{-95, -180, 20}, {-75, -190, 0}, {-95, -190, 0}},
         Winding::kInward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShadowPrism prism = prismOf(c.corners[0], c.corners[1], c.corners[2], c.light);
        EXPECT_EQ(prism.awayFacing, c.awayFacing);
        const ShadowPrismFace& nearCap = prism.faces[kPrismNearCap];
        for (int i = 0; i < 3; ++i) expectSameXyz(nearCap.vertices[i], c.corners[c.nearCap[i]]);
        expectPoint(nearCap.normal, c.nearNormal.x, c.nearNormal.y, c.nearNormal.z);
        const ShadowPrismFace& farCap = prism.faces[kPrismFarCap];
        for (int i = 0; i < 3; ++i) {
            expectPoint(farCap.vertices[i], c.farCap[i].x, c.farCap[i].y, c.farCap[i].z);
            EXPECT_FLOAT_EQ(farCap.vertices[i].w, 1);
        }
        expectWound(prism, c.winding);
    }
}

TEST(ShadowPrism, FacesCarryTheirColoursInEmissionOrder) {
    const float expected[kPrismFaceCount][3] = {{0.5f, 0.5f, 0.7f},
                                                {0.7f, 0.5f, 0.5f},
                                                {0.5f, 0.7f, 0.5f},
                                                {0.7f, 0.7f, 0.5f},
                                                {0.5f, 0.7f, 0.7f}};
    for (const Vector4 light : {Vector4(0, 10, 0, 1), Vector4(0, -10, 0, 1)}) {
        const ShadowPrism prism = prismOf(kOrigin, Vector4(1, 0, 0, 1), Vector4(0, 0, 1, 1), light);
        for (int f = 0; f < kPrismFaceCount; ++f) {
            EXPECT_EQ(prism.faces[f].vertexCount, f < 2 ? 3 : 4);
            for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(prism.faces[f].colour[c], expected[f][c]);
        }
    }
}

TEST(ShadowPrism, DegenerateTriangleGivesAZeroAreaLightFacingPrism) {
    const Vector4 p0 = kOrigin, p1(1, 0, 0, 1), p2 = p1;
    const ShadowPrism prism = prismOf(p0, p1, p2, Vector4(0, 10, 0, 1));
    EXPECT_FALSE(prism.awayFacing) << "the cosine is NaN";
    const ShadowPrismFace& nearCap = prism.faces[kPrismNearCap];
    expectSameXyz(nearCap.vertices[0], p2);
    expectSameXyz(nearCap.vertices[2], p0);
    expectPoint(nearCap.normal, 0, 0, 0);
    for (int f = 0; f < kPrismFaceCount; ++f) {
        const ShadowPrismFace& face = prism.faces[f];
        // Area of the face as a fan of triangles from its first corner.
        double area = 0;
        for (int i = 1; i + 1 < face.vertexCount; ++i) {
            Vector4 n;
            n.setCross(face.vertices[i] - face.vertices[0],
                       face.vertices[i + 1] - face.vertices[0]);
            area += n.length() / 2;
        }
        // The sides on the one real edge P0-P1 (= P0-P2) are the same quad
        // twice, wound against each other; every other face collapses.
        if (f == kPrismSide02 || f == kPrismSide10) {
            EXPECT_GT(area, 0);
        } else {
            EXPECT_EQ(area, 0) << "face " << f;
        }
    }
    const Vector4 side02 = faceNormal(prism.faces[kPrismSide02]);
    const Vector4 side10 = faceNormal(prism.faces[kPrismSide10]);
    EXPECT_LT(side02.dot(side10), 0) << "the two sides must cancel";
}

TEST(ShadowPrism, EveryPrismIsClosedAndConsistentlyWound) {
    const Vector4 triangles[][3] = {
        {kOrigin, {1, 0, 0, 1}, {0, 0, 1, 1}},
        {kOrigin, {0, 0, 1, 1}, {1, 0, 0, 1}},
        {kOrigin, {1, 0, 0, 1}, {0, 0.5f, 1, 1}},
        {{-2, 3, 1, 1}, {0.5f, 4, -1, 1}, {1, 2.5f, 2, 1}},
        {{3, 1, 3, 1}, {3, 2, 3.5f, 1}, {4, 1.5f, 3, 1}},  // almost edge-on to some lights
    };
    const Vector4 lights[] = {
        {0, 10, 0, 1}, {5, 10, 0, 1}, {-30, 35, -30, 1}, {0, -8, 0, 1}, {7, 1, -2, 1}};
    int away = 0;
    int facing = 0;
    for (const auto& t : triangles) {
        for (const Vector4& light : lights) {
            for (float extrusion : {20.0f, 3.0f}) {
                SCOPED_TRACE(testing::Message() << "light " << light.x << "," << light.y << ","
                                                << light.z << " extrusion " << extrusion);
                const ShadowPrism prism = prismOf(t[0], t[1], t[2], light, extrusion);
                (prism.awayFacing ? away : facing)++;
                expectClosedAndConsistent(prism);
                expectWound(prism,
                            pointsStraightAway(t, light) ? Winding::kOutward : Winding::kInward);
            }
        }
    }
    EXPECT_GT(away, 0);
    EXPECT_GT(facing, 0);
}

TEST(ShadowPrism, TrianglesWithinTheMarginOfEdgeOnCountAsFacingTheLight) {
    // Normal -x; a light at (x, 5, -5) tilts the ray by about x / 7.07 rad
    // from the triangle's plane, to the side the normal points to when x > 0.
    const Vector4 p0(0, 0, 0, 1), p1(0, 0, 1, 1), p2(0, 1, 0, 1);
    struct Case {
        float lightX;
        bool away;
    } cases[] = {
        {-1.0f, false},  // normal toward the light
        {0.0f, false},   // exactly edge-on: angle pi/2
        {1e-6f, false},  // away by 1.4e-7 rad, inside the 1.27e-6 margin
        {1e-4f, true},   // away by 1.4e-5 rad
        {1.0f, true},
    };
    for (const Case& c : cases) {
        const ShadowPrism prism = prismOf(p0, p1, p2, Vector4(c.lightX, 5, -5, 1));
        EXPECT_EQ(prism.awayFacing, c.away) << "light x " << c.lightX;
        expectClosedAndConsistent(prism);
    }
}
