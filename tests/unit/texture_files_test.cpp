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

// A tool's folders: each searched by every rule before the next.
TEST(TextureFiles, EachFolderBeforeTheNext) {
    struct Case {
        const char* stored;
        std::vector<std::string> files;  // under the scratch folder
        const char* found;               // empty: none
    } cases[] = {
        {"bark.jpg", {"model/bark.jpg", "Data/Textures/bark.jpg"}, "model/bark.jpg"},
        {"bark.jpg", {"Data/Textures/bark.jpg"}, "Data/Textures/bark.jpg"},
        // Another case or format beside the model still comes first.
        {"BARK.JPG", {"model/bark.jpg", "Data/Textures/BARK.JPG"}, "model/bark.jpg"},
        {"C:\\maps\\bark.rgb", {"model/bark.png", "Data/Textures/bark.rgb"}, "model/bark.png"},
        {"maps/bark.jpg", {"model/maps/bark.jpg", "model/bark.jpg"}, "model/maps/bark.jpg"},
        {"bark.jpg", {"third/bark.jpg"}, "third/bark.jpg"},
        {"bark.jpg", {"elsewhere/bark.jpg"}, ""},
    };
    for (const Case& c : cases) {
        ScratchDataDir scratch;
        for (const std::string& file : c.files) {
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            std::ofstream(file) << "x";
        }
        setTextureFolders({"model", "Data/Textures/", "third/", "model/"});
        EXPECT_EQ(findTextureFile(c.stored), c.found) << c.stored;
        EXPECT_EQ(textureFoldersText(), "model/, Data/Textures/, third/");
        setTextureFolders({});
        EXPECT_EQ(textureFolders(), std::vector<std::string>{"Data/Textures/"});
    }
}
