// Music as note events: a score in seconds, composed in code and rendered
// offline with a General MIDI soundfont, then encoded to MP3.
#pragma once

#include <string>
#include <vector>

// General MIDI programs the scores use (0-based).
enum GmProgram {
    kPiano = 0,
    kCelesta = 8,
    kGlockenspiel = 9,
    kMusicBox = 10,
    kVibraphone = 11,
    kTubularBells = 14,
    kNylonGuitar = 24,
    kFretlessBass = 35,
    kCello = 42,
    kContrabass = 43,
    kPizzicato = 45,
    kHarp = 46,
    kTimpani = 47,
    kStrings = 48,
    kSlowStrings = 49,
    kChoir = 52,
    kVoiceOohs = 53,
    kFrenchHorn = 60,
    kOboe = 68,
    kClarinet = 71,
    kFlute = 73,
    kPanFlute = 75,
    kNewAgePad = 88,
    kWarmPad = 89,
    kChoirPad = 91,
    kBowedPad = 92,
    kHaloPad = 94,
    kSweepPad = 95,
};

// General MIDI percussion keys (channel 9).
enum GmDrum {
    kKick = 36,
    kSideStick = 37,
    kRimShot = 37,
    kClosedHat = 42,
    kPedalHat = 44,
    kOpenHat = 46,
    kLowTom = 45,
    kCrash = 49,
    kRide = 51,
    kRideBell = 53,
    kSplash = 55,
    kCrash2 = 57,
    kCabasa = 69,
    kMaracas = 70,
    kMuteTriangle = 80,
    kOpenTriangle = 81,
    kShaker = 82,
    kJingleBell = 83,
    kBellTree = 84,
};

constexpr int kDrumChannel = 9;
constexpr int kSampleRate = 44100;  // Hz

struct NoteEvent {
    double time;      // seconds from the start of the loop
    double duration;  // seconds
    int channel;
    int key;       // MIDI key, 60 = middle C
    int velocity;  // 1..127
};

struct ControlEvent {
    double time;
    int channel;
    int controller;  // MIDI controller number
    int value;
};

// A point of a track's level curve: the gain in dB at a time; the gain
// moves in a straight line (in dB) from point to point.
struct LevelPoint {
    double time;
    double gainDb;
};

struct Score {
    double length = 0;  // loop length in seconds; the file is exactly this long
    // Integrated loudness the track is levelled to, in LUFS, as far as its
    // peak stays below -1 dBFS; 0 levels its peak to -1 dBFS instead.
    double loudness = 0;
    std::vector<LevelPoint> levels;  // applied before levelling; none: flat
    int programs[16] = {};           // GM program per channel (channel 9 is percussion)
    std::vector<NoteEvent> notes;
    std::vector<ControlEvent> controls;

    void note(double time, double duration, int channel, int key, int velocity);
    void chord(double time, double duration, int channel, const std::vector<int>& keys,
               int velocity);
    void control(double time, int channel, int controller, int value);
    // Moves a controller smoothly from one value to another (steps of 50 ms).
    void ramp(double start, double end, int channel, int controller, int from, int to);
    // Plays a line of "key:beats" tokens ("r" rests, "D5:1.5"), from `time`
    // at `beat` seconds per beat; returns the time after the last token.
    double melody(double time, double beat, int channel, const std::string& line, int velocity,
                  double legato = 0.95);
};

// MIDI key of a note name such as "C4" (60), "F#5", "Bb2".
int keyOf(const std::string& name);
// Keys of space-separated note names.
std::vector<int> keysOf(const std::string& names);
// A velocity varied by a few steps, the same for the same (velocity, index).
int humanize(int velocity, int index, int spread = 6);

constexpr int kVolume = 7, kPan = 10, kExpression = 11, kReverb = 91, kChorus = 93;

// Renders the score to interleaved stereo float samples, exactly
// length * kSampleRate frames. What still sounds at the end (release and
// reverb tails) is folded over the start, so the loop joins without a click.
std::vector<float> renderScore(const Score& score, const std::string& soundFont);

// Integrated loudness in LUFS of interleaved stereo samples at `rate` Hz.
double integratedLoudness(const std::vector<float>& samples, int rate);

// Encodes interleaved stereo samples to a constant-bitrate MP3 with a gapless
// (LAME) header, so decoders return exactly the samples given.
void encodeMp3(const std::string& path, const std::vector<float>& samples, int kbps);

// The three tracks.
Score composeOpeningTheme();
Score composeDrift();
Score composeDepths();
