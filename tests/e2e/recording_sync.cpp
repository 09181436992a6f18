// Records what a sound server plays and checks it against the show's music.
//
//   recording_sync record RAW TIMES
//       Reads 16-bit stereo 44.1 kHz samples on stdin (parec --raw) and writes
//       them to RAW; TIMES gets one line "frames seconds" per read: the frames
//       received so far and the monotonic time they had arrived by.
//   recording_sync check RAW TIMES LOG LATENCY_MS TRACK1 TRACK2 TRACK3 [--loop]
//       LOG is the show's stderr with FOUNTAIN_SYNC_LOG set, LATENCY_MS the
//       largest latency the server reported for the show's streams. Prints the
//       audio-to-picture offset of each music switch and the longest break-up,
//       and ends with 1 when the recording does not show the script's music:
//       sound before the opening, a switch outside one frame plus the latency,
//       a gap, repeat or skip inside a track, or (--loop) no loop point crossed.
//
// The recording is taken apart by what explains it: each 10 ms block must be
// silence or the sum of one or two tracks, each read at a constant offset
// (recording frame minus track frame, the track taken as looping). A track
// that plays on without a break keeps one offset; any gap, repeat or skip
// changes it, and is found as a new offset.
#include <mpg123.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBlockFrames = 441;             // 10 ms: the unit of the classification
constexpr int kFineFrames = 32;               // about 0.7 ms: where a switch is placed
constexpr int kSilentLevel = 2;               // sample values this small are silence
constexpr double kMatchTolerance = 1e-3;      // residual energy allowed, relative (-30 dB)
constexpr double kTimeWindowSeconds = 5.0;    // clock fit uses reads this close
constexpr double kBreakMarginSeconds = 0.25;  // a switch's own seam is not a break-up
// Searches of every track for a block nothing known explains, and the blocks
// skipped after one that found nothing.
constexpr int kMaxSearches = 150;
// A segment not heard for this many blocks is no longer tried in the first pass.
constexpr long long kRecentBlocks = 100;
constexpr double kNearSearchSeconds = 2.0;
constexpr int kSearchPauseBlocks = 3;
// Blocks around a switch that two tracks may share without either explaining them.
constexpr int kSeamBlocks = 4;
// A track's first milliseconds may be too quiet to place it exactly.
constexpr double kStartToleranceSeconds = 0.005;

// ---- recording -----------------------------------------------------------

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int record(const char* rawPath, const char* timesPath) {
    FILE* raw = std::fopen(rawPath, "wb");
    FILE* times = std::fopen(timesPath, "w");
    if (raw == nullptr || times == nullptr) {
        std::fprintf(stderr, "cannot write %s or %s\n", rawPath, timesPath);
        return 2;
    }
    std::vector<char> buffer(1 << 14);
    long long bytes = 0;
    for (;;) {
        const ssize_t got = read(0, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        const double arrived = monotonicSeconds();
        std::fwrite(buffer.data(), 1, static_cast<size_t>(got), raw);
        bytes += got;
        std::fprintf(times, "%lld %.6f\n", bytes / 4, arrived);
    }
    std::fclose(raw);
    std::fclose(times);
    return 0;
}

// ---- inputs --------------------------------------------------------------

using Samples = std::vector<int16_t>;  // interleaved stereo

bool readRaw(const char* path, Samples* out) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    out->resize(bytes.size() / 4 * 2);
    std::memcpy(out->data(), bytes.data(), out->size() * 2);
    return true;
}

// Decodes a music file the way the show's tracks do.
bool decodeTrack(const char* path, Samples* out) {
    int status = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &status);
    if (decoder == nullptr)
        return false;
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(decoder);
    mpg123_format(decoder, kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(decoder, path) != MPG123_OK) {
        mpg123_delete(decoder);
        return false;
    }
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        size_t done = 0;
        status = mpg123_read(decoder, buffer.data(), buffer.size(), &done);
        const size_t first = out->size();
        out->resize(first + done / 2);
        std::memcpy(out->data() + first, buffer.data(), done / 2 * 2);
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT)
            break;
    }
    mpg123_delete(decoder);
    out->resize(out->size() / 2 * 2);
    return status == MPG123_DONE && !out->empty();
}

struct Arrival {
    long long frames;
    double seconds;
};

bool readTimes(const char* path, std::vector<Arrival>* out) {
    std::ifstream file(path);
    Arrival a{};
    while (file >> a.frames >> a.seconds) out->push_back(a);
    return !out->empty();
}

