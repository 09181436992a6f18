// The image-file check on crafted files, on every cut of the good ones and
// on the generated Data/ tree; and the checked decode, which hands a refused
// file to DevIL not at all.
#include "world/image_file_check.h"

#include <IL/il.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/crafted_images.h"
#include "support/image_fixtures.h"
#include "world/world.h"

namespace {

ImageFileCheck check(const CraftedImage& image, int maxSide = kLargestTextureSide) {
    return checkImageFile(image.bytes.data(), image.bytes.size(),
                          imageFormatForName(image.fileName), maxSide);
}

CraftedImage goodImage(const std::string& name) {
    for (const CraftedImage& image : craftedGoodImages()) {
        if (image.name == name)
            return image;
    }
    ADD_FAILURE() << "no good image " << name;
    return {};
}

// The bound DevIL image holds a 3 x 2 marker picture, so that a test can
// tell whether a load reached it.
class DevilImage {
  public:
    DevilImage() {
        ilInit();
        ilGenImages(1, &image_);
        ilBindImage(image_);
        putMarker();
    }
    void putMarker() {
        unsigned char rgb[3 * 2 * 3] = {};
        ilTexImage(3, 2, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, rgb);
    }
    ~DevilImage() { ilDeleteImages(1, &image_); }
    bool holdsMarker() const {
        return ilGetInteger(IL_IMAGE_WIDTH) == 3 && ilGetInteger(IL_IMAGE_HEIGHT) == 2;
    }

  private:
    ILuint image_ = 0;
};

}  // namespace

TEST(ImageFileCheck, EachCraftedFileIsRefusedForItsFault) {
    for (const CraftedImage& image : craftedBadImages()) {
        const ImageFileCheck result = check(image);
        if (image.afterDecoding) {
            EXPECT_TRUE(result.accepted()) << image.name << ": only its decoding tells";
            continue;
        }
        EXPECT_EQ(result.fault, image.fault) << image.name << ": " << result.reason;
        EXPECT_FALSE(result.accepted()) << image.name;
        EXPECT_FALSE(result.reason.empty()) << image.name;
        EXPECT_LE(image.bytes.size(), 2048u) << image.name << " is a small file";
    }
}

TEST(ImageFileCheck, GoodFilesOfEveryVariantPassWithTheirSize) {
    for (const CraftedImage& image : craftedGoodImages()) {
        const ImageFileCheck result = check(image);
        EXPECT_TRUE(result.accepted()) << image.name << ": " << result.reason;
        EXPECT_EQ(result.width, image.width) << image.name;
        EXPECT_EQ(result.height, image.height) << image.name;
        EXPECT_EQ(result.format, imageFormatForName(image.fileName)) << image.name;
    }
}

// A cut TGA, BMP or PNG file always lacks something the check asks for, but
// the end of line and end of bitmap that close an RLE8 bitmap whose pixels
// are all set; a JPEG may lose the end of its scan (libjpeg finishes it
// grey), but not any byte before the scan's data.
TEST(ImageFileCheck, EveryCutOfAGoodFileIsRefused) {
    for (const CraftedImage& image : craftedGoodImages()) {
        size_t end = image.bytes.size() - (image.name == "bmp_rle8" ? 4 : 0);
        if (imageFormatForName(image.fileName) == ImageFileFormat::kJpeg) {
            for (size_t at = 0; at + 1 < image.bytes.size(); ++at) {
                if (image.bytes[at] == 0xFF && image.bytes[at + 1] == 0xDA)
                    end = at + 2 + (image.bytes[at + 2] << 8 | image.bytes[at + 3]);
            }
        }
        for (size_t size = 0; size < end; ++size) {
            const ImageFileCheck result = checkImageFile(
                image.bytes.data(), size, imageFormatForName(image.fileName), kLargestTextureSide);
            EXPECT_FALSE(result.accepted()) << image.name << " cut to " << size << " bytes";
        }
    }
}

TEST(ImageFileCheck, SidesAboveTheLimitAreRefusedAndTheLimitStaysAt16384) {
    const CraftedImage png = goodImage("png_rgb");
    EXPECT_EQ(check(png, 15).fault, ImageFileFault::kTooLarge);
    EXPECT_TRUE(check(png, 16).accepted());
    EXPECT_TRUE(check(png, 0).accepted()) << "no limit given: 16384";
    for (const CraftedImage& image : craftedBadImages()) {
        if (image.name == "png_larger_than_16384") {
            EXPECT_EQ(check(image, 100000).fault, ImageFileFault::kTooLarge);
        }
    }
}

