// Handing image files to DevIL. Every file is read whole and checked first
// (world/image_file_check.h); DevIL then decodes the very bytes that were
// checked, from memory, with the decoder the check took the file for. The
// size it reports must be the size the header states, and a colour-indexed
// image must index inside its palette.
#include <GL/gl.h>
#include <IL/il.h>

#include <cstdio>
#include <string>
#include <vector>

#include "world/image_file_check.h"
#include "world/world.h"

namespace {

// DevIL takes a memory image's size as 32 bits.
constexpr long kLargestImageFile = 0x7FFFFFFF;

ImageFileDecoder s_decoder = nullptr;  // nullptr: decodeImageFile
int s_maxTextureSide = 0;              // 0 until read from a GL context

ImageFileCheck failed(ImageFileFault fault, const std::string& reason) {
    ImageFileCheck check;
    check.fault = fault;
    check.reason = reason;
    return check;
}

// The whole file, or false when it cannot be opened or read.
bool readWholeFile(const char* path, std::vector<unsigned char>& bytes, ImageFileCheck& check) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        check = failed(ImageFileFault::kUnreadable, "cannot be opened");
        return false;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size > kLargestImageFile) {
        std::fclose(file);
        check = failed(ImageFileFault::kTooLarge, "a file of more than 2 GB");
        return false;
    }
    bool read = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (read) {
        bytes.resize(static_cast<size_t>(size));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!read)
        check = failed(ImageFileFault::kUnreadable, "cannot be read");
    return read;
}

ILenum devilType(ImageFileFormat format) {
    switch (format) {
        case ImageFileFormat::kTga:
            return IL_TGA;
        case ImageFileFormat::kPng:
            return IL_PNG;
        case ImageFileFormat::kJpeg:
            return IL_JPG;
        case ImageFileFormat::kBmp:
            return IL_BMP;
        case ImageFileFormat::kUnknown:
            break;
    }
    return IL_TYPE_UNKNOWN;
}

std::string devilError(ILenum error) {
    switch (error) {
        case IL_OUT_OF_MEMORY:
            return "it ran out of memory";
        case IL_LIB_PNG_ERROR:
            return "libpng found an error";
        case IL_LIB_JPEG_ERROR:
            return "libjpeg found an error";
        case IL_INVALID_FILE_HEADER:
            return "it took the header for invalid";
        case IL_ILLEGAL_FILE_VALUE:
            return "it found a value it does not take";
        default:
            break;
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(error));
    return std::string("error ") + code;
}

// A colour-indexed image as DevIL decoded it: every index must name an
// entry of its palette, which DevIL's conversions read without a bound. The
// indices of a PNG are compressed, so only the decoded image shows them.
bool indicesInPalette(ImageFileCheck& check) {
    if (ilGetInteger(IL_IMAGE_FORMAT) != IL_COLOUR_INDEX)
        return true;
    const int entries = ilGetInteger(IL_PALETTE_NUM_COLS);
    const unsigned char* indices = ilGetData();
    const int count = ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
    if (ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL) != 1 || entries <= 0 || indices == nullptr ||
        count != check.width * check.height) {
        check.fault = ImageFileFault::kBadColourMap;
        check.reason = "DevIL decoded a colour-indexed image without a palette it can use";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (indices[i] >= entries) {
            check.fault = ImageFileFault::kBadColourMap;
            check.reason = "colour index " + std::to_string(indices[i]) + " past the palette's " +
                           std::to_string(entries) + " entries";
            return false;
        }
    }
    return true;
}

}  // namespace

int maxTextureSide() {
    if (s_maxTextureSide <= 0) {
        GLint side = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);  // leaves 0 without a context
        s_maxTextureSide = side > 0 ? side : 0;
    }
    if (s_maxTextureSide <= 0)
        return kLargestTextureSide;
    return s_maxTextureSide < kLargestTextureSide ? s_maxTextureSide : kLargestTextureSide;
}

ImageFileCheck decodeImageFile(const char* path, int maxSide) {
    ImageFileCheck check;
    std::vector<unsigned char> bytes;
    if (!readWholeFile(path, bytes, check))
        return check;
    check = checkImageFile(bytes.data(), bytes.size(), imageFormatForName(path), maxSide);
    if (!check.accepted())
        return check;
    while (ilGetError() != IL_NO_ERROR) {
    }
    if (!ilLoadL(devilType(check.format), bytes.data(), static_cast<ILuint>(bytes.size()))) {
        check.fault = ImageFileFault::kDecodeFailed;
        check.reason = std::string("DevIL could not decode it: ") + devilError(ilGetError());
        return check;
    }
    const int width = ilGetInteger(IL_IMAGE_WIDTH), height = ilGetInteger(IL_IMAGE_HEIGHT);
    if (width != check.width || height != check.height || ilGetInteger(IL_IMAGE_DEPTH) != 1) {
        check.fault = ImageFileFault::kSizeMismatch;
        check.reason = "DevIL decoded " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels where the header states " + std::to_string(check.width) + " x " +
                       std::to_string(check.height);
        return check;
    }
    indicesInPalette(check);
    return check;
}

void setImageFileDecoder(ImageFileDecoder decoder) {
    s_decoder = decoder;
}

bool loadImageIntoBoundImage(const char* path, std::string* whyNot) {
    const int maxSide = maxTextureSide();
    const ImageFileCheck result =
        s_decoder != nullptr ? s_decoder(path, maxSide) : decodeImageFile(path, maxSide);
    if (result.accepted())
        return true;
    if (whyNot != nullptr)
        *whyNot = result.reason;
    unsigned char white[3] = {255, 255, 255};
    ilTexImage(1, 1, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, white);
    return false;
}
