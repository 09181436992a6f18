// The cube-map pass drawn two ways in one run: every view in full, and from
// the shared skies with objects left out of the views they cannot reach. Both
// start from the same orb cube map; the twelve faces (read back texel for
// texel) and the window frame drawn with them must be identical.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "effects/effects.h"
#include "models/model_runs.h"
#include "models/models_state.h"
#include "platform/platform_state.h"
#include "scenes/mirror/environment_cube_maps.h"
#include "support/frame_compare.h"
#include "support/generated_show.h"
#include "support/gl_context.h"
#include "support/image_fixtures.h"
#include "world/world.h"
#include "world/world_state.h"

#ifdef FOUNTAIN_GENERATED_DATA_PARENT
#include "app/show_driver.h"
#include "scenes/mirror/mirror_scene.h"
#endif

namespace {

using Image = std::vector<unsigned char>;

constexpr int kFace = kEnvironmentCubeMapSize;
constexpr size_t kFaceBytes = static_cast<size_t>(kFace) * kFace * 3;
constexpr int kTestSet = 1;  // TGA faces: lossless
const float kLight0[4] = {0.0f, 15.0f, 5.0f, 1.0f};

Image readCubeMap(GLuint cubeMap) {
    Image texels(kFaceBytes * 6);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    for (int face = 0; face < 6; ++face) {
        glGetTexImage(kCubeMapFaceTargets[face], 0, GL_RGB, GL_UNSIGNED_BYTE,
                      &texels[kFaceBytes * face]);
    }
    return texels;
}

void writeCubeMap(GLuint cubeMap, const Image& texels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    for (int face = 0; face < 6; ++face) {
        glTexSubImage2D(kCubeMapFaceTargets[face], 0, 0, 0, kFace, kFace, GL_RGB, GL_UNSIGNED_BYTE,
                        &texels[kFaceBytes * face]);
    }
}

struct Pictures {
    Image statueMap, orbMap, frame;
};

// One frame's cube maps by the given method, from orbStart as last frame's
// view from the orb, and the window frame that samples them.
Pictures renderWith(CubeMapViews views, const Image& orbStart) {
    writeCubeMap(g_textures.environmentCubeMaps[1], orbStart);
    CubeMapPassOptions options;
    options.views = views;
    renderEnvironmentCubeMaps(showState(), options);
    Pictures pictures;
    pictures.statueMap = readCubeMap(g_textures.environmentCubeMaps[0]);
    pictures.orbMap = readCubeMap(g_textures.environmentCubeMaps[1]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    placeFrameCamera(g_world.skyboxSet, kLight0);
    drawMirrorScene(showState(), MirrorPass::kFrame);
    pictures.frame = readBackBuffer();
    return pictures;
}

// Counts differing bytes and names the first one, as face and texel for a
// cube map (faces == 6) or as a window pixel.
int countDifferences(const Image& a, const Image& b, int faces, std::string& first) {
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        if (differing++ == 0) {
            const size_t pixel = i / 3;
            const size_t width = faces == 6 ? kFace : kTestWidth;
            const size_t perFace = faces == 6 ? static_cast<size_t>(kFace) * kFace : a.size() / 3;
            char where[96];
            std::snprintf(where, sizeof where, "%s %zu at %zu,%zu: %d instead of %d",
                          faces == 6 ? "face" : "frame", pixel / perFace, pixel % perFace % width,
                          pixel % perFace / width, b[i], a[i]);
            first = where;
        }
    }
    return differing;
}

// Renders the state as it stands both ways and requires the same pictures.
// Returns the shared pass's pictures.
Pictures expectSameAsLiteral(const std::string& what) {
    const Image orbStart = readCubeMap(g_textures.environmentCubeMaps[1]);
    const Pictures literal = renderWith(CubeMapViews::kLiteral, orbStart);
    const Pictures shared = renderWith(CubeMapViews::kSharedSky, orbStart);
    struct Compared {
        const char* name;
        const Image& literal;
        const Image& shared;
        int faces;
    } compared[] = {{"view from the statue", literal.statueMap, shared.statueMap, 6},
                    {"view from the orb", literal.orbMap, shared.orbMap, 6},
                    {"window frame", literal.frame, shared.frame, 1}};
    for (const Compared& c : compared) {
        std::string first;
        EXPECT_EQ(countDifferences(c.literal, c.shared, c.faces, first), 0)
            << what << ", " << c.name << ": first at " << first;
    }
    return shared;
}

// True when the faces hold more than the sky alone would give: something was
// drawn in at least one view (so a case does not pass by drawing nothing).
bool differsFromSky(const Image& faces, const Image& skyOnly) {
    return faces != skyOnly;
}

// The window frame after two rounds of the pass: with the faces fixed to the
// world, drawn from a blank start (so the second round redraws only the
// objects' boxes), or with every view in full in the eye's frame.
Image frameAfterTwoRounds(bool worldSpace) {
    CubeMapPassOptions options;
    if (worldSpace) {
        options.space = CubeMapSpace::kWorld;
        forgetEnvironmentCubeMapFaces();
    } else {
        options.views = CubeMapViews::kLiteral;
    }
    renderEnvironmentCubeMaps(showState(), options);
    renderEnvironmentCubeMaps(showState(), options);
    EXPECT_EQ(environmentCubeMapsInWorldSpace(), worldSpace);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    placeFrameCamera(g_world.skyboxSet, kLight0);
    drawMirrorScene(showState(), MirrorPass::kFrame);
    return readBackBuffer();
}

int bytesMoreThanOneApart(const Image& a, const Image& b) {
    int apart = 0;
    for (size_t i = 0; i < a.size(); ++i) apart += std::abs(a[i] - b[i]) > 1;
    return apart;
}

// Pixels more than a tenth of the range apart in some channel.
int pixelsApart(const Image& a, const Image& b) {
    int apart = 0;
    for (size_t i = 0; i < a.size(); i += 3) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(a[i + c] - b[i + c]) > 25) {
                ++apart;
                break;
            }
        }
    }
    return apart;
}

}  // namespace

