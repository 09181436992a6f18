/*
 * Builds small TGA, BMP, PNG and JPEG files in memory, byte by byte, and returns them as two
 * lists: malformed images labelled with a fault, and well-formed 16 x 16 ones. For a typical
 * entry, a header struct or header helper states what the file claims, a pixel helper makes the
 * data, a per-format function joins them, and bad() or good() wraps the result. Claims and data
 * are passed separately and never compared, which is how a header can contradict its contents. The
 * helpers share no mutable state, so entries can be added or reordered as long as the local header
 * structs they reuse keep their values.
 */
#include "support/crafted_images.h"

#include <cstdint>
#include <utility>

namespace {

using Fault = ImageFileFault;

// Changing this takes more than one edit: flatJpeg() writes exactly four 8 x 8 blocks, the Adam7
// pass sizes are listed for 16 x 16, and rle8Rows() needs the width to fit in one byte.
constexpr int kSide = 16;  // the good files' width and height
// TGA and BMP store blue first and PNG stores red first, but pure green reads the same in both
// orders.
const unsigned char kGreenBgr[3] = {0, 255, 0};

// Only the low 16 bits are written, so larger values lose their top half; 60000 (0xEA60) becomes
// 60 EA.
void le16(Bytes& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void le32(Bytes& b, uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}
// PNG and JPEG store their numbers high byte first, TGA and BMP low byte first.
void be16(Bytes& b, uint32_t v) {
    b.push_back((v >> 8) & 0xFF);
    b.push_back(v & 0xFF);
}
void be32(Bytes& b, uint32_t v) {
    be16(b, v >> 16);
    be16(b, v & 0xFFFF);
}
// The two arguments must be different vectors, since inserting a vector's own range into itself is
// undefined.
void append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

// ---- TGA ---------------------------------------------------------------------

struct TgaHeader {
    // The defaults describe uncompressed true colour. The other types used below are 1
    // (colour-mapped), 3 (grey), 9 (colour-mapped with RLE) and 10 (true colour with RLE).
    unsigned imageType = 2;
    int width = kSide;
    int height = kSide;
    unsigned bits = 24;
    unsigned mapType = 0;
    // Counted in entries, not bytes: the map takes mapLength * mapBits / 8 bytes in front of the
    // pixels.
    unsigned mapLength = 0;
    unsigned mapBits = 0;
};

// Writes the 18-byte header and then the payload as given. The leading 0 says there is no image
// ID, so the colour map, or the pixels if there is none, starts at byte 18.
Bytes tgaFile(const TgaHeader& h, const Bytes& mapAndPixels) {
    Bytes b = {0, static_cast<unsigned char>(h.mapType), static_cast<unsigned char>(h.imageType)};
    le16(b, 0);
    le16(b, h.mapLength);
    b.push_back(static_cast<unsigned char>(h.mapBits));
    le16(b, 0);
    le16(b, 0);
    le16(b, static_cast<uint32_t>(h.width));
    le16(b, static_cast<uint32_t>(h.height));
    b.push_back(static_cast<unsigned char>(h.bits));
    b.push_back(0);
    append(b, mapAndPixels);
    return b;
}

Bytes repeated(const Bytes& unit, int count) {
    Bytes b;
    for (int i = 0; i < count; ++i) append(b, unit);
    return b;
}

Bytes green() {
    return Bytes(kGreenBgr, kGreenBgr + 3);
}

// RLE packets of 128 pixels (and the rest) of one BGR value.
Bytes tgaRuns(int pixels, const Bytes& value) {
    Bytes b;
    for (int left = pixels; left > 0; left -= 128) {
        // The high bit marks a run and the low seven bits hold the count less one. 300 pixels give
        // runs of 128, 128 and 44, with packet bytes FF, FF and AB. Runs ignore row ends: 128
        // pixels cover eight rows of 16.
        b.push_back(static_cast<unsigned char>(0x80 | ((left > 128 ? 128 : left) - 1)));
        append(b, value);
    }
    return b;
}

// ---- BMP ---------------------------------------------------------------------

struct BmpHeader {
    // The sides are 64 bits wide here so that a test can state any 32-bit pattern; bmpFile() keeps
    // the low 32 bits, and a negative height comes out in two's complement.
    int64_t width = kSide;
    int64_t height = kSide;
    unsigned bits = 24;
    uint32_t compression = 0;
    uint32_t colours = 0;     // colour-map entries stored (and stated as used)
    int64_t dataOffset = -1;  // -1: right after the colour map
};

// Writes a 14-byte file header and a 40-byte info header, hence the 54. The file size and image
// size fields come from the bytes really passed in, so a false width or height is not echoed in
// them.
Bytes bmpFile(const BmpHeader& h, const Bytes& palette, const Bytes& pixels) {
    // With a two-entry palette the default is 54 + 8 = 62; a dataOffset of 0 or more is written
    // unchecked, even if it lies past the end.
    const uint32_t offset = h.dataOffset >= 0 ? static_cast<uint32_t>(h.dataOffset)
                                              : static_cast<uint32_t>(54 + palette.size());
    Bytes b = {'B', 'M'};
    le32(b, static_cast<uint32_t>(54 + palette.size() + pixels.size()));
    le32(b, 0);
    le32(b, offset);
    le32(b, 40);
    le32(b, static_cast<uint32_t>(h.width));
    le32(b, static_cast<uint32_t>(h.height));
    le16(b, 1);
    le16(b, h.bits);
    le32(b, h.compression);
    le32(b, static_cast<uint32_t>(pixels.size()));
    le32(b, 2835);
    le32(b, 2835);
    le32(b, h.colours);
    le32(b, 0);
    append(b, palette);
    append(b, pixels);
    return b;
}

// Entry 0 black, entry 1 green, as BGRx.
Bytes bmpPalette(unsigned entries) {
    Bytes b;
    for (unsigned i = 0; i < entries; ++i) {
        const Bytes entry = i == 1 ? Bytes{0, 255, 0, 0} : Bytes{0, 0, 0, 0};
        append(b, entry);
    }
    return b;
}

// Rows of one byte value, padded to four bytes.
Bytes bmpRows(int rowBytes, int rows, unsigned char value) {
    // Integer division rounds up to a multiple of four: 2 bytes become 4, while 8 stay 8.
    const int stride = (rowBytes + 3) / 4 * 4;
    Bytes b;
    for (int y = 0; y < rows; ++y) {
        Bytes row(static_cast<size_t>(stride), 0);
        for (int x = 0; x < rowBytes; ++x) row[static_cast<size_t>(x)] = value;
        append(b, row);
    }
    return b;
}

// RLE8 rows of index 1, each closed by an end of line, then the end.
Bytes rle8Rows(int width, int rows) {
    Bytes b;
    // The first byte is the run length, so width must be 1 to 255; a 0 there would start an escape
    // code instead. The pair 0, 0 ends a line and 0, 1 ends the bitmap.
    for (int y = 0; y < rows; ++y) append(b, {static_cast<unsigned char>(width), 1, 0, 0});
    append(b, {0, 1});
    return b;
}

Bytes bmp24Pixels(int width, int rows) {
    Bytes b;
    // Three bytes per pixel, rounded up to four: a width of 16 gives 48 bytes and no padding, a
    // width of 1 would give 3 bytes and one of padding.
    const int stride = (width * 3 + 3) / 4 * 4;
    for (int y = 0; y < rows; ++y) {
        Bytes row = repeated(green(), width);
        row.resize(static_cast<size_t>(stride), 0);
        append(b, row);
    }
    return b;
}

// ---- PNG ---------------------------------------------------------------------

uint32_t crc32(const Bytes& data, size_t from) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = from; i < data.size(); ++i) {
        crc ^= data[i];
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in just for set bits, without a branch. This is the reflected CRC-32 that PNG
        // uses.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A statedLength of 0 or more replaces the true length in the length field alone; the data and its
// CRC stay correct. The type must have at least four characters, of which four are copied.
Bytes pngChunk(const char* type, const Bytes& data, int64_t statedLength = -1) {
    Bytes b;
    be32(b, statedLength >= 0 ? static_cast<uint32_t>(statedLength)
                              : static_cast<uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    append(typed, data);
    append(b, typed);
    // The CRC covers the type and the data but not the length, so it is taken over `typed`.
    be32(b, crc32(typed, 0));
    return b;
}

Bytes ihdr(uint32_t width, uint32_t height, unsigned depth, unsigned colourType,
           unsigned interlace = 0) {
    Bytes b;
    be32(b, width);
    be32(b, height);
    // After depth and colour type come the compression and filter methods, for which PNG defines
    // just 0, then the interlace method, where 1 means Adam7.
    append(b, {static_cast<unsigned char>(depth), static_cast<unsigned char>(colourType), 0, 0,
               static_cast<unsigned char>(interlace)});
    return pngChunk("IHDR", b);
}

// A zlib stream of stored (uncompressed) deflate blocks.
Bytes zlibStored(const Bytes& raw) {
    Bytes b = {0x78, 0x01};
    size_t at = 0;
    // The loop body runs once even for empty input, because a deflate stream needs a final block.
    do {
        // A stored block's length field has 16 bits, so longer input is split at 65535 bytes.
        const size_t count = raw.size() - at > 65535 ? 65535 : raw.size() - at;
        // Bit 0 marks the last block and the next two bits, both 0, mean stored. The data is whole
        // bytes, so every block header starts on a byte boundary and can be pushed as one byte.
        b.push_back(at + count == raw.size() ? 1 : 0);
        le16(b, static_cast<uint32_t>(count));
        // The length is repeated as its complement, which decoders check: 784 is written as 10 03,
        // then EF FC.
        le16(b, static_cast<uint32_t>(~count & 0xFFFF));
        b.insert(b.end(), raw.begin() + static_cast<long>(at),
                 raw.begin() + static_cast<long>(at + count));
        at += count;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes. The first sum starts at 1, and the result is stored high
    // byte first, unlike the block lengths.
    uint32_t a = 1, s = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        s = (s + a) % 65521;
    }
    be32(b, s << 16 | a);
    return b;
}

// Rows with filter byte 0, each `rowBytes` of `pixel` repeated.
Bytes pngRows(const Bytes& pixel, int width, int rows) {
    Bytes raw;
    for (int y = 0; y < rows; ++y) {
        // The filter byte is part of the compressed data: 16 rows of 16 RGB pixels make 16 * (1 +
        // 48) = 784 bytes.
        raw.push_back(0);
        append(raw, repeated(pixel, width));
    }
    return raw;
}

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

Bytes pngFile(const std::vector<Bytes>& chunks) {
    // The array also holds the literal's closing NUL, so the copy stops after the eight signature
    // bytes.
    Bytes b(kPngSignature, kPngSignature + 8);
    for (const Bytes& chunk : chunks) append(b, chunk);
    return b;
}

// The bad list cuts and alters this file at fixed offsets, so its layout matters: signature to
// byte 8, IHDR to 33, IDAT to 840 and IEND to 852.
Bytes goodRgbPng() {
    return pngFile({ihdr(kSide, kSide, 8, 2),
                    pngChunk("IDAT", zlibStored(pngRows({0, 255, 0}, kSide, kSide))),
                    pngChunk("IEND", {})});
}

// ---- JPEG --------------------------------------------------------------------

class BitWriter {
  public:
    // Writes the low `count` bits of `bits`, highest first, as JPEG entropy coding expects.
    void put(uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            current_ = static_cast<unsigned char>(current_ << 1 | ((bits >> i) & 1));
            if (++filled_ == 8)
                flush();
        }
    }
    // Adds nothing if the last byte is already full. Call it last: a later put() would continue
    // after the padding.
    Bytes finish() {
        while (filled_ != 0) put(1, 1);  // pad with ones
        return bytes_;
    }

  private:
    void flush() {
        bytes_.push_back(current_);
        // Within scan data a lone FF would read as the start of a marker, so a zero byte must
        // follow it.
        if (current_ == 0xFF)
            bytes_.push_back(0x00);  // stuffing
        current_ = 0;
        filled_ = 0;
    }
    Bytes bytes_;
    unsigned char current_ = 0;
    int filled_ = 0;
};

Bytes segment(unsigned marker, const Bytes& payload) {
    Bytes b = {0xFF, static_cast<unsigned char>(marker)};
    // The stated length includes its own two bytes but not the marker.
    be16(b, static_cast<uint32_t>(payload.size() + 2));
    append(b, payload);
    return b;
}

// One quantisation table of ones: a block's DC coefficient is 8 (v - 128).
Bytes jpegQuantisation() {
    // The 0 selects 8-bit entries and table 0; resize() keeps it and fills the 64 entries after it
    // with 1, so coefficients are stored unscaled.
    Bytes q = {0};
    q.resize(65, 1);
    return segment(0xDB, q);
}

// DC table 0: category 0 "00", 8 "01", 10 "100"; AC table 0: end of block "0".
Bytes jpegHuffman() {
    Bytes dc = {0x00};  // class DC, table 0
    Bytes ac = {0x10};  // class AC, table 0
    for (int length = 1; length <= 16; ++length) {
        // A JPEG table lists how many codes there are of each length from 1 to 16, and the codes
        // follow by counting up. Two codes of length 2 are 00 and 01; the next, one bit longer, is
        // 100.
        dc.push_back(length == 2 ? 2 : length == 3 ? 1 : 0);
        ac.push_back(length == 1 ? 1 : 0);
    }
    // The symbols follow in code order, so this list must match the counts above and the bits that
    // putDc() writes.
    append(dc, {0, 8, 10});
    ac.push_back(0x00);
    Bytes b = segment(0xC4, dc);
    append(b, segment(0xC4, ac));
    return b;
}

Bytes frameHeader(unsigned marker, int width, int height, int components) {
    Bytes f = {8};
    // JPEG states the height before the width.
    be16(f, static_cast<uint32_t>(height));
    be16(f, static_cast<uint32_t>(width));
    f.push_back(static_cast<unsigned char>(components));
    // 0x11 gives every component 1 x 1 sampling, so each contributes one block in turn, the order
    // in which flatJpeg() writes them. The last 0 picks the quantisation table.
    for (int c = 1; c <= components; ++c) append(f, {static_cast<unsigned char>(c), 0x11, 0});
    return segment(marker, f);
}

Bytes scanHeader(int components, unsigned spectralEnd) {
    Bytes s = {static_cast<unsigned char>(components)};
    // The 0x00 assigns DC table 0 and AC table 0 to the component, so colour and brightness share
    // the tables of jpegHuffman().
    for (int c = 1; c <= components; ++c) append(s, {static_cast<unsigned char>(c), 0x00});
    append(s, {0, static_cast<unsigned char>(spectralEnd), 0});
    return segment(0xDA, s);
}

// A DC difference as category and bits; only the categories the table
// above holds (0, 8 and 10), which the flat blocks below need.
void putDc(BitWriter& bits, int diff) {
    if (diff == 0) {
        bits.put(0b00, 2);
        return;
    }
    const int magnitude = diff < 0 ? -diff : diff;
    // The category is the number of bits in the magnitude, so nonzero differences must lie in 128
    // to 255 or 512 to 1023; 300 would need category 9, which has no code here.
    const int category = magnitude >= 512 ? 10 : 8;
    bits.put(category == 8 ? 0b01 : 0b100, category == 8 ? 2 : 3);
    // Negative values are offset by 2^category - 1, which leaves their top bit clear: -672 in
    // category 10 is written as -672 + 1023 = 351.
    bits.put(static_cast<uint32_t>(diff < 0 ? diff + (1 << category) - 1 : diff), category);
}

// A 16 x 16 JPEG of flat 8 x 8 blocks: grey 150 with one component, green
// (Y 150, Cb 44, Cr 21) with three; baseline codes an end of block after
// each DC, a progressive frame has only its DC scan.
Bytes flatJpeg(int components, bool progressive) {
    // The values are 176, -672 and -856, which need categories 8, 10 and 10. A different colour
    // may need more codes in jpegHuffman().
    const int dc[3] = {(150 - 128) * 8, (44 - 128) * 8, (21 - 128) * 8};
    BitWriter bits;
    for (int block = 0; block < 4; ++block) {
        for (int c = 0; c < components; ++c) {
            // DC values are coded as the difference from the same component's previous block,
            // starting from 0. The first block carries the full value and the other three, being
            // equal, carry 0.
            putDc(bits, block == 0 ? dc[c] : 0);
            // In a DC-only scan this bit would be taken as the start of the next DC code.
            if (!progressive)
                bits.put(0, 1);  // end of block
        }
    }
    Bytes b = {0xFF, 0xD8};
    append(b, jpegQuantisation());
    append(b, frameHeader(progressive ? 0xC2 : 0xC0, kSide, kSide, components));
    append(b, jpegHuffman());
    append(b, scanHeader(components, progressive ? 0 : 63));
    append(b, bits.finish());
    append(b, {0xFF, 0xD9});
    return b;
}

// A JPEG whose frame header states width x height, with about `coded`
// bytes of scan data that no decoder should get to read.
Bytes claimingJpeg(unsigned marker, int width, int height, size_t coded) {
    Bytes b = {0xFF, 0xD8};
    append(b, jpegQuantisation());
    append(b, frameHeader(marker, width, height, 3));
    append(b, jpegHuffman());
    append(b, scanHeader(3, 63));
    // The bytes run from 0x25 to 0x84 and repeat, so no FF appears that would need stuffing or
    // look like a marker.
    for (size_t i = 0; i < coded; ++i) b.push_back(static_cast<unsigned char>(0x25 + i % 0x60));
    append(b, {0xFF, 0xD9});
    return b;
}

// A bad image has no expected size, hence zeros where good() puts the width and height. The name
// is also the file name's stem.
CraftedImage bad(const std::string& name, const std::string& ending, Bytes bytes, Fault fault) {
    return {name, name + "." + ending, std::move(bytes), fault, 0, 0, false};
}

CraftedImage good(const std::string& name, const std::string& ending, Bytes bytes) {
    return {name, name + "." + ending, std::move(bytes), Fault::kNone, kSide, kSide, false};
}

}  // namespace

std::vector<CraftedImage> craftedBadImages() {
    std::vector<CraftedImage> images;
    const Bytes pixels24 = repeated(green(), kSide * kSide);
    // TGA: sides that DevIL takes and allocates for, whatever the file holds.
    TgaHeader huge;
    // 60000 still fits the 16-bit fields, but at three bytes per pixel the image would take 10.8
    // billion bytes, more than 32 bits can count. The file holds 21 pixels.
    huge.width = huge.height = 60000;
    images.push_back(
        bad("tga_60000_square", "tga", tgaFile(huge, repeated(green(), 21)), Fault::kTooLarge));
    // The same header is reused with just its type changed, so this must stay after the
    // uncompressed entry.
    huge.imageType = 10;
    images.push_back(bad("tga_rle_60000_square", "tga", tgaFile(huge, tgaRuns(2048, green())),
                         Fault::kTooLarge));
    TgaHeader rle;
    rle.imageType = 10;
    // Half of the 256 pixels make a single packet of 128.
    images.push_back(bad("tga_rle_cut_short", "tga",
                         tgaFile(rle, tgaRuns(kSide * kSide / 2, green())), Fault::kShortData));
    // 300 of the 768 bytes are kept: 100 pixels, or six rows and a quarter.
    images.push_back(bad("tga_data_cut_short", "tga",
                         tgaFile(TgaHeader(), Bytes(pixels24.begin(), pixels24.begin() + 300)),
                         Fault::kShortData));
    TgaHeader zero;
    zero.width = 0;
    images.push_back(bad("tga_zero_width", "tga", tgaFile(zero, pixels24), Fault::kZeroSize));
    TgaHeader depth;
    // The 768 bytes passed are more than the 640 that 256 pixels of 20 bits would take, so the
    // data is not short as well.
    depth.bits = 20;
    images.push_back(
        bad("tga_20_bit_pixels", "tga", tgaFile(depth, pixels24), Fault::kBadPixelFormat));
    TgaHeader mapped;
    mapped.imageType = 1;
    mapped.bits = 8;
    mapped.mapType = 1;
    mapped.mapLength = 2;
    mapped.mapBits = 24;
    // Two map entries, black and green, so 1 is the highest valid index and 200 lies past the map.
    Bytes indexed = {0, 0, 0, 0, 255, 0};
    append(indexed, Bytes(kSide * kSide, 200));
    images.push_back(
        bad("tga_index_past_map", "tga", tgaFile(mapped, indexed), Fault::kBadColourMap));
    TgaHeader shortEntries = mapped;
    shortEntries.mapBits = 16;
    // Two entries of two bytes each. All indices are 1 and in range, which leaves the entry size
    // as the point of this case.
    Bytes shortMap = {0, 0, 0, 0x7C};
    append(shortMap, Bytes(kSide * kSide, 1));
    images.push_back(
        bad("tga_16_bit_colour_map", "tga", tgaFile(shortEntries, shortMap), Fault::kBadColourMap));
    TgaHeader trueWithMap;
    trueWithMap.mapType = 1;
    trueWithMap.mapLength = 3;
    trueWithMap.mapBits = 24;
    // Three entries of three bytes, matching the header, so the pixels start where a reader that
    // skips the map expects them.
    Bytes besides(9, 1);
    append(besides, pixels24);
    images.push_back(bad("tga_true_colour_with_colour_map", "tga", tgaFile(trueWithMap, besides),
                         Fault::kBadColourMap));
    images.push_back(bad("tga_header_cut_short", "tga", Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0},
                         Fault::kTruncatedHeader));

