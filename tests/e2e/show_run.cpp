// The whole show on the fixed-step clock, from start-up to the end of the
// script, for runs under the sanitizers and valgrind: the same window, start-up
// and frame code as the show, but frames far from the moments below are only
// timed (clock, frame timing, timeline and jets), not drawn, so the run takes
// minutes instead of the show's 287 seconds of drawing.
//
//   show_run [--draw SECONDS] [--step SECONDS] [--frames DIR]
//
// Frames are drawn from SECONDS before to SECONDS after every scene change
// (the gate opening, 100, 190 and 280 s of show time) and the garden's slow
// motion with its motion blur (81 s), so each scene is drawn at its start and
// at its end. The timeline ends the program with exit(0), as
// in the show; notices are echoed to stderr and do not wait for a click.
// With --frames, a frame shortly after each of these moments is written as PNG.
#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilut.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "app/show_window.h"
#include "platform/platform.h"

namespace {

// Show times drawn around: the gate opening, the slow motion, the changes to
// the island and the mirror sphere, the end.
constexpr double kDrawnMoments[] = {0.0, 81.0, 100.0, 190.0, 280.0};
constexpr int kDrawnMomentCount = sizeof kDrawnMoments / sizeof kDrawnMoments[0];
// The script ends at 280 s; a run that goes far past it has lost its way.
constexpr double kGiveUpShowSeconds = 300.0;

struct Options {
    double drawSeconds = 2.0;
    double stepSeconds = 1.0 / 60;
    std::string framesDir;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--draw") == 0 && hasValue) {
            options.drawSeconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--step") == 0 && hasValue) {
            options.stepSeconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
            options.framesDir = argv[++i];
        } else {
            return false;
        }
    }
    return options.drawSeconds >= 0 && options.stepSeconds > 0;
}

// Show time of the coming frame; before the gate opens, counted from the
// moment it will open, so that the last frames of the gate are drawn too.
double showSecondsNow() {
    if (g_showStartTime != -0.1)
        return g_showTime;
    return g_currentTime - kStartGateSeconds;
}

// Index of the drawn moment within drawSeconds of now, or -1.
int nearMoment(double drawSeconds) {
    const double now = showSecondsNow();
    for (int i = 0; i < kDrawnMomentCount; ++i) {
        if (now >= kDrawnMoments[i] - drawSeconds && now <= kDrawnMoments[i] + drawSeconds)
            return i;
    }
    return -1;
}

// The GL driver and the libraries it brought in are unloaded again when the
// display closes at exit, before the leak check runs; a leak report then
// names no module and cannot be told apart or suppressed. Holding one more
// reference to every loaded library keeps them mapped until the process ends.
int pinLibrary(struct dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// Says where the show stood when the program ended: the end of the script
// exits at 280 s of show time, any other exit earlier.
void reportExit() {
    std::fprintf(stderr, "show_run: exit at show time %.3f s\n", showSecondsNow());
}

}  // namespace

int main(int argc, char** argv) {
    // Before our options are read, so that GLUT's own are out of argv;
    // openShowWindow then finds GLUT started.
    glutInit(&argc, argv);
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: show_run [--draw SECONDS] [--step SECONDS] [--frames DIR]\n");
        return 2;
    }
    openShowWindow(showWindowRequest());

    ilInit();
    ilutRenderer(ILUT_OPENGL);
    // showNotice has already echoed the notice to stderr; nobody is there to
    // click a box away.
    setNoticeRecorder([](const std::string&, const std::string&) {});
    installFixedStepClock(options.stepSeconds);
    std::atexit(reportExit);
    std::atexit(cleanupAtExit);
    if (!initScene()) {
        std::fprintf(stderr, "show_run: a required OpenGL extension is missing\n");
        return 0;
    }
    onReshape(kWindowWidth, kWindowHeight);
    dl_iterate_phdr(pinLibrary, nullptr);

    int drawn = 0;
    int skipped = 0;
    int lastSaved = -1;
    // The timeline's end of the show calls exit(0) inside one of these frames.
    while (showSecondsNow() < kGiveUpShowSeconds) {
        const int moment = nearMoment(options.drawSeconds);
        if (moment < 0) {
            skipFixedStepFrame();
            ++skipped;
            continue;
        }
        runFixedStepFrame();
        ++drawn;
        if (!options.framesDir.empty() && moment != lastSaved &&
            showSecondsNow() >= kDrawnMoments[moment] + 0.9 * options.drawSeconds) {
            lastSaved = moment;
            saveFramePng(options.framesDir + "/moment" + std::to_string(moment) + ".png");
        }
        if (drawn % 60 == 0) {
            std::fprintf(stderr, "show_run: %d frames drawn, %d timed only, show time %.2f s\n",
                         drawn, skipped, showSecondsNow());
        }
    }
    std::fprintf(stderr, "show_run: the show did not end by %.0f s of show time\n",
                 kGiveUpShowSeconds);
    return 1;
}
