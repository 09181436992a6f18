// Feeds arbitrary bytes to the image-file check, as each of the four formats
// and as a file whose name gives none, under two limits, and checks what it
// hands on: a file it passes states sides from 1 to the limit, and was taken
// for the format its name gives. Memory errors and undefined behaviour are
// the sanitizers' to catch; a hang is libFuzzer's timeout.
#include <cstdint>
#include <cstdlib>

#include "world/image_file_check.h"

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

void checkAs(const uint8_t* bytes, size_t size, ImageFileFormat named, int maxSide) {
    const ImageFileCheck check = checkImageFile(bytes, size, named, maxSide);
    require(check.accepted() == check.reason.empty());
    if (!check.accepted())
        return;
    require(check.width >= 1 && check.width <= maxSide);
    require(check.height >= 1 && check.height <= maxSide);
    require(named == ImageFileFormat::kUnknown || check.format == named);
    require(check.format != ImageFileFormat::kUnknown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    for (ImageFileFormat named :
         {ImageFileFormat::kUnknown, ImageFileFormat::kTga, ImageFileFormat::kPng,
          ImageFileFormat::kJpeg, ImageFileFormat::kBmp}) {
        checkAs(bytes, size, named, kLargestTextureSide);
        checkAs(bytes, size, named, 64);
    }
    return 0;
}
