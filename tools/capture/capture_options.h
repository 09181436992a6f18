// Command line of fountain-capture: GNU-style options, checked before anything
// is rendered.
#pragma once

#include <string>
#include <vector>

// Length of the show's script in show seconds, as the scene table ends it;
// the end change fires just after.
double showLengthSeconds();
constexpr int kMinimumCaptureSide = 512;  // pixels; the cube-map faces need 512 x 512
constexpr int kMaximumCaptureSide = 8192;
constexpr double kMaximumFps = 1000.0;

struct CaptureOptions {
    std::string output;                   // video file, or the PNG name pattern of the stills
    double fps = 60.0;                    // frames per second of show time
    int width = 1920;                     // pixels
    int height = 1080;                    // pixels
    double from = 0.0;                    // show seconds of the first frame
    double to = 0.0;                      // show seconds where the capture stops (exclusive)
    bool toEnd = true;                    // no --to: run through the show's end change
    std::vector<double> stills;           // show seconds of the PNG stills, ascending
    unsigned seed = 1;                    // the jets' random generator
    bool headless = false;                // always render on a private X server
    bool lossless = false;                // FFV1 and FLAC in Matroska instead of H.264 and AAC
    int jobs = 0;                         // child processes of a video; 0: chosen from the cores
    bool jobsGiven = false;               // --jobs was on the command line
    int piece = 0;                        // --piece K/N: write piece K (1-based) ...
    int pieces = 0;                       // ... of N, as a piece file for --join
    bool join = false;                    // --join: join the piece files into the output
    bool outputGiven = false;             // -o was on the command line
    std::vector<std::string> joinInputs;  // the piece files, in any order
    // Internal (a child of --jobs): progress lines "frames N" on this
    // descriptor instead of the progress bar on stderr.
    int reportFd = -1;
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

// The show time of the frame a still asked for at `asked` shows: the frame
// nearest to it (a time halfway between two frames takes the later one).
double stillFrameTime(double asked, double fps);

// Number of child processes --jobs takes by default with this many cores for
// a range of `frames` frames at `fps` of `pixels` each, with `memory` bytes
// of memory available: a third of the cores, at most 8, no more than one per
// 10 s of show time (so that a short range stays one process), and no more
// than the memory holds (a job with its encoder takes about 720 bytes a pixel
// of the frame: 1.5 GB at 1920 x 1080, 6 GB at 3840 x 2160). 0 memory: unknown.
int defaultJobs(int cores, long long frames, double fps, long long pixels = 0,
                long long memory = 0);

// Bytes of memory available now (MemAvailable of /proc/meminfo), 0 when unknown.
long long availableMemory();

// Pieces a capture in `jobs` jobs is cut into: four for each job, as long as
// each piece holds at least 5 s of show, and never fewer than the jobs.
int piecesForJobs(int jobs, long long frames, double fps);

// Rasterizer threads for each of `jobs` children on `cores` cores (at least 1).
int rasterizerThreadsPerJob(int cores, int jobs);

// The file a still at showTime is written to: "%t" in the pattern becomes the
// time; with several stills and no "%t", the time goes before ".png".
std::string stillFileName(const std::string& pattern, double showTime, bool several);

// "WxH" (or "WXH") in pixels, each side at most 1,000,000.
bool parseSize(const std::string& text, int* width, int* height);
// The name ends in ".png", in any letter case.
bool endsWithPng(const std::string& name);
// The name ends in `ending` (given in lower case), in any letter case.
bool endsWith(const std::string& name, const std::string& ending);

// Empty when path can be created or overwritten, else what is wrong. A file
// that did not exist before is removed again.
std::string checkOutputWritable(const std::string& path);
