// The capture in pieces: --jobs in child processes, --piece and --join (by
// hand and through GNU parallel), checked against one process with ffmpeg's
// framemd5, and the faults: a piece that dies, pieces that do not fit, Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture_run_support.h"

namespace {

const std::string kSize = " --size " + std::to_string(kRunWidth) + "x" + std::to_string(kRunHeight);

// framemd5 of one kind of stream ("v" or "a"), without its header.
std::string digests(const std::string& file, const std::string& stream) {
    return commandOutput("ffmpeg -hide_banner -loglevel error -i '" + file + "' -map 0:" + stream +
                         " -f framemd5 - | grep -v '^#'");
}

long lines(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Frames that differ between two framemd5 listings, as "n: a | b" lines.
std::string differences(const std::string& a, const std::string& b) {
    std::istringstream one(a), two(b);
    std::string x, y, text;
    int n = 0;
    while (std::getline(one, x) && std::getline(two, y)) {
        if (x != y)
            text += std::to_string(n) + ": " + x + " | " + y + "\n";
        ++n;
    }
    return text;
}

// The children (pieces) of a process.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                     "/children");
    pid_t pid = 0;
    while (in >> pid) children.push_back(pid);
    return children;
}

std::string programOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::string word;
    std::getline(in, word, '\0');
    return word;
}

}  // namespace

// A short range across the blur's end and the island's scene change, at a low
// rate: four pieces, one of them starting in the blur, draw the frames and
// make the sound of one process, byte for byte.
TEST(CaptureJobs, FourJobsRenderTheFramesAndSoundOfOneLossless) {
    CaptureScratch scratch;
    const std::string range = "--from 88 --to 102 --fps 10 --seed 5 --lossless" + kSize;
    const ToolRun one = runCapture(range + " --jobs 1 -o one.mkv");
    ASSERT_EQ(one.exitCode, 0) << one.errors;
    const ToolRun four = runCapture(range + " --jobs 4 -o four.mkv");
    ASSERT_EQ(four.exitCode, 0) << four.errors;
    EXPECT_NE(four.errors.find("in 4 pieces"), std::string::npos) << four.errors;
    EXPECT_NE(four.errors.find("4 jobs"), std::string::npos) << "one progress line for all";
    EXPECT_EQ(probe("four.mkv", "v", "codec_name"), "ffv1");
    EXPECT_EQ(probe("four.mkv", "a", "codec_name"), "flac");
    const std::string video = digests("one.mkv", "v");
    EXPECT_EQ(lines(video), 140);
    EXPECT_EQ(differences(video, digests("four.mkv", "v")), "");
    const std::string audio = digests("one.mkv", "a");
    EXPECT_GT(lines(audio), 100);
    EXPECT_EQ(audio, digests("four.mkv", "a"));
    // No piece or list is left behind.
    EXPECT_EQ(commandOutput("ls -A | grep -c fountain-capture-pieces"), "0\n");
}

// The H.264 file of pieces: every frame at its time, the frame rate, and the
// soundtrack (the same samples encoded once, so the same AAC as one process).
TEST(CaptureJobs, ThreeJobsMakeAnMp4WithTheFramesTimesAndSoundOfOne) {
    CaptureScratch scratch;
    const std::string range = "--from 98 --to 101 --fps 20 --seed 5" + kSize;
    ASSERT_EQ(runCapture(range + " --jobs 1 -o one.mp4").exitCode, 0);
    const ToolRun three = runCapture(range + " --jobs 3 -o three.mp4");
    ASSERT_EQ(three.exitCode, 0) << three.errors;
    EXPECT_EQ(probe("three.mp4", "v", "nb_read_frames"), "60");
    EXPECT_EQ(probe("three.mp4", "v", "r_frame_rate"), "20/1");
    EXPECT_EQ(probe("three.mp4", "v", "avg_frame_rate"), "20/1");
    const std::string times = commandOutput(
        "ffprobe -v error -select_streams v -show_entries frame=pts_time "
        "-of default=noprint_wrappers=1:nokey=1 three.mp4");
    std::istringstream list(times);
    std::vector<double> pts;
    for (std::string line; std::getline(list, line);) {
        double t = 0;
        if (std::sscanf(line.c_str(), "%lf", &t) == 1)
            pts.push_back(t);
    }
    ASSERT_EQ(pts.size(), 60u) << times;
    std::sort(pts.begin(), pts.end());
    for (size_t k = 0; k < pts.size(); ++k) EXPECT_NEAR(pts[k], k / 20.0, 1e-4) << k;
    // Each piece starts with a key frame.
    const std::string keys = commandOutput(
        "ffprobe -v error -select_streams v -show_entries packet=pts_time,flags -of csv=p=0 "
        "three.mp4 | grep K");
    for (const char* at : {"0.000000", "1.000000", "2.000000"})
        EXPECT_NE(keys.find(at), std::string::npos) << at << " " << keys;
    EXPECT_EQ(digests("one.mp4", "a"), digests("three.mp4", "a"));
    EXPECT_NEAR(std::atof(probe("three.mp4", "a", "duration").c_str()), 3.0, 0.05);
}

