// Music tracks played through SDL's disk driver: what each device writes to
// its file is what a listener would hear.
#include "audio/music_track.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/image_fixtures.h"
#include "support/mp3_fixtures.h"

namespace {

// Samples are interleaved 16-bit pairs. The frame helpers below write the 2 out, so they have to
// change along with this constant.
constexpr size_t kChannels = 2;
constexpr size_t kDeviceBufferFrames = 1024;

// A capture is often read while the device is still writing it, so a partial frame at the end is
// dropped: 4098 bytes give 1024 frames. A file that does not exist yet reads as empty, which lets
// callers poll from the start.
std::vector<int16_t> readCapture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frames = bytes.size() / (2 * kChannels);
    std::vector<int16_t> samples(frames * kChannels);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

size_t frameCount(const std::string& path) {
    return readCapture(path).size() / kChannels;
}

// Waits (polling) until the capture holds at least `frames` frames. The
// generous limit only keeps a broken build from hanging the suite.
bool waitForFrames(const std::string& path, size_t frames) {
    // 3000 sleeps of 10 ms allow at least 30 seconds before giving up.
    for (int i = 0; i < 3000; ++i) {
        if (frameCount(path) >= frames)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool silentFrame(const std::vector<int16_t>& s, size_t frame) {
    return s[frame * 2] == 0 && s[frame * 2 + 1] == 0;
}

bool sameFrame(const std::vector<int16_t>& a, size_t i, const std::vector<int16_t>& b, size_t j) {
    return a[i * 2] == b[j * 2] && a[i * 2 + 1] == b[j * 2 + 1];
}

// How a capture reads against the decoded file: music frames must continue
// the file exactly (wrapping at its end), anything else must be silence.
struct Reading {
    // Stays false until a capture has been read to its end, so every early return that does not
    // set it reports a mismatch.
    bool consistent = false;
    size_t musicFrames = 0;
    size_t silentFramesAfterMusicStarted = 0;
};

// Skips leading silence, finds where in the reference the music begins, then walks both together.
// On a mismatch the counts cover only the frames before it.
Reading readAgainst(const std::vector<int16_t>& capture, const std::vector<int16_t>& reference,
                    size_t fromFrame = 0) {
    Reading reading;
    const size_t frames = capture.size() / 2;
    const size_t length = reference.size() / 2;
    size_t first = fromFrame;
    while (first < frames && silentFrame(capture, first)) ++first;
    if (first == frames) {
        // A capture with no sound at all counts as consistent with zero music frames. Tests that
        // expect music must therefore check musicFrames as well.
        reading.consistent = true;
        return reading;
    }
    // Where in the file the first music frame comes from: the position whose
    // next 64 frames match.
    const size_t probe = std::min<size_t>(64, frames - first);
    // The value length means "not found", since real positions run from 0 to length - 1. It also
    // keeps the search going until the first match.
    size_t position = length;
    for (size_t j = 0; j < length && position == length; ++j) {
        bool match = true;
        for (size_t i = 0; i < probe && match; ++i) {
            // The compared stretch may run over the end of a looping file: with length 100, j = 90
            // and i = 20 the reference frame is 10.
            match = sameFrame(capture, first + i, reference, (j + i) % length);
        }
        if (match)
            position = j;
    }
    if (position == length)
        return reading;
    for (size_t i = first; i < frames; ++i) {
        // Music is tested before silence because the file may hold zero frames of its own, which
        // must advance the position. Inserted silence leaves the position alone, so after a pause
        // the music has to resume at the very frame where it stopped.
        if (sameFrame(capture, i, reference, position)) {
            position = (position + 1) % length;
            ++reading.musicFrames;
        } else if (silentFrame(capture, i)) {
            ++reading.silentFramesAfterMusicStarted;
        } else {
            return reading;
        }
    }
    reading.consistent = true;
    return reading;
}

// Also true when the capture ends before fromFrame, so wait for enough frames first if the silence
// itself has to be proven.
bool allSilentFrom(const std::vector<int16_t>& capture, size_t fromFrame) {
    for (size_t i = fromFrame; i < capture.size() / 2; ++i) {
        if (!silentFrame(capture, i))
            return false;
    }
    return true;
}

class MusicTrackTest : public testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        // Each file has its own pair of tones, different on the left and right, so swapped
        // channels or another track's music cannot pass as a match.
        writeToneMp3("Data/Music/a.mp3", 1.0, 440.0, 660.0);
        writeToneMp3("Data/Music/b.mp3", 1.0, 523.0, 784.0);
        writeToneMp3("Data/Music/short.mp3", 0.3, 300.0, 450.0);
    }
    void TearDown() override {
        // Destroys the tracks while the scratch directory that holds their captures still exists.
        tracks_.clear();
        unsetenv("SDL_DISKAUDIOFILE");
    }

    // Opens a track whose device writes to its own capture file.
    MusicTrack* open(const std::string& file, const std::string& capture) {
        const std::string capturePath = scratch_.path() + "/" + capture;
        // SDL reads this variable when it opens a device, so it must be set just before the track
        // is constructed. A later call redirects only the devices opened after it.
        setenv("SDL_DISKAUDIOFILE", capturePath.c_str(), 1);
        tracks_.push_back(std::make_unique<MusicTrack>(file.c_str()));
        // tracks_ owns the track. The pointer stays valid when the vector grows, because only the
        // unique_ptr moves and not the object.
        return tracks_.back().get();
    }
    std::string capturePath(const std::string& capture) const {
        return scratch_.path() + "/" + capture;
    }

    ScratchDataDir scratch_;
    std::vector<std::unique_ptr<MusicTrack>> tracks_;
};

}  // namespace

