// The mirror sphere: the cube maps rendered each frame and the scene that
// samples them, checked by the pixels they produce.
#include <GL/freeglut.h>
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
#include "app/show_driver.h"
#include "effects/effects.h"
#include "models/model_runs.h"
#include "models/models_state.h"
#include "platform/platform_state.h"
#include "scenes/mirror/cube_face_culling.h"
#include "scenes/mirror/environment_cube_maps.h"
#include "scenes/mirror/mirror_scene.h"
#include "support/gl_context.h"
#include "support/image_fixtures.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

using Pixel = std::array<int, 3>;

constexpr int kFace = kEnvironmentCubeMapSize;
constexpr int kTestSet = 1;  // TGA faces: lossless, so fixture colours arrive exactly
constexpr int kBackground = 60;

// Sky face a ray from the box's centre along each axis meets: +x is the
// "left" face, -x the "right" one.
struct AxisCase {
    const char* name;
    float direction[3];
    int skyFace;
};
const AxisCase kAxisCases[6] = {
    {"+x", {1, 0, 0}, kSkyLeft},    {"-x", {-1, 0, 0}, kSkyRight}, {"+y", {0, 1, 0}, kSkyTop},
    {"-y", {0, -1, 0}, kSkyBottom}, {"+z", {0, 0, 1}, kSkyFront},  {"-z", {0, 0, -1}, kSkyBack},
};

Rgb quadrantColour(int face, int quadrant) {
    return {static_cast<unsigned char>(30 + 40 * face),
            static_cast<unsigned char>(40 + 60 * quadrant),
            static_cast<unsigned char>(quadrant % 2 ? 220 : 90)};
}

// Sky textures of the test set: solid faces in the fixture colours, or faces
// split into four quadrants so that a turned or mirrored face shows.
void loadTestSky(bool quadrants) {
    ScratchDataDir scratch;
    writeTextureFixtures();
    if (quadrants) {
        for (int face = 0; face < kSkyboxFaceCount; ++face) {
            writeQuadrantImage(kSkyboxFiles[kTestSet][face], 16, quadrantColour(face, 0),
                               quadrantColour(face, 1), quadrantColour(face, 2),
                               quadrantColour(face, 3));
        }
    }
    loadSkyboxTextures();
}

void fillCubeMap(GLuint cubeMap, Rgb colour) {
    std::vector<unsigned char> texels(static_cast<size_t>(kFace) * kFace * 3);
    for (size_t i = 0; i < texels.size(); i += 3)
        std::copy(colour.begin(), colour.end(), &texels[i]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    for (GLenum target : kCubeMapFaceTargets) {
        glTexSubImage2D(target, 0, 0, 0, kFace, kFace, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    }
    forgetEnvironmentCubeMapFaces();
}

std::vector<unsigned char> readCubeMapFaces(GLuint cubeMap) {
    std::vector<unsigned char> texels(static_cast<size_t>(kFace) * kFace * 3 * 6);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    for (int face = 0; face < 6; ++face) {
        glGetTexImage(kCubeMapFaceTargets[face], 0, GL_RGB, GL_UNSIGNED_BYTE,
                      &texels[static_cast<size_t>(face) * kFace * kFace * 3]);
    }
    return texels;
}

int maxDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

// Window buffers and framebuffer objects are stored upside down to each
// other, so a pixel centre lying exactly on a triangle edge may fall to the
// other side: allow such isolated pixels, each matching a neighbour of the
// reference, and nothing else.
void expectSameFacesUpToEdgeTies(const std::vector<unsigned char>& faces,
                                 const std::vector<unsigned char>& reference,
                                 const std::string& what) {
    auto texel = [](const std::vector<unsigned char>& t, int face, int x, int y, int c) {
        return static_cast<int>(t[((static_cast<size_t>(face) * kFace + y) * kFace + x) * 3 + c]);
    };
    int differing = 0, unexplained = 0;
    for (int face = 0; face < 6; ++face) {
        for (int y = 0; y < kFace; ++y) {
            for (int x = 0; x < kFace; ++x) {
                // Exact up to rounding in place; a neighbour may differ by the
                // sky's gradient across one texel.
                auto near = [&](int rx, int ry) {
                    const int tolerance = rx == x && ry == y ? 1 : 3;
                    for (int c = 0; c < 3; ++c) {
                        if (std::abs(texel(faces, face, x, y, c) -
                                     texel(reference, face, rx, ry, c)) > tolerance)
                            return false;
                    }
                    return true;
                };
                if (near(x, y))
                    continue;
                ++differing;
                bool explained = false;
                for (int dy = -1; dy <= 1 && !explained; ++dy) {
                    for (int dx = -1; dx <= 1 && !explained; ++dx) {
                        const int rx = x + dx, ry = y + dy;
                        if (rx >= 0 && ry >= 0 && rx < kFace && ry < kFace)
                            explained = near(rx, ry);
                    }
                }
                if (!explained)
                    ++unexplained;
            }
        }
    }
    EXPECT_EQ(unexplained, 0) << what;
    EXPECT_LE(differing, 6 * kFace * kFace / 10000)
        << what << ": more than 0.01% of the texels differ";
}

int distance(const Pixel& a, const Pixel& b) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[c] - b[c]));
    return worst;
}