// The recipe of the README for several machines, run here: GNU parallel runs
// the pieces, --join joins them into what one process makes.
TEST(CaptureJobs, PiecesRunByGnuParallelJoinIntoTheFramesOfOneProcess) {
    if (system("command -v parallel >/dev/null") != 0)
        GTEST_SKIP() << "GNU parallel (Debian package parallel) is not installed";
    CaptureScratch scratch;
    const std::string range = "--from 99 --to 101 --fps 10 --lossless" + kSize;
    ASSERT_EQ(runCapture(range + " --jobs 1 -o one.mkv").exitCode, 0);
    const std::string recipe = "parallel --will-cite --halt now,fail=1 " FOUNTAIN_CAPTURE_BIN " " +
                               range + " --piece {}/3 -o part-{}.mov ::: 1 2 3 2>parallel.txt";
    ASSERT_EQ(system(recipe.c_str()), 0) << commandOutput("cat parallel.txt");
    const ToolRun joined = runCapture("--join -o joined.mkv part-3.mov part-1.mov part-2.mov");
    ASSERT_EQ(joined.exitCode, 0) << joined.errors;
    EXPECT_NE(joined.errors.find("joined from 3 pieces"), std::string::npos) << joined.errors;
    EXPECT_EQ(differences(digests("one.mkv", "v"), digests("joined.mkv", "v")), "");
    EXPECT_EQ(digests("one.mkv", "a"), digests("joined.mkv", "a"));
}

TEST(CaptureJobs, JoinRefusesPiecesThatDoNotFit) {
    CaptureScratch scratch;
    const std::string range = "--from 40 --to 41 --fps 10" + kSize;
    ASSERT_EQ(runCapture(range + " --piece 1/2 -o a.mov").exitCode, 0);
    ASSERT_EQ(runCapture(range + " --piece 2/2 -o b.mov").exitCode, 0);
    ASSERT_EQ(
        runCapture("--from 40 --to 41 --fps 10 --size 512x512 --piece 2/2 -o small.mov").exitCode,
        0);
    ASSERT_EQ(
        runCapture("--from 40 --to 41 --fps 20" + kSize + " --piece 2/2 -o fast.mov").exitCode, 0);
    ASSERT_EQ(runCapture(range + " --jobs 1 -o plain.mp4").exitCode, 0);
    struct Case {
        std::string pieces;
        std::string says;
    } cases[] = {
        {"a.mov", "piece 2 of 2 is missing"},
        {"a.mov a.mov b.mov", "piece 1/2 is given twice"},
        {"a.mov small.mov", "different captures: size 512x512 and 640x512"},
        {"a.mov fast.mov", "different captures: rate 20 fps and 10 fps"},
        {"a.mov b.mov plain.mp4", "is not a piece of fountain-capture"},
        {"a.mov missing.mov", "cannot read the piece"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runCapture("--join -o out.mp4 " + c.pieces);
        EXPECT_EQ(run.exitCode, 1) << c.pieces;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.pieces << ": " << run.errors;
        EXPECT_FALSE(exists("out.mp4")) << c.pieces;
    }
    // A piece cut short (its last frames lost) does not join either.
    ASSERT_EQ(system("ffmpeg -v error -y -i b.mov -map 0:v -c copy -frames:v 3 first.mov && "
                     "ffmpeg -v error -y -i first.mov -i b.mov -map 0:v -map 1:a -c copy "
                     "-map_metadata 1 -movflags use_metadata_tags -f mov cut.mov"),
              0);
    const ToolRun cut = runCapture("--join -o out.mp4 a.mov cut.mov");
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.errors.find("holds 3 of its 5 frames: it is incomplete"), std::string::npos)
        << cut.errors;
    const ToolRun fits = runCapture("--join -o out.mp4 b.mov a.mov");
    EXPECT_EQ(fits.exitCode, 0) << fits.errors;
    EXPECT_EQ(probe("out.mp4", "v", "nb_read_frames"), "10");
}

