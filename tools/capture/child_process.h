// Starting the helper programs (ffmpeg, Xvfb) without a shell: an argument
// vector, chosen file descriptors, and a process group of their own so that a
// Ctrl-C in the terminal reaches only the capture, which then ends them in order.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// Full path of an executable found on PATH, or empty.
std::string findProgram(const std::string& name);

struct ChildCommand {
    std::string program;                   // full path
    std::vector<std::string> arguments;    // argv[1..]
    std::vector<std::pair<int, int>> fds;  // (parent fd, child fd) to hand over
    bool quietStderr = false;              // stderr to /dev/null
    bool quietStdout = false;              // stdout to /dev/null
    bool endWithParent = false;            // SIGTERM when the capture dies
};

// Starts the program; the pid, or -1 with *error set (also when exec fails).
pid_t startChild(const ChildCommand& command, std::string* error);

// Waits for the child; its exit status, or 128 + signal.
int waitChild(pid_t pid);
// The same from a status of waitpid.
int exitStatusOf(int status);

// Runs the program to its end with its standard output read into *output
// (its stderr left as it is); its exit status, or -1 with *error set when it
// could not be started.
int runCapturingOutput(const ChildCommand& command, std::string* output, std::string* error);

// Writes all bytes, retrying after signals; false on any other error.
bool writeAll(int fd, const void* data, size_t size);
