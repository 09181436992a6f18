// The scene's models loaded from small fixture files, and what their display
// lists show where. Each fixture model is one flat square in its own colour,
// so a look from above tells which model stands where.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "models/models.h"
#include "scenes/island/island_scene.h"
#include "support/chunk_builder.h"
#include "support/gl_context.h"
#include "support/image_fixtures.h"
#include "support/notice_log.h"
#include "world/world_state.h"

namespace {

using Colour = std::array<int, 3>;

// The scale has to equal the one start-up gives the model, because writeFixture divides by it.
// With another value the square would come out at the wrong size and its offset would land
// elsewhere.
struct Fixture {
    const char* file;
    float scale;  // of the model's placement
    Colour colour;
    // Palm, both rocks and the statue all stand at x = 0, z = 0, so their offsets of 2.5, -1.5,
    // 1.5 and 0 keep the 0.4 wide squares from covering each other.
    float offsetX =
        0.0f;  // where the square sits in world units off the model's origin, before rotation
};

// The order is the loading order: NoticesFollowTheLoadingOrder builds its expected notices by
// walking this table. The colours must stay distinct, since a pixel's colour is what identifies a
// model.
const Fixture kFixtures[] = {
    {"Data/Models/spring2.3DS", 1.0f, {250, 0, 0}, 1.0f},
    {"Data/Models/gardendoor.3DS", 0.0008f, {0, 250, 0}},
    {"Data/Models/lamp.3DS", 0.032f, {0, 0, 250}},
    {"Data/Models/lamp_lamp.3DS", 0.032f, {250, 250, 0}},
    {"Data/Models/lampX5.3DS", 0.07f, {0, 250, 250}},
    {"Data/Models/lampX5_lamps.3DS", 0.07f, {250, 0, 250}},
    {"Data/Models/palme.3DS", 0.15f, {250, 120, 0}, 2.5f},
    {"Data/Models/rock.3DS", 6.0f, {120, 0, 250}, -1.5f},
    {"Data/Models/rock+gras.3DS", 6.0f, {0, 120, 250}, 1.5f},
    {"Data/Models/elf.3DS", 0.04f, {120, 250, 0}},
};

constexpr float kSquareWorldSide = 0.4f;

// A horizontal square kSquareWorldSide wide once placed, in the file's axes.
void writeFixture(const Fixture& f) {
    // Dividing by the scale cancels the placement's scaling. For the lamp, 0.2 / 0.032 gives a
    // half side of 6.25 file units, which is 0.2 again in the world.
    const float h = kSquareWorldSide / 2 / f.scale;
    const float x = f.offsetX / f.scale;
    // The square lies in the file's x-y plane, which ends up as the world's x-z plane, so it faces
    // a viewer looking down.
    const std::vector<FilePoint> corners = {
        {x - h, -h, 0}, {x + h, -h, 0}, {x + h, h, 0}, {x - h, h, 0}};
    // The casts are needed because narrowing an int inside braces does not compile.
    const std::array<uint8_t, 3> rgb = {static_cast<uint8_t>(f.colour[0]),
                                        static_cast<uint8_t>(f.colour[1]),
                                        static_cast<uint8_t>(f.colour[2])};
    writeFileBytes(f.file,
                   modelFile({materialChunk("paint", rgb),
                              objectChunk("square", corners, {{0, 1, 2}, {0, 2, 3}}, {"paint"})}));
}

// Fixture files in a scratch Data/ tree, all ten models loaded and every
// list recorded as start-up does; `missing` files are left out.
class SceneModelsTest : public testing::Test {
  protected:
    // The order matters: files first, then both loading steps, then the lists, which record the
    // models as they are at that moment. Entries of `missing` must match a fixture's path exactly,
    // or the file is written after all.
    void loadScene(const std::vector<std::string>& missing = {}) {
        for (const Fixture& f : kFixtures) {
            bool skip = false;
            for (const std::string& m : missing) skip = skip || m == f.file;
            if (skip) {
                // A test may load twice in the same directory, as MissingRockChangesNothingDrawn
                // does. Without the removal the second load would still find the file written by
                // the first.
                std::remove(f.file);
            } else {
                writeFixture(f);
            }
        }
        resetSceneModels();
        // Cleared before recording, because a display list keeps the texture name it was compiled
        // with. The tests below expect a plain white floor.
        g_textures.marbleTexture = 0;
        loadSceneModels();
        loadRemainingSceneModels();
        recordSceneModelLists();
    }
    // Runs while the scratch directory and the notice log still exist, as members are destroyed
    // only after TearDown.
    void TearDown() override { resetSceneModels(); }

