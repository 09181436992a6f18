// What the show's steps make happen outside its state, applied after each
// step in the order the director and the scripts gave it.
#include <GL/gl.h>

#include <cstdlib>

#include "app/app.h"
#include "audio/music_track.h"
#include "audio/show_music.h"
#include "effects/motion_blur.h"
#include "particles/fountains.h"

static_assert(kJetCount == kFountainCount, "the script starts every jet of the fountain");

namespace {

// Every jet emits for its particle time and moves by it; inactive jets
// ignore the emission, but their particles still move.
void advanceJets(double seconds, float scale) {
    for (int i = 0; i < kFountainCount; ++i) {
        ParticleFountain* jet = g_fountains[i];
        if (jet == nullptr)
            continue;
        jet->emit(static_cast<float>(g_fountainEmissionRate[i] * seconds * scale));
        jet->update(static_cast<float>(scale * seconds));
    }
}

}  // namespace

void applyShowEvents(const ShowEvents& events) {
    for (const ShowEvent& event : events) {
        switch (event.kind) {
            case ShowEvent::kTrackToggled:
                if (MusicTrack* track = showMusicTrack(event.index))
                    track->togglePause();
                break;
            case ShowEvent::kTrackUpdated:
                if (MusicTrack* track = showMusicTrack(event.index))
                    track->update();
                break;
            case ShowEvent::kJetsAdvanced:
                advanceJets(event.seconds, event.scale);
                break;
            case ShowEvent::kJetStarted:
                if (event.index >= 0 && event.index < kFountainCount &&
                    g_fountains[event.index] != nullptr)
                    g_fountains[event.index]->activate();
                break;
            case ShowEvent::kBlurStarted:
                resetMotionBlur();
                break;
            case ShowEvent::kBlurStopped:
                clearMotionBlur();
                break;
            case ShowEvent::kShowEnded:
                glFlush();
                std::exit(0);
        }
    }
}
