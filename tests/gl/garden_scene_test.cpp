#include "scenes/garden/garden_scene.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "models/model_runs.h"
#include "models/models.h"
#include "particles/fountains.h"
#include "support/gl_context.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

using Rgb = std::array<int, 3>;

constexpr float kLowerHeight = 1.5f, kLowerRadius = 1.75f;
constexpr float kUpperHeight = 2.32f, kUpperRadius = 0.83f;
constexpr Rgb kSky = {0, 0, 160};
constexpr Rgb kBlack = {0, 0, 0};

struct Vec {
    double x, y, z;
};

// An axis-aligned flat marker: a rectangle in the plane of `fixedAxis`.
struct Marker {
    Rgb colour;
    int fixedAxis;  // 0 x, 1 y, 2 z
    double fixed;
    double low[2], high[2];  // the other two axes, in x, y, z order

    Vec at(double a, double b) const {
        const double u = low[0] + (high[0] - low[0]) * a;
        const double v = low[1] + (high[1] - low[1]) * b;
        if (fixedAxis == 0)
            return {fixed, u, v};
        if (fixedAxis == 1)
            return {u, fixed, v};
        return {u, v, fixed};
    }
};

// Red stands above the lower pool (below the basin), green lies below both
// surfaces, yellow stands above the basin, cyan lies between the two.
const Marker kRed = {{255, 0, 0}, 2, -1.0, {-3.5, 1.6}, {3.5, 2.2}};
const Marker kGreen = {{0, 255, 0}, 1, 1.0, {-0.6, 0.2}, {0.6, 0.7}};
const Marker kYellow = {{255, 255, 0}, 2, -0.6, {-2.0, 2.5}, {2.0, 2.9}};
const Marker kCyan = {{0, 255, 255}, 1, 2.2, {-0.3, 0.2}, {0.3, 0.7}};

const Vec kEye = {0, 4, 5};

GLuint makeColourTexture(int r, int g, int b) {
    const unsigned char texel[4] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                    static_cast<unsigned char>(b), 255};
    return makeTestTexture(GL_RGBA, 1, 1, texel, GL_NEAREST);
}

