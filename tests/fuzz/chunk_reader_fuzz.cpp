// Feeds arbitrary bytes to the 3DS reader and checks what it hands on: every
// count matches its array and every index that drawing or the shadow volumes
// follow stays inside. Memory errors and undefined behaviour are the
// sanitizers' to catch; a hang is libFuzzer's timeout.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "models/model_data.h"
#include "platform/platform.h"

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

// Reads everything drawMesh would read, the way it reads it.
float touchModel(const ModelData& data) {
    require(data.objectCount == static_cast<int32_t>(data.objects.size()));
    require(data.materialCount == static_cast<int32_t>(data.materials.size()));
    float sum = 0.0f;
    for (const ModelObject& object : data.objects) {
        require(object.vertexCount == static_cast<int32_t>(object.vertices.size()));
        require(object.vertexCount == static_cast<int32_t>(object.normals.size()));
        require(object.faceCount == static_cast<int32_t>(object.faces.size()));
        require(object.texCoordCount == static_cast<int32_t>(object.texCoords.size()));
        require(object.materialIndex < data.materialCount || data.materialCount == 0);
        require(object.faceMaterials.empty() || object.faceMaterials.size() == object.faces.size());
        for (int32_t material : object.faceMaterials)
            require(material >= -1 && (material < data.materialCount || data.materialCount == 0));
        require(object.name[kModelNameSize - 1] == '\0');
        for (const ModelFace& face : object.faces) {
            for (int32_t v : face.vertexIndex) {
                require(v >= 0 && v < object.vertexCount);
                sum += object.vertices[v].x + object.normals[v].y;
                if (v < object.texCoordCount)
                    sum += object.texCoords[v].u;
            }
        }
    }
    for (const ModelMaterial& material : data.materials) {
        require(material.name[kModelNameSize - 1] == '\0');
        require(material.fileName[kModelNameSize - 1] == '\0');
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool quiet = [] {
        setNoticeRecorder([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;  // fmemopen refuses an empty buffer
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(bytes), size, "rb");
    if (stream == nullptr)
        return 0;
    SceneModel model;
    model.importStream(model.data, stream, size, "fuzz.3DS");
    std::fclose(stream);
    volatile float sink = touchModel(model.data);
    (void)sink;
    return 0;
}