    // BMP: 32-bit size arithmetic that wraps, and offsets past the file.
    BmpHeader tall;
    tall.bits = 4;
    // Each row takes 8 bytes, so the rows come to 2^31 bytes, one more than a signed 32-bit
    // integer holds. At three bytes per pixel the size is 48 * 2^28 = 3 * 2^32, which wraps to 0
    // in 32 bits.
    tall.height = int64_t{1} << 28;
    tall.colours = 2;
    images.push_back(bad("bmp_4_bit_2_to_28_rows", "bmp",
                         bmpFile(tall, bmpPalette(2), bmpRows(8, 4, 0x11)), Fault::kTooLarge));
    BmpHeader lowest;
    lowest.bits = 1;
    // This height has no positive counterpart in 32 bits, so negating it to get a row count
    // overflows.
    lowest.height = INT32_MIN;
    lowest.colours = 2;
    images.push_back(bad("bmp_1_bit_int_min_rows", "bmp",
                         bmpFile(lowest, bmpPalette(2), bmpRows(2, 4, 0xFF)), Fault::kTooLarge));
    BmpHeader wide;
    // Three bytes per pixel give 4007454270 bytes a row: within unsigned 32 bits, beyond signed,
    // and four such rows exceed both.
    wide.width = 1335818090;
    wide.height = 4;
    images.push_back(bad("bmp_24_bit_1335818090_wide", "bmp", bmpFile(wide, {}, bmp24Pixels(8, 4)),
                         Fault::kTooLarge));
    BmpHeader flat;
    flat.height = 0;
    images.push_back(
        bad("bmp_zero_height", "bmp", bmpFile(flat, {}, bmp24Pixels(kSide, 1)), Fault::kZeroSize));
    BmpHeader farData;
    farData.bits = 8;
    farData.colours = 2;
    // The whole file is 54 + 8 + 32 = 94 bytes.
    farData.dataOffset = 100000;
    images.push_back(bad("bmp_data_past_end", "bmp",
                         bmpFile(farData, bmpPalette(2), bmpRows(kSide, 2, 1)), Fault::kShortData));
    BmpHeader coding;
    coding.compression = 1;  // RLE8 for 24-bit pixels
    images.push_back(bad("bmp_rle8_of_24_bit_pixels", "bmp",
                         bmpFile(coding, {}, rle8Rows(kSide, kSide)), Fault::kBadPixelFormat));
    BmpHeader indexedBmp;
    indexedBmp.bits = 8;
    indexedBmp.colours = 2;
    images.push_back(bad("bmp_index_past_palette", "bmp",
                         bmpFile(indexedBmp, bmpPalette(2), bmpRows(kSide, kSide, 77)),
                         Fault::kBadColourMap));
    BmpHeader skipping = indexedBmp;
    skipping.compression = 1;
    // The run 16, 1 fills the first row, 0, 0 ends it, 0, 2, 0, 8 moves 0 right and 8 down, and 0,
    // 1 ends the bitmap, so 15 of the 16 rows get no pixels.
    Bytes delta = {kSide, 1, 0, 0, 0, 2, 0, 8, 0, 1};  // a row, then a jump over eight rows
    images.push_back(bad("bmp_rle8_delta_skips_rows", "bmp",
                         bmpFile(skipping, bmpPalette(2), delta), Fault::kShortData));