void emitMarker(const Marker& m) {
    glColor3ub(m.colour[0], m.colour[1], m.colour[2]);
    glBegin(GL_QUADS);
    for (auto [a, b] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) {
        const Vec p = m.at(a, b);
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
}

// Untextured stand-in for the fountain model, drawn under whatever lighting
// the pass has (the test's lighting leaves colours as they are).
GLuint recordMarkerList(const std::vector<Marker>& markers) {
    return recordDisplayList([&] {
        glDisable(GL_TEXTURE_2D);
        for (const Marker& m : markers) emitMarker(m);
    });
}

GLuint recordEmptyList() {
    return recordDisplayList([] {});
}

// The scene's inputs replaced by small fixtures: one-colour sky and caustic
// textures (caustic frame i has red 8i + 4, so half of it reads 4i + 2), the
// marker list as the fountain, empty garden lists, jets with no particles.
class GardenSceneTest : public testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        resetTestView();
        for (int face = 0; face < kSkyboxFaceCount; ++face) {
            savedSky[face] = g_textures.skyboxTextures[0][face];
            g_textures.skyboxTextures[0][face] = makeColourTexture(kSky[0], kSky[1], kSky[2]);
        }
        for (int i = 0; i < kCausticFrameCount; ++i) {
            savedCaustics[i] = g_textures.causticTextures[i];
            g_textures.causticTextures[i] = makeColourTexture(8 * i + 4, 0, 0);
        }
        if (g_textures.glowTexture == 0)
            createGlowTexture();
        savedLists = {sceneModels().springList, sceneModels().gardenList,
                      sceneModels().lampLampList};
        sceneModels().springList = recordEmptyList();
        sceneModels().gardenList = recordEmptyList();
        sceneModels().lampLampList = recordEmptyList();
        std::swap(savedBulbs, sceneModels().lampX5LampsModel.data);
        if (g_fountains[0] == nullptr) {
            createFountains();
            madeFountains = true;
        }
        g_world.skyboxSet = 0;
        showState().causticFrame = 0.0;  // black water: the surface halves what the mirror shows

        // Light that returns every colour unchanged, so lit and unlit passes agree.
        const float none[4] = {0, 0, 0, 1}, full[4] = {1, 1, 1, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_AMBIENT, full);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, none);
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glClearColor(0, 0, 0, 1);
        glClearStencil(0);
    }

    void TearDown() override {
        for (int face = 0; face < kSkyboxFaceCount; ++face) {
            glDeleteTextures(1, &g_textures.skyboxTextures[0][face]);
            g_textures.skyboxTextures[0][face] = savedSky[face];
        }
        for (int i = 0; i < kCausticFrameCount; ++i) {
            glDeleteTextures(1, &g_textures.causticTextures[i]);
            g_textures.causticTextures[i] = savedCaustics[i];
        }
        for (GLuint list :
             {sceneModels().springList, sceneModels().gardenList, sceneModels().lampLampList})
            glDeleteLists(list, 1);
        sceneModels().springList = savedLists[0];
        sceneModels().gardenList = savedLists[1];
        sceneModels().lampLampList = savedLists[2];
        std::swap(savedBulbs, sceneModels().lampX5LampsModel.data);
        if (madeFountains) {
            for (auto& jet : g_fountains) {
                delete jet;
                jet = nullptr;
            }
        }
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glClearColor(0, 0, 0, 0.5f);
        resetProgramState();
    }

    void useMarkers(const std::vector<Marker>& markers) {
        glDeleteLists(sceneModels().springList, 1);
        sceneModels().springList = recordMarkerList(markers);
    }

    // Clears as the frame does and draws the scene from the given eye.
    void drawFrom(const Vec& eye, const Vec& centre) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 1, 0);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        drawGardenScene(showState());
        frame = readBackBuffer();
    }

    void drawScene() { drawFrom(kEye, {0, 1.5, 0}); }

    // The pixel the world point lands on, or false when outside the window.
    bool project(const Vec& p, int& x, int& y) const {
        double wx, wy, wz;
        gluProject(p.x, p.y, p.z, modelview, projection, viewport, &wx, &wy, &wz);
        x = static_cast<int>(wx);
        y = static_cast<int>(wy);
        return x >= 0 && y >= 0 && x < kTestWidth && y < kTestHeight && wz > 0 && wz < 1;
    }

    Rgb pixel(int x, int y) const {
        const size_t at = (static_cast<size_t>(y) * kTestWidth + x) * 3;
        return {frame[at], frame[at + 1], frame[at + 2]};
    }

    Rgb pixelAt(const Vec& p) const {
        int x = 0, y = 0;
        EXPECT_TRUE(project(p, x, y));
        return pixel(x, y);
    }

    std::vector<unsigned char> frame;
    GLdouble modelview[16], projection[16];
    GLint viewport[4];

  private:
    GLuint savedSky[kSkyboxFaceCount] = {};
    GLuint savedCaustics[kCausticFrameCount] = {};
    std::array<GLuint, 3> savedLists = {};
    ModelData savedBulbs;
    bool madeFountains = false;
};

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(a[c] - b[c]) > tolerance)
            return false;
    }
    return true;
}

Rgb half(const Rgb& c) {
    return {c[0] / 2, c[1] / 2, c[2] / 2};
}

// Where the line of sight to the mirror image of p crosses the pool's plane,
// as a distance from the pool's axis.
double radiusOnSurface(const Vec& mirrored, double height) {
    const double t = (kEye.y - height) / (kEye.y - mirrored.y);
    const double x = kEye.x + t * (mirrored.x - kEye.x);
    const double z = kEye.z + t * (mirrored.z - kEye.z);
    return std::sqrt(x * x + z * z);
}

testing::AssertionResult showsColour(const Rgb& got, const Rgb& want, int tolerance) {
    if (near(got, want, tolerance))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ") want (" << want[0] << ", "
           << want[1] << ", " << want[2] << ")";
}

}  // namespace

