/*
 * Builds 3DS files in memory for the tests, as a tree of chunks that is turned into bytes at the
 * end. The chained calls append values to a chunk's payload or hang child chunks below it, and the
 * free functions combine them into materials, meshes and objects. Lengths are worked out only when
 * the tree is serialized, so content can be added in steps. A declared length can replace the real
 * one, which gives a file whose header disagrees with its content.
 */
#include "chunk_builder.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// Writes the lowest byte first, so 0x0102 in two bytes becomes 02 01. Higher bytes that do not fit
// are dropped, and bytes must not exceed 4, the width of value.
void putLittleEndian(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

Chunk& Chunk::u8(uint8_t value) {
    payload_.push_back(value);
    return *this;
}

Chunk& Chunk::u16(uint16_t value) {
    putLittleEndian(payload_, value, 2);
    return *this;
}

Chunk& Chunk::u32(uint32_t value) {
    putLittleEndian(payload_, value, 4);
    return *this;
}

Chunk& Chunk::f32(float value) {
    uint32_t bits;
    // Copies the bit pattern rather than converting the number: 1.0f is stored as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    return u32(bits);
}

Chunk& Chunk::text(const std::string& value) {
    payload_.insert(payload_.end(), value.begin(), value.end());
    payload_.push_back(0);
    return *this;
}

Chunk& Chunk::raw(const Bytes& bytes) {
    payload_.insert(payload_.end(), bytes.begin(), bytes.end());
    return *this;
}

// Stores a copy, so later changes to child do not reach this chunk; fill a child before adding it.
Chunk& Chunk::add(const Chunk& child) {
    children_.push_back(child);
    return *this;
}

Chunk& Chunk::declaredLength(uint32_t length) {
    declaredLength_ = length;
    return *this;
}

// Payload comes before the children whatever order the calls were made in, and each child
// serializes itself the same way.
Bytes Chunk::bytes() const {
    Bytes body = payload_;
    for (const Chunk& child : children_) {
        const Bytes part = child.bytes();
        body.insert(body.end(), part.begin(), part.end());
    }
    Bytes out;
    putLittleEndian(out, id_, 2);
    // The length counts the 6 header bytes, 2 of id and 4 of length, so a chunk holding one u32
    // declares 10.
    putLittleEndian(out, declaredLength_.value_or(static_cast<uint32_t>(body.size() + 6)), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Chunk versionChunk(uint32_t version) {
    return Chunk(chunk_id::kVersion).u32(version);
}

Chunk editorChunk() {
    return Chunk(chunk_id::kEditor).add(Chunk(chunk_id::kMeshVersion).u32(3));
}

Chunk materialChunk(const std::string& name, std::array<uint8_t, 3> rgb,
                    const std::string& textureFile) {
    Chunk material(chunk_id::kMaterial);
    material.add(Chunk(chunk_id::kMaterialName).text(name));
    material.add(Chunk(chunk_id::kDiffuse)
                     .add(Chunk(chunk_id::kColourBytes).u8(rgb[0]).u8(rgb[1]).u8(rgb[2])));
    if (!textureFile.empty()) {
        material.add(Chunk(chunk_id::kTextureMap)
                         .add(Chunk(0x0030).u16(100))
                         .add(Chunk(chunk_id::kMapFileName).text(textureFile)));
    }
    return material;
}

Chunk vertexChunk(const std::vector<FilePoint>& points) {
    Chunk chunk(chunk_id::kVertices);
    // The count has 16 bits: beyond 65535 points it wraps, while all the points are still written.
    chunk.u16(static_cast<uint16_t>(points.size()));
    for (const FilePoint& p : points) chunk.f32(p[0]).f32(p[1]).f32(p[2]);
    return chunk;
}

Chunk faceChunk(const std::vector<FileTriangle>& triangles) {
    Chunk chunk(chunk_id::kFaces);
    chunk.u16(static_cast<uint16_t>(triangles.size()));
    for (const FileTriangle& t : triangles) chunk.u16(t[0]).u16(t[1]).u16(t[2]).u16(7);
    return chunk;
}

// Assigns the faces 0 to faces - 1, so a group always starts at the first face.
Chunk faceMaterialChunk(const std::string& material, uint16_t faces) {
    Chunk chunk(chunk_id::kFaceMaterial);
    chunk.text(material).u16(faces);
    for (uint16_t i = 0; i < faces; ++i) chunk.u16(i);
    return chunk;
}

Chunk texCoordChunk(const std::vector<FileTexCoord>& coords) {
    Chunk chunk(chunk_id::kTexCoords);
    chunk.u16(static_cast<uint16_t>(coords.size()));
    for (const FileTexCoord& c : coords) chunk.f32(c[0]).f32(c[1]);
    return chunk;
}

Chunk objectChunk(const std::string& name, const std::vector<FilePoint>& points,
                  const std::vector<FileTriangle>& triangles,
                  const std::vector<std::string>& groups, const std::vector<FileTexCoord>& coords) {
    Chunk faces = faceChunk(triangles);
    for (const std::string& group : groups) {
        // Every group names all the triangles, so several groups overlap completely. The group
        // chunks are children of the face chunk.
        faces.add(faceMaterialChunk(group, static_cast<uint16_t>(triangles.size())));
    }
    Chunk mesh(chunk_id::kMesh);
    mesh.add(vertexChunk(points));
    if (!coords.empty())
        mesh.add(texCoordChunk(coords));
    mesh.add(faces);
    return Chunk(chunk_id::kObject).text(name).add(mesh);
}

Bytes modelFile(const std::vector<Chunk>& content) {
    Chunk editor = editorChunk();
    for (const Chunk& chunk : content) editor.add(chunk);
    return Chunk(chunk_id::kPrimary).add(versionChunk(3)).add(editor).bytes();
}

void writeFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Throws when the file could not be opened, for instance in a missing folder, so a test stops
    // here instead of running on absent data.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}