    // PNG: lengths past the end, which make libpng read on for ever.
    const Bytes goodPng = goodRgbPng();
    // Byte 200 falls within IDAT, which runs from 33 to 840, so that chunk's stated length reaches
    // past the end.
    images.push_back(bad("png_cut_in_image_data", "png",
                         Bytes(goodPng.begin(), goodPng.begin() + 200), Fault::kChunkPastEnd));
    // The stated length is still below PNG's limit of 2^31 - 1, so it has to be compared with the
    // file size to be caught.
    images.push_back(
        bad("png_chunk_length_past_end", "png",
            pngFile({ihdr(kSide, kSide, 8, 2), pngChunk("tEXt", {'a', 0, 'b'}, 0x7FFFFFF0),
                     pngChunk("IEND", {})}),
            Fault::kChunkPastEnd));
    images.push_back(
        bad("png_without_iend", "png",
            pngFile({ihdr(kSide, kSide, 8, 2),
                     pngChunk("IDAT", zlibStored(pngRows({0, 255, 0}, kSide, kSide)))}),
            Fault::kMissingPart));
    // The pixels would take 768 million bytes, while deflate expands its input by roughly 1000 to
    // 1 at best, so 240 bytes cannot hold them.
    images.push_back(bad("png_16000_square_in_300_bytes", "png",
                         pngFile({ihdr(16000, 16000, 8, 2), pngChunk("IDAT", Bytes(240, 0x55)),
                                  pngChunk("IEND", {})}),
                         Fault::kImplausibleSize));
    images.push_back(bad(
        "png_colour_type_5", "png",
        pngFile({ihdr(kSide, kSide, 8, 5), pngChunk("IDAT", Bytes(100, 0)), pngChunk("IEND", {})}),
        Fault::kBadPixelFormat));
    images.push_back(bad(
        "png_palette_image_without_palette", "png",
        pngFile({ihdr(kSide, kSide, 8, 3), pngChunk("IDAT", zlibStored(pngRows({1}, kSide, kSide))),
                 pngChunk("IEND", {})}),
        Fault::kBadColourMap));
    Bytes flipped = goodPng;
    // Byte 100 is a pixel byte of the stored block, so the chunk lengths and the deflate framing
    // remain intact while the checksum no longer matches.
    flipped[100] ^= 0x10;  // inside the image data
    images.push_back(bad("png_image_data_fails_its_crc", "png", flipped, Fault::kBadChecksum));
    // The indices are compressed: DevIL's decoded image shows them.
    CraftedImage pastPalette = bad(
        "png_index_past_palette", "png",
        pngFile({ihdr(kSide, kSide, 8, 3), pngChunk("PLTE", {0, 0, 0, 0, 255, 0}),
                 pngChunk("IDAT", zlibStored(pngRows({200}, kSide, kSide))), pngChunk("IEND", {})}),
        Fault::kBadColourMap);
    pastPalette.afterDecoding = true;
    images.push_back(pastPalette);
    // One pixel over the limit in the name, and one row high, so the side is too large while the
    // image itself is small.
    images.push_back(
        bad("png_larger_than_16384", "png",
            pngFile({ihdr(16385, 1, 8, 0), pngChunk("IDAT", Bytes(100, 0)), pngChunk("IEND", {})}),
            Fault::kTooLarge));

