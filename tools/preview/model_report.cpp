/*
 * Turns a model that has been read into the text the preview prints. describeModel sums the counts
 * for the first line, then lets objectLine and materialLine word the rest, object by object and
 * material by material. The model is only read, though wording a textured material may search the
 * disk for its file.
 */
#include "tools/preview/model_report.h"

#include <string>

#include "models/models.h"

namespace {

// "1 object", "2 objects".
std::string counted(long long count, const char* noun) {
    // Only adds an s, so callers word "vertices" themselves.
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string quoted(const char* text) {
    return std::string("\"") + text + "\"";
}

std::string materialName(const ModelData& data, int32_t index) {
    // An index outside the list means the object has no usable material; the wording then tells a
    // model with materials from one without any.
    if (index >= 0 && index < data.materialCount)
        return quoted(data.materials[index].name);
    return data.materialCount > 0 ? "(none: no material of that name)" : "(none)";
}

std::string objectLine(const ModelData& data, const ModelObject& object) {
    std::string line = "  object " + quoted(object.name) + ": " +
                       std::to_string(object.vertexCount) +
                       (object.vertexCount == 1 ? " vertex, " : " vertices, ") +
                       counted(object.faceCount, "face") + ", ";
    // With no per-face list, one material covers the whole object; otherwise the number of groups
    // is given instead of a name.
    if (object.faceMaterials.empty())
        return line + "material " + materialName(data, object.materialIndex) + "\n";
    return line + counted(object.materialGroupCount, "material group") + "\n";
}

std::string materialLine(const ModelMaterial& material, int32_t index) {
    std::string line =
        "  material " + quoted(material.name) + ": colour " + std::to_string(material.colour[0]) +
        " " + std::to_string(material.colour[1]) + " " + std::to_string(material.colour[2]);
    if (material.fileName[0] == '\0')
        return line + ", no texture\n";
    line += ", texture " + quoted(material.fileName);
    // Indices start at 0, so kMaxModelMaterials itself is the first one past the limit. Such a
    // texture is not searched for.
    if (index >= kMaxModelMaterials)
        return line + " (not drawn: only the first " + std::to_string(kMaxModelMaterials) +
               " materials get textures)\n";
    const std::string found = findTextureFile(material.fileName);
    return line + (found.empty() ? ": not found\n" : ": found " + found + "\n");
}

}  // namespace

std::string describeModel(const ModelData& data, const std::string& file) {
    // Summed in 64 bits, so that many large objects cannot overflow the totals.
    long long vertices = 0;
    long long faces = 0;
    for (const ModelObject& object : data.objects) {
        vertices += object.vertexCount;
        faces += object.faceCount;
    }
    std::string text = file + ": " + counted(data.objectCount, "object") + ", " +
                       std::to_string(vertices) + (vertices == 1 ? " vertex, " : " vertices, ") +
                       counted(faces, "face") + ", " + counted(data.materialCount, "material") +
                       "\n";
    for (const ModelObject& object : data.objects) text += objectLine(data, object);
    for (int32_t i = 0; i < data.materialCount; ++i) text += materialLine(data.materials[i], i);
    return text;
}
