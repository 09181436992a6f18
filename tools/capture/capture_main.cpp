// fountain-capture: runs the show's real frame code on a fixed-step clock and
// writes what it draws to a video with its soundtrack, or to PNG stills.
//
// The frames are drawn into an ordinary GLUT window with the show's display
// mode, so that the show's frame code runs as it does in the show: it draws
// into the window's framebuffer and swaps it, and where the driver cannot
// carry a fast path the plain drawing needs what only the window has (the
// accumulation buffer for the motion blur; without framebuffer objects, the
// back buffer the cube-map views are drawn in and copied from). The window
// sits at (0, 0) of a screen that holds it whole: the user's display when it
// is large enough, else a private Xvfb of the frame's size. Each finished
// frame is read back from the back buffer after its swap, which is checked
// to work on the display before anything is captured: through a ring of pixel
// buffer objects, mapped a frame later and handed to the encoder's own
// thread, or where the driver has none at once (FrameReadback).
//
// A video runs in this process, or with --jobs in pieces in child processes
// (runJobs), each of which is this program with --piece K/N; --join joins
// piece files (joinPieces).
#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilut.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/build_info.h"
#include "app/data_folder.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "app/show_window.h"
#include "audio/music_track.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/child_process.h"
#include "tools/capture/frame_readback.h"
#include "tools/capture/jobs.h"
#include "tools/capture/join.h"
#include "tools/capture/pieces.h"
#include "tools/capture/private_display.h"
#include "tools/capture/progress_bar.h"
#include "tools/capture/soundtrack.h"
#include "tools/capture/video_encoder.h"

