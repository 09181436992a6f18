#include <GL/gl.h>
#include <IL/il.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "audio/music_track.h"
#include "audio/show_music.h"
#include "capture_run_support.h"
#include "models/models.h"

namespace {

const std::string kRunSize = std::to_string(kRunWidth) + "x" + std::to_string(kRunHeight);

// A file that cannot be loaded gives an empty vector and a size of 0 x 0, so callers compare the
// size before they trust the pixels.
std::vector<unsigned char> loadPng(const std::string& path, int* width, int* height) {
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // Rows bottom first, as glReadPixels gives them.
    ilEnable(IL_ORIGIN_SET);
    // The origin is DevIL state shared by the whole process and stays set after this function
    // returns.
    ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
    std::vector<unsigned char> rgb;
    *width = *height = 0;
    if (ilLoadImage(path.c_str())) {
        *width = ilGetInteger(IL_IMAGE_WIDTH);
        *height = ilGetInteger(IL_IMAGE_HEIGHT);
        rgb.resize(static_cast<size_t>(*width) * *height * 3);
        ilCopyPixels(0, 0, 0, *width, *height, 1, IL_RGB, IL_UNSIGNED_BYTE, rgb.data());
    }
    ilDeleteImages(1, &image);
    return rgb;
}

// An empty file does not count: the caller waits for data, not just for a directory entry.
bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

}  // namespace

TEST(CaptureVideo, ShortCaptureHasTheFramesSizeRateAndSoundtrack) {
    CaptureScratch scratch;
    const ToolRun run = runCapture("--from 0 --to 3 --fps 10 --size " + kRunSize + " -o short.mp4");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(probe("short.mp4", "v", "codec_name"), "h264");
    // 3 s at 10 fps. The frames are counted by decoding them, not taken from the container's
    // header.
    EXPECT_EQ(probe("short.mp4", "v", "nb_read_frames"), "30");
    EXPECT_EQ(probe("short.mp4", "v", "width"), std::to_string(kRunWidth));
    EXPECT_EQ(probe("short.mp4", "v", "height"), std::to_string(kRunHeight));
    EXPECT_EQ(probe("short.mp4", "v", "r_frame_rate"), "10/1");
    EXPECT_EQ(probe("short.mp4", "a", "codec_name"), "aac");
    EXPECT_EQ(probe("short.mp4", "a", "sample_rate"), "44100");
    // AAC comes in blocks of 1024 samples, about 23 ms each, so the length need not be exactly 3
    // s.
    EXPECT_NEAR(std::atof(probe("short.mp4", "a", "duration").c_str()), 3.0, 0.1);
    EXPECT_NE(run.errors.find("30 frames"), std::string::npos) << run.errors;
}

TEST(CaptureVideo, SoundtrackSwitchesTracksAtTheIslandChangeFrame) {
    CaptureScratch scratch;
    const ToolRun run =
        runCapture("--from 99 --to 101 --fps 10 --size " + kRunSize + " --headless -o change.mp4");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("private Xvfb"), std::string::npos) << run.errors;
    const std::vector<short> audio = decodeAudio("change.mp4");
    // 2 s of 44100 stereo pairs are 176400 samples; 2% may be missing, which leaves 172872.
    ASSERT_GE(audio.size(), static_cast<size_t>(2 * 44100 * 2 * 0.98));
    // Video second 1 is show time 100: track 1 (220 Hz) before it, track 2
    // (880 Hz) from the frame after it, within one frame (0.1 s).
    EXPECT_NEAR(pitchOf(audio, 0.1, 0.7), kToneHertz[0], 5);
    // The window runs from 1.15 to 1.85 s: it starts after the latest allowed switch at 1.1 s and
    // ends before the clip does.
    EXPECT_NEAR(pitchOf(audio, 1.15, 0.7), kToneHertz[1], 10);
}

