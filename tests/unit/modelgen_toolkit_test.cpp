// The modelling toolkit and the 3DS writer on small shapes: surfaces face
// outward, closed shapes are closed, and a written model reads back in the
// world positions it was authored at once the placement is applied.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "modelgen/tds_writer.h"
#include "models/model_data.h"
#include "support/image_fixtures.h"
#include "support/placed_geometry.h"

using namespace modelgen;

namespace {

// Sum over triangles of dot(face normal, centroid - centre): positive when
// the surface faces away from the centre.
double outwardness(const Mesh& m, Vec3 centre) {
    double sum = 0;
    for (const auto& t : m.triangles) {
        Vec3 a = m.positions[t[0]], b = m.positions[t[1]], c = m.positions[t[2]];
        // The cross product is twice the triangle's area long, so large faces weigh more than
        // small ones. A positive total speaks for the surface as a whole, not for each triangle.
        Vec3 n = cross(b - a, c - a);
        sum += dot(n, (a + b + c) / 3.0 - centre);
    }
    return sum;
}

}  // namespace

TEST(ModelToolkit, ShapesFaceOutwardAndClosedOnesAreClosed) {
    LatheOptions opt;
    opt.segments = 16;
    Mesh vase =
        lathe({{0.0, 0.0}, {1.0, 0.0, true}, {0.8, 1.0}, {1.0, 2.0, true}, {0.0, 2.0}}, opt);
    // The centre lies on the axis halfway up the profile, which runs from height 0 to 2, so the
    // wall and both end discs add to the sum when they face outward.
    EXPECT_GT(outwardness(vase, {0, 1, 0}), 0.0);
    Mesh tube = sweep({{{0, 0, 0}, 0.2}, {{1, 0.5, 0}, 0.2}, {{2, 0, 0}, 0.1}}, SweepOptions{});
    // The path bends, so each triangle is measured from its own point on the path instead of one
    // shared centre. The path climbs to y = 0.5 at x = 1 and returns to 0 at x = 2: a centroid at
    // x = 1.5 is measured from y = 0.5 * (2 - 1.5) = 0.25.
    double tubeOut = 0;
    for (const auto& t : tube.triangles) {
        Vec3 a = tube.positions[t[0]], b = tube.positions[t[1]], c = tube.positions[t[2]];
        Vec3 centroid = (a + b + c) / 3.0;
        // Outward from the nearest point of the path (the path is near x).
        Vec3 axisPoint{centroid.x, centroid.x < 1 ? 0.5 * centroid.x : 0.5 * (2 - centroid.x), 0};
        tubeOut += dot(cross(b - a, c - a), centroid - axisPoint);
    }
    EXPECT_GT(tubeOut, 0.0);
    Mesh cube = box({0, 0, 0}, {1, 2, 3});
    EXPECT_EQ(cube.triangleCount(), 12u);
    EXPECT_GT(outwardness(cube, {0.5, 1, 1.5}), 0.0);
    Mesh ball = displacedSphere(
        {0, 0, 0}, 6, [](Vec3) { return 2.0; }, [](Vec3) { return Vec2{}; });
    EXPECT_TRUE(isClosedAndConsistent(ball));
    // 432 triangles, as many as six 6 by 6 grids of squares cut in two.
    EXPECT_EQ(ball.triangleCount(), 6u * 6 * 6 * 2);
    EXPECT_GT(outwardness(ball, {0, 0, 0}), 0.0);
    Mesh blob = implicitSurface(
        [](Vec3 p) {
            return sdSphere(p, {0, 0, 0}, 0.5);
        },
        {-1, -1, -1}, {1, 1, 1}, 0.1);
    EXPECT_TRUE(isClosedAndConsistent(blob));
    EXPECT_GT(outwardness(blob, {0, 0, 0}), 0.0);
    // The outwardness sum says nothing about size, so each vertex is also held to within 0.01 of
    // the radius.
    for (const Vec3& p : blob.positions) {
        EXPECT_NEAR(length(p), 0.5, 0.01);
    }
}