std::string show(const Pixel& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) +
           ")";
}

// The statue list when a test wants no statue: recorded, but empty, as it is
// in the show when the statue's model cannot be loaded.
GLuint s_noStatueList = 0;

// The state of the show at the start of a mirror-scene frame.
void prepareScene() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    setSceneGlState();
    glDisable(GL_TEXTURE_2D);
    g_world.skyboxSet = kTestSet;
    showState().cameraPitch = 0.0f;
    showState().cameraYaw = 0.0f;
    g_window.width = kTestWidth;
    g_window.height = kTestHeight;
    showState().lightPosition[0] = 0.0f;
    showState().lightPosition[1] = 2.0f;
    showState().lightPosition[2] = 2.5f;
    showState().lightGlowSize = 0.6f;
    showState().orbGlowVisible = false;
    showState().orbVisible = false;
    showState().orbAlpha = 1.0f;
    showState().flashColor[0] = showState().flashColor[1] = showState().flashColor[2] = 0.0f;
    showState().flashColor[3] = 1.0f;
    if (s_noStatueList == 0) {
        s_noStatueList = recordDisplayList([] {});
    }
    sceneModels().elfList = s_noStatueList;
    resetTestView();
}

class EnvironmentCubeMaps : public testing::Test {
  protected:
    void SetUp() override {
        createEnvironmentCubeMaps();
        createGlowTexture();
        while (glGetError() != GL_NO_ERROR) {
        }  // errors other tests left behind are not ours
        prepareScene();
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "no GL error along the way";
        prepareScene();
        glClearColor(0, 0, 0, 0.5f);
    }
};

// Colour of the cube map in eye direction d: a tiny quad whose texture
// coordinate is d everywhere, read back at its centre.
Pixel sampleCubeMap(GLuint cubeMap, const float* d) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, kTestWidth, 0, kTestHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord3fv(d);
    glVertex2i(395, 295);
    glVertex2i(405, 295);
    glVertex2i(405, 305);
    glVertex2i(395, 305);
    glEnd();
    glDisable(GL_TEXTURE_CUBE_MAP);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return readPixel(400, 300);
}

// What the eye sees of the sky straight along eye direction d under the
// camera rotation: the centre pixel of a narrow view.
Pixel lookAtSky(const float* d) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(5.0, 1.0, 0.1, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const bool vertical = std::fabs(d[1]) > 0.9f;
    gluLookAt(0, 0, 0, d[0], d[1], d[2], 0, vertical ? 0 : 1, vertical ? 1 : 0);
    glRotatef(showState().cameraPitch, 1, 0, 0);
    glRotatef(showState().cameraYaw, 0, 1, 0);
    drawSkybox(0, 0, 0, 500, 500, 500, g_world.skyboxSet);
    resetTestView();
    return readPixel(400, 300);
}

}  // namespace

