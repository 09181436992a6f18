// What a step of the show makes happen outside its state. The director and
// the scripts only describe it; the shell applies the events after the step,
// in the order they were given.
#pragma once

#include <vector>

struct ShowEvent {
    enum Kind {
        kTrackToggled,  // the music track `index` (1..3) is paused or resumed
        kTrackUpdated,  // the music track `index` gets its per-frame update
        kJetsAdvanced,  // every jet emits for `seconds` times `scale` and moves by it
        kJetStarted,    // the jet `index` (0..kJetCount-1) is switched on
        kBlurStarted,   // the motion blur starts over from the picture on screen
        kBlurStopped,   // the motion blur's accumulated picture is cleared
        kShowEnded,     // the show is over: the program ends
    };
    Kind kind;
    int index = 0;
    double seconds = 0.0;
    float scale = 1.0f;
};

using ShowEvents = std::vector<ShowEvent>;
