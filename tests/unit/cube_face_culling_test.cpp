// The frustum tests that let a cube-map view leave objects out: a 90-degree
// square view down -z, with spheres and boxes around its planes.
#include "scenes/mirror/cube_face_culling.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kNear = 0.1;
constexpr double kFar = 1000.0;

// The cube-map views' projection (90 degrees, square) and a modelview that
// turns the view by yawDegrees about y.
ViewPlanes faceView(double yawDegrees) {
    double projection[16] = {0};
    projection[0] = 1.0;
    projection[5] = 1.0;
    projection[10] = (kFar + kNear) / (kNear - kFar);
    projection[11] = -1.0;
    projection[14] = 2.0 * kFar * kNear / (kNear - kFar);
    const double a = yawDegrees * M_PI / 180.0;
    double modelview[16] = {0};
    modelview[0] = std::cos(a);
    modelview[2] = -std::sin(a);
    modelview[5] = 1.0;
    modelview[8] = std::sin(a);
    modelview[10] = std::cos(a);
    modelview[15] = 1.0;
    return viewPlanes(projection, modelview);
}

ListBounds box(double x0, double y0, double z0, double x1, double y1, double z1) {
    ListBounds b;
    b.known = true;
    b.empty = false;
    b.box.low[0] = x0, b.box.low[1] = y0, b.box.low[2] = z0;
    b.box.high[0] = x1, b.box.high[1] = y1, b.box.high[2] = z1;
    return b;
}

}  // namespace

// The right plane of the view down -z is x = -z; a sphere's distance from
// it is (x + z) / sqrt 2.
TEST(CubeFaceCulling, SpheresAreOutsideOnlyWhenClearOfOnePlane) {
    struct Case {
        const char* name;
        float centre[3];
        double radius;
        bool outside;
    } cases[] = {
        {"in the middle", {0, 0, -5}, 0.3, false},
        {"far to the right", {6, 0, -5}, 0.3, true},
        {"across the right plane", {5.3f, 0, -5}, 0.3, false},
        {"0.018 clear of the right plane", {5.45f, 0, -5}, 0.3, true},
        {"0.004 clear, within the margin", {5.43f, 0, -5}, 0.3, false},
        {"behind the eye", {0, 0, 5}, 0.3, true},
        {"around the eye", {0, 0, 0}, 0.3, false},
        {"behind, reaching past the near plane", {0, 0, 0.15f}, 0.3, false},
        {"beyond the far plane", {0, 0, -1200}, 0.3, true},
    };
    const ViewPlanes view = faceView(0.0);
    for (const Case& c : cases) {
        EXPECT_EQ(sphereOutsideView(view, c.centre, c.radius), c.outside) << c.name;
    }
}

TEST(CubeFaceCulling, BoxesAreOutsideOnlyWhenEveryCornerIsClearOfOnePlane) {
    struct Case {
        const char* name;
        ListBounds bounds;
        bool outside;
    } cases[] = {
        {"in front", box(-1, -1, -6, 1, 1, -4), false},
        {"to the right", box(6, -1, -5, 7, 1, -4), true},
        {"beside the eye, in front and behind", box(2, -1, -1, 3, 1, 1), true},
        {"beside the eye, reaching into view", box(0.5, -1, -1, 3, 1, 1), false},
        {"around the eye", box(-1, -1, -1, 1, 1, 1), false},
        {"wholly behind", box(-5, -5, 1, 5, 5, 3), true},
        {"empty", ListBounds{true, true, {{0, 0, 0}, {0, 0, 0}}}, true},
        {"not measured", ListBounds{}, false},
    };
    const ViewPlanes view = faceView(0.0);
    for (const Case& c : cases) {
        EXPECT_EQ(boxOutsideView(view, c.bounds), c.outside) << c.name;
    }
}

// Turned by 90 degrees the view looks down world +x (the modelview maps
// world +x onto eye -z), so what lay ahead is now to one side.
TEST(CubeFaceCulling, PlanesFollowTheModelview) {
    const float formerlyAhead[3] = {0, 0, -5};
    const float nowAhead[3] = {5, 0, 0};
    const ViewPlanes turned = faceView(90.0);
    EXPECT_TRUE(sphereOutsideView(turned, formerlyAhead, 0.3));
    EXPECT_FALSE(sphereOutsideView(turned, nowAhead, 0.3));
    EXPECT_TRUE(boxOutsideView(turned, box(-1, -1, -6, 1, 1, -4)));
    EXPECT_FALSE(boxOutsideView(turned, box(4, -1, -1, 6, 1, 1)));
}
