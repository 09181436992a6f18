// The mirror sphere's track, 90 s in C minor, slow (4.5 s a bar): deep and
// mysterious. A low drone and breathing strings under a halo pad, a sparse
// piano motif that climbs and falls, voices in the middle, a distant bell at
// each section; the last bars dissolve so the fade to black meets silence.
#include <string>
#include <vector>

#include "datagen/music_score.h"

namespace {

enum Channel {
    kPadChannel = 0,
    kStringChannel = 1,
    kPianoChannel = 2,
    kBassChannel = 3,
    kVoiceChannel = 4,
    kHarpChannel = 5,
    kBellChannel = 6,
    kBowedChannel = 7,
    kHornChannel = 10,
    kTimpaniChannel = 11,
};

constexpr double kBar = 4.5;
constexpr double kBeat = kBar / 4.0;
constexpr int kBars = 20;  // 90 s

struct Harmony {
    std::string bass;
    std::string pad;
};

const Harmony& harmonyOf(int bar) {
    static const Harmony Cm{"C2", "G3 C4 D4 Eb4"};
    static const Harmony Ab{"Ab1", "G3 C4 Eb4"};
    static const Harmony Fm{"F1", "Ab3 C4 Eb4 G4"};
    static const Harmony Db{"Db2", "F3 Ab3 C4 G4"};
    static const Harmony Gsus{"G1", "F3 C4 D4 Ab4"};
    static const Harmony Eb{"Bb1", "G3 Bb3 D4 Eb4"};
    static const Harmony Bbsus{"Bb1", "F3 Bb3 C4 Eb4"};
    static const Harmony* progression[kBars] = {&Cm,   &Cm,   &Ab, &Ab, &Fm, &Fm, &Db,
                                                &Gsus, &Cm,   &Eb, &Ab, &Fm, &Db, &Bbsus,
                                                &Ab,   &Gsus, &Cm, &Ab, &Fm, &Cm};
    return *progression[bar];
}

void setUpChannels(Score& s) {
    s.length = kBars * kBar;
    s.programs[kPadChannel] = kHaloPad;
    s.programs[kStringChannel] = kSlowStrings;
    s.programs[kPianoChannel] = kPiano;
    s.programs[kBassChannel] = kContrabass;
    s.programs[kVoiceChannel] = kVoiceOohs;
    s.programs[kHarpChannel] = kHarp;
    s.programs[kBellChannel] = kTubularBells;
    s.programs[kBowedChannel] = kBowedPad;
    s.programs[kHornChannel] = kFrenchHorn;
    s.programs[kTimpaniChannel] = kTimpani;
    // The track swells toward the camera's closest pass of the statue, 55 to
    // 65 s into it, and falls back for the fade to black.
    s.loudness = -17.0;
    s.levels = {{0, -4}, {20, -3.5}, {40, -2}, {53, 0}, {66, 0}, {74, -3}, {82, -5}, {90, -4}};
    const int pans[16] = {64, 56, 72, 64, 48, 40, 84, 64, 64, 64, 58, 70, 64, 64, 64, 64};
    const int volumes[16] = {84,  96,  92,  100, 80,  80,  62,  70,
                             100, 100, 100, 100, 100, 100, 100, 100};
    for (int c = 0; c < 16; ++c) {
        s.control(0, c, kPan, pans[c]);
        s.control(0, c, kVolume, volumes[c]);
        s.control(0, c, kExpression, 100);
        s.control(0, c, kReverb, 100);
    }
}

}  // namespace

Score composeDepths() {
    Score s;
    setUpChannels(s);
    const char* motifs[8] = {
        "G4:1 Eb5:1 D5:1.5 C5:0.5", "G4:4", "Ab4:1 Eb5:1 D5:1 C5:1", "Bb4:2 G4:2",
        "C5:1 G5:1 F5:1.5 Eb5:0.5", "D5:4", "Eb5:1 D5:1 C5:1 Ab4:1", "B4:4"};
    for (int bar = 0; bar < kBars; ++bar) {
        const double start = bar * kBar;
        const Harmony& h = harmonyOf(bar);
        const bool ending = bar >= 17;
        s.note(start, kBar + 0.3, kBassChannel, keyOf(h.bass), ending ? 50 : 62);
        s.chord(start, kBar + 0.3, kPadChannel, keysOf(h.pad), 60);
        s.chord(start, kBar + 0.3, kStringChannel, keysOf(h.pad), ending ? 48 : 60);
        // The strings breathe: each bar swells and falls back.
        const int peak = bar >= 8 && bar < 16 ? 110 : (ending ? 60 : 90);
        s.ramp(start, start + kBar * 0.55, kStringChannel, kExpression, 50, peak);
        s.ramp(start + kBar * 0.55, start + kBar, kStringChannel, kExpression, peak, 50);
        if (bar >= 4 && bar < 18)
            s.chord(start, kBar + 0.3, kBowedChannel, keysOf(h.pad), 50);
        // The piano motif from the third bar to the sixteenth.
        if (bar >= 2 && bar < 16) {
            const int phrase = (bar - 2) % 8;
            const int octave = bar >= 10 ? 12 : 0;
            std::string line = motifs[phrase];
            s.melody(start, kBeat, kPianoChannel, line, humanize(bar >= 10 ? 66 : 58, bar), 1.6);
            if (octave && phrase % 2 == 1) {
                s.note(start + kBeat * 0.5, kBeat * 3, kPianoChannel, keyOf(h.bass) + 36, 44);
            }
        }
        // Voices in the middle section, harp ripples under them.
        if (bar >= 8 && bar < 16) {
            s.chord(start, kBar + 0.3, kVoiceChannel, keysOf(h.pad), 62);
            const std::vector<int> tones = keysOf(h.pad);
            for (int k = 0; k < 4; ++k) {
                s.note(start + k * kBeat, kBeat * 2, kHarpChannel, tones[k % tones.size()] - 12,
                       humanize(50, bar * 4 + k));
            }
        }
        if (bar == 0 || bar == 8 || bar == 16)
            s.note(start + 0.2, 6.0, kBellChannel, keyOf("C4"), 52);
    }
    // The climax: horns growing under the voices from bar 10, a soft timpani stroke
    // at each of the bars around the closest pass.
    for (int bar = 10; bar < 15; ++bar) {
        const Harmony& h = harmonyOf(bar);
        std::vector<int> horn = keysOf(h.pad);
        horn.resize(3);
        for (int& key : horn) key -= 12;
        s.chord(bar * kBar, kBar + 0.3, kHornChannel, horn, bar == 10 ? 48 : (bar == 11 ? 56 : 62));
        if (bar >= 12)
            s.note(bar * kBar, 2.0, kTimpaniChannel, keyOf(h.bass) + 12, bar == 13 ? 70 : 60);
    }
    s.ramp(10 * kBar, 12 * kBar, kHornChannel, kExpression, 40, 110);
    s.ramp(14 * kBar, 15 * kBar, kHornChannel, kExpression, 110, 40);

    // The close: a last, low piano question and everything dies away.
    s.melody(17 * kBar + kBeat, kBeat, kPianoChannel, "G4:2 Eb4:2 r:1 D4:3", 44, 1.5);
    s.ramp(17 * kBar, kBars * kBar - 1.0, kPadChannel, kExpression, 100, 12);
    s.ramp(17 * kBar, kBars * kBar - 1.0, kBassChannel, kExpression, 100, 20);
    s.ramp(0.0, 2.0, kPadChannel, kExpression, 40, 100);
    return s;
}
