/*
 * Walks the command line once from left to right and turns it into an exit code or the go-ahead to
 * play. Each argument is tried against the show's own options first, then against a table of the
 * options glutInit takes; one found in neither is refused. argv is left unchanged, so glutInit can
 * still read the whole line afterwards.
 */
#include "app/show_options.h"

#include <cstdio>
#include <cstring>

#include "app/build_info.h"

namespace {

// The help text names this status as 2, so the two have to change together.
constexpr int kExitBadArgument = 2;

// The X options glutInit takes out of the command line, and whether each is
// followed by a value.
struct GlutOption {
    const char* name;
    // True makes the parser step over the following argument as well.
    bool takesValue;
};
constexpr GlutOption kGlutOptions[] = {
    {"-display", true},   {"-geometry", true}, {"-iconic", false}, {"-direct", false},
    {"-indirect", false}, {"-gldebug", false}, {"-sync", false},
};

// Compares whole names, so a shortened one such as -geom gives null.
const GlutOption* glutOption(const char* argument) {
    for (const GlutOption& option : kGlutOptions) {
        if (std::strcmp(argument, option.name) == 0)
            return &option;
    }
    return nullptr;
}

// shortName may be null for an option that has just a long form; longName may not.
bool is(const char* argument, const char* shortName, const char* longName) {
    return std::strcmp(argument, longName) == 0 ||
           (shortName != nullptr && std::strcmp(argument, shortName) == 0);
}

int refuse(const char* what, const char* argument) {
    std::fprintf(stderr, "fountain: %s '%s'; 'fountain --help' lists the arguments\n", what,
                 argument);
    return kExitBadArgument;
}

}  // namespace

const char* showUsage() {
    // The window sizes are typed out here and repeat the constants of app/show_window.h, so a
    // change there needs one here too.
    return "Usage: fountain [OPTION]...\n"
           "Plays The Fountain, a self-running real-time 3D show with music: a night\n"
           "garden with a particle fountain, an island under a moving light and a chrome\n"
           "statue with a mirror orb. It runs full screen at 1024x768 where the display\n"
           "allows that (switching the display to that resolution while it plays),\n"
           "otherwise in an 800x600 window, and ends by itself after 280 seconds.\n"
           "\n"
           "  -w, --window   play in the 800x600 window even where full screen is possible,\n"
           "                 leaving the display's resolution as it is\n"
           "  -h, --help     show this help and exit\n"
           "  -V, --version  show the version and the commit and exit\n"
           "\n"
           "GLUT's X options are taken as GLUT takes them: -display DISPLAY, -geometry\n"
           "WxH+X+Y (the show's window keeps its own size and place), -iconic, -direct,\n"
           "-indirect, -gldebug, -sync.\n"
           "\n"
           "Keys: Esc quits, b switches the motion blur, v shows the shadow volumes.\n"
           "\n"
           "The show reads its textures, models and music from a folder named Data: the\n"
           "one in the working directory, else the one beside the program, else the one\n"
           "in the installed data folder. fountain-datagen makes it.\n"
           "\n"
           "Exit status: 0 when the show ends or Esc is pressed, 1 when there is no Data\n"
           "folder, 2 for an argument it does not know, 255 when a music file cannot be\n"
           "played.\n";
}

int answerShowOptions(int argc, char** argv, ShowOptions* options) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (is(argument, "-h", "--help")) {
            std::fputs(showUsage(), stdout);
            return 0;
        }
        if (is(argument, "-V", "--version")) {
            std::fputs(versionText("fountain").c_str(), stdout);
            return 0;
        }
        if (is(argument, "-w", "--window")) {
            // Written before the rest of the line is read: -w followed by an unknown argument
            // returns 2 with window already true.
            options->window = true;
            continue;
        }
        const GlutOption* glut = glutOption(argument);
        if (glut == nullptr)
            return refuse("unknown argument", argument);
        // The increment steps over the value, whatever it looks like: in "-display :0 -w" i goes
        // from 1 to 2 and the loop resumes at 3, while "-display -w" takes -w as the display. With
        // the option last, i reaches argc and the line is refused.
        if (glut->takesValue && ++i >= argc)
            return refuse("a value is missing after", argument);
    }
    // Negative, so that it cannot be mistaken for the exit codes 0 and 2.
    return -1;
}
