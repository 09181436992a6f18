// Writes the fuzz target's seed corpus: small models that reach every chunk
// the reader understands, into the directory given as the only argument.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/chunk_builder.h"
#include "support/model_fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // A unit square, counted round from the origin and split along its 0-2 diagonal into two
    // triangles. The coords below give one pair per corner in the same order.
    const std::vector<FilePoint> quad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<FileTriangle> faces = {{0, 1, 2}, {0, 2, 3}};
    const std::vector<FileTexCoord> coords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Built by hand because its diffuse chunk holds two colours, first the bytes 1, 2, 3 and then
    // three floats of 0.5, so the reader meets both forms under one parent. It also names a bump
    // map.
    Chunk twoColours =
        Chunk(chunk_id::kMaterial)
            .add(Chunk(chunk_id::kMaterialName).text("Two"))
            .add(Chunk(chunk_id::kDiffuse)
                     .add(Chunk(chunk_id::kColourBytes).u8(1).u8(2).u8(3))
                     .add(Chunk(0x0010).f32(0.5f).f32(0.5f).f32(0.5f)))
            .add(Chunk(chunk_id::kBumpMap).add(Chunk(chunk_id::kMapFileName).text("b.png")));
    // Each pair is a file name without its extension and the bytes to write. The "nomesh" object
    // has no mesh chunk inside, and "cut" declares 4000 bytes for a list of four points, so that
    // length runs far past the end of the data.
    const std::vector<std::pair<std::string, Bytes>> seeds = {
        {"triangle", modelFile({objectChunk("t", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})})},
        {"materials", modelFile({materialChunk("Tex", {200, 100, 50}, "t.png"),
                                 materialChunk("Plain", {1, 2, 3}), twoColours,
                                 objectChunk("q", quad, faces, {"Tex", "Plain"}, coords),
                                 objectChunk("r", quad, faces, {"Two"})})},
        {"version4", Chunk(chunk_id::kPrimary)
                         .add(versionChunk(4))
                         .add(editorChunk().add(objectChunk("v", quad, faces)))
                         .add(Chunk(chunk_id::kKeyframer).add(Chunk(0xB002).u32(0)))
                         .bytes()},
        {"nomesh", modelFile({Chunk(chunk_id::kObject).text("light").add(Chunk(0x4600).f32(1))})},
        {"cut",
         modelFile({Chunk(chunk_id::kObject)
                        .text("c")
                        .add(Chunk(chunk_id::kMesh).add(vertexChunk(quad).declaredLength(4000)))})},
    };
    // Both loops write into the same folder, so a name used here must not appear among the
    // real-world fixtures.
    for (const auto& [name, bytes] : seeds) writeFileBytes(folder + "/" + name + ".3DS", bytes);
    for (const auto& [name, bytes] : realWorldFixtures())
        writeFileBytes(folder + "/" + name + ".3DS", bytes);
    return 0;
}
