// The capture's progress on stderr: frames done, show time reached, frames per
// second and time left. On a terminal one line redrawn in place; otherwise a
// plain line every few seconds.
#pragma once

#include <chrono>
#include <string>

// The line for these numbers, without line ending. Exposed for tests.
std::string progressLine(long long done, long long total, double showTime, double framesPerSecond);

class ProgressBar {
public:
    explicit ProgressBar(long long total);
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
};
