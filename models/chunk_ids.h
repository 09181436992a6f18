// The chunk ids of the 3DS layout: the ones the reader understands, the ones
// the model generator writes and the ones the tests' chunk builder uses to
// craft files the reader must skip. One list, so the three cannot drift.
#pragma once

#include <cstdint>

namespace chunk_id {
constexpr uint16_t kPrimary = 0x4D4D;
constexpr uint16_t kVersion = 0x0002;
constexpr uint16_t kEditor = 0x3D3D;
constexpr uint16_t kMeshVersion = 0x3D3E;
constexpr uint16_t kMaterial = 0xAFFF;
constexpr uint16_t kObject = 0x4000;
constexpr uint16_t kKeyframer = 0xB000;  // skipped by the reader
constexpr uint16_t kMaterialName = 0xA000;
constexpr uint16_t kDiffuse = 0xA020;
constexpr uint16_t kColourFloats = 0x0010;       // red, green, blue floats 0..1
constexpr uint16_t kColourBytes = 0x0011;        // red, green, blue bytes
constexpr uint16_t kColourGammaFloats = 0x0013;  // floats, gamma corrected
constexpr uint16_t kTextureMap = 0xA200;
constexpr uint16_t kBumpMap = 0xA230;  // skipped by the reader
constexpr uint16_t kMapFileName = 0xA300;
constexpr uint16_t kMesh = 0x4100;
constexpr uint16_t kVertices = 0x4110;
constexpr uint16_t kFaces = 0x4120;
constexpr uint16_t kFaceMaterial = 0x4130;
constexpr uint16_t kTexCoords = 0x4140;
constexpr uint16_t kSmoothing = 0x4150;  // face smoothing groups
}  // namespace chunk_id
