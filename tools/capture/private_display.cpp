#include "tools/capture/private_display.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/capture/child_process.h"

namespace {

constexpr int kStartTimeoutMs = 15000;

}  // namespace

bool currentDisplayHolds(int width, int height) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return false;
    Display* display = XOpenDisplay(name);
    if (display == nullptr) return false;
    const int screen = DefaultScreen(display);
    const bool holds = DisplayWidth(display, screen) >= width && DisplayHeight(display, screen) >= height;
    // NOTE: the connection stays open. Xvfb refuses a new client now and then
    // when one has just closed, and GLUT connects right after this.
    if (!holds) XCloseDisplay(display);
    return holds;
}

bool PrivateDisplay::start(int width, int height, std::string* error) {
    const std::string program = findProgram("Xvfb");
    if (program.empty()) {
        *error = "there is no display and the Xvfb program was not found; install the Debian "
                 "package xvfb (apt-get install xvfb)";
        return false;
    }
    int numberPipe[2];
    if (pipe2(numberPipe, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    ChildSpec spec;
    spec.program = program;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
    spec.arguments = {"-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
    spec.fds = {{numberPipe[1], 3}};
    spec.quietStdout = true;
    spec.quietStderr = true;
    spec.endWithParent = true;
    pid_ = startChild(spec, error);
    close(numberPipe[1]);
    if (pid_ < 0) {
        close(numberPipe[0]);
        return false;
    }

    std::string number;
    pollfd waiting{numberPipe[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
        const int ready = poll(&waiting, 1, kStartTimeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        char buffer[32];
        const ssize_t got = ready > 0 ? read(numberPipe[0], buffer, sizeof buffer) : 0;
        if (got <= 0) break;
        number.append(buffer, static_cast<size_t>(got));
    }
    close(numberPipe[0]);
    if (number.find('\n') == std::string::npos) {
        stop();
        *error = "the private Xvfb (" + screen + ") did not start";
        return false;
    }
    name_ = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", name_.c_str(), 1);
    return true;
}

void PrivateDisplay::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitChild(pid_);
    pid_ = -1;
}