// With only the sky around, each face of both cube maps holds the sky face
// that lies in its direction.
TEST_F(EnvironmentCubeMaps, EachAxisSamplesTheSkyFaceInThatDirection) {
    loadTestSky(false);
    fillCubeMap(g_textures.environmentCubeMaps[0], {0, 0, 0});
    fillCubeMap(g_textures.environmentCubeMaps[1], {0, 0, 0});
    renderEnvironmentCubeMaps(showState());
    for (int map = 0; map < 2; ++map) {
        for (const AxisCase& axis : kAxisCases) {
            const Rgb fixture = skyboxFixtureColour(kTestSet, axis.skyFace);
            const Pixel expected = {fixture[0], fixture[1], fixture[2]};
            const Pixel seen = sampleCubeMap(g_textures.environmentCubeMaps[map], axis.direction);
            EXPECT_LE(distance(seen, expected), 2)
                << "cube map " << map << " toward " << axis.name << ": " << show(seen)
                << " instead of " << show(expected);
        }
    }
}

// Off the axes, with four-coloured sky faces and a turned camera, sampling
// the cube map in any eye direction gives what the eye sees looking that way:
// a face turned, mirrored or taken from the wrong direction shows as a
// different quadrant. Faces fixed to the world are sampled as the frame's
// texture matrix turns the eye's direction: back by the camera's rotation.
TEST_F(EnvironmentCubeMaps, OffAxisDirectionsMatchTheViewUnderTheCameraRotation) {
    loadTestSky(true);
    struct Rotation {
        float pitch, yaw;
        bool worldSpace;
    } rotations[] = {{0, 0, false},   {-30, 60, false}, {25, -140, false},
                     {-30, 60, true}, {25, -140, true}, {80, 10, true}};
    for (const Rotation& rotation : rotations) {
        showState().cameraPitch = rotation.pitch;
        showState().cameraYaw = rotation.yaw;
        g_fastPaths.worldSpaceCubeMaps = rotation.worldSpace;
        renderEnvironmentCubeMaps(showState());
        ASSERT_EQ(environmentCubeMapsInWorldSpace(), rotation.worldSpace);
        double turn[16];
        cameraRotation(rotation.pitch, rotation.yaw, turn);
        for (const AxisCase& axis : kAxisCases) {
            for (int quadrant = 0; quadrant < 4; ++quadrant) {
                // Half-way toward the corners of the face around this axis.
                const int major = axis.direction[0] != 0 ? 0 : axis.direction[1] != 0 ? 1 : 2;
                float d[3] = {axis.direction[0], axis.direction[1], axis.direction[2]};
                d[(major + 1) % 3] = quadrant % 2 ? 0.5f : -0.5f;
                d[(major + 2) % 3] = quadrant / 2 ? 0.5f : -0.5f;
                const Pixel expected = lookAtSky(d);
                float lookup[3] = {d[0], d[1], d[2]};
                if (rotation.worldSpace) {
                    // The transpose of the camera's rotation times d.
                    for (int r = 0; r < 3; ++r)
                        lookup[r] = static_cast<float>(turn[r * 4] * d[0] + turn[r * 4 + 1] * d[1] +
                                                       turn[r * 4 + 2] * d[2]);
                }
                const Pixel seen = sampleCubeMap(g_textures.environmentCubeMaps[0], lookup);
                EXPECT_LE(distance(seen, expected), 4)
                    << (rotation.worldSpace ? "world space, " : "") << "pitch " << rotation.pitch
                    << " yaw " << rotation.yaw << ", toward " << d[0] << " " << d[1] << " " << d[2]
                    << ": " << show(seen) << " instead of " << show(expected);
            }
        }
    }
    g_fastPaths.worldSpaceCubeMaps = true;
}

