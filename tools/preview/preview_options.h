// Command line of fountain-preview, checked before anything is drawn.
#pragma once

#include <string>

constexpr int kMinimumPreviewHeight = 64;  // pixels; each of the three views is at least this
constexpr int kMaximumPreviewSide = 8192;

struct PreviewOptions {
    std::string model;   // the 3DS file
    std::string output;  // PNG file; default: the model's name with -preview.png
    int width = 1200;    // pixels, the three views side by side
    int height = 400;
};

enum class PreviewStatus { kRun, kHelp, kVersion, kError };

struct PreviewParse {
    PreviewStatus status = PreviewStatus::kRun;
    PreviewOptions options;
    std::string message;  // what is wrong, for kError
};

// Reads argv; argv[0] is the program name. Never prints and never exits.
PreviewParse parsePreviewOptions(int argc, char** argv);

// The texts of --help and --version.
std::string previewUsage();
std::string previewVersion();
