/*
 * Starts other programs with fork and exec, hands them chosen descriptors and collects their exit
 * status. startChild prepares the arguments, forks into runChild and waits on a close-on-exec pipe
 * until the exec has succeeded or its errno has arrived. The caller then owns the returned pid and
 * has to reap it, for instance with waitChild. runCapturingOutput puts these steps together for a
 * program whose standard output is wanted as a string.
 */
#include "tools/capture/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Only async-signal-safe calls between fork and exec: the capture has GL
// threads running when ffmpeg starts.
[[noreturn]] void runChild(const ChildCommand& command, char* const* argv, int reportFd,
                           int nullFd) {
    // In a process group of its own the child does not get the SIGINT that a Ctrl-C at the
    // terminal sends to the capture's group.
    setpgid(0, 0);
    if (command.endWithParent)
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Ignored signals stay ignored across exec, so the defaults are restored for the new program.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    // Move every source out of the way first, so no target overwrites a
    // source still to be handed over.
    int moved[16];
    const size_t count = command.fds.size() < 16 ? command.fds.size() : 16;
    for (size_t i = 0; i < count; ++i) moved[i] = fcntl(command.fds[i].first, F_DUPFD_CLOEXEC, 100);
    // dup2 clears close-on-exec on the target, so the targets stay open in the program while the
    // copies from 100 up close at exec.
    for (size_t i = 0; i < count; ++i) {
        if (moved[i] < 0 || dup2(moved[i], command.fds[i].second) < 0)
            _exit(127);
    }
    // Comes after the hand-over and so replaces a descriptor 1 that was passed in.
    if (command.quietStdout)
        dup2(nullFd, 1);
    if (command.quietStderr)
        dup2(nullFd, 2);
    execv(command.program.c_str(), argv);
    const int error = errno;
    ssize_t ignored = write(reportFd, &error, sizeof error);
    (void)ignored;
    // _exit skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
}

}  // namespace

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string directories = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The <= lets an empty last entry be seen: in "/bin:" it stands for the current directory, as
    // an empty entry does in PATH.
    while (start <= directories.size()) {
        size_t end = directories.find(':', start);
        if (end == std::string::npos)
            end = directories.size();
        std::string directory = directories.substr(start, end - start);
        if (directory.empty())
            directory = ".";
        const std::string candidate = directory + "/" + name;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

pid_t startChild(const ChildCommand& command, std::string* error) {
    std::vector<std::string> words;
    words.push_back(command.program);
    words.insert(words.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> argv;
    // The pointers refer into words, which must not change from here on. All allocation happens
    // before the fork.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return -1;
    }
    const int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0)
        runChild(command, argv.data(), report[1], nullFd);
    // While the parent held this end open, the read below would never see the end of the pipe.
    close(report[1]);
    if (nullFd >= 0)
        close(nullFd);
    if (pid < 0) {
        close(report[0]);
        *error = std::string("cannot start ") + command.program + ": " + std::strerror(errno);
        return -1;
    }
    // The report pipe closes on a successful exec; an errno comes through otherwise.
    int childErrno = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &childErrno, sizeof childErrno);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof childErrno)) {
        // Reaps the failed child so that it does not remain a zombie.
        waitChild(pid);
        *error = "cannot run " + command.program + ": " + std::strerror(childErrno);
        return -1;
    }
    return pid;
}

// Follows the shell convention: a child ended by SIGINT (2) gives 130, one ended by SIGTERM (15)
// gives 143.
int exitStatusOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

int waitChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return exitStatusOf(status);
}

int runCapturingOutput(const ChildCommand& command, std::string* output, std::string* error) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return -1;
    }
    ChildCommand withOutput = command;
    withOutput.fds.push_back({out[1], 1});
    // Otherwise runChild would put /dev/null over the pipe just added.
    withOutput.quietStdout = false;
    const pid_t pid = startChild(withOutput, error);
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return -1;
    }
    output->clear();
    char buffer[65536];
    // Reads to the end before waiting, since a child blocked on a full pipe would never exit.
    for (;;) {
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output->append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    return waitChild(pid);
}

// Repeats because write may take only part of the data, as a pipe or socket can.
bool writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
