// The island's track, 90 s in F major at 80 beats a minute: airy, warm and
// drifting. Fingerpicked nylon guitar and a warm pad carry a pan flute that
// wanders over Fmaj9, Dm9, Bbmaj9 and Csus; a vibraphone takes the tune
// later, and the last bars thin out to guitar and pad so the loop closes.
#include <string>
#include <vector>

#include "datagen/music_score.h"

namespace {

enum Channel {
    kPadChannel = 0,
    kGuitarChannel = 1,
    kBassChannel = 2,
    kFluteChannel = 3,
    kVibesChannel = 4,
    kStringChannel = 5,
    kAirChannel = 6,
};

constexpr double kBeat = 0.75;  // 80 beats a minute
constexpr double kBar = 4 * kBeat;
constexpr int kPairs = 15;  // two-bar chord spans: 30 bars, 90 s

struct Harmony {
    std::string bass;
    std::string pad;
    std::string picking;  // five tones: bass, then four upper strings
    const char* tuneA;    // two bars of the tune, first and second time
    const char* tuneB;
};

const Harmony kHarmonies[4] = {
    {"F2", "A3 C4 E4 G4", "F2 C3 G3 A3 E4", "C5:1.5 A4:0.5 G4:1 A4:1 C5:1 D5:1 E5:2",
     "A5:1.5 G5:0.5 E5:1 C5:1 D5:1 E5:1 G5:2"},
    {"D2", "F3 A3 C4 E4", "D2 A2 E3 F3 C4", "F5:1.5 E5:0.5 D5:1 C5:1 A4:3 r:1",
     "A5:1.5 G5:0.5 F5:1 E5:1 D5:3 r:1"},
    {"Bb1", "D4 F4 A4 C5", "Bb1 F2 C3 D3 A3", "D5:1 E5:1 F5:1 A5:1 G5:2 F5:1 E5:1",
     "F5:1 G5:1 A5:1 C6:1 D6:2 C6:1 A5:1"},
    {"C2", "F3 G3 C4 D4", "C2 G2 D3 F3 G3", "F5:2 G5:1 C5:1 C5:3 r:1", "G5:2 A5:1 F5:1 G5:3 r:1"},
};

void setUpChannels(Score& s) {
    s.length = kPairs * 2 * kBar;
    // Calmer than the garden: the island's picture is its quietest.
    s.loudness = -18.0;
    s.programs[kPadChannel] = kWarmPad;
    s.programs[kGuitarChannel] = kNylonGuitar;
    s.programs[kBassChannel] = kFretlessBass;
    s.programs[kFluteChannel] = kPanFlute;
    s.programs[kVibesChannel] = kVibraphone;
    s.programs[kStringChannel] = kSlowStrings;
    s.programs[kAirChannel] = kNewAgePad;
    const int pans[16] = {64, 50, 64, 78, 40, 70, 58, 64, 64, 64, 64, 64, 64, 64, 64, 64};
    const int volumes[16] = {80,  96, 92,  96,  86,  76,  60,  100,
                             100, 80, 100, 100, 100, 100, 100, 100};
    for (int c = 0; c < 16; ++c) {
        s.control(0, c, kPan, pans[c]);
        s.control(0, c, kVolume, volumes[c]);
        s.control(0, c, kExpression, 100);
    }
}

// Eight picked notes a bar: bass, then the upper strings in a rolling order.
void pickGuitar(Score& s, double start, const Harmony& h, int index) {
    const std::vector<int> tones = keysOf(h.picking);
    const int order[8] = {0, 2, 3, 4, 1, 3, 2, 4};
    for (int k = 0; k < 8; ++k) {
        const int velocity = k == 0 ? 70 : (k == 4 ? 60 : 52);
        s.note(start + k * kBeat * 0.5, kBeat * 2.0, kGuitarChannel, tones[order[k]],
               humanize(velocity, index * 8 + k));
    }
}

}  // namespace

Score composeDrift() {
    Score s;
    setUpChannels(s);
    s.ramp(0.0, 3.0, kPadChannel, kExpression, 60, 100);
    for (int pair = 0; pair < kPairs; ++pair) {
        const Harmony& h = kHarmonies[pair % 4];
        const double start = pair * 2 * kBar;
        s.chord(start, 2 * kBar + 0.2, kPadChannel, keysOf(h.pad), 58);
        if (pair >= 1 && pair <= 13)
            s.chord(start, 2 * kBar + 0.2, kAirChannel, keysOf(h.pad), 40);
        for (int half = 0; half < 2; ++half) {
            const double bar = start + half * kBar;
            pickGuitar(s, bar, h, pair * 2 + half);
            if (pair >= 1 && pair <= 13) {
                s.note(bar, kBeat * 1.8, kBassChannel, keyOf(h.bass),
                       humanize(74, pair * 2 + half));
                s.note(bar + 2.5 * kBeat, kBeat * 1.4, kBassChannel, keyOf(h.bass) + 7,
                       humanize(62, pair * 2 + half + 40));
            }
            // Light percussion while the tune plays: shaker eighths, a soft
            // ride bell on the second and fourth beats.
            if (pair >= 2 && pair <= 12) {
                for (int k = 0; k < 8; ++k) {
                    s.note(bar + k * kBeat * 0.5, 0.1, kDrumChannel, kShaker,
                           humanize(k % 2 ? 20 : 30, (pair * 2 + half) * 8 + k + 500));
                }
                s.note(bar + kBeat, 0.5, kDrumChannel, kRideBell, 26);
                s.note(bar + 3 * kBeat, 0.5, kDrumChannel, kRideBell, 22);
            }
        }
        // The tune: pan flute twice through the changes, then vibraphone.
        if (pair >= 2 && pair <= 5)
            s.melody(start, kBeat, kFluteChannel, h.tuneA, humanize(84, pair), 0.96);
        if (pair >= 6 && pair <= 9)
            s.melody(start, kBeat, kFluteChannel, h.tuneB, humanize(88, pair), 0.96);
        if (pair >= 10 && pair <= 12)
            s.melody(start, kBeat, kVibesChannel, h.tuneA, humanize(82, pair), 1.2);
        if (pair >= 6 && pair <= 12)
            s.chord(start, 2 * kBar + 0.2, kStringChannel, keysOf(h.pad), 56);
    }
    s.ramp(6 * 2 * kBar, 7 * 2 * kBar, kStringChannel, kExpression, 40, 100);
    s.ramp(12 * 2 * kBar, 13 * 2 * kBar, kStringChannel, kExpression, 100, 30);
    return s;
}
