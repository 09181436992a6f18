// The garden's track, 100 s in D major: a calm, magical night. A pad rises
// out of silence; each of the seven lamp flashes (5 to 30 s) rings a celesta
// arpeggio on a new chord; the pulse and the theme begin with the first jet
// at 33.25 s and every jet's entry gets a harp sweep; the music broadens into
// the slow-motion passage at 81 s, climbs with the rising light from 92 s to
// the white-out at 97 s and settles back on the opening chord for the loop.
#include <cmath>
#include <string>
#include <vector>

#include "datagen/music_score.h"

namespace {

enum Channel {
    kPadChannel = 0,
    kStringChannel = 1,
    kCelestaChannel = 2,
    kGlockChannel = 3,
    kHarpChannel = 4,
    kFluteChannel = 5,
    kPizzChannel = 6,
    kChoirChannel = 7,
    kBassChannel = 8,
    kMusicBoxChannel = 10,
    kTimpaniChannel = 11,
};

struct Harmony {
    std::string bass;
    std::string pad;
    std::string arpeggio;  // eight tones for the harp's bar
};

const double kLampFlashes[] = {5.0, 9.2, 13.4, 17.5, 21.6, 25.8, 30.0};
const double kJetEntries[] = {33.25, 35.8, 41.6, 43.7, 63.3, 66.0, 71.5, 73.5};

constexpr double kPulseStart = 33.25;  // first jet
constexpr double kSlowMotion = 81.0;
constexpr double kBar = (kSlowMotion - kPulseStart) / 22.0;  // 22 bars up to the slow motion
constexpr double kBeat = kBar / 4.0;
constexpr double kRisingLight = 92.0;
constexpr double kWhiteOut = 97.0;
constexpr double kLength = 100.0;

void setUpChannels(Score& s) {
    s.length = kLength;
    s.programs[kPadChannel] = kWarmPad;
    s.programs[kStringChannel] = kSlowStrings;
    s.programs[kCelestaChannel] = kCelesta;
    s.programs[kGlockChannel] = kGlockenspiel;
    s.programs[kHarpChannel] = kHarp;
    s.programs[kFluteChannel] = kFlute;
    s.programs[kPizzChannel] = kPizzicato;
    s.programs[kChoirChannel] = kChoir;
    s.programs[kBassChannel] = kContrabass;
    s.programs[kMusicBoxChannel] = kMusicBox;
    s.programs[kTimpaniChannel] = kTimpani;
    const int pans[16] = {64, 58, 40, 88, 48, 76, 56, 70, 64, 64, 84, 64, 64, 64, 64, 64};
    const int volumes[16] = {82, 92, 100, 64, 96, 92, 80, 84, 90, 86, 70, 90, 100, 100, 100, 100};
    for (int c = 0; c < 16; ++c) {
        s.control(0, c, kPan, pans[c]);
        s.control(0, c, kVolume, volumes[c]);
        s.control(0, c, kExpression, 100);
    }
}

// 0 to 33.25 s: the pad grows, and every lamp flash brings a new chord.
void writeLampFlashes(Score& s) {
    const Harmony chords[7] = {
        {"D2", "D3 A3 C#4 E4 F#4", "D5 F#5 A5 C#6 E6"},
        {"B1", "B2 F#3 A3 C#4 D4", "B4 D5 F#5 A5 C#6"},
        {"G1", "G2 D3 F#3 B3 C#4", "G5 B5 C#6 D6 F#6"},
        {"E2", "E3 B3 D4 F#4 G4", "E5 G5 B5 D6 F#6"},
        {"F#2", "F#3 A3 C#4 E4", "F#5 A5 C#6 E6 F#6"},
        {"G1", "G3 B3 D4 F#4 A4", "G5 B5 D6 F#6 A6"},
        {"A1", "A2 D3 E3 G3 B3", "A5 B5 D6 E6 G6"},
    };
    s.chord(0.0, kLampFlashes[0] + 0.3, kPadChannel, keysOf("D3 A3 E4 F#4"), 70);
    s.ramp(0.0, 4.8, kPadChannel, kExpression, 25, 100);
    s.control(0.0, kStringChannel, kExpression, 55);
    for (int i = 0; i < 7; ++i) {
        const double start = kLampFlashes[i];
        const double end = i + 1 < 7 ? kLampFlashes[i + 1] : kPulseStart;
        const Harmony& h = chords[i];
        s.chord(start, end - start + 0.25, kPadChannel, keysOf(h.pad), 66);
        s.note(start, end - start + 0.2, kBassChannel, keyOf(h.bass), 52);
        if (i >= 2)
            s.chord(start, end - start + 0.3, kStringChannel, keysOf(h.pad), 54 + 3 * i);
        // The flash itself: a quick rising celesta figure, a glockenspiel
        // ping on its top note and a soft triangle.
        const std::vector<int> tones = keysOf(h.arpeggio);
        for (size_t k = 0; k < tones.size(); ++k) {
            s.note(start + 0.09 * k, 1.6 - 0.1 * k, kCelestaChannel, tones[k],
                   humanize(78, int(k) + 10 * i));
        }
        s.note(start, 2.2, kGlockChannel, tones.back(), 58);
        s.note(start, 1.0, kDrumChannel, kOpenTriangle, 38);
        s.chord(start, 2.5, kHarpChannel, {keyOf(h.bass) + 12, keyOf(h.bass) + 19}, 60);
        // From the fourth flash on, the music box answers between flashes.
        if (i >= 3) {
            s.note(start + 1.9, 0.6, kMusicBoxChannel, tones[3], 52);
            s.note(start + 2.4, 0.6, kMusicBoxChannel, tones[2], 48);
            s.note(start + 2.9, 1.0, kMusicBoxChannel, tones[1], 46);
        }
    }
    s.ramp(25.8, 33.2, kStringChannel, kExpression, 55, 85);
    // A soft timpani roll on A carries the last chord into the pulse.
    for (double t = 31.6; t < kPulseStart - 0.05; t += 0.085) {
        s.note(t, 0.1, kTimpaniChannel, keyOf("A2"), int(24 + 40 * (t - 31.6) / 1.6));
    }
}

const Harmony& pulseHarmony(int bar) {
    static const Harmony D{"D2", "A3 D4 F#4", "D3 A3 D4 F#4 A4 F#4 D4 A3"};
    static const Harmony Bm{"B1", "B3 D4 F#4", "B2 F#3 B3 D4 F#4 D4 B3 F#3"};
    static const Harmony G{"G1", "B3 D4 G4", "G2 D3 G3 B3 D4 B3 G3 D3"};
    static const Harmony A{"A1", "A3 C#4 E4", "A2 E3 A3 C#4 E4 C#4 A3 E3"};
    static const Harmony DoverFs{"F#2", "A3 D4 F#4", "F#2 D3 A3 D4 F#4 D4 A3 D3"};
    static const Harmony Em7{"E2", "G3 B3 D4", "E2 B2 E3 G3 B3 D4 B3 G3"};
    static const Harmony A7{"A1", "G3 C#4 E4", "A2 E3 G3 C#4 E4 C#4 G3 E3"};
    static const Harmony Fsm{"F#2", "A3 C#4 F#4", "F#2 C#3 F#3 A3 C#4 A3 F#3 C#3"};
    static const Harmony A7sus{"A1", "G3 D4 E4", "A2 E3 G3 D4 E4 D4 G3 E3"};
    static const Harmony* progression[22] = {&D, &Bm, &G,   &A,  &DoverFs, &G,    &Em7, &A7,
                                             &D, &Bm, &G,   &A,  &Fsm,     &Bm,   &Em7, &A7,
                                             &G, &A,  &Fsm, &Bm, &Em7,     &A7sus};
    return *progression[bar];
}

// 33.25 to 81 s: harp, pizzicato and strings under the theme.
void writePulse(Score& s) {
    const char* theme[22] = {"F#5:1.5 E5:0.5 D5:1 A5:1",
                             "B5:2 A5:1 F#5:1",
                             "G5:1.5 F#5:0.5 E5:1 D5:1",
                             "E5:3 r:1",
                             "F#5:1.5 E5:0.5 D5:1 A5:1",
                             "B5:1.5 C#6:0.5 D6:2",
                             "B5:1 A5:1 G5:1 F#5:1",
                             "E5:2 C#5:1 E5:1",
                             "A5:1.5 F#5:0.5 D6:2",
                             "C#6:1 B5:1 F#5:2",
                             "G5:1 A5:1 B5:1 D6:1",
                             "C#6:3 A5:1",
                             "C#6:1.5 B5:0.5 A5:1 F#5:1",
                             "D6:1.5 C#6:0.5 B5:2",
                             "G5:1 B5:1 E6:1 D6:1",
                             "C#6:2 E6:2",
                             "D6:2 B5:1 D6:1",
                             "E6:2 C#6:1 E6:1",
                             "F#6:2 E6:1 C#6:1",
                             "D6:2 F#6:2",
                             "G6:2 F#6:1 E6:1",
                             "E6:4"};
    s.control(kPulseStart, kCelestaChannel, kExpression, 92);
    for (int bar = 0; bar < 22; ++bar) {
        const double start = kPulseStart + bar * kBar;
        const Harmony& h = pulseHarmony(bar);
        const std::vector<int> arp = keysOf(h.arpeggio);
        for (int k = 0; k < 8; ++k) {
            s.note(start + k * kBeat * 0.5, kBeat * 1.6, kHarpChannel, arp[k],
                   humanize(k == 0 ? 68 : 56, bar * 8 + k));
        }
        s.note(start, kBeat * 0.8, kPizzChannel, keyOf(h.bass) + 12, humanize(72, bar));
        s.note(start + 2 * kBeat, kBeat * 0.8, kPizzChannel, keyOf(h.bass) + 19,
               humanize(64, bar + 50));
        s.note(start, kBar * 1.02, kBassChannel, keyOf(h.bass), 50 + (bar >= 16 ? 12 : 0));
        s.chord(start, kBar * 1.02, kStringChannel, keysOf(h.pad), 58 + (bar >= 8 ? 8 : 0));
        s.chord(start, kBar * 1.02, kPadChannel, keysOf(h.pad), 50);
        // The theme: celesta first, then the flute, then both an octave apart.
        const int channel = bar < 8 ? kCelestaChannel : kFluteChannel;
        s.melody(start, kBeat, channel, theme[bar], humanize(bar < 8 ? 80 : 86, bar), 0.92);
        if (bar >= 16) {
            s.melody(start, kBeat, kCelestaChannel, theme[bar], 66, 0.9);
            s.chord(start, kBar * 1.02, kChoirChannel, keysOf(h.pad), 62);
        }
        // Shaker eighths from the fifth bar, triangle every second bar.
        if (bar >= 4) {
            for (int k = 0; k < 8; ++k) {
                s.note(start + k * kBeat * 0.5, 0.1, kDrumChannel, kShaker,
                       humanize(k % 2 ? 18 : 27, bar * 8 + k + 300));
            }
        }
        if (bar % 2 == 0 && bar >= 4)
            s.note(start, 0.8, kDrumChannel, kOpenTriangle, 34);
    }
    s.ramp(kPulseStart + 16 * kBar, kSlowMotion, kStringChannel, kExpression, 85, 118);
    s.ramp(kPulseStart + 16 * kBar, kSlowMotion, kChoirChannel, kExpression, 50, 105);
    s.note(kSlowMotion - 1.6, 1.5, kDrumChannel, kRide, 40);

    // Each jet's entry: a rising harp sweep through the scale, a glockenspiel
    // ping and a whisper of cymbal.
    const std::vector<int> sweep = keysOf("D4 E4 F#4 A4 B4 D5 E5 F#5 A5");
    for (double jet : kJetEntries) {
        for (size_t k = 0; k < sweep.size(); ++k) {
            s.note(jet + 0.045 * k, 1.2, kHarpChannel, sweep[k], 58 + int(k) * 3);
        }
        s.note(jet + 0.4, 1.8, kGlockChannel, keyOf("A6"), 56);
        s.note(jet, 2.0, kDrumChannel, kSplash, 36);
    }
}

// 81 to 92 s: time slows; long chords, choir, scattered celesta notes.
void writeSlowMotion(Score& s) {
    const double starts[3] = {kSlowMotion, 84.7, 88.35};
    const char* pads[3] = {"G2 D3 F#3 B3 D4", "E2 B2 G3 D4 F#4", "A2 E3 A3 B3 E4"};
    const char* basses[3] = {"G1", "E1", "A1"};
    for (int i = 0; i < 3; ++i) {
        const double end = i < 2 ? starts[i + 1] : kRisingLight;
        s.chord(starts[i], end - starts[i] + 0.4, kStringChannel, keysOf(pads[i]), 70);
        s.chord(starts[i], end - starts[i] + 0.4, kPadChannel, keysOf(pads[i]), 64);
        s.chord(starts[i], end - starts[i] + 0.4, kChoirChannel, keysOf(pads[i]), 58);
        s.note(starts[i], end - starts[i] + 0.4, kBassChannel, keyOf(basses[i]), 62);
        s.note(starts[i], 4.0, kHarpChannel, keyOf(basses[i]) + 12, 64);
    }
    s.ramp(kSlowMotion, kSlowMotion + 1.5, kStringChannel, kExpression, 118, 80);
    s.ramp(kSlowMotion, kSlowMotion + 1.5, kChoirChannel, kExpression, 105, 70);
    s.melody(kSlowMotion + 0.5, 0.75, kCelestaChannel, "B5:2 A5:2 r:0.6 G5:2 F#5:2 r:0.6 E5:2 A5:3",
             56, 1.4);
}

// 92 to 100 s: the light rises; a quickening climb to the white-out, then a
// shimmer settling on the opening chord.
void writeRisingLight(Score& s) {
    const std::vector<int> ladder =
        keysOf("D3 F#3 A3 D4 E4 F#4 A4 B4 D5 E5 F#5 A5 B5 C#6 D6 E6 F#6 A6 B6 D7");
    double t = kRisingLight, step = 0.42;
    for (size_t k = 0; k < ladder.size() && t < kWhiteOut; ++k) {
        s.note(t, 1.5, kHarpChannel, ladder[k], 60 + int(k) * 2);
        s.note(t, 1.2, kCelestaChannel, ladder[k] + 12 <= 108 ? ladder[k] + 12 : ladder[k],
               54 + int(k) * 2);
        t += step;
        step *= 0.88;
    }
    s.chord(kRisingLight, kWhiteOut - kRisingLight + 2.6, kStringChannel,
            keysOf("D3 A3 D4 F#4 A4 D5"), 84);
    s.chord(kRisingLight, kWhiteOut - kRisingLight + 2.6, kChoirChannel, keysOf("D4 F#4 A4 D5"),
            72);
    s.note(kRisingLight, kWhiteOut - kRisingLight + 2.6, kBassChannel, keyOf("D2"), 70);
    s.ramp(kRisingLight, kWhiteOut, kStringChannel, kExpression, 45, 116);
    s.ramp(kRisingLight, kWhiteOut, kChoirChannel, kExpression, 40, 120);
    for (double r = 94.6; r < kWhiteOut; r += 0.075) {
        s.note(r, 0.1, kTimpaniChannel, keyOf("D2"), int(26 + 50 * (r - 94.6) / 2.4));
    }
    // The white-out.
    s.note(kWhiteOut, 4.0, kDrumChannel, kCrash, 72);
    s.note(kWhiteOut, 3.0, kTimpaniChannel, keyOf("D2"), 78);
    s.chord(kWhiteOut, 2.8, kGlockChannel, keysOf("D6 A6 D7"), 80);
    s.chord(kWhiteOut, 2.8, kCelestaChannel, keysOf("F#5 A5 D6 F#6"), 74);
    s.ramp(kWhiteOut + 0.2, 99.6, kStringChannel, kExpression, 127, 40);
    s.ramp(kWhiteOut + 0.2, 99.6, kChoirChannel, kExpression, 120, 30);
    // The opening chord again, so the loop rejoins the start.
    s.chord(98.2, 1.8, kPadChannel, keysOf("D3 A3 E4 F#4"), 60);
}

}  // namespace

Score composeOpeningTheme() {
    Score s;
    setUpChannels(s);
    writeLampFlashes(s);
    writePulse(s);
    writeSlowMotion(s);
    writeRisingLight(s);
    return s;
}
