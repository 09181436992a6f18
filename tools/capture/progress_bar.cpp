#include "tools/capture/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kBarWidth = 24;  // columns of the bar when there is room
constexpr int kMinimumBarWidth = 5;
constexpr double kTerminalInterval = 0.25;  // seconds between redraws
constexpr double kLogInterval = 5.0;        // seconds between plain lines
// Seconds of frames measured before the rate and the time left are shown: the
// first frames after the fast-forward are the slowest, and a rate from them
// alone would promise far too long a wait.
constexpr double kRateSettling = 2.0;

int digits(long long value) {
    int count = 1;
    for (; value >= 10; value /= 10) ++count;
    return count;
}

// Rounds before splitting, so 59.6 s gives "01:00" and 3725 s gives "1:02:05". NaN, the mark for
// an unknown time, gives dashes.
std::string formatDuration(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        return "--:--";
    const long long whole = std::llround(seconds);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
    return text;
}

}  // namespace

std::string progressLine(long long done, long long total, double showTime, double framesPerSecond,
                         int columns, int jobs) {
    const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    const bool measured = framesPerSecond > 0;
    const double left = measured ? static_cast<double>(total - done) / framesPerSecond : NAN;
    const std::string time = formatDuration(left);
    const int percent = static_cast<int>(share * 100.0);
    // The count as wide as the total and the rate as wide as it will be, so
    // that the line, and with it the bar, keeps its length as they grow.
    const int countWidth = digits(std::max(total, 0LL));
    char rate[16];
    if (measured)
        std::snprintf(rate, sizeof rate, "%5.1f", framesPerSecond);
    else
        std::snprintf(rate, sizeof rate, "%5s", "--.-");
    // The numbers, from the most to the least spelled out.
    char full[160], brief[160];
    char where[32], whereBrief[32];
    if (jobs > 0) {
        std::snprintf(where, sizeof where, "%2d jobs", jobs);
        std::snprintf(whereBrief, sizeof whereBrief, "%dj", jobs);
    } else {
        std::snprintf(where, sizeof where, "show %6.2f s", showTime);
        std::snprintf(whereBrief, sizeof whereBrief, "%.2fs", showTime);
    }
    std::snprintf(full, sizeof full, "%3d%%  frame %*lld/%lld  %s  %s fps  left %5s", percent,
                  countWidth, done, total, where, rate, time.c_str());
    std::snprintf(brief, sizeof brief, "%3d%% %*lld/%lld %s %sfps %s", percent, countWidth, done,
                  total, whereBrief, rate + std::strspn(rate, " "), time.c_str());
    std::string numbers = full;
    if (static_cast<int>(numbers.size()) > columns)
        numbers = brief;
    const int room = columns - static_cast<int>(numbers.size()) - 3;  // "[", "] "
    const int barWidth = std::min(kBarWidth, room);
    if (barWidth < kMinimumBarWidth)
        return numbers.substr(0, static_cast<size_t>(std::max(columns, 0)));
    const int filled = static_cast<int>(share * barWidth);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(barWidth - filled), '.');
    return "[" + bar + "] " + numbers;
}

double progressRate(long long frames, double elapsed, bool last) {
    if (frames <= 0 || elapsed <= 0 || (!last && elapsed < kRateSettling))
        return 0.0;
    return static_cast<double>(frames) / elapsed;
}

int progressColumns(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col < 2)
        return kDefaultLineColumns;
    return size.ws_col - 1;
}

// printed_ copies started_, which works because started_ is declared first; the first line thus
// comes one full interval after the start.
ProgressBar::ProgressBar(long long total)
    : total_(total), terminal_(isatty(2) != 0), started_(Clock::now()), printed_(started_) {}

void ProgressBar::start() {
    started_ = Clock::now();
    printed_ = started_;
    firstFrameSeen_ = false;
}

void ProgressBar::update(long long done, double showTime) {
    if (!firstFrameSeen_ && done >= 1) {
        firstFrameSeen_ = true;
        firstFrame_ = Clock::now();
        firstFrameDone_ = done;
    }
    const double since = std::chrono::duration<double>(Clock::now() - printed_).count();
    if (since >= (terminal_ ? kTerminalInterval : kLogInterval))
        print(done, showTime, false);
}

void ProgressBar::finish(long long done, double showTime) {
    print(done, showTime, true);
}

void ProgressBar::print(long long done, double showTime, bool last) {
    printed_ = Clock::now();
    // While it runs, the rate of the frames after the first, which pays for
    // the window's and the encoder's first work; at the end, of all.
    double rate = 0.0;
    if (last) {
        rate = progressRate(done, std::chrono::duration<double>(printed_ - started_).count(), true);
    } else if (firstFrameSeen_) {
        rate = progressRate(done - firstFrameDone_,
                            std::chrono::duration<double>(printed_ - firstFrame_).count(), false);
    }
    const std::string line = progressLine(
        done, total_, showTime, rate, terminal_ ? progressColumns(2) : kDefaultLineColumns, jobs_);
    if (terminal_)
        std::fprintf(stderr, "\r%s\033[K%s", line.c_str(), last ? "\n" : "");
    else
        std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
