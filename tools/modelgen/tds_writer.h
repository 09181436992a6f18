// Writes generated models as 3DS files in the chunk layout the show's reader
// takes: primary, version, editor (mesh version first), materials (name,
// 24-bit diffuse colour, texture map file name), named objects with a
// triangle mesh (vertices, texture coordinates, faces with one material
// group). Models are authored in world space; the writer stores them in the
// file's model space: the inverse of the scene placement and of the reader's
// z-up to y-up turn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modelgen/mesh_toolkit.h"

namespace modelgen {

struct Material {
    std::string name;
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    std::string textureFile;  // relative to Data/Textures/, empty for colour only
};

struct MeshPiece {
    std::string name;      // object name in the file
    std::string material;  // name of one of the model's materials
    Mesh mesh;             // world space
};

// The scene's placement of a model: world = position + Ry(rotationY) (scale m).
struct Placement {
    double scale = 1.0;
    Vec3 position;
    double rotationYDegrees = 0.0;
};

struct ModelRecipe {
    std::string fileName;  // under Data/Models/
    Placement placement;
    std::vector<Material> materials;
    std::vector<MeshPiece> pieces;
    size_t triangleCount() const;
};

// World point to the coordinates stored in the file, and back (the reader's
// axis turn followed by the placement).
Vec3 worldToFile(const Placement& placement, Vec3 world);
Vec3 fileToWorld(const Placement& placement, Vec3 file);

// The complete file. Mesh pieces with more vertices or faces than a 3DS
// object holds are split into several objects. Throws std::runtime_error when
// a piece names a material the model does not have.
std::vector<uint8_t> encodeTdsFile(const ModelRecipe& model);

// Writes bytes to a file; false when it cannot be written.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace modelgen