TEST(ImageFileCheck, TheNameGivesTheDecoderAndTheSignatureServesOtherNames) {
    EXPECT_EQ(imageFormatForName("Data/Skybox/GRNPLSNTFT.TGA"), ImageFileFormat::kTga);
    EXPECT_EQ(imageFormatForName("a.jpeg"), ImageFileFormat::kJpeg);
    EXPECT_EQ(imageFormatForName("a.JFIF"), ImageFileFormat::kJpeg);
    EXPECT_EQ(imageFormatForName("caust00.bmp"), ImageFileFormat::kBmp);
    EXPECT_EQ(imageFormatForName("a.png"), ImageFileFormat::kPng);
    EXPECT_EQ(imageFormatForName("maps.png/plain"), ImageFileFormat::kUnknown);
    EXPECT_EQ(imageFormatForName("road.RGB"), ImageFileFormat::kUnknown);

    const std::vector<CraftedImage> good = craftedGoodImages();
    for (const CraftedImage& image : good) {
        const ImageFileFormat format = imageFormatForName(image.fileName);
        const ImageFileCheck unnamed = checkImageFile(image.bytes.data(), image.bytes.size(),
                                                      ImageFileFormat::kUnknown, 16384);
        // A TGA has no signature: without its name it is no known format.
        EXPECT_EQ(unnamed.accepted(), format != ImageFileFormat::kTga) << image.name;
        // Named as another format, DevIL would read it with the wrong decoder.
        const ImageFileFormat other =
            format == ImageFileFormat::kJpeg ? ImageFileFormat::kPng : ImageFileFormat::kJpeg;
        EXPECT_FALSE(
            checkImageFile(image.bytes.data(), image.bytes.size(), other, 16384).accepted())
            << image.name;
    }
}

// What the show ships must load as before: every image the generator
// writes passes, and DevIL decodes it to the size its header states.
TEST(ImageFileCheck, EveryGeneratedTexturePassesAndDecodes) {
    namespace fs = std::filesystem;
    DevilImage devil;
    int images = 0;
    for (const auto& entry :
         fs::recursive_directory_iterator(std::string(FOUNTAIN_GENERATED_DATA_PARENT) + "/Data")) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || imageFormatForName(path) == ImageFileFormat::kUnknown)
            continue;
        ++images;
        const ImageFileCheck result = decodeImageFile(path.c_str(), kLargestTextureSide);
        EXPECT_TRUE(result.accepted()) << path << ": " << result.reason;
        EXPECT_EQ(ilGetInteger(IL_IMAGE_WIDTH), result.width) << path;
        EXPECT_EQ(ilGetInteger(IL_IMAGE_HEIGHT), result.height) << path;
    }
    // The sprite, marble and dry grass, 32 caustic frames, 18 sky-box faces and the
    // models' material textures.
    EXPECT_GE(images, 3 + 32 + 18 + 5);
}

// A file the check refuses never reaches DevIL; one whose fault only the
// decoded image shows is refused before any conversion reads it.
TEST(ImageFileCheck, ARefusedFileNeverReachesTheLibrary) {
    ScratchDataDir scratch;
    DevilImage devil;
    for (const CraftedImage& image : craftedBadImages()) {
        writeFileBytes(image.fileName, image.bytes);
        devil.putMarker();
        const ImageFileCheck result = decodeImageFile(image.fileName.c_str(), kLargestTextureSide);
        EXPECT_EQ(result.fault, image.fault) << image.name << ": " << result.reason;
        if (!image.afterDecoding) {
            EXPECT_TRUE(devil.holdsMarker()) << image.name << " was decoded into the bound image";
        }
    }
    EXPECT_EQ(decodeImageFile("no such file.png", kLargestTextureSide).fault,
              ImageFileFault::kUnreadable);
    for (const CraftedImage& image : craftedGoodImages()) {
        writeFileBytes(image.fileName, image.bytes);
        const ImageFileCheck result = decodeImageFile(image.fileName.c_str(), kLargestTextureSide);
        EXPECT_TRUE(result.accepted()) << image.name << ": " << result.reason;
        EXPECT_EQ(ilGetInteger(IL_IMAGE_WIDTH), image.width) << image.name;
        EXPECT_EQ(ilGetInteger(IL_IMAGE_HEIGHT), image.height) << image.name;
    }
}