    ScratchDataDir scratch_;
    NoticeLog notices_;
};

// The window shows 8 by 6 world units, so a fixture square takes a twentieth of its width and a
// fifteenth of its height.
constexpr float kViewHalfWidth = 4.0f;
constexpr float kViewHalfHeight = 3.0f;

// Looks down the y axis at (x, z): window right is +x, window up is -z.
void lookDownAt(float x, float z) {
    glViewport(0, 0, kTestWidth, kTestHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The quarter turn below maps world (x, y, z) to eye (x, -z, y), hence the vertical range
    // around -z. Looking at z = 14.8 gives -17.8 to -11.8. Heights from -100 to 100 stay within
    // the depth range.
    glOrtho(x - kViewHalfWidth, x + kViewHalfWidth, -z - kViewHalfHeight, -z + kViewHalfHeight,
            -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    // With these off, a list's colours reach the window unchanged unless the drawing switches
    // something on itself. Without the depth test, what is drawn later covers what came before,
    // whatever its height.
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The colour shown at world (x, z) once `draw` has run, seen from above
// with (centreX, centreZ) in the middle of the window.
template <typename Draw>
Colour colourAt(float centreX, float centreZ, float x, float z, Draw draw) {
    // This also clears the window, so each call sees only what its own `draw` leaves.
    lookDownAt(centreX, centreZ);
    draw();
    // The point must lie less than 4 units in x and 3 in z from the centre, or the pixel falls
    // outside the window. With the centre at x = 0, x = -1.4 maps to 2.6 / 8 = 0.325 of the width.
    const int px =
        static_cast<int>((x - centreX + kViewHalfWidth) / (2 * kViewHalfWidth) * kTestWidth);
    const int py =
        static_cast<int>((-(z - centreZ) + kViewHalfHeight) / (2 * kViewHalfHeight) * kTestHeight);
    return readPixel(px, py);
}

void expectColour(const Colour& got, const Colour& want, const std::string& where) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2) << where << " channel " << c;
}

const Colour kWhite = {255, 255, 255};
// Equal to the clear colour, so it means that nothing was drawn there.
const Colour kBlack = {0, 0, 0};

}  // namespace

TEST_F(SceneModelsTest, PlacementsAfterStartUp) {
    loadScene();
    EXPECT_TRUE(notices_.texts.empty());
    struct Expected {
        SceneModel* model;
        float scale;
        Vector3 position, rotation;
    } expected[] = {
        {&sceneModels().springModel, 1.0f, {0.07f, 0, 0.21f}, {0, 180, 0}},
        {&sceneModels().gardenDoorModel, 0.0008f, {-0.2f, 0.7f, 19.6f}, {0, 90, 0}},
        {&sceneModels().lampModel,
         0.032f,
         {1.4f, 0, 14.8f},
         {0, 0, 0}},  // moved between the list's two draws
        {&sceneModels().lampLampModel, 0.032f, {1.4f, 0, 14.8f}, {0, 0, 0}},
        {&sceneModels().lampX5Model, 0.07f, {-1.3f, 11.7f, 33}, {0, 0, 0}},
        {&sceneModels().lampX5LampsModel, 0.07f, {-1.3f, 11.7f, 33}, {0, 0, 0}},
        {&sceneModels().palmModel, 0.15f, {0, 4.45f, 0}, {0, 0, 0}},
        {&sceneModels().rockModel, 6.0f, {0, 0, 0}, {0, 0, 0}},
        {&sceneModels().rockGrassModel, 6.0f, {0, 0, 0}, {0, 0, 0}},
        {&sceneModels().elfModel, 0.04f, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Expected& e : expected) {
        // A file that could not be loaded leaves the count at 0, so 1 shows that the fixture's
        // single object was read.
        EXPECT_EQ(e.model->data.objectCount, 1);
        EXPECT_EQ(e.model->scale, e.scale);
        EXPECT_EQ(e.model->position.x, e.position.x);
        EXPECT_EQ(e.model->position.y, e.position.y);
        EXPECT_EQ(e.model->position.z, e.position.z);
        EXPECT_EQ(e.model->rotation.y, e.rotation.y);
    }
    for (GLuint list :
         {sceneModels().springList, sceneModels().gardenList, sceneModels().lampLampList,
          sceneModels().elfList, sceneModels().palmList, sceneModels().rockGrassList}) {
        EXPECT_TRUE(glIsList(list)) << list;
    }
}

TEST_F(SceneModelsTest, ListsShowEachModelWhereItStands) {
    loadScene();
    // The inner lambda copies the name, so the returned callable stays valid after the outer call
    // ends.
    auto list = [](GLuint name) { return [name] { glCallList(name); }; };
    struct Look {
        const char* what;
        GLuint list;
        float x, z;
        Colour colour;
    } looks[] = {
        {"left gate lamp", sceneModels().gardenList, -1.4f, 14.8f, {0, 0, 250}},
        {"right gate lamp", sceneModels().gardenList, 1.4f, 14.8f, {0, 0, 250}},
        {"floor between the lamps", sceneModels().gardenList, 0.0f, 14.8f, kWhite},
        {"five-lamp stand", sceneModels().gardenList, -1.3f, 33.0f, {0, 250, 250}},
        {"garden gate", sceneModels().gardenList, -0.2f, 19.6f, {0, 250, 0}},
        {"beyond the floor's fade", sceneModels().gardenList, 0.0f, 51.0f, kBlack},
        {"left lamp glass", sceneModels().lampLampList, -1.4f, 14.8f, {250, 250, 0}},
        {"right lamp glass", sceneModels().lampLampList, 1.4f, 14.8f, {250, 250, 0}},
        // the fountain's square sits at model x = 1: turned half round
        {"fountain", sceneModels().springList, 0.07f - 1.0f, 0.21f, {250, 0, 0}},
        {"not unturned", sceneModels().springList, 0.07f + 1.0f, 0.21f, kBlack},
        {"statue", sceneModels().elfList, 0, 0, {120, 250, 0}},
        {"palm", sceneModels().palmList, 2.5f, 0, {250, 120, 0}},
        {"rock with grass", sceneModels().rockGrassList, 1.5f, 0, {0, 120, 250}},
    };
    // Each look is centred on the point it reads, so the pixel is always the middle of the window,
    // even for distant places such as z = 51.
    for (const Look& l : looks) {
        expectColour(colourAt(l.x, l.z, l.x, l.z, list(l.list)), l.colour, l.what);
    }
    // The lamp glass list holds nothing at the post's place in the garden list.
    expectColour(colourAt(0, 14.8f, 0, 14.8f, list(sceneModels().lampLampList)), kBlack,
                 "glass list has no floor");
}

TEST_F(SceneModelsTest, NoticesFollowTheLoadingOrder) {
    std::vector<std::string> all;
    for (const Fixture& f : kFixtures) all.push_back(f.file);
    loadScene(all);
    std::vector<std::string> expected;
    for (const Fixture& f : kFixtures)
        expected.push_back(std::string("Unable to find the file: ") + f.file + "!");
    // Comparing whole vectors catches a missing, an extra and a swapped notice alike.
    EXPECT_EQ(notices_.texts, expected);
    // Only the floor is left to see.
    expectColour(colourAt(0, 0, 0, 0, [] { glCallList(sceneModels().gardenList); }), kWhite,
                 "floor");
    expectColour(colourAt(0, 14.8f, -1.4f, 14.8f, [] { glCallList(sceneModels().gardenList); }),
                 kWhite, "no lamp");
}

TEST_F(SceneModelsTest, MissingLampGlassLeavesTheLampsWithoutLights) {
    loadScene({"Data/Models/lamp_lamp.3DS"});
    ASSERT_EQ(notices_.texts.size(), 1u);
    lookDownAt(0, 14.8f);
    // The window has just been cleared, so equality after the call means the list changed no
    // pixel.
    const std::vector<unsigned char> before = readBackBuffer();
    glCallList(sceneModels().lampLampList);
    EXPECT_EQ(readBackBuffer(), before) << "the glass list draws nothing";
    expectColour(colourAt(0, 14.8f, -1.4f, 14.8f, [] { glCallList(sceneModels().gardenList); }),
                 {0, 0, 250}, "lamp post");
}

TEST_F(SceneModelsTest, MissingRockChangesNothingDrawn) {
    loadScene();
    std::vector<unsigned char> withRock;
    lookDownAt(0, 0);
    drawLandscape();
    withRock = readBackBuffer();
    // Kept in a local because the state is reset and reloaded before the check. It proves that the
    // first frame was drawn with the rock loaded.
    const int rockObjects = sceneModels().rockModel.data.objectCount;
    resetProgramState();

    loadScene({"Data/Models/rock.3DS"});
    EXPECT_EQ(rockObjects, 1);
    EXPECT_EQ(sceneModels().rockModel.data.objectCount, 0) << "no shadow caster";
    // Besides clearing, this switches off the lighting left on by the first drawLandscape, so both
    // frames start from the same state.
    lookDownAt(0, 0);
    drawLandscape();
    EXPECT_EQ(readBackBuffer(), withRock);
    glDisable(GL_LIGHTING);
}

TEST_F(SceneModelsTest, LandscapeShowsTerrainRockWithGrassAndPalm) {
    loadScene();
    // A terrain patch in height-map samples 240..246 (x) and 290..296 (z):
    // world x -2..-1.1, z 1.5..2.4.
    g_world.terrainList = glGenLists(1);
    // Samples are 0.15 world units apart: 240 * 0.15 - 38 = -2 in x and 290 * 0.15 - 42 = 1.5 in
    // z. The patch's middle is therefore (-1.55, 1.95), the point read below.
    glNewList(g_world.terrainList, GL_COMPILE);
    // Recorded into the list, so it takes effect when the list is called, whatever texturing state
    // the caller has set.
    glDisable(GL_TEXTURE_2D);
    glColor3ub(200, 200, 200);
    glBegin(GL_QUADS);
    glVertex3f(240, 70, 290);
    glVertex3f(246, 70, 290);
    glVertex3f(246, 70, 296);
    glVertex3f(240, 70, 296);
    glEnd();
    glEndList();

    lookDownAt(0, 0);
    // Under lighting, glColor reaches the material only with this enabled. Otherwise the palm
    // would be lit in the current material's colour and lose its own.
    glEnable(GL_COLOR_MATERIAL);  // as the show's fixed state has it
    drawLandscape();
    glDisable(GL_COLOR_MATERIAL);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "lighting is left on";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // Reads from the one frame already drawn, unlike colourAt, which would clear and draw again.
    // The mapping assumes the view centred on (0, 0).
    auto at = [](float x, float z) {
        return readPixel(
            static_cast<int>((x + kViewHalfWidth) / (2 * kViewHalfWidth) * kTestWidth),
            static_cast<int>((-z + kViewHalfHeight) / (2 * kViewHalfHeight) * kTestHeight));
    };
    expectColour(at(-1.55f, 1.95f), {200, 200, 200}, "terrain");
    expectColour(at(1.5f, 0), {0, 120, 250}, "rock with grass, drawn unlit before the palm");
    // The palm comes after lighting is switched on: lit, it keeps its hue.
    const Colour palm = at(2.5f, 0);
    // Lighting changes the brightness by an amount not fixed here, so only the order of the
    // channels of {250, 120, 0} is checked.
    EXPECT_GT(palm[0], palm[1]) << "palm";
    EXPECT_GT(palm[1], 0) << "palm";
    EXPECT_EQ(palm[2], 0) << "palm";
    expectColour(at(-1.5f, 0), kBlack, "the plain rock is never drawn");
    glDeleteLists(g_world.terrainList, 1);
    glDisable(GL_LIGHTING);
    resetProgramState();
}