// The first video frame against the still at the same show time, which the
// capture draws with the same step and seed: the encoder turns rows and
// colours into H.264's 4:2:0 limited-range BT.709 and back, which costs
// about two levels on average (3 are allowed), while a frame upside down or
// with red and blue exchanged is off by far more. The island under the sun:
// its sand tells red from blue.
TEST(CaptureVideo, DecodedFrameIsTheStillAtTheSameShowTime) {
    CaptureScratch scratch;
    const std::string common = " --seed 3 --size " + kRunSize;
    ASSERT_EQ(runCapture("--still 125" + common + " -o still.png").exitCode, 0);
    // 0.05 s at 60 fps makes three frames, of which only the first is compared. Seed and size have
    // to equal the still's, or the two pictures would differ for reasons other than the encoder.
    ASSERT_EQ(runCapture("--from 125 --to 125.05 --fps 60" + common + " -o clip.mp4").exitCode, 0);
    ASSERT_EQ(std::system("ffmpeg -v error -y -i clip.mp4 -frames:v 1 -f rawvideo -pix_fmt rgb24 "
                          "frame.rgb"),
              0);
    int width = 0, height = 0;
    const std::vector<unsigned char> still = loadPng("still.png", &width, &height);
    ASSERT_EQ(width, kRunWidth);
    ASSERT_EQ(height, kRunHeight);
    std::vector<unsigned char> decoded(still.size());
    FILE* file = std::fopen("frame.rgb", "rb");
    ASSERT_NE(file, nullptr);
    const size_t read = std::fread(decoded.data(), 1, decoded.size(), file);
    std::fclose(file);
    // Fewer bytes than the still has would leave zeros at the end of decoded and spoil the mean.
    ASSERT_EQ(read, decoded.size());
    // The still's rows are bottom first, the decoded frame's top first.
    auto meanDifference = [&](bool flipped, bool swapped) {
        double sum = 0;
        for (int y = 0; y < height; ++y) {
            // Picture row y = 0 is the still's last row, 511 of 512; the flipped variant pairs it
            // with row 0 instead.
            const int row = flipped ? y : height - 1 - y;
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    // 2 - c exchanges channels 0 and 2 and leaves green where it is.
                    const int fromStill =
                        still[(static_cast<size_t>(row) * width + x) * 3 + (swapped ? 2 - c : c)];
                    sum +=
                        std::abs(fromStill - decoded[(static_cast<size_t>(y) * width + x) * 3 + c]);
                }
            }
        }
        return sum / (static_cast<double>(width) * height * 3);
    };
    // The two wrong readings serve as controls. On a nearly even or grey picture they would score
    // about as well as the right one, and a small difference would then prove nothing. With a mean
    // of 2 levels, both have to come out above 8.
    const double same = meanDifference(false, false);
    const double flipped = meanDifference(true, false);
    const double swapped = meanDifference(false, true);
    std::printf("mean difference %.2f levels; flipped %.2f, red and blue exchanged %.2f\n", same,
                flipped, swapped);
    EXPECT_LE(same, 3.0) << "the video frame is not the still";
    EXPECT_GT(flipped, 4 * same) << "the picture tells up from down too little to test";
    EXPECT_GT(swapped, 4 * same) << "the picture tells red from blue too little to test";
}

TEST(CaptureVideo, SameRangeAndSeedGiveIdenticalFrames) {
    CaptureScratch scratch;
    const std::string range = "--from 40 --to 40.5 --fps 20 --seed 7 --size " + kRunSize;
    ASSERT_EQ(runCapture(range + " -o first.mp4").exitCode, 0);
    ASSERT_EQ(runCapture(range + " -o second.mp4").exitCode, 0);
    const std::string first = frameDigests("first.mp4");
    // 0.5 s at 20 fps gives ten lines. The count also keeps two empty digests, from a failed
    // decode, from passing as equal below.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 10) << first;
    EXPECT_EQ(first, frameDigests("second.mp4"));
    // The jets run at 40 s, so another seed shows other particles.
    ASSERT_EQ(
        runCapture("--from 40 --to 40.5 --fps 20 --seed 8 --size " + kRunSize + " -o other.mp4")
            .exitCode,
        0);
    // Without this check a tool that ignored --seed would pass the comparison above.
    EXPECT_NE(first, frameDigests("other.mp4"));
}

