// The show's three music tracks, one for each scene. Start-up opens them;
// the timeline un-pauses and pauses each as its scene comes and goes.
#pragma once

class MusicTrack;

// The three music files, in the order of their scenes.
constexpr int kMusicTrackCount = 3;
extern const char* const kMusicTrackFiles[kMusicTrackCount];

extern MusicTrack* g_musicTrack1;  // garden music; openMusicTracks
extern MusicTrack* g_musicTrack2;  // island music; openMusicTracks
extern MusicTrack* g_musicTrack3;  // mirror music; openMusicTracks

// Track 1, 2 or 3 (the scenes' order); nullptr for any other number or a
// track not opened.
MusicTrack* showMusicTrack(int track);

// Opens every track and leaves it playing but paused before the first frame.
// A file that cannot be played ends the program, as MusicTrack does.
void openMusicTracks();
