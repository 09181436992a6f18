#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <string>

#include "app/program_state.h"
#include "support/gl_context.h"
#include "support/image_fixtures.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

const Rgb kTopLeft = {255, 0, 0};
const Rgb kTopRight = {0, 255, 0};
const Rgb kBottomLeft = {0, 0, 255};
const Rgb kBottomRight = {255, 255, 0};

struct Vec {
    double x, y, z;
};

// Where each file must end up, seen from the centre of the box: the face's
// direction and, for the picture to be the right way round, the world
// directions of the image's right and up.
struct FacePlacement {
    int set;
    int face;
    const char* file;
    Vec toward, right, up;
};

const FacePlacement kPlacements[] = {
    {0, kSkyFront, "Data/Skybox/sky_front.jpg", {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
    {0, kSkyBack, "Data/Skybox/sky_back.jpg", {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    {0, kSkyRight, "Data/Skybox/sky_right.jpg", {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {0, kSkyLeft, "Data/Skybox/sky_left.jpg", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {0, kSkyTop, "Data/Skybox/sky_top.jpg", {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
    {0, kSkyBottom, "Data/Skybox/sky_bottom.jpg", {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
    // The island set names its right face "lf" and its left face "rt".
    {1, kSkyFront, "Data/Skybox/grnplsntft.tga", {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
    {1, kSkyRight, "Data/Skybox/grnplsntlf.tga", {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {1, kSkyLeft, "Data/Skybox/grnplsntrt.tga", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {1, kSkyTop, "Data/Skybox/grnplsntup.tga", {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
    {2, kSkyBack, "Data/Skybox/back.jpg", {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    {2, kSkyBottom, "Data/Skybox/bottom.jpg", {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
};

class SkyBox : public ::testing::Test {
  protected:
    ScratchDataDir scratch_;

    void SetUp() override {
        resetProgramState();
        writeTextureFixtures();
        for (const FacePlacement& placement : kPlacements) {
            writeQuadrantImage(placement.file, 64, kTopLeft, kTopRight, kBottomLeft, kBottomRight);
        }
        loadSkyboxTextures();
    }
    void TearDown() override { resetTestView(); }

    // Looks from the box centre at the face through a wide lens and returns
    // the colour at the world point centre + toward*d + right*a + up*b.
    std::array<int, 3> colourSeen(const FacePlacement& p, double a, double b) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(100.0, 4.0 / 3.0, 0.7, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0, 0, 0, p.toward.x, p.toward.y, p.toward.z, p.up.x, p.up.y, p.up.z);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawSkybox(0, 0, 0, 500, 500, 500, p.set);

        const double d = 250, h = 250;
        const Vec world = {p.toward.x * d + (p.right.x * a + p.up.x * b) * h,
                           p.toward.y * d + (p.right.y * a + p.up.y * b) * h,
                           p.toward.z * d + (p.right.z * a + p.up.z * b) * h};
        GLdouble modelview[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble wx, wy, wz;
        gluProject(world.x, world.y, world.z, modelview, projection, viewport, &wx, &wy, &wz);
        return readPixel(static_cast<int>(wx), static_cast<int>(wy));
    }
};

void expectColour(const std::array<int, 3>& seen, const Rgb& expected, const std::string& what) {
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_NEAR(seen[channel], expected[channel], 40) << what << " channel " << channel;
    }
}

TEST_F(SkyBox, EachFileLandsOnItsSideTheRightWayRound) {
    for (const FacePlacement& placement : kPlacements) {
        const std::string what = placement.file;
        expectColour(colourSeen(placement, -0.5, 0.5), kTopLeft, what + " top left");
        expectColour(colourSeen(placement, 0.5, 0.5), kTopRight, what + " top right");
        expectColour(colourSeen(placement, -0.5, -0.5), kBottomLeft, what + " bottom left");
        expectColour(colourSeen(placement, 0.5, -0.5), kBottomRight, what + " bottom right");
    }
}

TEST_F(SkyBox, SpansTheGivenExtentsAndLeavesTheDocumentedState) {
    glDisable(GL_LIGHTING);
    glColor3f(0.2f, 0.3f, 0.4f);
    // Faces of set 2 other than the two test images are solid fixture colours;
    // the left face (+x) must start exactly at x = 250 for a box of size 500.
    FacePlacement left = {2, kSkyLeft, "", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    expectColour(colourSeen(left, 0.0, 0.0), skyboxFixtureColour(2, kSkyLeft), "set 2 left");

    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "lighting is switched on at the end";
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 1.0f);
    EXPECT_FLOAT_EQ(colour[2], 1.0f);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), g_textures.skyboxTextures[2][kSkyBottom])
        << "last face stays bound";

    // A box of zero width draws without error.
    drawSkybox(0, 0, 0, 0, 500, 500, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
