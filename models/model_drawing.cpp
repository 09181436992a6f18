// Loading a model with its material textures, and drawing it in immediate
// mode. Scale is applied to the coordinates, not through the matrix, so the
// unit normals stay unit length.
#include <GL/gl.h>
#include <IL/il.h>
#include <IL/ilut.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "models/model_data.h"
#include "scene/scene.h"

namespace {

constexpr const char* kTextureFolder = "Data/Textures/";

// A material texture exists only for the first kMaxModelMaterials materials;
// an object whose last material group matched nothing has no texture either.
bool drawsTextured(const ModelObject& object, const ModelData& data) {
    const int32_t textured = std::min(data.materialCount, kMaxModelMaterials);
    return object.hasTexture && object.materialIndex >= 0 && object.materialIndex < textured;
}

GLuint uploadMaterialTexture(const char* fileName) {
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    const std::string path = kTextureFolder + std::string(fileName);
    loadImageIntoBoundImage(path.c_str());
    std::printf("Loading Texture... %s\n", path.c_str());
    std::fflush(stdout);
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
    for (int32_t i = 0; i < textured; ++i) {
        if (data.materials[i].fileName[0] == '\0')
            continue;
        textureIds[i] = uploadMaterialTexture(data.materials[i].fileName);
    }
}

bool SceneModel::setObjectState(const ModelObject& object) {
    const bool textured = drawsTextured(object, data);
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glColor3f(1.0f, 1.0f, 1.0f);
        glBindTexture(GL_TEXTURE_2D, textureIds[object.materialIndex]);
    } else {
        glDisable(GL_TEXTURE_2D);
        glColor3f(1.0f, 1.0f, 1.0f);
    }
    return textured;
}

void SceneModel::drawObjectFaces(const ModelObject& object, size_t first, size_t count) {
    const bool textured = drawsTextured(object, data);
    const bool coloured = !textured && data.materialCount > 0 && object.materialIndex >= 0;
    const unsigned char* colour = coloured ? data.materials[object.materialIndex].colour : nullptr;
    const size_t end = std::min(object.faces.size(), first + count);
    glBegin(GL_TRIANGLES);
    for (size_t f = first; f < end; ++f) {
        for (int32_t v : object.faces[f].vertexIndex) {
            // Models put together by hand may come without normals.
            if (v < static_cast<int32_t>(object.normals.size())) {
                const Vector3& normal = object.normals[v];
                glNormal3f(normal.x, normal.y, normal.z);
            }
            if (textured) {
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
// object needed them.
void SceneModel::drawMesh() {
    for (const ModelObject& object : data.objects) {
        setObjectState(object);
        drawObjectFaces(object, 0, object.faces.size());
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