TEST_F(MusicTrackTest, PausedTracksAreSilentAndAnUnpausedOneCarriesItsMusic) {
    const auto musicA = decodeMp3("Data/Music/a.mp3");
    const auto musicB = decodeMp3("Data/Music/b.mp3");
    MusicTrack* a = open("Data/Music/a.mp3", "a.raw");
    MusicTrack* b = open("Data/Music/b.mp3", "b.raw");
    for (MusicTrack* track : {a, b}) {
        track->play();
        track->togglePause();
        EXPECT_TRUE(track->isPaused());
    }
    // Whatever the device was writing when the pause came may still be music.
    const size_t pausedFromA = frameCount(capturePath("a.raw")) + kDeviceBufferFrames;
    const size_t pausedFromB = frameCount(capturePath("b.raw")) + kDeviceBufferFrames;
    // Four more buffers give the silence check of track a something to read; without them it could
    // pass on an empty range.
    ASSERT_TRUE(waitForFrames(capturePath("a.raw"), pausedFromA + 4 * kDeviceBufferFrames));
    EXPECT_TRUE(allSilentFrom(readCapture(capturePath("a.raw")), pausedFromA));
    EXPECT_TRUE(allSilentFrom(readCapture(capturePath("b.raw")), pausedFromB));

    a->togglePause();
    EXPECT_FALSE(a->isPaused());
    const size_t playingFrom = frameCount(capturePath("a.raw"));
    // Six buffers are awaited but only four must be music, which leaves room for buffers that were
    // already filled with silence when the pause ended.
    ASSERT_TRUE(waitForFrames(capturePath("a.raw"), playingFrom + 6 * kDeviceBufferFrames));

    const Reading readingA = readAgainst(readCapture(capturePath("a.raw")), musicA);
    EXPECT_TRUE(readingA.consistent) << "track a wrote something that is not its music";
    EXPECT_GE(readingA.musicFrames, 4 * kDeviceBufferFrames);
    // Track b must still be silent after a resumed, so the pause belongs to each track and not to
    // the audio output as a whole.
    EXPECT_TRUE(allSilentFrom(readCapture(capturePath("b.raw")), pausedFromB));
    EXPECT_TRUE(readAgainst(readCapture(capturePath("b.raw")), musicB).consistent);
}

