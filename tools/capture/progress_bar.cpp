#include "tools/capture/progress_bar.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kBarWidth = 24;
constexpr double kTerminalInterval = 0.25;  // seconds between redraws
constexpr double kLogInterval = 5.0;        // seconds between plain lines

std::string formatDuration(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "--:--";
    const long long whole = std::llround(seconds);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
    return text;
}

}  // namespace

std::string progressLine(long long done, long long total, double showTime, double framesPerSecond) {
    const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    const int filled = static_cast<int>(share * kBarWidth);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '.');
    const double left = framesPerSecond > 0 ? static_cast<double>(total - done) / framesPerSecond : NAN;
    char text[160];
    std::snprintf(text, sizeof text, "[%s] %3d%%  frame %lld/%lld  show %6.2f s  %5.1f fps  left %s",
                  bar.c_str(), static_cast<int>(share * 100.0), done, total, showTime,
                  framesPerSecond, formatDuration(left).c_str());
    return text;
}

ProgressBar::ProgressBar(long long total)
    : total_(total), terminal_(isatty(2) != 0), started_(Clock::now()), printed_(started_) {}

void ProgressBar::update(long long done, double showTime) {
    const double since = std::chrono::duration<double>(Clock::now() - printed_).count();
    if (since >= (terminal_ ? kTerminalInterval : kLogInterval)) print(done, showTime, false);
}

void ProgressBar::finish(long long done, double showTime) { print(done, showTime, true); }

void ProgressBar::print(long long done, double showTime, bool last) {
    printed_ = Clock::now();
    const double elapsed = std::chrono::duration<double>(printed_ - started_).count();
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0.0;
    const std::string line = progressLine(done, total_, showTime, rate);
    if (terminal_)
        std::fprintf(stderr, "\r%s\033[K%s", line.c_str(), last ? "\n" : "");
    else
        std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
