// Command line of fountain-capture: GNU-style options, checked before anything
// is rendered.
#pragma once

#include <string>
#include <vector>

// Length of the show's script in show seconds; the end change fires just after.
constexpr double kShowLengthSeconds = 280.0;
constexpr int kMinimumCaptureSide = 512;  // pixels; the cube-map faces need 512 x 512
constexpr int kMaximumCaptureSide = 8192;
constexpr double kMaximumFps = 1000.0;

struct CaptureOptions {
    std::string output;          // video file, or the PNG name pattern of the stills
    double fps = 60.0;           // frames per second of show time
    int width = 1920;            // pixels
    int height = 1080;           // pixels
    double from = 0.0;           // show seconds of the first frame
    double to = 0.0;             // show seconds where the capture stops (exclusive)
    bool toEnd = true;           // no --to: run through the show's end change
    std::vector<double> stills;  // show seconds of the PNG stills, ascending
    unsigned seed = 1;           // the jets' random generator
    bool headless = false;       // always render on a private X server
};

enum class ParseStatus { kRun, kHelp, kVersion, kError };

struct ParseResult {
    ParseStatus status = ParseStatus::kRun;
    CaptureOptions options;
    std::string message;  // what is wrong, for kError
};

// Reads argv; argv[0] is the program name. Never prints and never exits.
ParseResult parseCaptureOptions(int argc, char** argv);

// The text of --help.
std::string captureUsage();

// Prints "program: message" and where to find help on stderr, for a bad
// command line.
void printUsageError(const char* program, const std::string& message);

// Number of video frames: every frame at from + k / fps inside the range, plus
// the end-change frame when the range runs to the end of the show.
long long captureFrameCount(const CaptureOptions& options);

// The file a still at showTime is written to: "%t" in the pattern becomes the
// time; with several stills and no "%t", the time goes before ".png".
std::string stillFileName(const std::string& pattern, double showTime, bool several);

// "WxH" (or "WXH") in pixels, each side at most 1,000,000.
bool parseSize(const std::string& text, int* width, int* height);
// The name ends in ".png", in any letter case.
bool endsWithPng(const std::string& name);

// Empty when path can be created or overwritten, else what is wrong. A file
// that did not exist before is removed again.
std::string checkOutputWritable(const std::string& path);
