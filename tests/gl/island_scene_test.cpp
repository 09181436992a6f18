// The island passes on a small scene: flat terrain at y = 0 (the real terrain
// list of a constant height map), a box hovering above it as the palm, a
// smaller box as the never-drawn rock, and the moving point light.
#include "scenes/island/island_scene.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "models/model_runs.h"
#include "models/models.h"
#include "support/gl_context.h"
#include "support/stencil_count_compare.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

// Height 70 puts the terrain at y = -10.5 + 70 * 0.15 = 0.
constexpr unsigned char kGroundHeight = 70;

using Image = std::vector<unsigned char>;
struct Eye {
    double x, y, z;     // eye position
    double cx, cy, cz;  // looked-at point
    double ux, uy, uz;  // up
};

// A closed box of half-size 1 around the origin, wound counter-clockwise
// seen from outside, as one object.
void makeBox(SceneModel* model, float scale, Vector3 position) {
    model->data = ModelData{};
    ModelObject box;
    for (int i = 0; i < 8; ++i) {
        box.vertices.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    }
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        box.faces.push_back({{q[0], q[1], q[2]}});
        box.faces.push_back({{q[0], q[2], q[3]}});
    }
    for (const Vector3& v : box.vertices)
        box.normals.push_back({v.x / 1.7320508f, v.y / 1.7320508f, v.z / 1.7320508f});
    box.vertexCount = 8;
    box.faceCount = 12;
    model->data.objects.push_back(box);
    model->data.objectCount = 1;
    model->scale = scale;
    model->position = position;
}

void clearModel(SceneModel* model) {
    model->data = ModelData{};
    model->scale = 1.0f;
    model->position = Vector3{};
}

class IslandScene : public testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        g_window.width = kTestWidth;
        g_window.height = kTestHeight;
        resetTestView();
        glShadeModel(GL_SMOOTH);
        glClearColor(0, 0, 0, 0.5f);
        glClearStencil(0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_COLOR_MATERIAL);
        const float ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
        const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);

        // A white grass texture, so the ground shows its lighting only.
        const unsigned char white[4 * 4 * 3] = {
            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        grass_ = makeTestTexture(GL_RGB, 4, 4, white, GL_LINEAR);
        g_textures.dryGrassTexture = grass_;
        createGlowTexture();

        heightMap_.assign(kHeightMapBytes, kGroundHeight);
        g_world.heightMap = heightMap_.data();
        recordTerrainList();
        g_world.heightMap = nullptr;

        makeBox(&sceneModels().palmModel, 0.5f, {0, 3, 0});    // spans y 2.5 .. 3.5
        makeBox(&sceneModels().rockModel, 0.25f, {3, 1, -2});  // never drawn, casts all the same
        sceneModels().palmList = recordDisplayList([] { sceneModels().palmModel.draw(); });
    }

    void TearDown() override {
        glDeleteLists(g_world.terrainList, 1);
        glDeleteLists(sceneModels().palmList, 1);
        glDeleteTextures(1, &grass_);
        glDeleteTextures(1, &g_textures.glowTexture);
        g_textures.glowTexture = 0;
        clearModel(&sceneModels().palmModel);
        clearModel(&sceneModels().rockModel);
        g_textures.dryGrassTexture = 0;
        resetProgramState();
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
    }

    // Clears as a frame does, sets the eye and light 0 at the moving light.
    void beginFrame(const Eye& eye) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye.x, eye.y, eye.z, eye.cx, eye.cy, eye.cz, eye.ux, eye.uy, eye.uz);
        glLightfv(GL_LIGHT0, GL_POSITION, showState().lightPosition);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
    }

    Image landscapeOnly(const Eye& eye) {
        beginFrame(eye);
        drawLandscape();
        return readBackBuffer();
    }

    // Window position of a scene point under the current matrices.
    std::array<int, 2> project(double x, double y, double z) {
        GLdouble modelview[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble wx, wy, wz;
        gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
        return {static_cast<int>(wx), static_cast<int>(wy)};
    }

    // Where the eye ray through pixel (x, y) meets the ground y = 0: (x, z).
    std::array<double, 2> groundPointAt(int x, int y) {
        GLdouble modelview[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble nearPoint[3], farPoint[3];
        gluUnProject(x + 0.5, y + 0.5, 0, modelview, projection, viewport, &nearPoint[0],
                     &nearPoint[1], &nearPoint[2]);
        gluUnProject(x + 0.5, y + 0.5, 1, modelview, projection, viewport, &farPoint[0],
                     &farPoint[1], &farPoint[2]);
        const double t = nearPoint[1] / (nearPoint[1] - farPoint[1]);
        return {nearPoint[0] + (farPoint[0] - nearPoint[0]) * t,
                nearPoint[2] + (farPoint[2] - nearPoint[2]) * t};
    }

    static std::vector<unsigned char> readStencil() {
        std::vector<unsigned char> stencil(static_cast<size_t>(kTestWidth) * kTestHeight);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kTestWidth, kTestHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE,
                     stencil.data());
        return stencil;
    }

    static std::array<int, 3> pixelOf(const Image& image, std::array<int, 2> at) {
        const size_t i = (static_cast<size_t>(at[1]) * kTestWidth + at[0]) * 3;
        return {image[i], image[i + 1], image[i + 2]};
    }

    static void save(const std::string& name) {
        if (const char* dir = std::getenv("FOUNTAIN_TEST_FRAMES")) {
            saveBackBufferPng(std::string(dir) + "/" + name + ".png");
        }
    }

    GLuint grass_ = 0;
    std::vector<unsigned char> heightMap_;
};

