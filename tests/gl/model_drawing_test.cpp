// Models on screen: material colours and textures, placement, and models
// that hold nothing. Everything is drawn unlit, seen straight from above.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "models/model_data.h"
#include "models/model_runs.h"
#include "support/chunk_builder.h"
#include "support/gl_context.h"
#include "support/image_fixtures.h"
#include "support/model_fixtures.h"
#include "support/notice_log.h"

namespace {

// World x runs left to right, world z top to bottom; larger y is nearer.
constexpr float kViewHalfWidth = 5.0f;
// With the half width this gives a 4:3 view of 10 by 7.5 world units.
constexpr float kViewHalfHeight = 3.75f;

// Resets viewport, both matrices, the switches that affect flat colours, and the buffers, so a
// test starts from a known state whatever ran before. It leaves the view rotation in the modelview
// matrix for a model's placement to be applied on top, so call it before each draw whose pixels
// are read.
void lookDown() {
    glViewport(0, 0, kTestWidth, kTestHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The wide near and far range keeps everything with y between -100 and 100 visible, so a
    // model's height cannot clip it away.
    glOrtho(-kViewHalfWidth, kViewHalfWidth, -kViewHalfHeight, kViewHalfHeight, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A quarter turn about x takes (x, y, z) to (x, -z, y): world z points down the screen and
    // world y points at the viewer.
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    // With no depth test, whatever is drawn later covers what came before.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::array<int, 3> pixelAt(float x, float z) {
    const int px = static_cast<int>((x + kViewHalfWidth) / (2 * kViewHalfWidth) * kTestWidth);
    const int py = static_cast<int>((-z + kViewHalfHeight) / (2 * kViewHalfHeight) * kTestHeight);
    return readPixel(px, py);
}

// Allows 2 steps of 255 per channel for rounding on the way through GL.
void expectColour(std::array<int, 3> got, std::array<int, 3> want, const std::string& where) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2) << where << " channel " << c;
}

// A horizontal square of the given side around (x, 0, z) in scene axes,
// written in the file's z-up axes (scene z = -file y).
Chunk squareObject(const std::string& name, float x, float z, float side,
                   const std::vector<std::string>& groups, bool withTexCoords) {
    const float h = side / 2;
    // Starts at the corner with the smallest x and z and runs clockwise as seen from above.
    const std::vector<FilePoint> corners = {
        {x - h, -(z - h), 0}, {x + h, -(z - h), 0}, {x + h, -(z + h), 0}, {x - h, -(z + h), 0}};
    // Without coordinates the list stays empty, which makes an object that has none at all.
    const std::vector<FileTexCoord> coords =
        withTexCoords ? std::vector<FileTexCoord>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}
                      : std::vector<FileTexCoord>{};
    return objectChunk(name, corners, {{0, 1, 2}, {0, 2, 3}}, groups, coords);
}

}  // namespace

// The squares span 0.75 to each side of x = -2, 0 and 2, so they never overlap and each sampled
// pixel belongs to one object.
TEST(ModelDrawing, MaterialColoursTexturesAndTheTextureLines) {
    ScratchDataDir scratch;
    writeSolidImage("Data/Textures/green.png", 16, 16, {0, 200, 0});
    // Leaf's own colour is nearly black, so a full green shows that the texture is not darkened by
    // it: multiplied by 9/255, the 200 would drop to about 7. "Nothing" matches no material in the
    // file.
    writeFileBytes("Data/Models/m.3DS",
                   modelFile({materialChunk("Leaf", {9, 9, 9}, "green.png"),
                              materialChunk("Clay", {200, 100, 50}),
                              squareObject("textured", -2, 0, 1.5f, {"Leaf"}, true),
                              squareObject("coloured", 0, 0, 1.5f, {"Clay"}, false),
                              squareObject("white", 2, 0, 1.5f, {"Nothing"}, false)}));
    SceneModel model;
    testing::internal::CaptureStdout();
    model.load("Data/Models/m.3DS");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Loading Texture... Data/Textures/green.png\n");
    // Texture ids are indexed by material, and 0 marks a material without a texture.
    EXPECT_NE(model.textureIds[0], 0u);
    EXPECT_EQ(model.textureIds[1], 0u);

    lookDown();
    model.draw();
    expectColour(pixelAt(-2, 0), {0, 200, 0}, "textured");
    expectColour(pixelAt(0, 0), {200, 100, 50}, "material colour");
    expectColour(pixelAt(2, 0), {255, 255, 255}, "no matching material");
    expectColour(pixelAt(0, 1.5f), {0, 0, 0}, "outside");
}