// A point at height y is mirrored to 2h - y. Marker points above a surface
// show in that pool's mirror (halved by the black water) inside its outline
// and nowhere outside it; points below a surface never show in its mirror.
TEST_F(GardenSceneTest, MirrorsShowOnlyWhatLiesAboveEachSurfaceInsideItsOutline) {
    useMarkers({kRed, kGreen, kYellow, kCyan});
    drawScene();
    saveBackBufferPng("garden_scene_mirror_markers.png");

    struct Check {
        const Marker* marker;
        float height, radius;
        bool above;
    } checks[] = {
        {&kRed, kLowerHeight, kLowerRadius, true},
        {&kYellow, kUpperHeight, kUpperRadius, true},
        {&kGreen, kLowerHeight, kLowerRadius, false},
        {&kCyan, kUpperHeight, kUpperRadius, false},
    };
    for (const Check& check : checks) {
        int inside = 0, outside = 0;
        for (double a = 0.02; a < 0.99; a += 0.04) {
            for (double b = 0.15; b < 0.9; b += 0.1) {
                Vec mirrored = check.marker->at(a, b);
                mirrored.y = 2.0 * check.height - mirrored.y;
                int x = 0, y = 0;
                if (!project(mirrored, x, y))
                    continue;
                const double r = radiusOnSurface(mirrored, check.height);
                const Rgb got = pixel(x, y);
                const Rgb reflected = half(check.marker->colour);
                if (r < check.radius - 0.08) {
                    ++inside;
                    if (check.above) {
                        EXPECT_TRUE(showsColour(got, reflected, 6))
                            << "inside at " << x << "," << y;
                    } else {
                        EXPECT_FALSE(near(got, reflected, 40))
                            << "below-surface marker mirrored at " << x << "," << y;
                    }
                } else if (r > check.radius + 0.15) {
                    ++outside;
                    EXPECT_FALSE(near(got, reflected, 40))
                        << "mirror outside outline at " << x << "," << y;
                    if (&check == &checks[0]) {
                        EXPECT_TRUE(showsColour(got, kBlack, 0))
                            << "outside lower pool at " << x << "," << y;
                    }
                }
            }
        }
        EXPECT_GT(inside, 10) << "marker " << check.marker->colour[0] << check.marker->colour[1]
                              << check.marker->colour[2] << " must land inside its pool";
        if (&check == &checks[0] || &check == &checks[1]) {
            EXPECT_GT(outside, 10) << "the red and yellow images must also reach past the outline";
        }
    }

    // Below the lower surface the green marker is covered by the mirror.
    int green = 0;
    for (size_t i = 0; i < frame.size(); i += 3) {
        green += frame[i + 1] > 100 && frame[i] < 60 && frame[i + 2] < 60;
    }
    EXPECT_EQ(green, 0);
    // Both pools show the sky where nothing is mirrored, and the marker above
    // the lower pool stays visible itself.
    EXPECT_TRUE(showsColour(pixelAt({-1.2, kLowerHeight, 0.8}), half(kSky), 3));
    EXPECT_TRUE(showsColour(pixelAt({0.6, kUpperHeight, -0.5}), half(kSky), 3));
    EXPECT_TRUE(showsColour(pixelAt(kRed.at(0.15, 0.5)), kRed.colour, 3));
}

TEST_F(GardenSceneTest, WaterUsesTheCausticFrameTruncated) {
    struct Case {
        double frame;
        int texture;
    } cases[] = {{0.0, 0}, {0.99, 0}, {7.5, 7}, {30.999, 30}, {31.0, 31}, {31.9, 31}};
    for (const Case& c : cases) {
        showState().causticFrame = c.frame;
        drawScene();
        const Rgb water = {4 * c.texture + 2, 0, kSky[2] / 2};
        EXPECT_TRUE(showsColour(pixelAt({0, kLowerHeight, 0.5}), water, 1)) << "frame " << c.frame;
        EXPECT_TRUE(showsColour(pixelAt({0, kUpperHeight, 0}), water, 1)) << "frame " << c.frame;
    }
}

