// Music streams on SDL2 audio and libmpg123.
//
// Each track opens its own SDL output device (its "system") and its own mpg123
// decoder on the file. SDL's audio thread pulls samples through pullSamples,
// which decodes the next piece from disk; at the end of the file the decoder
// seeks back to the start inside the same callback, so the loop has no gap.
// A paused device keeps its decoder where it stopped and SDL writes silence.
// Buffers are small and a sound server is asked to queue several of them
// (see kServerQueueMilliseconds), so that a switch is heard within the
// server's latency and a busy machine does not break the music up.
//
// Without any working output device (no sound card) the tracks play silently
// and the first one says so once on stderr; the show runs on. Each silent
// track then has its own pacing thread that pulls and drops its samples in
// real time: SDL's own silent driver opens only one device at a time, and
// the tracks must stay independent players. The same happens when SDL's
// "dummy" driver is asked for (tests, CI), without the notice.
#include "audio/music_track.h"

#include <SDL2/SDL.h>
#include <mpg123.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
// Frames per SDL buffer, about 23 ms: a track that is resumed is heard from
// the next buffer its device asks for, so a switch waits up to this long on
// top of what the sound server holds queued.
constexpr Uint16 kOutputSamples = 1024;
// What a PulseAudio server (or PipeWire's PulseAudio service) keeps queued
// for each track, in ms. SDL would ask it for one buffer only; that few
// milliseconds break up when the machine is busy (software rendering beside
// other work), while larger buffers delay every switch by up to a buffer
// more than the server's latency. Small buffers in a deeper queue do both.
constexpr const char* kServerQueueMilliseconds = "100";
constexpr const char* kSilentDriver = "dummy";

// Whether any track holds an open device; the silent fallback only happens
// before the first one, so all tracks share one kind of output.
int s_openDevices = 0;
// Set once no device could be opened (or SDL's silent driver was asked for):
// every later track plays silently as well.
bool s_silentOutput = false;
int s_liveTracks = 0;  // the decision is made afresh once every track is gone

uint32_t encodeVersion(const SDL_version& v) {
    return (static_cast<uint32_t>(v.major) << 16) | (static_cast<uint32_t>(v.minor) << 8) |
           static_cast<uint32_t>(v.patch);
}

bool usingSilentDriver() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver != nullptr && std::strcmp(driver, kSilentDriver) == 0;
}

// mpg123 reports MPG123_ERR and keeps the detail in the handle.
int decoderResult(mpg123_handle* decoder, int code) {
    if (code == MPG123_OK)
        return kSoundOk;
    if (code == MPG123_ERR && decoder != nullptr) {
        const int detail = mpg123_errcode(decoder);
        if (detail > 0)
            return detail;
    }
    if (code == MPG123_DONE || code == MPG123_NEED_MORE)
        return kSoundNoAudioFrames;
    return code > 0 ? code : MPG123_ERR_NULL;
}

}  // namespace

const char* soundResultString(int result) {
    switch (result) {
        case kSoundOk:
            return "No errors.";
        case kSoundDeviceOpenFailed:
            return SDL_GetError();
        case kSoundNoAudioFrames:
            return "The file holds no MPEG audio.";
        case kSoundNotOpened:
            return "The track has no output device.";
        default:
            return mpg123_plain_strerror(result);
    }
}

void checkSoundResult(int result) {
    if (result == kSoundOk)
        return;
    std::printf("FMOD error! (%d) %s\n", result, soundResultString(result));
    std::exit(-1);
}

MusicTrack::MusicTrack(const char* path) {
    started_ = false;
    ++s_liveTracks;

    // The sound system: SDL's audio subsystem and the decoder library. SDL
    // would otherwise turn SIGINT and SIGTERM into events nobody reads, and
    // the show could no longer be stopped from outside.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The PulseAudio client library reads this when a stream connects; a
    // value the user has set is kept.
    setenv("PULSE_LATENCY_MSEC", kServerQueueMilliseconds, 0);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        audioInitialised_ = true;
    const int initialised = mpg123_init();
    result = initialised == MPG123_OK ? int{kSoundOk} : decoderResult(nullptr, initialised);
    checkSoundResult(result);

    SDL_version linked;
    SDL_GetVersion(&linked);
    version = encodeVersion(linked);
    if (version < kRequiredSoundVersion) {
        std::printf(
            "Error!  You are using an old version of FMOD %08x.  This program requires %08x\n",
            version, kRequiredSoundVersion);
    }

    result = openOutput();
    checkSoundResult(result);
    result = openStream(path);
    checkSoundResult(result);
}

