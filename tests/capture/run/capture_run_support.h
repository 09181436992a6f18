// Helpers of the capture's run tests: a scratch folder with a Data/ tree, the
// tool run as a child, and ffprobe / ffmpeg read-outs of what it wrote.
#pragma once

#include <string>
#include <vector>

#include "support/image_fixtures.h"

constexpr int kRunWidth = 640;
constexpr int kRunHeight = 512;

// A scratch working directory with Data/: the build's generated files when
// there are any (else the texture fixtures),
// and three music tracks that are pure tones of their own pitch (220, 880 and
// 1760 Hz), each a few seconds long so that they loop.
class CaptureScratch {
  public:
    CaptureScratch();
    const std::string& path() const { return scratch_.path(); }

  private:
    ScratchDataDir scratch_;
};

extern const int kToneHertz[3];

struct ToolRun {
    int exitCode = -1;
    std::string errors;  // its stderr
};

// Runs fountain-capture with these arguments in the current directory;
// `environment` is prepended to the command (e.g. "PATH=/nowhere").
ToolRun runCapture(const std::string& arguments, const std::string& environment = "");

// What a shell command writes on its standard output; empty when it cannot run.
std::string commandOutput(const std::string& command);

// One ffprobe field of the first stream of a kind ("v" or "a").
std::string probe(const std::string& file, const std::string& stream, const std::string& field);
// The md5 of every decoded video frame, one per line.
std::string frameDigests(const std::string& file);
// The decoded audio as interleaved 16-bit stereo at 44.1 kHz.
std::vector<short> decodeAudio(const std::string& file);
// Pitch in Hz from zero crossings of the left channel over a window.
double pitchOf(const std::vector<short>& stereo, double fromSeconds, double seconds);
