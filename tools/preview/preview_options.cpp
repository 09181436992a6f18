/*
 * Turns the command line into a PreviewParse and supplies the help and version texts. An option
 * loop fills the options or returns early with a status; after it, the single remaining argument
 * becomes the model and an output name is derived if none was given. Errors travel back as a
 * status and a message, so printing and exiting are left to the caller. Parsing goes through
 * getopt's global variables, so two parses must not run at the same time.
 */
#include "tools/preview/preview_options.h"

#include <getopt.h>

#include "app/build_info.h"
#include "tools/capture/capture_options.h"

#ifndef FOUNTAIN_VERSION
#define FOUNTAIN_VERSION "unknown"
#endif
#ifndef FOUNTAIN_COMMIT
#define FOUNTAIN_COMMIT "unknown"
#endif

namespace {

// Each long option returns its short letter, so both spellings reach the same case. The all-zero
// entry ends the table for getopt_long.
const option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"size", required_argument, nullptr, 's'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// Starts from a fresh result, so options read before the error are dropped and the caller sees the
// defaults.
PreviewParse failure(const std::string& message) {
    PreviewParse result;
    result.status = PreviewStatus::kError;
    result.message = message;
    return result;
}

// "models/Tree.3DS" gives "Tree-preview.png", in the working directory.
std::string defaultOutput(const std::string& model) {
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0: the whole name is kept.
    std::string name = model.substr(model.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    // A dot in first place is not an ending: ".3ds" gives ".3ds-preview.png".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name + "-preview.png";
}

}  // namespace

PreviewParse parsePreviewOptions(int argc, char** argv) {
    PreviewParse result;
    PreviewOptions& o = result.options;
    // With glibc, 0 rather than 1 also resets the position inside grouped letters such as -hV,
    // which an early return leaves half read.
    optind = 0;  // getopt starts over (tests parse several command lines)
    opterr = 0;
    int code = 0;
    // The leading colon makes a missing value come back as ':' instead of '?'.
    while ((code = getopt_long(argc, argv, ":o:s:hV", kLongOptions, nullptr)) != -1) {
        const std::string argument = optarg != nullptr ? optarg : "";
        switch (code) {
            case 'o':
                o.output = argument;
                if (o.output.empty())
                    return failure("the output file name is empty");
                break;
            case 's':
                // The limits are tested only once parseSize has succeeded. The width must hold
                // three views of the minimum height: 192x64 passes, 191x64 does not.
                if (!parseSize(argument, &o.width, &o.height) || o.width > kMaximumPreviewSide ||
                    o.height > kMaximumPreviewSide || o.height < kMinimumPreviewHeight ||
                    o.width < 3 * kMinimumPreviewHeight)
                    return failure("--size wants WxH with a height of " +
                                   std::to_string(kMinimumPreviewHeight) + " to " +
                                   std::to_string(kMaximumPreviewSide) + " and a width of " +
                                   std::to_string(3 * kMinimumPreviewHeight) + " to " +
                                   std::to_string(kMaximumPreviewSide) + " pixels, not '" +
                                   argument + "'");
                break;
            // Returns at once, so no model is needed and later arguments go unchecked; an earlier
            // bad option still wins.
            case 'h':
                result.status = PreviewStatus::kHelp;
                return result;
            case 'V':
                result.status = PreviewStatus::kVersion;
                return result;
            case ':':
                // The option lacking its value was the last word, and optind already stands past
                // it.
                return failure(std::string("option '") + argv[optind - 1] + "' needs a value");
            default:
                return failure(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    if (optind >= argc)
        return failure("no 3DS file given");
    if (argc - optind > 1)
        return failure(std::string("unexpected argument '") + argv[optind + 1] +
                       "' (one 3DS file at a time)");
    o.model = argv[optind];
    // Empty can only mean that -o was not given, as an empty value was refused in the loop.
    if (o.output.empty())
        o.output = defaultOutput(o.model);
    if (!endsWithPng(o.output))
        return failure("the picture is a PNG file: the output name '" + o.output +
                       "' must end in .png");
    return result;
}

// The default size in this text is typed by hand and must follow the initial values in
// PreviewOptions.
std::string previewUsage() {
    return "Usage: fountain-preview FILE.3DS [-o OUT.png] [--size WxH]\n"
           "Draws one 3DS model with the show's own reader and drawing, lit and framed to\n"
           "fit, from three sides side by side, and prints what it read: objects, vertices,\n"
           "faces, materials, and each texture with whether it was found. A texture is\n"
           "looked for beside the model first, then under Data/Textures/ where the show\n"
           "finds its Data folder: in the working directory, beside the program, in the\n"
           "installed data folder. Each is checked and decoded in a process of its own,\n"
           "with a time and memory limit, and shrunk to at most 2048 pixels a side; one\n"
           "that is refused is named on standard error with the reason, and its material\n"
           "is drawn in its colour.\n"
           "\n"
           "  -o, --output=FILE    the PNG picture (default: the model's name followed\n"
           "                       by -preview.png, in the working directory)\n"
           "  -s, --size=WxH       picture size in pixels (default 1200x400)\n"
           "  -h, --help           show this help and exit\n"
           "  -V, --version        show the version and the commit and exit\n"
           "\n"
           "Without a display, or with one smaller than the picture, it draws on a private\n"
           "Xvfb screen of the picture's size, started and stopped by the tool.\n"
           "\n"
           "Exit status: 0 when done, 1 when the file cannot be read (whole) or the picture\n"
           "cannot be made, 2 for bad arguments.\n";
}

std::string previewVersion() {
    return versionText("fountain-preview");
}
