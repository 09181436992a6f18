// The capture's progress on stderr: frames done, show time reached, frames per
// second and time left. On a terminal one line redrawn in place; otherwise a
// plain line every few seconds. Lines fit the terminal's width.
#pragma once

#include <chrono>
#include <string>

// Columns a line may take when the terminal's width is unknown (or stderr is
// not a terminal): an 80-column terminal less the last column, where some
// terminals wrap.
constexpr int kDefaultLineColumns = 79;

// The line for these numbers, without line ending, at most `columns` long:
// the bar shrinks, then goes, then the numbers lose their words. Its length
// does not change as `done` grows. A rate of 0 is not known yet: the rate and
// the time left show as dashes. Exposed for tests.
// With `jobs` above 0 the line is that of a capture in so many pieces at
// once: it tells the jobs instead of one show time.
std::string progressLine(long long done, long long total, double showTime, double framesPerSecond,
                         int columns = kDefaultLineColumns, int jobs = 0);

// Frames per second for `frames` frames made in `elapsed` seconds, or 0 while
// that is too short a time to tell (the last line always tells).
double progressRate(long long frames, double elapsed, bool last);

// The columns a progress line may take on the terminal behind `fd`: its width
// less one, or kDefaultLineColumns when it has none or does not say.
int progressColumns(int fd);

class ProgressBar {
  public:
    explicit ProgressBar(long long total);
    // The line of a capture in this many pieces at once (its show time is not
    // one number).
    void setJobs(int jobs) { jobs_ = jobs; }
    // Starts the clock of the rate: called when the first frame is made.
    void start();
    void update(long long done, double showTime);
    // Prints the last state and ends the line.
    void finish(long long done, double showTime);

  private:
    void print(long long done, double showTime, bool last);

    using Clock = std::chrono::steady_clock;
    long long total_;
    bool terminal_;
    Clock::time_point started_;
    Clock::time_point printed_;
    bool firstFrameSeen_ = false;
    Clock::time_point firstFrame_;
    long long firstFrameDone_ = 0;
    int jobs_ = 0;
};
