// The 3DS reader: a recursive-descent walk over the file's chunks that reads
// strictly forward and knows where a chunk ends only by counting the bytes it
// has consumed. Three dispatchers (file/editor level, material, object) loop
// over the children of one chunk each; the read helpers fill the model.
//
// Damaged files: a child that claims more bytes than its parent has left is
// cut at the parent's end, every count is checked against the bytes its
// chunk (and the file) still hold before anything is allocated, and a file
// that ends before its chunks do is reported and keeps the objects and
// materials that were read whole before the end.
//
// Index: [SECTION] import  [SECTION] dispatchers  [SECTION] read helpers
//        [SECTION] byte source
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "models/chunk_ids.h"
#include "models/model_data.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kChunkHeaderBytes = 6;
constexpr uint32_t kHighestKnownVersion = 3;
constexpr uint32_t kVertexBytes = 12;   // x, y, z floats
constexpr uint32_t kFaceBytes = 8;      // a, b, c, flags
constexpr uint32_t kTexCoordBytes = 8;  // u, v floats
constexpr uint32_t kFaceIndexBytes = 2;
// A face that no material group has named yet; it ends with the object's
// material.
constexpr int32_t kNoGroup = INT32_MIN;
// Real files nest five or six levels; deeper nesting is skipped whole so that
// a crafted file cannot exhaust the stack.
constexpr int kMaxChunkDepth = 32;

std::string withFileName(const char* format, const char* fileName) {
    std::string text = format;
    text.replace(text.find("%s"), 2, fileName);
    return text;
}

uint32_t remainingBytes(const ChunkHeader& chunk) {
    return chunk.length > chunk.bytesRead ? chunk.length - chunk.bytesRead : 0;
}

uint16_t littleEndian16(const unsigned char* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t littleEndian32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

float littleEndianFloat(const unsigned char* bytes) {
    const uint32_t bits = littleEndian32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Stores up to the first NUL of `bytes` (at most kModelNameSize - 1 of them).
void storeName(char* field, const unsigned char* bytes, uint32_t count) {
    uint32_t length = 0;
    while (length < count && length < kModelNameSize - 1 && bytes[length] != 0) ++length;
    std::memcpy(field, bytes, length);
    field[length] = '\0';
}

// Per-face materials are kept only for objects with several groups; faces
// that no group named take the object's material.
void settleFaceMaterials(ModelObject& object) {
    if (object.materialGroupCount < 2) {
        object.faceMaterials.clear();
        return;
    }
    for (int32_t& material : object.faceMaterials) {
        if (material == kNoGroup)
            material = object.materialIndex;
    }
}

// Drops faces naming a vertex the object does not have, so that nothing
// later reads outside its vertex, normal or texture coordinate arrays, with
// their materials.
void dropFacesOutsideVertices(ModelObject& object) {
    std::vector<ModelFace> kept;
    std::vector<int32_t> keptMaterials;
    kept.reserve(object.faces.size());
    const bool perFace = !object.faceMaterials.empty();
    for (size_t f = 0; f < object.faces.size(); ++f) {
        const ModelFace& face = object.faces[f];
        bool inside = true;
        for (int32_t index : face.vertexIndex) {
            if (index < 0 || index >= object.vertexCount)
                inside = false;
        }
        if (!inside)
            continue;
        kept.push_back(face);
        if (perFace)
            keptMaterials.push_back(object.faceMaterials[f]);
    }
    object.faces.swap(kept);
    object.faceMaterials.swap(keptMaterials);
    object.faceCount = static_cast<int32_t>(object.faces.size());
}

// A colour channel stored as a float: clamped to 0..1 (NaN as 0), rounded.
unsigned char colourByte(float value) {
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<unsigned char>(std::lround(value * 255.0f));
}

}  // namespace

// [SECTION] import

bool SceneModel::importFile(ModelData& into, const char* fileName) {
    std::FILE* stream = std::fopen(fileName, "rb");
    if (stream == nullptr) {
        showNotice(withFileName("Unable to find the file: %s!", fileName),
                   "Erroneous call to filename");
        return false;
    }
    struct stat status {};
    uint64_t size = UINT64_MAX;  // not a regular file: the reads tell where it ends
    if (fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode)) {
        size = static_cast<uint64_t>(status.st_size);
    }
    const bool read = importStream(into, stream, size, fileName);
    std::fclose(stream);
    return read;
}