// One line of the show's sync log: the frame that switched to `track`.
struct Switch {
    int track = 0;
    double timeline = 0.0;  // its timeline step (the pause calls) ran by then
    double shown = 0.0;     // it was on screen (buffers swapped)
    double previous = 0.0;  // the frame before it was on screen
};

std::vector<Switch> readSwitches(const char* path) {
    std::vector<Switch> out;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        Switch s;
        if (std::sscanf(line.c_str(), "sync: track %d timeline %lf shown %lf previous %lf",
                        &s.track, &s.timeline, &s.shown, &s.previous) == 4) {
            out.push_back(s);
        }
    }
    return out;
}

// ---- the recording's clock -------------------------------------------------

// Frame n of the recording was played by the server at start + n / rate. A read
// can only arrive after its frames were played, so each read bounds the start
// from above; the tightest bound among nearby reads is taken.
class RecordingClock {
  public:
    explicit RecordingClock(std::vector<Arrival> arrivals) : arrivals_(std::move(arrivals)) {}

    double start(long long frame) const {
        double best = 1e300;
        const long long window = static_cast<long long>(kTimeWindowSeconds * kRate);
        for (const Arrival& a : arrivals_) {
            if (std::llabs(a.frames - frame) > window)
                continue;
            best = std::min(best, a.seconds - static_cast<double>(a.frames) / kRate);
        }
        return best;
    }
    double timeOf(long long frame) const {
        return start(frame) + static_cast<double>(frame) / kRate;
    }
    long long frameAt(double seconds) const {
        long long frame = 0;
        for (int i = 0; i < 3; ++i) frame = std::llround((seconds - start(frame)) * kRate);
        return frame;
    }
    // How fast the server's sample clock runs against the monotonic clock,
    // in parts per million (positive: more samples per second than the rate).
    double drift(long long frames) const {
        const long long edge = static_cast<long long>(kTimeWindowSeconds * kRate);
        if (frames <= 4 * edge)
            return 0.0;
        const double span = double(frames - 2 * edge) / kRate;
        return 1e6 * (start(edge) - start(frames - edge)) / span;
    }

  private:
    std::vector<Arrival> arrivals_;
};

// ---- matching ------------------------------------------------------------

struct Segment {
    int track;                                  // 1..3
    long long offset;                           // recording frame minus track frame
    long long firstBlock = -1, lastBlock = -1;  // blocks it explains, first pass
};

class Matcher {
  public:
    Matcher(const Samples& recording, const std::vector<Samples>& tracks)
        : rec_(recording), tracks_(tracks) {}

    long long frames() const { return static_cast<long long>(rec_.size() / 2); }
    long long trackFrames(int track) const {
        return static_cast<long long>(tracks_[track - 1].size() / 2);
    }

    // Sample c (0 left, 1 right) of segment s at recording frame n.
    int reference(const Segment& s, long long n, int c) const {
        const long long length = trackFrames(s.track);
        long long pos = (n - s.offset) % length;
        if (pos < 0)
            pos += length;
        return tracks_[s.track - 1][static_cast<size_t>(2 * pos + c)];
    }

    double recordingEnergy(long long n, int count) const {
        double e = 0.0;
        for (long long i = 2 * n; i < 2 * (n + count); ++i) e += double(rec_[i]) * rec_[i];
        return e;
    }
    double referenceEnergy(const Segment& s, long long n, int count) const {
        double e = 0.0;
        for (long long i = n; i < n + count; ++i) {
            for (int c = 0; c < 2; ++c) e += double(reference(s, i, c)) * reference(s, i, c);
        }
        return e;
    }
    bool silent(long long n, int count) const {
        for (long long i = 2 * n; i < 2 * (n + count); ++i) {
            if (std::abs(rec_[i]) > kSilentLevel)
                return false;
        }
        return true;
    }

    // Residual energy of the recording less the sum of the given segments.
    double residual(long long n, int count, const std::vector<const Segment*>& parts) const {
        long long pos[2] = {0, 0};
        for (size_t k = 0; k < parts.size() && k < 2; ++k) {
            const long long length = trackFrames(parts[k]->track);
            pos[k] = (n - parts[k]->offset) % length;
            if (pos[k] < 0)
                pos[k] += length;
        }
        double e = 0.0;
        for (long long i = n; i < n + count; ++i) {
            for (int c = 0; c < 2; ++c) {
                int v = rec_[static_cast<size_t>(2 * i + c)];
                for (size_t k = 0; k < parts.size() && k < 2; ++k) {
                    v -= tracks_[parts[k]->track - 1][static_cast<size_t>(2 * pos[k] + c)];
                }
                e += double(v) * v;
            }
            for (size_t k = 0; k < parts.size() && k < 2; ++k) {
                if (++pos[k] == trackFrames(parts[k]->track))
                    pos[k] = 0;
            }
        }
        return e;
    }
    double allowed(long long n, int count) const {
        return kMatchTolerance * recordingEnergy(n, count) +
               4.0 * kSilentLevel * kSilentLevel * count;
    }