// Crafted scenes: a statue (a teapot or a sphere list) and the orb placed so
// that objects straddle face edges, lie just outside a face, hide behind each
// other or are switched off.
class CubeMapReuse : public testing::Test {
  protected:
    void SetUp() override {
        createEnvironmentCubeMaps();
        createGlowTexture();
        {
            ScratchDataDir scratch;
            writeTextureFixtures();
            loadSkyboxTextures();
        }
        while (glGetError() != GL_NO_ERROR) {
        }
        setSceneGlState();
        g_world.skyboxSet = kTestSet;
        g_window.width = kTestWidth;
        g_window.height = kTestHeight;
        showState().cameraDistance = 0.0f;
        showState().cameraX = 0.0f;
        showState().cameraY = -1.0f;
        showState().cameraZ = -7.0f;
        showState().flashColor[0] = showState().flashColor[1] = showState().flashColor[2] = 0.0f;
        showState().flashColor[3] = 1.0f;
        showState().orbAlpha = 0.8f;
        teapot_ = recordDisplayList([] { glutSolidTeapot(0.8); });
        ball_ = recordDisplayList([] { glutSolidSphere(1.0, 32, 32); });
        box_ = recordDisplayList([] { glutSolidCube(1.6); });
        empty_ = recordDisplayList([] {});
        resetTestView();
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "no GL error along the way";
        sceneModels().elfList = 0;
        glDeleteLists(teapot_, 1);
        glDeleteLists(ball_, 1);
        glDeleteLists(box_, 1);
        glDeleteLists(empty_, 1);
    }
    GLuint teapot_ = 0, ball_ = 0, box_ = 0, empty_ = 0;
};