// Faces fixed to the world hold what is around the statue and the orb, with
// the statue reflected in the orb's faces and the orb on the statue's as the
// world places them: nothing in them follows the camera. Drawn whole under
// any turn of the camera they are the same texel for texel; the eye-space
// faces change.
TEST_F(EnvironmentCubeMaps, WorldSpaceFacesDoNotFollowTheCamera) {
    loadTestSky(true);
    const GLuint sphere = recordDisplayList([] { glutSolidSphere(1.0, 48, 48); });
    sceneModels().elfList = sphere;
    showState().lightPosition[0] = 0.3f;
    showState().lightPosition[1] = 2.0f;
    showState().lightPosition[2] = 2.5f;
    showState().orbVisible = true;
    showState().orbGlowVisible = true;
    struct Turn {
        float pitch, yaw;
    } turns[] = {{0, 0}, {0, 90}, {-30, 60}, {90, -90}, {25, -140}};
    std::vector<unsigned char> first[2][2];  // [world space][map]
    for (const Turn& turn : turns) {
        showState().cameraPitch = turn.pitch;
        showState().cameraYaw = turn.yaw;
        for (const bool worldSpace : {false, true}) {
            g_fastPaths.worldSpaceCubeMaps = worldSpace;
            // Both maps from the same start, two rounds (the orb's faces of
            // the round before are sampled on the statue).
            fillCubeMap(g_textures.environmentCubeMaps[0], {0, 0, 0});
            fillCubeMap(g_textures.environmentCubeMaps[1], {0, 0, 0});
            renderEnvironmentCubeMaps(showState());
            renderEnvironmentCubeMaps(showState());
            ASSERT_EQ(environmentCubeMapsInWorldSpace(), worldSpace);
            for (int map = 0; map < 2; ++map) {
                const auto faces = readCubeMapFaces(g_textures.environmentCubeMaps[map]);
                if (first[worldSpace][map].empty()) {
                    first[worldSpace][map] = faces;
                    continue;
                }
                const bool same = faces == first[worldSpace][map];
                EXPECT_EQ(same, worldSpace)
                    << (worldSpace ? "world" : "eye") << " space, map " << map << ", pitch "
                    << turn.pitch << " yaw " << turn.yaw;
            }
        }
    }
    g_fastPaths.worldSpaceCubeMaps = true;
    forgetEnvironmentCubeMapFaces();
    glDeleteLists(sphere, 1);
    sceneModels().elfList = 0;
}

// Afterwards the frame's projection, viewport and modelview are back, and the
// depth test, depth writes and lighting are on.
TEST_F(EnvironmentCubeMaps, LeavesTheFrameProjectionForAnyWindowSize) {
    loadTestSky(false);
    struct Case {
        int width, height;
        double aspect;
    } cases[] = {{800, 600, 800.0 / 600.0}, {640, 0, 640.0}, {300, 200, 1.5}};
    for (const Case& c : cases) {
        g_window.width = c.width;
        g_window.height = c.height;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, c.aspect, 0.7, 1000.0);
        GLfloat expected[16];
        glGetFloatv(GL_PROJECTION_MATRIX, expected);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(1, 2, 3);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);

        renderEnvironmentCubeMaps(showState());

        GLfloat projection[16], modelview[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(projection[i], expected[i])
                << c.width << "x" << c.height << " [" << i << "]";
            EXPECT_FLOAT_EQ(modelview[i], i % 5 == 0 ? 1.0f : 0.0f) << "modelview [" << i << "]";
        }
        GLint viewport[4], mode = 0;
        GLboolean depthMask = GL_FALSE;
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(depthMask);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), g_world.useLighting ? GL_TRUE : GL_FALSE);
    }
}

// The faces come out the same whether drawn in the window or off-screen, and
// a window smaller than a face still fills the whole face.
TEST_F(EnvironmentCubeMaps, OffscreenAndWindowGiveTheSameFacesAndSmallWindowsFillThem) {
    ASSERT_TRUE(cubeMapOffscreenAvailable());
    loadTestSky(true);
    showState().cameraPitch = -30.0f;
    showState().cameraYaw = 60.0f;
    const GLuint statue = recordDisplayList([] { glutSolidTeapot(0.8); });
    sceneModels().elfList = statue;
    showState().orbVisible = true;
    showState().orbGlowVisible = true;

    CubeMapPassOptions window;
    window.surface = CubeMapSurface::kWindow;
    fillCubeMap(g_textures.environmentCubeMaps[1], {200, 0, 200});
    renderEnvironmentCubeMaps(showState(), window);
    const auto windowStatue = readCubeMapFaces(g_textures.environmentCubeMaps[0]);
    const auto windowOrb = readCubeMapFaces(g_textures.environmentCubeMaps[1]);

    CubeMapPassOptions offscreen;
    offscreen.surface = CubeMapSurface::kOffscreen;
    for (int size : {800, 100}) {
        g_window.width = size;
        g_window.height = size * 3 / 4;
        fillCubeMap(g_textures.environmentCubeMaps[0], {0, 0, 0});
        fillCubeMap(g_textures.environmentCubeMaps[1], {200, 0, 200});
        renderEnvironmentCubeMaps(showState(), offscreen);
        expectSameFacesUpToEdgeTies(readCubeMapFaces(g_textures.environmentCubeMaps[0]),
                                    windowStatue,
                                    "view from the statue, window " + std::to_string(size));
        expectSameFacesUpToEdgeTies(readCubeMapFaces(g_textures.environmentCubeMaps[1]), windowOrb,
                                    "view from the orb, window " + std::to_string(size));
    }
    glDeleteLists(statue, 1);
}

