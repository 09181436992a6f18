// Vertex normals: the weighting by area, the defined special cases, and
// agreement bit for bit with a scan of every face for every vertex.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "models/model_data.h"

namespace {

ModelObject makeObject(const std::vector<Vector3>& vertices,
                       const std::vector<std::array<int32_t, 3>>& faces) {
    ModelObject object;
    object.vertices = vertices;
    object.vertexCount = static_cast<int32_t>(vertices.size());
    for (const auto& f : faces) object.faces.push_back(ModelFace{{f[0], f[1], f[2]}});
    object.faceCount = static_cast<int32_t>(faces.size());
    return object;
}

std::vector<Vector3> computeFor(const ModelObject& object) {
    ModelData data;
    data.objects.push_back(object);
    data.objectCount = 1;
    SceneModel model;
    model.computeNormals(data);
    return data.objects[0].normals;
}

// The reference: for each vertex, every face in order.
std::vector<Vector3> directScan(const ModelObject& o) {
    std::vector<Vector3> faceNormals(o.faces.size());
    for (size_t f = 0; f < o.faces.size(); ++f) {
        const Vector3& p0 = o.vertices[o.faces[f].vertexIndex[0]];
        const Vector3& p1 = o.vertices[o.faces[f].vertexIndex[1]];
        const Vector3& p2 = o.vertices[o.faces[f].vertexIndex[2]];
        const Vector3 a{p0.x - p2.x, p0.y - p2.y, p0.z - p2.z};
        const Vector3 b{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
        faceNormals[f] = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    std::vector<Vector3> normals(o.vertices.size());
    for (int32_t v = 0; v < o.vertexCount; ++v) {
        Vector3 sum;
        int shared = 0;
        for (size_t f = 0; f < o.faces.size(); ++f) {
            const int32_t* index = o.faces[f].vertexIndex;
            if (index[0] == v || index[1] == v || index[2] == v) {
                sum.x += faceNormals[f].x;
                sum.y += faceNormals[f].y;
                sum.z += faceNormals[f].z;
                ++shared;
            }
        }
        const float divisor = static_cast<float>(-shared);
        const Vector3 n{sum.x / divisor, sum.y / divisor, sum.z / divisor};
        const float length = std::sqrt((n.x * n.x + n.y * n.y) + n.z * n.z);
        normals[v] = {n.x / length, n.y / length, n.z / length};
    }
    return normals;
}

// A rumpled grid whose rows share vertices, plus faces that name one vertex
// twice and triangles repeated with their corners rotated.
ModelObject rumpledGrid(int side) {
    std::vector<Vector3> vertices;
    uint32_t seed = 12345;
    auto jitter = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    };
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            vertices.push_back({x + 0.3f * jitter(), jitter() * 2.0f, z + 0.3f * jitter()});
        }
    }
    std::vector<std::array<int32_t, 3>> faces;
    for (int z = 0; z + 1 < side; ++z) {
        for (int x = 0; x + 1 < side; ++x) {
            const int32_t a = z * side + x, b = a + 1, c = a + side, d = c + 1;
            faces.push_back({a, c, b});
            faces.push_back({b, c, d});
            if ((x + z) % 5 == 0)
                faces.push_back({a, a, d});  // duplicated corner
            if ((x + z) % 7 == 0)
                faces.push_back({c, d, b});  // the same triangle again
        }
    }
    return makeObject(vertices, faces);
}

void expectBitIdentical(const std::vector<Vector3>& got, const std::vector<Vector3>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t v = 0; v < got.size(); ++v) {
        EXPECT_EQ(std::memcmp(&got[v], &want[v], sizeof(Vector3)), 0)
            << "vertex " << v << ": (" << got[v].x << ", " << got[v].y << ", " << got[v].z
            << ") vs (" << want[v].x << ", " << want[v].y << ", " << want[v].z << ")";
    }
}

}  // namespace

TEST(ModelNormals, SingleTriangleFacesTheSideItsCornersCircleCounterClockwise) {
    const auto normals = computeFor(makeObject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    ASSERT_EQ(normals.size(), 3u);
    for (const Vector3& n : normals) {
        EXPECT_EQ(n.x, 0.0f);
        EXPECT_EQ(n.y, 0.0f);
        EXPECT_EQ(n.z, 1.0f);
    }
}

TEST(ModelNormals, LargerFaceWeighsInProportionToItsArea) {
    // Edge A-B along z; a face of area 1 facing +y and one of area 3 facing +x.
    const auto normals = computeFor(
        makeObject({{0, 0, 0}, {0, 0, 2}, {1, 0, 0}, {0, 3, 0}}, {{0, 1, 2}, {0, 3, 1}}));
    ASSERT_EQ(normals.size(), 4u);
    const float root10 = std::sqrt(10.0f);
    for (int v : {0, 1}) {
        EXPECT_FLOAT_EQ(normals[v].x, 3.0f / root10) << v;
        EXPECT_FLOAT_EQ(normals[v].y, 1.0f / root10) << v;
        EXPECT_FLOAT_EQ(normals[v].z, 0.0f) << v;
    }
    EXPECT_FLOAT_EQ(normals[2].y, 1.0f);
    EXPECT_FLOAT_EQ(normals[3].x, 1.0f);
}

TEST(ModelNormals, UndefinedNormalsAreZeroAndObjectsWithoutFacesGetTheirArray) {
    // Vertex 3 belongs to no face; vertices 4-6 form a triangle of zero area.
    const auto normals = computeFor(
        makeObject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
                   {{0, 1, 2}, {4, 5, 6}}));
    ASSERT_EQ(normals.size(), 7u);
    for (int v : {3, 4, 5, 6}) {
        EXPECT_EQ(normals[v].x, 0.0f) << v;
        EXPECT_EQ(normals[v].y, 0.0f) << v;
        EXPECT_EQ(normals[v].z, 0.0f) << v;
    }
    EXPECT_EQ(normals[0].z, 1.0f);

    const auto faceless = computeFor(makeObject({{0, 0, 0}, {1, 2, 3}}, {}));
    EXPECT_EQ(faceless.size(), 2u);

    ModelData empty;  // a model with no objects at all
    SceneModel model;
    model.computeNormals(empty);
    EXPECT_TRUE(empty.objects.empty());
}

TEST(ModelNormals, BitIdenticalToTheDirectScanWithSharedAndDuplicatedCorners) {
    const ModelObject grid = rumpledGrid(23);
    expectBitIdentical(computeFor(grid), directScan(grid));
}

// Linear time, seen as a ratio within one run: four times the faces must not
// take anything like the sixteen times a scan of every face per vertex would.
static double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

TEST(ModelNormals, TimeGrowsLinearlyWithTheMesh) {
    auto fastest = [](const ModelObject& object) {
        double best = 1e30;
        for (int run = 0; run < 5; ++run) {
            const double start = threadCpuSeconds();
            const auto normals = computeFor(object);
            const double took = threadCpuSeconds() - start;
            EXPECT_EQ(normals.size(), object.vertices.size());
            best = std::min(best, took);
        }
        return best;
    };
    // Sixteen times the mesh: linear work takes about 16 times as long, the
    // vertex-by-face scan 256 times. The time is this thread's processor
    // time, which other programs on a busy machine do not stretch as they do
    // the wall clock's; the wide margin covers what they still can (caches).
    const double small = fastest(rumpledGrid(64));
    const double large = fastest(rumpledGrid(256));
    EXPECT_LT(large / small, 64.0) << small << " s vs " << large << " s";
}
