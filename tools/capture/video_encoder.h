// The video file, written by the ffmpeg program: raw RGB frames on its
// standard input, the soundtrack as raw PCM on a second pipe (descriptor 3),
// H.264 and AAC out. ffmpeg takes its inputs in turn, so the audio must never
// wait for video that waits for ffmpeg: a writer thread feeds the audio pipe,
// and the video frames follow the audio at a short distance.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct VideoSettings {
    std::string output;
    int width = 0;
    int height = 0;
    double fps = 60.0;
};

// The ffmpeg argument vector (without the program) for these settings.
std::vector<std::string> ffmpegArguments(const VideoSettings& settings);

class VideoEncoder {
public:
    VideoEncoder() = default;
    ~VideoEncoder() { finish(); }
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Starts ffmpeg at `program`; false with *error set when it cannot.
    bool start(const std::string& program, const VideoSettings& settings, std::string* error);
    // The audio of the next frame; queued for the writer thread. Call before
    // writeFrame for that frame.
    void writeAudio(std::vector<int16_t> samples);
    // One frame of width x height RGB, bottom row first (as GL reads it). The
    // last few frames are held back so that the audio pipe runs ahead.
    bool writeFrame(const unsigned char* rgb);
    // Closes both pipes and waits for ffmpeg; true when it wrote the file.
    bool finish();
    bool running() const { return pid_ > 0; }

private:
    void feedAudio();
    void sendHeldFrame();

    VideoSettings settings_;
    pid_t pid_ = -1;
    int videoFd_ = -1;
    int audioFd_ = -1;
    bool failed_ = false;
    int heldFrameCount_ = 2;
    std::deque<std::vector<unsigned char>> heldFrames_;
    std::thread audioThread_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::vector<int16_t>> audioQueue_;
    bool audioClosed_ = false;
};
