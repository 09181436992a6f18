// A model written by an independent 3DS exporter reads back as the mesh it
// was made from: the test writes an OBJ, has `assimp export` turn it into a
// 3DS file and compares what our reader makes of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "models/model_data.h"
#include "platform/platform.h"
#include "support/image_fixtures.h"

namespace {

using Point = std::array<float, 3>;

struct ObjMesh {
    std::string name;
    std::vector<Point> points;              // OBJ axes
    std::vector<std::array<int, 3>> faces;  // indices into points
};

const std::vector<ObjMesh> kMeshes = {
    {"first",
     {{1, 0, 0}, {-1, 0.5f, 0}, {0, 2, 0}, {0, -2, 0.25f}, {0, 0, 1.5f}, {0.125f, 0, -1}},
     {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}}},
    {"second", {{5, 5, 5}, {6, 5, 5}, {5, 6, 7}, {6.5f, 6.5f, 4}}, {{0, 1, 2}, {1, 3, 2}}},
};

void writeObj(const std::string& path) {
    std::ofstream out(path);
    int base = 1;
    for (const ObjMesh& mesh : kMeshes) {
        out << "o " << mesh.name << "\n";
        for (const Point& p : mesh.points)
            out << "v " << p[0] << " " << p[1] << " " << p[2] << "\n";
        for (const auto& f : mesh.faces) {
            out << "f " << f[0] + base << " " << f[1] + base << " " << f[2] + base << "\n";
        }
        base += static_cast<int>(mesh.points.size());
    }
}

// Our reader turns the file's z-up axes into y-up: (x, y, z) -> (x, z, -y).
// The exporter writes the OBJ coordinates unchanged as the file's.
Point asRead(const Point& p) {
    return {p[0], p[2], -p[1]};
}

Point asPoint(const Vector3& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

TEST(AssimpCrossCheck, ExportedModelReadsAsTheMeshItWasMadeFrom) {
    ASSERT_EQ(std::system("command -v assimp > /dev/null"), 0) << "assimp (assimp-utils) is needed";
    ScratchDataDir scratch;
    writeObj("mesh.obj");
    ASSERT_EQ(std::system("assimp export mesh.obj mesh.3ds > assimp.log 2>&1"), 0);

    std::vector<std::string> notices;
    setNoticeRecorder(
        [&](const std::string& text, const std::string&) { notices.push_back(text); });
    SceneModel model;
    const bool read = model.importFile(model.data, "mesh.3ds");
    setNoticeRecorder(nullptr);
    ASSERT_TRUE(read);
    EXPECT_TRUE(notices.empty());

    ASSERT_EQ(model.data.objectCount, static_cast<int>(kMeshes.size()));
    ASSERT_GE(model.data.objects.size(), kMeshes.size());
    for (size_t m = 0; m < kMeshes.size(); ++m) {
        const ObjMesh& mesh = kMeshes[m];
        const ModelObject& object = model.data.objects[m];
        EXPECT_NE(std::string(object.name).find(mesh.name), std::string::npos) << object.name;
        ASSERT_EQ(object.vertexCount, static_cast<int>(mesh.points.size())) << mesh.name;
        ASSERT_EQ(object.faceCount, static_cast<int>(mesh.faces.size())) << mesh.name;

        // The exporter may renumber vertices: compare the sets of positions...
        std::vector<Point> expected, got;
        for (const Point& p : mesh.points) expected.push_back(asRead(p));
        for (const Vector3& v : object.vertices) got.push_back(asPoint(v));
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << mesh.name;

        // ...and each face's corners, in order.
        ASSERT_GE(object.faces.size(), mesh.faces.size()) << mesh.name;
        for (size_t f = 0; f < mesh.faces.size(); ++f) {
            for (int k = 0; k < 3; ++k) {
                const Point want = asRead(mesh.points[mesh.faces[f][k]]);
                const int32_t index = object.faces[f].vertexIndex[k];
                ASSERT_GE(index, 0) << mesh.name << " face " << f;
                ASSERT_LT(static_cast<size_t>(index), object.vertices.size())
                    << mesh.name << " face " << f;
                const Point have = asPoint(object.vertices[index]);
                EXPECT_EQ(have, want) << mesh.name << " face " << f << " corner " << k;
            }
        }
    }
}
