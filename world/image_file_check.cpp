// The image-file check: one function per format over the whole file, in
// memory. Every size is computed in 64 bits before it is compared with the
// file, so that no stated width, height or length can wrap.
//
// What each format's check covers:
// - TGA and BMP: the header, the colour map, and the pixel stream itself:
//   uncompressed data must all be there, RLE packets must set every pixel
//   and stay inside the file, and every colour index must name an entry.
// - PNG: the chunk list (each chunk inside the file, IHDR first, PLTE before
//   IDAT where needed, IEND at the end, the critical ones with a true CRC)
//   and the IHDR fields; the IDAT bytes must be able to hold the picture at
//   deflate's best ratio.
// - JPEG: the marker segments (each inside the file), one frame header of a
//   Huffman-coded 8-bit frame of 1, 3 or 4 components, a scan after it; the
//   coded bytes must be able to hold the picture at a bit per 8 x 8 block.
// The compressed data of PNG and JPEG is left to their decoders.
//
// [SECTION] helpers
// [SECTION] TGA
// [SECTION] PNG
// [SECTION] JPEG
// [SECTION] BMP
// [SECTION] public functions
#include "world/image_file_check.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace {

using Fault = ImageFileFault;

// DevIL keeps an image's size in 32 bits and converts into buffers of up to
// four bytes a pixel; 2^31 - 1 keeps its arithmetic clear of the sign bit.
constexpr uint64_t kMostDecodedBytes = (uint64_t{1} << 31) - 1;
constexpr uint64_t kDecodedBytesPerPixel = 4;  // RGBA, the widest 8-bit layout
// Deflate's best case: a 258-byte match in two bits (1 + 1) of code.
constexpr uint64_t kDeflateBestRatio = 1032;

// ---- [SECTION] helpers ---------------------------------------------------------

class FileBytes {
  public:
    FileBytes(const unsigned char* data, size_t size) : data_(data), size_(size) {}
    size_t size() const { return size_; }
    // Whether [offset, offset + count) lies inside the file.
    bool has(uint64_t offset, uint64_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }
    unsigned u8(size_t at) const { return data_[at]; }
    uint32_t le16(size_t at) const { return data_[at] | data_[at + 1] << 8; }
    uint32_t le32(size_t at) const { return le16(at) | uint32_t{le16(at + 2)} << 16; }
    uint32_t be16(size_t at) const { return data_[at] << 8 | data_[at + 1]; }
    uint32_t be32(size_t at) const { return uint32_t{be16(at)} << 16 | be16(at + 2); }
    bool startsWith(const char* text, size_t count) const {
        return size_ >= count && std::memcmp(data_, text, count) == 0;
    }

  private:
    const unsigned char* data_;
    size_t size_;
};

ImageFileCheck refused(ImageFileCheck check, Fault fault, const std::string& reason) {
    check.fault = fault;
    check.reason = reason;
    return check;
}