namespace {

constexpr const char* kProgram = "fountain-capture";
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

volatile sig_atomic_t s_stopRequested = 0;

PrivateDisplay s_display;

// The running video, reachable from the exit handler: the show's end change
// ends the process with exit(0) from inside the frame code.
struct VideoRun {
    VideoEncoder encoder;
    FrameReadback readback;
    Soundtrack soundtrack;
    ProgressBar* progress = nullptr;
    CaptureOptions options;
    long long framesWritten = 0;
    bool active = false;
    std::string writing;  // the file ffmpeg writes: a piece's partial name
    std::chrono::steady_clock::time_point reported;
} s_video;

// Seconds of frames a piece draws before its first one at least, as --from does.
constexpr double kPieceLeadSeconds = 1.0;
constexpr double kReportInterval = 0.2;  // seconds between a piece's progress reports

std::string partialPieceName(const std::string& output) {
    return output + ".partial";
}

// A child of --jobs tells its parent how far it is.
void reportFrames(bool last) {
    if (s_video.options.reportFd < 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!last && std::chrono::duration<double>(now - s_video.reported).count() < kReportInterval)
        return;
    s_video.reported = now;
    const std::string line = "frames " + std::to_string(s_video.framesWritten) + "\n";
    writeAll(s_video.options.reportFd, line.data(), line.size());
}

[[noreturn]] void fail(int code, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    std::exit(code);
}

void onStopSignal(int) {
    s_stopRequested = 1;
}

void installStopHandler() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    // A second Ctrl-C ends the capture at once; ffmpeg still closes the file,
    // as its pipes reach their end.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void stopDisplayAtExit() {
    s_display.stop();
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

void openDisplay(const CaptureOptions& o) {
    const std::string size = sizeText(o.width, o.height);
    if (!o.headless && currentDisplayHolds(o.width, o.height))
        return;
    std::string error;
    if (!s_display.start(o.width, o.height, &error))
        fail(kExitFailure, error);
    std::atexit(stopDisplayAtExit);
    std::fprintf(stderr, "%s: drawing on a private Xvfb screen of %s (display %s)\n", kProgram,
                 size.c_str(), s_display.name().c_str());
}

// The show's display mode in a window of exactly the capture size, mapped, so
// that its front buffer can be read.
void openWindow(const CaptureOptions& o) {
    WindowRequest window;
    window.title = kProgram;
    window.width = o.width;
    window.height = o.height;
    // The capture drives onDisplay itself.
    window.waitUntilMapped = true;
    const OpenedWindow opened = openShowWindow(window);
    if (opened.width != o.width || opened.height != o.height)
        fail(kExitFailure, "the display did not give a " + sizeText(o.width, o.height) +
                               " window (got " + sizeText(opened.width, opened.height) +
                               "); try --headless");
    if (!backBufferKeepsSwappedFrame(o.width, o.height))
        fail(kExitFailure,
             "this display's OpenGL driver does not keep the swapped frame "
             "readable; try --headless");
}

// Start-up as the show does it, on the fixed-step clock.
void startShow(const CaptureOptions& o) {
    // The capture must never play the music aloud while it races through it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ilInit();
    ilutRenderer(ILUT_OPENGL);
    installFixedStepClock(1.0 / o.fps);
    std::atexit(cleanupAtExit);
    if (!initScene())
        fail(kExitFailure,
             "the OpenGL driver lacks GL_ARB_texture_cube_map or GL_EXT_stencil_wrap");
    // The jets seeded themselves from the calendar time; a capture repeats.
    std::srand(o.seed);
    onReshape(o.width, o.height);
}

// The tracks the script has un-paused in this frame, as the viewer hears them.
PlayingTracks playingTracks() {
    const MusicTrack* tracks[kSoundtrackTracks] = {g_musicTracks[0], g_musicTracks[1],
                                                   g_musicTracks[2]};
    PlayingTracks playing;
    for (int i = 0; i < kSoundtrackTracks; ++i)
        playing.track[i] = tracks[i] != nullptr && !tracks[i]->isPaused();
    return playing;
}

int writeStills(const CaptureOptions& o) {
    const bool several = o.stills.size() > 1;
    for (double t : o.stills) {
        // The frame at t, which parsing made a frame's time: the first frame
        // past half a frame before it.
        runShowUntil(t - 0.5 / o.fps);
        const std::string name = stillFileName(o.output, t, several);
        if (!saveFramePng(name))
            fail(kExitFailure, "cannot write the still '" + name + "'");
        std::fprintf(stderr, "%s: wrote %s (show time %.3f s)\n", kProgram, name.c_str(),
                     g_frameTiming.showTime);
    }
    return 0;
}

// Closes the video; called at the end of the range, on Ctrl-C and, through
// atexit, when the show's end change ends the process.
bool finishVideo(bool complete) {
    if (!s_video.active)
        return true;
    s_video.active = false;
    const CaptureOptions& o = s_video.options;
    s_video.readback.flush(s_video.encoder);
    if (o.reportFd < 0)
        s_video.progress->finish(s_video.framesWritten, g_frameTiming.showTime);
    const bool written = s_video.encoder.finish();
    s_video.readback.stop();
    reportFrames(true);
    const double shown = static_cast<double>(s_video.framesWritten) / o.fps;
    if (!written) {
        std::fprintf(stderr, "%s: ffmpeg did not finish %s (see its message above)\n", kProgram,
                     s_video.writing.c_str());
        if (o.piece != 0)
            unlink(s_video.writing.c_str());
        return false;
    }
    if (o.piece != 0) {
        // A piece takes its name only when it holds all its frames.
        if (complete && rename(s_video.writing.c_str(), o.output.c_str()) != 0) {
            std::fprintf(stderr, "%s: cannot name the piece '%s': %s\n", kProgram, o.output.c_str(),
                         std::strerror(errno));
            return false;
        }
        const PieceTag tag = pieceTagFor(o);
        std::fprintf(stderr, "%s: wrote %s: %lld frames of %s\n", kProgram,
                     complete ? o.output.c_str() : s_video.writing.c_str(), s_video.framesWritten,
                     describePiece(tag).c_str());
        return true;
    }
    std::fprintf(stderr,
                 "%s: wrote %s: %lld frames at %s, %.6g fps, %.3f s from show time %.3f s\n",
                 kProgram, o.output.c_str(), s_video.framesWritten,
                 sizeText(o.width, o.height).c_str(), o.fps, shown, o.from);
    return true;
}

void finishVideoAtExit() {
    // The end change ended the show: the range is complete.
    if (!finishVideo(true)) {
        std::fflush(stderr);
        s_display.stop();
        _exit(kExitFailure);
    }
}

// Frames of the range are numbered from 0 at --from. A piece that starts at
// frame `first` gets the show there as one process has it: the show skipped
// to where it must draw (pieceDrawLead), drawn from there, and the soundtrack
// taken along every frame from the range's start, so that its samples are
// the ones one process makes. Returns with frame `first` drawn.
void bringShowToFrame(const CaptureOptions& o, long long first, std::vector<int16_t>* scratch,
                      const std::function<void(long long, std::vector<int16_t>*)>& listen) {
    if (first == 0) {
        runShowUntil(o.from);
        return;
    }
    const long long lead =
        pieceDrawLead(first, o.from, o.fps, kPieceLeadSeconds, motionBlurSpans(o.fps));
    const long long drawFrom = first - lead;
    if (drawFrom <= 0) {
        // It would draw from before where one process starts: do as it does.
        runShowUntil(o.from);
    } else {
        // Frame 0 itself skipped: the show comes to it without drawing.
        runShowUntil(o.from, -2.0 * showLengthSeconds());
    }
    for (long long frame = 0; frame < first; ++frame) {
        if (frame > 0) {
            if (frame < drawFrom)
                skipFixedStepFrame();
            else
                runFixedStepFrame();
        }
        scratch->clear();
        listen(frame, scratch);
    }
    runFixedStepFrame();
}

int writeVideo(const CaptureOptions& o, const std::string& ffmpeg) {
    const long long total = captureFrameCount(o);
    const PieceRange range =
        o.piece != 0 ? pieceRange(total, o.piece, o.pieces) : PieceRange{0, total};
    const double step = 1.0 / o.fps;
    const bool pixelBuffers = driverHasPixelBuffers();
    if (!pixelBuffers)
        std::fprintf(
            stderr, "%s: the driver has no pixel buffer objects; each frame is read back at once\n",
            kProgram);
    // Room for the frames the encoder holds back, the one it writes, the one
    // waiting to be mapped and the one being read.
    const int slots = static_cast<int>(std::ceil(o.fps * 0.25)) + 3;
    s_video.readback.start(o.width, o.height, std::max(slots, 5), pixelBuffers);
    VideoSettings settings;
    settings.width = o.width;
    settings.height = o.height;
    settings.fps = o.fps;
    settings.pixelFormat = s_video.readback.pixelFormat();
    settings.lossless = o.lossless;
    settings.piece = o.piece != 0;
    settings.output = settings.piece ? partialPieceName(o.output) : o.output;
    if (settings.piece)
        settings.metadata.push_back({kPieceTagKey, formatPieceTag(pieceTagFor(o))});
    s_video.writing = settings.output;
    signal(SIGPIPE, SIG_IGN);
    std::string error;
    if (!s_video.encoder.start(ffmpeg, settings, &error))
        fail(kExitFailure, error);
    ProgressBar progress(range.count);
    s_video.progress = &progress;
    s_video.options = o;
    s_video.active = true;
    std::atexit(finishVideoAtExit);
    installStopHandler();

    auto listen = [&](long long frame, std::vector<int16_t>* audio) {
        const int64_t samples =
            samplesBeforeFrame(frame + 1, o.fps) - samplesBeforeFrame(frame, o.fps);
        s_video.soundtrack.appendFrame(playingTracks(), g_frameTiming.showTime, step, samples,
                                       audio);
    };
    std::vector<int16_t> scratch;
    bringShowToFrame(o, range.first, &scratch, listen);
    progress.start();  // the fast-forward is not part of the rate
    bool broken = false;
    for (long long k = 0; k < range.count; ++k) {
        if (k > 0)
            runFixedStepFrame();
        glutMainLoopEvent();
        std::vector<int16_t> audio;
        listen(range.first + k, &audio);
        s_video.encoder.writeAudio(std::move(audio));
        if (!s_video.readback.readFrame(s_video.encoder)) {
            broken = true;
            break;
        }
        s_video.framesWritten = k + 1;
        if (o.reportFd >= 0)
            reportFrames(false);
        else
            progress.update(s_video.framesWritten, g_frameTiming.showTime);
        if (s_stopRequested)
            break;
    }
    const bool complete = !broken && !s_stopRequested;
    const bool written = finishVideo(complete);
    if (!written || broken)
        return kExitFailure;
    if (s_stopRequested) {
        std::fprintf(stderr, "%s: stopped by the user; %s holds the frames made so far\n", kProgram,
                     s_video.writing.c_str());
        return kExitInterrupted;
    }
    return 0;
}

int joinFiles(const CaptureOptions& o) {
    const std::string ffmpeg = findProgram("ffmpeg");
    const std::string ffprobe = findProgram("ffprobe");
    if (ffmpeg.empty() || ffprobe.empty())
        fail(kExitFailure,
             "the ffmpeg and ffprobe programs were not found; install the Debian package "
             "ffmpeg (apt-get install ffmpeg)");
    std::vector<std::string> inputs;
    std::error_code ignored;
    for (const std::string& input : o.joinInputs)
        inputs.push_back(std::filesystem::absolute(input, ignored).string());
    const JoinResult joined =
        joinPieces(ffmpeg, ffprobe, inputs, o.outputGiven ? o.output : "", false);
    if (!joined.joined)
        fail(kExitFailure, joined.error);
    std::fprintf(stderr,
                 "%s: wrote %s: %lld frames at %dx%d, %.6g fps, from show time %.3f s, "
                 "joined from %d pieces\n",
                 kProgram, joined.output.c_str(), joined.frames, joined.tag.width,
                 joined.tag.height, joined.tag.fps, joined.tag.from, joined.tag.pieces);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const ParseResult parsed = parseCaptureOptions(argc, argv);
    if (parsed.status == ParseStatus::kHelp) {
        std::fputs(captureUsage().c_str(), stdout);
        return 0;
    }
    if (parsed.status == ParseStatus::kVersion) {
        std::fputs(versionText(kProgram).c_str(), stdout);
        return 0;
    }
    if (parsed.status == ParseStatus::kError) {
        printUsageError(kProgram, parsed.message);
        return kExitUsage;
    }
    CaptureOptions o = parsed.options;
    if (o.join)
        return joinFiles(o);
    // Where the user started it, whatever folder the data turns out to be in.
    std::error_code ignored;
    o.output = std::filesystem::absolute(o.output, ignored).string();
    const bool video = o.stills.empty();
    if (video && o.piece == 0 && !o.jobsGiven) {
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        o.jobs = defaultJobs(static_cast<int>(cores > 0 ? cores : 1), captureFrameCount(o), o.fps,
                             static_cast<long long>(o.width) * o.height, availableMemory());
    }
    const bool jobs = video && o.piece == 0 && o.jobs > 1;

    std::string ffmpeg;
    if (video) {
        ffmpeg = findProgram("ffmpeg");
        if (ffmpeg.empty())
            fail(kExitFailure,
                 "the ffmpeg program was not found; install the Debian package "
                 "ffmpeg (apt-get install ffmpeg)");
    }
    std::vector<std::string> outputs;
    if (video)
        outputs.push_back(o.output);
    for (double t : o.stills) outputs.push_back(stillFileName(o.output, t, o.stills.size() > 1));
    for (const std::string& output : outputs) {
        const std::string problem = checkOutputWritable(output);
        if (!problem.empty())
            fail(kExitUsage, problem);
    }
    if (!enterDataFolder(kProgram))
        return kExitFailure;
    if (jobs) {
        const std::string ffprobe = findProgram("ffprobe");
        if (ffprobe.empty())
            fail(kExitFailure,
                 "the ffprobe program was not found; install the Debian package ffmpeg "
                 "(apt-get install ffmpeg)");
        installStopHandler();
        signal(SIGPIPE, SIG_IGN);
        return runJobs(o, ffmpeg, ffprobe, &s_stopRequested);
    }
    if (video) {
        std::string error;
        if (!s_video.soundtrack.load(&error))
            fail(kExitFailure, error);
    }

    openDisplay(o);
    openWindow(o);
    startShow(o);
    return video ? writeVideo(o, ffmpeg) : writeStills(o);
}
