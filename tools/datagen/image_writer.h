// 8-bit images in memory and their files, written through DevIL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Image {
    Image(int width, int height, int channels);

    // Row y = 0 is the top row as an image viewer shows the file.
    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * width + x) * channels]; }
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * channels]; }

    int width;
    int height;
    int channels;  // 1 (grey), 3 (RGB) or 4 (RGBA)
    std::vector<uint8_t> pixels;
};

// Saves the image; the format follows the file ending (png, jpg, tga, bmp).
// JPEG is written at quality 95; Targa by our own writer, the rest by DevIL. Safe to call from any
// thread (DevIL itself is not, so calls are serialised). Throws std::runtime_error on failure.
void saveImage(const std::string& path, const Image& image);

// Loads an image file the way the show's loaders decode it, for tests; rows
// are returned top first as in Image. Throws std::runtime_error on failure.
Image loadImage(const std::string& path);

// Converts a colour component in [0, 1] to a byte, clamping and rounding.
uint8_t toByte(double value);