// Where only the window can serve, a window smaller than a face gives what it
// has: the face is renewed inside the window's size and keeps its old texels
// beyond, rather than reading outside the window.
TEST_F(EnvironmentCubeMaps, WindowSurfaceNeverCopiesBeyondASmallWindow) {
    loadTestSky(false);
    CubeMapPassOptions window;
    window.surface = CubeMapSurface::kWindow;
    g_window.width = 300;
    g_window.height = 200;
    fillCubeMap(g_textures.environmentCubeMaps[0], {7, 7, 7});
    renderEnvironmentCubeMaps(showState(), window);
    const auto faces = readCubeMapFaces(g_textures.environmentCubeMaps[0]);
    const Rgb left = skyboxFixtureColour(kTestSet, kSkyLeft);  // face +x
    auto texel = [&](int x, int y) {
        const size_t at = (static_cast<size_t>(y) * kFace + x) * 3;
        return Pixel{faces[at], faces[at + 1], faces[at + 2]};
    };
    EXPECT_LE(distance(texel(150, 100), {left[0], left[1], left[2]}), 2) << "inside the window";
    EXPECT_EQ(distance(texel(400, 100), {7, 7, 7}), 0) << "right of the window";
    EXPECT_EQ(distance(texel(150, 400), {7, 7, 7}), 0) << "above the window";
}

namespace {

// A statue for the tests: a teapot at the origin, drawn through a list as the
// show draws its statue.
class TestStatue {
  public:
    explicit TestStatue(double size) : list_(recordDisplayList([size] { glutSolidTeapot(size); })) {
        sceneModels().elfList = list_;
    }
    ~TestStatue() {
        sceneModels().elfList = s_noStatueList;
        glDeleteLists(list_, 1);
    }

  private:
    GLuint list_;
};

// The main view of the statue from in front, as a frame draws it: sky box
// under the rotation, then the scene translated and pass 2.
void drawFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glRotatef(showState().cameraPitch, 1, 0, 0);
    glRotatef(showState().cameraYaw, 0, 1, 0);
    drawSkybox(0, 0, 0, 500, 500, 500, g_world.skyboxSet);
    glTranslatef(0.0f, -1.0f, -7.0f);
    drawMirrorScene(showState(), MirrorPass::kFrame);
}

