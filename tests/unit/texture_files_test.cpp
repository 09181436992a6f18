// Finding a material's texture file the way files from other systems name
// it: another letter case, another image format, a directory part.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "models/models.h"
#include "support/image_fixtures.h"

TEST(TextureFiles, NamesFromOtherSystemsFindTheShippedFile) {
    struct Case {
        const char* stored;
        std::vector<std::string> files;  // under Data/Textures/
        const char* found;               // empty: none
    } cases[] = {
        {"stone.jpg", {"stone.jpg", "STONE.JPG"}, "stone.jpg"},
        {"DEPOT_FR.TGA", {"depot_fr.tga"}, "depot_fr.tga"},
        {"road.RGB", {"road.tga"}, "road.tga"},
        {"ROAD.RGB", {"road.png"}, "road.png"},
        {"road.rgb", {"road.bmp", "road.png", "road.tga"}, "road.tga"},  // in the listed order
        {"leaf.gif", {"leaf.jpeg"}, "leaf.jpeg"},
        {".\\sign.jpg", {"sign.jpg"}, "sign.jpg"},
        {"C:\\Maps\\SIGN.JPG", {"sign.jpg"}, "sign.jpg"},
        {"maps/tree.png", {"tree.png"}, "tree.png"},
        {"maps/tree.png", {"maps/tree.png", "tree.png"}, "maps/tree.png"},
        {"noext", {"NOEXT.BMP"}, "NOEXT.BMP"},
        {"Mixed.Png", {"mixed.PNG", "MIXED.png"}, "MIXED.png"},  // the first in sorted order
        {"lost.png", {"other.png"}, ""},
        {"maps\\", {"maps"}, ""},
        {"road.txt", {"road.txt.png"}, ""},
        {"folder.png", {"folder.png/inside.png"}, ""},  // a folder is not a texture
    };
    for (const Case& c : cases) {
        ScratchDataDir scratch;
        for (const std::string& file : c.files) {
            const std::filesystem::path path = "Data/Textures/" + file;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << "x";
        }
        const std::string expected = *c.found ? std::string("Data/Textures/") + c.found : "";
        EXPECT_EQ(findTextureFile(c.stored), expected) << c.stored;
    }
}
