// 3DS chunk writer; see tds_writer.h.
#include "modelgen/tds_writer.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "models/chunk_ids.h"

namespace modelgen {

namespace {

constexpr uint16_t kFileVersion = 3;
constexpr uint16_t kFaceFlags = 0x0007;  // all three edges visible
// The largest count a 16-bit field can hold; writeMeshPiece keeps both vertices and faces of an
// object within it.
constexpr size_t kMaxObjectElements = 65535;

// Appends little-endian values and nested chunks whose lengths are patched
// when each chunk closes.
class ChunkStream {
  public:
    // Remembers where the length field starts and writes a zero there as a placeholder. Each begin
    // needs a matching end, and since open_ is a stack, chunks close innermost first.
    void begin(uint16_t id) {
        u16(id);
        open_.push_back(bytes_.size());
        u32(0);
    }
    void end() {
        size_t at = open_.back();
        open_.pop_back();
        // The length counts the whole chunk, including the 2-byte id in front of the length field,
        // hence at - 2. A version chunk with one 32-bit value comes to 2 + 4 + 4 = 10.
        uint32_t len = static_cast<uint32_t>(bytes_.size() - (at - 2));
        for (int i = 0; i < 4; ++i) {
            bytes_[at + i] = static_cast<uint8_t>(len >> (8 * i));
        }
    }
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            u8(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    void f32(double value) {
        float f = static_cast<float>(value);
        uint32_t bits;
        // Copying the bits with memcpy reads the float's representation without breaking the
        // aliasing rules that a pointer cast would.
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    void str(const std::string& s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        u8(0);
    }
    // Moves the buffer out, so call it last, after the outermost chunk has closed; a chunk still
    // open would keep its zero length.
    std::vector<uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
    std::vector<size_t> open_;
};

void writeMaterial(ChunkStream& out, const Material& m) {
    out.begin(chunk_id::kMaterial);
    out.begin(chunk_id::kMaterialName);
    out.str(m.name);
    out.end();
    out.begin(chunk_id::kDiffuse);
    out.begin(chunk_id::kColourBytes);
    out.u8(m.red);
    out.u8(m.green);
    out.u8(m.blue);
    out.end();
    out.end();
    // A material without a texture gets no map chunk at all rather than one with an empty name.
    if (!m.textureFile.empty()) {
        out.begin(chunk_id::kTextureMap);
        out.begin(chunk_id::kMapFileName);
        out.str(m.textureFile);
        out.end();
        out.end();
    }
    out.end();
}

// One object: a share of a mesh piece small enough for 16-bit counts.
void writeObject(ChunkStream& out, const std::string& name, const std::string& material,
                 const std::vector<Vec3>& filePositions, const std::vector<Vec2>& uvs,
                 const std::vector<std::array<int, 3>>& faces,
                 const std::vector<uint32_t>& smoothing) {
    // The casts to 16 bits below would silently drop high bits, so the caller must pass at most
    // 65535 vertices and faces. The arrays uvs and smoothing run parallel to filePositions and
    // faces.
    out.begin(chunk_id::kObject);
    out.str(name);
    out.begin(chunk_id::kMesh);
    out.begin(chunk_id::kVertices);
    out.u16(static_cast<uint16_t>(filePositions.size()));
    for (const Vec3& p : filePositions) {
        out.f32(p.x);
        out.f32(p.y);
        out.f32(p.z);
    }
    out.end();
    out.begin(chunk_id::kTexCoords);
    out.u16(static_cast<uint16_t>(uvs.size()));
    for (const Vec2& t : uvs) {
        out.f32(t.u);
        out.f32(t.v);
    }
    out.end();
    out.begin(chunk_id::kFaces);
    out.u16(static_cast<uint16_t>(faces.size()));
    for (const auto& f : faces) {
        out.u16(static_cast<uint16_t>(f[0]));
        out.u16(static_cast<uint16_t>(f[1]));
        out.u16(static_cast<uint16_t>(f[2]));
        out.u16(kFaceFlags);
    }
    // The material and smoothing chunks nest inside the faces chunk, after the face list. The
    // material group lists the indices of all faces, since an object has a single material.
    out.begin(chunk_id::kFaceMaterial);
    out.str(material);
    out.u16(static_cast<uint16_t>(faces.size()));
    for (size_t i = 0; i < faces.size(); ++i) {
        out.u16(static_cast<uint16_t>(i));
    }
    out.end();
    // Smoothing groups tell other readers which faces share normals; the
    // show's reader skips them and smooths by shared vertices alone.
    out.begin(chunk_id::kSmoothing);
    for (uint32_t group : smoothing) {
        out.u32(group);
    }
    out.end();
    out.end();
    out.end();
    out.end();
}

// One smoothing group bit per set of faces connected through shared
// vertices; sets that touch at a hard edge (equal positions, split
// vertices) get different bits.
std::vector<uint32_t> smoothingGroups(const std::vector<Vec3>& positions,
                                      const std::vector<std::array<int, 3>>& faces) {
    // Union-find over the vertices: each starts as its own root, and a face joins its three
    // corners into one set. The loop in root shortens the chains as it climbs, which keeps later
    // lookups quick.
    std::vector<int> parent(positions.size());
    for (size_t i = 0; i < parent.size(); ++i) {
        parent[i] = static_cast<int>(i);
    }
    std::function<int(int)> root = [&](int v) {
        while (parent[v] != v) {
            parent[v] = parent[parent[v]];
            v = parent[v];
        }
        return v;
    };
    for (const auto& f : faces) {
        parent[root(f[1])] = root(f[0]);
        parent[root(f[2])] = root(f[0]);
    }
    // Components meeting at a position must not share a bit.
    std::map<std::array<float, 3>, std::vector<int>> byPosition;
    for (size_t i = 0; i < positions.size(); ++i) {
        // Positions are compared as floats, the precision the file stores, so vertices that differ
        // only beyond it count as touching.
        byPosition[{static_cast<float>(positions[i].x), static_cast<float>(positions[i].y),
                    static_cast<float>(positions[i].z)}]
            .push_back(root(static_cast<int>(i)));
    }
    std::map<int, std::set<int>> touching;
    for (const auto& entry : byPosition) {
        for (int a : entry.second) {
            for (int b : entry.second) {
                if (a != b) {
                    touching[a].insert(b);
                }
            }
        }
    }
    // Greedy colouring in vertex order: a component takes the lowest bit that no touching
    // component already holds. Three faces of a box meeting at a corner with split vertices get
    // bits 0, 1 and 2, which are the masks 1, 2 and 4. Bit 31 is the fallback once bits 0 to 30
    // are taken.
    std::map<int, int> bit;
    for (size_t i = 0; i < positions.size(); ++i) {
        int c = root(static_cast<int>(i));
        if (bit.count(c)) {
            continue;
        }
        uint32_t used = 0;
        for (int other : touching[c]) {
            auto found = bit.find(other);
            if (found != bit.end()) {
                used |= 1u << found->second;
            }
        }
        int b = 0;
        while (b < 31 && (used & (1u << b))) {
            ++b;
        }
        bit[c] = b;
    }
    std::vector<uint32_t> groups;
    for (const auto& f : faces) {
        groups.push_back(1u << bit[root(f[0])]);
    }
    return groups;
}

// Splits a mesh piece into objects within the 16-bit limits, keeping shared
// vertices shared inside each object.
void writeMeshPiece(ChunkStream& out, const Placement& placement, const MeshPiece& piece) {
    const Mesh& mesh = piece.mesh;
    size_t first = 0;
    int object = 0;
    // Each pass fills one object until the next triangle would exceed a limit, then resumes at
    // that triangle. The first triangle fits an empty object, so first advances on each pass. With
    // few enough vertices, 70000 triangles become objects of 65535 and 4465. An empty mesh writes
    // no object.
    while (first < mesh.triangles.size()) {
        std::unordered_map<int, int> remap;
        std::vector<Vec3> positions;
        std::vector<Vec2> uvs;
        std::vector<std::array<int, 3>> faces;
        size_t t = first;
        for (; t < mesh.triangles.size(); ++t) {
            const auto& tri = mesh.triangles[t];
            // Counts the vertices this triangle would add, before anything is stored, so a
            // triangle is never half written. A repeated new index counts twice, which can only
            // end the object early.
            int fresh = 0;
            for (int k = 0; k < 3; ++k) {
                fresh += remap.count(tri[k]) ? 0 : 1;
            }
            if (faces.size() + 1 > kMaxObjectElements ||
                positions.size() + fresh > kMaxObjectElements) {
                break;
            }
            std::array<int, 3> f;
            for (int k = 0; k < 3; ++k) {
                auto found = remap.find(tri[k]);
                if (found == remap.end()) {
                    // The new index is the size of positions before the push, so remap, positions
                    // and uvs stay in step. A vertex used on both sides of a split is copied into
                    // both objects.
                    found = remap.emplace(tri[k], static_cast<int>(positions.size())).first;
                    positions.push_back(worldToFile(placement, mesh.positions[tri[k]]));
                    uvs.push_back(mesh.uvs[tri[k]]);
                }
                f[k] = found->second;
            }
            faces.push_back(f);
        }
        std::string name = object == 0 ? piece.name : piece.name + std::to_string(object);
        writeObject(out, name, piece.material, positions, uvs, faces,
                    smoothingGroups(positions, faces));
        first = t;
        ++object;
    }
}

}  // namespace

size_t ModelRecipe::triangleCount() const {
    size_t n = 0;
    for (const MeshPiece& p : pieces) {
        n += p.mesh.triangles.size();
    }
    return n;
}

// Undoes the placement in reverse order: position, rotation, then scale, which must not be zero.
// With scale 6 and no offset or turn, world (6, 3, 12) becomes (1, 0.5, 2) and is stored as (1,
// -2, 0.5); fileToWorld reverses this.
Vec3 worldToFile(const Placement& placement, Vec3 world) {
    Vec3 m = rotateY(world - placement.position, -placement.rotationYDegrees) / placement.scale;
    // The reader turns file (x, y, z) into (x, z, -y).
    return {m.x, -m.z, m.y};
}

Vec3 fileToWorld(const Placement& placement, Vec3 file) {
    Vec3 m{file.x, file.z, -file.y};
    return placement.position + rotateY(m * placement.scale, placement.rotationYDegrees);
}

std::vector<uint8_t> encodeTdsFile(const ModelRecipe& model) {
    ChunkStream out;
    out.begin(chunk_id::kPrimary);
    out.begin(chunk_id::kVersion);
    out.u32(kFileVersion);
    out.end();
    out.begin(chunk_id::kEditor);
    out.begin(chunk_id::kMeshVersion);
    out.u32(kFileVersion);
    out.end();
    for (const Material& m : model.materials) {
        writeMaterial(out, m);
    }
    for (const MeshPiece& p : model.pieces) {
        bool known = false;
        for (const Material& m : model.materials) {
            known = known || m.name == p.material;
        }
        // The reader would silently draw such a piece white.
        if (!known) {
            throw std::runtime_error(model.fileName + ": part " + p.name +
                                     " uses the unknown material " + p.material);
        }
        writeMeshPiece(out, model.placement, p);
    }
    out.end();
    out.end();
    return out.take();
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    // fclose comes first in the condition so the file is closed even after a short write. Its
    // result matters too, because buffered bytes may fail to reach the disk only at that point.
    bool ok = std::fclose(f) == 0 && written == bytes.size();
    return ok;
}

}  // namespace modelgen
