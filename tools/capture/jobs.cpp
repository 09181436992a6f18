/*
 * Renders a capture as several pieces in child processes and joins their files. runJobs makes a
 * temporary folder, starts as many children as there are jobs, and loops: read the frame counts
 * from their pipes, collect the ended ones, start the next pieces. A failed piece or a stop
 * request ends the starting and sends SIGTERM to the running children. After the last child has
 * ended, the files go to joinPieces, or are thrown away if a piece failed. The vector of Job holds
 * the state that the loop and its lambdas share.
 */
#include "tools/capture/jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/capture/child_process.h"
#include "tools/capture/join.h"
#include "tools/capture/pieces.h"
#include "tools/capture/progress_bar.h"

namespace {

constexpr const char* kProgram = "fountain-capture";
constexpr int kExitFailure = 1;
// 128 + 2, the status shells give for a program ended by SIGINT.
constexpr int kExitInterrupted = 130;
constexpr int kPollMilliseconds = 200;
constexpr double kKillAfterSeconds = 20.0;  // after SIGTERM, a child that is still there
constexpr int kLogLines = 12;               // of a failed piece's messages

// One piece and the child that renders it. `running` is true from a successful start until waitpid
// has collected the child; reportFd is -1 while no pipe is open, and the pipe may close before the
// child ends.
struct Job {
    PieceTag tag;
    pid_t pid = -1;
    int reportFd = -1;
    std::string buffer;  // of the report pipe, up to a whole line
    long long frames = 0;
    bool running = false;
    int status = 0;
    std::string output;
    std::string log;
};

// 17 significant digits bring back exactly the same double when parsed, so a child works with the
// same times and rate as this process: 0.1 is written 0.10000000000000001.
std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The /proc link leads to the running executable however it was started, by PATH or by a relative
// name. Empty when the link cannot be read.
std::string ownProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

// The end of a log for the failure message. With 15 lines kept and a count of 12 it starts at
// index 3. A log that cannot be opened gives an empty text.
std::string lastLines(const std::string& path, int count) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The child's progress line is redrawn with carriage returns.
        const size_t cr = line.rfind('\r');
        // What follows the last carriage return is the line as a terminal would have left it; a
        // line that ends in one becomes empty and is dropped.
        if (cr != std::string::npos)
            line = line.substr(cr + 1);
        if (!line.empty())
            lines.push_back(line);
    }
    std::string text;
    const size_t first = lines.size() > static_cast<size_t>(count) ? lines.size() - count : 0;
    for (size_t i = first; i < lines.size(); ++i) text += "  " + lines[i] + "\n";
    return text;
}

