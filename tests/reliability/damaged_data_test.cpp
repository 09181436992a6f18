// The generated models, height map and images, damaged: every 3DS file cut
// short at several points and with bytes flipped (fixed seeds), the height
// map short, empty and unreadable, an image of each format cut and flipped. Nothing may crash or
// hang; a model loads with every index inside its arrays, and one that is cut short or broken is
// reported. The sanitizer run builds this binary with AddressSanitizer too, which catches any read
// outside a buffer on the way.
//
// The generated Data/ tree is found under FOUNTAIN_DATA_PARENT.
#include <IL/il.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "models/model_data.h"
#include "platform/platform.h"
#include "world/world.h"

namespace {

using Bytes = std::vector<unsigned char>;

const char* const kModelFiles[] = {
    "spring2.3DS",      "gardendoor.3DS", "lamp.3DS", "lamp_lamp.3DS", "lampX5.3DS",
    "lampX5_lamps.3DS", "palme.3DS",      "rock.3DS", "rock+gras.3DS", "elf.3DS"};

struct Notice {
    std::string text;
    std::string caption;
};

std::string dataPath(const std::string& relative) {
    const char* parent = std::getenv("FOUNTAIN_DATA_PARENT");
    return std::string(parent != nullptr ? parent : ".") + "/Data/" + relative;
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes, size_t count) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
}

// A scratch folder for the damaged copies, and the notices given meanwhile.
class DamagedData : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/fountain-damaged-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch_ = pattern;
        setNoticeRecorder([this](const std::string& text, const std::string& caption) {
            notices_.push_back({text, caption});
        });
    }
    void TearDown() override {
        setNoticeRecorder(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }

    std::string scratchFile(const std::string& name) const { return scratch_ + "/" + name; }

    std::string scratch_;
    std::vector<Notice> notices_;
};

// Everything drawing and the shadow volumes index stays inside its array.
void expectConsistent(const ModelData& model, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(model.objectCount, static_cast<int32_t>(model.objects.size()));
    ASSERT_EQ(model.materialCount, static_cast<int32_t>(model.materials.size()));
    for (const ModelMaterial& material : model.materials) {
        EXPECT_LT(strnlen(material.name, kModelNameSize), static_cast<size_t>(kModelNameSize));
        EXPECT_LT(strnlen(material.fileName, kModelNameSize), static_cast<size_t>(kModelNameSize));
    }
    for (const ModelObject& object : model.objects) {
        EXPECT_LT(strnlen(object.name, kModelNameSize), static_cast<size_t>(kModelNameSize));
        ASSERT_EQ(object.vertexCount, static_cast<int32_t>(object.vertices.size()));
        ASSERT_EQ(object.vertexCount, static_cast<int32_t>(object.normals.size()));
        ASSERT_EQ(object.faceCount, static_cast<int32_t>(object.faces.size()));
        ASSERT_EQ(object.texCoordCount, static_cast<int32_t>(object.texCoords.size()));
        for (const ModelFace& face : object.faces) {
            for (int32_t index : face.vertexIndex) {
                ASSERT_GE(index, 0);
                ASSERT_LT(index, object.vertexCount);
            }
        }
        if (model.materialCount > 0) {
            EXPECT_GE(object.materialIndex, -1);
            EXPECT_LT(object.materialIndex, model.materialCount);
        }
    }
}

bool isEmpty(const ModelData& model) {
    return model.objects.empty() && model.materials.empty() && model.objectCount == 0 &&
           model.materialCount == 0;
}

size_t faceTotal(const ModelData& model) {
    size_t faces = 0;
    for (const ModelObject& object : model.objects) faces += object.faces.size();
    return faces;
}

TEST_F(DamagedData, EveryGeneratedModelLoadsWhole) {
    for (const char* name : kModelFiles) {
        SceneModel model;
        const std::string path = dataPath(std::string("Models/") + name);
        ASSERT_TRUE(model.importFile(model.data, path.c_str())) << path;
        EXPECT_GT(faceTotal(model.data), 0u) << path;
        expectConsistent(model.data, path);
    }
    EXPECT_TRUE(notices_.empty()) << notices_.front().caption << ": " << notices_.front().text;
}

