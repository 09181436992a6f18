// The show's three music tracks, one for each scene. Start-up opens them;
// the timeline un-pauses and pauses each as its scene comes and goes.
#pragma once

class MusicTrack;

// The three music files, in the order of their scenes.
constexpr int kMusicTrackCount = 3;
extern const char* const kMusicTrackFiles[kMusicTrackCount];

// The garden's, the island's and the mirror's music; openMusicTracks.
extern MusicTrack* g_musicTracks[kMusicTrackCount];

// Track 1, 2 or 3 (the scenes' order); nullptr for any other number or a
// track not opened.
MusicTrack* showMusicTrack(int track);

// Opens every track and leaves it playing but paused before the first frame.
// A file that cannot be played ends the program, as MusicTrack does.
void openMusicTracks();
