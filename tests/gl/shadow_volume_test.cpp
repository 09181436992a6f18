/*
 * Checks drawShadowVolume both by the geometry it sends and by the GL state it leaves behind. For
 * the geometry, triangleObject builds small casters and feedbackVolume draws them in GL feedback
 * mode, which returns transformed vertices instead of pixels, then maps those back to scene units
 * for comparison with corners worked out by hand. The state test draws in ordinary render mode and
 * reads the lighting switch and current colour after each call.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/program_state.h"
#include "effects/effects.h"
#include "models/model_data.h"
#include "support/gl_context.h"
#include "world/world_state.h"

namespace {

// Must exceed every expected coordinate (the farthest is y = -188): feedback returns clipped
// polygons, so a corner outside would come back moved or split.
constexpr double kRange = 1000.0;  // the feedback view's half extent on every axis

ModelObject triangleObject(Vector3 a, Vector3 b, Vector3 c) {
    ModelObject object;
    object.vertices = {a, b, c};
    object.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    object.faces = {ModelFace{{0, 1, 2}}};
    object.vertexCount = 3;
    object.faceCount = 1;
    return object;
}

// The scene-space corners of every polygon drawShadowVolume sends, under
// identity matrices and an orthographic view of +-kRange.
std::vector<std::vector<std::array<double, 3>>> feedbackVolume(const float* light,
                                                               const SceneModel& model) {
    // Attributes do not include the matrix stacks, so those are pushed and popped separately.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The near plane of -kRange puts scene z = +1000 at depth 0, which is why z is negated on the
    // way back.
    glOrtho(-kRange, kRange, -kRange, kRange, -kRange, kRange);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Culled polygons never reach the feedback buffer, and the caller counts both caps.
    glDisable(GL_CULL_FACE);
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    drawShadowVolume(light, 20.0f, model, false);
    // Leaving feedback mode returns the number of floats written, or a negative number on
    // overflow; the loop below then reads nothing and the result is empty.
    const GLint used = glRenderMode(GL_RENDER);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();

    std::vector<std::vector<std::array<double, 3>>> polygons;
    for (GLint i = 0; i < used;) {
        EXPECT_EQ(static_cast<GLint>(buffer[i]), GL_POLYGON_TOKEN);
        const int count = static_cast<int>(buffer[i + 1]);
        i += 2;
        std::vector<std::array<double, 3>> polygon;
        for (int v = 0; v < count; ++v, i += 3) {
            // Window (0..800, 0..600, 0..1) back to scene units.
            polygon.push_back({(buffer[i] / 400.0 - 1) * kRange,
                               (buffer[i + 1] / 300.0 - 1) * kRange,
                               -(buffer[i + 2] * 2 - 1) * kRange});
        }
        polygons.push_back(polygon);
    }
    return polygons;
}

// The tolerance absorbs single-precision window coordinates; 0.05 units is 0.02 of a pixel across.
void expectAt(const std::array<double, 3>& seen, double x, double y, double z) {
    EXPECT_NEAR(seen[0], x, 0.05);
    EXPECT_NEAR(seen[1], y, 0.05);
    EXPECT_NEAR(seen[2], z, 0.05);
}

}  // namespace

TEST(ShadowVolume, OnePrismPerTriangleAtTheModelsScaleAndPositionWithoutRotation) {
    SceneModel model;
    model.data.objects.push_back(triangleObject({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    model.data.objects.push_back(ModelObject{});  // no faces: nothing
    model.data.objects.push_back(triangleObject({0, 0, 0}, {0, 0, 1}, {1, 0, 0}));
    model.data.objectCount = 3;
    model.scale = 2.0f;
    model.position = {1, 2, 3};
    model.rotation = {30, 40, 50};  // not applied to casters
    const float light[4] = {1, 12, 3, 1};

    const auto polygons = feedbackVolume(light, model);
    // Per prism: two caps and three quads, each quad as two triangles.
    ASSERT_EQ(polygons.size(), 2u * 8u);
    // Both triangles lie at y = 2 and take the light-facing order, so each
    // prism starts with the near cap P2, P1, P0 in scene units.
    const auto& first = polygons[0];
    // P2 is (0, 0, 1) * 2 + (1, 2, 3) = (1, 2, 5).
    expectAt(first[0], 1, 2, 5);
    expectAt(first[1], 3, 2, 3);
    expectAt(first[2], 1, 2, 3);
    // Its far cap E0, E1, E2: 20 times as far from the light, at y = 12 - 200.
    const auto& farCap = polygons[1];
    expectAt(farCap[0], 1, -188, 3);
    // P1 - light = (2, -10, 0); times 20 and added to the light, that gives (41, -188, 3).
    expectAt(farCap[1], 41, -188, 3);
    expectAt(farCap[2], 1, -188, 43);
    // The empty object adds no polygons, so the second prism starts at 8. Its triangle has P1 and
    // P2 swapped.
    const auto& second = polygons[8];
    expectAt(second[0], 3, 2, 3);
    expectAt(second[1], 1, 2, 5);
    expectAt(second[2], 1, 2, 3);
}

TEST(ShadowVolume, LeavesLightingAndColourAsDocumented) {
    SceneModel empty;
    SceneModel one;
    one.data.objects.push_back(triangleObject({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    one.data.objectCount = 1;
    const float light[4] = {0, 10, 0, 1};
    // In these rows useLighting always ends with lighting on; without it, hidden volumes end with
    // lighting off and shown ones keep the earlier setting.
    struct Case {
        bool useLighting, showVolumes, lightingBefore, lightingAfter;
    } cases[] = {
        {true, false, true, true},   {true, false, false, true}, {true, true, false, true},
        {false, false, true, false}, {false, true, true, true},  {false, true, false, false},
    };
    for (const Case& c : cases) {
        // From the second case on, the empty model follows a draw that left blue at 0.7, so
        // reading 0.5 shows that the call sets the colour even without faces.
        for (const SceneModel* model : {&empty, &one}) {
            g_world.useLighting = c.useLighting;
            c.lightingBefore ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
            glColorMask(0, 0, 0, 0);
            drawShadowVolume(light, 20.0f, *model, c.showVolumes);
            glColorMask(1, 1, 1, 1);
            EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, c.lightingAfter)
                << "use " << c.useLighting << " show " << c.showVolumes << " before "
                << c.lightingBefore;
            GLfloat colour[4];
            glGetFloatv(GL_CURRENT_COLOR, colour);
            const float expectedBlue = model == &empty ? 0.5f : 0.7f;  // last side's colour
            EXPECT_FLOAT_EQ(colour[0], 0.5f);
            EXPECT_FLOAT_EQ(colour[1], 0.7f);
            EXPECT_FLOAT_EQ(colour[2], expectedBlue);
        }
    }
    // No attributes were pushed here, so the lighting switch is put back by hand.
    resetProgramState();
    glDisable(GL_LIGHTING);
}
