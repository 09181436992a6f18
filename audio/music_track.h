// Streamed music: one MP3 file per track, decoded from disk in pieces by its
// own SDL audio device, looping at its end.
//
// Threads: every public member function is called on the GLUT thread. SDL's
// audio thread of each device (or the track's own pacing thread when there is
// no device) pulls the decoded samples through fillBuffer; once play() has
// run, only that thread touches the decoder.
#pragma once

#include <SDL2/SDL_audio.h>

#include <atomic>
#include <cstdint>
#include <thread>

struct mpg123_handle_struct;

// Result codes of the sound calls, one integer space for both libraries:
//   0            success
//   1 .. 999     mpg123's own error codes (text from mpg123_plain_strerror)
//   1001 ..      failures of SDL's audio output or of the stream (below);
//                the SDL ones take their text from SDL_GetError
enum SoundResult : int {
    kSoundOk = 0,
    kSoundDeviceOpenFailed = 1001,  // a further output device could not be opened
    kSoundNoAudioFrames = 1002,     // the file holds no MPEG audio
    kSoundNotOpened = 1003,         // play on a track without an output
};

// Library versions are compared as 0x00MMmmpp (major, minor, patch of SDL).
constexpr uint32_t kRequiredSoundVersion = 0x00020004;  // SDL 2.0.4: the no-signal-handlers hint

// Text for a result code, as checkSoundResult prints it.
const char* soundResultString(int result);
// Prints "FMOD error! (%d) %s" for any result but kSoundOk and exits with -1.
void checkSoundResult(int result);

class MusicTrack {
  public:
    // Opens the output device and the stream; returns only on success (any
    // failure ends the program through checkSoundResult).
    explicit MusicTrack(const char* path);
    // The show never deletes its tracks; tests do, to start SDL afresh.
    ~MusicTrack();
    MusicTrack(const MusicTrack&) = delete;
    MusicTrack& operator=(const MusicTrack&) = delete;

    // Starts the stream from where it stands, not paused.
    void play();
    // Pauses a playing track, resumes a paused one; nothing before play().
    void togglePause();
    // Per-frame hook; SDL's audio thread does the streaming, so it has nothing to do.
    void update();
    // True until play() and whenever the track is paused.
    bool isPaused() const;

    int result = kSoundOk;  // result of the last checked call
    uint32_t version = 0;   // SDL's version as 0x00MMmmpp

  private:
    static void SDLCALL pullSamples(void* track, Uint8* out, int length);
    void fillBuffer(Uint8* out, int length);
    int openOutput();
    int openStream(const char* path);
    void silentOutput();

    SDL_AudioDeviceID device_ = 0;             // the track's own output device
    mpg123_handle_struct* decoder_ = nullptr;  // the opened stream
    bool started_ = false;                     // play() has run (the stream has a channel)
    bool audioInitialised_ = false;            // this track holds a reference on SDL audio
    bool silent_ = false;                      // no device: the pacing thread pulls instead
    std::thread silentThread_;                 // that thread, started by play()
    std::atomic<bool> silentPaused_{true};     // written on the GLUT thread, read by the pacer
    std::atomic<bool> silentQuit_{false};
};