// Oblique view of the whole scene, light high above the palm box.
const Eye kOverview = {6, 7, 9, 0, 0.5, 0, 0, 1, 0};

void expectHalf(std::array<int, 3> shaded, std::array<int, 3> lit, const char* where) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_GT(lit[c], 40) << where << ": the reference must not be dark";
        EXPECT_NEAR(shaded[c], lit[c] / 2, 1) << where << " channel " << c;
    }
}

}  // namespace

TEST_F(IslandScene, ShadowHalvesTheGroundAndLeavesTheRestAndTheStencilAlone) {
    showState().lightPosition[0] = 0;
    showState().lightPosition[1] = 10;
    showState().lightPosition[2] = 0;
    const Image reference = landscapeOnly(kOverview);
    beginFrame(kOverview);
    drawIslandScene(showState());
    save("island_shadow");
    const Image frame = readBackBuffer();

    // Under the palm box (shadow half-size 0.67 .. 0.77 on the ground) and
    // under the rock box at (3, 1, -2), which is never drawn.
    for (auto point : {std::array<double, 3>{0.3, 0, 0.3}, {-0.5, 0, 0.1}, {3.1, 0, -2.1}}) {
        const auto at = project(point[0], point[1], point[2]);
        expectHalf(pixelOf(frame, at), pixelOf(reference, at), "shadow");
    }
    // Lit ground, and the top of the palm box (outside every volume).
    for (auto point : {std::array<double, 3>{2, 0, 2}, {-3, 0, 2}, {1.2, 0, -0.2}, {0, 3.5, 0}}) {
        const auto at = project(point[0], point[1], point[2]);
        EXPECT_EQ(pixelOf(frame, at), pixelOf(reference, at))
            << "lit " << point[0] << "," << point[1] << "," << point[2];
    }
    for (unsigned char s : readStencil()) ASSERT_EQ(s, 0) << "every count is back to 0";

    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    GLboolean colourMask[4], depthMask;
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(colourMask[0] && colourMask[1] && colourMask[2] && colourMask[3] && depthMask);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(IslandScene, EyeInsideAVolumeSeesTheSameShadow) {
    showState().lightPosition[0] = 0;
    showState().lightPosition[1] = 10;
    showState().lightPosition[2] = 0;
    // Between the palm box and the ground, looking straight down: the eye is
    // inside the box's volume, where counting by depth pass would invert. The
    // palm's shadow is the square |x|, |z| <= 0.769 (its top corners' shadow).
    // NOTE: the eye stays off the planes through the light and the box's
    // edges: from exactly inside one, the two coincident sides on a shared
    // edge are seen edge-on and clipped by the near plane, which miscounts a
    // dotted line of pixels.
    const Eye inside = {0.1, 2, -0.05, 0.1, 0, -0.05, 0, 0, -1};
    const Image reference = landscapeOnly(inside);
    beginFrame(inside);
    drawIslandScene(showState());
    save("island_eye_in_volume");
    const Image frame = readBackBuffer();
    int shaded = 0;
    int lit = 0;
    for (int y = 0; y < kTestHeight; ++y) {
        for (int x = 0; x < kTestWidth; ++x) {
            const auto ground = groundPointAt(x, y);
            const double edge = std::max(std::abs(ground[0]), std::abs(ground[1]));
            if (edge > 0.76 && edge < 0.78)
                continue;  // the shadow's rim
            const auto now = pixelOf(frame, {x, y});
            const auto before = pixelOf(reference, {x, y});
            if (edge < 0.77) {
                ++shaded;
                for (int c = 0; c < 3; ++c) ASSERT_NEAR(now[c], before[c] / 2, 1) << x << "," << y;
            } else {
                ++lit;
                ASSERT_EQ(now, before) << x << "," << y;
            }
        }
    }
    EXPECT_GT(shaded, 100000);
    EXPECT_GT(lit, 10000);
}

TEST_F(IslandScene, LightFarAwayCastsNothingIntoTheView) {
    // Far to the side, below the palm box and just above the rock box: the
    // palm's volume rises into the sky and the rock's meets the ground only
    // beyond the terrain's edge.
    // The palm box is left out of the picture (it would shade its own far
    // side, rightly); both boxes still cast.
    showState().lightPosition[0] = -60;
    showState().lightPosition[1] = 1.5f;
    showState().lightPosition[2] = 0;
    const GLuint palmList = sceneModels().palmList;
    sceneModels().palmList = 0;
    const Image reference = landscapeOnly(kOverview);
    beginFrame(kOverview);
    drawLandscape();
    countShadowVolumes(showState());
    shadeShadowedPixels();
    sceneModels().palmList = palmList;
    EXPECT_TRUE(readBackBuffer() == reference) << "the frame differs from the landscape alone";
}

TEST_F(IslandScene, VisibleVolumesShowAsGeometryAndCountTheSame) {
    showState().lightPosition[0] = 0;
    showState().lightPosition[1] = 10;
    showState().lightPosition[2] = 0;
    std::vector<unsigned char> counts[2];
    Image frames[2];
    for (int visible = 0; visible < 2; ++visible) {
        islandShadows().showShadowVolumes = visible == 1;
        beginFrame(kOverview);
        drawLandscape();
        countShadowVolumes(showState());
        counts[visible] = readStencil();
        shadeShadowedPixels();
        drawIslandLight(showState());
        save(visible ? "island_volumes_visible" : "island_volumes_hidden");
        frames[visible] = readBackBuffer();
    }
    // The visible view draws every prism, the count alone the silhouette
    // sides: the same counts, bar lone pixels one apart.
    const StencilCountDifference d = compareStencilCounts(counts[0], counts[1], {}, {});
    EXPECT_LE(d.pixels, kMaxLoneCountPixels) << "showing the volumes must not change the counts";
    EXPECT_EQ(d.notOneApart, 0);
    EXPECT_EQ(d.notAlone, 0);
    int counted = 0;
    for (unsigned char c : counts[0]) counted += c != 0;
    EXPECT_GT(counted, 1000);

    // The volumes show between the boxes and their shadows, nowhere else:
    // within the screen bounds of each box's corners and of their shadows.
    struct Bounds {
        int x0 = kTestWidth, y0 = kTestHeight, x1 = 0, y1 = 0;
    };
    std::vector<Bounds> casters;
    for (const SceneModel* model : {&sceneModels().palmModel, &sceneModels().rockModel}) {
        Bounds b;
        for (const Vector3& v : model->data.objects[0].vertices) {
            const double x = model->scale * v.x + model->position.x;
            const double y = model->scale * v.y + model->position.y;
            const double z = model->scale * v.z + model->position.z;
            const double toGround =
                showState().lightPosition[1] / (showState().lightPosition[1] - y);
            for (double t : {0.0, toGround}) {
                const auto at =
                    project(x + (x - showState().lightPosition[0]) * t, y - y * t / toGround,
                            z + (z - showState().lightPosition[2]) * t);
                b = {std::min(b.x0, at[0] - 2), std::min(b.y0, at[1] - 2),
                     std::max(b.x1, at[0] + 2), std::max(b.y1, at[1] + 2)};
            }
        }
        casters.push_back(b);
    }
    int changed = 0;
    for (int y = 0; y < kTestHeight; ++y) {
        for (int x = 0; x < kTestWidth; ++x) {
            const size_t i = (static_cast<size_t>(y) * kTestWidth + x) * 3;
            const bool differs = frames[0][i] != frames[1][i] ||
                                 frames[0][i + 1] != frames[1][i + 1] ||
                                 frames[0][i + 2] != frames[1][i + 2];
            if (!differs)
                continue;
            ++changed;
            bool inside = false;
            for (const Bounds& b : casters) {
                inside = inside || (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1);
            }
            ASSERT_TRUE(inside) << "pixel " << x << "," << y;
        }
    }
    EXPECT_GT(changed, 1000);
}

TEST_F(IslandScene, GlowAtTheLightAndFlashAreAddedOverEverything) {
    showState().lightPosition[0] = 0;
    showState().lightPosition[1] = 6;
    showState().lightPosition[2] = 0;
    // Looking up at the light, with empty sky (cleared to black) behind it.
    const Eye up = {6, 3, 9, 0, 6, 0, 0, 1, 0};
    const Image reference = landscapeOnly(up);
    const auto light = project(0, 6, 0);
    const auto sky = std::array<int, 2>{light[0], kTestHeight - 5};
    ASSERT_EQ(pixelOf(reference, light), (std::array<int, 3>{0, 0, 0}));
    ASSERT_EQ(pixelOf(reference, sky), (std::array<int, 3>{0, 0, 0}));

    beginFrame(up);
    drawIslandScene(showState());
    const Image unflashed = readBackBuffer();
    EXPECT_GT(pixelOf(unflashed, light)[0], 200) << "the glow's bright centre";
    EXPECT_EQ(pixelOf(unflashed, sky), (std::array<int, 3>{0, 0, 0})) << "black flash adds nothing";

    const float flash[4] = {0.2f, 0.1f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i) showState().flashColor[i] = flash[i];
    beginFrame(up);
    drawIslandScene(showState());
    save("island_glow_and_flash");
    const auto flashed = pixelOf(readBackBuffer(), sky);
    EXPECT_NEAR(flashed[0], 51, 1);
    EXPECT_NEAR(flashed[1], 25, 1);
    EXPECT_EQ(flashed[2], 0);
}
