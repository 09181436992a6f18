/*
 * Turns the scene table into music changes and mixes decoded MP3 tracks into 16-bit stereo, one
 * video frame's worth per call. Scanning the list of changes gives both the track due at a show
 * time and the frame in which it began. Tracks are decoded whole into memory, and a position per
 * track, advanced only in frames where it plays, carries the sound from one call to the next. So
 * tracks must be in place before the first appendFrame, and frames must be passed in show order.
 */
#include "tools/capture/soundtrack.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "scenes/scene_table.h"

namespace {

struct Change {
    double showTime;  // the change fires in the first frame past this
    int track;        // heard from that frame on
};

// The script's music changes, in their order: each scene's start with its
// track, then the end, after which nothing plays.
std::vector<Change> musicChanges() {
    const SceneTable& scenes = sceneTable();
    std::vector<Change> changes;
    for (int i = 0; i < scenes.count; ++i)
        changes.push_back({scenes.rows[i].startSeconds, scenes.rows[i].musicTrack});
    changes.push_back({scenes.endSeconds, 0});
    return changes;
}

// Tolerance for a frame that lands on a change time within rounding.
constexpr double kFrameEpsilon = 1e-6;

}  // namespace

// The last change passed in list order wins, so the list must be in ascending time. The comparison
// is strict: a frame exactly on a change time still has the previous track, and one before every
// change gets 0.
int trackHeardAt(double showTime) {
    int track = 0;
    for (const Change& change : musicChanges()) {
        if (showTime > change.showTime)
            track = change.track;
    }
    return track;
}

PlayingTracks scheduledTracks(double showTime) {
    PlayingTracks playing;
    const int track = trackHeardAt(showTime);
    // Tracks count from 1 and the array from 0, so silence (0) must be skipped or it would index
    // -1.
    if (track != 0)
        playing.track[track - 1] = true;
    return playing;
}

double trackStartTime(double showTime, double step) {
    double threshold = 0.0;
    bool found = false;
    for (const Change& change : musicChanges()) {
        if (showTime > change.showTime)
            threshold = change.showTime, found = true;
    }
    if (!found || step <= 0.0)
        return showTime;
    // Frames before this one sit at showTime - j * step; the start is the
    // earliest of them still past the threshold.
    const double steps = std::ceil((showTime - threshold) / step - kFrameEpsilon) - 1.0;
    return showTime - std::max(steps, 0.0) * step;
}

// Rounds the running total, not each frame's share, so differences between successive frames never
// drift: at 24 fps the totals 0, 1837, 3675 give frames of 1837 and 1838 samples. The small addend
// keeps a result just under a whole number from losing a sample.
int64_t samplesBeforeFrame(int64_t frame, double fps) {
    return static_cast<int64_t>(
        std::floor(static_cast<double>(frame) * kSoundtrackRate / fps + 1e-7));
}

bool DecodedTrack::load(const std::string& path, std::string* error) {
    samples_.clear();
    int status = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &status);
    if (handle == nullptr) {
        *error = std::string("cannot start the MP3 decoder: ") + mpg123_plain_strerror(status);
        return false;
    }
    // One output format for every file; mpg123 converts rate and channels and,
    // by its default gapless flag, drops the encoder's delay and padding.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0.0);
    // Clears the formats accepted by default, so that the one set next is the only output
    // possible.
    mpg123_format_none(handle);
    mpg123_format(handle, kSoundtrackRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
        *error = "cannot open music file '" + path + "': " + mpg123_strerror(handle);
        mpg123_delete(handle);
        return false;
    }
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        size_t done = 0;
        status = mpg123_read(handle, buffer.data(), buffer.size(), &done);
        // Copied before the status is looked at, because a read can deliver bytes along with a
        // status other than MPG123_OK.
        const size_t first = samples_.size();
        samples_.resize(first + done / sizeof(int16_t));
        std::memcpy(samples_.data() + first, buffer.data(), done - done % sizeof(int16_t));
        if (status == MPG123_DONE)
            break;
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT) {
            *error = "cannot decode music file '" + path + "': " + mpg123_strerror(handle);
            break;
        }
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    // Drops a half stereo pair, so that length() counts whole sample frames and looping never
    // swaps left and right.
    samples_.resize(samples_.size() - samples_.size() % kSoundtrackChannels);
    if (status != MPG123_DONE)
        return false;
    if (samples_.empty()) {
        *error = "music file '" + path + "' holds no sound";
        return false;
    }
    return true;
}

DecodedTrack DecodedTrack::fromSamples(std::vector<int16_t> samples) {
    DecodedTrack track;
    track.samples_ = std::move(samples);
    track.samples_.resize(track.samples_.size() - track.samples_.size() % kSoundtrackChannels);
    return track;
}

void DecodedTrack::appendLooped(int64_t position, int64_t count, std::vector<int16_t>* out) const {
    const int64_t frames = length();
    // An empty track yields silence, and returning here also avoids the modulo by zero below.
    if (frames == 0) {
        out->insert(out->end(), static_cast<size_t>(count * kSoundtrackChannels), 0);
        return;
    }
    // Callers may let the position grow past the end. For a track of 100 frames, position 250 and
    // count 120, copying starts at 50, takes 50, then 70 from the beginning.
    position %= frames;
    while (count > 0) {
        const int64_t run = std::min(count, frames - position);
        const int16_t* from = samples_.data() + position * kSoundtrackChannels;
        out->insert(out->end(), from, from + run * kSoundtrackChannels);
        count -= run;
        position = 0;
    }
}

bool Soundtrack::load(std::string* error) {
    for (int i = 0; i < kSoundtrackTracks; ++i) {
        if (!tracks_[i].load(kMusicTrackFiles[i], error))
            return false;
    }
    return true;
}

// A number outside the range is ignored without notice.
void Soundtrack::setTrack(int track, DecodedTrack decoded) {
    if (track >= 1 && track <= kSoundtrackTracks)
        tracks_[track - 1] = std::move(decoded);
}

void Soundtrack::appendFrame(const PlayingTracks& playing, double showTime, double step,
                             int64_t count, std::vector<int16_t>* out) {
    // A capture may begin mid-track: 2 seconds after the track's first frame, its position becomes
    // 88200. Only the scheduled track is placed; the others begin at 0.
    if (!started_) {
        started_ = true;
        const int scheduled = trackHeardAt(showTime);
        const double into = showTime - trackStartTime(showTime, step);
        if (scheduled != 0)
            positions_[scheduled - 1] = std::llround(into * kSoundtrackRate);
    }
    const size_t first = out->size();
    out->resize(first + static_cast<size_t>(count * kSoundtrackChannels), 0);
    std::vector<int16_t> piece;
    for (int i = 0; i < kSoundtrackTracks; ++i) {
        if (!playing.track[i])
            continue;
        piece.clear();
        tracks_[i].appendLooped(positions_[i], count, &piece);
        for (size_t k = 0; k < piece.size(); ++k) {
            // Summed as int and clamped, so loud passages saturate instead of wrapping: 30000 +
            // 10000 becomes 32767.
            const int mixed = (*out)[first + k] + piece[k];
            (*out)[first + k] = static_cast<int16_t>(std::clamp(mixed, -32768, 32767));
        }
        positions_[i] += count;
    }
}
