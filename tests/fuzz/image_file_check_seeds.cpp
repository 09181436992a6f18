// Writes the crafted image files, good and bad, into the directory given as
// the only argument: the image-file check's seed corpus beside the
// generated textures.
#include <cstdio>
#include <string>

#include "support/crafted_images.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (const auto& list : {craftedBadImages(), craftedGoodImages()}) {
        for (const CraftedImage& image : list)
            writeFileBytes(folder + "/" + image.fileName, image.bytes);
    }
    return 0;
}