    // JPEG: frame headers of sizes whose buffers wrap or blow up memory.
    images.push_back(
        bad("jpeg_60000_square", "jpg", claimingJpeg(0xC0, 60000, 60000, 1500), Fault::kTooLarge));
    images.push_back(
        bad("jpeg_20000_square", "jpg", claimingJpeg(0xC0, 20000, 20000, 1500), Fault::kTooLarge));
    images.push_back(bad("jpeg_16000_square_in_2_kb", "jpg", claimingJpeg(0xC0, 16000, 16000, 1500),
                         Fault::kImplausibleSize));
    // Marker C9 announces arithmetic coding; the 16 x 16 size is ordinary, so the coding is what
    // sets this case apart.
    images.push_back(bad("jpeg_arithmetic_coded", "jpg", claimingJpeg(0xC9, kSide, kSide, 100),
                         Fault::kBadPixelFormat));
    Bytes cut = flatJpeg(3, false);
    cut.resize(cut.size() / 2);
    // Offset 4 is the high byte of the first segment's length, after the two start bytes and the
    // marker: 0x0043 (67) becomes 0x4043 (16451).
    cut[4] = 0x40;  // the quantisation segment now claims 16 KB
    images.push_back(bad("jpeg_segment_past_end", "jpg", cut, Fault::kChunkPastEnd));
    // Start, one complete quantisation segment and end: the segments are well formed, but none
    // states a size.
    Bytes noFrame = {0xFF, 0xD8};
    append(noFrame, jpegQuantisation());
    append(noFrame, {0xFF, 0xD9});
    images.push_back(bad("jpeg_without_frame", "jpg", noFrame, Fault::kMissingPart));

