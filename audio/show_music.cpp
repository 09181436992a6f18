/*
 * Builds one player per listed file into a shared array, from which lookups by a number starting
 * at 1 then read.
 */
#include "audio/show_music.h"

#include "audio/music_track.h"

const char* const kMusicTrackFiles[kMusicTrackCount] = {
    "Data/Music/Brennock - Opening Theme.mp3",
    "Data/Music/Ostravel - Drift.mp3",
    "Data/Music/Quenmar - Depths.mp3",
};

MusicTrack* g_musicTracks[kMusicTrackCount] = {};

void openMusicTracks() {
    for (int i = 0; i < kMusicTrackCount; ++i)
        g_musicTracks[i] = new MusicTrack(kMusicTrackFiles[i]);
    // A second pass, so every track is constructed before the first one plays.
    for (MusicTrack* track : g_musicTracks) {
        track->play();
        track->togglePause();
    }
}

MusicTrack* showMusicTrack(int track) {
    if (track < 1 || track > kMusicTrackCount)
        return nullptr;
    return g_musicTracks[track - 1];
}