TEST(ModelDrawing, EachMaterialGroupDrawsWithItsMaterial) {
    ScratchDataDir scratch;
    writeSolidImage("Data/Textures/grass.png", 16, 16, {0, 200, 0});
    writeFileBytes("Data/Models/street.3DS", twoGroupFile());
    SceneModel model;
    testing::internal::CaptureStdout();
    model.load("Data/Models/street.3DS");
    testing::internal::GetCapturedStdout();
    // The four colours below must come from groups within a single object, not from separate
    // objects.
    ASSERT_EQ(model.data.objectCount, 1);

    const struct {
        float x;
        std::array<int, 3> colour;
        const char* what;
    } squares[] = {
        {-3, {0, 200, 0}, "textured group"},
        {-1, {255, 128, 0}, "coloured group"},
        {1, {255, 128, 0}, "faces in no group: the object's material"},
        {3, {255, 255, 255}, "group naming no material"},
    };
    lookDown();
    model.draw();
    const std::vector<unsigned char> drawn = readBackBuffer();
    for (const auto& square : squares)
        expectColour(pixelAt(square.x, 0), square.colour, square.what);

    // Replayed in runs, with a state step for each material, it is the same.
    glEnable(GL_TEXTURE_2D);
    ModelRuns runs;
    // A limit of one face per run splits the model as finely as possible, so the replay depends on
    // the material steps between runs.
    recordModelRuns(model, 0, 1, &runs);
    // Clears the first picture and restores the same view and switches, otherwise the comparison
    // would prove nothing.
    lookDown();
    drawModelRuns(runs, [](const WorldBox&) { return true; });
    // Compares every byte, without the tolerance that expectColour allows.
    EXPECT_TRUE(readBackBuffer() == drawn);
    deleteModelRuns(&runs);
}

TEST(ModelDrawing, TextureNamesFromOtherSystemsFindTheirFilesOncePerFile) {
    ScratchDataDir scratch;
    writeTextureNamesImages();
    writeFileBytes("Data/Models/names.3DS", textureNamesFile());
    SceneModel model;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    model.load("Data/Models/names.3DS");
    const std::string errors = testing::internal::GetCapturedStderr();
    // Five materials give four lines, because the last shares the first one's file. The missing
    // file is announced here too, before its error on the other stream.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Loading Texture... Data/Textures/depot_fr.tga\n"
              "Loading Texture... Data/Textures/road.tga\n"
              "Loading Texture... Data/Textures/sign.jpg\n"
              "Loading Texture... Data/Textures/lost.png\n");
    EXPECT_EQ(errors,
              "Data/Models/names.3DS: material \"Tex3\": texture \"lost.png\" not found in "
              "Data/Textures/\n");
    EXPECT_EQ(model.textureIds[4], model.textureIds[0]) << "one texture per file";
    for (int i = 1; i < 4; ++i) EXPECT_NE(model.textureIds[i], model.textureIds[0]) << i;

    lookDown();
    model.draw();
    for (int i = 0; i < 5; ++i) {
        const Rgb& c = kTextureNamesColours[i];
        expectColour(pixelAt(-4.0f + 2.0f * i, 0), {c[0], c[1], c[2]}, kTextureNamesMaterials[i]);
    }
}

TEST(ModelDrawing, TexturedObjectWithoutCoordinatesShowsOneTexel) {
    ScratchDataDir scratch;
    const Rgb corners[4] = {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {250, 250, 0}};
    writeQuadrantImage("Data/Textures/quads.png", 64, corners[0], corners[1], corners[2],
                       corners[3]);
    writeFileBytes("Data/Models/m.3DS", modelFile({materialChunk("Q", {0, 0, 0}, "quads.png"),
                                                   squareObject("bare", 0, 0, 3, {"Q"}, false)}));
    SceneModel model;
    testing::internal::CaptureStdout();
    model.load("Data/Models/m.3DS");
    testing::internal::GetCapturedStdout();

    lookDown();
    // (0.25, 0.25) is texel 16 of 64, the middle of a 32-texel quadrant, so filtering cannot mix
    // in a neighbouring colour.
    glTexCoord2f(0.25f, 0.25f);  // the current coordinate serves every corner
    model.draw();
    const auto centre = pixelAt(0, 0);
    // Any of the four colours will do, so the test does not depend on which way up the image is
    // stored.
    bool isQuadrantColour = false;
    for (const Rgb& c : corners) {
        if (std::abs(centre[0] - c[0]) <= 2 && std::abs(centre[1] - c[1]) <= 2 &&
            std::abs(centre[2] - c[2]) <= 2) {
            isQuadrantColour = true;
        }
    }
    EXPECT_TRUE(isQuadrantColour) << centre[0] << "," << centre[1] << "," << centre[2];
    // These points lie near the corners of a square reaching 1.5 each way; varying coordinates
    // would show different quadrants there.
    for (auto [x, z] : {std::pair{-1.2f, -1.2f}, {1.2f, 1.2f}, {-1.2f, 1.2f}, {1.2f, -1.2f}}) {
        expectColour(pixelAt(x, z), centre, "uniform across the object");
    }
}

