// What a viewer of the show hears, rebuilt frame by frame for the video: each
// frame gets the samples of the tracks the script has playing in it, every
// track going on from where it stood when it was last paused (so from its
// beginning the first time), looping at its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/show_music.h"

constexpr int kSoundtrackRate = 44100;  // samples per second per channel
constexpr int kSoundtrackChannels = 2;
constexpr int kSoundtrackTracks = kMusicTrackCount;  // the show's files, kMusicTrackFiles

// The script's music changes: 1, 2 or 3 for the track heard in a frame at
// showTime, 0 for silence (before the opening and after the end).
int trackHeardAt(double showTime);
// Show time of the frame that started the track heard at showTime, when
// frames are `step` seconds apart; showTime itself if that frame is the start.
double trackStartTime(double showTime, double step);

// Which tracks play in a frame (index 0 is track 1).
struct PlayingTracks {
    bool track[kSoundtrackTracks] = {false, false, false};
};
// The tracks the script's change times have playing at showTime.
PlayingTracks scheduledTracks(double showTime);

// Samples per channel from the start of a capture up to video frame `frame`.
int64_t samplesBeforeFrame(int64_t frame, double fps);

// One track decoded into memory: interleaved 16-bit stereo at kSoundtrackRate.
class DecodedTrack {
  public:
    // Decodes the whole MP3 file; false with *error set when it cannot.
    bool load(const std::string& path, std::string* error);
    // A track of given interleaved stereo samples (tests).
    static DecodedTrack fromSamples(std::vector<int16_t> samples);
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

    // The audio of one video frame at showTime that lasts `count` samples,
    // mixing the playing tracks. The first call places a playing track where
    // the show has it by then: started at its scene change.
    void appendFrame(const PlayingTracks& playing, double showTime, double step, int64_t count,
                     std::vector<int16_t>* out);

  private:
    DecodedTrack tracks_[kSoundtrackTracks];
    bool started_ = false;
    int64_t positions_[kSoundtrackTracks] = {0, 0, 0};  // sample frames into each track
};