std::string sizeText(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// Sides of 1 to maxSide, and no more decoded bytes than DevIL can count.
bool sidesFit(ImageFileCheck& check, int64_t width, int64_t height, int maxSide) {
    if (width <= 0 || height <= 0) {
        check = refused(check, Fault::kZeroSize, sizeText(width, height) + ": no pixels");
        return false;
    }
    if (width > maxSide || height > maxSide) {
        check = refused(check, Fault::kTooLarge,
                        sizeText(width, height) + ": larger than the largest texture, " +
                            std::to_string(maxSide) + " pixels a side");
        return false;
    }
    if (uint64_t(width) * uint64_t(height) * kDecodedBytesPerPixel > kMostDecodedBytes) {
        check = refused(check, Fault::kTooLarge,
                        sizeText(width, height) + ": more than 2 GB of pixels");
        return false;
    }
    check.width = static_cast<int>(width);
    check.height = static_cast<int>(height);
    return true;
}

std::string bytesText(uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string indexPastMap(unsigned index, unsigned entries) {
    return "colour index " + std::to_string(index) + " past the colour map's " +
           std::to_string(entries) + " entries";
}

// ---- [SECTION] TGA -------------------------------------------------------------

constexpr size_t kTgaHeaderBytes = 18;

struct TgaLayout {
    uint64_t dataOffset = 0;
    unsigned pixelBytes = 0;
    unsigned mapEntries = 0;  // colour-mapped: indices must stay below; 0 otherwise
    bool rle = false;
};

// The header's pixel format: image type, depths and colour map.
bool checkTgaFormat(const FileBytes& b, ImageFileCheck& check, TgaLayout& layout) {
    const unsigned idLength = b.u8(0), mapType = b.u8(1), imageType = b.u8(2);
    const unsigned mapFirst = b.le16(3), mapLength = b.le16(5), mapBits = b.u8(7);
    const unsigned pixelBits = b.u8(16), descriptor = b.u8(17);
    const unsigned kind = imageType & 7;  // 1 colour-mapped, 2 true colour, 3 grey
    if ((imageType & ~8u) < 1 || (imageType & ~8u) > 3) {
        check = refused(check, Fault::kBadPixelFormat,
                        "image type " + std::to_string(imageType) + ", which TGA does not define");
        return false;
    }
    if ((descriptor & 0xC0) != 0) {
        check = refused(check, Fault::kBadPixelFormat, "interleaved rows");
        return false;
    }
    const bool depthDefined =
        kind == 1   ? pixelBits == 8
        : kind == 2 ? pixelBits == 15 || pixelBits == 16 || pixelBits == 24 || pixelBits == 32
                    : pixelBits == 8;
    if (!depthDefined) {
        check = refused(check, Fault::kBadPixelFormat,
                        std::to_string(pixelBits) + "-bit pixels in a TGA of image type " +
                            std::to_string(imageType));
        return false;
    }
    // TGA also defines 15- and 16-bit entries, and colour maps beside true-
    // colour and grey pixels; DevIL converts the first wrongly (it reads past
    // its palette) and reads the second as pixels, so neither is passed.
    if (mapType > 1 || (kind != 1 && mapType != 0)) {
        check = refused(check, Fault::kBadColourMap,
                        "a colour map of type " + std::to_string(mapType) +
                            " in a TGA of image type " + std::to_string(imageType));
        return false;
    }
    if (kind == 1 && (mapType != 1 || mapLength == 0 || mapLength > 256 || mapFirst != 0 ||
                      (mapBits != 24 && mapBits != 32))) {
        check = refused(check, Fault::kBadColourMap,
                        "8-bit colour indices need a map of 1 to 256 entries of 24 or 32 bits "
                        "from entry 0, not " +
                            std::to_string(mapLength) + " of " + std::to_string(mapBits) +
                            " bits from " + std::to_string(mapFirst));
        return false;
    }
    const uint64_t mapBytes = kind == 1 ? uint64_t{mapLength} * (mapBits / 8) : 0;
    if (!b.has(kTgaHeaderBytes + idLength, mapBytes)) {
        check =
            refused(check, Fault::kBadColourMap, "the colour map runs past the end of the file");
        return false;
    }
    layout.dataOffset = kTgaHeaderBytes + idLength + mapBytes;
    layout.pixelBytes = (pixelBits + 7) / 8;
    layout.mapEntries = kind == 1 ? mapLength : 0;
    layout.rle = imageType >= 9;
    return true;
}

// Every colour index of `count` one-byte pixels at `at` names an entry.
bool tgaIndicesInMap(const FileBytes& b, uint64_t at, uint64_t count, const TgaLayout& layout,
                     ImageFileCheck& check) {
    if (layout.mapEntries == 0)
        return true;
    for (uint64_t i = 0; i < count; ++i) {
        if (b.u8(at + i) >= layout.mapEntries) {
            check =
                refused(check, Fault::kBadColourMap, indexPastMap(b.u8(at + i), layout.mapEntries));
            return false;
        }
    }
    return true;
}

// RLE packets until every pixel is set: a repeat packet (high bit set) holds
// one pixel for 1 to 128, a raw one 1 to 128 pixels. A file that ends first
// would leave the rest of the picture uninitialised.
bool walkTgaPackets(const FileBytes& b, const TgaLayout& layout, uint64_t pixels,
                    ImageFileCheck& check) {
    uint64_t at = layout.dataOffset;
    uint64_t done = 0;
    while (done < pixels) {
        const bool repeat = b.has(at, 1) && (b.u8(at) & 0x80) != 0;
        const uint64_t count = b.has(at, 1) ? (b.u8(at) & 0x7F) + 1u : 0;
        const uint64_t stored = repeat ? 1 : count;
        if (!b.has(at, 1) || !b.has(at + 1, stored * layout.pixelBytes)) {
            check = refused(check, Fault::kShortData,
                            "the RLE data ends after " + std::to_string(done) + " of " +
                                std::to_string(pixels) + " pixels");
            return false;
        }
        if (!tgaIndicesInMap(b, at + 1, stored, layout, check))
            return false;
        at += 1 + stored * layout.pixelBytes;
        done += count;
    }
    return true;
}

ImageFileCheck checkTga(const FileBytes& b, int maxSide) {
    ImageFileCheck check;
    check.format = ImageFileFormat::kTga;
    if (b.size() < kTgaHeaderBytes)
        return refused(check, Fault::kTruncatedHeader, "ends inside its 18-byte header");
    TgaLayout layout;
    if (!sidesFit(check, b.le16(12), b.le16(14), maxSide) || !checkTgaFormat(b, check, layout))
        return check;
    const uint64_t pixels = uint64_t(check.width) * uint64_t(check.height);
    if (layout.rle) {
        walkTgaPackets(b, layout, pixels, check);
        return check;
    }
    const uint64_t wanted = pixels * layout.pixelBytes;
    if (!b.has(layout.dataOffset, wanted)) {
        return refused(check, Fault::kShortData,
                       bytesText(b.size() - std::min<uint64_t>(b.size(), layout.dataOffset)) +
                           " of pixel data where " + sizeText(check.width, check.height) +
                           " take " + bytesText(wanted));
    }
    tgaIndicesInMap(b, layout.dataOffset, pixels, layout, check);
    return check;
}

// ---- [SECTION] PNG -------------------------------------------------------------

constexpr uint32_t kPngLongestChunk = 0x7FFFFFFF;  // the format's own bound

struct PngHeader {
    int64_t width = 0;
    int64_t height = 0;
    unsigned depth = 0;
    unsigned colourType = 0;
    bool interlaced = false;
};

unsigned pngChannels(unsigned colourType) {
    switch (colourType) {
        case 0:
            return 1;  // grey
        case 2:
            return 3;  // RGB
        case 3:
            return 1;  // palette index
        case 4:
            return 2;  // grey and alpha
        case 6:
            return 4;  // RGBA
        default:
            return 0;
    }
}

bool pngDepthDefined(unsigned colourType, unsigned depth) {
    switch (colourType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// The bytes the filtered rows take before compression, each row with its
// filter byte; Adam7 passes counted one by one.
uint64_t pngRawBytes(const PngHeader& h) {
    const uint64_t bitsPerPixel = uint64_t{pngChannels(h.colourType)} * h.depth;
    auto rows = [&](uint64_t width, uint64_t height) {
        return width == 0 || height == 0 ? 0 : height * (1 + (width * bitsPerPixel + 7) / 8);
    };
    if (!h.interlaced)
        return rows(h.width, h.height);
    static const int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const int* p : kPasses) {
        const uint64_t w = h.width > p[0] ? (h.width - p[0] + p[2] - 1) / p[2] : 0;
        const uint64_t rowCount = h.height > p[1] ? (h.height - p[1] + p[3] - 1) / p[3] : 0;
        total += rows(w, rowCount);
    }
    return total;
}

bool readPngHeader(const FileBytes& b, size_t data, int maxSide, PngHeader& h,
                   ImageFileCheck& check) {
    h.width = b.be32(data);
    h.height = b.be32(data + 4);
    h.depth = b.u8(data + 8);
    h.colourType = b.u8(data + 9);
    h.interlaced = b.u8(data + 12) == 1;
    if (!sidesFit(check, h.width, h.height, maxSide))
        return false;
    if (!pngDepthDefined(h.colourType, h.depth)) {
        check = refused(check, Fault::kBadPixelFormat,
                        "colour type " + std::to_string(h.colourType) + " at " +
                            std::to_string(h.depth) + " bits, which PNG does not define");
        return false;
    }
    if (b.u8(data + 10) != 0 || b.u8(data + 11) != 0 || b.u8(data + 12) > 1) {
        check = refused(check, Fault::kBadPixelFormat,
                        "compression, filter or interlace method PNG does not define");
        return false;
    }
    // DevIL keeps 16-bit samples, and may widen any colour type to four.
    const uint64_t sampleBytes = h.depth == 16 ? 2 : 1;
    if (uint64_t(h.width) * uint64_t(h.height) * kDecodedBytesPerPixel * sampleBytes >
        kMostDecodedBytes) {
        check = refused(check, Fault::kTooLarge,
                        sizeText(h.width, h.height) + ": more than 2 GB of pixels");
        return false;
    }
    return true;
}

// The CRC-32 of ISO 3309 that closes every PNG chunk.
uint32_t pngCrc(const FileBytes& b, size_t at, size_t count) {
    static const struct Table {
        uint32_t entries[256];
        Table() {
            for (uint32_t n = 0; n < 256; ++n) {
                uint32_t c = n;
                for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
                entries[n] = c;
            }
        }
    } kTable;
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < count; ++i)
        crc = kTable.entries[(crc ^ b.u8(at + i)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFF;
}

std::string chunkName(const FileBytes& b, size_t at) {
    std::string name;
    for (size_t i = 0; i < 4; ++i) {
        const unsigned c = b.u8(at + i);
        name += std::isalpha(static_cast<int>(c)) ? static_cast<char>(c) : '?';
    }
    return name;
}

ImageFileCheck checkPng(const FileBytes& b, int maxSide) {
    ImageFileCheck check;
    check.format = ImageFileFormat::kPng;
    if (!b.startsWith("\x89PNG\r\n\x1a\n", 8))
        return refused(check, Fault::kUnknownFormat, "does not start with the PNG signature");
    PngHeader header;
    bool palette = false, image = false, end = false;
    uint64_t compressed = 0;
    std::string badCrc;  // the first critical chunk that fails its CRC
    for (uint64_t at = 8; at < b.size() && !end;) {
        const uint32_t length = b.has(at, 8) ? b.be32(at) : 0;
        if (!b.has(at, 8) || length > kPngLongestChunk || !b.has(at + 8, uint64_t{length} + 4)) {
            return refused(
                check, Fault::kChunkPastEnd,
                (b.has(at, 8) ? "the " + chunkName(b, at + 4) + " chunk of " + bytesText(length)
                              : std::string("a chunk header")) +
                    " at byte " + std::to_string(at) + " runs past the end of the file (" +
                    bytesText(b.size()) + ")");
        }
        const std::string type = chunkName(b, at + 4);
        const size_t data = static_cast<size_t>(at + 8);
        // libpng stops at a critical chunk whose CRC fails, and DevIL then
        // loses what it allocated for the rows.
        const bool critical = (b.u8(at + 4) & 0x20) == 0;
        if (critical && badCrc.empty() && pngCrc(b, at + 4, length + 4) != b.be32(data + length))
            badCrc = "the " + type + " chunk at byte " + std::to_string(at) + " fails its CRC";
        if (at == 8) {
            if (type != "IHDR" || length != 13)
                return refused(check, Fault::kMissingPart, "does not start with its IHDR chunk");
            if (!readPngHeader(b, data, maxSide, header, check))
                return check;
        } else if (type == "PLTE") {
            const unsigned most = header.colourType == 3 ? 1u << header.depth : 256u;
            if (length == 0 || length % 3 != 0 || length / 3 > most) {
                return refused(check, Fault::kBadColourMap,
                               "a palette of " + bytesText(length) + " for at most " +
                                   std::to_string(most) + " entries");
            }
            palette = true;
        } else if (type == "IDAT") {
            if (header.colourType == 3 && !palette) {
                return refused(check, Fault::kBadColourMap,
                               "colour-mapped image data before any PLTE chunk");
            }
            image = true;
            compressed += length;
        } else if (type == "IEND") {
            end = true;
        }
        at = data + uint64_t{length} + 4;
    }
    if (!image)
        return refused(check, Fault::kMissingPart, "no IDAT chunk: no image data");
    if (!end)
        return refused(check, Fault::kMissingPart, "ends before its IEND chunk");
    const uint64_t raw = pngRawBytes(header);
    if (raw > compressed * kDeflateBestRatio) {
        return refused(check, Fault::kImplausibleSize,
                       bytesText(compressed) + " of compressed data cannot hold " +
                           sizeText(header.width, header.height) + " (" + bytesText(raw) + ")");
    }
    if (!badCrc.empty())
        return refused(check, Fault::kBadChecksum, badCrc);
    return check;
}

// ---- [SECTION] JPEG ------------------------------------------------------------

constexpr unsigned kJpegMarker = 0xFF;
constexpr unsigned kStartOfImage = 0xD8;
constexpr unsigned kEndOfImage = 0xD9;
constexpr unsigned kStartOfScan = 0xDA;

bool isFrameMarker(unsigned marker) {
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning)
    // share the range without being frames.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isStandaloneMarker(unsigned marker) {
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0x00;
}

std::string markerText(unsigned marker) {
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string("FF") + kDigits[marker >> 4] + kDigits[marker & 15];
}

struct JpegFrame {
    bool seen = false;
    uint64_t blocks = 0;  // 8 x 8 blocks of all components, unpadded
};

// The frame kinds the check passes: 8-bit Huffman-coded sequential and
// progressive, which libjpeg decodes. Lossless, hierarchical and arithmetic-
// coded frames are refused; the last would also defeat the size rule below.
const char* unsupportedFrame(unsigned marker) {
    switch (marker) {
        case 0xC0:
        case 0xC1:
        case 0xC2:
            return nullptr;
        case 0xC3:
            return "a lossless JPEG";
        case 0xC5:
        case 0xC6:
        case 0xC7:
            return "a hierarchical JPEG";
        default:
            return "an arithmetic-coded JPEG";
    }
}

bool readJpegFrame(const FileBytes& b, unsigned marker, size_t at, size_t length, int maxSide,
                   JpegFrame& frame, ImageFileCheck& check) {
    if (frame.seen) {
        check = refused(check, Fault::kBadPixelFormat, "a second frame header");
        return false;
    }
    frame.seen = true;
    if (const char* kind = unsupportedFrame(marker)) {
        check = refused(check, Fault::kBadPixelFormat, std::string(kind));
        return false;
    }
    const unsigned components = length >= 6 ? b.u8(at + 5) : 0;
    if (length < 6 || length < 6 + 3 * size_t{components}) {
        check = refused(check, Fault::kTruncatedHeader, "its frame header is cut short");
        return false;
    }
    const int64_t height = b.be16(at + 1), width = b.be16(at + 3);
    if (!sidesFit(check, width, height, maxSide))
        return false;
    if (b.u8(at) != 8 || components < 1 || components == 2 || components > 4) {
        check = refused(
            check, Fault::kBadPixelFormat,
            std::to_string(components) + " components of " + std::to_string(b.u8(at)) + " bits");
        return false;
    }
    unsigned hMax = 1, vMax = 1;
    for (unsigned c = 0; c < components; ++c) {
        const unsigned sampling = b.u8(at + 6 + 3 * c + 1);
        const unsigned h = sampling >> 4, v = sampling & 15;
        if (h < 1 || h > 4 || v < 1 || v > 4 || b.u8(at + 6 + 3 * c + 2) > 3) {
            check = refused(check, Fault::kBadPixelFormat, "sampling factors JPEG does not define");
            return false;
        }
        hMax = std::max(hMax, h);
        vMax = std::max(vMax, v);
    }
    for (unsigned c = 0; c < components; ++c) {
        const unsigned sampling = b.u8(at + 6 + 3 * c + 1);
        const uint64_t columns = (uint64_t(width) * (sampling >> 4) + hMax - 1) / hMax;
        const uint64_t rows = (uint64_t(height) * (sampling & 15) + vMax - 1) / vMax;
        frame.blocks += ((columns + 7) / 8) * ((rows + 7) / 8);
    }
    return true;
}

// The entropy-coded bytes of a scan, from `at` to the next marker that is
// not a restart; stuffed zero bytes count as coded data.
uint64_t skipScanData(const FileBytes& b, uint64_t& at) {
    uint64_t coded = 0;
    while (at < b.size()) {
        if (b.u8(at) != kJpegMarker) {
            ++at;
            ++coded;
            continue;
        }
        if (at + 1 >= b.size()) {
            at = b.size();
            break;
        }
        const unsigned next = b.u8(at + 1);
        if (next == 0x00) {
            at += 2;
            coded += 2;
        } else if (next >= 0xD0 && next <= 0xD7) {
            at += 2;
        } else if (next == kJpegMarker) {
            ++at;  // a fill byte before a marker
        } else {
            break;
        }
    }
    return coded;
}

ImageFileCheck checkJpeg(const FileBytes& b, int maxSide) {
    ImageFileCheck check;
    check.format = ImageFileFormat::kJpeg;
    if (!b.startsWith("\xFF\xD8", 2))
        return refused(check, Fault::kUnknownFormat, "does not start as a JPEG file");
    JpegFrame frame;
    uint64_t coded = 0;
    int scans = 0;
    uint64_t at = 2;
    while (at < b.size()) {
        // libjpeg skips stray bytes and fill bytes between segments too.
        while (at < b.size() && b.u8(at) != kJpegMarker) ++at;
        while (at < b.size() && b.u8(at) == kJpegMarker) ++at;
        if (at >= b.size())
            break;
        const unsigned marker = b.u8(at++);
        if (marker == kEndOfImage)
            break;
        if (marker == kStartOfImage)
            return refused(check, Fault::kBadPixelFormat, "a second start-of-image marker");
        if (isStandaloneMarker(marker))
            continue;
        const uint32_t length = b.has(at, 2) ? b.be16(at) : 0;
        if (length < 2 || !b.has(at, length)) {
            return refused(check, Fault::kChunkPastEnd,
                           "the segment of marker " + markerText(marker) + " at byte " +
                               std::to_string(at - 2) + " runs past the end of the file (" +
                               bytesText(b.size()) + ")");
        }
        if (isFrameMarker(marker) && !readJpegFrame(b, marker, static_cast<size_t>(at + 2),
                                                    length - 2, maxSide, frame, check))
            return check;
        at += length;
        if (marker == kStartOfScan) {
            if (!frame.seen)
                return refused(check, Fault::kMissingPart, "a scan before its frame header");
            coded += skipScanData(b, at);
            ++scans;
        }
    }
    if (!frame.seen)
        return refused(check, Fault::kMissingPart, "no frame header");
    if (scans == 0)
        return refused(check, Fault::kMissingPart, "no scan: no image data");
    // Huffman codes are a bit long at least, and every block of every
    // component codes its DC coefficient with one.
    if (coded * 8 < frame.blocks) {
        return refused(check, Fault::kImplausibleSize,
                       bytesText(coded) + " of coded data cannot hold " +
                           sizeText(check.width, check.height) + " (" +
                           std::to_string(frame.blocks) + " blocks)");
    }
    return check;
}

// ---- [SECTION] BMP -------------------------------------------------------------

constexpr size_t kBmpFileHeaderBytes = 14;
constexpr uint32_t kBmpOs2InfoBytes = 12;
constexpr uint32_t kBmpWindowsInfoBytes = 40;
constexpr uint32_t kBmpRgb = 0, kBmpRle8 = 1, kBmpRle4 = 2, kBmpBitFields = 3;

struct BmpLayout {
    uint64_t dataOffset = 0;
    unsigned bits = 0;
    uint32_t compression = kBmpRgb;
    unsigned mapEntries = 0;  // indexed images: indices must stay below
};

// OS/2 1.x and Windows 3 headers; DevIL 1.7.8 reads no other (not the
// Windows 95 and 98 ones that extend the second).
bool bmpInfoSizeRead(uint32_t infoBytes) {
    return infoBytes == kBmpOs2InfoBytes || infoBytes == kBmpWindowsInfoBytes;
}

bool bmpCodingDefined(unsigned bits, uint32_t compression) {
    const bool depth =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    return depth && (compression == kBmpRgb || (compression == kBmpRle8 && bits == 8) ||
                     (compression == kBmpRle4 && bits == 4) ||
                     (compression == kBmpBitFields && (bits == 16 || bits == 32)));
}

bool checkBmpFormat(const FileBytes& b, uint32_t infoBytes, bool topDown, ImageFileCheck& check,
                    BmpLayout& layout) {
    const bool os2 = infoBytes == kBmpOs2InfoBytes;
    layout.bits = os2 ? b.le16(24) : b.le16(28);
    layout.compression = os2 ? kBmpRgb : b.le32(30);
    if (!bmpCodingDefined(layout.bits, layout.compression)) {
        check = refused(check, Fault::kBadPixelFormat,
                        std::to_string(layout.bits) + "-bit pixels with compression " +
                            std::to_string(layout.compression) + ", which BMP does not define");
        return false;
    }
    if (topDown && layout.compression != kBmpRgb && layout.compression != kBmpBitFields) {
        check = refused(check, Fault::kBadPixelFormat, "a top-down RLE bitmap");
        return false;
    }
    const uint64_t masks = layout.compression == kBmpBitFields ? 12 : 0;
    const uint64_t mapAt = kBmpFileHeaderBytes + infoBytes + masks;
    if (layout.bits <= 8) {
        const uint32_t most = 1u << layout.bits;
        const uint32_t used = os2 ? 0 : b.le32(46);
        layout.mapEntries = used == 0 ? most : used;
        if (used > most || !b.has(mapAt, uint64_t{layout.mapEntries} * (os2 ? 3 : 4))) {
            check = refused(check, Fault::kBadColourMap,
                            "a colour map of " + std::to_string(layout.mapEntries) +
                                " entries for " + std::to_string(layout.bits) +
                                "-bit pixels, or one past the end of the file");
            return false;
        }
    } else if (!b.has(kBmpFileHeaderBytes + infoBytes, masks)) {
        check = refused(check, Fault::kTruncatedHeader, "ends inside its colour masks");
        return false;
    }
    layout.dataOffset = b.le32(10);
    return true;
}

// Every index of a row of `width` packed pixels names a colour-map entry.
bool bmpRowInMap(const FileBytes& b, uint64_t at, uint64_t width, const BmpLayout& layout,
                 ImageFileCheck& check) {
    const unsigned perByte = 8 / layout.bits;
    for (uint64_t x = 0; x < width; ++x) {
        const unsigned byte = b.u8(at + x / perByte);
        const unsigned shift = 8 - layout.bits * (x % perByte + 1);
        const unsigned index = (byte >> shift) & ((1u << layout.bits) - 1);
        if (index >= layout.mapEntries) {
            check = refused(check, Fault::kBadColourMap, indexPastMap(index, layout.mapEntries));
            return false;
        }
    }
    return true;
}

bool checkBmpRows(const FileBytes& b, const BmpLayout& layout, ImageFileCheck& check) {
    const uint64_t width = check.width, rows = check.height;
    const uint64_t rowBits = width * layout.bits;
    const uint64_t stride = (rowBits + 31) / 32 * 4;
    // The last row's padding may be left out.
    const uint64_t wanted = stride * (rows - 1) + (rowBits + 7) / 8;
    if (!b.has(layout.dataOffset, wanted)) {
        check = refused(check, Fault::kShortData,
                        bytesText(b.size() - std::min<uint64_t>(b.size(), layout.dataOffset)) +
                            " of pixel data where " + sizeText(width, rows) + " take " +
                            bytesText(wanted));
        return false;
    }
    if (layout.bits > 8 || layout.mapEntries >= (1u << layout.bits))
        return true;
    for (uint64_t y = 0; y < rows; ++y) {
        if (!bmpRowInMap(b, layout.dataOffset + y * stride, width, layout, check))
            return false;
    }
    return true;
}

// The indices an RLE8 or RLE4 byte stands for, `count` of them, alternating
// nibbles for RLE4.
bool bmpRunInMap(unsigned value, uint64_t count, const BmpLayout& layout, ImageFileCheck& check) {
    const unsigned first = layout.bits == 8 ? value : value >> 4;
    const unsigned second = layout.bits == 8 ? value : value & 15;
    const unsigned worst = count > 1 ? std::max(first, second) : first;
    if (worst >= layout.mapEntries) {
        check = refused(check, Fault::kBadColourMap, indexPastMap(worst, layout.mapEntries));
        return false;
    }
    return true;
}

// RLE8 and RLE4: runs and literal stretches that set every pixel, row by
// row, each row closed by an end of line (the last by the end of the
// bitmap, or nothing). A run may reach past its row: some encoders code the
// row's padding too, and DevIL drops the excess. A stream that skips pixels
// (by a delta, an early end of line or of the bitmap) or ends early is
// refused: the skipped pixels would be left uninitialised.
bool walkBmpRuns(const FileBytes& b, const BmpLayout& layout, ImageFileCheck& check) {
    const uint64_t width = check.width, rows = check.height;
    auto shortOf = [&](uint64_t x, uint64_t y) {
        check = refused(check, Fault::kShortData,
                        "the RLE data sets " + std::to_string(y * width + std::min(x, width)) +
                            " of " + std::to_string(width * rows) + " pixels");
        return false;
    };
    uint64_t at = layout.dataOffset, x = 0, y = 0;
    while (y < rows) {
        if (x >= width && y + 1 == rows)
            return true;  // every pixel set: what follows is not read
        if (!b.has(at, 2))
            return shortOf(x, y);
        const unsigned count = b.u8(at), value = b.u8(at + 1);
        at += 2;
        if (count == 0 && value == 0) {  // end of line
            if (x < width)
                return shortOf(x, y);
            x = 0;
            ++y;
            continue;
        }
        if (count == 0 && value <= 2)  // end of bitmap before the last pixel, or a delta
            return shortOf(x, y);
        const uint64_t run = count != 0 ? count : value;
        if (count != 0) {
            if (!bmpRunInMap(value, run, layout, check))
                return false;
        } else {
            const uint64_t stored = layout.bits == 8 ? run : (run + 1) / 2;
            if (!b.has(at, stored + (stored & 1)))
                return shortOf(x, y);
            for (uint64_t i = 0; i < stored; ++i) {
                if (!bmpRunInMap(b.u8(at + i), layout.bits == 8 || 2 * i + 1 < run ? 2 : 1, layout,
                                 check))
                    return false;
            }
            at += stored + (stored & 1);  // literal stretches end on a word boundary
        }
        x += run;
    }
    return true;
}

ImageFileCheck checkBmp(const FileBytes& b, int maxSide) {
    ImageFileCheck check;
    check.format = ImageFileFormat::kBmp;
    if (!b.startsWith("BM", 2))
        return refused(check, Fault::kUnknownFormat, "does not start as a BMP file");
    if (b.size() < kBmpFileHeaderBytes + 4)
        return refused(check, Fault::kTruncatedHeader, "ends inside its file header");
    const uint32_t infoBytes = b.le32(kBmpFileHeaderBytes);
    if (!bmpInfoSizeRead(infoBytes)) {
        return refused(check, Fault::kBadPixelFormat,
                       "an info header of " + bytesText(infoBytes) + ", which DevIL does not read");
    }
    if (!b.has(kBmpFileHeaderBytes, infoBytes))
        return refused(check, Fault::kTruncatedHeader, "ends inside its info header");
    const bool os2 = infoBytes == kBmpOs2InfoBytes;
    const int64_t width = os2 ? int64_t{b.le16(18)} : int64_t{int32_t(b.le32(18))};
    const int64_t height = os2 ? int64_t{b.le16(20)} : int64_t{int32_t(b.le32(22))};
    // A negative height means the rows are stored top row first.
    BmpLayout layout;
    if (!sidesFit(check, width, height < 0 ? -height : height, maxSide) ||
        !checkBmpFormat(b, infoBytes, height < 0, check, layout))
        return check;
    if (layout.compression == kBmpRle8 || layout.compression == kBmpRle4)
        walkBmpRuns(b, layout, check);
    else
        checkBmpRows(b, layout, check);
    return check;
}

// ---- [SECTION] public functions ----------------------------------------------

ImageFileFormat formatBySignature(const FileBytes& b) {
    if (b.startsWith("\x89PNG", 4))
        return ImageFileFormat::kPng;
    if (b.startsWith("\xFF\xD8\xFF", 3))
        return ImageFileFormat::kJpeg;
    if (b.startsWith("BM", 2))
        return ImageFileFormat::kBmp;
    return ImageFileFormat::kUnknown;
}

}  // namespace

ImageFileFormat imageFormatForName(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return ImageFileFormat::kUnknown;
    std::string ending = path.substr(dot + 1);
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const struct {
        const char* ending;
        ImageFileFormat format;
    } kEndings[] = {
        {"tga", ImageFileFormat::kTga},  {"vda", ImageFileFormat::kTga},
        {"icb", ImageFileFormat::kTga},  {"vst", ImageFileFormat::kTga},
        {"png", ImageFileFormat::kPng},  {"jpg", ImageFileFormat::kJpeg},
        {"jpe", ImageFileFormat::kJpeg}, {"jpeg", ImageFileFormat::kJpeg},
        {"jif", ImageFileFormat::kJpeg}, {"jfif", ImageFileFormat::kJpeg},
        {"bmp", ImageFileFormat::kBmp},  {"dib", ImageFileFormat::kBmp},
    };
    for (const auto& e : kEndings) {
        if (ending == e.ending)
            return e.format;
    }
    return ImageFileFormat::kUnknown;
}

ImageFileCheck checkImageFile(const unsigned char* bytes, size_t size, ImageFileFormat named,
                              int maxSide) {
    const FileBytes b(bytes, bytes != nullptr ? size : 0);
    maxSide = maxSide > 0 ? std::min(maxSide, kLargestTextureSide) : kLargestTextureSide;
    switch (named != ImageFileFormat::kUnknown ? named : formatBySignature(b)) {
        case ImageFileFormat::kTga:
            return checkTga(b, maxSide);
        case ImageFileFormat::kPng:
            return checkPng(b, maxSide);
        case ImageFileFormat::kJpeg:
            return checkJpeg(b, maxSide);
        case ImageFileFormat::kBmp:
            return checkBmp(b, maxSide);
        case ImageFileFormat::kUnknown:
            break;
    }
    ImageFileCheck check;
    return refused(check, Fault::kUnknownFormat, "not a TGA, PNG, JPEG or BMP file");
}

const char* imageFormatName(ImageFileFormat format) {
    switch (format) {
        case ImageFileFormat::kTga:
            return "TGA";
        case ImageFileFormat::kPng:
            return "PNG";
        case ImageFileFormat::kJpeg:
            return "JPEG";
        case ImageFileFormat::kBmp:
            return "BMP";
        case ImageFileFormat::kUnknown:
            break;
    }
    return "image";
}