std::vector<unsigned char> readMipmapLevel(GLuint cubeMap, int level) {
    const int size = kFace >> level;
    std::vector<unsigned char> texels(static_cast<size_t>(size) * size * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_Z, level, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

}  // namespace

// The cube maps are minified with GL_LINEAR, which never reads the mipmap
// chain: leaving the chain alone gives the same faces and the same frame as
// rebuilding it on every copy.
TEST_F(EnvironmentCubeMaps, UnsampledMipmapsChangeNoPixelWhenLeftAlone) {
    loadTestSky(true);
    TestStatue statue(0.8);
    showState().orbVisible = true;
    showState().orbGlowVisible = true;
    showState().orbAlpha = 0.7f;
    showState().cameraPitch = -10.0f;
    showState().cameraYaw = 30.0f;

    std::vector<unsigned char> faces[2][2], frame[2];
    const CubeMapMipmaps policies[2] = {CubeMapMipmaps::kAlways, CubeMapMipmaps::kWhenSampled};
    for (int p = 0; p < 2; ++p) {
        CubeMapPassOptions options;
        options.mipmaps = policies[p];
        fillCubeMap(g_textures.environmentCubeMaps[1], {90, 90, 90});
        renderEnvironmentCubeMaps(showState(),
                                  options);  // two rounds: the orb sees this pass's statue
        renderEnvironmentCubeMaps(showState(), options);
        for (int map = 0; map < 2; ++map)
            faces[p][map] = readCubeMapFaces(g_textures.environmentCubeMaps[map]);
        drawFrame();
        frame[p] = readBackBuffer();
    }
    EXPECT_EQ(maxDifference(faces[0][0], faces[1][0]), 0);
    EXPECT_EQ(maxDifference(faces[0][1], faces[1][1]), 0);
    EXPECT_EQ(maxDifference(frame[0], frame[1]), 0);
    saveBackBufferPng("mirror_sphere_test_frame.png");
}

// Were the filter ever to read mipmaps, the chain is rebuilt, and the cube
// maps keep their own mipmap setting either way.
TEST_F(EnvironmentCubeMaps, SampledMipmapsAreRebuiltAndTheSettingIsKept) {
    loadTestSky(false);
    for (GLenum filter : {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR}) {
        for (GLuint cubeMap : g_textures.environmentCubeMaps) {
            glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, filter);
        }
        fillCubeMap(g_textures.environmentCubeMaps[0], {0, 0, 0});  // level 1 becomes black as well
        renderEnvironmentCubeMaps(showState());
        const auto level1 = readMipmapLevel(g_textures.environmentCubeMaps[0], 1);
        const size_t centre = (static_cast<size_t>(kFace / 4) * (kFace / 2) + kFace / 4) * 3;
        const Rgb front = skyboxFixtureColour(kTestSet, kSkyFront);
        const bool rebuilt = std::abs(level1[centre] - front[0]) <= 2 &&
                             std::abs(level1[centre + 1] - front[1]) <= 2 &&
                             std::abs(level1[centre + 2] - front[2]) <= 2;
        EXPECT_EQ(rebuilt, filter != GL_LINEAR) << "min filter " << filter;
        GLint generate = GL_FALSE;
        glBindTexture(GL_TEXTURE_CUBE_MAP, g_textures.environmentCubeMaps[0]);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP, &generate);
        EXPECT_EQ(generate, GL_TRUE);
    }
    for (GLuint cubeMap : g_textures.environmentCubeMaps) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
}

namespace {

constexpr Rgb kStatueMapColour = {200, 40, 40};
constexpr Rgb kOrbMapColour = {40, 40, 200};

class MirrorSphereScene : public EnvironmentCubeMaps {
  protected:
    void SetUp() override {
        EnvironmentCubeMaps::SetUp();
        fillCubeMap(g_textures.environmentCubeMaps[0], kStatueMapColour);
        fillCubeMap(g_textures.environmentCubeMaps[1], kOrbMapColour);
        showState().lightGlowSize = 2.0f;
        const float grey = kBackground / 255.0f;
        glClearColor(grey, grey, grey, 1.0f);
    }

    // Pass `pass` over a grey background under the test camera.
    std::vector<unsigned char> drawPass(MirrorPass pass) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        placeCamera();
        drawMirrorScene(showState(), pass);
        return readBackBuffer();
    }

    static void placeCamera() {
        glLoadIdentity();
        glTranslatef(0.0f, -1.0f, -7.0f);
    }

    // Window position of a scene point under the test camera.
    static std::array<int, 2> project(float x, float y, float z) {
        placeCamera();
        GLdouble modelview[16], projection[16], wx, wy, wz;
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
        return {static_cast<int>(wx), static_cast<int>(wy)};
    }
};

Pixel pixelAt(const std::vector<unsigned char>& frame, std::array<int, 2> at) {
    const size_t i = (static_cast<size_t>(at[1]) * kTestWidth + at[0]) * 3;
    return {frame[i], frame[i + 1], frame[i + 2]};
}

const Pixel kGrey = {kBackground, kBackground, kBackground};
const Pixel kStatueColour = {kStatueMapColour[0], kStatueMapColour[1], kStatueMapColour[2]};
const Pixel kOrbColour = {kOrbMapColour[0], kOrbMapColour[1], kOrbMapColour[2]};

}  // namespace

