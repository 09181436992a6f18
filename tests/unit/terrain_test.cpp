/*
 * Checks the terrain's normals against slopes worked out by hand, and the height-map loader
 * against files of several sizes. The normal tests build maps in memory, raise single heights in a
 * flat field and compare directions. The loader tests put a real file, a directory or nothing at
 * one relative path in a scratch folder. A recorder that lives as long as the case collects the
 * notices raised meanwhile, so the bytes and the messages are checked together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "math/vector_math.h"
#include "platform/platform.h"
#include "support/image_fixtures.h"
#include "world/world.h"

namespace {

using Notices = std::vector<std::pair<std::string, std::string>>;

// Records the notices shown while it lives.
class NoticeLog {
  public:
    NoticeLog() {
        setNoticeRecorder([this](const std::string& text, const std::string& caption) {
            notices.emplace_back(text, caption);
        });
    }
    // The recorder holds a pointer to this object, so it has to be removed before the object goes;
    // a later notice would otherwise write into a dead vector.
    ~NoticeLog() { setNoticeRecorder(nullptr); }
    Notices notices;
};

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    // Binary mode keeps a byte such as 10 from being translated on Windows. A failed open ends
    // this helper, not the calling test, because ASSERT returns from the function it is in.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The direction may have any length but zero: 512, 1024, 0 is scaled to about 0.447, 0.894, 0
// before comparing.
void expectNormal(const Vector4& n, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    EXPECT_NEAR(n.x, x / length, 1e-6);
    EXPECT_NEAR(n.y, y / length, 1e-6);
    EXPECT_NEAR(n.z, z / length, 1e-6);
}

constexpr const char* kMapPath = "Data/Models/Terrain.raw";

}  // namespace

TEST(TerrainNormals, FlatMapPointsStraightUpEverywhere) {
    const std::vector<unsigned char> map(kHeightMapBytes, 0);
    for (int x = kTerrainStep; x <= kTerrainEnd; x += kTerrainStep) {
        for (int z = kTerrainStep; z <= kTerrainEnd; z += kTerrainStep) {
            const Vector4 n = terrainNormal(map.data(), x, z);
            ASSERT_EQ(n.x, 0) << x << "," << z;
            ASSERT_EQ(n.y, 1) << x << "," << z;
            ASSERT_EQ(n.z, 0) << x << "," << z;
        }
    }
}

TEST(TerrainNormals, SingleBumpTiltsItsNeighboursOnly) {
    std::vector<unsigned char> map(kHeightMapBytes, 0);
    map[32 + 32 * kHeightMapSize] = 16;
    // A neighbour's two samples lie 32 apart and differ by 16, a slope of 16 / 32 = 0.5, which is
    // the ratio of 512 to 1024.
    struct Case {
        int x, z;
        double nx, ny, nz;
    } cases[] = {
        {48, 32, 512, 1024, 0},   // right of the bump: tilted toward +x
        {16, 32, -512, 1024, 0},  // left of it
        {32, 48, 0, 1024, 512},   // in front (+z)
        {32, 16, 0, 1024, -512},  // behind
        {32, 32, 0, 1, 0},        // its own height does not count
        {48, 48, 0, 1, 0},        // diagonal neighbours see nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.x << "," << c.z);
        expectNormal(terrainNormal(map.data(), c.x, c.z), c.nx, c.ny, c.nz);
    }
}

TEST(TerrainNormals, EdgeSamplesAreReadForNormalsOfTheBorderPoints) {
    std::vector<unsigned char> map(kHeightMapBytes, 0);
    map[0 + 100 * kHeightMapSize] = 32;    // column 0, left of point (16, 100)
    map[496 + 200 * kHeightMapSize] = 32;  // column 496, right of point (480, 200)
    expectNormal(terrainNormal(map.data(), 16, 100), 1024, 1024, 0);
    expectNormal(terrainNormal(map.data(), 480, 200), -1024, 1024, 0);
}

TEST(HeightMapFile, ReadsMissingShortLongAndUnreadableFiles) {
    struct Case {
        const char* name;
        int fileBytes;  // -1: no file; -2: a directory in its place
        Notices notices;
    } cases[] = {
        {"complete", kHeightMapBytes, {}},
        {"short", 1000, {}},  // not reported; the rest stays flat
        {"long", kHeightMapBytes + 77, {}},
        {"missing", -1, {{"Can't Find The Height Map!", "Error"}}},
        {"unreadable", -2, {{"Failed To Get Data!", "Error"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDataDir scratch;
        std::vector<unsigned char> file;
        if (c.fileBytes >= 0) {
            // Steps of 7 go through all 256 byte values before repeating, so data shifted by a few
            // bytes does not match.
            for (int i = 0; i < c.fileBytes; ++i)
                file.push_back(static_cast<unsigned char>(i * 7 + 1));
            writeBytes(kMapPath, file);
        } else if (c.fileBytes == -2) {
            std::filesystem::create_directory(kMapPath);
        }
        // A guard byte past the end shows that nothing beyond size is written.
        std::vector<unsigned char> buffer(kHeightMapBytes + 1, 0xAB);
        NoticeLog log;
        EXPECT_EQ(loadHeightMap(buffer.data()), buffer.data());
        EXPECT_EQ(log.notices, c.notices);
        for (int i = 0; i < kHeightMapBytes; ++i) {
            // The buffer starts at 0xAB, so the zeros expected past the file's end must have been
            // written by the loader; without a file that is the whole map.
            const unsigned char expected = i < static_cast<int>(file.size()) ? file[i] : 0;
            ASSERT_EQ(buffer[i], expected) << "byte " << i;
        }
        EXPECT_EQ(buffer[kHeightMapBytes], 0xAB);
    }
}

TEST(HeightMapFile, NullBufferOrEmptySizeReadsNothing) {
    ScratchDataDir scratch;
    // The file exists and holds nines, so an unchanged guard below cannot be put down to a missing
    // file.
    writeBytes(kMapPath, std::vector<unsigned char>(16, 9));
    NoticeLog log;
    EXPECT_EQ(loadHeightMap(nullptr), nullptr);
    unsigned char guard = 0xAB;
    loadRawFile(kMapPath, 0, &guard);
    EXPECT_EQ(guard, 0xAB);
    EXPECT_TRUE(log.notices.empty());
}