    // Error of the block at n against track t read from position pos, given
    // up as soon as it passes the limit.
    double errorAt(long long n, int count, int t, long long pos, double limit) const {
        const Samples& ref = tracks_[t - 1];
        const long long length = trackFrames(t);
        const int16_t* r = &rec_[static_cast<size_t>(2 * n)];
        double e = 0.0;
        for (int i = 0; i < count && e <= limit; ++i) {
            long long p = pos + i;
            if (p >= length)
                p -= length;
            const int16_t* q = &ref[static_cast<size_t>(2 * p)];
            const double dl = r[2 * i] - q[0], dr = r[2 * i + 1] - q[1];
            e += dl * dl + dr * dr;
        }
        return e;
    }

    // Looks for the block at n in the tracks: first within a few seconds of
    // where the known segments put it (a break-up moves a track by little),
    // then in every position of every track.
    bool acquire(long long n, int count, const std::vector<Segment>& known, Segment* found) const {
        const double limit = allowed(n, count);
        const long long near = static_cast<long long>(kNearSearchSeconds * kRate);
        for (const Segment& s : known) {
            const long long length = trackFrames(s.track);
            long long predicted = (n - s.offset) % length;
            if (predicted < 0)
                predicted += length;
            for (long long d = -near; d <= near; ++d) {
                long long pos = (predicted + d) % length;
                if (pos < 0)
                    pos += length;
                if (errorAt(n, count, s.track, pos, limit) <= limit) {
                    *found = Segment{s.track, n - pos};
                    return true;
                }
            }
        }
        for (int t = 1; t <= static_cast<int>(tracks_.size()); ++t) {
            const long long length = trackFrames(t);
            for (long long pos = 0; pos < length; ++pos) {
                if (errorAt(n, count, t, pos, limit) <= limit) {
                    *found = Segment{t, n - pos};
                    return true;
                }
            }
        }
        return false;
    }

  private:
    const Samples& rec_;
    const std::vector<Samples>& tracks_;
};

// What explains one block: the segments heard in it (none = silence).
struct Explained {
    bool explained = false;
    std::vector<int> segments;  // indices into the segment list
};

// Only segments that may be heard at block `block` are tried: in the first
// pass those heard lately, in the second those heard in blocks nearby.
bool mayBeHeard(const Segment& s, long long block, bool firstPass) {
    if (firstPass)
        return s.lastBlock >= block - kRecentBlocks;
    return block >= s.firstBlock - kSeamBlocks && block <= s.lastBlock + kSeamBlocks;
}

Explained explainBlock(const Matcher& m, const std::vector<Segment>& segments, long long n,
                       int count, bool firstPass) {
    Explained best;
    const double limit = m.allowed(n, count);
    double bestError = m.residual(n, count, {});
    if (bestError <= limit)
        best.explained = true;  // silence (or music too quiet to tell)
    const int s = static_cast<int>(segments.size());
    const long long block = n / kBlockFrames;
    for (int a = 0; a < s; ++a) {
        if (!mayBeHeard(segments[a], block, firstPass))
            continue;
        for (int b = a; b < s; ++b) {
            if (!mayBeHeard(segments[b], block, firstPass))
                continue;
            if (b != a && segments[b].track == segments[a].track)
                continue;
            std::vector<const Segment*> parts{&segments[a]};
            if (b != a)
                parts.push_back(&segments[b]);
            const double e = m.residual(n, count, parts);
            // A segment must lower the error clearly to count as heard.
            if (e <= limit && e < 0.5 * bestError) {
                bestError = e;
                best.explained = true;
                best.segments = b != a ? std::vector<int>{a, b} : std::vector<int>{a};
            }
        }
    }
    return best;
}

bool hears(const Explained& e, const std::vector<Segment>& segments, int track) {
    for (int i : e.segments) {
        if (segments[i].track == track)
            return true;
    }
    return false;
}