// Seen from the statue only the orb and its glow are drawn, seen from the orb
// only the statue, and the final view draws all three.
TEST_F(MirrorSphereScene, EachPassDrawsOnlyItsObjects) {
    TestStatue statue(0.8);
    showState().orbVisible = true;
    showState().orbGlowVisible = true;
    const auto statueAt = project(0.0f, 0.2f, 0.0f);
    const auto orbAt = project(showState().lightPosition[0], showState().lightPosition[1],
                               showState().lightPosition[2]);
    const auto glowAt = project(showState().lightPosition[0] + 0.45f, showState().lightPosition[1],
                                showState().lightPosition[2]);
    struct Case {
        MirrorPass pass;
        bool statue, orb, glow;
    } cases[] = {{MirrorPass::kFromStatue, false, true, true},
                 {MirrorPass::kFromOrb, true, false, false},
                 {MirrorPass::kFrame, true, true, true}};
    for (const Case& c : cases) {
        const auto frame = drawPass(c.pass);
        const Pixel atStatue = pixelAt(frame, statueAt);
        const Pixel atOrb = pixelAt(frame, orbAt);
        const Pixel atGlow = pixelAt(frame, glowAt);
        EXPECT_LE(distance(atStatue, c.statue ? kStatueColour : kGrey), 2)
            << "pass " << static_cast<int>(c.pass) << " statue " << show(atStatue);
        EXPECT_LE(distance(atOrb, c.orb ? kOrbColour : kGrey), 2)
            << "pass " << static_cast<int>(c.pass) << " orb " << show(atOrb);
        if (c.glow) {
            EXPECT_GT(atGlow[0], kBackground + 60)
                << "pass " << static_cast<int>(c.pass) << " glow " << show(atGlow);
        } else {
            EXPECT_LE(distance(atGlow, kGrey), 0)
                << "pass " << static_cast<int>(c.pass) << " glow " << show(atGlow);
        }
        if (c.pass == MirrorPass::kFrame)
            saveBackBufferPng("mirror_sphere_pass2.png");
    }
}

// The orb's opacity is showState().orbAlpha: at 0 the picture is the one without the
// orb, at 0.5 the orb is half over the background.
TEST_F(MirrorSphereScene, OrbOpacityFollowsTheAlpha) {
    TestStatue statue(0.8);
    const auto orbAt = project(showState().lightPosition[0], showState().lightPosition[1],
                               showState().lightPosition[2]);
    showState().orbVisible = false;
    const auto withoutOrb = drawPass(MirrorPass::kFrame);
    showState().orbVisible = true;
    showState().orbAlpha = 0.0f;
    EXPECT_EQ(maxDifference(drawPass(MirrorPass::kFrame), withoutOrb), 0);
    showState().orbAlpha = 0.5f;
    const Pixel half = pixelAt(drawPass(MirrorPass::kFrame), orbAt);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(half[c], (kBackground + kOrbMapColour[c]) / 2.0, 2) << "channel " << c;
    }
}

// The final pass adds the flash colour to every pixel; black adds nothing.
TEST_F(MirrorSphereScene, FlashAddsItsColourAndBlackAddsNothing) {
    TestStatue statue(0.8);
    showState().orbVisible = true;
    showState().orbGlowVisible = true;
    const auto unflashed = drawPass(MirrorPass::kFrame);
    struct Case {
        float level;
        int added;
    } cases[] = {{0.0f, 0}, {0.2f, 51}};
    for (const Case& c : cases) {
        showState().flashColor[0] = showState().flashColor[1] = showState().flashColor[2] = c.level;
        const auto flashed = drawPass(MirrorPass::kFrame);
        int worst = 0;
        for (size_t i = 0; i < flashed.size(); ++i) {
            const int expected = std::min(255, unflashed[i] + c.added);
            worst = std::max(worst, std::abs(flashed[i] - expected));
        }
        EXPECT_LE(worst, 1) << "flash " << c.level;
    }
}

