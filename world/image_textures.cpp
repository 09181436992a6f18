// Every texture that is not a model material: sprites, marble, caustics, dry
// grass, the three sky-box sets, the two empty cube maps and the glow sprite.
// Loads report nothing; whatever name ILUT hands back is stored. Files reach
// DevIL through loadImageIntoBoundImage (world/image_file_loading.cpp).
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <IL/il.h>
#include <IL/ilut.h>

#include <cstdio>

#include "world/world.h"
#include "world/world_state.h"

// Indexed [set][face], the faces running front, back, right, left, top, bottom. loadSkyboxTextures
// stores each texture under the same two indices, so swapping entries in a row puts a picture on
// the wrong side of the box.
const char* const kSkyboxFiles[kSkyboxSetCount][kSkyboxFaceCount] = {
    {"Data/Skybox/sky_front.jpg", "Data/Skybox/sky_back.jpg", "Data/Skybox/sky_right.jpg",
     "Data/Skybox/sky_left.jpg", "Data/Skybox/sky_top.jpg", "Data/Skybox/sky_bottom.jpg"},
    // In this set "lf" is the right face and "rt" the left one.
    {"Data/Skybox/grnplsntft.tga", "Data/Skybox/grnplsntbk.tga", "Data/Skybox/grnplsntlf.tga",
     "Data/Skybox/grnplsntrt.tga", "Data/Skybox/grnplsntup.tga", "Data/Skybox/grnplsntdn.tga"},
    {"Data/Skybox/front.jpg", "Data/Skybox/back.jpg", "Data/Skybox/right.jpg",
     "Data/Skybox/left.jpg", "Data/Skybox/top.jpg", "Data/Skybox/bottom.jpg"},
};

// createEnvironmentCubeMaps gives each of these faces storage of one size, because OpenGL treats a
// cube map as incomplete until all six faces match.
const GLenum kCubeMapFaceTargets[6] = {
    GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
    GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
};

// The rows of the table are the sprite's rows.
// clang-format off
const unsigned char glowSpriteTable[256] = {
    0, 0,  0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0,  0,  0,  0,
    0, 0,  0,  3,  5,   10,  13,  15,  15,  13,  10,  5,   3,  0,  0,  0,
    0, 0,  3,  10, 16,  23,  29,  32,  32,  29,  23,  16,  10, 3,  0,  0,
    0, 3,  10, 19, 31,  45,  57,  63,  63,  57,  45,  31,  19, 10, 3,  0,
    0, 5,  16, 31, 54,  78,  98,  107, 107, 98,  78,  54,  31, 16, 5,  0,
    0, 10, 23, 45, 78,  116, 147, 161, 161, 147, 116, 78,  45, 23, 10, 0,
    0, 13, 29, 57, 98,  147, 192, 212, 212, 192, 147, 98,  57, 29, 13, 0,
    0, 15, 32, 63, 107, 161, 212, 255, 255, 212, 161, 107, 63, 32, 15, 0,
    0, 15, 32, 63, 107, 161, 212, 255, 255, 212, 161, 107, 63, 32, 15, 0,
    0, 13, 29, 57, 98,  147, 192, 212, 212, 192, 147, 98,  57, 29, 13, 0,
    0, 10, 23, 45, 78,  116, 147, 161, 161, 147, 116, 78,  45, 23, 10, 0,
    0, 5,  16, 31, 54,  78,  98,  107, 107, 98,  78,  54,  31, 16, 5,  0,
    0, 3,  10, 19, 31,  45,  57,  63,  63,  57,  45,  31,  19, 10, 3,  0,
    0, 0,  3,  10, 16,  23,  29,  32,  32,  29,  23,  16,  10, 3,  0,  0,
    0, 0,  0,  3,  5,   10,  13,  15,  15,  13,  10,  5,   3,  0,  0,  0,
    0, 0,  0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0,  0,  0,  0,
};
// clang-format on