// Frame B has the lamps enabled but the gate closed, or the gate open and no
// lamp enabled: both equal the plain frame. With the gate open each enabled
// lamp adds a glow at its position.
TEST_F(GardenSceneTest, LampGlowsAppearOnlyOnceTheShowHasStarted) {
    const Vec eye = {0, 3.3, 22}, centre = {0, 3.3, 12};
    drawFrom(eye, centre);
    const std::vector<unsigned char> plain = frame;

    for (bool& on : showState().lampGlowEnabled) on = true;
    showState().showStarted = false;
    drawFrom(eye, centre);
    EXPECT_EQ(frame, plain) << "lamp glows drawn before the gate opened";

    showState().showStarted = true;
    drawFrom(eye, centre);
    saveBackBufferPng("garden_scene_lamp_glows.png");
    for (int lamp = 0; lamp < kLampGlowCount; ++lamp) {
        const Vector3& p = kLampGlowPositions[lamp];
        int x = 0, y = 0;
        ASSERT_TRUE(project({p.x, p.y, p.z}, x, y));
        const size_t at = (static_cast<size_t>(y) * kTestWidth + x) * 3;
        EXPECT_GE(frame[at] - plain[at], 150) << "lamp " << lamp;
    }

    for (bool& on : showState().lampGlowEnabled) on = false;
    showState().lampGlowEnabled[0] = true;
    drawFrom(eye, centre);
    int x0, y0, x1, y1;
    ASSERT_TRUE(project({-1.4, 3.5, 14.8}, x0, y0));
    ASSERT_TRUE(project({1.4, 3.5, 14.8}, x1, y1));
    EXPECT_GE(pixel(x0, y0)[1], 150);
    const size_t at1 = (static_cast<size_t>(y1) * kTestWidth + x1) * 3;
    EXPECT_EQ(pixel(x1, y1)[1], plain[at1 + 1]) << "lamp 1 is disabled";
}

TEST_F(GardenSceneTest, FlashAndLightGlowOnlyWhenTheLightGlowIsVisible) {
    const Vec eye = {0, 3.3, 22}, centre = {0, 3.3, 12};
    showState().lightPosition[0] = 2.0f;
    showState().lightPosition[1] = 3.0f;
    showState().lightPosition[2] = 12.0f;
    showState().lightGlowSize = 1.0f;
    showState().lightGlowVisible = false;
    drawFrom(eye, centre);
    const std::vector<unsigned char> plain = frame;

    struct Case {
        bool visible;
        float flash[4];
        int added;  // to a corner pixel
    } cases[] = {
        {false, {1, 1, 1, 1}, 0},
        {false, {0.5f, 0.2f, 0.9f, 0}, 0},
        {true, {0, 0, 0, 0}, 0},
        {true, {0.2f, 0.2f, 0.2f, 1}, 51},
    };
    for (const Case& c : cases) {
        showState().lightGlowVisible = c.visible;
        for (int i = 0; i < 4; ++i) showState().flashColor[i] = c.flash[i];
        drawFrom(eye, centre);
        if (!c.visible) {
            EXPECT_EQ(frame, plain) << "flash " << c.flash[0];
            continue;
        }
        EXPECT_NEAR(pixel(5, 5)[0] - plain[(5 * kTestWidth + 5) * 3], c.added, 1);
        int x = 0, y = 0;
        ASSERT_TRUE(project({2.0, 3.0, 12.0}, x, y));
        EXPECT_GE(pixel(x, y)[2], 250) << "the light's glow";
    }
}

TEST_F(GardenSceneTest, LeavesTheStateTheFrameExpects) {
    useMarkers({kRed, kGreen});
    for (bool& on : showState().lampGlowEnabled) on = true;
    showState().showStarted = true;
    showState().lightGlowVisible = true;
    drawScene();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean colour[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE}, depth = GL_FALSE;
    glGetBooleanv(GL_COLOR_WRITEMASK, colour);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
    for (GLboolean channel : colour) EXPECT_TRUE(channel);
    EXPECT_TRUE(depth);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
