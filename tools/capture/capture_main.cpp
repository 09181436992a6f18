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
// frame is read back after its swap (readLastFrame), which is checked to
// work on the display before anything is captured.
#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilut.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    Soundtrack soundtrack;
    ProgressBar* progress = nullptr;
    CaptureOptions options;
    long long framesWritten = 0;
    bool active = false;
} s_video;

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
        runShowUntil(t);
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
bool finishVideo() {
    if (!s_video.active)
        return true;
    s_video.active = false;
    const double shown = static_cast<double>(s_video.framesWritten) / s_video.options.fps;
    s_video.progress->finish(s_video.framesWritten, g_frameTiming.showTime);
    const bool written = s_video.encoder.finish();
    if (written) {
        std::fprintf(stderr,
                     "%s: wrote %s: %lld frames at %s, %.6g fps, %.3f s from show time %.3f s\n",
                     kProgram, s_video.options.output.c_str(), s_video.framesWritten,
                     sizeText(s_video.options.width, s_video.options.height).c_str(),
                     s_video.options.fps, shown, s_video.options.from);
    } else {
        std::fprintf(stderr, "%s: ffmpeg did not finish %s (see its message above)\n", kProgram,
                     s_video.options.output.c_str());
    }
    return written;
}

void finishVideoAtExit() {
    if (!finishVideo()) {
        std::fflush(stderr);
        s_display.stop();
        _exit(kExitFailure);
    }
}

int writeVideo(const CaptureOptions& o, const std::string& ffmpeg) {
    const long long total = captureFrameCount(o);
    const double step = 1.0 / o.fps;
    VideoSettings settings;
    settings.output = o.output;
    settings.width = o.width;
    settings.height = o.height;
    settings.fps = o.fps;
    signal(SIGPIPE, SIG_IGN);
    std::string error;
    if (!s_video.encoder.start(ffmpeg, settings, &error))
        fail(kExitFailure, error);
    ProgressBar progress(total);
    s_video.progress = &progress;
    s_video.options = o;
    s_video.active = true;
    std::atexit(finishVideoAtExit);
    installStopHandler();

    std::vector<unsigned char> rgb(static_cast<size_t>(o.width) * o.height * 3);
    bool broken = false;
    runShowUntil(o.from);
    progress.start();  // the fast-forward is not part of the rate
    for (long long frame = 0; frame < total; ++frame) {
        if (frame > 0)
            runFixedStepFrame();
        glutMainLoopEvent();
        readLastFrame(o.width, o.height, rgb.data());
        std::vector<int16_t> audio;
        const int64_t samples =
            samplesBeforeFrame(frame + 1, o.fps) - samplesBeforeFrame(frame, o.fps);
        s_video.soundtrack.appendFrame(playingTracks(), g_frameTiming.showTime, step, samples,
                                       &audio);
        s_video.encoder.writeAudio(std::move(audio));
        if (!s_video.encoder.writeFrame(rgb.data())) {
            broken = true;
            break;
        }
        s_video.framesWritten = frame + 1;
        progress.update(s_video.framesWritten, g_frameTiming.showTime);
        if (s_stopRequested)
            break;
    }
    const bool written = finishVideo();
    if (!written || broken)
        return kExitFailure;
    if (s_stopRequested) {
        std::fprintf(stderr, "%s: stopped by the user; %s holds the frames made so far\n", kProgram,
                     o.output.c_str());
        return kExitInterrupted;
    }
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
    // Where the user started it, whatever folder the data turns out to be in.
    std::error_code ignored;
    o.output = std::filesystem::absolute(o.output, ignored).string();
    const bool video = o.stills.empty();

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
