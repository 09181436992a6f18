/*
 * Turns frame counts into a progress line and writes it to stderr at a limited pace. update() can
 * be called for every frame, since it prints just when enough time has passed since the last line;
 * finish() prints regardless. Both go through print(), which works out the average speed, asks for
 * the available width and leaves the layout to progressLine(), a function without state of its
 * own.
 */
#include "tools/capture/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kBarWidth = 24;  // columns of the bar when there is room
constexpr int kMinimumBarWidth = 5;
constexpr double kTerminalInterval = 0.25;  // seconds between redraws
constexpr double kLogInterval = 5.0;        // seconds between plain lines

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
                         int columns) {
    const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    const double left =
        framesPerSecond > 0 ? static_cast<double>(total - done) / framesPerSecond : NAN;
    const std::string time = formatDuration(left);
    // Truncated, not rounded: 999 of 1000 frames shows 99%, and 100% waits for the last frame.
    const int percent = static_cast<int>(share * 100.0);
    // The numbers, from the most to the least spelled out.
    char full[160], brief[160];
    std::snprintf(full, sizeof full, "%3d%%  frame %lld/%lld  show %6.2f s  %5.1f fps  left %s",
                  percent, done, total, showTime, framesPerSecond, time.c_str());
    std::snprintf(brief, sizeof brief, "%3d%% %lld/%lld %.2fs %.1ffps %s", percent, done, total,
                  showTime, framesPerSecond, time.c_str());
    std::string numbers = full;
    if (static_cast<int>(numbers.size()) > columns)
        numbers = brief;
    // At 79 columns, frame 500 of 1000 at 30 fps has 58 characters of numbers, which leaves a bar
    // of 18 with 9 filled. At 57 columns the brief form of 33 takes over, and the bar has room for
    // 21.
    const int room = columns - static_cast<int>(numbers.size()) - 3;  // "[", "] "
    const int barWidth = std::min(kBarWidth, room);
    if (barWidth < kMinimumBarWidth)
        return numbers.substr(0, static_cast<size_t>(std::max(columns, 0)));
    const int filled = static_cast<int>(share * barWidth);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(barWidth - filled), '.');
    return "[" + bar + "] " + numbers;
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

void ProgressBar::update(long long done, double showTime) {
    const double since = std::chrono::duration<double>(Clock::now() - printed_).count();
    if (since >= (terminal_ ? kTerminalInterval : kLogInterval))
        print(done, showTime, false);
}

void ProgressBar::finish(long long done, double showTime) {
    print(done, showTime, true);
}

void ProgressBar::print(long long done, double showTime, bool last) {
    printed_ = Clock::now();
    const double elapsed = std::chrono::duration<double>(printed_ - started_).count();
    // The average since the start, not the speed since the last line, so the time left stays
    // steady.
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0.0;
    const std::string line = progressLine(done, total_, showTime, rate,
                                          terminal_ ? progressColumns(2) : kDefaultLineColumns);
    // The carriage return goes back over the old line and the escape sequence erases what a longer
    // one left behind; the newline comes with the last state.
    if (terminal_)
        std::fprintf(stderr, "\r%s\033[K%s", line.c_str(), last ? "\n" : "");
    else
        std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
