// The video file, written by the ffmpeg program: raw frames on its standard
// input, the soundtrack as raw PCM on a second pipe (descriptor 3). ffmpeg
// takes its inputs in turn, so the audio must never wait for video that waits
// for ffmpeg: one thread feeds the audio pipe, another the video pipe, and the
// video frames follow the audio at a short distance. The drawing thread only
// hands frames over: it never waits for ffmpeg unless every frame buffer is
// still on its way.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What comes out: the finished file (H.264 and AAC, or with `lossless` FFV1
// and FLAC in Matroska), or a piece for --join (the same video in QuickTime, with
// the soundtrack as PCM, joined later without encoding the video again).
struct VideoSettings {
    std::string output;
    int width = 0;
    int height = 0;
    double fps = 60.0;
    std::string pixelFormat = "rgb24";  // of the frames handed over: "rgb24" or "rgba"
    bool lossless = false;
    bool piece = false;
    std::vector<std::pair<std::string, std::string>> metadata;  // global tags
};

// The ffmpeg argument vector (without the program) for these settings.
std::vector<std::string> ffmpegArguments(const VideoSettings& settings);

// Bytes per pixel of a frame handed over in this pixel format.
int bytesPerPixel(const std::string& pixelFormat);

class VideoEncoder {
  public:
    VideoEncoder() = default;
    ~VideoEncoder() { finish(); }
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Starts ffmpeg at `program`; false with *error set when it cannot.
    bool start(const std::string& program, const VideoSettings& settings, std::string* error);
    // The audio of the next frame handed over; queued for the audio thread.
    // Call it before submitFrame for that frame.
    void writeAudio(std::vector<int16_t> samples);
    // Hands over one frame, bottom row first (as GL reads it). The memory must
    // stay as it is until framesWritten() passes this frame. The last few
    // frames are held back so that the audio pipe runs ahead. False once
    // ffmpeg has failed.
    bool submitFrame(const unsigned char* pixels);
    // Frames handed over so far.
    long long framesSubmitted() const { return submitted_; }
    // Frames whose memory ffmpeg no longer needs (written, or dropped after a
    // failure), counted from the first.
    long long framesWritten();
    // Waits until at least `count` frames are written; false when ffmpeg has
    // failed (the frames are then dropped, so this never waits for long).
    bool waitWritten(long long count);
    // Sends the held frames, closes both pipes and waits for ffmpeg; true
    // when it wrote the file.
    bool finish();
    bool running() const { return pid_ > 0; }
    size_t frameBytes() const { return frameBytes_; }

  private:
    void feedAudio();
    void feedVideo();

    VideoSettings settings_;
    size_t frameBytes_ = 0;
    pid_t pid_ = -1;
    int videoFd_ = -1;
    int audioFd_ = -1;
    int heldFrameCount_ = 2;
    long long submitted_ = 0;  // the drawing thread's count

    std::thread audioThread_;
    std::mutex audioMutex_;
    std::condition_variable audioQueued_;
    std::deque<std::vector<int16_t>> audioQueue_;
    bool audioClosed_ = false;

    std::thread videoThread_;
    std::mutex videoMutex_;
    std::condition_variable videoChanged_;
    std::deque<const unsigned char*> videoQueue_;  // submitted, not yet written
    long long videoQueued_ = 0;                    // frames put in the queue
    long long videoWritten_ = 0;                   // frames taken out and done
    bool videoClosed_ = false;
    bool failed_ = false;
};
