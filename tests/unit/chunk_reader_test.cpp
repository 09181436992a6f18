// The 3DS reader on tiny streams built in the test: what it stores, what it
// reports, and how it copes with damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "models/model_data.h"
#include "platform/platform.h"
#include "support/chunk_builder.h"
#include "support/image_fixtures.h"
#include "support/model_fixtures.h"

namespace {

using Notice = std::pair<std::string, std::string>;  // text, caption

// Takes the notices for the lifetime of the object.
class NoticeLog {
  public:
    // The recorder keeps this object's address, so a log has to stay where it was built. The tests
    // hold it as a local and never copy it.
    NoticeLog() {
        setNoticeRecorder([this](const std::string& text, const std::string& caption) {
            notices.emplace_back(text, caption);
        });
    }
    // This clears the recorder and does not put an earlier one back, so logs must follow one
    // another. readBytes makes its own, and a test that held a log across a call to it would
    // record nothing afterwards.
    ~NoticeLog() { setNoticeRecorder(nullptr); }
    std::vector<Notice> notices;
};

// What one read left behind. The data lives here and not in the SceneModel, which is gone by the
// time a test looks at the result.
struct ReadResult {
    bool ok = false;
    ModelData data;
    std::vector<Notice> notices;
};

// Reads the bytes as the file "test.3DS" would be read.
ReadResult readBytes(const Bytes& bytes) {
    // The const_cast is needed because fmemopen takes a non-const buffer; with mode "rb" the bytes
    // are only read.
    ReadResult result;
    // The log has to exist before the import starts, or the notices raised during the read would
    // miss it.
    NoticeLog log;
    // fmemopen refuses an empty buffer; an empty stream is /dev/null.
    std::FILE* stream =
        bytes.empty() ? std::fopen("/dev/null", "rb")
                      : fmemopen(const_cast<unsigned char*>(bytes.data()), bytes.size(), "rb");
    SceneModel model;
    // The reader fills the ModelData it is handed, here the result's own. It also gets the
    // stream's size, and the name serves for the texts of its notices.
    result.ok = model.importStream(result.data, stream, bytes.size(), "test.3DS");
    std::fclose(stream);
    // Copied out while the log still lives; its destructor runs when the function returns.
    result.notices = log.notices;
    return result;
}

// `levels` editor chunks, each inside the one before, around `inner`.
Bytes nestedEditors(int levels, const Bytes& inner) {
    // Each level opens with a mesh version chunk, the usual first child of an editor. With a
    // 6-byte header and a 4-byte value it takes 10 bytes, so a level adds 16 bytes before its
    // content.
    const Bytes meshVersion = Chunk(chunk_id::kMeshVersion).u32(3).bytes();
    const size_t perLevel = 6 + meshVersion.size();
    Bytes out;
    for (int level = 0; level < levels; ++level) {
        // A chunk's length counts its own header and all that is nested in it, so the outer levels
        // are the longest. With 2 levels around 30 bytes the outer one gets 16 * 2 + 30 = 62 and
        // the inner one 16 * 1 + 30 = 46. Knowing the lengths beforehand lets the stream be
        // written front to back in one loop, even for 200000 levels.
        const uint32_t length = static_cast<uint32_t>(perLevel * (levels - level) + inner.size());
        // Ids and lengths are little-endian, low byte first: a length of 62 is written as 3E 00 00
        // 00.
        out.push_back(chunk_id::kEditor & 0xFF);
        out.push_back(chunk_id::kEditor >> 8);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(length >> (8 * i)));
        out.insert(out.end(), meshVersion.begin(), meshVersion.end());
    }
    // No closing bytes follow the innermost content; all levels end together, where their lengths
    // say.
    out.insert(out.end(), inner.begin(), inner.end());
    return Chunk(chunk_id::kPrimary).raw(out).bytes();
}

// The smallest mesh that has a face. It lies in the file's z = 0 plane, which becomes y = 0 once
// the reader has turned the axes.
const std::vector<FilePoint> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<FileTriangle> kOneFace = {{0, 1, 2}};

// Checks what must hold after any read, also a failed one: the counts agree with the lists, and
// the indices stay inside them. Code that loops by a count or follows an index relies on this. The
// checks are EXPECTs, so one broken rule does not hide the others.
void expectConsistent(const ModelData& data) {
    EXPECT_EQ(data.objectCount, static_cast<int>(data.objects.size()));
    EXPECT_EQ(data.materialCount, static_cast<int>(data.materials.size()));
    for (const ModelObject& object : data.objects) {
        EXPECT_EQ(object.vertexCount, static_cast<int>(object.vertices.size()));
        EXPECT_EQ(object.vertexCount, static_cast<int>(object.normals.size()));
        EXPECT_EQ(object.faceCount, static_cast<int>(object.faces.size()));
        EXPECT_EQ(object.texCoordCount, static_cast<int>(object.texCoords.size()));
        // The per-face list is optional. It is left empty when one material serves the whole
        // object, and otherwise has one entry for each face that was kept.
        EXPECT_TRUE(object.faceMaterials.empty() ||
                    object.faceMaterials.size() == object.faces.size());
        for (int32_t material : object.faceMaterials) {
            // -1 marks a face whose group names an unknown material. The upper bound is at least
            // 1, so index 0 passes even in a model without materials, where it is the value an
            // object starts with.
            EXPECT_GE(material, -1);
            EXPECT_LT(material, std::max(data.materialCount, 1));
        }
        for (const ModelFace& face : object.faces) {
            for (int32_t index : face.vertexIndex) {
                EXPECT_GE(index, 0);
                EXPECT_LT(index, object.vertexCount);
            }
        }
    }
}

}  // namespace

TEST(ChunkReader, ReportsMissingFileAndWrongPrimaryChunk) {
    ScratchDataDir scratch;
    // The content is an ordinary editor, so the wrong first id is the only reason for the refusal.
    writeFileBytes("Data/Models/wrong.3DS", Chunk(0x4D4C).add(editorChunk()).bytes());
    // An empty file can be opened, so it has to give the primary chunk's notice and not the one
    // for a missing file.
    writeFileBytes("Data/Models/empty.3DS", {});
    writeFileBytes("Data/Models/good.3DS", modelFile({objectChunk("a", kTriangle, kOneFace)}));
    struct Case {
        const char* file;
        bool ok;
        // The expected notices in order, compared whole with text and caption. An empty list means
        // that the read must stay silent.
        std::vector<Notice> notices;
    } cases[] = {
        {"Data/Models/none.3DS",
         false,
         {{"Unable to find the file: Data/Models/none.3DS!", "Erroneous call to filename"}}},
        {"Data/Models/wrong.3DS",
         false,
         {{"Unable to load PRIMARY chuck from file: Data/Models/wrong.3DS!", "Error"}}},
        {"Data/Models/empty.3DS",
         false,
         {{"Unable to load PRIMARY chuck from file: Data/Models/empty.3DS!", "Error"}}},
        {"Data/Models/good.3DS", true, {}},
    };
    for (const Case& c : cases) {
        NoticeLog log;
        // A new model for each case, since a model that has imported once refuses a second import.
        SceneModel model;
        EXPECT_EQ(model.importFile(model.data, c.file), c.ok) << c.file;
        EXPECT_EQ(log.notices, c.notices) << c.file;
        EXPECT_EQ(model.data.objectCount, c.ok ? 1 : 0) << c.file;
        // A refused file must leave no objects behind; for a good one this line checks nothing.
        EXPECT_TRUE(c.ok || model.data.objects.empty()) << c.file;
    }
}

TEST(ChunkReader, WarnsAboutVersionsAboveThreeAndStillLoads) {
    const Notice warning{"This 3DS file is over version 3 so it may load incorrectly", "Warning"};
    struct Case {
        uint32_t version;
        // The warning starts above 3, so 3 itself is silent. The largest value makes sure that the
        // comparison is unsigned: as a signed number it would be -1 and pass without a warning.
        bool warns;
    } cases[] = {{2, false}, {3, false}, {4, true}, {0xFFFFFFFF, true}};
    for (const Case& c : cases) {
        Chunk editor = editorChunk().add(objectChunk("a", kTriangle, kOneFace));
        const ReadResult r =
            readBytes(Chunk(chunk_id::kPrimary).add(versionChunk(c.version)).add(editor).bytes());
        EXPECT_TRUE(r.ok);
        // A warning does not make the read fail: ok stays true and the object is there. Comparing
        // the whole list also catches a warning that is given twice.
        EXPECT_EQ(r.notices, c.warns ? std::vector<Notice>{warning} : std::vector<Notice>{})
            << c.version;
        ASSERT_EQ(r.data.objectCount, 1);
        ASSERT_GE(r.data.objects.size(), 1u);
        EXPECT_EQ(r.data.objects[0].faceCount, 1);
    }
}

TEST(ChunkReader, StoresMaterialsAndConvertsToYUp) {
    // The three vertices differ in each axis and have mixed signs, so a swapped or wrongly negated
    // axis shows. The face starts at vertex 2, so a reader that sorted or rotated the corners
    // would be caught as well.
    Chunk mesh = Chunk(chunk_id::kMesh)
                     .add(vertexChunk({{1, 2, 3}, {-4, 5, -6}, {0, 0, 0.5f}}))
                     .add(texCoordChunk({{0.25f, 0.75f}, {1, 0}, {0, 1}}))
                     .add(faceChunk({{2, 0, 1}}).add(faceMaterialChunk("Stone", 1)));
    const ReadResult r = readBytes(modelFile({materialChunk("Stone", {200, 100, 50}, "stone.jpg"),
                                              Chunk(chunk_id::kObject).text("Rock").add(mesh)}));
    ASSERT_TRUE(r.ok);
    expectConsistent(r.data);
    ASSERT_EQ(r.data.materialCount, 1);
    ASSERT_GE(r.data.materials.size(), 1u);
    const ModelMaterial& material = r.data.materials[0];
    EXPECT_STREQ(material.name, "Stone");
    EXPECT_STREQ(material.fileName, "stone.jpg");
    EXPECT_EQ(material.colour[0], 200);
    EXPECT_EQ(material.colour[1], 100);
    EXPECT_EQ(material.colour[2], 50);
    ASSERT_EQ(r.data.objectCount, 1);
    ASSERT_GE(r.data.objects.size(), 1u);
    const ModelObject& object = r.data.objects[0];
    EXPECT_STREQ(object.name, "Rock");
    ASSERT_EQ(object.vertexCount, 3);
    // The file's z-up axes become y-up by (x, y, z) -> (x, z, -y): {1, 2, 3} gives {1, 3, -2} and
    // {-4, 5, -6} gives {-4, -6, -5}. The values are only moved and negated, so they can be
    // compared exactly. The last z may come out as -0, which equals 0.
    const float expected[3][3] = {{1, 3, -2}, {-4, -6, -5}, {0, 0.5f, 0}};
    ASSERT_GE(object.vertices.size(), 3u);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(object.vertices[v].x, expected[v][0]) << v;
        EXPECT_EQ(object.vertices[v].y, expected[v][1]) << v;
        EXPECT_EQ(object.vertices[v].z, expected[v][2]) << v;
    }
    ASSERT_EQ(object.texCoordCount, 3);
    ASSERT_GE(object.texCoords.size(), 1u);
    EXPECT_EQ(object.texCoords[0].u, 0.25f);
    EXPECT_EQ(object.texCoords[0].v, 0.75f);  // stored as read, no flip
    ASSERT_EQ(object.faceCount, 1);
    ASSERT_GE(object.faces.size(), 1u);
    EXPECT_EQ(object.faces[0].vertexIndex[0], 2);
    EXPECT_EQ(object.faces[0].vertexIndex[1], 0);
    EXPECT_EQ(object.faces[0].vertexIndex[2], 1);
    // Index 0 is also what an object without any group has. The texture flag below is what shows
    // that the group was read and found its material.
    EXPECT_EQ(object.materialIndex, 0);
    EXPECT_TRUE(object.hasTexture);
}

TEST(ChunkReader, DiffuseColourTakesTheFirstOfTwoColourSubChunks) {
    // Both colours sit in one diffuse chunk. The reader takes 10, 20, 30 and must then go on from
    // the end of the diffuse chunk, not from the end of the first colour, or it would lose its
    // place before the texture map.
    Chunk material =
        Chunk(chunk_id::kMaterial)
            .add(Chunk(chunk_id::kMaterialName).text("Twice"))
            .add(Chunk(chunk_id::kDiffuse)
                     .add(Chunk(chunk_id::kColourBytes).u8(10).u8(20).u8(30))
                     .add(Chunk(0x0012).u8(40).u8(50).u8(60)))
            .add(Chunk(chunk_id::kTextureMap).add(Chunk(chunk_id::kMapFileName).text("after.png")));
    const ReadResult r = readBytes(modelFile({material}));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.data.materialCount, 1);
    ASSERT_GE(r.data.materials.size(), 1u);
    const ModelMaterial& m = r.data.materials[0];
    EXPECT_EQ(m.colour[0], 10);
    EXPECT_EQ(m.colour[1], 20);
    EXPECT_EQ(m.colour[2], 30);
    EXPECT_STREQ(m.name, "Twice");
    EXPECT_STREQ(m.fileName, "after.png") << "the material's later sub-chunks are still read";
}

TEST(ChunkReader, MaterialGroupsMatchExactlyAndTheLastOneWins) {
    // Two rules meet here. The index follows the last group, even to -1 when that group's name is
    // unknown, while the texture flag stays set once one group has named a textured material. So
    // "Textured", "Plain" gives index 1 with the flag on, and "Textured", "PLAIN" gives -1 with
    // the flag still on.
    struct Case {
        std::vector<std::string> groups;
        int materialIndex;
        bool hasTexture;
    } cases[] = {
        {{"Textured", "Plain"}, 1, true},
        {{"Plain", "Textured"}, 0, true},
        {{"Plain"}, 1, false},
        {{"plain"}, -1, false},  // letter case matters
        {{"Textured", "PLAIN"}, -1, true},
        {{"Plai"}, -1, false},
        {{}, 0, false},  // no group: the all-zero object's index
    };
    for (const Case& c : cases) {
        // The materials come first in the file, so "Textured" is index 0 and "Plain" is index 1.
        // Only the first has a texture file.
        const ReadResult r = readBytes(modelFile(
            {materialChunk("Textured", {1, 2, 3}, "t.png"), materialChunk("Plain", {4, 5, 6}),
             objectChunk("o", kTriangle, kOneFace, c.groups)}));
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.data.objectCount, 1);
        ASSERT_GE(r.data.objects.size(), 1u);
        const std::string label = c.groups.empty() ? "none" : c.groups.front() + "...";
        EXPECT_EQ(r.data.objects[0].materialIndex, c.materialIndex) << label;
        EXPECT_EQ(r.data.objects[0].hasTexture, c.hasTexture) << label;
    }
}

TEST(ChunkReader, GroupWithoutAnyMaterialLeavesIndexAlone) {
    const ReadResult r = readBytes(modelFile({objectChunk("o", kTriangle, kOneFace, {"Ghost"})}));
    ASSERT_TRUE(r.ok);
    ASSERT_GE(r.data.objects.size(), 1u);
    // With no materials to search, the index keeps its starting value 0. This differs from a name
    // that is looked for among existing materials and not found, which gives -1.
    EXPECT_EQ(r.data.objects[0].materialIndex, 0);
    EXPECT_FALSE(r.data.objects[0].hasTexture);
}

TEST(ChunkReader, OnlyTheTextureMapChunkSetsTheFileName) {
    // The bump map holds the same kind of file name chunk as a texture map, so the reader has to
    // go by the parent chunk. Taking the name from here would also switch on the object's texture
    // flag.
    Chunk material =
        Chunk(chunk_id::kMaterial)
            .add(Chunk(chunk_id::kMaterialName).text("Bumpy"))
            .add(Chunk(chunk_id::kBumpMap).add(Chunk(chunk_id::kMapFileName).text("bump.png")));
    const ReadResult r =
        readBytes(modelFile({material, objectChunk("o", kTriangle, kOneFace, {"Bumpy"})}));
    ASSERT_TRUE(r.ok);
    ASSERT_GE(r.data.materials.size(), 1u);
    ASSERT_GE(r.data.objects.size(), 1u);
    EXPECT_STREQ(r.data.materials[0].fileName, "");
    EXPECT_EQ(r.data.objects[0].materialIndex, 0);
    EXPECT_FALSE(r.data.objects[0].hasTexture);
}

TEST(ChunkReader, ObjectWithoutMeshAndSkippedChunks) {
    // Keyframe data with content that means nothing to the model. It has to be passed over without
    // a notice and without adding an object.
    Chunk keyframer = Chunk(chunk_id::kKeyframer).add(Chunk(0xB002).u32(99).text("junk"));
    // An object chunk that holds a light in place of a mesh. It still counts as an object, with
    // its name and empty lists, so the indices of later objects include it.
    Chunk light = Chunk(chunk_id::kObject).text("Lamp").add(Chunk(0x4600).f32(1).f32(2).f32(3));
    // The mesh object stands behind the light and an unused editor chunk. It is found only if both
    // are skipped by exactly their lengths.
    Bytes file = Chunk(chunk_id::kPrimary)
                     .add(versionChunk(3))
                     .add(editorChunk()
                              .add(light)
                              .add(Chunk(0x0100).f32(1))
                              .add(objectChunk("Mesh", kTriangle, kOneFace)))
                     .add(keyframer)
                     .bytes();
    const ReadResult r = readBytes(file);
    ASSERT_TRUE(r.ok);
    expectConsistent(r.data);
    ASSERT_EQ(r.data.objectCount, 2);
    ASSERT_GE(r.data.objects.size(), 2u);
    const ModelObject& lamp = r.data.objects[0];
    EXPECT_STREQ(lamp.name, "Lamp");
    EXPECT_EQ(lamp.vertexCount, 0);
    EXPECT_EQ(lamp.faceCount, 0);
    EXPECT_TRUE(lamp.vertices.empty() && lamp.faces.empty() && lamp.normals.empty());
    EXPECT_TRUE(lamp.texCoords.empty());
    EXPECT_EQ(r.data.objects[1].faceCount, 1);
}

namespace {

// Compares an object from a damaged file with the same one from the whole file. The position check
// covers one coordinate per vertex and stops at the smaller count, so differing counts are
// reported without reading past either list. A failed ASSERT in here leaves only this function;
// the calling test goes on.
void expectSameObject(const ModelObject& got, const ModelObject& want, const std::string& what) {
    EXPECT_STREQ(got.name, want.name) << what;
    EXPECT_EQ(got.vertexCount, want.vertexCount) << what;
    EXPECT_EQ(got.faceCount, want.faceCount) << what;
    EXPECT_EQ(got.texCoordCount, want.texCoordCount) << what;
    EXPECT_EQ(got.materialIndex, want.materialIndex) << what;
    EXPECT_EQ(got.hasTexture, want.hasTexture) << what;
    ASSERT_GE(got.vertices.size(), static_cast<size_t>(std::min(got.vertexCount, want.vertexCount)))
        << what;
    ASSERT_GE(want.vertices.size(),
              static_cast<size_t>(std::min(got.vertexCount, want.vertexCount)))
        << what;
    for (int32_t v = 0; v < std::min(got.vertexCount, want.vertexCount); ++v) {
        EXPECT_EQ(got.vertices[v].y, want.vertices[v].y) << what << " vertex " << v;
    }
}

}  // namespace

// Every prefix of a valid file ends the walk and is reported; what stays is
// exactly the objects and materials that were read whole before the cut.
TEST(ChunkReader, EveryTruncationIsReportedAndKeepsWhatWasReadWhole) {
    // Two objects and two materials, with texture coordinates, groups and both textured and plain
    // materials, so that the cuts fall inside many kinds of chunk.
    const std::vector<FilePoint> quad = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const Bytes whole = modelFile(
        {materialChunk("M", {1, 2, 3}, "m.png"), materialChunk("N", {4, 5, 6}),
         objectChunk("o", quad, {{0, 1, 2}, {1, 3, 2}}, {"M"}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}),
         objectChunk("p", kTriangle, kOneFace, {"N"})});
    const ReadResult complete = readBytes(whole);
    ASSERT_TRUE(complete.ok);
    EXPECT_TRUE(complete.notices.empty());
    ASSERT_EQ(complete.data.objectCount, 2);
    // The counts from the previous cut. One more byte may complete something but must never take
    // away what was already kept.
    int previousObjects = 0;
    int previousMaterials = 0;
    ASSERT_GE(complete.data.objects.size(), 2u);
    ASSERT_GE(complete.data.materials.size(), static_cast<size_t>(complete.data.materialCount));
    // The full length is left out, because that read succeeds; it was done above as the reference.
    for (size_t length = 0; length < whole.size(); ++length) {
        const std::string what = "cut at " + std::to_string(length);
        const ReadResult r = readBytes(Bytes(whole.begin(), whole.begin() + length));
        EXPECT_FALSE(r.ok) << what;
        // A list that was cut halfway must not leave a count or an index pointing at data that
        // never arrived.
        expectConsistent(r.data);
        ASSERT_EQ(r.notices.size(), 1u) << what;
        EXPECT_EQ(r.notices[0].second, "Error");
        // The primary id takes two bytes. With 0 or 1 byte the file cannot be recognised at all;
        // from 2 bytes on it is a 3DS file that ends too early, which gives the other text.
        const std::string expected = length < 2
                                         ? "Unable to load PRIMARY chuck from file: test.3DS!"
                                         : "Unable to read the whole file: test.3DS!";
        EXPECT_EQ(r.notices[0].first, expected) << what;
        // Only whole ones, in file order, and more of them the later the cut.
        ASSERT_LE(r.data.objectCount, complete.data.objectCount) << what;
        ASSERT_LE(r.data.materialCount, complete.data.materialCount) << what;
        EXPECT_GE(r.data.objectCount, previousObjects) << what;
        EXPECT_GE(r.data.materialCount, previousMaterials) << what;
        previousObjects = r.data.objectCount;
        previousMaterials = r.data.materialCount;
        ASSERT_GE(r.data.objects.size(), static_cast<size_t>(r.data.objectCount)) << what;
        ASSERT_GE(r.data.materials.size(), static_cast<size_t>(r.data.materialCount)) << what;
        for (int i = 0; i < r.data.objectCount; ++i)
            expectSameObject(r.data.objects[i], complete.data.objects[i], what);
        for (int i = 0; i < r.data.materialCount; ++i) {
            EXPECT_STREQ(r.data.materials[i].name, complete.data.materials[i].name) << what;
            EXPECT_STREQ(r.data.materials[i].fileName, complete.data.materials[i].fileName) << what;
        }
        // The last object ends 1 byte before the file does.
        if (length == whole.size() - 1) {
            // One missing byte is enough to lose the second object, which leaves only the first.
            EXPECT_EQ(r.data.objectCount, 1) << what;
        }
    }
    EXPECT_EQ(previousMaterials, 2) << "both materials come before the objects";
}

TEST(ChunkReader, FileCutInsideTheKeyframerKeepsTheWholeModel) {
    const ReadResult whole = readBytes(wholeKeyframerFile());
    // The undamaged file is the reference for the cut one, so the test does not repeat what the
    // fixture holds.
    ASSERT_TRUE(whole.ok);
    const ReadResult cut = readBytes(cutKeyframerFile());
    // The read reports failure although both objects and the material are complete: the return
    // value speaks for the file, not for what was kept.
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.notices,
              (std::vector<Notice>{{"Unable to read the whole file: test.3DS!", "Error"}}));
    expectConsistent(cut.data);
    ASSERT_EQ(cut.data.objectCount, 2);
    ASSERT_EQ(cut.data.materialCount, 1);
    ASSERT_GE(cut.data.materials.size(), 1u);
    EXPECT_EQ(cut.data.materials[0].colour[2], 120);
    ASSERT_GE(cut.data.objects.size(), 2u);
    ASSERT_GE(whole.data.objects.size(), 2u);
    for (int i = 0; i < 2; ++i)
        expectSameObject(cut.data.objects[i], whole.data.objects[i], "object " + std::to_string(i));
    // A 3DS mesh brings no normals of its own, so they have to be worked out for the kept objects
    // even when the read fails.
    ASSERT_GE(cut.data.objects[1].normals.size(), 1u);
    EXPECT_FLOAT_EQ(cut.data.objects[1].normals[0].y, 1.0f) << "normals are computed";
}

TEST(ChunkReader, EditorsFirstChildIsReadUnlessItIsTheMeshVersion) {
    // A reader that took the editor's first child for the mesh version without looking at its id
    // would lose this object.
    const ReadResult objectFirst = readBytes(editorOpeningWithObjectFile());
    ASSERT_TRUE(objectFirst.ok);
    ASSERT_EQ(objectFirst.data.objectCount, 1);
    ASSERT_GE(objectFirst.data.objects.size(), 1u);
    EXPECT_STREQ(objectFirst.data.objects[0].name, "Box");
    EXPECT_EQ(objectFirst.data.objects[0].faceCount, 1);

    const ReadResult materialFirst = readBytes(editorOpeningWithMaterialFile());
    ASSERT_TRUE(materialFirst.ok);
    ASSERT_EQ(materialFirst.data.materialCount, 1);
    ASSERT_GE(materialFirst.data.materials.size(), 1u);
    EXPECT_STREQ(materialFirst.data.materials[0].name, "First");
    EXPECT_EQ(materialFirst.data.materials[0].colour[1], 20);
    ASSERT_EQ(materialFirst.data.objectCount, 1);
    ASSERT_GE(materialFirst.data.objects.size(), 1u);
    EXPECT_EQ(materialFirst.data.objects[0].materialIndex, 0) << "its object finds it";

    // A version chunk there is read as the editor's other children are.
    Chunk editor =
        Chunk(chunk_id::kEditor).add(versionChunk(5)).add(objectChunk("v", kTriangle, kOneFace));
    const ReadResult version = readBytes(Chunk(chunk_id::kPrimary).add(editor).bytes());
    ASSERT_TRUE(version.ok);
    // Version 5 is above 3, so the one warning proves that the chunk was read and not just skipped
    // as the first child.
    EXPECT_EQ(version.notices.size(), 1u);
    EXPECT_EQ(version.data.objectCount, 1);
}

TEST(ChunkReader, FloatColoursAreClampedAndRounded) {
    const ReadResult r = readBytes(floatColourFile());
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.data.materialCount, 3);
    // A float channel is limited to 0..1 and scaled to 0..255 with rounding: 0.8 gives 204, and
    // 0.5 gives 127.5 and so 128. Without the limit, 1.5 would give 382.5, which does not fit a
    // byte. Colours stored as bytes are taken as they are.
    struct Case {
        const char* name;
        int red, green, blue;
    } cases[] = {
        {"Grey", 204, 128, 51},  // 0.8, 0.5, 0.2; the gamma copy after it is skipped
        {"Gamma", 255, 0, 128},  // 1.5 and -0.25 clamped
        {"Bytes", 7, 8, 9},
    };
    ASSERT_GE(r.data.materials.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const ModelMaterial& m = r.data.materials[i];
        EXPECT_STREQ(m.name, cases[i].name);
        EXPECT_EQ(m.colour[0], cases[i].red) << cases[i].name;
        EXPECT_EQ(m.colour[1], cases[i].green) << cases[i].name;
        EXPECT_EQ(m.colour[2], cases[i].blue) << cases[i].name;
    }
    ASSERT_GE(r.data.objects.size(), 1u);
    EXPECT_EQ(r.data.objects[0].materialIndex, 0);
}

TEST(ChunkReader, MaterialGroupsMarkTheirFaces) {
    const ReadResult r = readBytes(twoGroupFile());
    ASSERT_TRUE(r.ok);
    expectConsistent(r.data);
    ASSERT_EQ(r.data.objectCount, 1);
    ASSERT_GE(r.data.objects.size(), 1u);
    const ModelObject& street = r.data.objects[0];
    // Faces without a group take the object's own index, which comes from the last group, so they
    // can be settled only when the groups have been read. A group with an unknown material is a
    // different case and keeps -1 for its faces.
    EXPECT_EQ(street.materialGroupCount, 3);
    EXPECT_EQ(street.materialIndex, 1) << "the last group's, as before";
    EXPECT_TRUE(street.hasTexture);
    // Grass 0-1, Road 2-3, no group 4-5 (the object's: Road), Ghost 6-7.
    EXPECT_EQ(street.faceMaterials, (std::vector<int32_t>{0, 0, 1, 1, 1, 1, -1, -1}));

    // One group: no per-face list. Face numbers past the faces are passed
    // over; faces dropped for naming a missing vertex take their material
    // with them.
    struct Case {
        const char* what;
        std::vector<Chunk> groups;
        std::vector<FileTriangle> faces;
        // An empty list means that the object's index serves for all faces. In the last case face
        // 1 is dropped, and its entry has to go with it: B marks face 0 and A marks faces 1 and 2,
        // which gives 1, 0, 0 before the drop and 1, 0 after it. Left as it was, the list would no
        // longer line up with the faces.
        std::vector<int32_t> expected;
    } cases[] = {
        {"one group", {faceGroupChunk("A", {0})}, {{0, 1, 2}, {2, 1, 0}}, {}},
        {"past the faces",
         {faceGroupChunk("A", {0, 9, 65535}), faceGroupChunk("B", {1})},
         {{0, 1, 2}, {2, 1, 0}},
         {0, 1}},
        {"dropped face",
         {faceGroupChunk("B", {0}), faceGroupChunk("A", {1, 2})},
         {{0, 1, 2}, {0, 1, 7}, {2, 1, 0}},
         {1, 0}},
    };
    for (const Case& c : cases) {
        Chunk faces = faceChunk(c.faces);
        // Groups are sub-chunks of the face list and follow its triangles, so the number of faces
        // is known before a group refers to them.
        for (const Chunk& group : c.groups) faces.add(group);
        Chunk mesh = Chunk(chunk_id::kMesh).add(vertexChunk(kTriangle)).add(faces);
        const ReadResult g =
            readBytes(modelFile({materialChunk("A", {1, 1, 1}), materialChunk("B", {2, 2, 2}),
                                 Chunk(chunk_id::kObject).text("o").add(mesh)}));
        ASSERT_TRUE(g.ok) << c.what;
        expectConsistent(g.data);
        ASSERT_GE(g.data.objects.size(), 1u) << c.what;
        EXPECT_EQ(g.data.objects[0].faceMaterials, c.expected) << c.what;
    }
}

TEST(ChunkReader, ChildLongerThanItsParentIsCutAtTheParentsEnd) {
    // The vertex list claims 1000 bytes inside a mesh that has 44 left: the
    // list is cut there, and the object after the mesh is still read.
    Chunk mesh = Chunk(chunk_id::kMesh).add(vertexChunk(kTriangle).declaredLength(1000));
    const ReadResult r = readBytes(modelFile({Chunk(chunk_id::kObject).text("cut").add(mesh),
                                              objectChunk("next", kTriangle, kOneFace)}));
    ASSERT_TRUE(r.ok);
    expectConsistent(r.data);
    ASSERT_EQ(r.data.objectCount, 2);
    ASSERT_GE(r.data.objects.size(), 2u);
    // The cut takes nothing from the list itself: the 44 bytes are a 6-byte header, a 2-byte count
    // and three vertices of 12 bytes.
    EXPECT_EQ(r.data.objects[0].vertexCount, 3);
    EXPECT_STREQ(r.data.objects[1].name, "next");
    EXPECT_EQ(r.data.objects[1].faceCount, 1);
}

TEST(ChunkReader, CountsAreCheckedAgainstTheBytesTheChunkHolds) {
    // A list gets the smaller of its stated count and what its bytes have room for. The first case
    // has 24 bytes after the count, which is 2 vertices of 12; half a vertex has 4 bytes and gives
    // none; the texture coordinates have 8 bytes, which is one pair. Trusting the count would read
    // into the chunks that follow.
    struct Case {
        const char* what;
        Chunk list;
        int vertices, faces, texCoords;
    } cases[] = {
        // count 65535 but room for two vertices: only those two exist
        {"vertex count too large",
         Chunk(chunk_id::kVertices).u16(65535).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6), 2, 0, 0},
        {"vertex list without count", Chunk(chunk_id::kVertices), 0, 0, 0},
        {"half a vertex", Chunk(chunk_id::kVertices).u16(1).f32(1), 0, 0, 0},
        {"face count too large", Chunk(chunk_id::kFaces).u16(500).u16(0).u16(0).u16(0).u16(0), 0, 0,
         0},
        {"texture coordinate count too large", Chunk(chunk_id::kTexCoords).u16(9).f32(1).f32(2), 0,
         0, 1},
    };
    for (const Case& c : cases) {
        Chunk mesh = Chunk(chunk_id::kMesh).add(c.list);
        const ReadResult r = readBytes(modelFile({Chunk(chunk_id::kObject).text("o").add(mesh),
                                                  objectChunk("after", kTriangle, kOneFace)}));
        ASSERT_TRUE(r.ok) << c.what;
        expectConsistent(r.data);
        ASSERT_EQ(r.data.objectCount, 2) << c.what;
        ASSERT_GE(r.data.objects.size(), 2u) << c.what;
        EXPECT_EQ(r.data.objects[0].vertexCount, c.vertices) << c.what;
        EXPECT_EQ(r.data.objects[0].texCoordCount, c.texCoords) << c.what;
        // However wrong the count was, reading goes on at the end of the list's chunk, so the
        // object behind it is found.
        EXPECT_EQ(r.data.objects[1].faceCount, 1) << c.what << ": the next object is read";
    }
}

TEST(ChunkReader, PayloadsLongerThanDeclaredStoreOnlyTheDeclaredAmount) {
    // The count says one vertex, but a second one and a stray byte follow. The surplus must be
    // neither stored nor left for the next chunk header to be read from.
    Chunk vertices = vertexChunk({{1, 2, 3}}).f32(99).f32(99).f32(99).u8(7);
    Chunk coords = texCoordChunk({{0.5f, 0.25f}}).f32(9).f32(9);
    Chunk mesh = Chunk(chunk_id::kMesh).add(vertices).add(coords).add(faceChunk({{0, 0, 0}}));
    Chunk material =
        Chunk(chunk_id::kMaterial)
            .add(Chunk(chunk_id::kMaterialName).text("F"))
            .add(Chunk(chunk_id::kDiffuse)
                     .add(  // a float colour: 12 bytes
                         Chunk(0x0010).f32(0.5f).f32(0.5f).f32(0.5f)))
            .add(Chunk(chunk_id::kTextureMap).add(Chunk(chunk_id::kMapFileName).text("f.png")));
    // The mesh version chunk has 9 bytes of payload where 4 are usual, so the editor's next child
    // is found only by the chunk's declared length.
    Chunk editor = Chunk(chunk_id::kEditor).add(Chunk(chunk_id::kMeshVersion).u32(3).u32(3).u8(1));
    editor.add(material).add(Chunk(chunk_id::kObject).text("o").add(mesh));
    Chunk version = Chunk(chunk_id::kVersion).u32(3).u32(9);  // 4 bytes more than usual
    const ReadResult r = readBytes(Chunk(chunk_id::kPrimary).add(version).add(editor).bytes());
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.notices.empty()) << "only the first four bytes are the version";
    expectConsistent(r.data);
    ASSERT_EQ(r.data.objectCount, 1);
    ASSERT_GE(r.data.objects.size(), 1u);
    const ModelObject& object = r.data.objects[0];
    ASSERT_EQ(object.vertexCount, 1);
    ASSERT_GE(object.vertices.size(), 1u);
    // The file's z, after the turn to y-up. A 99 here would mean that the surplus was taken for
    // the vertex.
    EXPECT_EQ(object.vertices[0].y, 3.0f);
    ASSERT_EQ(object.texCoordCount, 1);
    ASSERT_GE(object.texCoords.size(), 1u);
    EXPECT_EQ(object.texCoords[0].u, 0.5f);
    EXPECT_EQ(object.faceCount, 1);
    ASSERT_EQ(r.data.materialCount, 1);
    ASSERT_GE(r.data.materials.size(), 1u);
    EXPECT_STREQ(r.data.materials[0].fileName, "f.png");
    // 0.5 * 255 is 127.5, which rounds up to 128.
    const unsigned char* colour = r.data.materials[0].colour;
    EXPECT_EQ(colour[0], 128);  // the float colour 0.5
    EXPECT_EQ(colour[1], 128);
    EXPECT_EQ(colour[2], 128);
}

TEST(ChunkReader, LongNamesAreTruncatedTo254Characters) {
    // Both names are longer than what is kept, and by different amounts: 46 characters are dropped
    // from one and 146 from the other. The dropped part still has to be read up to its terminator,
    // since the chunks after the object's name begin there.
    const std::string longName(300, 'n');
    const std::string longFile(400, 'f');
    Chunk material = materialChunk(longName, {1, 1, 1}, longFile);
    const ReadResult r =
        readBytes(modelFile({material, objectChunk(longName, kTriangle, kOneFace, {longName})}));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.data.objectCount, 1);
    ASSERT_GE(r.data.materials.size(), 1u);
    ASSERT_GE(r.data.objects.size(), 1u);
    EXPECT_EQ(std::string(r.data.materials[0].name), longName.substr(0, 254));
    EXPECT_EQ(std::string(r.data.materials[0].fileName), longFile.substr(0, 254));
    EXPECT_EQ(std::string(r.data.objects[0].name), longName.substr(0, 254));
    EXPECT_EQ(r.data.objects[0].faceCount, 1) << "the mesh after the long name is read";
    // The group's name is shortened in the same way as the material's, so an exact comparison
    // still succeeds. Without a match the index would be -1.
    EXPECT_EQ(r.data.objects[0].materialIndex, 0) << "both truncated names still match";
}

TEST(ChunkReader, NameWithoutTerminatorStopsAtTheChunksEnd) {
    // Three letters and no zero byte. A reader that looked for the terminator beyond the chunk
    // would swallow the header of the next object.
    Chunk unterminated = Chunk(chunk_id::kObject).raw({'a', 'b', 'c'});
    const ReadResult r =
        readBytes(modelFile({unterminated, objectChunk("next", kTriangle, kOneFace)}));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.data.objectCount, 2);
    ASSERT_GE(r.data.objects.size(), 2u);
    EXPECT_STREQ(r.data.objects[0].name, "abc");
    EXPECT_STREQ(r.data.objects[1].name, "next");
}

TEST(ChunkReader, FacesNamingMissingVerticesAreDropped) {
    // Three vertices allow the indices 0 to 2. Index 3 is the first one outside, and 65535 is the
    // largest a file can hold, which would turn into -1 in a signed 16-bit number and slip past a
    // check of the upper bound alone.
    const ReadResult r = readBytes(modelFile({objectChunk(
        "o", kTriangle, {{0, 1, 2}, {0, 1, 3}, {2, 1, 0}, {65535, 0, 1}, {1, 2, 0}})}));
    ASSERT_TRUE(r.ok);
    expectConsistent(r.data);
    ASSERT_GE(r.data.objects.size(), 1u);
    const ModelObject& object = r.data.objects[0];
    ASSERT_EQ(object.faceCount, 3);
    ASSERT_GE(object.faces.size(), 3u);
    // Faces 1 and 3 of the file are gone, so its faces 2 and 4 move up to places 1 and 2.
    EXPECT_EQ(object.faces[1].vertexIndex[0], 2) << "the good faces keep their order";
    EXPECT_EQ(object.faces[2].vertexIndex[0], 1);

    // Faces but no vertices at all: nothing is left to draw.
    Chunk mesh = Chunk(chunk_id::kMesh).add(faceChunk({{0, 1, 2}}));
    const ReadResult bare = readBytes(modelFile({Chunk(chunk_id::kObject).text("bare").add(mesh)}));
    ASSERT_TRUE(bare.ok);
    ASSERT_GE(bare.data.objects.size(), 1u);
    EXPECT_EQ(bare.data.objects[0].faceCount, 0);
}