namespace {

// The choice must agree with the minifying filter set afterwards: a mipmap filter on a texture
// that has only its base level leaves it incomplete.
enum class Mipmaps { kNone, kFull };

// Decodes a file into the bound DevIL image and turns it into a GL texture,
// which is left bound to GL_TEXTURE_2D.
GLuint loadTextureFile(const char* path, Mipmaps mipmaps) {
    // The result can be ignored because a refused file leaves a single white pixel in the bound
    // image, so the upload below still has something to turn into a texture. A DevIL image must
    // already be bound.
    loadImageIntoBoundImage(path);
    return mipmaps == Mipmaps::kFull ? ilutGLBindMipmaps() : ilutGLBindTexImage();
}

// The new image becomes the target of the following loads, and the caller has to delete it.
ILuint bindNewImage() {
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    return image;
}

// Acts on whatever texture is bound, so it has to follow its loadTextureFile call before another
// texture is loaded.
void setFilters(GLint magFilter, GLint minFilter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

}  // namespace

void loadImageTextures() {
    const ILuint particleImage = bindNewImage();
    g_textures.particleTexture = loadTextureFile("Data/Particles/foggrey.png", Mipmaps::kNone);
    setFilters(GL_NEAREST, GL_NEAREST);

    const ILuint marbleImage = bindNewImage();
    g_textures.marbleTexture =
        loadTextureFile("Data/Textures/Smashed Gray Marble.jpg", Mipmaps::kFull);
    setFilters(GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST);

    // The caustic frames reuse the marble's DevIL image and keep ILUT's filters.
    for (int frame = 0; frame < kCausticFrameCount; ++frame) {
        // Frame 7 gives Data/water/caust07.bmp, 22 characters and a terminator, which fits the 32
        // bytes.
        char path[32];
        std::snprintf(path, sizeof path, "Data/water/caust%02d.bmp", frame);
        // Each load replaces the pixels of the image still bound from the marble. The marble
        // texture keeps its own copy in GL, but that image must not be deleted before this loop
        // ends.
        g_textures.causticTextures[frame] = loadTextureFile(path, Mipmaps::kFull);
    }

    const ILuint grassImage = bindNewImage();
    g_textures.dryGrassTexture = loadTextureFile("Data/Textures/drygrass.jpg", Mipmaps::kFull);
    setFilters(GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST);

    ilDeleteImages(1, &particleImage);
    ilDeleteImages(1, &marbleImage);
    ilDeleteImages(1, &grassImage);
}

void loadSkyboxTextures() {
    for (int set = 0; set < kSkyboxSetCount; ++set) {
        for (int face = 0; face < kSkyboxFaceCount; ++face) {
            // A fresh image per face, deleted in the same pass, keeps only one decoded face in
            // memory at a time.
            const ILuint image = bindNewImage();
            g_textures.skyboxTextures[set][face] =
                loadTextureFile(kSkyboxFiles[set][face], Mipmaps::kFull);
            // Without edge clamping, filtering would blend in texels from the opposite border and
            // show seams where the faces meet.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            ilDeleteImages(1, &image);
        }
    }
}

void createEnvironmentCubeMaps() {
    for (GLuint& cubeMap : g_textures.environmentCubeMaps) {
        glGenTextures(1, &cubeMap);
        glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        // GL rebuilds the smaller levels whenever a face's base level changes, though the
        // GL_LINEAR minifying filter above samples only the base level.
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP, GL_TRUE);
        for (GLenum target : kCubeMapFaceTargets) {
            // The null pointer reserves storage without filling it, so the faces hold undefined
            // pixels until something is rendered or copied into them.
            glTexImage2D(target, 0, GL_RGB, kEnvironmentCubeMapSize, kEnvironmentCubeMapSize, 0,
                         GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        }
    }
}

void createGlowTexture() {
    glGenTextures(1, &g_textures.glowTexture);
    glBindTexture(GL_TEXTURE_2D, g_textures.glowTexture);
    // The table is tightly packed, one byte per texel. This is context state, so it also stays in
    // force for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Builds the levels 16, 8, 4, 2 and 1 that the trilinear minifying filter needs. The table's
    // outer ring is 0, so the sprite fades to black before its edge.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_LUMINANCE, 16, 16, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                      glowSpriteTable);
}
