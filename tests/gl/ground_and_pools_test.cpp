// The garden floor and the pool discs, as they come out on screen (pixels)
// and as OpenGL receives them (feedback mode: positions and texture
// coordinates of what is rasterised).
#include "world/ground_and_pools.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/gl_context.h"

namespace {

void plainState() {
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Window pixels straight from world (x, z): window = offset + scale * world.
void lookDownInPixels(float scale, float offsetX, float offsetY) {
    glViewport(0, 0, kTestWidth, kTestHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kTestWidth, 0, kTestHeight, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    const GLfloat m[16] = {scale, 0, 0, 0, 0, 0, 1, 0, 0, scale, 0, 0, offsetX, offsetY, 0, 1};
    glLoadMatrixf(m);
}

struct FeedbackVertex {
    float x, y, z;  // world
    float u, v;
};

struct Feedback {
    std::vector<std::vector<FeedbackVertex>> polygons;
};

// Runs `draw` in feedback mode with a view that lets world coordinates be
// read back: |x|, |y|, |z| must stay below 4.
template <typename Draw>
Feedback captureFeedback(Draw draw) {
    glViewport(0, 0, 2, 2);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -4, 4, -4, 4);
    glMatrixMode(GL_MODELVIEW);
    const GLfloat m[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};  // eye (x, z, -y)
    glLoadMatrixf(m);
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    resetTestView();
    Feedback result;
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    for (GLint i = 0; i < used;) {
        const GLfloat token = buffer[i++];
        EXPECT_EQ(token, GL_POLYGON_TOKEN);
        if (token != GL_POLYGON_TOKEN)
            break;
        const int count = static_cast<int>(buffer[i++]);
        std::vector<FeedbackVertex> polygon;
        for (int k = 0; k < count; ++k, i += 11) {  // x y z, r g b a, s t r q
            const GLfloat* f = &buffer[i];
            polygon.push_back({(f[0] - 1) * 4, (2 * f[2] - 1) * 4, (f[1] - 1) * 4, f[7], f[8]});
        }
        result.polygons.push_back(polygon);
    }
    return result;
}

double polygonArea(const std::vector<FeedbackVertex>& polygon) {
    double twice = 0;
    for (size_t k = 0; k < polygon.size(); ++k) {
        const FeedbackVertex& a = polygon[k];
        const FeedbackVertex& b = polygon[(k + 1) % polygon.size()];
        twice += static_cast<double>(a.x) * b.z - static_cast<double>(b.x) * a.z;
    }
    return std::fabs(twice) / 2;
}

// The cells a pool of 80 cells must draw: centres strictly inside the circle
// once the cell size is a float, which adds eight cells on the circle.
bool expectedPoolCell(int i, int j) {
    if (i * i + j * j < 1600)
        return true;
    return (std::abs(i) == 24 && std::abs(j) == 32) || (std::abs(i) == 32 && std::abs(j) == 24);
}

}  // namespace

TEST(WaterDisc, EachPoolOfTheShowDraws5021Cells) {
    struct Pool {
        float radius, height;
        int repeat;
    } pools[] = {{1.75f, 1.5f, 4}, {0.83f, 2.32f, 2}};
    constexpr int kCellPixels = 7;
    for (const Pool& pool : pools) {
        const float cell = pool.radius / 40.0f;
        // Cell edges fall on pixel edges: cell (i, j) covers a 7 x 7 block.
        plainState();
        lookDownInPixels(kCellPixels / cell, 403.5f, 303.5f);
        drawWaterDisc(pool.radius, 80, pool.height, pool.repeat);
        const std::vector<unsigned char> rgb = readBackBuffer();
        size_t lit = 0;
        for (size_t p = 0; p < rgb.size(); p += 3) lit += rgb[p] > 128;
        EXPECT_EQ(lit, 5021u * kCellPixels * kCellPixels) << "radius " << pool.radius;

        int cells = 0;
        for (int i = -40; i < 40; ++i) {
            for (int j = -40; j < 40; ++j) {
                const size_t x = 403 + kCellPixels * i, y = 303 + kCellPixels * j;
                const bool drawn = rgb[(y * kTestWidth + x) * 3] > 128;
                cells += drawn;
                EXPECT_EQ(drawn, expectedPoolCell(i, j))
                    << "radius " << pool.radius << " cell " << i << "," << j;
            }
        }
        EXPECT_EQ(cells, 5021);
    }
}

TEST(WaterDisc, CornersAndTextureCoordinatesOfSmallGrids) {
    struct Case {
        int cells;
        int expectedCells;
        float lowCorner;   // texture coordinate at the grid corner (-1.5, -1.5)
        float highCorner;  // ... at (-0.5, -0.5)
    } cases[] = {
        {4, 9, 0.6f, 1.2f},    // D = 10
        {5, 9, 0.75f, 1.25f},  // rounded down to 4 for the grid, but D = 12
    };
    for (const Case& c : cases) {
        const Feedback feedback = captureFeedback([&] { drawWaterDisc(2.0f, c.cells, 0.75f, 3); });
        double area = 0;
        bool sawLow = false, sawHigh = false;
        const float across = static_cast<float>(2 * c.cells + 2);
        for (const auto& polygon : feedback.polygons) {
            area += polygonArea(polygon);
            for (const FeedbackVertex& v : polygon) {
                EXPECT_NEAR(v.y, 0.75f, 1e-5) << "height";
                EXPECT_LE(std::fabs(v.x), 1.5f + 1e-5f);
                EXPECT_LE(std::fabs(v.z), 1.5f + 1e-5f);
                // Continuous across cells: a function of the position alone.
                EXPECT_NEAR(v.u, 3 * (2 * v.x / across + 0.5f), 1e-5) << v.x;
                EXPECT_NEAR(v.v, 3 * (2 * v.z / across + 0.5f), 1e-5) << v.z;
                if (std::fabs(v.x + 1.5f) < 1e-5f && std::fabs(v.z + 1.5f) < 1e-5f) {
                    sawLow = true;
                    EXPECT_NEAR(v.u, c.lowCorner, 1e-5);
                    EXPECT_NEAR(v.v, c.lowCorner, 1e-5);
                }
                if (std::fabs(v.x + 0.5f) < 1e-5f && std::fabs(v.z + 0.5f) < 1e-5f) {
                    sawHigh = true;
                    EXPECT_NEAR(v.u, c.highCorner, 1e-5);
                }
            }
        }
        EXPECT_NEAR(area, c.expectedCells, 1e-4) << "cells " << c.cells;
        EXPECT_TRUE(sawLow && sawHigh) << "cells " << c.cells;
    }
}

TEST(WaterDisc, FewerThanTwoCellsDrawNothing) {
    for (int cells : {1, 0, -3}) {
        const Feedback feedback = captureFeedback([&] { drawWaterDisc(1.0f, cells, 0.5f, 2); });
        EXPECT_TRUE(feedback.polygons.empty()) << cells;
    }
    // The normal is still set.
    glNormal3f(1, 0, 0);
    drawWaterDisc(1.0f, 1, 0.5f, 2);
    GLfloat normal[3];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_EQ(normal[1], 1.0f);
}

namespace {

// A texture whose left half (u < 0.5) is blue and right half green; it
// repeats, as a new texture does.
GLuint stripeTexture() {
    const unsigned char texels[] = {0, 0, 255, 0, 255, 0};
    return makeTestTexture(GL_RGB, 2, 1, texels, GL_NEAREST);
}

constexpr float kFloorPixelsPerUnit = 5.0f;  // 110 units fit across

std::array<int, 3> floorPixel(float x, float z) {
    return readPixel(static_cast<int>(400 + kFloorPixelsPerUnit * x),
                     static_cast<int>(300 + kFloorPixelsPerUnit * z));
}

}  // namespace

TEST(GroundPlane, TextureRepeatsAndBorderFadesOut) {
    const GLuint texture = stripeTexture();
    plainState();
    lookDownInPixels(kFloorPixelsPerUnit, 400, 300);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawGroundPlane(40, 10, texture, 10, 2);
    glDisable(GL_BLEND);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[3], 1.0f);