TEST_F(CubeMapReuse, CraftedScenesGiveTheLiteralPictures) {
    ASSERT_TRUE(cubeMapOffscreenAvailable());
    enum Statue { kTeapot, kBall, kBox, kNone };
    struct Case {
        const char* name;
        float light[3];
        float glowSize;
        bool orb, glow;
        Statue statue;
        float pitch, yaw;
    };
    // Heights at x = 2 of orb centres 0.27 and 0.31 from the plane between
    // the +x and +y views.
    constexpr float kPokingY = 2.0f + 0.27f * 1.4142f;
    constexpr float kClearY = 2.0f + 0.31f * 1.4142f;
    const Case cases[] = {
        // Across the +x/+y edge of the view from the statue (0.02 from the
        // plane between them), poking 0.03 into the +x view, and just clear
        // of it (0.31 from the plane).
        {"orb across a face edge", {2.0f, 2.03f, 0.4f}, 0.5f, true, false, kTeapot, 0, 0},
        {"orb poking into a face", {2.0f, kPokingY, 0.0f}, 0.5f, true, false, kTeapot, 0, 0},
        {"orb just clear of a face", {2.0f, kClearY, 0.0f}, 0.5f, true, false, kTeapot, 0, 0},
        {"glow reaching into a second face", {0.2f, 3.0f, 2.6f}, 0.6f, false, true, kTeapot, 0, 0},
        {"orb and glow, turned camera", {1.2f, 2.0f, 2.5f}, 0.6f, true, true, kTeapot, -20, 35},
        {"orb behind the statue", {0.0f, 0.3f, -2.5f}, 0.4f, true, true, kTeapot, 0, 0},
        // A cube statue's edges poke 0.03 into the four side views of the
        // orb above its +z face.
        {"statue poking into faces", {0.0f, 0.0f, 1.57f}, 0.3f, false, false, kBox, 0, 0},
        {"statue across the orb's edges", {1.5f, 1.6f, 1.45f}, 0.3f, true, false, kBall, 10, -50},
        {"orb hidden, glow shown", {0.0f, 2.0f, 2.5f}, 0.6f, false, true, kBall, 0, 0},
        {"glow hidden, orb shown", {0.0f, 2.0f, 2.5f}, 0.6f, true, false, kBall, 0, 0},
        {"both hidden", {0.0f, 2.0f, 2.5f}, 0.6f, false, false, kTeapot, 0, 0},
        {"eye inside the statue", {0.2f, 0.1f, 0.3f}, 0.2f, true, false, kBall, 0, 0},
        {"no statue at all", {0.0f, 2.0f, 2.5f}, 0.6f, true, true, kNone, 25, -140},
    };
    for (const Case& c : cases) {
        showState().lightPosition[0] = c.light[0];
        showState().lightPosition[1] = c.light[1];
        showState().lightPosition[2] = c.light[2];
        showState().lightGlowSize = c.glowSize;
        showState().orbVisible = c.orb;
        showState().orbGlowVisible = c.glow;
        showState().cameraPitch = c.pitch;
        showState().cameraYaw = c.yaw;
        const GLuint statues[] = {teapot_, ball_, box_, empty_};
        sceneModels().elfList = statues[c.statue];
        // Last frame's view from the orb: one round of the pass.
        renderEnvironmentCubeMaps(showState());
        const Pictures shared = expectSameAsLiteral(c.name);
        if (std::string(c.name) == "orb behind the statue")
            saveBackBufferPng("cube_map_reuse_crafted.png");

        // Each case draws something into its cube maps, or it proves nothing.
        const bool anyFromStatue = c.orb || c.glow;
        const bool anyFromOrb = c.statue != kNone;
        showState().orbVisible = showState().orbGlowVisible = false;
        sceneModels().elfList = empty_;
        CubeMapPassOptions literal;
        literal.views = CubeMapViews::kLiteral;
        renderEnvironmentCubeMaps(showState(), literal);
        EXPECT_EQ(differsFromSky(shared.statueMap, readCubeMap(g_textures.environmentCubeMaps[0])),
                  anyFromStatue)
            << c.name << ": objects in the view from the statue";
        EXPECT_EQ(differsFromSky(shared.orbMap, readCubeMap(g_textures.environmentCubeMaps[1])),
                  anyFromOrb)
            << c.name << ": objects in the view from the orb";
    }
}