bool SceneModel::importStream(ModelData& into, std::FILE* stream, uint64_t streamSize,
                              const char* fileName) {
    // The chunk records are released after a successful read: one import only.
    if (!currentChunk || !tempChunk)
        return false;
    file = stream;
    bytesLeft = streamSize;
    endOfFile = false;

    ChunkHeader& primary = *currentChunk;
    primary = ChunkHeader{};
    uint32_t room = UINT32_MAX;
    readChunkHeader(primary, room);
    if (primary.id != chunk_id::kPrimary) {
        file = nullptr;
        showNotice(withFileName("Unable to load PRIMARY chuck from file: %s!", fileName), "Error");
        return false;
    }
    processChunks(into, primary, 1);
    file = nullptr;
    for (ModelObject& object : into.objects) {
        settleFaceMaterials(object);
        dropFacesOutsideVertices(object);
    }
    computeNormals(into);
    currentChunk.reset();
    tempChunk.reset();
    if (endOfFile) {
        showNotice(withFileName("Unable to read the whole file: %s!", fileName), "Error");
        return false;
    }
    return true;
}

// [SECTION] dispatchers

// Reads the next child header of `parent` into `child`, cut to what the parent
// has left. False when no header fits any more (the leftover bytes are then
// consumed) or the file has ended.
bool SceneModel::beginChild(ChunkHeader& parent, ChunkHeader& child) {
    const uint32_t room = remainingBytes(parent);
    if (room < kChunkHeaderBytes) {
        parent.bytesRead += skipBytes(room);
        return false;
    }
    readChunkHeader(child, room);
    return !endOfFile;
}

void SceneModel::processChunks(ModelData& model, ChunkHeader& parent, int depth) {
    ChunkHeader child;
    while (!endOfFile && parent.bytesRead < parent.length) {
        if (!beginChild(parent, child))
            break;
        const bool nestingAllowed = depth < kMaxChunkDepth;
        switch (child.id) {
            case chunk_id::kVersion:
                readVersion(child);
                break;
            case chunk_id::kEditor:
                if (!nestingAllowed) {
                    skipChunk(child);
                    break;
                }
                // Its first child is usually the mesh version, which the
                // table skips like any chunk it does not know.
                processChunks(model, child, depth + 1);
                break;
            case chunk_id::kObject: {
                if (!nestingAllowed) {
                    skipChunk(child);
                    break;
                }
                model.objects.emplace_back();
                model.objectCount = static_cast<int32_t>(model.objects.size());
                ModelObject& object = model.objects.back();
                child.bytesRead += readString(object.name, remainingBytes(child));
                processObjectChunks(model, object, child, depth + 1);
                if (endOfFile) {  // cut short: only what was read whole stays
                    model.objects.pop_back();
                    model.objectCount = static_cast<int32_t>(model.objects.size());
                }
                break;
            }
            case chunk_id::kMaterial:
                if (!nestingAllowed) {
                    skipChunk(child);
                    break;
                }
                model.materials.emplace_back();
                model.materialCount = static_cast<int32_t>(model.materials.size());
                processMaterialChunks(model, child, depth + 1);
                if (endOfFile) {
                    model.materials.pop_back();
                    model.materialCount = static_cast<int32_t>(model.materials.size());
                }
                break;
            default:  // the keyframer and everything else
                skipChunk(child);
                break;
        }
        parent.bytesRead += child.bytesRead;
    }
}

// Fills the most recently appended material; a texture map's children are
// read with this same table, so its file name lands in the same material.
void SceneModel::processMaterialChunks(ModelData& model, ChunkHeader& parent, int depth) {
    ModelMaterial& material = model.materials.back();
    ChunkHeader child;
    while (!endOfFile && parent.bytesRead < parent.length) {
        if (!beginChild(parent, child))
            break;
        switch (child.id) {
            case chunk_id::kMaterialName:
                readPayloadString(material.name, child);
                break;
            case chunk_id::kDiffuse:
                readColour(material, child);
                break;
            case chunk_id::kTextureMap:
                if (depth < kMaxChunkDepth) {
                    processMaterialChunks(model, child, depth + 1);
                } else {
                    skipChunk(child);
                }
                break;
            case chunk_id::kMapFileName:
                readPayloadString(material.fileName, child);
                break;
            default:
                skipChunk(child);
                break;
        }
        parent.bytesRead += child.bytesRead;
    }
}

void SceneModel::processObjectChunks(ModelData& model, ModelObject& object, ChunkHeader& parent,
                                     int depth) {
    ChunkHeader child;
    while (!endOfFile && parent.bytesRead < parent.length) {
        if (!beginChild(parent, child))
            break;
        switch (child.id) {
            case chunk_id::kMesh:
                if (depth < kMaxChunkDepth) {
                    processObjectChunks(model, object, child, depth + 1);
                } else {
                    skipChunk(child);
                }
                break;
            case chunk_id::kVertices:
                readVertices(object, child);
                break;
            case chunk_id::kFaces:
                // Only the count and the records: the face list's own
                // sub-chunks (material groups) come up next in this loop.
                readFaces(object, child);
                break;
            case chunk_id::kFaceMaterial:
                readObjectMaterial(model, object, child);
                break;
            case chunk_id::kTexCoords:
                readTexCoords(object, child);
                break;
            default:
                skipChunk(child);
                break;
        }
        parent.bytesRead += child.bytesRead;
    }
}

