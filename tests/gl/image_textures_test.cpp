/*
 * Runs the texture loaders and creators, then asks OpenGL what they left behind: filters, level
 * sizes, wrap modes and texels. Each test first calls the code that fills the shared g_textures,
 * then reads the texture names from there. The small helpers bind the texture they query and leave
 * it bound, and the cube map test relies on that for its later queries. File-based tests hold a
 * ScratchDataDir while they load, whereas the glow and cube map tests read no fixture files.
 */
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/program_state.h"
#include "support/gl_context.h"
#include "support/image_fixtures.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

GLint textureParameter(GLuint texture, GLenum name) {
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// For a cube map, target is the binding point and face the single side to query; for a 2D texture
// both are GL_TEXTURE_2D. A level that was never defined reports width 0, which is how callers
// tell whether mipmaps exist.
GLint levelWidth(GLenum target, GLuint texture, GLenum face, int level) {
    glBindTexture(target, texture);
    GLint width = 0;
    glGetTexLevelParameteriv(face, level, GL_TEXTURE_WIDTH, &width);
    return width;
}

// size must be the side of a square level 0, because glGetTexImage writes the whole level whatever
// the buffer holds. Pack alignment 1 keeps rows free of padding, so a texel sits at row * size +
// column.
std::vector<unsigned char> luminanceTexels(GLuint texture, int size) {
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<unsigned char> texels(static_cast<size_t>(size) * size);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

TEST(ImageTextures, FramesFiltersAndMipmapsAreAsLoaded) {
    ScratchDataDir scratch;
    writeTextureFixtures();
    loadImageTextures();

    // Caustic frame i was written with red = 8 i, so each slot shows its file.
    for (int frame : {0, 7, 31}) {
        glBindTexture(GL_TEXTURE_2D, g_textures.causticTextures[frame]);
        unsigned char rgb[8 * 8 * 3];
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        // Frame 7 should read about 56 and frame 31 about 248; neighbouring frames are 8 apart, so
        // a tolerance of 2 cannot hide a swapped slot.
        EXPECT_NEAR(rgb[0], frame * 8, 2) << "caustic slot " << frame;
        EXPECT_GT(levelWidth(GL_TEXTURE_2D, g_textures.causticTextures[frame], GL_TEXTURE_2D, 1),
                  0);
    }

    EXPECT_EQ(textureParameter(g_textures.particleTexture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(g_textures.particleTexture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, g_textures.particleTexture, GL_TEXTURE_2D, 1), 0)
        << "no mipmaps";
    for (GLuint texture : {g_textures.marbleTexture, g_textures.dryGrassTexture}) {
        EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
        EXPECT_EQ(levelWidth(GL_TEXTURE_2D, texture, GL_TEXTURE_2D, 1), 8) << "mipmapped";
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_NE(bound, 0);
}

TEST(ImageTextures, GlowSpriteHoldsTheTableWithItsSymmetries) {
    createGlowTexture();
    const std::vector<unsigned char> texels = luminanceTexels(g_textures.glowTexture, 16);
    EXPECT_EQ(texels[7 * 16 + 7], 255);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(texels[x], 0) << "row 0, column " << x;
    // This texel and the next are transposes of each other, at indices 49 and 19.
    EXPECT_EQ(texels[3 * 16 + 1], 3);
    EXPECT_EQ(texels[1 * 16 + 3], 3);
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            // Equality under transposing and under left-right mirroring together also implies
            // top-bottom mirroring, so one octant determines the whole sprite. For example, the 3
            // at row 3, column 1 must recur at row 3, column 14.
            EXPECT_EQ(texels[row * 16 + column], texels[column * 16 + row]);
            EXPECT_EQ(texels[row * 16 + column], texels[row * 16 + 15 - column]);
        }
    }
    EXPECT_EQ(textureParameter(g_textures.glowTexture, GL_TEXTURE_MIN_FILTER),
              GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(textureParameter(g_textures.glowTexture, GL_TEXTURE_WRAP_S), GL_CLAMP);
    // A side of 16 halves through 8, 4 and 2 to reach 1 at level 4.
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, g_textures.glowTexture, GL_TEXTURE_2D, 4), 1)
        << "full chain";
    GLint alignment = 0;
    // The readback helper sets only the pack alignment, so it does not affect this unpack value.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1);
}

TEST(ImageTextures, CubeMapsAreEmptyFiveHundredTwelveSquareFaces) {
    createEnvironmentCubeMaps();
    ASSERT_NE(g_textures.environmentCubeMaps[0], g_textures.environmentCubeMaps[1]);
    for (GLuint cubeMap : g_textures.environmentCubeMaps) {
        for (GLenum face : kCubeMapFaceTargets) {
            EXPECT_EQ(levelWidth(GL_TEXTURE_CUBE_MAP, cubeMap, face, 0), kEnvironmentCubeMapSize);
        }
        GLint generate = 0;
        // Reads the cube map that levelWidth left bound in the face loop above.
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP, &generate);
        EXPECT_EQ(generate, GL_TRUE);
        GLint wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    }
}

TEST(ImageTextures, MissingAndDamagedFilesAreNotReportedAndStartUpGoesOn) {
    ScratchDataDir scratch;  // empty Data/: every file is missing
    {
        FILE* garbage = std::fopen("Data/Textures/drygrass.jpg", "wb");
        ASSERT_NE(garbage, nullptr);
        std::fputs("this is no jpeg at all", garbage);
        // Closing flushes the text to disk before the loader opens the file.
        std::fclose(garbage);
    }
    testing::internal::CaptureStdout();
    loadImageTextures();
    loadSkyboxTextures();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(g_textures.dryGrassTexture, 0u);
    EXPECT_NE(g_textures.skyboxTextures[2][5], 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // What such a texture holds is defined: one white texel, not whatever
    // bytes a fresh image happened to hold.
    for (GLuint texture : {g_textures.particleTexture, g_textures.dryGrassTexture,
                           g_textures.skyboxTextures[1][3]}) {
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        // Must stop the test on failure: the three-byte buffer below has room for one RGB texel
        // only.
        ASSERT_EQ(width, 1);
        unsigned char rgb[3] = {0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        EXPECT_EQ(rgb[0], 255);
        EXPECT_EQ(rgb[1], 255);
        EXPECT_EQ(rgb[2], 255);
    }
}

}  // namespace
