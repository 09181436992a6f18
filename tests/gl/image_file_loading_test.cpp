// The show's texture loading on crafted files: a file the check refuses
// behaves as a file that cannot be loaded always has, one white texel and
// not a word, at the show's own paths and as a model's material texture.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/model_data.h"
#include "support/crafted_images.h"
#include "support/gl_context.h"
#include "support/image_fixtures.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

struct Texel {
    int width = 0;
    int height = 0;
    int rgb[3] = {0, 0, 0};
};

// Level 0's size and its first texel.
Texel firstTexel(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    Texel texel;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texel.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texel.height);
    std::vector<unsigned char> rgb(size_t(texel.width) * texel.height * 3 + 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    for (int c = 0; c < 3; ++c) texel.rgb[c] = rgb[c];
    return texel;
}

bool isOneWhiteTexel(const Texel& t) {
    return t.width == 1 && t.height == 1 && t.rgb[0] == 255 && t.rgb[1] == 255 && t.rgb[2] == 255;
}

const CraftedImage& badImage(const std::vector<CraftedImage>& images, const std::string& name) {
    for (const CraftedImage& image : images) {
        if (image.name == name)
            return image;
    }
    ADD_FAILURE() << "no crafted image " << name;
    return images.front();
}

}  // namespace

TEST(ImageFileLoading, TheLimitIsTheDriversLargestTextureAndAt16384AtMost) {
    GLint driver = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &driver);
    ASSERT_GT(driver, 0);
    EXPECT_EQ(maxTextureSide(), std::min(driver, kLargestTextureSide));
}

// The four formats at the show's own paths, each with a file that DevIL
// alone crashes on or spins in for ever.
TEST(ImageFileLoading, RefusedFilesAtTheShowsPathsGiveOneWhiteTexelAndNoWord) {
    ScratchDataDir scratch;
    writeTextureFixtures();
    const std::vector<CraftedImage> bad = craftedBadImages();
    writeFileBytes("Data/water/caust05.bmp", badImage(bad, "bmp_1_bit_int_min_rows").bytes);
    writeFileBytes("Data/Textures/drygrass.jpg", badImage(bad, "jpeg_60000_square").bytes);
    writeFileBytes("Data/Particles/foggrey.png", badImage(bad, "png_chunk_length_past_end").bytes);
    writeFileBytes("Data/Skybox/grnplsntft.tga", badImage(bad, "tga_rle_60000_square").bytes);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    loadImageTextures();
    loadSkyboxTextures();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (GLuint texture : {g_textures.causticTextures[5], g_textures.dryGrassTexture,
                           g_textures.particleTexture, g_textures.skyboxTextures[1][0]}) {
        EXPECT_TRUE(isOneWhiteTexel(firstTexel(texture))) << "texture " << texture;
    }
    // The files around them load as ever.
    const Texel neighbour = firstTexel(g_textures.causticTextures[6]);
    EXPECT_EQ(neighbour.width, 8);
    EXPECT_NEAR(neighbour.rgb[0], 6 * 8, 2);
    EXPECT_EQ(firstTexel(g_textures.skyboxTextures[1][1]).width, 16);
}

// One material per crafted file: the bad ones upload one white texel, as a
// missing file does, and are listed with why; the good ones load green.
// Each file is named on standard output before it is loaded.
TEST(ImageFileLoading, AModelsRefusedTexturesAreListedAndUploadWhite) {
    ScratchDataDir scratch;
    std::vector<CraftedImage> images = craftedBadImages();
    const std::vector<CraftedImage> good = craftedGoodImages();
    images.insert(images.end(), good.begin(), good.end());
    std::vector<Chunk> content;
    std::string expectedOut;
    for (size_t i = 0; i < images.size(); ++i) {
        writeFileBytes("Data/Textures/" + images[i].fileName, images[i].bytes);
        content.push_back(
            materialChunk("M" + std::to_string(i), {220, 30, 30}, images[i].fileName));
        expectedOut += "Loading Texture... Data/Textures/" + images[i].fileName + "\n";
    }
    content.push_back(objectChunk("Quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}}, {"M0"}));
    writeFileBytes("Data/Models/crafted.3DS", modelFile(content));

    SceneModel model;
    testing::internal::CaptureStdout();
    model.load("Data/Models/crafted.3DS");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expectedOut);

    size_t listed = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        const CraftedImage& image = images[i];
        const Texel texel = firstTexel(model.textureIds[i]);
        if (image.fault == ImageFileFault::kNone) {
            // Green, or luminance 150 (read back as red) for the files
            // without colour.
            const bool grey = image.name.find("grey") != std::string::npos;
            EXPECT_EQ(texel.width, image.width) << image.name;
            EXPECT_NEAR(texel.rgb[0], grey ? 150 : 0, 2) << image.name;
            EXPECT_NEAR(texel.rgb[1], grey ? 0 : 255, 2) << image.name;
            continue;
        }
        EXPECT_TRUE(isOneWhiteTexel(texel)) << image.name;
        ASSERT_LT(listed, model.refusedTextures.size()) << image.name << " is not listed";
        const RefusedTexture& refused = model.refusedTextures[listed++];
        EXPECT_EQ(refused.materialIndex, static_cast<int32_t>(i));
        EXPECT_EQ(refused.path, "Data/Textures/" + image.fileName);
        EXPECT_FALSE(refused.reason.empty()) << image.name;
    }
    EXPECT_EQ(listed, model.refusedTextures.size()) << "a good file was listed";
}