// Reads what a child reported; false at the end of its pipe.
bool readReports(Job& job) {
    // One read at most. Bytes after the last newline wait in job.buffer for the next call: "frames
    // 12\nfra" sets 12 and keeps "fra".
    char chunk[512];
    const ssize_t got = read(job.reportFd, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (got <= 0)
        return false;
    job.buffer.append(chunk, static_cast<size_t>(got));
    size_t end = 0;
    while ((end = job.buffer.find('\n')) != std::string::npos) {
        const std::string line = job.buffer.substr(0, end);
        job.buffer.erase(0, end + 1);
        long long frames = 0;
        // The number is a running total, so it replaces the old one. Other lines are ignored.
        if (std::sscanf(line.c_str(), "frames %lld", &frames) == 1)
            job.frames = frames;
    }
    return true;
}

void signalRunning(std::vector<Job>& jobs, int signal) {
    for (Job& job : jobs) {
        // The test matters: a job not yet started has pid -1, which kill takes as every process it
        // may signal, and the pid of a collected child may belong to another process by now.
        if (job.running)
            kill(job.pid, signal);
    }
}

void removeFolder(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

int runJobs(const CaptureOptions& o, const std::string& ffmpeg, const std::string& ffprobe,
            volatile sig_atomic_t* stopRequested) {
    const long long total = captureFrameCount(o);
    // No more jobs than frames, so 8 jobs for 5 frames become 5.
    const int count = static_cast<int>(std::min<long long>(o.jobs, total));
    const std::string program = ownProgram();
    if (program.empty()) {
        std::fprintf(stderr, "%s: cannot find its own program to start the pieces\n", kProgram);
        return kExitFailure;
    }
    // The pieces go beside the output, on the disk it is meant for.
    const std::filesystem::path output(o.output);
    // mkdtemp writes the chosen name over the X's, so the pattern is the folder's name afterwards.
    std::string pattern = (output.parent_path() / ".fountain-capture-pieces-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "%s: cannot make a folder for the pieces beside '%s': %s\n", kProgram,
                     o.output.c_str(), std::strerror(errno));
        return kExitFailure;
    }
    const std::string folder = pattern;

    // The rasterizer's threads shared out among the children, unless the
    // user chose them.
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    // Set before the first child is started, so that they inherit it. sysconf may give -1, which
    // counts as one core.
    if (std::getenv("LP_NUM_THREADS") == nullptr) {
        const int threads = rasterizerThreadsPerJob(static_cast<int>(cores > 0 ? cores : 1), count);
        setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    }

    // More pieces than jobs, run a few at a time, so that the scenes that
    // draw slowly do not leave the other jobs' cores idle at the end.
    const int pieceCount = piecesForJobs(count, total, o.fps);
    std::vector<Job> jobs(static_cast<size_t>(pieceCount));
    // pieceTagFor reads the piece's number and count from the options, so a copy is renumbered for
    // each piece. The tag is for naming a piece that fails.
    CaptureOptions pieceOptions = o;
    pieceOptions.pieces = pieceCount;
    for (int k = 1; k <= pieceCount; ++k) {
        Job& job = jobs[static_cast<size_t>(k - 1)];
        pieceOptions.piece = k;
        job.tag = pieceTagFor(pieceOptions);
        job.output = folder + "/piece-" + std::to_string(k) + ".mov";
        job.log = folder + "/piece-" + std::to_string(k) + ".log";
    }
    bool failed = false;
    std::string failure;
    int started = 0;
    // Starts the piece at index `started`, which moves on before anything can go wrong. On an
    // error it sets `failed` and `failure` and leaves the job not running; the code around it does
    // the stopping.
    auto startNext = [&]() {
        Job& job = jobs[static_cast<size_t>(started)];
        const int k = ++started;
        int report[2];
        // Close-on-exec keeps this pipe out of children started later. One that held the writing
        // end would keep the pipe from reaching its end.
        if (pipe2(report, O_CLOEXEC) != 0) {
            failed = true;
            failure = std::string("cannot make a pipe: ") + std::strerror(errno);
            return;
        }
        // A log that cannot be opened does not stop the piece; the child's messages are then not
        // redirected to a file.
        const int log = open(job.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ChildCommand command;
        command.program = program;
        // The child gets the bounds of the whole range along with K/N, not bounds of its own, so
        // that every piece is cut from the same frame count.
        command.arguments = {"--piece",    std::to_string(k) + "/" + std::to_string(pieceCount),
                             "--from",     number(o.from),
                             "--fps",      number(o.fps),
                             "--size",     std::to_string(o.width) + "x" + std::to_string(o.height),
                             "--seed",     std::to_string(o.seed),
                             "--headless", "--report-fd",
                             "3",          "-o",
                             job.output};
        if (!o.toEnd)
            command.arguments.insert(command.arguments.end(), {"--to", number(o.to)});
        if (o.lossless)
            command.arguments.push_back("--lossless");
        command.fds = {{report[1], 3}};
        if (log >= 0)
            command.fds.push_back({log, 2});
        command.quietStdout = true;
        command.endWithParent = true;
        std::string error;
        job.pid = startChild(command, &error);
        // The parent's copy of the writing end must go, or readReports would not see the end of
        // the pipe when the child exits.
        close(report[1]);
        if (log >= 0)
            close(log);
        if (job.pid < 0) {
            close(report[0]);
            failed = true;
            failure = error;
            return;
        }
        job.reportFd = report[0];
        // readReports is called for every open pipe whether or not poll found data there; without
        // this flag one quiet child would hold up the loop.
        fcntl(job.reportFd, F_SETFL, O_NONBLOCK);
        job.running = true;
    };
    auto runningCount = [&jobs] {
        int running = 0;
        for (const Job& job : jobs) running += job.running ? 1 : 0;
        return running;
    };
    while (started < pieceCount && runningCount() < count && !failed) startNext();

    ProgressBar progress(total);
    progress.setJobs(count);
    progress.start();
    bool stopping = false;
    std::chrono::steady_clock::time_point stoppedAt;
    bool killed = false;
    // A failed start may come after others succeeded. Those are stopped here, and the loop below
    // then waits for them.
    if (failed)
        signalRunning(jobs, SIGTERM), stopping = true, stoppedAt = std::chrono::steady_clock::now();
    while (runningCount() > 0) {
        std::vector<pollfd> waiting;
        for (const Job& job : jobs) {
            if (job.reportFd >= 0)
                waiting.push_back({job.reportFd, POLLIN, 0});
        }
        // The timeout lets the loop notice ended children, a stop request and the kill deadline
        // even when no reports arrive. The result is not needed, as the reads find out for
        // themselves.
        poll(waiting.data(), waiting.size(), kPollMilliseconds);
        long long done = 0;
        for (Job& job : jobs) {
            if (job.reportFd >= 0 && !readReports(job)) {
                close(job.reportFd);
                job.reportFd = -1;
            }
            done += job.frames;
        }
        for (Job& job : jobs) {
            if (!job.running)
                continue;
            int status = 0;
            // WNOHANG returns 0 for a child still at work, so none holds up the others.
            const pid_t ended = waitpid(job.pid, &status, WNOHANG);
            if (ended != job.pid)
                continue;
            job.running = false;
            job.status = exitStatusOf(status);
            // The last reports may still be in the pipe when the child has ended; reading them
            // brings job.frames up to date.
            if (job.reportFd >= 0) {
                while (readReports(job)) {
                }
                close(job.reportFd);
                job.reportFd = -1;
            }
            // The first failure is the one told. Once stopping, a bad status is expected: a child
            // ended by our SIGTERM gives 128 + 15 = 143.
            if (job.status != 0 && !stopping && !failed) {
                failed = true;
                // exitStatusOf adds 128 to a signal's number, so 137 reads as signal 9.
                std::string how = job.status > 128
                                      ? "was ended by signal " + std::to_string(job.status - 128)
                                      : "failed with exit status " + std::to_string(job.status);
                failure = describePiece(job.tag) + " " + how;
                const std::string said = lastLines(job.log, kLogLines);
                if (!said.empty())
                    failure += "; it said:\n" + said;
                else
                    failure += "\n";
            }
        }
        if ((failed || *stopRequested) && !stopping) {
            stopping = true;
            stoppedAt = std::chrono::steady_clock::now();
            signalRunning(jobs, SIGTERM);
        }
        // A child that has not ended 20 s after SIGTERM gets SIGKILL, sent once, so that the loop
        // can come to its end.
        if (stopping && !killed &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedAt).count() >
                kKillAfterSeconds) {
            killed = true;
            signalRunning(jobs, SIGKILL);
        }
        // A piece done, the next one takes its place.
        while (!failed && !stopping && started < pieceCount && runningCount() < count) startNext();
        if (!failed)
            progress.update(done, 0.0);
    }
    // Counted again, because the loop took its sum before the last reports were read.
    long long done = 0;
    for (const Job& job : jobs) done += job.frames;

    if (failed) {
        std::fprintf(stderr, "\n%s: %s", kProgram, failure.c_str());
        if (!failure.empty() && failure.back() != '\n')
            std::fputc('\n', stderr);
        std::fprintf(stderr, "%s: the other pieces were stopped; no video was written\n", kProgram);
        removeFolder(folder);
        return kExitFailure;
    }
    progress.finish(done, 0.0);

    std::vector<std::string> pieces;
    for (const Job& job : jobs) {
        // A stopped piece may have left its video under the .partial name. The finished name is
        // preferred, and pieces that left neither are passed over; orderPieces deals with the
        // gaps.
        const std::string partial = job.output + ".partial";
        if (access(job.output.c_str(), R_OK) == 0)
            pieces.push_back(job.output);
        else if (access(partial.c_str(), R_OK) == 0)
            pieces.push_back(partial);
    }
    // Read once, so that the join, the message and the exit status agree even if the signal comes
    // later. It lets joinPieces accept an incomplete set.
    const bool stopped = *stopRequested != 0;
    const JoinResult joined = joinPieces(ffmpeg, ffprobe, pieces, o.output, stopped);
    // Removed before the result is looked at, so the pieces are gone after a failed join too.
    removeFolder(folder);
    if (!joined.joined) {
        std::fprintf(stderr, "%s: %s\n", kProgram, joined.error.c_str());
        return kExitFailure;
    }
    const double shown = static_cast<double>(joined.frames) / o.fps;
    std::fprintf(stderr,
                 "%s: wrote %s: %lld frames at %dx%d, %.6g fps, %.3f s from show time %.3f s, in "
                 "%d pieces\n",
                 kProgram, o.output.c_str(), joined.frames, o.width, o.height, o.fps, shown, o.from,
                 pieceCount);
    if (stopped) {
        std::fprintf(stderr, "%s: stopped by the user; %s holds the frames made so far\n", kProgram,
                     o.output.c_str());
        return kExitInterrupted;
    }
    return 0;
}
