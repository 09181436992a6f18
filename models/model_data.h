// A loaded 3DS model in memory: its objects and materials, its placement in
// the scene and the texture names of its materials. Drawing and the shadow
// volumes only read objects; after loading only scale, position and rotation
// change.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "math/vectors.h"

constexpr int kModelNameSize = 255;      // bytes of a name field, NUL included
constexpr int kMaxModelMaterials = 100;  // entries of SceneModel::textureIds

// One triangle; the same index selects the vertex, its normal and its texture
// coordinate. Every index is below the object's vertexCount once loaded.
struct ModelFace {
    int32_t vertexIndex[3] = {0, 0, 0};
};

struct ModelMaterial {
    char name[kModelNameSize] = {};      // matched exactly by face material groups
    char fileName[kModelNameSize] = {};  // relative to Data/Textures/; empty: no texture
    unsigned char colour[3] = {};        // diffuse red, green, blue, 0-255
};

struct ModelObject {
    int32_t vertexCount = 0;
    int32_t faceCount = 0;
    int32_t texCoordCount = 0;
    int32_t materialIndex = 0;       // into ModelData::materials; -1 when no group matched
    bool hasTexture = false;         // some material group named a textured material
    int32_t materialGroupCount = 0;  // face material groups in the file
    char name[kModelNameSize] = {};
    std::vector<Vector3> vertices;   // vertexCount entries, y up
    std::vector<Vector3> normals;    // vertexCount unit normals (zero where undefined)
    std::vector<Vector2> texCoords;  // texCoordCount entries; empty when the file has none
    std::vector<ModelFace> faces;    // faceCount triangles
    // The material of each face when the object has two or more material
    // groups: faceCount indices into ModelData::materials, -1 for a group that
    // named no material; faces in no group have materialIndex. Empty
    // otherwise: every face then has materialIndex.
    std::vector<int32_t> faceMaterials;
};

// Consecutive faces of one object that are drawn with one material.
struct MaterialSpan {
    size_t first = 0;
    size_t count = 0;
    int32_t materialIndex = 0;
    bool textured = false;  // drawn with the material's texture
};

struct ModelData {
    int32_t objectCount = 0;    // always objects.size()
    int32_t materialCount = 0;  // always materials.size()
    std::vector<ModelMaterial> materials;
    std::vector<ModelObject> objects;
};

// The header of the chunk being read; bytesRead counts what has been consumed
// of it so far, header included.
struct ChunkHeader {
    uint16_t id = 0;
    uint32_t length = 0;
    uint32_t bytesRead = 0;
};

// A textured material whose image file was found but could not be used:
// refused by the image-file check or not decoded.
struct RefusedTexture {
    int32_t materialIndex = 0;
    std::string path;    // as handed to the loader
    std::string reason;  // why it was refused
};

// One model of the scene. Constructed empty with the default placement, loaded
// once at start-up, then drawn (directly or into display lists).
class SceneModel {
  public:
    SceneModel();
    ~SceneModel();
    SceneModel(const SceneModel&) = delete;
    SceneModel& operator=(const SceneModel&) = delete;
    SceneModel(SceneModel&&) = default;
    SceneModel& operator=(SceneModel&&) = default;

    // Reads a 3DS file into `into` and computes its normals. False, after a
    // notice, when the file is missing or does not start with the primary
    // chunk (`into` is then left empty) or ends before its chunks do (`into`
    // then keeps the objects and materials read whole before the end). A model
    // is imported once: later calls return false and change nothing.
    bool importFile(ModelData& into, const char* fileName);
    // The same from a stream that is already open, `streamSize` bytes long;
    // the stream is read forward only and not closed. `fileName` is used in
    // the notices.
    bool importStream(ModelData& into, std::FILE* stream, uint64_t streamSize,
                      const char* fileName);
    // Creates the normals of every object: area-weighted averages of the
    // normals of the faces around each vertex, summed in face order.
    void computeNormals(ModelData& model);

    // Reads the file and uploads one texture per image file that the textured
    // materials name (the first kMaxModelMaterials materials only); materials
    // naming the same file share it. A file that is found but cannot be used
    // uploads one white texel and is listed in refusedTextures.
    void load(const char* fileName);
    // Draws the material in its colour from now on, as a material without a
    // texture file is (the preview's way with a refused texture; the show
    // never calls it).
    void untextureMaterial(int32_t materialIndex);
    // Draws every object, coordinates multiplied by scale, under the current
    // modelview matrix.
    void drawMesh();
    // drawMesh at position, rotated about x, then y, then z (degrees); the
    // modelview matrix is unchanged afterwards.
    void draw();
    // The object's faces in drawing order, split where the material changes.
    std::vector<MaterialSpan> materialSpans(const ModelObject& object) const;
    // The two halves of drawMesh for one span: the texture and colour state,
    // then the span's faces [first, first + count) in one glBegin/glEnd.
    void setSpanState(const MaterialSpan& span);
    void drawSpanFaces(const ModelObject& object, const MaterialSpan& span, size_t first,
                       size_t count);

    ModelData data;
    float scale = 1.0f;
    Vector3 position;
    Vector3 rotation;  // degrees about x, y, z
    GLuint textureIds[kMaxModelMaterials] = {};
    std::vector<RefusedTexture> refusedTextures;  // filled by load, in material order

  private:
    // ---- reader (models/chunk_reader.cpp) ----
    void processChunks(ModelData& model, ChunkHeader& parent, int depth);
    void processMaterialChunks(ModelData& model, ChunkHeader& parent, int depth);
    void processObjectChunks(ModelData& model, ModelObject& object, ChunkHeader& parent, int depth);
    bool beginChild(ChunkHeader& parent, ChunkHeader& child);
    void readChunkHeader(ChunkHeader& chunk, uint32_t room);
    uint32_t readString(char* buffer, uint32_t available);
    void readPayloadString(char* buffer, ChunkHeader& chunk);
    void readVersion(ChunkHeader& chunk);
    void readColour(ModelMaterial& material, ChunkHeader& chunk);
    uint32_t readRecordCount(ChunkHeader& chunk, uint32_t recordBytes);
    void readVertices(ModelObject& object, ChunkHeader& chunk);
    void readFaces(ModelObject& object, ChunkHeader& chunk);
    void readTexCoords(ModelObject& object, ChunkHeader& chunk);
    void readObjectMaterial(ModelData& model, ModelObject& object, ChunkHeader& chunk);
    void readGroupFaces(ModelObject& object, int32_t materialIndex, ChunkHeader& chunk);
    void skipChunk(ChunkHeader& chunk);
    uint32_t readBytes(void* buffer, uint32_t count);
    uint32_t skipBytes(uint32_t count);

    bool drawnUntextured[kMaxModelMaterials] = {};  // set by untextureMaterial

    std::FILE* file = nullptr;                  // open only while a file is imported
    std::unique_ptr<ChunkHeader> currentChunk;  // the primary chunk; released after a read
    std::unique_ptr<ChunkHeader> tempChunk;     // sub-chunks read in place
    uint64_t bytesLeft = 0;                     // of the stream, to bound allocations
    bool endOfFile = false;                     // a read came up short: the file ended early
};
