// Decoding the textures a model names in a child process, for the preview.
// A 3DS file comes from anywhere, and so do the images it names. The check
// of world/image_file_check.h vouches for every byte DevIL reads of a TGA or
// BMP file, but not for the compressed streams of PNG and JPEG, whose
// decoders (libpng with zlib, libjpeg) may still spin or misbehave on data
// that only decoding can judge; and a valid file of any format may decode to
// a picture too large for the preview's memory. So the preview decodes every
// texture in a child process with a processor-time, wall-time and memory
// limit, and takes a child that dies or runs out of either for a refused
// texture. The picture comes back through a pipe as RGBA, shrunk to at most
// kPreviewTextureSide a side.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "world/image_file_check.h"

constexpr int kPreviewTextureSide = 2048;  // pixels; the views are at most 8192 wide

struct ContainedLimits {
    int cpuSeconds = 10;                  // processor time of the child
    int wallSeconds = 30;                 // from the start to the last byte of its answer
    uint64_t memoryBytes = 192ull << 20;  // address space above the child's size at the start
    uint64_t largestAnswer = 12 + uint64_t{kPreviewTextureSide} * kPreviewTextureSide * 4;
};

// The child's part: a verdict and, when it passed, the bytes to send back.
using ContainedWork = std::function<ImageFileCheck(std::vector<unsigned char>& answer)>;

// Runs work in a child process under limits and returns its verdict, with
// its answer in `answer`. A child that crashes, runs out of time or memory,
// or answers with more or less than a whole message, comes back refused
// with kDecoderDied and why.
ImageFileCheck runContained(const ContainedWork& work, const ContainedLimits& limits,
                            std::vector<unsigned char>& answer);

// The preview's ImageFileDecoder: decodeImageFile in a child process, then
// the picture, as RGBA and at most kPreviewTextureSide a side, into the
// bound DevIL image.
ImageFileCheck decodeImageFileContained(const char* path, int maxSide);