struct BreakUp {
    int track;
    double at;         // recording seconds
    double seconds;    // how long the music was wrong or missing, or jumped
    const char* kind;  // "gap", "jump"
};

int check(int argc, char** argv) {
    if (argc < 9) {
        std::fprintf(stderr,
                     "usage: recording_sync check RAW TIMES LOG LATENCY_MS T1 T2 T3 [--loop]\n");
        return 2;
    }
    const bool wantLoop = argc > 9 && std::strcmp(argv[9], "--loop") == 0;
    const double latency = std::atof(argv[5]) / 1000.0;
    Samples recording;
    std::vector<Arrival> arrivals;
    if (!readRaw(argv[2], &recording) || !readTimes(argv[3], &arrivals)) {
        std::printf("FAIL: no recording\n");
        return 1;
    }
    std::vector<Samples> tracks(3);
    for (int t = 0; t < 3; ++t) {
        if (!decodeTrack(argv[6 + t], &tracks[t])) {
            std::printf("FAIL: cannot decode %s\n", argv[6 + t]);
            return 1;
        }
    }
    const std::vector<Switch> switches = readSwitches(argv[4]);
    if (switches.size() < 3 || switches[0].track != 1 || switches[1].track != 2 ||
        switches[2].track != 3) {
        std::printf("FAIL: the show's log does not name the three music switches\n");
        return 1;
    }
    const RecordingClock clock(arrivals);
    const Matcher m(recording, tracks);
    const long long blocks = m.frames() / kBlockFrames;
    std::printf("recording: %.1f s; the server's clock runs %+.0f ppm against the monotonic one\n",
                double(m.frames()) / kRate, clock.drift(m.frames()));

    // Pass 1: find the offsets at which tracks are heard. A full search costs
    // a fair part of a second, so after a failed one the next blocks wait
    // (a break-up spans several), and the number of searches is bounded.
    std::vector<Segment> segments;
    std::vector<Explained> explained(static_cast<size_t>(blocks));
    auto markHeard = [&](long long b) {
        for (int i : explained[b].segments) {
            if (segments[i].firstBlock < 0)
                segments[i].firstBlock = b;
            segments[i].lastBlock = b;
        }
    };
    int searchesLeft = kMaxSearches;
    long long nextSearch = 0;
    for (long long b = 0; b < blocks; ++b) {
        const long long n = b * kBlockFrames;
        explained[b] = explainBlock(m, segments, n, kBlockFrames, true);
        markHeard(b);
        if (explained[b].explained || m.silent(n, kBlockFrames))
            continue;
        if (b < nextSearch || searchesLeft == 0)
            continue;
        --searchesLeft;
        Segment s{};
        if (m.acquire(n, kBlockFrames, segments, &s)) {
            s.lastBlock = b;
            segments.push_back(s);
            explained[b] = explainBlock(m, segments, n, kBlockFrames, true);
            markHeard(b);
        } else {
            nextSearch = b + kSearchPauseBlocks;
        }
    }
    if (searchesLeft == 0)
        std::printf("note: gave up searching after %d offsets\n", kMaxSearches);
    // Pass 2: every block against every offset found.
    for (long long b = 0; b < blocks; ++b) {
        explained[b] = explainBlock(m, segments, b * kBlockFrames, kBlockFrames, false);
    }

    int failures = 0;
    auto fail = [&failures](const std::string& what) {
        std::printf("FAIL: %s\n", what.c_str());
        ++failures;
    };
    auto seconds = [](long long frame) { return double(frame) / kRate; };

    long long unexplained = 0;
    for (long long b = 0; b < blocks; ++b) unexplained += explained[b].explained ? 0 : 1;

    // Where each track is heard, and each offset it was heard at, in order.
    std::vector<BreakUp> breakUps;
    long long firstHeard[4] = {-1, -1, -1, -1}, lastHeard[4] = {-1, -1, -1, -1};
    for (int t = 1; t <= 3; ++t) {
        for (long long b = 0; b < blocks; ++b) {
            if (!hears(explained[b], segments, t))
                continue;
            if (firstHeard[t] < 0)
                firstHeard[t] = b;
            lastHeard[t] = b;
        }
        if (firstHeard[t] < 0) {
            fail("track " + std::to_string(t) + " is never heard");
            continue;
        }
        // Inside the span, every block must hear the track, unless the track
        // itself is silent there; a change of offset is a jump.
        int current = -1;
        long long missingFrom = -1;
        for (long long b = firstHeard[t]; b <= lastHeard[t] + 1; ++b) {
            const long long n = b * kBlockFrames;
            int heardAs = -1;
            if (b <= lastHeard[t]) {
                for (int i : explained[b].segments) {
                    if (segments[i].track == t)
                        heardAs = i;
                }
            }
            const bool quiet = current >= 0 &&
                               m.referenceEnergy(segments[current], n, kBlockFrames) <=
                                   4.0 * kSilentLevel * kSilentLevel * kBlockFrames &&
                               b <= lastHeard[t];
            if (heardAs < 0 && !quiet) {
                if (missingFrom < 0 && b <= lastHeard[t])
                    missingFrom = b;
                continue;
            }
            if (missingFrom >= 0 && b <= lastHeard[t] + 1) {
                breakUps.push_back({t, seconds(missingFrom * kBlockFrames),
                                    seconds((b - missingFrom) * kBlockFrames), "gap"});
                missingFrom = -1;
            }
            if (heardAs >= 0 && current >= 0 && heardAs != current) {
                const long long jump = segments[heardAs].offset - segments[current].offset;
                breakUps.push_back({t, seconds(n), seconds(std::llabs(jump)),
                                    jump > 0 ? "jump back (repeat or late)" : "jump ahead (skip)"});
            }
            if (heardAs >= 0)
                current = heardAs;
        }
    }
    if (failures > 0)
        return 1;

    // The best explanations of the fine step at f with and without track t,
    // from every offset found; their residuals go to *with and *without.
    using Parts = std::vector<const Segment*>;
    auto explainFine = [&](long long f, int t, Parts* withParts, Parts* withoutParts) {
        double with = 1e300, without = m.residual(f, kFineFrames, {});
        withoutParts->clear();
        const size_t count = segments.size();
        for (size_t x = 0; x < count; ++x) {
            for (size_t y = x; y < count; ++y) {
                if (y != x && segments[x].track == segments[y].track)
                    continue;
                Parts parts{&segments[x]};
                if (y != x)
                    parts.push_back(&segments[y]);
                const double e = m.residual(f, kFineFrames, parts);
                const bool hasT = segments[x].track == t || (y != x && segments[y].track == t);
                if (hasT && e < with) {
                    with = e;
                    *withParts = parts;
                } else if (!hasT && e < without) {
                    without = e;
                    *withoutParts = parts;
                }
            }
        }
        return with <= m.allowed(f, kFineFrames) && with < 0.5 * without;
    };
    // The frame in [from, from + kFineFrames] where the recording turns from
    // `before` to `after`, by the least summed error.
    auto splitPoint = [&](long long from, const Parts& before, const Parts& after) {
        long long best = from;
        double bestError = 1e300;
        for (long long g = from; g <= from + kFineFrames; ++g) {
            const double e = m.residual(from, static_cast<int>(g - from), before) +
                             m.residual(g, static_cast<int>(from + kFineFrames - g), after);
            if (e < bestError) {
                bestError = e;
                best = g;
            }
        }
        return best;
    };
    // Track t's first and last frame, searched around the blocks that hear it.
    auto onsetOf = [&](int t) {
        const long long n = firstHeard[t] * kBlockFrames;
        Parts with, without, previousWithout;
        for (long long f = std::max(0LL, n - kSeamBlocks * kBlockFrames); f < n + kBlockFrames;
             f += kFineFrames) {
            if (explainFine(f, t, &with, &without)) {
                if (f < kFineFrames)
                    return f;
                Parts unused;
                explainFine(f - kFineFrames, t, &unused, &previousWithout);
                return splitPoint(f - kFineFrames, previousWithout, with);
            }
        }
        return n;
    };
    auto endOf = [&](int t) {
        const long long n = (lastHeard[t] + 1) * kBlockFrames;
        Parts with, without, nextWithout;
        for (long long f = std::min(m.frames(), n + kSeamBlocks * kBlockFrames) - kFineFrames;
             f >= n - 2 * kBlockFrames; f -= kFineFrames) {
            if (explainFine(f, t, &with, &without)) {
                if (f + 2 * kFineFrames > m.frames())
                    return f + kFineFrames;
                Parts unused;
                explainFine(f + kFineFrames, t, &unused, &nextWithout);
                return splitPoint(f + 1, with, nextWithout);
            }
        }
        return n;
    };
    long long onset[4] = {0, 0, 0, 0};
    long long end[4] = {0, 0, 0, 0};
    long long startOffset[4] = {0, 0, 0, 0};
    for (int t = 1; t <= 3; ++t) {
        onset[t] = onsetOf(t);
        end[t] = endOf(t);
        long long& offset = startOffset[t];
        for (int i : explained[firstHeard[t]].segments) {
            if (segments[i].track == t)
                offset = segments[i].offset;
        }
        const double from = seconds(onset[t] - offset);
        std::printf(
            "track %d: heard from %.4f s to %.4f s of the recording (%.3f s), from %.1f ms "
            "into the file",
            t, seconds(onset[t]), seconds(end[t]), seconds(end[t] - onset[t]), 1000.0 * from);
        const long long pastLoop = end[t] - offset - m.trackFrames(t);
        if (pastLoop > 0) {
            std::printf("; on %.3f s past its loop point (the file is %.3f s long) at %.4f s",
                        seconds(pastLoop), seconds(m.trackFrames(t)),
                        seconds(offset + m.trackFrames(t)));
        }
        std::printf("\n");
        // Each track waits paused at its beginning for its scene.
        if (from > kStartToleranceSeconds) {
            fail("track " + std::to_string(t) + " did not start from its beginning");
        }
    }

    // Nothing may sound before the opening's track.
    for (long long n = 0; n < onset[1]; n += kFineFrames) {
        if (!m.silent(n, static_cast<int>(std::min<long long>(kFineFrames, onset[1] - n)))) {
            fail("sound at " + std::to_string(seconds(n)) +
                 " s of the recording, before the opening track");
            break;
        }
    }

    double worstOffset = 0.0;
    for (int t = 1; t <= 3; ++t) {
        const Switch& s = switches[t - 1];
        const double heard = clock.timeOf(onset[t]);
        const double offset = heard - s.shown;
        const double frame = s.shown - s.previous;
        const double bound = frame + latency;
        std::printf(
            "switch to track %d: heard %+.1f ms after the frame was shown (its timeline "
            "step %.1f ms before; frame %.1f ms; bound %.1f ms)",
            t, 1000.0 * offset, 1000.0 * (s.shown - s.timeline), 1000.0 * frame, 1000.0 * bound);
        if (t > 1) {
            std::printf("; track %d last heard %+.1f ms after it", t - 1,
                        1000.0 * (clock.timeOf(end[t - 1]) - s.shown));
        }
        std::printf("\n");
        worstOffset = std::max(worstOffset, std::fabs(offset));
        if (std::fabs(offset) > bound) {
            fail("track " + std::to_string(t) + " switched outside one frame plus the latency");
        }
        if (heard < s.timeline) {
            fail("track " + std::to_string(t) + " was heard before its frame switched it");
        }
    }

    // Break-ups: anything inside a track's span, except at the switches' own
    // seams, where the outgoing track may be cut while the new one starts.
    double longest = 0.0;
    for (const BreakUp& b : breakUps) {
        bool seam = false;
        for (int t = 2; t <= 3; ++t) {
            if (std::fabs(b.at - seconds(firstHeard[t] * kBlockFrames)) < kBreakMarginSeconds ||
                std::fabs(b.at - seconds(end[t - 1])) < kBreakMarginSeconds) {
                seam = b.track == t - 1 || b.track == t;
            }
        }
        if (seam)
            continue;
        std::printf("break-up in track %d at %.3f s of the recording: %s of %.1f ms\n", b.track,
                    b.at, b.kind, 1000.0 * b.seconds);
        longest = std::max(longest, b.seconds);
    }
    std::printf("unexplained 10-ms blocks: %lld of %lld; offsets found: %zu\n", unexplained, blocks,
                segments.size());
    std::printf("largest switch offset %.1f ms; longest break-up %.1f ms\n", 1000.0 * worstOffset,
                1000.0 * longest);
    if (longest > 0.0)
        fail("the music broke up");
    if (wantLoop) {
        bool looped = false;
        for (int t = 1; t <= 3; ++t) {
            looped = looped || end[t] - startOffset[t] > m.trackFrames(t) + kRate;
        }
        if (!looped)
            fail("no track played on a second past its loop point");
    }
    return failures > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "record") == 0)
        return record(argv[2], argv[3]);
    if (argc >= 2 && std::strcmp(argv[1], "check") == 0) {
        mpg123_init();
        return check(argc, argv);
    }
    std::fprintf(stderr, "usage: recording_sync record RAW TIMES | check ...\n");
    return 2;
}
