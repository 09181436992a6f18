// What a viewer of the show hears, rebuilt frame by frame for the video:
// track 1 from the opening, track 2 from the island change, track 3 from the
// sphere change, each from its beginning and looping, switched at the frame
// whose show time first passes the change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSoundtrackRate = 44100;  // samples per second per channel
constexpr int kSoundtrackChannels = 2;
constexpr int kSoundtrackTracks = 3;

extern const char* const kSoundtrackFiles[kSoundtrackTracks];

// 1, 2 or 3 for the track heard in a frame at showTime; 0 for silence (before
// the opening and after the end).
int trackHeardAt(double showTime);
// Show time of the frame that started the track heard at showTime, when
// frames are `step` seconds apart; showTime itself if that frame is the start.
double trackStartTime(double showTime, double step);

// Samples per channel from the start of a capture up to video frame `frame`.
int64_t samplesBeforeFrame(int64_t frame, double fps);

// One track decoded into memory: interleaved 16-bit stereo at kSoundtrackRate.
class DecodedTrack {
public:
    // Decodes the whole MP3 file; false with *error set when it cannot.
    bool load(const std::string& path, std::string* error);
    int64_t length() const { return static_cast<int64_t>(samples_.size()) / kSoundtrackChannels; }
    // Appends `count` sample frames from `position` on, starting over at the end.
    void appendLooped(int64_t position, int64_t count, std::vector<int16_t>* out) const;

private:
    std::vector<int16_t> samples_;
};

class Soundtrack {
public:
    // Decodes the three tracks from the working directory's Data/.
    bool load(std::string* error);
    // Installs tracks directly (tests).
    void setTrack(int track, DecodedTrack decoded);

    // The audio of one video frame at showTime that lasts `count` samples.
    // The first call places the running track where the show has it.
    void appendFrame(double showTime, double step, int64_t count, std::vector<int16_t>* out);

private:
    DecodedTrack tracks_[kSoundtrackTracks];
    bool started_ = false;
    int current_ = 0;
    int64_t position_ = 0;  // sample frames into the current track
};