// The orb's views may end up in another texture object than the one they
// started in; whatever that object is, it samples and stores as the orb cube
// map did: its filters, wraps, level range, border and face format are kept,
// on every frame, and the two cube maps stay two.
TEST_F(CubeMapReuse, TheOrbCubeMapKeepsItsSamplingAndFormat) {
    ASSERT_TRUE(cubeMapOffscreenAvailable());
    showState().lightPosition[0] = 1.2f;
    showState().lightPosition[1] = 2.0f;
    showState().lightPosition[2] = 2.5f;
    showState().lightGlowSize = 0.6f;
    showState().orbVisible = showState().orbGlowVisible = true;
    sceneModels().elfList = teapot_;
    const float border[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Both cube maps' faces in the format given; the orb's is left bound.
    auto specifyFaces = [](GLint format) {
        for (GLuint cubeMap : g_textures.environmentCubeMaps) {
            glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
            for (GLenum target : kCubeMapFaceTargets) {
                glTexImage2D(target, 0, format, kFace, kFace, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
            }
        }
    };
    specifyFaces(GL_RGBA8);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 4);
    glTexParameterf(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LOD, 3.0f);
    glTexParameterfv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BORDER_COLOR, border);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        expectSameAsLiteral("orb cube map with its own sampling");
        renderEnvironmentCubeMaps(showState());
        ASSERT_NE(g_textures.environmentCubeMaps[0], g_textures.environmentCubeMaps[1]);
        EXPECT_TRUE(glIsTexture(g_textures.environmentCubeMaps[0]) &&
                    glIsTexture(g_textures.environmentCubeMaps[1]));
        glBindTexture(GL_TEXTURE_CUBE_MAP, g_textures.environmentCubeMaps[1]);
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &value);
        EXPECT_EQ(value, GL_NEAREST);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, &value);
        EXPECT_EQ(value, GL_NEAREST);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, &value);
        EXPECT_EQ(value, GL_CLAMP_TO_BORDER);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, &value);
        EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, &value);
        EXPECT_EQ(value, 4);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP, &value);
        EXPECT_EQ(value, GL_TRUE);
        GLfloat got[4] = {};
        glGetTexParameterfv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LOD, got);
        EXPECT_EQ(got[0], 3.0f);
        glGetTexParameterfv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BORDER_COLOR, got);
        EXPECT_TRUE(std::equal(got, got + 4, border));
        for (GLenum target : kCubeMapFaceTargets) {
            glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
            EXPECT_EQ(value, GL_RGBA8);
        }
    }
    // Back to the cube maps the other tests start from.
    specifyFaces(GL_RGB);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 1000);
    glTexParameterf(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LOD, 1000.0f);
}

// Faces fixed to the world give the frame the eye-space faces give. At
// quarter turns of the camera the world's faces are the eye's faces
// rearranged, texel for texel, so where the statue and the orb do not see
// each other in their reflections the frames agree within the driver's
// rounding (flipped edge pixels). Elsewhere the faces' texels fall otherwise
// on the sky, and the objects seen in each other's reflection are reflected
// in the world's directions rather than the eye-space faces' (see
// faceLookup): the frames agree but for at most 0.2 % of the window more than
// a tenth of the range apart.
TEST_F(CubeMapReuse, WorldSpaceFacesGiveTheEyeSpaceFrames) {
    ASSERT_TRUE(cubeMapOffscreenAvailable());
    struct Case {
        const char* name;
        float light[3];
        bool orb, glow;
        float pitch, yaw;
        bool quarterTurn;
        bool statue;
    };
    const Case cases[] = {
        {"unturned, the glow on the statue", {1.2f, 2.0f, 2.5f}, false, true, 0, 0, true, true},
        {"a quarter turn, the glow on the statue",
         {1.2f, 2.0f, 2.5f},
         false,
         true,
         0,
         90,
         true,
         true},
        {"a half turn, the orb alone", {0.0f, 0.3f, -2.5f}, true, false, 0, 180, true, false},
        {"looking down, the orb alone", {1.5f, 1.6f, 1.45f}, true, true, 90, -90, true, false},
        {"turned and tilted", {1.2f, 2.0f, 2.5f}, true, true, -20, 35, false, true},
        {"glow alone, turned", {0.2f, 3.0f, 2.6f}, false, true, 25, -140, false, true},
        {"orb across the statue's faces", {1.5f, 1.6f, 1.45f}, true, false, 10, -50, false, true},
    };
    showState().lightGlowSize = 0.6f;
    for (const Case& c : cases) {
        sceneModels().elfList = c.statue ? teapot_ : empty_;
        showState().lightPosition[0] = c.light[0];
        showState().lightPosition[1] = c.light[1];
        showState().lightPosition[2] = c.light[2];
        showState().orbVisible = c.orb;
        showState().orbGlowVisible = c.glow;
        showState().cameraPitch = c.pitch;
        showState().cameraYaw = c.yaw;
        const Image eye = frameAfterTwoRounds(false);
        const Image world = frameAfterTwoRounds(true);
        if (c.quarterTurn) {
            const FrameOutliers outliers =
                outliersBeyondOne(eye, eye, world, kTestWidth, kTestHeight);
            EXPECT_TRUE(withinDriverRounding(outliers, kTestWidth, kTestHeight))
                << c.name << ": " << outliers.pixels << " pixels off, cluster of "
                << outliers.largestCluster;
        } else {
            EXPECT_LE(pixelsApart(eye, world), kTestWidth * kTestHeight / 500) << c.name;
        }
        // The statue's faces hold the orb or its glow, or the case proves
        // nothing.
        const Image withObjects = readCubeMap(g_textures.environmentCubeMaps[0]);
        showState().orbVisible = showState().orbGlowVisible = false;
        frameAfterTwoRounds(true);
        EXPECT_NE(readCubeMap(g_textures.environmentCubeMaps[0]), withObjects) << c.name;
    }
    forgetEnvironmentCubeMapFaces();
}

