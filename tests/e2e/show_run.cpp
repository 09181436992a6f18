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
// A run that dies of a fault says first at what show time.
#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilut.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <csignal>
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
    if (g_frameTiming.showStartTime != -0.1)
        return g_frameTiming.showTime;
    return g_frameTiming.currentTime - kStartGateSeconds;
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

struct FaultSignal {
    int number;
    const char* name;
    struct sigaction previous;
};
FaultSignal s_faults[] = {{SIGSEGV, "SIGSEGV", {}},
                          {SIGBUS, "SIGBUS", {}},
                          {SIGFPE, "SIGFPE", {}},
                          {SIGILL, "SIGILL", {}},
                          {SIGABRT, "SIGABRT", {}}};

// Appends text to line at *length; for the signal handler, which may not
// call printf.
void appendText(char* line, size_t size, size_t* length, const char* text) {
    while (*text != '\0' && *length + 1 < size) line[(*length)++] = *text++;
}

void appendMilliseconds(char* line, size_t size, size_t* length, double seconds) {
    long long milliseconds = static_cast<long long>(seconds * 1000.0 + (seconds < 0 ? -0.5 : 0.5));
    if (milliseconds < 0) {
        appendText(line, size, length, "-");
        milliseconds = -milliseconds;
    }
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + milliseconds % 10);
        milliseconds /= 10;
    } while (milliseconds > 0 || count < 4);
    for (int i = count - 1; i >= 0; --i) {
        const char digit[2] = {digits[i], '\0'};
        appendText(line, size, length, digit);
        if (i == 3)
            appendText(line, size, length, ".");
    }
}

// Writes the show time a fault came at, then lets the handler that was there
// before (a sanitizer's, or the default action) take the signal as it came.
void reportFault(int number, siginfo_t* info, void*) {
    for (FaultSignal& fault : s_faults) {
        if (fault.number != number)
            continue;
        char line[128];
        size_t length = 0;
        appendText(line, sizeof line, &length, "show_run: ");
        appendText(line, sizeof line, &length, fault.name);
        appendText(line, sizeof line, &length, " at show time ");
        const double showSeconds = showSecondsNow();
        appendMilliseconds(line, sizeof line, &length, showSeconds);
        appendText(line, sizeof line, &length,
                   showSeconds < 0 ? " s (before the gate opens)\n" : " s\n");
        if (write(STDERR_FILENO, line, length) < 0) {
            // Nothing more can be said.
        }
        sigaction(number, &fault.previous, nullptr);
        // A fault returns to the instruction that raised it, which faults
        // again; a signal that was sent is sent again.
        if (info == nullptr || info->si_code <= 0)
            raise(number);
        return;
    }
}

void reportFaultsWithShowTime() {
    for (FaultSignal& fault : s_faults) {
        struct sigaction action {};
        action.sa_sigaction = reportFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(fault.number, &action, &fault.previous);
    }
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
    reportFaultsWithShowTime();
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