TEST(ModelDrawing, MissingTextureFileStillLoadsAndDraws) {
    ScratchDataDir scratch;
    writeFileBytes("Data/Models/m.3DS", modelFile({materialChunk("Gone", {10, 20, 30}, "gone.png"),
                                                   squareObject("o", 0, 0, 2, {"Gone"}, true)}));
    SceneModel model;
    testing::internal::CaptureStdout();
    model.load("Data/Models/m.3DS");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Loading Texture... Data/Textures/gone.png\n");
    lookDown();
    model.draw();
    // The object is there, in whatever the image library hands over for an
    // image it could not read.
    const auto p = pixelAt(0, 0);
    // Only tells the square from the black background; the exact colour is left open.
    EXPECT_GT(p[0] + p[1] + p[2], 0) << "the object is drawn";
    expectColour(pixelAt(0, 1.5f), {0, 0, 0}, "outside");
}

TEST(ModelDrawing, PlacementTranslatesRotatesAndScales) {
    ScratchDataDir scratch;
    // A small red square around the model point (1, 0, 0).
    writeFileBytes("Data/Models/m.3DS",
                   modelFile({materialChunk("Red", {255, 0, 0}),
                              squareObject("mark", 1, 0, 0.2f, {"Red"}, false)}));
    SceneModel model;
    model.load("Data/Models/m.3DS");
    // Points are scaled, then rotated, then moved, and the position itself is not scaled. In the
    // last case (1, 0, 0) becomes (3, 0, 0), turns to (0, 0, -3) and ends at (-1, 0, -3). Expected
    // heights are for the reader only, as the view looks along y.
    struct Case {
        Vector3 rotation, position;
        float scale;
        Vector3 expected;  // where the model point (1, 0, 0) lands
        Vector3 notThere;  // where it would be without the rotation or scale
    } cases[] = {
        {{0, 90, 0}, {1, 2, 3}, 1, {1, 2, 2}, {2, 2, 3}},
        {{0, 0, 0}, {1, 2, 3}, 2, {3, 2, 3}, {2, 2, 3}},
        {{0, 180, 0}, {0, 0, 0}, 1, {-1, 0, 0}, {1, 0, 0}},
        {{0, -90, 0}, {0, 0, 0}, 1, {0, 0, 1}, {1, 0, 0}},
        {{0, 90, 0}, {-1, 0, 0}, 3, {-1, 0, -3}, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        // Placement is read when drawing, so one loaded model serves all cases.
        model.rotation = c.rotation;
        model.position = c.position;
        model.scale = c.scale;
        lookDown();
        GLfloat before[16], after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        model.draw();
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        const std::string label =
            "rotation y " + std::to_string(c.rotation.y) + " scale " + std::to_string(c.scale);
        expectColour(pixelAt(c.expected.x, c.expected.z), {255, 0, 0}, label);
        expectColour(pixelAt(c.notThere.x, c.notThere.z), {0, 0, 0}, label + " (elsewhere)");
        // Exact equality requires the matrix to be restored; undoing the transforms by inverse
        // ones could leave rounding errors.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]) << label;
    }
}

TEST(ModelDrawing, EmptyModelChangesNothing) {
    ScratchDataDir scratch;
    // Set up before the load so that it catches the notice; the failed load must give exactly one.
    NoticeLog log;
    SceneModel neverLoaded;
    SceneModel missing;
    missing.load("Data/Models/missing.3DS");
    ASSERT_EQ(log.texts.size(), 1u);

    lookDown();
    // Replaces the black background, so stray black or white drawing would show up.
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glColor4f(0.3f, 0.5f, 0.7f, 0.9f);
    const std::vector<unsigned char> image = readBackBuffer();
    // Both models are held to the same image and state, so anything the first disturbed would also
    // fail the second.
    for (SceneModel* model : {&neverLoaded, &missing}) {
        model->position = Vector3{1, 1, 1};
        model->rotation = Vector3{10, 20, 30};
        model->draw();
        EXPECT_EQ(readBackBuffer(), image);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), texture);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[0], 0.3f);
        EXPECT_FLOAT_EQ(colour[3], 0.9f);
    }
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
}
