#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "app/program_state.h"
#include "support/gl_context.h"
#include "support/image_fixtures.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

// Window depth range of the feedback view, in height-map units.
constexpr double kHeightRange = 300.0;

struct FeedbackVertex {
    double x, y, z;     // grid column, height, grid row
    double brightness;  // red of the lit colour: max(0, n . light)
    double s, t;
};
using Polygon = std::vector<FeedbackVertex>;

// Runs buildTerrainMesh through GL feedback under an orthographic view that
// puts grid column x at window x and row z at window y, lit by one white
// directional light along `light` with nothing else, so each vertex's colour
// is its normal's share along the light.
std::vector<Polygon> feedbackTerrain(const unsigned char* map, std::array<float, 3> light) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, kHeightMapSize, kHeightMapSize);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, kHeightMapSize, 0, kHeightMapSize, -kHeightRange, kHeightRange);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // (x, y, z) -> (x, z, y): rows up the window, height toward the eye.
    const GLfloat swap[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    glLoadMatrixf(swap);

    const GLfloat none[4] = {0, 0, 0, 1};
    const GLfloat white[4] = {1, 1, 1, 1};
    const GLfloat direction[4] = {light[0], light[1], light[2], 0};
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glDisable(GL_CULL_FACE);

    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    buildTerrainMesh(map);
    const GLint used = glRenderMode(GL_RENDER);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();

    std::vector<Polygon> polygons;
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    for (GLint i = 0; i < used;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        EXPECT_EQ(token, GL_POLYGON_TOKEN);
        if (token != GL_POLYGON_TOKEN)
            break;
        const int count = static_cast<int>(buffer[i++]);
        Polygon polygon;
        for (int v = 0; v < count; ++v, i += 11) {
            const GLfloat* f = &buffer[i];
            // Window depth 0..1 runs from height +range to -range.
            polygon.push_back({f[0], kHeightRange * (1.0 - 2.0 * f[2]), f[1], f[3], f[7], f[8]});
        }
        polygons.push_back(polygon);
    }
    return polygons;
}

struct Corner {
    double x, y, z;
    double s, t;
    std::array<double, 3> normal;
};
using Quad = std::array<Corner, 4>;

bool samePoint(const FeedbackVertex& a, const FeedbackVertex& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.s == b.s && a.t == b.t;
}

// Feeds the mesh back once per axis direction and puts the quads together
// again from the rasterizer's triangle pairs (0, 1, 3) and (1, 2, 3). A
// normal component is the difference of the brightness under +axis and
// -axis.
std::vector<Quad> terrainQuads(const unsigned char* map) {
    const std::array<float, 3> axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<Polygon> plus[3], minus[3];
    for (int a = 0; a < 3; ++a) {
        plus[a] = feedbackTerrain(map, axes[a]);
        minus[a] = feedbackTerrain(map, {-axes[a][0], -axes[a][1], -axes[a][2]});
    }
    std::vector<Quad> quads;
    const std::vector<Polygon>& triangles = plus[0];
    EXPECT_EQ(triangles.size() % 2, 0u);
    for (size_t i = 0; i + 1 < triangles.size(); i += 2) {
        const Polygon& first = triangles[i];
        const Polygon& second = triangles[i + 1];
        EXPECT_TRUE(first.size() == 3 && second.size() == 3);
        EXPECT_TRUE(samePoint(first[1], second[0]) && samePoint(first[2], second[2]));
        // Quad corner k as (triangle, vertex).
        const std::pair<size_t, int> where[4] = {{i, 0}, {i, 1}, {i + 1, 1}, {i, 2}};
        Quad quad;
        for (int k = 0; k < 4; ++k) {
            const FeedbackVertex& v = triangles[where[k].first][where[k].second];
            quad[k] = {v.x, v.y, v.z, v.s, v.t, {}};
            for (int a = 0; a < 3; ++a) {
                quad[k].normal[a] = plus[a][where[k].first][where[k].second].brightness -
                                    minus[a][where[k].first][where[k].second].brightness;
            }
        }
        quads.push_back(quad);
    }
    return quads;
}

}  // namespace

TEST(TerrainMesh, FlatMapGives841FlatQuadsFacingUp) {
    const std::vector<unsigned char> map(kHeightMapBytes, 0);
    const std::vector<Quad> quads = terrainQuads(map.data());
    ASSERT_EQ(quads.size(), 841u);
    const double corners[4][2] = {{16, 16}, {0, 16}, {0, 0}, {16, 0}};
    const double texCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    size_t index = 0;
    // Outer loop along x, inner along z, both from 16 in steps of 16.
    for (int x = 16; x < 480; x += 16) {
        for (int z = 16; z < 480; z += 16) {
            const Quad& quad = quads[index++];
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(testing::Message() << "quad " << x << "," << z << " corner " << k);
                EXPECT_EQ(quad[k].x, x + corners[k][0]);
                EXPECT_EQ(quad[k].z, z + corners[k][1]);
                EXPECT_NEAR(quad[k].y, 0, 1e-3);
                EXPECT_EQ(quad[k].s, texCoords[k][0]);
                EXPECT_EQ(quad[k].t, texCoords[k][1]);
                EXPECT_NEAR(quad[k].normal[0], 0, 1e-6);
                EXPECT_NEAR(quad[k].normal[1], 1, 1e-6);
                EXPECT_NEAR(quad[k].normal[2], 0, 1e-6);
            }
        }
    }
}

TEST(TerrainMesh, BumpTiltsTheNormalsAroundIt) {
    std::vector<unsigned char> map(kHeightMapBytes, 0);
    map[32 + 32 * kHeightMapSize] = 16;
    const double tilt = 1 / std::sqrt(5.0);  // (512, 1024, 0) normalized
    std::map<std::pair<int, int>, std::array<double, 3>> expected = {
        {{48, 32}, {tilt, 2 * tilt, 0}}, {{16, 32}, {-tilt, 2 * tilt, 0}},
        {{32, 48}, {0, 2 * tilt, tilt}}, {{32, 16}, {0, 2 * tilt, -tilt}},
        {{32, 32}, {0, 1, 0}},
    };
    std::map<std::pair<int, int>, int> seen;
    for (const Quad& quad : terrainQuads(map.data())) {
        for (const Corner& c : quad) {
            const std::pair<int, int> point{static_cast<int>(c.x), static_cast<int>(c.z)};
            const bool bump = point == std::pair<int, int>{32, 32};
            EXPECT_NEAR(c.y, bump ? 16 : 0, 1e-3);
            auto it = expected.find(point);
            const std::array<double, 3> normal =
                it != expected.end() ? it->second : std::array<double, 3>{0, 1, 0};
            for (int a = 0; a < 3; ++a) {
                EXPECT_NEAR(c.normal[a], normal[a], 1e-5) << point.first << "," << point.second;
            }
            ++seen[point];
        }
    }
    // Every grid point from 16 to 480 is a corner, and only those.
    EXPECT_EQ(seen.size(), 30u * 30u);
    for (const auto& [point, count] : seen) {
        EXPECT_TRUE(point.first >= 16 && point.first <= 480 && point.second >= 16 &&
                    point.second <= 480);
        EXPECT_LE(count, 4);
    }
    EXPECT_EQ((seen[{32, 32}]), 4);
    EXPECT_EQ((seen[{16, 16}]), 1);
}

TEST(TerrainMesh, NullMapEmitsNothing) {
    EXPECT_TRUE(feedbackTerrain(nullptr, {0, 1, 0}).empty());
}
