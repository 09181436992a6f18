// The generated sky-box faces, drawn by the show's own sky box from the
// origin: looking toward every edge and corner of the cube, the colour step
// across a face edge is no larger than the step between neighbouring pixels
// inside the faces.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/gl_context.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

constexpr double kHalf = 250.0;  // the show draws the box 500 units wide

struct Vec {
    double x, y, z;
};

// Loads the generated sets through the show's loader, from the build's Data/.
// Every test loads them anew: the names of sets loaded by an earlier test may
// have been given other faces since.
void loadGeneratedSkyboxes() {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(FOUNTAIN_GENERATED_DATA_PARENT), 0);
    loadSkyboxTextures();
    ASSERT_EQ(chdir(previous), 0);
}

void lookToward(Vec d) {
    resetTestView();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 0, d.x, d.y, d.z, 0, 1, 0);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
}

struct SeamMeasure {
    double across = 0;  // mean colour step across the edge
    double inside = 0;  // mean colour step over the same distance within the faces
    int samples = 0;
};

class Frame {
  public:
    Frame() : rgb_(readBackBuffer()) {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview_);
        glGetDoublev(GL_PROJECTION_MATRIX, projection_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
    }

    bool project(Vec p, double* x, double* y) const {
        double z = 0;
        if (!gluProject(p.x, p.y, p.z, modelview_, projection_, viewport_, x, y, &z))
            return false;
        return z > 0 && z < 1;
    }

    bool inside(double x, double y) const {
        return x >= 2 && y >= 2 && x < kTestWidth - 3 && y < kTestHeight - 3;
    }

    std::array<double, 3> colour(double x, double y) const {
        const size_t i = (size_t(std::lround(y)) * kTestWidth + size_t(std::lround(x))) * 3;
        return {double(rgb_[i]), double(rgb_[i + 1]), double(rgb_[i + 2])};
    }

    static double step(const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
    }

    // Samples one cube edge from a to b where it is on screen.
    void measureEdge(Vec a, Vec b, SeamMeasure& m) const {
        constexpr int kPoints = 400;
        for (int i = 1; i < kPoints; ++i) {
            const double f = double(i) / kPoints, g = double(i + 1) / kPoints;
            double x0, y0, x1, y1;
            if (!project({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f}, &x0,
                         &y0) ||
                !project({a.x + (b.x - a.x) * g, a.y + (b.y - a.y) * g, a.z + (b.z - a.z) * g}, &x1,
                         &y1)) {
                continue;
            }
            const double len = std::hypot(x1 - x0, y1 - y0);
            if (len <= 1e-9)
                continue;
            const double nx = -(y1 - y0) / len, ny = (x1 - x0) / len;
            const auto at = [&](double d) { return colour(x0 + nx * d, y0 + ny * d); };
            if (!inside(x0 + nx * 5, y0 + ny * 5) || !inside(x0 - nx * 5, y0 - ny * 5))
                continue;
            m.across += step(at(-1.5), at(1.5));
            m.inside += 0.5 * (step(at(1.5), at(4.5)) + step(at(-1.5), at(-4.5)));
            ++m.samples;
        }
    }

  private:
    std::vector<unsigned char> rgb_;
    GLdouble modelview_[16], projection_[16];
    GLint viewport_[4];
};

// All twelve edges of the box.
std::vector<std::pair<Vec, Vec>> cubeEdges() {
    std::vector<std::pair<Vec, Vec>> edges;
    for (double u : {-kHalf, kHalf}) {
        for (double v : {-kHalf, kHalf}) {
            edges.push_back({{-kHalf, u, v}, {kHalf, u, v}});
            edges.push_back({{u, -kHalf, v}, {u, kHalf, v}});
            edges.push_back({{u, v, -kHalf}, {u, v, kHalf}});
        }
    }
    return edges;
}

// Directions toward every edge's middle and every corner.
std::vector<Vec> viewDirections() {
    std::vector<Vec> views;
    for (const auto& e : cubeEdges()) {
        views.push_back({(e.first.x + e.second.x) / 2, (e.first.y + e.second.y) / 2,
                         (e.first.z + e.second.z) / 2});
    }
    for (double x : {-1.0, 1.0}) {
        for (double y : {-1.0, 1.0}) {
            for (double z : {-1.0, 1.0}) views.push_back({x, y, z});
        }
    }
    return views;
}

// The worst ratio over all views: step across an edge against the step
// inside the faces, per view and edge.
struct Worst {
    double ratio = 0;
    double across = 0, inside = 0;
    int view = -1;
};

Worst measureSet(int set) {
    Worst worst;
    const std::vector<Vec> views = viewDirections();
    for (size_t v = 0; v < views.size(); ++v) {
        lookToward(views[v]);
        drawSkybox(0, 0, 0, 500, 500, 500, set);
        const Frame frame;
        for (const auto& edge : cubeEdges()) {
            SeamMeasure m;
            frame.measureEdge(edge.first, edge.second, m);
            if (m.samples < 40)
                continue;
            const double across = m.across / m.samples, inside = m.inside / m.samples;
            const double ratio = (across + 1.0) / (inside + 1.0);
            if (ratio > worst.ratio)
                worst = {ratio, across, inside, int(v)};
        }
    }
    return worst;
}

}  // namespace

class GeneratedSkyBox : public testing::TestWithParam<int> {};

TEST_P(GeneratedSkyBox, FacesMeetWithoutSeamsTowardEveryEdgeAndCorner) {
    loadGeneratedSkyboxes();
    const int set = GetParam();
    const Worst worst = measureSet(set);
    EXPECT_LT(worst.ratio, 1.6) << "set " << set << " view " << worst.view << ": step across "
                                << worst.across << ", inside " << worst.inside;

    // A picture of one corner, for looking at.
    lookToward({-1, 0.35, 1});
    drawSkybox(0, 0, 0, 500, 500, 500, set);
    saveBackBufferPng("generated_sky_box_set" + std::to_string(set) + ".png");
}

INSTANTIATE_TEST_SUITE_P(AllSets, GeneratedSkyBox, testing::Values(0, 1, 2));

TEST(GeneratedSkyBoxMeasure, SeesTheSeamOfAFaceDrawnTurnedRound) {
    loadGeneratedSkyboxes();
    // Swapping front and back shows each where the other belongs: the
    // horizon still lines up, but clouds and hills break at every edge.
    std::swap(g_textures.skyboxTextures[1][kSkyFront], g_textures.skyboxTextures[1][kSkyBack]);
    const Worst worst = measureSet(1);
    std::swap(g_textures.skyboxTextures[1][kSkyFront], g_textures.skyboxTextures[1][kSkyBack]);
    EXPECT_GT(worst.ratio, 2.0) << "step across " << worst.across << ", inside " << worst.inside;
}