    images.push_back(bad("gif_by_name", "gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 16, 0, 16, 0},
                         Fault::kUnknownFormat));
    return images;
}

std::vector<CraftedImage> craftedGoodImages() {
    std::vector<CraftedImage> images;
    const int pixels = kSide * kSide;
    images.push_back(
        good("tga_true_colour", "tga", tgaFile(TgaHeader(), repeated(green(), pixels))));
    TgaHeader rle;
    rle.imageType = 10;
    images.push_back(good("tga_rle", "tga", tgaFile(rle, tgaRuns(pixels, green()))));
    TgaHeader mapped;
    mapped.imageType = 9;
    mapped.bits = 8;
    mapped.mapType = 1;
    mapped.mapLength = 2;
    mapped.mapBits = 24;
    // The map itself is stored plain, black then green; only the indices after it are run-length
    // packets, here two runs of 128.
    Bytes map = {0, 0, 0};
    append(map, green());
    append(map, tgaRuns(pixels, {1}));
    images.push_back(good("tga_colour_mapped_rle", "tga", tgaFile(mapped, map)));
    TgaHeader grey;
    grey.imageType = 3;
    grey.bits = 8;
    images.push_back(good("tga_grey", "tga", tgaFile(grey, Bytes(pixels, 150))));

    images.push_back(
        good("bmp_24_bit", "bmp", bmpFile(BmpHeader(), {}, bmp24Pixels(kSide, kSide))));
    BmpHeader eight;
    eight.bits = 8;
    eight.colours = 2;
    images.push_back(
        good("bmp_8_bit", "bmp", bmpFile(eight, bmpPalette(2), bmpRows(kSide, kSide, 1))));
    BmpHeader four;
    four.bits = 4;
    four.colours = 2;
    // Two pixels share a byte, so a row is kSide / 2 bytes and 0x11 is index 1 twice.
    images.push_back(
        good("bmp_4_bit", "bmp", bmpFile(four, bmpPalette(2), bmpRows(kSide / 2, kSide, 0x11))));
    BmpHeader rle8 = eight;
    rle8.compression = 1;
    images.push_back(good("bmp_rle8", "bmp", bmpFile(rle8, bmpPalette(2), rle8Rows(kSide, kSide))));
    // OS/2 1.x: a 12-byte info header, 16-bit sides, no colour map for 24 bits.
    Bytes os2 = {'B', 'M'};
    // 26 is the 14-byte file header plus the 12-byte info header, so the file is 26 + 768 = 794
    // bytes.
    le32(os2, 26 + kSide * kSide * 3);
    le32(os2, 0);
    le32(os2, 26);
    le32(os2, 12);
    le16(os2, kSide);
    le16(os2, kSide);
    le16(os2, 1);
    le16(os2, 24);
    append(os2, bmp24Pixels(kSide, kSide));
    images.push_back(good("bmp_os2", "bmp", os2));

    images.push_back(good("png_rgb", "png", goodRgbPng()));
    images.push_back(good(
        "png_palette", "png",
        pngFile({ihdr(kSide, kSide, 8, 3), pngChunk("PLTE", {0, 0, 0, 0, 255, 0}),
                 pngChunk("IDAT", zlibStored(pngRows({1}, kSide, kSide))), pngChunk("IEND", {})})));
    // Adam7: seven passes of rows, one filter byte each.
    static const int kPassSizes[7][2] = {{2, 2}, {2, 2}, {4, 2}, {4, 4}, {8, 4}, {8, 8}, {16, 8}};
    Bytes interlaced;
    // Each pair is width then height. The passes hold 256 pixels in all, the whole image once, in
    // 30 rows, so the raw data is 768 + 30 = 798 bytes.
    for (const auto& pass : kPassSizes) append(interlaced, pngRows({0, 255, 0}, pass[0], pass[1]));
    images.push_back(
        good("png_interlaced", "png",
             pngFile({ihdr(kSide, kSide, 8, 2, 1), pngChunk("IDAT", zlibStored(interlaced)),
                      pngChunk("IEND", {})})));

    images.push_back(good("jpeg_grey", "jpg", flatJpeg(1, false)));
    images.push_back(good("jpeg_baseline", "jpg", flatJpeg(3, false)));
    images.push_back(good("jpeg_progressive", "jpg", flatJpeg(3, true)));
    return images;
}