// Once the orb is visible the statue shows it on the side that faces the orb:
// the statue's view is rendered with the orb in it (the orb itself mirroring
// last frame's white view from the orb) and the statue samples that view.
TEST_F(MirrorSphereScene, StatueReflectsTheOrbOnItsOrbSide) {
    loadTestSky(false);
    const GLuint sphere = recordDisplayList([] { glutSolidSphere(1.0, 48, 48); });
    sceneModels().elfList = sphere;
    const auto centre = project(0, 0, 0);
    const auto top = project(0, 1, 0);
    const int radius = top[1] - centre[1];

    struct Counts {
        int white = 0, upper = 0, outside = 0;
    };
    auto whiteOnStatue = [&](bool orbVisible) {
        showState().orbVisible = orbVisible;
        fillCubeMap(g_textures.environmentCubeMaps[1], {255, 255, 255});
        renderEnvironmentCubeMaps(showState());
        drawFrame();
        const auto frame = readBackBuffer();
        Counts counts;
        for (int y = 0; y < kTestHeight; ++y) {
            for (int x = 0; x < kTestWidth; ++x) {
                const Pixel p = pixelAt(frame, {x, y});
                if (p[0] < 235 || p[1] < 235 || p[2] < 235)
                    continue;
                ++counts.white;
                const int dx = x - centre[0], dy = y - centre[1];
                if (dx * dx + dy * dy > radius * radius)
                    ++counts.outside;
                if (dy > 0)
                    ++counts.upper;
            }
        }
        return counts;
    };
    showState().cameraPitch = 0.0f;
    showState().cameraYaw = 0.0f;
    const Counts hidden = whiteOnStatue(false);
    const Counts shown = whiteOnStatue(true);
    saveBackBufferPng("mirror_sphere_statue_reflects_orb.png");
    EXPECT_EQ(hidden.white, 0);
    EXPECT_GT(shown.white, 20) << "the orb's reflection on the statue";
    EXPECT_EQ(shown.outside, 0) << "white only on the statue";
    EXPECT_EQ(shown.upper, shown.white) << "on the side toward the orb";
    sceneModels().elfList = s_noStatueList;
    glDeleteLists(sphere, 1);
}

// The frame renews the cube maps before it clears only when it starts in the
// mirror scene, and draws the scene's final view there.
TEST_F(MirrorSphereScene, FrameRenewsTheCubeMapsOnlyInTheMirrorScene) {
    loadTestSky(false);
    showDirector().reset();  // the script stays put: the start gate is closed
    showState().showStarted = false;
    g_frameTiming.showStartTime = -0.1;
    g_frameTiming.currentTime = g_frameTiming.previousTime = 0.0;
    TestStatue statue(0.8);
    showState().cameraDistance = 0.0f;
    showState().cameraX = 0.0f;
    showState().cameraY = -1.0f;
    showState().cameraZ = -7.0f;
    showState().fadeEnabled = false;
    showState().motionBlur = false;
    // The island's lists, recorded empty: only whether the cube maps are
    // renewed matters here.
    for (GLuint* list :
         {&g_world.terrainList, &sceneModels().palmList, &sceneModels().rockGrassList})
        *list = s_noStatueList;
    const auto statueAt = project(0.0f, 0.2f, 0.0f);
    struct Case {
        SceneId sceneMode;
        bool renewed;
    } cases[] = {{SceneId::kMirror, true}, {SceneId::kIsland, false}, {SceneId::kNone, false}};
    for (const Case& c : cases) {
        fillCubeMap(g_textures.environmentCubeMaps[0], {0, 0, 0});
        showState().sceneMode = c.sceneMode;
        onDisplay();
        const float down[3] = {0, -1, 0};
        const Pixel below = sampleCubeMap(g_textures.environmentCubeMaps[0], down);
        const Rgb bottom = skyboxFixtureColour(kSkyboxSetCount - 1, kSkyBottom);
        const Pixel expected = c.renewed ? Pixel{bottom[0], bottom[1], bottom[2]} : Pixel{0, 0, 0};
        EXPECT_LE(distance(below, expected), 2)
            << "scene " << static_cast<int>(c.sceneMode) << ": " << show(below);

        std::vector<unsigned char> front(static_cast<size_t>(kTestWidth) * kTestHeight * 3);
        readLastFrame(kTestWidth, kTestHeight, front.data());
        // The statue mirrors the renewed view from its place: sky colours.
        const Pixel atStatue = pixelAt(front, statueAt);
        const Rgb sky = skyboxFixtureColour(c.sceneMode == SceneId::kIsland ? 1 : 2, kSkyBack);
        if (c.sceneMode == SceneId::kMirror) {
            EXPECT_GT(distance(atStatue, {sky[0], sky[1], sky[2]}), 40)
                << "the statue stands in front of the sky: " << show(atStatue);
        } else {
            EXPECT_LE(distance(atStatue, {sky[0], sky[1], sky[2]}), 2)
                << "scene " << static_cast<int>(c.sceneMode)
                << " draws no statue: " << show(atStatue);
        }
    }
    for (GLuint* list :
         {&g_world.terrainList, &sceneModels().palmList, &sceneModels().rockGrassList})
        *list = 0;
    showState().sceneMode = SceneId::kGarden;
    showState().fadeEnabled = true;
}