TEST_F(MusicTrackTest, TwoTogglesLeaveATrackAsItWasAndResumeWhereItStopped) {
    const auto music = decodeMp3("Data/Music/a.mp3");
    MusicTrack* track = open("Data/Music/a.mp3", "a.raw");
    const std::string capture = capturePath("a.raw");
    track->play();
    // Each pass first brings the track into the wanted state, then toggles twice. The second pass
    // leaves it paused, which is why the single toggle after the loop makes it play.
    for (bool startPaused : {false, true}) {
        if (startPaused != track->isPaused())
            track->togglePause();
        track->togglePause();
        track->togglePause();
        EXPECT_EQ(track->isPaused(), startPaused);
    }
    // Playing, then paused for a while, then playing again.
    track->togglePause();
    ASSERT_FALSE(track->isPaused());
    ASSERT_TRUE(waitForFrames(capture, frameCount(capture) + 4 * kDeviceBufferFrames));
    track->togglePause();
    ASSERT_TRUE(waitForFrames(capture, frameCount(capture) + 4 * kDeviceBufferFrames));
    track->togglePause();
    ASSERT_TRUE(waitForFrames(capture, frameCount(capture) + 4 * kDeviceBufferFrames));

    const Reading reading = readAgainst(readCapture(capture), music);
    EXPECT_TRUE(reading.consistent) << "after the pause the music must go on where it stopped";
    // About four buffers of silence and eight of music were awaited. The lower limits allow for
    // buffers that straddle a toggle.
    EXPECT_GE(reading.silentFramesAfterMusicStarted, 2 * kDeviceBufferFrames);
    EXPECT_GE(reading.musicFrames, 6 * kDeviceBufferFrames);
}

TEST_F(MusicTrackTest, AShortFileLoopsWithoutAGap) {
    const auto music = decodeMp3("Data/Music/short.mp3");
    const size_t length = music.size() / 2;
    // With an empty or tiny decode the limits below, all multiples of length, would prove nothing.
    ASSERT_GT(length, 10000u);
    MusicTrack* track = open("Data/Music/short.mp3", "short.raw");
    track->play();
    const std::string capture = capturePath("short.raw");
    ASSERT_TRUE(waitForFrames(capture, 4 * length));
    track->update();

    const Reading reading = readAgainst(readCapture(capture), music);
    EXPECT_TRUE(reading.consistent);
    // Three file lengths of unbroken music contain at least two restarts, wherever in the file the
    // capture begins.
    EXPECT_GE(reading.musicFrames, 3 * length) << "the file must have started over several times";
    EXPECT_EQ(reading.silentFramesAfterMusicStarted, 0u) << "the loop must not leave a gap";
}

TEST_F(MusicTrackTest, WithoutAnyOutputDeviceTheTracksPlaySilentlyAfterOneNotice) {
    // A driver that cannot start stands for a machine without a sound card.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Capturing starts before the first track opens and ends after the second, so a notice
    // repeated for each track would show up as a second line.
    testing::internal::CaptureStderr();
    MusicTrack* first = open("Data/Music/a.mp3", "unused.raw");
    MusicTrack* second = open("Data/Music/b.mp3", "unused.raw");
    const std::string said = testing::internal::GetCapturedStderr();
    for (MusicTrack* track : {first, second}) {
        track->play();
        // The pause state must still follow the calls when no device is there to act on it.
        EXPECT_FALSE(track->isPaused());
        track->togglePause();
        EXPECT_TRUE(track->isPaused());
    }
    size_t lines = 0;
    for (char c : said) lines += c == '\n';
    EXPECT_EQ(lines, 1u) << said;
    EXPECT_NE(said.find("plays silently"), std::string::npos) << said;
}

TEST_F(MusicTrackTest, AMissingOrUndecodableSecondTrackEndsTheProgramAfterTheFirstOpened) {
    // This style runs the test binary again for each child instead of only forking, which matters
    // because audio devices bring threads. The child repeats SetUp and this test up to its own
    // death statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        // The inner scope closes the stream, so the text is on disk before a track tries to open
        // it.
        std::ofstream text("Data/Music/notes.mp3");
        text << "these are not the notes you are looking for\n";
    }
    // The messages are regular expressions, hence the escaped parentheses and a pattern in place
    // of the error number.
    struct Case {
        const char* second;
        const char* message;
    } cases[] = {
        {"Data/Music/Ostravel - Drift.mp3", "FMOD error! \\([0-9]+\\) File access error"},
        {"Data/Music/notes.mp3", "FMOD error! \\([0-9]+\\) The file holds no MPEG audio"},
    };
    for (const Case& c : cases) {
        // Exit code 255 is what exit(-1) leaves in the low eight bits. The pattern wants "first
        // track open" ahead of the error, so a failure on the first track does not pass.
        EXPECT_EXIT(
            {
                // The message goes to standard output; the death test reads stderr.
                std::fflush(stdout);
                dup2(2, 1);
                MusicTrack first("Data/Music/a.mp3");
                std::fprintf(stderr, "first track open\n");
                MusicTrack second(c.second);
                std::fprintf(stderr, "second track open\n");
            },
            testing::ExitedWithCode(255), std::string("first track open.*") + c.message)
            << c.second;
    }
}
