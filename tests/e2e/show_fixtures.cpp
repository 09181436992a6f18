// Writes a small stand-in Data/ tree for the end-to-end scripts: every image
// the texture loaders open (one colour each) and three short looping tones as
// the music. Usage: show_fixtures DIR [MUSIC_FILE_TO_LEAVE_OUT]
#include <IL/il.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/image_fixtures.h"
#include "support/mp3_fixtures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [MUSIC_FILE_TO_LEAVE_OUT]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    const char* leaveOut = argc > 2 ? argv[2] : "";
    for (const char* sub : {"Data/Particles", "Data/Textures", "Data/water", "Data/Skybox",
                            "Data/Models", "Data/Music"}) {
        std::filesystem::create_directories(root / sub);
    }
    std::filesystem::current_path(root);
    ilInit();
    writeTextureFixtures();
    const char* music[3] = {"Brennock - Opening Theme.mp3", "Ostravel - Drift.mp3",
                            "Quenmar - Depths.mp3"};
    for (int i = 0; i < 3; ++i) {
        if (std::strcmp(music[i], leaveOut) == 0)
            continue;
        writeToneMp3(std::string("Data/Music/") + music[i], 2.0, 220.0 * (i + 1), 330.0);
    }
    return 0;
}
