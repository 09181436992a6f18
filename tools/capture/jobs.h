// --jobs N: the range cut into N pieces, each rendered by a child process of
// the capture (fountain-capture --piece K/N), started, watched and stopped
// here, and joined into the output. One progress line counts the frames of
// all pieces. A piece that fails stops the others and fails the capture;
// Ctrl-C stops them all and joins what was made from the range's start.
#pragma once

#include <csignal>
#include <string>

#include "tools/capture/capture_options.h"

// Runs the capture in o.jobs pieces; the exit status of the capture.
// `stopRequested` is set by the signal handler.
int runJobs(const CaptureOptions& o, const std::string& ffmpeg, const std::string& ffprobe,
            volatile sig_atomic_t* stopRequested);
