// Loading a model with its material textures, and drawing it in immediate
// mode. Scale is applied to the coordinates, not through the matrix, so the
// unit normals stay unit length.
#include <GL/gl.h>
#include <IL/il.h>
#include <IL/ilut.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "models/models.h"
#include "world/world.h"

namespace {

constexpr const char* kTextureFolder = "Data/Textures/";

// A material texture exists only for the first kMaxModelMaterials materials.
bool hasMaterialTexture(const ModelData& data, int32_t materialIndex) {
    const int32_t textured = std::min(data.materialCount, kMaxModelMaterials);
    return materialIndex >= 0 && materialIndex < textured &&
           data.materials[materialIndex].fileName[0] != '\0';
}

// An object with one material is textured when any of its groups named a
// textured material, as long as its last group matched one (the texture
// bound is that material's). With several, each span follows its material.
bool drawsTextured(const ModelObject& object, const ModelData& data) {
    const int32_t textured = std::min(data.materialCount, kMaxModelMaterials);
    return object.hasTexture && object.materialIndex >= 0 && object.materialIndex < textured;
}

// The line comes before the load, so that a file that stops the program
// is the last one named. A file that cannot be used uploads one white texel.
GLuint uploadMaterialTexture(const std::string& path, bool* loaded, std::string* whyNot) {
    std::printf("Loading Texture... %s\n", path.c_str());
    std::fflush(stdout);
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    *loaded = loadImageIntoBoundImage(path.c_str(), whyNot);
    const GLuint texture = ilutGLBindMipmaps();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ilDeleteImages(1, &image);
    return texture;
}

}  // namespace

void SceneModel::load(const char* fileName) {
    importFile(data, fileName);  // a failure leaves the model empty: nothing below runs
    const int32_t textured = std::min(data.materialCount, kMaxModelMaterials);
    struct Upload {
        GLuint texture = 0;
        bool loaded = false;
        std::string whyNot;
    };
    std::map<std::string, Upload> uploaded;  // one texture per image file
    for (int32_t i = 0; i < textured; ++i) {
        const ModelMaterial& material = data.materials[i];
        if (material.fileName[0] == '\0')
            continue;
        std::string path = findTextureFile(material.fileName);
        const bool found = !path.empty();
        if (path.empty()) {
            std::fprintf(stderr, "%s: material \"%s\": texture \"%s\" not found in %s\n", fileName,
                         material.name, material.fileName, textureFoldersText().c_str());
            // Loaded all the same: it draws as one white texel.
            path = kTextureFolder + std::string(material.fileName);
        }
        auto upload = uploaded.find(path);
        if (upload == uploaded.end()) {
            upload = uploaded.emplace(path, Upload()).first;
            Upload& u = upload->second;
            u.texture = uploadMaterialTexture(path, &u.loaded, &u.whyNot);
        }
        textureIds[i] = upload->second.texture;
        if (found && !upload->second.loaded)
            refusedTextures.push_back({i, path, upload->second.whyNot});
    }
}

void SceneModel::untextureMaterial(int32_t materialIndex) {
    if (materialIndex >= 0 && materialIndex < kMaxModelMaterials)
        drawnUntextured[materialIndex] = true;
}

std::vector<MaterialSpan> SceneModel::materialSpans(const ModelObject& object) const {
    std::vector<MaterialSpan> spans;
    if (object.faceMaterials.size() != object.faces.size() || object.faces.empty()) {
        spans.push_back({0, object.faces.size(), object.materialIndex,
                         drawsTextured(object, data) && !drawnUntextured[object.materialIndex]});
        return spans;
    }
    for (size_t f = 0; f < object.faces.size(); ++f) {
        const int32_t material = object.faceMaterials[f];
        if (spans.empty() || spans.back().materialIndex != material) {
            spans.push_back(
                {f, 0, material, hasMaterialTexture(data, material) && !drawnUntextured[material]});
        }
        ++spans.back().count;
    }
    return spans;
}

void SceneModel::setSpanState(const MaterialSpan& span) {
    if (span.textured) {
        glEnable(GL_TEXTURE_2D);
        glColor3f(1.0f, 1.0f, 1.0f);
        glBindTexture(GL_TEXTURE_2D, textureIds[span.materialIndex]);
    } else {
        glDisable(GL_TEXTURE_2D);
        glColor3f(1.0f, 1.0f, 1.0f);
    }
}

void SceneModel::drawSpanFaces(const ModelObject& object, const MaterialSpan& span, size_t first,
                               size_t count) {
    const bool coloured =
        !span.textured && span.materialIndex >= 0 && span.materialIndex < data.materialCount;
    const unsigned char* colour = coloured ? data.materials[span.materialIndex].colour : nullptr;
    const size_t end = std::min({object.faces.size(), span.first + span.count, first + count});
    glBegin(GL_TRIANGLES);
    for (size_t f = first; f < end; ++f) {
        for (int32_t v : object.faces[f].vertexIndex) {
            // Models put together by hand may come without normals.
            if (v < static_cast<int32_t>(object.normals.size())) {
                const Vector3& normal = object.normals[v];
                glNormal3f(normal.x, normal.y, normal.z);
            }
            if (span.textured) {
                // A short coordinate list leaves later corners the current one.
                if (v < object.texCoordCount) {
                    glTexCoord2f(object.texCoords[v].u, object.texCoords[v].v);
                }
            } else if (coloured) {
                glColor3ub(colour[0], colour[1], colour[2]);
            }
            const Vector3& p = object.vertices[v];
            glVertex3f(scale * p.x, scale * p.y, scale * p.z);
        }
    }
    glEnd();
}

// NOTE: leaves GL_TEXTURE_2D, the bound texture and the colour as the last
// span needed them.
void SceneModel::drawMesh() {
    for (const ModelObject& object : data.objects) {
        for (const MaterialSpan& span : materialSpans(object)) {
            setSpanState(span);
            drawSpanFaces(object, span, span.first, span.count);
        }
    }
}

void SceneModel::draw() {
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glRotatef(rotation.x, 1.0f, 0.0f, 0.0f);
    glRotatef(rotation.y, 0.0f, 1.0f, 0.0f);
    glRotatef(rotation.z, 0.0f, 0.0f, 1.0f);
    drawMesh();
    glPopMatrix();
}