// A file cut anywhere before its end is reported, since the primary chunk
// spans the whole file, and keeps the objects and materials read whole before
// the cut: the first ones of the file, as they are in the whole file.
TEST_F(DamagedData, ModelsCutShortAreReportedAndKeepWhatWasReadWhole) {
    for (const char* name : kModelFiles) {
        const std::string wholePath = dataPath(std::string("Models/") + name);
        const Bytes whole = readFile(wholePath);
        ASSERT_GT(whole.size(), 64u) << name;
        SceneModel complete;
        ASSERT_TRUE(complete.importFile(complete.data, wholePath.c_str())) << name;
        ASSERT_GE(complete.data.objects.size(), static_cast<size_t>(complete.data.objectCount))
            << name;
        ASSERT_GE(complete.data.materials.size(), static_cast<size_t>(complete.data.materialCount))
            << name;
        const size_t size = whole.size();
        const size_t cuts[] = {0,         1,        2,        5,        6,        7,
                               12,        23,       size / 4, size / 3, size / 2, (3 * size) / 4,
                               size - 13, size - 2, size - 1};
        for (size_t cut : cuts) {
            const std::string path = scratchFile(name);
            writeFile(path, whole, cut);
            notices_.clear();
            SceneModel model;
            const bool read = model.importFile(model.data, path.c_str());
            const std::string what = std::string(name) + " cut at " + std::to_string(cut);
            EXPECT_FALSE(read) << what;
            expectConsistent(model.data, what);
            ASSERT_LE(model.data.objectCount, complete.data.objectCount) << what;
            ASSERT_LE(model.data.materialCount, complete.data.materialCount) << what;
            ASSERT_GE(model.data.objects.size(), static_cast<size_t>(model.data.objectCount))
                << what;
            ASSERT_GE(model.data.materials.size(), static_cast<size_t>(model.data.materialCount))
                << what;
            for (int32_t i = 0; i < model.data.objectCount; ++i) {
                const ModelObject& got = model.data.objects[i];
                const ModelObject& want = complete.data.objects[i];
                EXPECT_STREQ(got.name, want.name) << what;
                EXPECT_EQ(got.faceCount, want.faceCount) << what << " object " << i;
                EXPECT_EQ(got.vertexCount, want.vertexCount) << what << " object " << i;
            }
            for (int32_t i = 0; i < model.data.materialCount; ++i)
                EXPECT_STREQ(model.data.materials[i].name, complete.data.materials[i].name) << what;
            ASSERT_EQ(notices_.size(), 1u) << what;
            EXPECT_EQ(notices_[0].caption, "Error") << what;
            const std::string expected =
                cut < 2 ? "Unable to load PRIMARY chuck from file: " + path + "!"
                        : "Unable to read the whole file: " + path + "!";
            EXPECT_EQ(notices_[0].text, expected) << what;
            if (cut < 2) {
                EXPECT_TRUE(isEmpty(model.data)) << what;
            }
        }
        // Cut one byte short, every object but the last is still there.
        writeFile(scratchFile(name), whole, size - 1);
        SceneModel lastByte;
        lastByte.importFile(lastByte.data, scratchFile(name).c_str());
        EXPECT_EQ(lastByte.data.objectCount, complete.data.objectCount - 1) << name;
    }
}

// Random bytes flipped anywhere (fixed seeds): the model loads with every
// index inside its arrays, or it is reported.
TEST_F(DamagedData, ModelsWithFlippedBytesLoadConsistentlyOrAreReported) {
    constexpr int kVariants = 40;
    int loaded = 0;
    int reported = 0;
    for (const char* name : kModelFiles) {
        const Bytes whole = readFile(dataPath(std::string("Models/") + name));
        ASSERT_FALSE(whole.empty()) << name;
        for (int variant = 0; variant < kVariants; ++variant) {
            std::mt19937 random(static_cast<unsigned>(1000 * variant + std::strlen(name)));
            Bytes damaged = whole;
            const int flips = 1 + variant % 8;
            for (int i = 0; i < flips; ++i) {
                // Half the flips land in the first 64 bytes, where the chunk
                // headers of the primary, editor and first object chunks are.
                const size_t span =
                    i % 2 == 0 ? std::min<size_t>(64, damaged.size()) : damaged.size();
                const size_t at = std::uniform_int_distribution<size_t>(0, span - 1)(random);
                damaged[at] ^=
                    static_cast<unsigned char>(std::uniform_int_distribution<int>(1, 255)(random));
            }
            const std::string path = scratchFile(name);
            writeFile(path, damaged, damaged.size());
            notices_.clear();
            SceneModel model;
            const bool read = model.importFile(model.data, path.c_str());
            const std::string what = std::string(name) + " variant " + std::to_string(variant);
            expectConsistent(model.data, what);
            if (read) {
                ++loaded;
                // A flipped version number may warn; nothing else is reported.
                for (const Notice& notice : notices_) EXPECT_EQ(notice.caption, "Warning") << what;
            } else {
                ++reported;
                ASSERT_FALSE(notices_.empty()) << what;
                EXPECT_EQ(notices_.back().caption, "Error") << what;
            }
        }
    }
    std::printf("flipped models: %d loaded, %d reported\n", loaded, reported);
    // Both outcomes occur: the flips reach chunk headers as well as payloads.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(reported, 0);
}

