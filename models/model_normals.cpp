// Vertex normals: each vertex gets the normalised sum of the unnormalised
// normals of the faces around it, so a face weighs in proportion to its area.
// The faces around each vertex are gathered once into per-vertex lists (in
// face order), which gives the sums of a scan of all faces per vertex, added
// in the same order, in time linear in vertices + faces.
#include <cmath>
#include <vector>

#include "models/model_data.h"

namespace {

Vector3 faceNormal(const ModelObject& object, const ModelFace& face) {
    const Vector3& p0 = object.vertices[face.vertexIndex[0]];
    const Vector3& p1 = object.vertices[face.vertexIndex[1]];
    const Vector3& p2 = object.vertices[face.vertexIndex[2]];
    // a x b with a = P0 - P2 and b = P2 - P1 is -((P1 - P0) x (P2 - P0)); the
    // division by the negated face count below turns it round again.
    const Vector3 a{p0.x - p2.x, p0.y - p2.y, p0.z - p2.z};
    const Vector3 b{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Calls visit(v) once for every distinct vertex a face names.
template <typename Visit>
void forEachDistinctCorner(const ModelFace& face, Visit visit) {
    const int32_t* index = face.vertexIndex;
    visit(index[0]);
    if (index[1] != index[0])
        visit(index[1]);
    if (index[2] != index[0] && index[2] != index[1])
        visit(index[2]);
}

// Face numbers around each vertex: faces of vertex v are
// faces[first[v]] .. faces[first[v + 1] - 1], in face order.
struct VertexFaces {
    std::vector<int32_t> first;
    std::vector<int32_t> faces;
};

VertexFaces gatherVertexFaces(const ModelObject& object) {
    VertexFaces around;
    around.first.assign(static_cast<size_t>(object.vertexCount) + 1, 0);
    for (const ModelFace& face : object.faces) {
        forEachDistinctCorner(face, [&](int32_t v) { ++around.first[v + 1]; });
    }
    for (int32_t v = 0; v < object.vertexCount; ++v) around.first[v + 1] += around.first[v];
    around.faces.resize(around.first.back());
    std::vector<int32_t> next(around.first.begin(), around.first.end() - 1);
    for (int32_t f = 0; f < object.faceCount; ++f) {
        forEachDistinctCorner(object.faces[f], [&](int32_t v) { around.faces[next[v]++] = f; });
    }
    return around;
}

void computeObjectNormals(ModelObject& object) {
    std::vector<Vector3> faceNormals(object.faces.size());
    for (size_t f = 0; f < object.faces.size(); ++f) {
        faceNormals[f] = faceNormal(object, object.faces[f]);
    }
    const VertexFaces around = gatherVertexFaces(object);
    object.normals.assign(static_cast<size_t>(object.vertexCount), Vector3{});
    for (int32_t v = 0; v < object.vertexCount; ++v) {
        Vector3 sum;
        const int32_t begin = around.first[v];
        const int32_t end = around.first[v + 1];
        for (int32_t k = begin; k < end; ++k) {
            const Vector3& n = faceNormals[around.faces[k]];
            sum.x += n.x;
            sum.y += n.y;
            sum.z += n.z;
        }
        const float shared = static_cast<float>(-(end - begin));
        const Vector3 n{sum.x / shared, sum.y / shared, sum.z / shared};
        const float length = std::sqrt((n.x * n.x + n.y * n.y) + n.z * n.z);
        // NOTE: a vertex no face uses, or whose face normals cancel out, has
        // no direction; it keeps the zero vector rather than a NaN.
        if (end == begin || !(length > 0.0f) || !std::isfinite(length))
            continue;
        object.normals[v] = Vector3{n.x / length, n.y / length, n.z / length};
    }
}

}  // namespace

void SceneModel::computeNormals(ModelData& model) {
    for (ModelObject& object : model.objects) computeObjectNormals(object);
}