// [SECTION] read helpers

// A header that claims more than `room` bytes is cut to `room`; one that
// claims less than its own six bytes is taken as a bare header.
void SceneModel::readChunkHeader(ChunkHeader& chunk, uint32_t room) {
    unsigned char raw[kChunkHeaderBytes] = {};
    chunk.bytesRead = readBytes(raw, 2);
    chunk.id = littleEndian16(raw);
    chunk.bytesRead += readBytes(raw + 2, 4);
    chunk.length = littleEndian32(raw + 2);
    if (chunk.length > room)
        chunk.length = room;
    if (chunk.length < chunk.bytesRead)
        chunk.length = chunk.bytesRead;
}

// Reads up to and including the first NUL, never more than `available` bytes;
// keeps at most kModelNameSize - 1 characters. Returns the bytes consumed.
uint32_t SceneModel::readString(char* buffer, uint32_t available) {
    uint32_t consumed = 0;
    uint32_t stored = 0;
    while (consumed < available) {
        unsigned char byte = 0;
        if (readBytes(&byte, 1) != 1)
            break;
        ++consumed;
        if (byte == 0)
            break;
        if (stored < kModelNameSize - 1)
            buffer[stored++] = static_cast<char>(byte);
    }
    buffer[stored] = '\0';
    return consumed;
}

// The rest of the chunk holds one NUL-terminated string.
void SceneModel::readPayloadString(char* buffer, ChunkHeader& chunk) {
    unsigned char bytes[kModelNameSize] = {};
    const uint32_t wanted = std::min<uint32_t>(remainingBytes(chunk), kModelNameSize - 1);
    const uint32_t got = readBytes(bytes, wanted);
    chunk.bytesRead += got;
    storeName(buffer, bytes, got);
    skipChunk(chunk);
}

void SceneModel::readVersion(ChunkHeader& chunk) {
    unsigned char bytes[4] = {};
    chunk.bytesRead += readBytes(bytes, std::min<uint32_t>(remainingBytes(chunk), 4));
    skipChunk(chunk);
    if (!endOfFile && littleEndian32(bytes) > kHighestKnownVersion) {
        showNotice("This 3DS file is over version 3 so it may load incorrectly", "Warning");
    }
}

// The colour chunk's first sub-chunk sets the colour: three floats for the
// float forms, else red, green, blue bytes. Further sub-chunks (such as the
// gamma-corrected copy) are left to the material loop.
void SceneModel::readColour(ModelMaterial& material, ChunkHeader& chunk) {
    ChunkHeader& sub = *tempChunk;
    if (!beginChild(chunk, sub))
        return;
    if (sub.id == chunk_id::kColourFloats || sub.id == chunk_id::kColourGammaFloats) {
        unsigned char raw[12] = {};
        const uint32_t got = readBytes(raw, std::min<uint32_t>(remainingBytes(sub), sizeof raw));
        sub.bytesRead += got;
        for (uint32_t c = 0; c < got / 4; ++c) {
            material.colour[c] = colourByte(littleEndianFloat(raw + 4 * c));
        }
    } else {
        unsigned char rgb[3] = {};
        const uint32_t got = readBytes(rgb, std::min<uint32_t>(remainingBytes(sub), 3));
        sub.bytesRead += got;
        std::memcpy(material.colour, rgb, got);
    }
    skipChunk(sub);
    chunk.bytesRead += sub.bytesRead;
}

// Reads the 16-bit count of a list chunk and returns how many records of
// `recordBytes` the chunk and the file can actually hold, at most the count.
uint32_t SceneModel::readRecordCount(ChunkHeader& chunk, uint32_t recordBytes) {
    unsigned char raw[2] = {};
    chunk.bytesRead += readBytes(raw, std::min<uint32_t>(remainingBytes(chunk), 2));
    const uint64_t room = std::min<uint64_t>(remainingBytes(chunk), bytesLeft);
    return static_cast<uint32_t>(std::min<uint64_t>(littleEndian16(raw), room / recordBytes));
}