// One generated image of each format, cut short and with bytes flipped
// (fixed seeds, half the flips in the header), decoded as the show decodes
// it: each is refused, or DevIL decodes it to the size its header states.
TEST_F(DamagedData, DamagedTexturesAreRefusedOrDecodedToTheirHeadersSize) {
    const char* const kImages[] = {"Particles/foggrey.png", "water/caust03.bmp",
                                   "Skybox/grnplsntlf.tga", "Textures/iron.jpg"};
    ilInit();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    int decoded = 0;
    int refused = 0;
    for (const char* name : kImages) {
        const Bytes whole = readFile(dataPath(name));
        ASSERT_GT(whole.size(), 1000u) << name;
        const std::string path =
            scratchFile(std::string(name).substr(std::string(name).find('/') + 1));
        for (int variant = 0; variant < 24; ++variant) {
            std::mt19937 random(static_cast<unsigned>(77 * variant + std::strlen(name)));
            Bytes damaged = whole;
            if (variant % 3 == 0)
                damaged.resize(std::uniform_int_distribution<size_t>(0, whole.size() - 1)(random));
            for (int i = 0; i < (variant % 3 == 0 ? 0 : 1 + variant % 5); ++i) {
                const size_t span = i % 2 == 0 ? 64 : damaged.size();
                const size_t at = std::uniform_int_distribution<size_t>(0, span - 1)(random);
                damaged[at] ^=
                    static_cast<unsigned char>(std::uniform_int_distribution<int>(1, 255)(random));
            }
            writeFile(path, damaged, damaged.size());
            const ImageFileCheck result = decodeImageFile(path.c_str(), kLargestTextureSide);
            const std::string what = std::string(name) + " variant " + std::to_string(variant);
            if (result.accepted()) {
                ++decoded;
                EXPECT_EQ(ilGetInteger(IL_IMAGE_WIDTH), result.width) << what;
                EXPECT_EQ(ilGetInteger(IL_IMAGE_HEIGHT), result.height) << what;
            } else {
                ++refused;
                EXPECT_FALSE(result.reason.empty()) << what;
            }
        }
    }
    ilDeleteImages(1, &image);
    std::printf("damaged images: %d decoded, %d refused\n", decoded, refused);
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}

// A short or empty height map is not reported; what it lacks stays flat.
TEST_F(DamagedData, ShortAndEmptyHeightMapsLeaveTheRestFlat) {
    const Bytes whole = readFile(dataPath("Models/Terrain.raw"));
    ASSERT_EQ(whole.size(), static_cast<size_t>(kHeightMapBytes));
    const size_t lengths[] = {0, 1, 511, 512 * 100 + 7, static_cast<size_t>(kHeightMapBytes) - 1};
    for (size_t length : lengths) {
        const std::string path = scratchFile("Terrain.raw");
        writeFile(path, whole, length);
        notices_.clear();
        std::vector<unsigned char> buffer(kHeightMapBytes, 0xAB);
        loadRawFile(path.c_str(), kHeightMapBytes, buffer.data());
        const std::string what = "height map of " + std::to_string(length) + " bytes";
        EXPECT_TRUE(notices_.empty()) << what;
        EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + length, buffer.begin())) << what;
        for (size_t i = length; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0) << what << " at " << i;
    }
}

// A height map that opens but cannot be read (a directory of that name).
TEST_F(DamagedData, UnreadableHeightMapIsReported) {
    const std::string path = scratchFile("Terrain.raw");
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    std::vector<unsigned char> buffer(kHeightMapBytes, 0xAB);
    loadRawFile(path.c_str(), kHeightMapBytes, buffer.data());
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].caption, "Error");
    EXPECT_EQ(notices_[0].text, "Failed To Get Data!");
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), kHeightMapBytes);
}

}  // namespace
