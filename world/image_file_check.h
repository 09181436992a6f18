// The check every image file passes before the image library decodes it.
// DevIL 1.7.8 trusts the sizes a file states: it computes buffer sizes in 32
// bits, lets libpng read past the end of a file and leaves pixels that a
// short file does not reach uninitialised. The check reads the header (and
// for the formats whose pixels it can follow without decoding, the pixel
// stream) of the four formats the show takes, TGA, PNG, JPEG and BMP, and
// passes only files whose every stated size fits the limit and the file.
// Pure: bytes in, verdict out; no GL, no DevIL.
#pragma once

#include <cstddef>
#include <string>

// The largest texture side the check ever lets through, whatever the driver
// offers.
constexpr int kLargestTextureSide = 16384;

enum class ImageFileFormat { kUnknown, kTga, kPng, kJpeg, kBmp };

// Why a file was refused; kNone when it passed.
enum class ImageFileFault {
    kNone,
    kUnreadable,       // the file cannot be opened or read
    kUnknownFormat,    // not a TGA, PNG, JPEG or BMP file (by name and by signature)
    kTruncatedHeader,  // ends inside its header
    kZeroSize,         // a width or height of 0 (or below)
    kTooLarge,         // a side above the limit, or more pixel bytes than 2 GB
    kBadPixelFormat,   // a depth, type or coding the format does not define (or DevIL cannot take)
    kBadColourMap,     // a colour map missing, cut short, too long, or an index past its end
    kShortData,        // fewer pixel bytes, or RLE packets, than the header asks for
    kChunkPastEnd,     // a PNG chunk or JPEG segment running past the end of the file
    kMissingPart,      // no IHDR first, no IDAT or IEND; no JPEG frame or scan
    kImplausibleSize,  // fewer compressed bytes than that many pixels can come from
    kBadChecksum,      // a critical PNG chunk whose CRC does not match it
    kDecodeFailed,     // passed, but the image library could not decode it
    kSizeMismatch,     // the library decoded another size than the header states
    kDecoderDied,      // the decoding process crashed, ran out of memory or of time
};

struct ImageFileCheck {
    ImageFileFault fault = ImageFileFault::kNone;
    ImageFileFormat format = ImageFileFormat::kUnknown;  // the format it was checked as
    int width = 0;                                       // pixels, as the header states
    int height = 0;
    std::string reason;  // why it was refused, for a message; empty when it passed

    bool accepted() const { return fault == ImageFileFault::kNone; }
};

// The format the image library would pick for the file name by its ending
// (any letter case): .tga/.vda/.icb/.vst, .png, .jpg/.jpe/.jpeg/.jif/.jfif,
// .bmp/.dib; kUnknown for any other name.
ImageFileFormat imageFormatForName(const std::string& path);

// Checks a whole file. `named` is the format the name gives; a file whose
// name gives none is taken by its signature (PNG, JPEG or BMP; a TGA has
// none). Sides above maxSide (itself clamped to kLargestTextureSide) are
// refused.
ImageFileCheck checkImageFile(const unsigned char* bytes, size_t size, ImageFileFormat named,
                              int maxSide);

// "TGA", "PNG", "JPEG", "BMP" or "image".
const char* imageFormatName(ImageFileFormat format);
