#include "audio/show_music.h"

#include <initializer_list>

#include "audio/music_track.h"

const char* const kMusicTrackFiles[kMusicTrackCount] = {
    "Data/Music/Brennock - Opening Theme.mp3",
    "Data/Music/Ostravel - Drift.mp3",
    "Data/Music/Quenmar - Depths.mp3",
};

MusicTrack* g_musicTrack1 = nullptr;
MusicTrack* g_musicTrack2 = nullptr;
MusicTrack* g_musicTrack3 = nullptr;

void openMusicTracks() {
    g_musicTrack1 = new MusicTrack(kMusicTrackFiles[0]);
    g_musicTrack2 = new MusicTrack(kMusicTrackFiles[1]);
    g_musicTrack3 = new MusicTrack(kMusicTrackFiles[2]);
    for (MusicTrack* track : {g_musicTrack1, g_musicTrack2, g_musicTrack3}) {
        track->play();
        track->togglePause();
    }
}

MusicTrack* showMusicTrack(int track) {
    switch (track) {
        case 1:
            return g_musicTrack1;
        case 2:
            return g_musicTrack2;
        case 3:
            return g_musicTrack3;
        default:
            return nullptr;
    }
}