// The boxes the objects were drawn in are given back to the sky when the
// objects move on: after the glow has moved across the statue's views, the
// faces are those of a pass drawn whole with the glow where it ends. (The
// glow samples no cube map, so the faces owe nothing to earlier frames.)
TEST_F(CubeMapReuse, WorldSpaceFacesLeaveNothingBehindAMovingOrb) {
    ASSERT_TRUE(cubeMapOffscreenAvailable());
    sceneModels().elfList = teapot_;
    showState().cameraPitch = -20.0f;
    showState().cameraYaw = 35.0f;
    showState().lightGlowSize = 0.6f;
    showState().orbVisible = false;
    showState().orbGlowVisible = true;
    CubeMapPassOptions world;
    world.space = CubeMapSpace::kWorld;
    forgetEnvironmentCubeMapFaces();
    const float path[][3] = {{2.0f, 2.0f, 0.4f},
                             {0.5f, 2.5f, 2.0f},
                             {-2.0f, 0.5f, 1.0f},
                             {0.0f, -2.0f, -2.0f},
                             {1.2f, 2.0f, 2.5f}};
    for (const auto& place : path) {
        std::copy(place, place + 3, showState().lightPosition);
        renderEnvironmentCubeMaps(showState(), world);
    }
    const Image statueMap = readCubeMap(g_textures.environmentCubeMaps[0]);
    const Image orbMap = readCubeMap(g_textures.environmentCubeMaps[1]);
    forgetEnvironmentCubeMapFaces();
    renderEnvironmentCubeMaps(showState(), world);
    // The sky redrawn inside a box may round a step apart from the sky drawn
    // over the whole face; a glow left behind is tens of steps brighter.
    const Image wholeStatue = readCubeMap(g_textures.environmentCubeMaps[0]);
    const Image wholeOrb = readCubeMap(g_textures.environmentCubeMaps[1]);
    EXPECT_EQ(bytesMoreThanOneApart(wholeStatue, statueMap), 0) << "view from the statue";
    EXPECT_EQ(bytesMoreThanOneApart(wholeOrb, orbMap), 0) << "view from the orb";
    showState().orbGlowVisible = false;
    renderEnvironmentCubeMaps(showState(), world);
    EXPECT_GT(bytesMoreThanOneApart(wholeStatue, readCubeMap(g_textures.environmentCubeMaps[0])), 0)
        << "the glow is in the view from the statue";
    forgetEnvironmentCubeMapFaces();
}

#ifdef FOUNTAIN_GENERATED_DATA_PARENT

// The generated show's mirror frames, each brought about by playing up to it.
TEST(CubeMapReuseShow, MirrorFramesGiveTheLiteralPictures) {
    GeneratedShow show(FOUNTAIN_GENERATED_DATA_PARENT, 1.0 / 60);
    ASSERT_TRUE(show.started());
    ASSERT_TRUE(cubeMapOffscreenAvailable());
    for (double showTime : {196.0, 204.0, 212.0, 216.0, 224.0, 236.0, 248.0, 258.0, 268.0, 277.0}) {
        runShowUntil(showTime, 0.1);
        ASSERT_EQ(showState().sceneMode, SceneId::kMirror) << "at " << showTime;
        char name[32];
        std::snprintf(name, sizeof name, "show time %.0f s", showTime);
        expectSameAsLiteral(name);
    }
    saveBackBufferPng("cube_map_reuse_show.png");
}

#endif
