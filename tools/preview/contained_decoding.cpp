/*
 * Runs a piece of work in a forked child and brings its verdict and answer back through a pipe as
 * one message. The parent reads until the pipe closes, reaps the child, and accepts the message
 * only if the child exited with 0 and the lengths add up; otherwise it builds a kDecoderDied
 * verdict from how the child ended. For a texture, the child decodes with DevIL, converts to RGBA,
 * shrinks and sends the pixels. DevIL's image in the child is out of the parent's reach, so the
 * parent rebuilds it from those bytes.
 */
#include "tools/preview/contained_decoding.h"

#include <IL/il.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "world/world.h"

namespace {

constexpr int kExitOutOfMemory = 3;    // the child's work threw std::bad_alloc
constexpr int kExitAnswerLost = 4;     // the child could not write its answer
// Six fields of four bytes each, at offsets 0 to 20. messageHeader writes them and parseMessage
// reads them by offset, so the two must change together.
constexpr size_t kMessageHeader = 24;  // fault, format, width, height, reason length, answer length
constexpr uint32_t kLongestReason = 4096;
constexpr size_t kPictureHeader = 12;  // width, height, origin

// ---- the message: the verdict, then the answer -----------------------------------

void putU32(std::vector<unsigned char>& out, uint32_t value) {
    // Lowest byte first: 0x0102 goes out as 02 01 00 00, the order getU32 expects.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

uint32_t getU32(const unsigned char* at) {
    // Each byte is widened before its shift, since a plain int shifted by 24 could run into the
    // sign bit.
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

std::vector<unsigned char> messageHeader(const ImageFileCheck& check, const std::string& reason,
                                         uint64_t answerBytes) {
    std::vector<unsigned char> header;
    putU32(header, static_cast<uint32_t>(check.fault));
    putU32(header, static_cast<uint32_t>(check.format));
    putU32(header, static_cast<uint32_t>(check.width));
    putU32(header, static_cast<uint32_t>(check.height));
    putU32(header, static_cast<uint32_t>(reason.size()));
    // The length travels in 32 bits. The default limit, 12 + 2048 * 2048 * 4 = 16,777,228 bytes,
    // fits easily.
    putU32(header, static_cast<uint32_t>(answerBytes));
    header.insert(header.end(), reason.begin(), reason.end());
    return header;
}

bool writeAll(int fd, const unsigned char* bytes, size_t count) {
    while (count > 0) {
        // A pipe may take only part of the bytes, so the loop moves on by what was written and
        // tries again when a signal interrupts it.
        const ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// False when the bytes are not one whole message within the limits.
bool parseMessage(const std::vector<unsigned char>& message, uint64_t largestAnswer,
                  ImageFileCheck& check, std::vector<unsigned char>& answer) {
    // The fixed offsets below may be read only once the message is known to hold a whole header.
    if (message.size() < kMessageHeader)
        return false;
    const uint32_t fault = getU32(&message[0]);
    const uint32_t reasonBytes = getU32(&message[16]);
    const uint32_t answerBytes = getU32(&message[20]);
    // The numbers are checked before they are cast to enums, with kDecoderDied and kBmp as the
    // upper bounds; an enumerator above either would be refused here. The total must match
    // exactly: a 10-byte reason with no answer makes 24 + 10 = 34 bytes. The outputs stay
    // untouched on refusal.
    if (fault > static_cast<uint32_t>(ImageFileFault::kDecoderDied) ||
        getU32(&message[4]) > static_cast<uint32_t>(ImageFileFormat::kBmp) ||
        reasonBytes > kLongestReason || answerBytes > largestAnswer ||
        message.size() != kMessageHeader + reasonBytes + answerBytes)
        return false;
    check.fault = static_cast<ImageFileFault>(fault);
    check.format = static_cast<ImageFileFormat>(getU32(&message[4]));
    check.width = static_cast<int>(getU32(&message[8]));
    check.height = static_cast<int>(getU32(&message[12]));
    check.reason.assign(message.begin() + kMessageHeader,
                        message.begin() + kMessageHeader + reasonBytes);
    answer.assign(message.begin() + kMessageHeader + reasonBytes, message.end());
    return true;
}

// ---- the child -----------------------------------------------------------------

// The process's address space now, from /proc/self/statm (pages).
uint64_t addressSpaceBytes() {
    char text[64] = {};
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t read = ::read(fd, text, sizeof text - 1);
    close(fd);
    // The first number is the total size in pages, and strtoull stops at the space after it. With
    // 4096-byte pages, 1500 pages give 6,144,000 bytes.
    return read > 0 ? std::strtoull(text, nullptr, 10) * uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

void limitChild(const ContainedLimits& limits) {
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // At the soft limit the kernel sends SIGXCPU, which verdictOfEnd can name; the hard limit one
    // second later kills outright. With the default these are 10 and 11 seconds.
    const rlimit cpu = {rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    // The child starts as large as the preview; it may grow by the limit.
    rlimit space = {};
    getrlimit(RLIMIT_AS, &space);
    // RLIMIT_AS counts all address space, including what fork passed on, so the allowance is added
    // to the present size: a 500 MB child with 192 MB to grow gets 692 MB.
    rlim_t wanted = rlim_t(addressSpaceBytes() + limits.memoryBytes);
    // setrlimit refuses a soft limit above the hard one, so the wish is cut to it.
    if (space.rlim_max != RLIM_INFINITY)
        wanted = std::min(wanted, space.rlim_max);
    space.rlim_cur = wanted;
    setrlimit(RLIMIT_AS, &space);
}

// Never returns: the child leaves with _exit, running none of the
// preview's exit handlers and flushing none of its buffers.
[[noreturn]] void runChild(int fd, const ContainedWork& work, const ContainedLimits& limits) {
    // Handlers set in the preview survive fork. With the defaults back, a crash ends the child by
    // its signal, which the parent reads from the wait status.
    for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU, SIGPIPE, SIGINT, SIGTERM})
        signal(number, SIG_DFL);
    limitChild(limits);
    try {
        std::vector<unsigned char> answer;
        ImageFileCheck check = work(answer);
        // A refusal travels without picture bytes, even if the work had begun to fill the answer.
        if (!check.accepted())
            answer.clear();
        // parseMessage refuses a longer reason, which would lose the whole verdict.
        const std::string reason = check.reason.substr(0, kLongestReason);
        const std::vector<unsigned char> header = messageHeader(check, reason, answer.size());
        const bool sent = writeAll(fd, header.data(), header.size()) &&
                          writeAll(fd, answer.data(), answer.size());
        // Status 0 tells the parent that header and answer were both written in full.
        _exit(sent ? 0 : kExitAnswerLost);
    } catch (const std::bad_alloc&) {
        _exit(kExitOutOfMemory);
    }
}

// ---- the parent ----------------------------------------------------------------

double secondsSince(const timespec& start) {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative and still adds up: from 5.9 s to 7.1 s is 2 - 0.8 = 1.2
    // s.
    return double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9;
}

enum class AnswerEnd { kClosed, kOutOfTime, kTooLong };

// Reads until the child closes its end, the time is up, or it sends more
// than any message holds.
AnswerEnd readAnswer(int fd, const ContainedLimits& limits, std::vector<unsigned char>& message) {
    timespec start = {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const uint64_t most = kMessageHeader + kLongestReason + limits.largestAnswer;
    unsigned char buffer[65536];
    for (;;) {
        // The time left is worked out afresh on every pass, so a child that sends a few bytes at a
        // time cannot stretch the limit.
        const double left = limits.wallSeconds - secondsSince(start);
        if (left <= 0)
            return AnswerEnd::kOutOfTime;
        pollfd wait = {fd, POLLIN, 0};
        // poll takes whole milliseconds. Adding one rounds up, so with 0.4 ms left it waits 1 ms
        // instead of returning at once.
        const int ready = poll(&wait, 1, static_cast<int>(left * 1000) + 1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return AnswerEnd::kOutOfTime;
        const ssize_t got = ready < 0 ? -1 : read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return AnswerEnd::kClosed;
        // Checked before the bytes are added, so the message never grows past the limit.
        if (message.size() + size_t(got) > most)
            return AnswerEnd::kTooLong;
        message.insert(message.end(), buffer, buffer + got);
    }
}

ImageFileCheck died(const std::string& reason) {
    ImageFileCheck check;
    check.fault = ImageFileFault::kDecoderDied;
    check.reason = reason;
    return check;
}

ImageFileCheck verdictOfEnd(int status, bool inTime, const ContainedLimits& limits) {
    // The order matters: a child that ran out of time was killed by the parent, so its status
    // would show only SIGKILL. SIGXCPU likewise comes before the general signal case.
    if (!inTime)
        return died("the decoding process ran out of time (" + std::to_string(limits.wallSeconds) +
                    " s)");
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        return died("the decoding process ran out of processor time (" +
                    std::to_string(limits.cpuSeconds) + " s)");
    if (WIFSIGNALED(status))
        return died("the decoding process died of signal " + std::to_string(WTERMSIG(status)) +
                    " (" + strsignal(WTERMSIG(status)) + ")");
    if (WIFEXITED(status) && WEXITSTATUS(status) == kExitOutOfMemory)
        return died("the decoding process ran out of memory (" +
                    std::to_string(limits.memoryBytes >> 20) + " MB)");
    return died("the decoding process ended with status " + std::to_string(WEXITSTATUS(status)));
}

// ---- the texture -----------------------------------------------------------------

// Averages factor x factor blocks of RGBA pixels (the last ones clipped).
std::vector<unsigned char> shrinkRgba(const unsigned char* pixels, int width, int height,
                                      int factor, int* outWidth, int* outHeight) {
    // Rounds up so that no edge pixels are dropped: 2049 pixels at factor 2 give 1025, the last
    // block being one pixel wide.
    const int w = (width + factor - 1) / factor, h = (height + factor - 1) / factor;
    std::vector<unsigned char> out(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            unsigned count = 0;
            for (int sy = y * factor; sy < std::min(height, (y + 1) * factor); ++sy) {
                for (int sx = x * factor; sx < std::min(width, (x + 1) * factor); ++sx) {
                    const unsigned char* p = pixels + (size_t(sy) * width + sx) * 4;
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                    ++count;
                }
            }
            // Divides by the pixels really summed; using factor * factor would darken the clipped
            // blocks at the edges.
            for (int c = 0; c < 4; ++c) out[(size_t(y) * w + x) * 4 + c] = sum[c] / count;
        }
    }
    *outWidth = w;
    *outHeight = h;
    return out;
}

// In the child: the decoded picture as RGBA, at most kPreviewTextureSide a
// side, after its width, height and origin.
ImageFileCheck decodeToAnswer(const char* path, int maxSide, std::vector<unsigned char>& answer) {
    ImageFileCheck check = decodeImageFile(path, maxSide);
    if (!check.accepted())
        return check;
    if (!ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE)) {
        check.fault = ImageFileFault::kDecodeFailed;
        check.reason = "DevIL could not convert it to RGBA";
        return check;
    }
    const int width = ilGetInteger(IL_IMAGE_WIDTH), height = ilGetInteger(IL_IMAGE_HEIGHT);
    // The longer side sets one factor for both, rounded up: 5000 pixels give 7047 / 2048 = 3 and
    // shrink to 1667, while 2048 gives 1 and stays as it is.
    const int factor = (std::max(width, height) + kPreviewTextureSide - 1) / kPreviewTextureSide;
    int w = width, h = height;
    std::vector<unsigned char> shrunk;
    const unsigned char* pixels = ilGetData();
    if (factor > 1) {
        shrunk = shrinkRgba(pixels, width, height, factor, &w, &h);
        // The pixels now point into shrunk, which must therefore outlive the copy into the answer.
        pixels = shrunk.data();
    }
    putU32(answer, static_cast<uint32_t>(w));
    putU32(answer, static_cast<uint32_t>(h));
    putU32(answer, static_cast<uint32_t>(ilGetInteger(IL_IMAGE_ORIGIN)));
    answer.insert(answer.end(), pixels, pixels + size_t(w) * h * 4);
    return check;
}

// In the parent: the answer into the bound DevIL image.
bool bindAnswer(const std::vector<unsigned char>& answer) {
    if (answer.size() < kPictureHeader)
        return false;
    const uint32_t w = getU32(&answer[0]), h = getU32(&answer[4]), origin = getU32(&answer[8]);
    // ilTexImage reads w * h * 4 bytes from the buffer, so the size must match exactly. The
    // product is taken in 64 bits so that it cannot wrap.
    if (w < 1 || h < 1 || w > uint32_t(kPreviewTextureSide) || h > uint32_t(kPreviewTextureSide) ||
        answer.size() != kPictureHeader + uint64_t{w} * h * 4 ||
        (origin != IL_ORIGIN_LOWER_LEFT && origin != IL_ORIGIN_UPPER_LEFT))
        return false;
    ilTexImage(w, h, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE,
               const_cast<unsigned char*>(&answer[kPictureHeader]));
    // The rows were sent in the order DevIL held them, so the child's origin has to go with them
    // or the picture could turn upside down.
    ilRegisterOrigin(origin);
    return true;
}

}  // namespace

ImageFileCheck runContained(const ContainedWork& work, const ContainedLimits& limits,
                            std::vector<unsigned char>& answer) {
    answer.clear();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return died(std::string("no pipe for the decoding process: ") + std::strerror(errno));
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return died(std::string("the decoding process did not start: ") + std::strerror(errno));
    }
    if (child == 0) {
        close(fds[0]);
        runChild(fds[1], work, limits);
    }
    // The parent must give up its own write end, or the pipe would never report its end after the
    // child leaves.
    close(fds[1]);
    std::vector<unsigned char> message;
    const AnswerEnd end = readAnswer(fds[0], limits, message);
    close(fds[0]);
    if (end != AnswerEnd::kClosed)
        kill(child, SIGKILL);  // it may be stuck, or blocked writing the rest
    int status = 0;
    // Reaps the child on every path, which yields its status and leaves no zombie.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool inTime = end != AnswerEnd::kOutOfTime;
    const bool ended = end == AnswerEnd::kClosed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ImageFileCheck check;
    if (ended && parseMessage(message, limits.largestAnswer, check, answer))
        return check;
    answer.clear();
    // Tested before verdictOfEnd, because a child that sent too much was killed by the parent and
    // would be reported as dead of a signal.
    if (ended || end == AnswerEnd::kTooLong)
        return died("the decoding process gave no whole answer");
    return verdictOfEnd(status, inTime, limits);
}

ImageFileCheck decodeImageFileContained(const char* path, int maxSide) {
    std::vector<unsigned char> answer;
    // The lambda runs in the child's copy of memory, so its captures are still valid there, but
    // what it writes to out reaches this answer only through the pipe.
    ImageFileCheck check = runContained(
        [&](std::vector<unsigned char>& out) { return decodeToAnswer(path, maxSide, out); },
        ContainedLimits(), answer);
    if (check.accepted() && !bindAnswer(answer))
        return died("the decoding process gave a picture of no size it may have");
    return check;
}