MusicTrack::~MusicTrack() {
    silentQuit_ = true;
    if (silentThread_.joinable())
        silentThread_.join();
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for the audio thread to leave the callback
        --s_openDevices;
    }
    if (decoder_ != nullptr)
        mpg123_delete(decoder_);
    if (audioInitialised_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (--s_liveTracks == 0)
        s_silentOutput = false;
}

// One output device per track, opened paused. Without a usable device the
// track plays silently on its own pacing thread (see silentOutput).
int MusicTrack::openOutput() {
    if (!s_silentOutput && audioInitialised_ && !usingSilentDriver()) {
        SDL_AudioSpec wanted;
        SDL_zero(wanted);
        wanted.freq = kOutputRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = kOutputChannels;
        wanted.samples = kOutputSamples;
        wanted.callback = &MusicTrack::pullSamples;
        wanted.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (device_ != 0) {
            ++s_openDevices;
            return kSoundOk;
        }
        // A device that worked for an earlier track and fails now is a real failure.
        if (s_openDevices > 0)
            return kSoundDeviceOpenFailed;
    }
    if (!s_silentOutput && !(audioInitialised_ && usingSilentDriver())) {
        std::fprintf(stderr, "No audio output device (%s); the music plays silently.\n",
                     audioInitialised_ ? SDL_GetError() : "no audio driver");
    }
    s_silentOutput = true;
    silent_ = true;
    return kSoundOk;
}

// Opens the file for decoding in SDL's output format; it is read piece by
// piece later, never loaded whole.
int MusicTrack::openStream(const char* path) {
    int code = MPG123_OK;
    decoder_ = mpg123_new(nullptr, &code);
    if (decoder_ == nullptr)
        return decoderResult(nullptr, code);
    mpg123_param(decoder_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(decoder_);
    code = mpg123_format(decoder_, kOutputRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (code != MPG123_OK)
        return decoderResult(decoder_, code);

    // The output is paused and has never pulled; the decoder belongs to the
    // output's thread from play() on.
    code = mpg123_open(decoder_, path);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (code == MPG123_OK)
        code = mpg123_getformat(decoder_, &rate, &channels, &encoding);
    return decoderResult(decoder_, code);
}

void MusicTrack::play() {
    result = device_ != 0 || silent_ ? kSoundOk : kSoundNotOpened;
    checkSoundResult(result);
    started_ = true;
    if (silent_) {
        silentPaused_ = false;
        if (!silentThread_.joinable())
            silentThread_ = std::thread(&MusicTrack::silentOutput, this);
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

void MusicTrack::togglePause() {
    if (!started_)
        return;
    if (silent_) {
        silentPaused_ = !silentPaused_;
        return;
    }
    const bool paused = SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PAUSED;
    SDL_PauseAudioDevice(device_, paused ? 0 : 1);
}

void MusicTrack::update() {}

bool MusicTrack::isPaused() const {
    if (!started_)
        return true;
    if (silent_)
        return silentPaused_;
    return SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING;
}

// The track's own thread when there is no output device: it pulls one
// buffer per buffer period while playing, as a device would, and drops it.
void MusicTrack::silentOutput() {
    std::vector<Uint8> buffer(static_cast<size_t>(kOutputSamples) * kOutputChannels * 2);
    const auto period = std::chrono::microseconds(1000000LL * kOutputSamples / kOutputRate);
    auto next = std::chrono::steady_clock::now();
    while (!silentQuit_) {
        next += period;
        std::this_thread::sleep_until(next);
        if (!silentPaused_)
            fillBuffer(buffer.data(), static_cast<int>(buffer.size()));
    }
}

// SDL's audio thread.
void SDLCALL MusicTrack::pullSamples(void* track, Uint8* out, int length) {
    static_cast<MusicTrack*>(track)->fillBuffer(out, length);
}

// SDL's audio thread: decodes the next piece; at the end of the file it goes
// back to the start and keeps filling, so the loop is seamless.
void MusicTrack::fillBuffer(Uint8* out, int length) {
    size_t filled = 0;
    const size_t wanted = static_cast<size_t>(length);
    int emptyReads = 0;
    while (filled < wanted) {
        size_t done = 0;
        const int code = mpg123_read(decoder_, out + filled, wanted - filled, &done);
        filled += done;
        if (done > 0)
            emptyReads = 0;
        if (code == MPG123_OK || code == MPG123_NEW_FORMAT)
            continue;
        // A read that ends the file (or fails) without output twice in a row
        // means there is nothing left to loop; keep silence then.
        if (done == 0 && ++emptyReads > 1)
            break;
        if (code == MPG123_DONE) {
            mpg123_seek(decoder_, 0, SEEK_SET);
        } else if (done == 0) {
            break;
        }
    }
    if (filled < wanted)
        std::memset(out + filled, 0, wanted - filled);
}