// A piece whose process is killed fails the capture: the message names the
// piece and its range, the other pieces are stopped, and no video is left.
TEST(CaptureJobs, AKilledPieceFailsTheCaptureNamingIt) {
    CaptureScratch scratch;
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string size = std::to_string(kRunWidth) + "x" + std::to_string(kRunHeight);
        if (freopen("killed.txt", "w", stderr) == nullptr)
            _exit(126);
        execl(FOUNTAIN_CAPTURE_BIN, FOUNTAIN_CAPTURE_BIN, "--jobs", "2", "--from", "20", "--to",
              "80", "--fps", "30", "--size", size.c_str(), "-o", "killed.mp4",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // The pieces are the capture's children that run the capture itself.
    pid_t victim = 0;
    for (int i = 0; i < 300 && victim == 0; ++i) {
        usleep(100000);
        const std::vector<pid_t> children = childrenOf(pid);
        if (children.size() == 2 && programOf(children[1]) == FOUNTAIN_CAPTURE_BIN)
            victim = children[1];
    }
    ASSERT_NE(victim, 0) << "the pieces did not start";
    usleep(2000000);
    kill(victim, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string said = commandOutput("cat killed.txt");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    // Two jobs run eight pieces of 7.5 s, two at a time.
    EXPECT_NE(said.find("piece 2/8 (frames 225-449, show 27.5-34.967 s) was ended by signal 9"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("the other pieces were stopped; no video was written"), std::string::npos)
        << said;
    EXPECT_FALSE(exists("killed.mp4"));
    EXPECT_EQ(commandOutput("ls -A | grep -c fountain-capture-pieces"), "0\n");
    EXPECT_TRUE(childrenOf(pid).empty());
}

// Ctrl-C stops every piece and leaves a playable file of the frames made
// from the range's start on, with its sound.
TEST(CaptureJobs, CtrlCStopsAllPiecesAndLeavesWhatWasMade) {
    CaptureScratch scratch;
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string size = std::to_string(kRunWidth) + "x" + std::to_string(kRunHeight);
        if (freopen("stopped.txt", "w", stderr) == nullptr)
            _exit(126);
        execl(FOUNTAIN_CAPTURE_BIN, FOUNTAIN_CAPTURE_BIN, "--jobs", "2", "--from", "20", "--to",
              "80", "--fps", "30", "--size", size.c_str(), "-o", "stopped.mp4",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Stop once the first piece holds frames (the encoder gives its first
    // ones only after a second or so of them).
    auto firstPieceSize = [] {
        return std::atol(
            commandOutput("stat -c %s .fountain-capture-pieces-*/piece-1.mov.partial 2>/dev/null")
                .c_str());
    };
    for (int i = 0; i < 1200 && firstPieceSize() < 200000; ++i) usleep(100000);
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string said = commandOutput("cat stopped.txt");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130) << said;
    EXPECT_NE(said.find("stopped by the user"), std::string::npos) << said;
    const int frames = std::atoi(probe("stopped.mp4", "v", "nb_read_frames").c_str());
    EXPECT_GT(frames, 0) << said;
    EXPECT_LT(frames, 1800);
    const double audio = std::atof(probe("stopped.mp4", "a", "duration").c_str());
    EXPECT_NEAR(audio, frames / 30.0, 1.0 / 30.0 + 0.05) << frames << " frames";
    EXPECT_EQ(commandOutput("ls -A | grep -c fountain-capture-pieces"), "0\n");
}

// Without pixel buffer objects the frames are read back at once, and are the
// same frames.
TEST(CaptureVideo, WithoutPixelBuffersTheFramesAreTheSame) {
    CaptureScratch scratch;
    const std::string range = "--from 125 --to 125.5 --fps 10 --lossless --jobs 1" + kSize;
    const ToolRun with = runCapture(range + " -o with.mkv");
    ASSERT_EQ(with.exitCode, 0) << with.errors;
    EXPECT_EQ(with.errors.find("no pixel buffer objects"), std::string::npos) << with.errors;
    const ToolRun without = runCapture(range + " -o without.mkv",
                                       "MESA_EXTENSION_OVERRIDE=-GL_ARB_pixel_buffer_object");
    ASSERT_EQ(without.exitCode, 0) << without.errors;
    EXPECT_NE(without.errors.find("no pixel buffer objects"), std::string::npos) << without.errors;
    EXPECT_EQ(lines(digests("with.mkv", "v")), 5);
    EXPECT_EQ(digests("with.mkv", "v"), digests("without.mkv", "v"));
}

// --still=3.0333333 at 30 fps is the frame of 3.033 s, in a file named so.
TEST(CaptureStill, IsTheNearestFrameAndNamedForItsTime) {
    CaptureScratch scratch;
    const ToolRun still = runCapture("--still=3.0333333 --fps 30" + kSize + " -o at-%t.png");
    ASSERT_EQ(still.exitCode, 0) << still.errors;
    ASSERT_TRUE(exists("at-3.033.png")) << still.errors;
    ASSERT_EQ(runCapture("--from 3 --to 3.1 --fps 30 --lossless --jobs 1" + kSize + " -o near.mkv")
                  .exitCode,
              0);
    const std::string frames = commandOutput(
        "ffmpeg -v error -i near.mkv -map 0:v -f framemd5 -pix_fmt rgb24 - | grep -v '^#' | cut "
        "-d, -f6");
    const std::string picture = commandOutput(
        "ffmpeg -v error -i at-3.033.png -f framemd5 -pix_fmt rgb24 - | grep -v '^#' | cut -d, "
        "-f6");
    std::istringstream list(frames);
    std::vector<std::string> digestsOfFrames;
    for (std::string line; std::getline(list, line);) digestsOfFrames.push_back(line);
    ASSERT_EQ(digestsOfFrames.size(), 3u) << frames;
    EXPECT_NE(digestsOfFrames[1], digestsOfFrames[2]) << "the frames must tell 3.033 from 3.067";
    EXPECT_EQ(picture, digestsOfFrames[1] + "\n") << "the still is not the frame of 3.033 s";
}
