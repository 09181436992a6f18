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

int bytesPerPixel(const std::string& pixelFormat) {
    return pixelFormat == "rgba" ? 4 : 3;
}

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
        s.pixelFormat,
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
    };
    auto add = [&a](std::initializer_list<std::string> words) {
        a.insert(a.end(), words.begin(), words.end());
    };
    if (s.lossless) {
        // GL rows come bottom first; the colours stay the bytes drawn. FFV1
        // version 3 in slices, each frame a key frame, so that ffmpeg can spread
        // it over threads and a piece can be cut anywhere.
        add({"-vf", "vflip,format=bgr0", "-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "16",
             "-slicecrc", "1"});
    } else {
        // HD players expect BT.709 colours.
        add({"-vf", "vflip,scale=out_color_matrix=bt709:out_range=tv,format=" + pixels, "-c:v",
             "libx264", "-preset", "medium", "-crf", "18", "-colorspace", "bt709",
             "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"});
    }
    if (s.piece)
        add({"-c:a", "pcm_s16le"});
    else if (s.lossless)
        add({"-c:a", "flac"});
    else
        add({"-c:a", "aac", "-b:a", "192k"});
    for (const auto& [key, value] : s.metadata) add({"-metadata", key + "=" + value});
    if (s.piece) {
        // QuickTime keeps each frame's time exactly (in steps of the frame
        // rate) and tags of any name.
        add({"-movflags", "use_metadata_tags", "-f", "mov"});
    } else if (hasEnding(s.output, ".mp4") || hasEnding(s.output, ".mov") ||
               hasEnding(s.output, ".m4v")) {
        add({"-movflags", "+faststart"});
    }
    a.push_back(s.output);
    return a;
}

bool VideoEncoder::start(const std::string& program, const VideoSettings& settings,
                         std::string* error) {
    settings_ = settings;
    frameBytes_ =
        static_cast<size_t>(settings.width) * settings.height * bytesPerPixel(settings.pixelFormat);
    int video[2], audio[2];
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
    // A larger pipe lets a frame go over in fewer turns between the threads.
    fcntl(video[1], F_SETPIPE_SZ, 1 << 20);
    ChildCommand command;
    command.program = program;
    command.arguments = ffmpegArguments(settings);
    command.fds = {{video[0], 0}, {audio[0], 3}};
    pid_ = startChild(command, error);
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
    videoClosed_ = false;
    failed_ = false;
    submitted_ = videoQueued_ = videoWritten_ = 0;
    audioThread_ = std::thread([this] { feedAudio(); });
    videoThread_ = std::thread([this] { feedVideo(); });
    return true;
}

bool VideoEncoder::submitFrame(const unsigned char* pixels) {
    if (videoFd_ < 0)
        return false;
    std::lock_guard<std::mutex> lock(videoMutex_);
    if (failed_)
        return false;
    videoQueue_.push_back(pixels);
    ++videoQueued_;
    ++submitted_;
    videoChanged_.notify_all();
    return true;
}

long long VideoEncoder::framesWritten() {
    std::lock_guard<std::mutex> lock(videoMutex_);
    return videoWritten_;
}

bool VideoEncoder::waitWritten(long long count) {
    std::unique_lock<std::mutex> lock(videoMutex_);
    videoChanged_.wait(lock, [&] { return videoWritten_ >= count || failed_; });
    return !failed_;
}

void VideoEncoder::feedVideo() {
    for (;;) {
        const unsigned char* frame = nullptr;
        {
            std::unique_lock<std::mutex> lock(videoMutex_);
            // A frame goes once the frames held behind it are in (their audio
            // is queued), or at the end.
            videoChanged_.wait(lock, [&] {
                return (!videoQueue_.empty() &&
                        (static_cast<long long>(videoQueue_.size()) > heldFrameCount_ ||
                         videoClosed_)) ||
                       (videoQueue_.empty() && videoClosed_);
            });
            if (videoQueue_.empty())
                break;
            frame = videoQueue_.front();
            if (failed_) {
                // After a broken pipe keep draining, so nobody waits on us.
                videoQueue_.pop_front();
                ++videoWritten_;
                videoChanged_.notify_all();
                continue;
            }
        }
        const bool written = writeAll(videoFd_, frame, frameBytes_);
        {
            std::lock_guard<std::mutex> lock(videoMutex_);
            if (!written)
                failed_ = true;
            videoQueue_.pop_front();
            ++videoWritten_;
        }
        videoChanged_.notify_all();
    }
}

void VideoEncoder::writeAudio(std::vector<int16_t> samples) {
    {
        std::lock_guard<std::mutex> lock(audioMutex_);
        audioQueue_.push_back(std::move(samples));
    }
    audioQueued_.notify_one();
}

void VideoEncoder::feedAudio() {
    bool broken = false;
    for (;;) {
        std::vector<int16_t> chunk;
        {
            std::unique_lock<std::mutex> lock(audioMutex_);
            audioQueued_.wait(lock, [this] { return !audioQueue_.empty() || audioClosed_; });
            if (audioQueue_.empty())
                break;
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

bool VideoEncoder::finish() {
    if (pid_ <= 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(videoMutex_);
        videoClosed_ = true;
    }
    videoChanged_.notify_all();
    if (videoThread_.joinable())
        videoThread_.join();
    if (videoFd_ >= 0) {
        close(videoFd_);
        videoFd_ = -1;
    }
    {
        std::lock_guard<std::mutex> lock(audioMutex_);
        audioClosed_ = true;
    }
    audioQueued_.notify_one();
    if (audioThread_.joinable())
        audioThread_.join();
    const int status = waitChild(pid_);
    pid_ = -1;
    return status == 0 && !failed_;
}
