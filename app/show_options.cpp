/*
 * Scans the arguments for a help or version request, prints the answer to stdout and tells the
 * caller whether to exit or go on to the show.
 */
#include "app/show_options.h"

#include <cstdio>
#include <cstring>

#include "app/build_info.h"

const char* showUsage() {
    // The window sizes, running time and exit codes are plain text here and must be kept in step
    // with the code by hand. The 255 is what a shell sees when checkSoundResult calls exit(-1), as
    // only the low eight bits survive.
    return "Usage: fountain [OPTION]\n"
           "Plays The Fountain, a self-running real-time 3D show with music: a night\n"
           "garden with a particle fountain, an island under a moving light and a chrome\n"
           "statue with a mirror orb. It runs full screen at 1024x768 where the display\n"
           "allows that, otherwise in an 800x600 window, and ends by itself after 280\n"
           "seconds.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "  -V, --version  show the version and the commit and exit\n"
           "\n"
           "Keys: Esc quits, b switches the motion blur, v shows the shadow volumes.\n"
           "\n"
           "The show reads its textures, models and music from a folder named Data: the\n"
           "one in the working directory, else the one beside the program, else the one\n"
           "in the installed data folder. fountain-datagen makes it.\n"
           "\n"
           "Exit status: 0 when the show ends or Esc is pressed, 1 when there is no Data\n"
           "folder, 255 when a music file cannot be played.\n";
}

int answerShowOptions(int argc, char** argv) {
    // Starts at 1 to pass over the program name. The first match wins, so "-V --help" prints only
    // the version.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(showUsage(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            std::fputs(versionText("fountain").c_str(), stdout);
            return 0;
        }
    }
    return -1;
}