TEST(CaptureVideo, CtrlCLeavesAPlayableFileOfWhatWasRendered) {
    CaptureScratch scratch;
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string size = "--size=" + kRunSize;
        // One process, which writes the file as it goes.
        execl(FOUNTAIN_CAPTURE_BIN, FOUNTAIN_CAPTURE_BIN, "--jobs", "1", "--from", "0", "--to",
              "60", "--fps", "30", size.c_str(), "-o", "stopped.mp4", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // ffmpeg creates the file once the first frames are in; stop soon after.
    for (int i = 0; i < 600 && !exists("stopped.mp4"); ++i) usleep(100000);
    usleep(1000000);
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    const int frames = std::atoi(probe("stopped.mp4", "v", "nb_read_frames").c_str());
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 1800);
    const double audio = std::atof(probe("stopped.mp4", "a", "duration").c_str());
    EXPECT_NEAR(audio, frames / 30.0, 1.0 / 30.0 + 0.05) << frames << " frames";
}

TEST(CaptureStill, EqualsTheDriversFrameOfTheNewSceneAtTheSceneChanges) {
    CaptureScratch scratch;
    const ToolRun run = runCapture("--still 100,190 --seed 3 --size " + kRunSize + " -o at-%t.png");
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    // The show as the tool starts it, also when this process has run a show
    // before (a repeated run): a model reads its file once only, and the
    // script and the program's state carry on from where they were.
    resetSceneModels();
    resetProgramState();
    showDirector().reset();
    g_window.width = kRunWidth;
    g_window.height = kRunHeight;
    installFixedStepClock(1.0 / 60.0);
    ASSERT_TRUE(initScene());
    std::srand(3);
    onReshape(kRunWidth, kRunHeight);
    const struct {
        const char* time;
        int scene;
    } changes[] = {{"100", 1}, {"190", 2}};
    for (const auto& [time, scene] : changes) {
        runShowUntil(std::atof(time));
        EXPECT_EQ(static_cast<int>(showState().sceneMode), scene) << time;
        std::vector<unsigned char> drawn(static_cast<size_t>(kRunWidth) * kRunHeight * 3);
        readLastFrame(kRunWidth, kRunHeight, drawn.data());
        int width = 0, height = 0;
        const std::vector<unsigned char> still =
            loadPng(std::string("at-") + time + ".png", &width, &height);
        EXPECT_EQ(width, kRunWidth) << time;
        EXPECT_EQ(height, kRunHeight) << time;
        EXPECT_TRUE(still == drawn)
            << "the still at " << time << " differs from the driver's frame";
    }
    cleanupAtExit();
    for (MusicTrack** track : {&g_musicTracks[0], &g_musicTracks[1], &g_musicTracks[2]}) {
        delete *track;
        *track = nullptr;
    }
    removeFixedStepClock();
}

// A display smaller than the frame cannot hold its window: the capture
// draws on an Xvfb of its own instead, and the still has the frame's size.
TEST(CaptureStill, DisplaySmallerThanTheFrameGetsAPrivateXvfb) {
    CaptureScratch scratch;
    ASSERT_EQ(std::system("Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>small.display "
                          "2>/dev/null & echo $! >small.pid"),
              0);
    std::string display;
    for (int i = 0; i < 300 && display.empty(); ++i) {
        usleep(100000);
        FILE* file = std::fopen("small.display", "r");
        char line[32] = {};
        if (file != nullptr && std::fgets(line, sizeof line, file) != nullptr)
            display = std::string(":") + std::to_string(std::atoi(line));
        if (file != nullptr)
            std::fclose(file);
    }
    ASSERT_FALSE(display.empty()) << "the small Xvfb did not start";
    const ToolRun run = runCapture("--still 40 --size 800x600 -o small.png", "DISPLAY=" + display);
    [[maybe_unused]] const int killed = std::system("kill $(cat small.pid)");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("drawing on a private Xvfb screen of 800x600"), std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find("(display " + display + ")"), std::string::npos) << run.errors;
    int width = 0, height = 0;
    const std::vector<unsigned char> still = loadPng("small.png", &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_GT(std::count_if(still.begin(), still.end(), [](unsigned char v) { return v > 20; }),
              static_cast<long>(still.size() / 4))
        << "the still is dark";
}

