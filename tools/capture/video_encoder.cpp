/*
 * Runs ffmpeg as a child and feeds it video and sound through two pipes at once. The caller's
 * thread writes the video, after a short queue of held frames, while a second thread empties the
 * audio queue into its own pipe. The mutex guards the audio queue and its closed flag, the state
 * both threads change while running. finish() flushes the held frames, ends both streams and then
 * collects ffmpeg's exit status, which decides success together with the write results.
 */
#include "tools/capture/video_encoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "tools/capture/child_process.h"
#include "tools/capture/soundtrack.h"

namespace {

constexpr double kAudioLeadSeconds = 0.25;

// Just the name is lowered, so the ending must be given in lower case.
bool hasEnding(const std::string& name, const char* ending) {
    const size_t length = std::strlen(ending);
    if (name.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(
            std::tolower(static_cast<unsigned char>(name[name.size() - length + i])));
        if (c != ending[i])
            return false;
    }
    return true;
}

std::string formatRate(double fps) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", fps);
    return text;
}

}  // namespace

// Order matters to ffmpeg: options apply to the next input or output named after them. The raw
// formats therefore stand before their own -i, and the codec options between the inputs and the
// output file.
std::vector<std::string> ffmpegArguments(const VideoSettings& s) {
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    // 4:2:0 needs even sides; odd sizes keep full chroma instead of losing a row.
    const bool even = s.width % 2 == 0 && s.height % 2 == 0;
    const std::string pixels = even ? "yuv420p" : "yuv444p";
    std::vector<std::string> a = {
        "-hide_banner",
        "-loglevel",
        "error",
        "-nostats",
        "-y",
        "-f",
        "rawvideo",
        "-pixel_format",
        "rgb24",
        "-video_size",
        size,
        "-framerate",
        formatRate(s.fps),
        "-i",
        "pipe:0",
        // Probing the audio would wait for seconds of it before the first
        // frames are taken; its format is given in full anyway.
        "-probesize",
        "32",
        "-analyzeduration",
        "0",
        "-f",
        "s16le",
        "-ar",
        std::to_string(kSoundtrackRate),
        "-ac",
        std::to_string(kSoundtrackChannels),
        "-i",
        "pipe:3",
        "-map",
        "0:v",
        "-map",
        "1:a",
        // GL rows come bottom first; HD players expect BT.709 colours.
        "-vf",
        "vflip,scale=out_color_matrix=bt709:out_range=tv,format=" + pixels,
        "-c:v",
        "libx264",
        "-preset",
        "medium",
        "-crf",
        "18",
        "-colorspace",
        "bt709",
        "-color_primaries",
        "bt709",
        "-color_trc",
        "bt709",
        "-color_range",
        "tv",
        "-c:a",
        "aac",
        "-b:a",
        "192k",
    };
    // For these containers faststart moves the index to the front of the file, so playback can
    // begin before all of it is loaded.
    if (hasEnding(s.output, ".mp4") || hasEnding(s.output, ".mov") || hasEnding(s.output, ".m4v")) {
        a.push_back("-movflags");
        a.push_back("+faststart");
    }
    a.push_back(s.output);
    return a;
}

bool VideoEncoder::start(const std::string& program, const VideoSettings& settings,
                         std::string* error) {
    settings_ = settings;
    int video[2], audio[2];
    // Close-on-exec matters for the write ends: a copy left open in ffmpeg would keep it from
    // seeing the end of its own input.
    if (pipe2(video, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(audio, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        close(video[0]);
        close(video[1]);
        return false;
    }
    ChildCommand command;
    command.program = program;
    command.arguments = ffmpegArguments(settings);
    command.fds = {{video[0], 0}, {audio[0], 3}};
    pid_ = startChild(command, error);
    // Once the parent gives up its read ends, writing to an ffmpeg that has exited fails instead
    // of blocking on a full pipe.
    close(video[0]);
    close(audio[0]);
    if (pid_ < 0) {
        close(video[1]);
        close(audio[1]);
        return false;
    }
    // ffmpeg may ask for up to a tenth of a second of audio beyond the frame it
    // is taking; holding a quarter second of frames back keeps the audio ahead.
    heldFrameCount_ = std::max(2, static_cast<int>(std::ceil(settings.fps * kAudioLeadSeconds)));
    videoFd_ = video[1];
    audioFd_ = audio[1];
    audioClosed_ = false;
    // Started last, because the thread reads audioFd_ and audioClosed_ from its first moment.
    audioThread_ = std::thread([this] { feedAudio(); });
    return true;
}

// Copies the pixels, so the caller may reuse its buffer. The first heldFrameCount_ calls write
// nothing to the pipe, so a failure of ffmpeg can show up some frames late.
bool VideoEncoder::writeFrame(const unsigned char* rgb) {
    if (videoFd_ < 0 || failed_)
        return false;
    const size_t bytes = static_cast<size_t>(settings_.width) * settings_.height * 3;
    heldFrames_.emplace_back(rgb, rgb + bytes);
    while (static_cast<int>(heldFrames_.size()) > heldFrameCount_ && !failed_) sendHeldFrame();
    return !failed_;
}

// The reference points into the queue, so the frame is removed after the write. It goes even when
// the write failed, and failed_ then ends the callers' loops.
void VideoEncoder::sendHeldFrame() {
    const std::vector<unsigned char>& frame = heldFrames_.front();
    if (!writeAll(videoFd_, frame.data(), frame.size()))
        failed_ = true;
    heldFrames_.pop_front();
}

void VideoEncoder::writeAudio(std::vector<int16_t> samples) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        audioQueue_.push_back(std::move(samples));
    }
    queued_.notify_one();
}

void VideoEncoder::feedAudio() {
    bool broken = false;
    for (;;) {
        std::vector<int16_t> chunk;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            queued_.wait(lock, [this] { return !audioQueue_.empty() || audioClosed_; });
            // Empty after the wait means closed, so chunks queued before closing are still
            // written.
            if (audioQueue_.empty())
                break;
            // The chunk is taken out under the lock but written without it; otherwise a full pipe
            // would block writeAudio() and, with it, the video.
            chunk = std::move(audioQueue_.front());
            audioQueue_.pop_front();
        }
        // After a broken pipe keep draining, so finish() never waits on us.
        if (!broken)
            broken = !writeAll(audioFd_, chunk.data(), chunk.size() * sizeof(int16_t));
    }
    close(audioFd_);
    audioFd_ = -1;
}

// The held frames go out while the audio thread still runs, since ffmpeg may need sound to take
// them. Both pipes must be closed before the wait, because ffmpeg ends when its inputs do. With
// pid_ cleared, a second call, such as the destructor's, returns false at once.
bool VideoEncoder::finish() {
    if (pid_ <= 0)
        return false;
    while (!heldFrames_.empty() && !failed_) sendHeldFrame();
    heldFrames_.clear();
    if (videoFd_ >= 0) {
        close(videoFd_);
        videoFd_ = -1;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        audioClosed_ = true;
    }
    queued_.notify_one();
    if (audioThread_.joinable())
        audioThread_.join();
    const int status = waitChild(pid_);
    pid_ = -1;
    return status == 0 && !failed_;
}
