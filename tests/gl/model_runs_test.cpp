// A model replayed in runs of faces against its whole display list: all runs
// give the same picture, boxes hold their faces, and leaving runs out leaves
// the same current normal, texture coordinate and colour behind.
#include "models/model_runs.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "support/gl_context.h"

namespace {

// A lit, coloured ribbon (one object, its material's colour per corner) and a
// plain one with texture coordinates but no texture, wound around the view axis.
void buildModel(SceneModel& model) {
    model.data.materialCount = 1;
    model.data.materials.resize(1);
    const unsigned char colour[3] = {200, 120, 40};
    std::memcpy(model.data.materials[0].colour, colour, 3);
    for (int o = 0; o < 2; ++o) {
        ModelObject object;
        object.materialIndex = o == 0 ? 0 : -1;
        const int columns = 300;
        for (int i = 0; i <= columns; ++i) {
            const float a = 6.0f * i / columns;
            for (int side = 0; side < 2; ++side) {
                const float r = 1.0f + 0.4f * side + 0.6f * o;
                object.vertices.push_back({r * std::cos(a), r * std::sin(a), 0.1f * a - 2.0f});
                object.normals.push_back({0.3f * std::cos(a), 0.3f * std::sin(a), 0.9f});
                object.texCoords.push_back({a, static_cast<float>(side)});
            }
        }
        for (int i = 0; i < columns; ++i) {
            const int v = 2 * i;
            object.faces.push_back({{v, v + 1, v + 3}});
            object.faces.push_back({{v, v + 3, v + 2}});
        }
        object.vertexCount = static_cast<int32_t>(object.vertices.size());
        object.texCoordCount = object.vertexCount;
        object.faceCount = static_cast<int32_t>(object.faces.size());
        model.data.objects.push_back(object);
    }
    model.position = Vector3{0.2f, -0.1f, -4.0f};
    model.rotation = Vector3{20.0f, 30.0f, 10.0f};
    model.scale = 0.8f;
}

struct CurrentValues {
    float normal[3];
    float colour[4];
    float texCoord[4];
};

CurrentValues currentValues() {
    CurrentValues c;
    glGetFloatv(GL_CURRENT_NORMAL, c.normal);
    glGetFloatv(GL_CURRENT_COLOR, c.colour);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, c.texCoord);
    return c;
}

void expectSameValues(const CurrentValues& a, const CurrentValues& b) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.normal[i], b.normal[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.colour[i], b.colour[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.texCoord[i], b.texCoord[i]);
}

// Resets the current values, so a step that forgot one would show.
void scrambleCurrentValues() {
    glNormal3f(0.5f, 0.5f, 0.5f);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glTexCoord2f(9.0f, 9.0f);
}

class ModelRunsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetTestView();
        // Pixels the model leaves out must read as nothing drawn.
        glClearColor(0, 0, 0, 0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        buildModel(model);
        whole = recordDisplayList([&] { model.draw(); });
        recordModelRuns(model, whole, 64, &runs);
    }
    void TearDown() override {
        deleteModelRuns(&runs);
        glDeleteLists(whole, 1);
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_DEPTH_TEST);
    }
    SceneModel model;
    GLuint whole = 0;
    ModelRuns runs;
};

TEST_F(ModelRunsTest, AllRunsDrawTheWholeList) {
    ASSERT_EQ(runs.sourceList, whole);
    int faceRuns = 0;
    for (const ModelRunStep& step : runs.steps) faceRuns += !step.always;
    EXPECT_EQ(faceRuns, 2 * 10);  // 600 faces in runs of 64, per object

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scrambleCurrentValues();
    glCallList(whole);
    const CurrentValues afterWhole = currentValues();
    const std::vector<unsigned char> expected = readBackBuffer();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scrambleCurrentValues();
    drawModelRuns(runs, [](const WorldBox&) { return true; });
    expectSameValues(currentValues(), afterWhole);
    const std::vector<unsigned char> replayed = readBackBuffer();
    ASSERT_EQ(expected.size(), replayed.size());
    EXPECT_TRUE(expected == replayed);
    int lit = 0;
    for (unsigned char c : expected) lit += c != 0;
    EXPECT_GT(lit, 10000) << "the model should fill a good part of the window";

    // Leaving out every run draws nothing, and still leaves the same values.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scrambleCurrentValues();
    drawModelRuns(runs, [](const WorldBox&) { return false; });
    expectSameValues(currentValues(), afterWhole);
    int drawn = 0;
    for (unsigned char c : readBackBuffer()) drawn += c != 0;
    EXPECT_EQ(drawn, 0);
}

// Each run's box is the box of its placed corners: the corners come back from
// GL feedback under an orthographic view that maps window to world linearly.
TEST_F(ModelRunsTest, BoxesAreThoseOfThePlacedCorners) {
    const double extent = 10.0;  // world units the view covers on each side
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-extent, extent, -extent, extent, -extent, extent);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    std::vector<GLfloat> feedback(200000);
    int checked = 0;
    for (const ModelRunStep& step : runs.steps) {
        if (step.always)
            continue;
        glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D, feedback.data());
        glRenderMode(GL_FEEDBACK);
        glPushMatrix();
        // The run's placement comes from the first step.
        glCallList(runs.steps.front().list);
        glCallList(step.list);
        glPopMatrix();
        glPopMatrix();
        const GLint values = glRenderMode(GL_RENDER);
        ASSERT_GT(values, 0);
        double low[3] = {1e300, 1e300, 1e300};
        double high[3] = {-1e300, -1e300, -1e300};
        for (GLint i = 0; i < values;) {
            ASSERT_EQ(feedback[i], GL_POLYGON_TOKEN);
            const int corners = static_cast<int>(feedback[i + 1]);
            for (int c = 0; c < corners; ++c) {
                const GLfloat* v = &feedback[i + 2 + 3 * c];
                const double world[3] = {v[0] / kTestWidth * 2 * extent - extent,
                                         v[1] / kTestHeight * 2 * extent - extent,
                                         extent * (1.0 - 2.0 * v[2])};
                for (int a = 0; a < 3; ++a) {
                    low[a] = std::min(low[a], world[a]);
                    high[a] = std::max(high[a], world[a]);
                }
            }
            i += 2 + 3 * corners;
        }
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(low[a], step.box.low[a], 2e-3) << "axis " << a;
            EXPECT_NEAR(high[a], step.box.high[a], 2e-3) << "axis " << a;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 20);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace
