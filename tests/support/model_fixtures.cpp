/*
 * Builds 3DS files in memory as trees of chunks and returns their bytes. The helpers at the top
 * make materials and meshes with face groups, and addSquare supplies geometry by appending to
 * lists that must grow together. Most fixtures hand their content to modelFile; those that need
 * another opening for the editor, or a chunk beside it, build the primary chunk themselves. Chunks
 * appear in the file in the order they are added, which is often the very thing a fixture is
 * about.
 */
#include "support/model_fixtures.h"

namespace {

const std::vector<FilePoint> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// The colour comes as a finished chunk, so the caller picks its format; materialChunk takes bytes
// only.
Chunk material(const std::string& name, const Chunk& colour) {
    return Chunk(chunk_id::kMaterial)
        .add(Chunk(chunk_id::kMaterialName).text(name))
        .add(Chunk(chunk_id::kDiffuse).add(colour));
}

// Values are not clamped here, so 1.5 or -0.25 reaches the file as it is.
Chunk floatColour(uint16_t id, float red, float green, float blue) {
    return Chunk(id).f32(red).f32(green).f32(blue);
}

// The mesh's face list with the given groups as its sub-chunks.
Chunk groupedObject(const std::string& name, const std::vector<FilePoint>& points,
                    const std::vector<FileTriangle>& faces, const std::vector<FileTexCoord>& coords,
                    const std::vector<Chunk>& groups) {
    Chunk faceList = faceChunk(faces);
    // Groups go in before the face list joins the mesh: a chunk holds its children by value, so a
    // group added to faceList later would not reach the mesh.
    for (const Chunk& group : groups) faceList.add(group);
    Chunk mesh = Chunk(chunk_id::kMesh).add(vertexChunk(points)).add(texCoordChunk(coords));
    return Chunk(chunk_id::kObject).text(name).add(mesh.add(faceList));
}

Chunk squareObject(const std::string& name, float x, const std::string& materialName) {
    std::vector<FilePoint> points;
    std::vector<FileTriangle> faces;
    std::vector<FileTexCoord> coords;
    // The lists are new for each object, so the square's faces are 0 and 1, the ones its group
    // names.
    addSquare(points, faces, coords, x, 0, 1.5f);
    return groupedObject(name, points, faces, coords, {faceGroupChunk(materialName, {0, 1})});
}

}  // namespace

// Entries 0 and 4 differ only in case, entry 1 has another ending than the image on disk
// (road.tga), and entry 2 carries a path prefix.
const char* const kTextureNamesMaterials[5] = {"DEPOT_FR.TGA", "road.RGB", ".\\sign.jpg",
                                               "lost.png", "depot_fr.tga"};

Chunk faceGroupChunk(const std::string& materialName, const std::vector<uint16_t>& faces) {
    Chunk chunk(chunk_id::kFaceMaterial);
    // The count comes from the list, so it agrees with the indices that follow. "Ghost" with {6,
    // 7} gives 6 bytes of name, then 2, 6 and 7 as 16-bit values: 12 bytes of payload.
    chunk.text(materialName).u16(static_cast<uint16_t>(faces.size()));
    for (uint16_t face : faces) chunk.u16(face);
    return chunk;
}

void addSquare(std::vector<FilePoint>& points, std::vector<FileTriangle>& faces,
               std::vector<FileTexCoord>& coords, float x, float z, float side) {
    const float h = side / 2;
    // Taken before the points are appended. With 4 points already there, the new faces are (4, 5,
    // 6) and (4, 6, 7).
    const auto first = static_cast<uint16_t>(points.size());
    // Scene z is minus the file's y.
    for (const FilePoint& p : std::vector<FilePoint>{{x - h, -(z - h), 0},
                                                     {x + h, -(z - h), 0},
                                                     {x + h, -(z + h), 0},
                                                     {x - h, -(z + h), 0}})
        points.push_back(p);
    for (const FileTexCoord& c : std::vector<FileTexCoord>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
        coords.push_back(c);
    faces.push_back({first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)});
    faces.push_back({first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)});
}

Bytes editorOpeningWithObjectFile() {
    // Starts from a bare editor chunk, since editorChunk would put the mesh version first.
    Chunk editor = Chunk(chunk_id::kEditor).add(objectChunk("Box", kTriangle, {{0, 1, 2}}));
    return Chunk(chunk_id::kPrimary).add(versionChunk(3)).add(editor).bytes();
}

Bytes editorOpeningWithMaterialFile() {
    Chunk editor = Chunk(chunk_id::kEditor)
                       .add(materialChunk("First", {10, 20, 30}))
                       .add(Chunk(chunk_id::kMeshVersion).u32(3))
                       .add(objectChunk("Uses", kTriangle, {{0, 1, 2}}, {"First"}));
    return Chunk(chunk_id::kPrimary).add(versionChunk(3)).add(editor).bytes();
}

Bytes floatColourFile() {
    Chunk diffuse = Chunk(chunk_id::kDiffuse)
                        .add(floatColour(0x0010, 0.8f, 0.5f, 0.2f))
                        .add(floatColour(0x0013, 0.9f, 0.9f, 0.9f));
    // Written out because material() wraps a single colour chunk, and this diffuse holds two.
    Chunk grey =
        Chunk(chunk_id::kMaterial).add(Chunk(chunk_id::kMaterialName).text("Grey")).add(diffuse);
    return modelFile({grey, material("Gamma", floatColour(0x0013, 1.5f, -0.25f, 0.5f)),
                      material("Bytes", Chunk(0x0012).u8(7).u8(8).u8(9)),
                      objectChunk("o", kTriangle, {{0, 1, 2}}, {"Grey"})});
}

Bytes twoGroupFile() {
    std::vector<FilePoint> points;
    std::vector<FileTriangle> faces;
    std::vector<FileTexCoord> coords;
    for (float x : {-3.0f, -1.0f, 1.0f, 3.0f}) addSquare(points, faces, coords, x, 0, 1.5f);
    // The groups do not follow face order: "Ghost" names the last square ahead of "Road", which
    // names the second. A reader that took groups as consecutive runs of faces would colour the
    // wrong squares.
    Chunk street = groupedObject("Street", points, faces, coords,
                                 {faceGroupChunk("Grass", {0, 1}), faceGroupChunk("Ghost", {6, 7}),
                                  faceGroupChunk("Road", {2, 3})});
    return modelFile({materialChunk("Grass", {9, 9, 9}, "grass.png"),
                      materialChunk("Road", {255, 128, 0}), street});
}

Bytes textureNamesFile() {
    std::vector<Chunk> content;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "Tex" + std::to_string(i);
        content.push_back(materialChunk(name, {0, 0, 0}, kTextureNamesMaterials[i]));
    }
    // A second loop, so that every material stands before the first object. Square i uses material
    // i; square 3 lies at -4 + 2 * 3 = 2.
    for (int i = 0; i < 5; ++i) {
        content.push_back(squareObject("Square" + std::to_string(i), -4.0f + 2.0f * i,
                                       "Tex" + std::to_string(i)));
    }
    return modelFile(content);
}

Bytes wholeKeyframerFile() {
    Chunk editor = editorChunk()
                       .add(materialChunk("Stone", {100, 110, 120}))
                       .add(objectChunk("First", kTriangle, {{0, 1, 2}}, {"Stone"}))
                       .add(objectChunk("Second", {{0, 0, 1}, {2, 0, 1}, {0, 2, 1}, {2, 2, 1}},
                                        {{0, 1, 2}, {1, 3, 2}}, {"Stone"}));
    Chunk keyframer = Chunk(chunk_id::kKeyframer)
                          .add(Chunk(0xB00A).u16(5).text("scene").u32(100))
                          .add(Chunk(0xB002).add(Chunk(0xB010).text("First").u16(0).u16(0)));
    // The keyframer is a sibling of the editor, which modelFile cannot express. It goes last, so
    // that a cut at the end of the file falls inside it.
    return Chunk(chunk_id::kPrimary).add(versionChunk(3)).add(editor).add(keyframer).bytes();
}

Bytes cutKeyframerFile() {
    Bytes bytes = wholeKeyframerFile();
    // This removes half of the last 16-bit value in the 0xB010 chunk. The lengths are already
    // written, so that chunk and those around it, up to the primary one, each declare one byte
    // more than is left.
    bytes.pop_back();
    return bytes;
}

std::vector<std::pair<std::string, Bytes>> realWorldFixtures() {
    return {{"editor_object_first", editorOpeningWithObjectFile()},
            {"editor_material_first", editorOpeningWithMaterialFile()},
            {"float_colours", floatColourFile()},
            {"two_groups", twoGroupFile()},
            {"texture_names", textureNamesFile()},
            {"cut_keyframer", cutKeyframerFile()}};
}
