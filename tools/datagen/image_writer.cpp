// Image files through DevIL. DevIL keeps one global "bound image", so every
// call into it holds one lock; the pixels themselves are computed in parallel.
#include "datagen/image_writer.h"

#include <IL/il.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "datagen/asset_jobs.h"

namespace {

// A function-local static is built on first use, even with several threads arriving at once, so
// callers need no set-up order.
std::mutex& devilLock() {
    static std::mutex lock;
    return lock;
}

// The flag is a plain bool, so the caller must already hold devilLock(), as saveImage and
// loadImage do.
void initDevilOnce() {
    static bool initialised = false;
    if (!initialised) {
        ilInit();
        // Without this DevIL refuses to save over a file that already exists.
        ilEnable(IL_FILE_OVERWRITE);
        ilSetInteger(IL_JPG_QUALITY, 95);
        initialised = true;
    }
}

ILenum formatOf(int channels) {
    switch (channels) {
        case 1:
            return IL_LUMINANCE;
        case 3:
            return IL_RGB;
        case 4:
            return IL_RGBA;
    }
    throw std::runtime_error("unsupported channel count");
}

// The size test comes first so that the subtraction cannot wrap when text is shorter than ending.
// The match is case-sensitive: "a.TGA" does not end with ".tga".
bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Uncompressed true-colour Targa, bottom row first. DevIL's own Targa writer
// leaves header fields uninitialised, so its bytes change from run to run.
void saveTarga(const std::string& path, const Image& image) {
    if (image.channels != 3 && image.channels != 4)
        throw std::runtime_error("Targa needs RGB or RGBA");
    std::vector<uint8_t> file(18, 0);
    file[2] = 2;  // uncompressed true colour
    // Sizes are 16-bit, low byte first: a width of 512 gives 0 and then 2.
    file[12] = uint8_t(image.width & 0xff);
    file[13] = uint8_t(image.width >> 8);
    file[14] = uint8_t(image.height & 0xff);
    file[15] = uint8_t(image.height >> 8);
    file[16] = uint8_t(8 * image.channels);
    file[17] = image.channels == 4 ? 8 : 0;  // alpha bits; origin lower left
    // The header declares a lower-left origin, so the last row in memory goes out first.
    for (int row = image.height - 1; row >= 0; --row) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, row);
            // Targa stores blue, green, red, then alpha.
            file.push_back(p[2]);
            file.push_back(p[1]);
            file.push_back(p[0]);
            if (image.channels == 4)
                file.push_back(p[3]);
        }
    }
    writeBinaryFile(path, file.data(), file.size());
}

}  // namespace

// Widening to size_t before multiplying keeps the product out of int range limits; pixels start at
// zero.
Image::Image(int width_, int height_, int channels_)
    : width(width_),
      height(height_),
      channels(channels_),
      pixels(size_t(width_) * height_ * channels_, 0) {}

uint8_t toByte(double value) {
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(value > 0.0))
        return 0;
    if (value >= 1.0)
        return 255;
    // Halves round up here: 0.5 becomes 127.5 and then 128.
    return uint8_t(std::lround(value * 255.0));
}

void saveImage(const std::string& path, const Image& image) {
    // Targa never touches DevIL, so this path returns before taking the lock.
    if (endsWith(path, ".tga")) {
        saveTarga(path, image);
        return;
    }
    std::lock_guard<std::mutex> hold(devilLock());
    initDevilOnce();
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    // DevIL copies the pixels; the cast only satisfies its non-const API.
    const bool made =
        ilTexImage(image.width, image.height, 1, ILubyte(image.channels), formatOf(image.channels),
                   IL_UNSIGNED_BYTE, const_cast<uint8_t*>(image.pixels.data()));
    // Our rows run top first; the savers flip as their format needs.
    ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
    // The result is kept rather than thrown at once, so the DevIL image is deleted on failure too.
    const bool saved = made && ilSaveImage(path.c_str());
    ilDeleteImages(1, &name);
    if (!saved)
        throw std::runtime_error("DevIL could not write " + path);
}

Image loadImage(const std::string& path) {
    std::lock_guard<std::mutex> hold(devilLock());
    initDevilOnce();
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    if (!ilLoadImage(path.c_str())) {
        ilDeleteImages(1, &name);
        throw std::runtime_error("DevIL could not read " + path);
    }
    // Two or three channels both load as RGB, so grey with alpha loses its alpha.
    const int channels = ilGetInteger(IL_IMAGE_BPP) >= 4   ? 4
                         : ilGetInteger(IL_IMAGE_BPP) == 1 ? 1
                                                           : 3;
    // After conversion each pixel is exactly channels bytes, which the row size below relies on.
    ilConvertImage(formatOf(channels), IL_UNSIGNED_BYTE);
    Image image(ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT), channels);
    const bool bottomFirst = ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT;
    const ILubyte* data = ilGetData();
    const size_t rowBytes = size_t(image.width) * channels;
    for (int row = 0; row < image.height; ++row) {
        // With 4 rows stored bottom first, row 0 is read from source row 3.
        const int source = bottomFirst ? image.height - 1 - row : row;
        std::memcpy(image.at(0, row), data + source * rowBytes, rowBytes);
    }
    // data points into DevIL's bound image, so deletion must wait until the rows are copied.
    ilDeleteImages(1, &name);
    return image;
}