// File axes are z up, the scene's y up: (x, y, z) becomes (x, z, -y).
void SceneModel::readVertices(ModelObject& object, ChunkHeader& chunk) {
    const uint32_t count = readRecordCount(chunk, kVertexBytes);
    std::vector<unsigned char> raw(static_cast<size_t>(count) * kVertexBytes);
    chunk.bytesRead += readBytes(raw.data(), static_cast<uint32_t>(raw.size()));
    skipChunk(chunk);
    object.vertexCount = static_cast<int32_t>(count);
    object.vertices.assign(count, Vector3{});
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* record = raw.data() + i * kVertexBytes;
        Vector3& vertex = object.vertices[i];
        vertex.x = littleEndianFloat(record);
        vertex.y = littleEndianFloat(record + 8);
        vertex.z = -littleEndianFloat(record + 4);
    }
}

void SceneModel::readFaces(ModelObject& object, ChunkHeader& chunk) {
    const uint32_t count = readRecordCount(chunk, kFaceBytes);
    std::vector<unsigned char> raw(static_cast<size_t>(count) * kFaceBytes);
    chunk.bytesRead += readBytes(raw.data(), static_cast<uint32_t>(raw.size()));
    object.faceCount = static_cast<int32_t>(count);
    object.faces.assign(count, ModelFace{});
    object.faceMaterials.clear();  // groups name faces of this list
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* record = raw.data() + i * kFaceBytes;
        for (int k = 0; k < 3; ++k) object.faces[i].vertexIndex[k] = littleEndian16(record + 2 * k);
    }
}

void SceneModel::readTexCoords(ModelObject& object, ChunkHeader& chunk) {
    const uint32_t count = readRecordCount(chunk, kTexCoordBytes);
    std::vector<unsigned char> raw(static_cast<size_t>(count) * kTexCoordBytes);
    chunk.bytesRead += readBytes(raw.data(), static_cast<uint32_t>(raw.size()));
    skipChunk(chunk);
    object.texCoordCount = static_cast<int32_t>(count);
    object.texCoords.assign(count, Vector2{});
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* record = raw.data() + i * kTexCoordBytes;
        object.texCoords[i].u = littleEndianFloat(record);
        object.texCoords[i].v = littleEndianFloat(record + 4);
    }
}

// Each group re-sets the material index, so the last group wins; a texture
// seen in any group keeps the object textured. The group's faces are marked
// with its material, -1 when it names none.
void SceneModel::readObjectMaterial(ModelData& model, ModelObject& object, ChunkHeader& chunk) {
    char name[kModelNameSize] = {};
    chunk.bytesRead += readString(name, remainingBytes(chunk));
    int32_t groupMaterial = kNoGroup;  // no materials at all: the object's
    for (int32_t i = 0; i < model.materialCount; ++i) {
        const ModelMaterial& material = model.materials[i];
        if (std::strcmp(name, material.name) == 0) {
            object.materialIndex = i;
            groupMaterial = i;
            if (material.fileName[0] != '\0')
                object.hasTexture = true;
            break;
        }
        object.materialIndex = -1;
        groupMaterial = -1;
    }
    ++object.materialGroupCount;
    readGroupFaces(object, groupMaterial, chunk);
}

// The group's face count and face indices; indices past the object's faces
// are passed over.
void SceneModel::readGroupFaces(ModelObject& object, int32_t materialIndex, ChunkHeader& chunk) {
    const uint32_t count = readRecordCount(chunk, kFaceIndexBytes);
    std::vector<unsigned char> raw(static_cast<size_t>(count) * kFaceIndexBytes);
    chunk.bytesRead += readBytes(raw.data(), static_cast<uint32_t>(raw.size()));
    skipChunk(chunk);
    if (object.faces.empty())
        return;
    if (object.faceMaterials.size() != object.faces.size())
        object.faceMaterials.assign(object.faces.size(), kNoGroup);
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t face = littleEndian16(raw.data() + i * kFaceIndexBytes);
        if (face < object.faceMaterials.size())
            object.faceMaterials[face] = materialIndex;
    }
}

// [SECTION] byte source

void SceneModel::skipChunk(ChunkHeader& chunk) {
    chunk.bytesRead += skipBytes(remainingBytes(chunk));
}

// Reads up to `count` bytes; a short read means the file has ended, after
// which nothing more is read.
uint32_t SceneModel::readBytes(void* buffer, uint32_t count) {
    if (endOfFile || count == 0)
        return 0;
    const size_t got = std::fread(buffer, 1, count, file);
    if (got < count)
        endOfFile = true;
    bytesLeft -= std::min<uint64_t>(bytesLeft, got);
    return static_cast<uint32_t>(got);
}

// Consumes bytes through a small scratch buffer: the reader never seeks.
uint32_t SceneModel::skipBytes(uint32_t count) {
    unsigned char scratch[4096];
    uint32_t skipped = 0;
    while (skipped < count && !endOfFile) {
        const uint32_t piece = std::min<uint32_t>(count - skipped, sizeof scratch);
        skipped += readBytes(scratch, piece);
    }
    return skipped;
}
