#include "tools/capture/soundtrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/capture/progress_bar.h"

// The changes lie at 0, 100, 190 and 280 seconds, and the comparison is strict: a time exactly on
// a change still gives the previous track, so 100.0 gives 1 and 100.0001 gives 2.
TEST(SoundtrackSchedule, EachChangeTakesEffectPastItsTime) {
    struct Case {
        double showTime;
        int track;
    } cases[] = {
        {0.0, 0},   {1e-9, 1},  {50.0, 1},   {100.0, 1}, {100.0001, 2},
        {150.0, 2}, {190.0, 2}, {190.01, 3}, {280.0, 3}, {280.001, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(trackHeardAt(c.showTime), c.track) << c.showTime;
}

// The start depends on the frame grid of the time asked about. From 100 s plus 2.5 steps, going
// back whole steps reaches 1.5 and then 0.5; one more would fall before 100 s, so 0.5 is the
// start.
TEST(SoundtrackSchedule, TrackStartIsTheFirstFramePastTheChange) {
    const double step = 1.0 / 60.0;
    struct Case {
        double showTime;
        double start;
    } cases[] = {
        {100.0 + 0.5 * step, 100.0 + 0.5 * step},  // this frame switched
        {100.0 + 2.5 * step, 100.0 + 0.5 * step},
        {99.0, step},  // the opening is the second show frame
        {190.0 + 10 * step + 1e-7, 190.0 + 1e-7},
        {0.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(trackStartTime(c.showTime, step), c.start, 1e-6) << c.showTime;
}

TEST(SoundtrackSchedule, SampleCountsAddUpToTheVideoLength) {
    for (double fps : {10.0, 24.0, 29.97, 60.0, 144.0}) {
        // The show rarely holds a whole number of frames at odd rates: 280 * 29.97 is 8391.6,
        // rounded to 8392. The total is therefore compared with frames / fps below, not with 280
        // seconds.
        const int64_t frames = static_cast<int64_t>(std::llround(280 * fps));
        int64_t total = 0;
        for (int64_t k = 0; k < frames; ++k) {
            // Taking differences of a running total makes the sum telescope, so the rounding of
            // single frames cannot pile up.
            const int64_t count = samplesBeforeFrame(k + 1, fps) - samplesBeforeFrame(k, fps);
            // No frame may get less than the whole part of its share. ASSERT leaves the test at
            // the first bad frame instead of reporting thousands.
            ASSERT_GE(count, static_cast<int64_t>(kSoundtrackRate / fps)) << fps;
            total += count;
        }
        // Within one sample of frames / fps seconds: no drift over the show.
        EXPECT_NEAR(static_cast<double>(total), frames / fps * kSoundtrackRate, 1.0) << fps;
    }
}

namespace {

// A mono ramp MP3 would be lossy; instead each fixture track is a tone of its
// own pitch, made by ffmpeg, and recognised by its zero crossings.
std::string makeToneMp3(const std::string& folder, int hertz, double seconds) {
    const std::string path = folder + "/tone" + std::to_string(hertz) + ".mp3";
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -y -f lavfi -i sine=frequency=" +
        std::to_string(hertz) + ":sample_rate=44100:duration=" + std::to_string(seconds) +
        " -ac 2 -c:a libmp3lame -b:a 192k '" + path + "'";
    // An empty path reports that ffmpeg failed; callers must check it before loading.
    return std::system(command.c_str()) == 0 ? path : "";
}

// Reads the left channel only, and needs first + frames to lie within the buffer. A tone crosses
// zero twice per cycle: 440 crossings in half a second are 220 cycles, hence 440 Hz.
double pitchOf(const std::vector<int16_t>& stereo, size_t first, size_t frames) {
    int crossings = 0;
    for (size_t i = first + 1; i < first + frames; ++i) {
        // Zero counts as positive, so a sample of exactly zero on the way through adds no second
        // crossing.
        const int16_t a = stereo[(i - 1) * 2], b = stereo[i * 2];
        if ((a < 0) != (b < 0))
            ++crossings;
    }
    return crossings / 2.0 / (static_cast<double>(frames) / kSoundtrackRate);
}

}  // namespace

TEST(Soundtrack, DecodesLoopsAndSwitchesAtTheChangeFrame) {
    // Must be a writable array, since mkdtemp replaces the X's in place.
    char folder[] = "/tmp/capture_tones_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string low = makeToneMp3(folder, 440, 1.5);
    const std::string high = makeToneMp3(folder, 1760, 3.0);
    ASSERT_FALSE(low.empty());
    ASSERT_FALSE(high.empty());
    DecodedTrack one, two;
    std::string error;
    ASSERT_TRUE(one.load(low, &error)) << error;
    ASSERT_TRUE(two.load(high, &error)) << error;
    // MP3 coding pads a track, so its length is only required to be within 0.05 s.
    EXPECT_NEAR(one.length(), 1.5 * kSoundtrackRate, 0.05 * kSoundtrackRate);

    Soundtrack soundtrack;
    soundtrack.setTrack(1, one);
    soundtrack.setTrack(2, two);
    // Ten frames a second from show time 98: two seconds of track 1 (looping
    // past its 1.5 s), then track 2 from the frame past 100 s.
    const double fps = 10.0, step = 0.1;
    std::vector<int16_t> audio;
    for (int k = 0; k < 40; ++k) {
        // The extra microsecond puts frame 20 just past 100 s despite rounding; exactly on the
        // change it would still belong to track 1.
        const double showTime = 98.0 + k * step + 1e-6;
        const int64_t count = samplesBeforeFrame(k + 1, fps) - samplesBeforeFrame(k, fps);
        soundtrack.appendFrame(scheduledTracks(showTime), showTime, step, count, &audio);
    }
    // 40 frames at 10 per second make 4 seconds, with two values per sample frame.
    ASSERT_EQ(audio.size(), static_cast<size_t>(4 * kSoundtrackRate * 2));
    const size_t second = kSoundtrackRate;
    EXPECT_NEAR(pitchOf(audio, 0, second / 2), 440, 10);
    // This window runs from 1.25 s to 1.75 s of the recording, at a different place in the loop
    // from the first.
    EXPECT_NEAR(pitchOf(audio, second + second / 4, second / 2), 440, 10);
    // Frame 20 (show time 100.000001) is the island change, not one earlier.
    EXPECT_NEAR(pitchOf(audio, 2 * second - second / 2, second / 2 - 200), 440, 10);
    // Starts 200 samples after the change, as the window before it ends 200 samples early, to keep
    // the seam out of both. A switch one video frame early would fill about a fifth of that
    // earlier window with 1760 Hz and raise its pitch by some 250 Hz, far beyond the tolerance.
    EXPECT_NEAR(pitchOf(audio, 2 * second + 200, second / 2), 1760, 20);
    EXPECT_NEAR(pitchOf(audio, 3 * second, second / 2), 1760, 20);

    DecodedTrack missing;
    EXPECT_FALSE(missing.load(std::string(folder) + "/none.mp3", &error));
    EXPECT_NE(error.find("none.mp3"), std::string::npos) << error;
    std::remove(low.c_str());
    std::remove(high.c_str());
    // rmdir removes only an empty folder, so both tones have to go first.
    rmdir(folder);
}

TEST(Soundtrack, PausedTracksGoOnWhereTheyStoodAndPlayingTracksMix) {
    // Track 1 counts up 1, 2, 3 ... per sample frame, track 2 is a constant 1000.
    std::vector<int16_t> ramp, level;
    // The counter is int16_t because a braced list does not accept a narrowing int variable.
    for (int16_t i = 1; i <= 100; ++i) ramp.insert(ramp.end(), {i, i});
    for (int i = 0; i < 100; ++i) level.insert(level.end(), {1000, 1000});
    Soundtrack soundtrack;
    soundtrack.setTrack(1, DecodedTrack::fromSamples(ramp));
    soundtrack.setTrack(2, DecodedTrack::fromSamples(level));
    PlayingTracks one, two, both;
    // The flags count from 0 while setTrack counts from 1: track[0] belongs to track 1.
    one.track[0] = true;
    two.track[1] = true;
    both.track[0] = both.track[1] = true;
    std::vector<int16_t> audio;
    soundtrack.appendFrame(one, 1e-6, 0.1, 3, &audio);  // the opening frame: from the start
    soundtrack.appendFrame(two, 0.1, 0.1, 2, &audio);   // track 1 paused
    soundtrack.appendFrame(both, 0.2, 0.1, 2, &audio);  // track 1 resumes at its 4th sample
    // With nothing playing, the frame still appends its sample as silence, which keeps sound and
    // picture equally long.
    soundtrack.appendFrame(PlayingTracks{}, 0.3, 0.1, 1, &audio);
    // Even indices are the left channel; 3 + 2 + 2 + 1 appended sample frames end at index 14. The
    // mix is a plain sum: 4 + 1000, then 5 + 1000.
    const std::vector<int16_t> left = {audio[0], audio[2],  audio[4],  audio[6],
                                       audio[8], audio[10], audio[12], audio[14]};
    EXPECT_EQ(left, (std::vector<int16_t>{1, 2, 3, 1000, 1000, 1004, 1005, 0}));
}

TEST(ProgressLine, ShowsFramesShowTimeRateAndTimeLeft) {
    const std::string line = progressLine(300, 1200, 15.0, 30.0);
    EXPECT_NE(line.find("25%"), std::string::npos) << line;
    EXPECT_NE(line.find("frame  300/1200"), std::string::npos) << line;
    EXPECT_NE(line.find("show  15.00 s"), std::string::npos) << line;
    EXPECT_NE(line.find("30.0 fps"), std::string::npos) << line;
    EXPECT_NE(line.find("left 00:30"), std::string::npos) << line;
}

// A capture in pieces has one line for all of them: the frames of every
// piece, and the jobs instead of a show time.
TEST(ProgressLine, OfPiecesCountsAllFramesAndNamesTheJobs) {
    const std::string line = progressLine(4200, 16801, 0.0, 45.0, kDefaultLineColumns, 4);
    EXPECT_NE(line.find("frame  4200/16801   4 jobs   45.0 fps  left 04:40"), std::string::npos)
        << line;
    EXPECT_EQ(line.find("show"), std::string::npos) << line;
    EXPECT_LE(static_cast<int>(line.size()), kDefaultLineColumns) << line;
}

// As the width shrinks, the bar narrows and then disappears, next the labels go, and at last the
// text is cut off. 16801 is 280 * 60 plus one frame.
TEST(ProgressLine, FitsTheColumnsItIsGiven) {
    // The whole show at 60 fps, the widest numbers the capture prints.
    struct Case {
        int columns;
        const char* holds;  // what must still be there
        int bar;            // columns of the bar between its brackets; 0: no bar
    } cases[] = {
        {200, "frame 16801/16801  show 280.00 s", 24},
        {kDefaultLineColumns, "frame 16801/16801  show 280.00 s   60.0 fps  left 00:00", 15},
        {70, "frame 16801/16801  show 280.00 s   60.0 fps  left 00:00", 6},
        {62, "frame 16801/16801  show 280.00 s   60.0 fps  left 00:00", 0},
        {40, "100% 16801/16801 280.00s 60.0fps 00:00", 0},
        {20, "100% 16801/16801 28", 0},
    };
    for (const Case& c : cases) {
        const std::string line = progressLine(16801, 16801, 280.0, 60.0, c.columns);
        EXPECT_LE(static_cast<int>(line.size()), c.columns) << line;
        EXPECT_NE(line.find(c.holds), std::string::npos) << c.columns << ": " << line;
        const size_t close = line.find("] ");
        if (c.bar == 0) {
            EXPECT_NE(line.front(), '[') << line;
        } else {
            ASSERT_EQ(line.front(), '[') << line;
            // The opening bracket is at index 0, so a bar of 24 columns puts the closing one at
            // 25.
            EXPECT_EQ(static_cast<int>(close) - 1, c.bar) << line;
        }
    }
}

// The bar keeps its width from the first frame to the last, the rate known
// or not yet.
TEST(ProgressLine, KeepsItsLengthAsTheCountGrows) {
    const std::string first = progressLine(1, 16800, 0.02, 0.0);
    EXPECT_NE(first.find("frame     1/16800"), std::string::npos) << first;
    EXPECT_NE(first.find("--.- fps  left --:--"), std::string::npos) << first;
    const size_t bar = first.find("] ");
    for (long long done : {9LL, 10LL, 999LL, 1000LL, 16799LL, 16800LL}) {
        for (double rate : {0.0, 7.5, 60.0, 240.0}) {
            const std::string line = progressLine(done, 16800, done / 60.0, rate);
            EXPECT_EQ(line.size(), first.size()) << line;
            EXPECT_EQ(line.find("] "), bar) << line;
        }
    }
}

// No rate, and so no time left, until two seconds of frames are measured,
// except on the last line.
TEST(ProgressLine, TheRateWaitsForTwoSecondsOfFrames) {
    struct Case {
        long long frames;
        double elapsed;
        bool last;
        double rate;
    } cases[] = {
        {0, 5.0, false, 0.0},      {10, 0.0, false, 0.0},  {10, 1.9, false, 0.0},
        {10, 1.9, true, 10 / 1.9}, {60, 2.0, false, 30.0}, {3000, 100.0, false, 30.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(progressRate(c.frames, c.elapsed, c.last), c.rate)
            << c.frames << " frames in " << c.elapsed << " s";
    }
}

TEST(ProgressLine, WithoutATerminalTheDefaultWidthIsUsed) {
    // -1 is no valid file descriptor, so there is no terminal whose width could be asked.
    EXPECT_EQ(progressColumns(-1), kDefaultLineColumns);
}
