// Builds small 3DS byte streams for tests and fuzz seeds: a tree of chunks
// whose lengths are computed on output, unless a test sets a wrong one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/chunk_ids.h"

using Bytes = std::vector<unsigned char>;

class Chunk {
  public:
    explicit Chunk(uint16_t id) : id_(id) {}

    // Payload, written before the children.
    Chunk& u8(uint8_t value);
    Chunk& u16(uint16_t value);
    Chunk& u32(uint32_t value);
    Chunk& f32(float value);
    Chunk& text(const std::string& value);  // with its NUL
    Chunk& raw(const Bytes& bytes);
    Chunk& add(const Chunk& child);
    // Writes this length instead of the true one.
    Chunk& declaredLength(uint32_t length);

    Bytes bytes() const;

  private:
    uint16_t id_;
    Bytes payload_;
    std::vector<Chunk> children_;
    std::optional<uint32_t> declaredLength_;
};

using FilePoint = std::array<float, 3>;  // file axes, z up
using FileTriangle = std::array<uint16_t, 3>;
using FileTexCoord = std::array<float, 2>;

// The usual pieces, with true lengths.
Chunk versionChunk(uint32_t version);
Chunk editorChunk();  // opens with its mesh-version sub-chunk
Chunk materialChunk(const std::string& name, std::array<uint8_t, 3> rgb,
                    const std::string& textureFile = "");
Chunk vertexChunk(const std::vector<FilePoint>& points);
Chunk faceChunk(const std::vector<FileTriangle>& triangles);  // add groups as children
Chunk faceMaterialChunk(const std::string& material, uint16_t faces);
Chunk texCoordChunk(const std::vector<FileTexCoord>& coords);
// A named object with a mesh of these vertices and faces; each group name
// becomes a face material group of the face list.
Chunk objectChunk(const std::string& name, const std::vector<FilePoint>& points,
                  const std::vector<FileTriangle>& triangles,
                  const std::vector<std::string>& groups = {},
                  const std::vector<FileTexCoord>& coords = {});
// The primary chunk: version 3, then an editor chunk holding `content`.
Bytes modelFile(const std::vector<Chunk>& content);

void writeFileBytes(const std::string& path, const Bytes& bytes);