// Exit code 2 marks bad arguments; a missing ffmpeg gives 1 in the next test.
TEST(CaptureArguments, BadArgumentsExitWithTwoBeforeRendering) {
    CaptureScratch scratch;
    struct Case {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"--size 500x500", "at least 512"},
        {"--from 20 --to 10", "must come after --from"},
        {"-o /nonexistent/folder/out.mp4 --to 1", "cannot write '/nonexistent/folder/out.mp4'"},
        {"--still 5 -o /nonexistent/folder/s.png", "cannot write"},
    };
    for (const Case& c : cases) {
        // --headless would start a private Xvfb if the tool got as far as rendering.
        const ToolRun run = runCapture("--headless " + c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.arguments << ": " << run.errors;
        EXPECT_EQ(run.errors.find("Xvfb"), std::string::npos) << c.arguments << ": " << run.errors;
    }
}

// The PATH setting stands in front of this one command, so the ffmpeg calls in CaptureScratch are
// not affected.
TEST(CaptureArguments, MissingFfmpegNamesThePackage) {
    CaptureScratch scratch;
    const ToolRun run = runCapture("--to 1", "PATH=/nonexistent");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("Debian package ffmpeg"), std::string::npos) << run.errors;
}

TEST(CaptureArguments, HelpListsTheOptions) {
    const ToolRun run = runCapture("--help >help.txt");
    EXPECT_EQ(run.exitCode, 0);
    // The "--" ends grep's own options, since both patterns begin with dashes. Both have to be
    // found for a status of 0.
    EXPECT_EQ(std::system("grep -q -- '--still=T' help.txt && grep -q -- '--seed=N' help.txt"), 0);
    std::remove("help.txt");
}

TEST(CaptureWholeShow, EndsAtTheEndChangeWithTheSoundtrackInStep) {
    CaptureScratch scratch;
    const ToolRun run = runCapture("--fps 4 --size 512x512 -o whole.mp4");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The frame past 280 s ends the show inside the frame code; the file is
    // still closed properly. Whether a frame lands on 280 s itself depends
    // on rounding.
    const int frames = std::atoi(probe("whole.mp4", "v", "nb_read_frames").c_str());
    // 280 s at 4 fps are 1120 frames, plus one if a frame lands on the end.
    EXPECT_GE(frames, 1120);
    EXPECT_LE(frames, 1121);
    const double video = std::atof(probe("whole.mp4", "v", "duration").c_str());
    EXPECT_NEAR(video, frames / 4.0, 1e-3);
    EXPECT_NEAR(std::atof(probe("whole.mp4", "a", "duration").c_str()), video, 0.25);
    // Each track from its change on, to within a frame (0.25 s).
    const std::vector<short> audio = decodeAudio("whole.mp4");
    // Each window is 0.2 s long. Those beside a change stay clear of it by more than the sound may
    // be off: 99.7 ends at 99.9, and 100.3 begins later than one frame after 100. The one at 50 s
    // lies far beyond the first track's 2 s, so it also shows that the track repeats.
    struct Window {
        double from;
        int hertz;
    } windows[] = {
        {0.3, kToneHertz[0]},   {50.0, kToneHertz[0]},  {99.7, kToneHertz[0]},
        {100.3, kToneHertz[1]}, {189.7, kToneHertz[1]}, {190.3, kToneHertz[2]},
        {279.6, kToneHertz[2]},
    };
    // The allowance grows with the pitch: 11.6 Hz at 220 and 57.8 Hz at 1760. One crossing more or
    // less in 0.2 s already moves the result by 2.5 Hz.
    for (const Window& w : windows)
        EXPECT_NEAR(pitchOf(audio, w.from, 0.2), w.hertz, w.hertz * 0.03 + 5)
            << "at " << w.from << " s";
}
