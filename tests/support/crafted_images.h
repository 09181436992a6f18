// Small image files built byte by byte for the image-file check's tests and
// fuzz seeds: one damaged or hostile file per kind of fault the image library
// was seen to mishandle (sizes that wrap its 32-bit arithmetic, streams cut
// short, lengths past the end of the file, colour maps and pixel formats the
// format does not define), and a few good files of the variants each format
// has. Each is a few hundred bytes at most.
#pragma once

#include <string>
#include <vector>

#include "support/chunk_builder.h"
#include "world/image_file_check.h"

struct CraftedImage {
    std::string name;      // what it is, for messages; also the file's stem
    std::string fileName;  // stem and the format's ending
    Bytes bytes;
    ImageFileFault fault;  // what the check must say; kNone for a good file
    int width = 0;         // of a good file
    int height = 0;
    // A fault only the decoded image shows (the check passes the file, and
    // the decode that follows it refuses the image).
    bool afterDecoding = false;
};

// The damaged and hostile files, one per fault kind and format.
std::vector<CraftedImage> craftedBadImages();
// Good files: TGA true colour, RLE, colour-mapped RLE and grey; BMP 24-bit,
// 8-bit, 4-bit, RLE8 and OS/2; PNG RGB, palette and interlaced; JPEG grey,
// baseline and progressive. All of them solid green where they have colour.
std::vector<CraftedImage> craftedGoodImages();