TEST(ModelToolkit, WrittenModelReadsBackAtItsWorldPositions) {
    ScratchDataDir scratch;
    struct Case {
        double scale, rotation;
        Vec3 position;
    };
    const Case cases[] = {
        {1.0, 180.0, {0.07, 0, 0.21}}, {0.0008, 90.0, {-0.2, 0.7, 19.6}}, {6.0, 0.0, {0, 0, 0}}};
    for (const Case& c : cases) {
        ModelRecipe model;
        model.fileName = "probe.3DS";
        // The placement takes position before rotation, the reverse of the field order in Case.
        model.placement = {c.scale, c.position, c.rotation};
        model.materials = {{"Stone", 200, 100, 50, "stone.jpg"}, {"Plain", 10, 20, 30, ""}};
        Mesh tri;
        tri.addTriangle(tri.addVertex({1, 2, 3}, {0.25, 0.5}), tri.addVertex({2, 2, 3}),
                        tri.addVertex({1, 3, 4}));
        model.pieces.push_back({"First", "Plain", tri});
        model.pieces.push_back({"Second", "Stone", box({-1, 0, -1}, {1, 1, 1})});
        ASSERT_TRUE(writeBytes("probe.3DS", encodeTdsFile(model)));
        PlacedModel back = readPlacedModel("probe.3DS", c.scale,
                                           {c.position.x, c.position.y, c.position.z}, c.rotation);
        ASSERT_EQ(back.objectNames.size(), 2u);
        EXPECT_EQ(back.objectNames[0], "First");
        EXPECT_EQ(back.faceCount, 13);
        // The box has 24 vertices, not 8: four for each of its six faces, so corners are not
        // shared between faces. The triangle adds one face to the box's 12.
        EXPECT_EQ(back.vertexCount, 3 + 24);
        ASSERT_GE(back.objectVertices.size(), 1u);
        ASSERT_GE(back.objectVertices[0].size(), 3u);
        // The third corner, authored at (1, 3, 4), must come back there in all three cases. With
        // scale 6 and no turn or offset, for example, the file has to hold (1/6, 1/2, 2/3).
        const WorldPoint& p = back.objectVertices[0][2];
        EXPECT_NEAR(p.x, 1.0, 1e-4);
        EXPECT_NEAR(p.y, 3.0, 1e-4);
        EXPECT_NEAR(p.z, 4.0, 1e-4);
        // The second read applies no placement, so materials, texture coordinates and normals are
        // seen as the file stores them.
        SceneModel raw;
        ASSERT_TRUE(raw.importFile(raw.data, "probe.3DS"));
        ASSERT_EQ(raw.data.materials.size(), 2u);
        ASSERT_GE(raw.data.objects.size(), 2u);
        EXPECT_STREQ(raw.data.materials[0].fileName, "stone.jpg");
        EXPECT_EQ(raw.data.materials[0].colour[0], 200);
        // The index is the place in the material list, not the order in which pieces use it:
        // "Plain" is second in the list although the first piece wears it.
        EXPECT_EQ(raw.data.objects[0].materialIndex, 1);
        EXPECT_FALSE(raw.data.objects[0].hasTexture);
        EXPECT_TRUE(raw.data.objects[1].hasTexture);
        ASSERT_GE(raw.data.objects[0].texCoords.size(), 1u);
        EXPECT_FLOAT_EQ(raw.data.objects[0].texCoords[0].u, 0.25f);
        // Authored counter-clockwise: the normal of (1,2,3), (2,2,3), (1,3,4)
        // is (1,0,0) x (0,1,1) = (0,-1,1), in model axes once turned back.
        ASSERT_GE(raw.data.objects[0].normals.size(), 1u);
        Vector3 n = raw.data.objects[0].normals[0];
        // Only the rotation has to be undone, because scale and offset do not change a unit
        // normal. For the 180 degree case (0, -0.707, 0.707) becomes (0, -0.707, -0.707).
        Vec3 expected = rotateY(normalized(Vec3{0, -1, 1}), -c.rotation);
        EXPECT_NEAR(n.x, expected.x, 1e-3);
        EXPECT_NEAR(n.y, expected.y, 1e-3);
        EXPECT_NEAR(n.z, expected.z, 1e-3);
    }
}

TEST(ModelToolkit, LargePartsAreSplitIntoObjectsWithinTheFileLimits) {
    ScratchDataDir scratch;
    ModelRecipe model;
    model.fileName = "big.3DS";
    Mesh strip;
    // 70,000 separate triangles: more vertices and faces than one object holds.
    for (int i = 0; i < 70000; ++i) {
        double x = i * 0.01;
        // Neighbours start 0.01 apart and are 0.005 wide, so no two triangles touch and no
        // vertices coincide.
        strip.addTriangle(strip.addVertex({x, 0, 0}), strip.addVertex({x + 0.005, 0, 0}),
                          strip.addVertex({x, 0.005, 0}));
    }
    model.materials = {{"Plain", 90, 90, 90, ""}};
    model.pieces.push_back({"Strip", "Plain", strip});
    ASSERT_TRUE(writeBytes("big.3DS", encodeTdsFile(model)));
    PlacedModel back = readPlacedModel("big.3DS", 1.0, {0, 0, 0}, 0.0);
    EXPECT_EQ(back.faceCount, 70000);
    EXPECT_EQ(back.vertexCount, 210000);
    // A 3DS object counts its vertices in 16 bits, at most 65,535, so 210,000 vertices need at
    // least four objects.
    EXPECT_GE(back.objectNames.size(), 4u);
}

TEST(ModelToolkit, AMeshPieceWithAnUnknownMaterialIsRefused) {
    ModelRecipe model;
    model.fileName = "odd.3DS";
    model.materials = {{"Stone", 1, 2, 3, ""}};
    // The piece asks for "stone" while the list holds "Stone": names must match in case too.
    model.pieces.push_back({"Piece", "stone", box({0, 0, 0}, {1, 1, 1})});
    EXPECT_THROW(encodeTdsFile(model), std::runtime_error);
}