TEST(ChunkReader, MoreThanAHundredMaterialsAreKept) {
    std::vector<Chunk> content;
    // The names differ only in their number, and "m1" and "m12" are prefixes of "m120". A
    // comparison that accepted a prefix would stop at index 1 and not reach 120.
    for (int i = 0; i < 130; ++i)
        content.push_back(materialChunk("m" + std::to_string(i), {1, 2, 3}, "t.png"));
    content.push_back(objectChunk("o", kTriangle, kOneFace, {"m120"}));
    const ReadResult r = readBytes(modelFile(content));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.data.materialCount, 130);
    ASSERT_GE(r.data.objects.size(), 1u);
    EXPECT_EQ(r.data.objects[0].materialIndex, 120);
}

TEST(ChunkReader, MalformedLengthsEndTheWalk) {
    // Kept as plain bytes so that it can be placed directly behind a malformed header. Most cases
    // put it in the primary chunk itself, where the reader also finds objects.
    const Bytes object = objectChunk("o", kTriangle, kOneFace).bytes();
    struct Case {
        // Taken literally, a length of 0 would never move the walk past its own header, so the six
        // header bytes are the least that is consumed. The same rule turns a primary of length 0
        // into an empty one: the object lies outside it and is not read. Too long is different,
        // because the file then ends before the chunk does, and only that makes the read fail.
        const char* what;
        Bytes bytes;
        bool ok;
        int objects;
    } cases[] = {
        // a length below the header's own six bytes counts as a bare header
        {"zero-length child",
         Chunk(chunk_id::kPrimary).add(Chunk(0x1234).declaredLength(0)).raw(object).bytes(), true,
         1},
        {"editor of length 3",
         Chunk(chunk_id::kPrimary)
             .add(Chunk(chunk_id::kEditor).declaredLength(3))
             .raw(object)
             .bytes(),
         true, 1},
        {"primary of length 0", Chunk(chunk_id::kPrimary).raw(object).declaredLength(0).bytes(),
         true, 0},
        // the object is whole before the file ends
        {"primary of length 4 GB",
         Chunk(chunk_id::kPrimary).raw(object).declaredLength(0xFFFFFFFF).bytes(), false, 1},
        {"editor without room for its sub-chunk",
         Chunk(chunk_id::kPrimary).add(Chunk(chunk_id::kEditor).u16(1)).raw(object).bytes(), true,
         1},
        {"colour chunk without sub-chunk",
         modelFile({Chunk(chunk_id::kMaterial).add(Chunk(chunk_id::kDiffuse).u8(1)),
                    objectChunk("o", kTriangle, kOneFace)}),
         true, 1},
        {"leftover bytes after the children",
         Chunk(chunk_id::kPrimary).raw(object).raw({1, 2, 3}).bytes(), true, 1},
    };
    for (const Case& c : cases) {
        const ReadResult r = readBytes(c.bytes);
        expectConsistent(r.data);
        EXPECT_EQ(r.ok, c.ok) << c.what;
        // A damaged length inside a complete file passes silently; a file that ends too early
        // gives exactly one notice.
        EXPECT_EQ(r.notices.size(), c.ok ? 0u : 1u) << c.what;
        EXPECT_EQ(r.data.objectCount, c.objects) << c.what;
    }
}

TEST(ChunkReader, DeepNestingDoesNotExhaustTheStack) {
    const Bytes object = objectChunk("deep", kTriangle, kOneFace).bytes();
    // About 3.2 MB of nested headers. Descending one call per level could use up the stack, so
    // past a limit a chunk is skipped by its length. That counts as a good read, although the
    // object inside is lost.
    const ReadResult deep = readBytes(nestedEditors(200000, object));
    EXPECT_TRUE(deep.ok);
    EXPECT_TRUE(deep.data.objects.empty()) << "objects nested past the limit are skipped";

    // Nesting that is only unusual must still work. The limit lies somewhere between these two
    // depths, and the test does not fix its exact value.
    const ReadResult near = readBytes(nestedEditors(6, object));
    ASSERT_TRUE(near.ok);
    ASSERT_EQ(near.data.objectCount, 1);
    ASSERT_GE(near.data.objects.size(), 1u);
    EXPECT_STREQ(near.data.objects[0].name, "deep");
}

TEST(ChunkReader, ModelIsImportedOnce) {
    const Bytes file = modelFile({objectChunk("o", kTriangle, kOneFace)});
    SceneModel model;
    for (bool expected : {true, false}) {
        // Each round opens a new stream at its start, so the second refusal comes from the model
        // and not from a stream that has been used up.
        std::FILE* stream = fmemopen(const_cast<unsigned char*>(file.data()), file.size(), "rb");
        EXPECT_EQ(model.importStream(model.data, stream, file.size(), "once.3DS"), expected);
        // Closing the stream is left to the caller, also when the import is refused.
        std::fclose(stream);
    }
    // The refused import leaves the first one's content as it was: one object, neither doubled nor
    // cleared.
    EXPECT_EQ(model.data.objectCount, 1);
}
