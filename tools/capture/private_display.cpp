/*
 * Decides whether the X display named by DISPLAY is large enough and, if a private one is wanted,
 * runs Xvfb as a child process. The child reports its display number through a pipe; once a full
 * line has arrived, DISPLAY points at the new server, so X clients opened afterwards land there.
 * The child's pid is the one sign of ownership: stop(), also called by the destructor, acts on it
 * and then clears it.
 */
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

// Limit for one wait on the pipe, not for the whole start: each further poll() begins a new one.
constexpr int kStartTimeoutMs = 15000;
constexpr int kOpenAttempts = 4;

}  // namespace

bool currentDisplayHolds(int width, int height) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return false;
    // Xvfb turns a connection away now and then right after another client
    // left; a short retry tells that apart from a display that is not there.
    Display* display = nullptr;
    // Four attempts with 50 ms between them, so a missing display costs at most about 150 ms of
    // sleep.
    for (int attempt = 0; attempt < kOpenAttempts && display == nullptr; ++attempt) {
        if (attempt > 0)
            usleep(50000);
        display = XOpenDisplay(name);
    }
    if (display == nullptr)
        return false;
    const int screen = DefaultScreen(display);
    const bool holds =
        DisplayWidth(display, screen) >= width && DisplayHeight(display, screen) >= height;
    // NOTE: the connection stays open, for the same reason: GLUT connects
    // right after this.
    if (!holds)
        XCloseDisplay(display);
    return holds;
}

bool PrivateDisplay::start(int width, int height, std::string* error) {
    const std::string program = findProgram("Xvfb");
    if (program.empty()) {
        *error =
            "there is no display and the Xvfb program was not found; install the Debian "
            "package xvfb (apt-get install xvfb)";
        return false;
    }
    int numberPipe[2];
    if (pipe2(numberPipe, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    ChildCommand command;
    command.program = program;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
    command.arguments = {"-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
    command.fds = {{numberPipe[1], 3}};
    command.quietStdout = true;
    command.quietStderr = true;
    command.endWithParent = true;
    pid_ = startChild(command, error);
    // With the parent's copy of the write end closed, an Xvfb that exits early shows up as end of
    // file at once instead of after the full timeout.
    close(numberPipe[1]);
    if (pid_ < 0) {
        close(numberPipe[0]);
        return false;
    }

    std::string number;
    pollfd waiting{numberPipe[0], POLLIN, 0};
    // The number may arrive in pieces and "1" could be the start of "12", so just the newline
    // marks it complete.
    while (number.find('\n') == std::string::npos) {
        const int ready = poll(&waiting, 1, kStartTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        char buffer[32];
        // A timeout, a failed poll and end of file all come out as got <= 0 and end the loop; the
        // newline test below then decides.
        const ssize_t got = ready > 0 ? read(numberPipe[0], buffer, sizeof buffer) : 0;
        if (got <= 0)
            break;
        number.append(buffer, static_cast<size_t>(got));
    }
    close(numberPipe[0]);
    if (number.find('\n') == std::string::npos) {
        stop();
        *error = "the private Xvfb (" + screen + ") did not start";
        return false;
    }
    // "99\n" becomes ":99".
    name_ = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", name_.c_str(), 1);
    return true;
}

void PrivateDisplay::stop() {
    // Besides making repeated calls harmless, this keeps -1 away from kill(), where it would
    // address every process the user may signal.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitChild(pid_);
    pid_ = -1;
}
