/*
 * Writes small one-colour and four-quadrant images for tests, encoded by DevIL from RGB buffers
 * filled here. Both public writers end in saveRgb, which aborts the process when a file cannot be
 * saved. The functions that write whole sets of fixtures use paths relative to the working
 * directory, so a ScratchDataDir must be alive when they run, and DevIL must already be
 * initialised.
 */
#include "image_fixtures.h"

#include <IL/il.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "world/world.h"

namespace fs = std::filesystem;

ScratchDataDir::ScratchDataDir() {
    char pattern[] = "/tmp/fountain-test-XXXXXX";
    path_ = mkdtemp(pattern);
    // Taken before the switch below, so the destructor can return to it.
    previous_ = fs::current_path().string();
    for (const char* sub : {"Data/Particles", "Data/Textures", "Data/water", "Data/Skybox",
                            "Data/Models", "Data/Music"}) {
        fs::create_directories(fs::path(path_) / sub);
    }
    fs::current_path(path_);
}

ScratchDataDir::~ScratchDataDir() {
    // Leaves the scratch tree before deleting it, so the process does not end up in a removed
    // directory.
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

namespace {

void saveRgb(const std::string& path, int width, int height,
             const std::vector<unsigned char>& rgb) {
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // Rows are given top row first, so the file shows them in that order.
    ilTexImage(width, height, 1, 3, IL_RGB, IL_UNSIGNED_BYTE,
               const_cast<unsigned char*>(rgb.data()));
    // Sets the origin of the bound image, so it has to follow the bind and the upload.
    ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
    // Without this DevIL refuses to save over an existing file, and a test could not replace a
    // fixture.
    ilEnable(IL_FILE_OVERWRITE);
    if (!ilSaveImage(path.c_str())) {
        std::fprintf(stderr, "could not write fixture %s\n", path.c_str());
        std::abort();
    }
    ilDeleteImages(1, &image);
}

}  // namespace

void writeSolidImage(const std::string& path, int width, int height, Rgb colour) {
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = colour[0];
        rgb[i + 1] = colour[1];
        rgb[i + 2] = colour[2];
    }
    saveRgb(path, width, height, rgb);
}

void writeQuadrantImage(const std::string& path, int size, Rgb topLeft, Rgb topRight,
                        Rgb bottomLeft, Rgb bottomRight) {
    std::vector<unsigned char> rgb(static_cast<size_t>(size) * size * 3);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            // An odd size gives the extra row and column to the bottom and right: size 5 splits
            // into 2 and 3.
            const bool top = row < size / 2;
            const bool left = column < size / 2;
            const Rgb& colour =
                top ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight);
            unsigned char* texel = &rgb[(static_cast<size_t>(row) * size + column) * 3];
            texel[0] = colour[0];
            texel[1] = colour[1];
            texel[2] = colour[2];
        }
    }
    saveRgb(path, size, size, rgb);
}

Rgb skyboxFixtureColour(int set, int face) {
    static const Rgb kFaceColours[6] = {
        {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255},
    };
    Rgb colour = kFaceColours[face];
    // Sets differ in brightness so a wrong set is visible too.
    for (unsigned char& channel : colour) {
        // Only lit channels are dimmed, so the hue still tells the face: face 3 is 255 255 0 in
        // set 0 and 195 195 0 in set 1. Sets above 4 would go negative and wrap.
        if (channel)
            channel = static_cast<unsigned char>(255 - 60 * set);
    }
    return colour;
}

void writeTextureFixtures() {
    writeSolidImage("Data/Particles/foggrey.png", 16, 16, {128, 128, 128});
    writeSolidImage("Data/Textures/Smashed Gray Marble.jpg", 16, 16, {150, 150, 150});
    writeSolidImage("Data/Textures/drygrass.jpg", 16, 16, {120, 110, 60});
    for (int frame = 0; frame < kCausticFrameCount; ++frame) {
        char path[40];
        std::snprintf(path, sizeof path, "Data/water/caust%02d.bmp", frame);
        // Red encodes the frame number, so frame 5 gets 40; values stay distinct up to frame 31
        // (248), and frame 32 would wrap to 0.
        writeSolidImage(path, 8, 8, {static_cast<unsigned char>(frame * 8), 0, 0});
    }
    for (int set = 0; set < kSkyboxSetCount; ++set) {
        for (int face = 0; face < kSkyboxFaceCount; ++face) {
            writeSolidImage(kSkyboxFiles[set][face], 16, 16, skyboxFixtureColour(set, face));
        }
    }
}

// The last entry repeats the first because both squares' materials name the same file in different
// case.
const Rgb kTextureNamesColours[5] = {
    {220, 0, 0}, {0, 220, 0}, {0, 0, 220}, {255, 255, 255}, {220, 0, 0}};

void writeTextureNamesImages() {
    const char* const files[3] = {"Data/Textures/depot_fr.tga", "Data/Textures/road.tga",
                                  "Data/Textures/sign.jpg"};
    for (int i = 0; i < 3; ++i) writeSolidImage(files[i], 16, 16, kTextureNamesColours[i]);
}