    // Centre: u = 10 (40 - x) / 80, one repeat every 8 units, full strength.
    struct Sample {
        float x, z;
        int blue, green;
    } samples[] = {
        {39.1f, 0, 255, 0},
        {35.1f, 0, 0, 255},
        {31.1f, 0, 255, 0},
        {27.1f, 0, 0, 255},
        {-0.9f, 20, 255, 0},
        // +x strip: u = 2 (50 - x) / 10, alpha falls from 1 at x = 40 to 0 at 50.
        {43.1f, 0, 176, 0},
        {45.9f, 0, 0, 104},
        {48.1f, 0, 48, 0},
        // +z strip, the same across z; along x it keeps the centre's repeat.
        {39.1f, 45.9f, 104, 0},
        {35.1f, 45.9f, 0, 104},
        // corner square: only the inner corner is opaque
        {45, 45, -1, -1},
        {51, 0, 0, 0},
        {0, -51, 0, 0},
    };
    for (const Sample& s : samples) {
        const auto p = floorPixel(s.x, s.z);
        const std::string where = std::to_string(s.x) + "," + std::to_string(s.z);
        EXPECT_EQ(p[0], 0) << where;
        if (s.blue < 0) {
            EXPECT_NEAR(p[1] + p[2], 128, 3) << where << ": half faded on the corner's diagonal";
            continue;
        }
        EXPECT_NEAR(p[2], s.blue, 3) << where;
        EXPECT_NEAR(p[1], s.green, 3) << where;
    }
    glDeleteTextures(1, &texture);
}
