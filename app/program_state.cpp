/*
 * Owns the frame timing and the single show director, whose state showState() hands out by
 * reference, and returns them and other modules' globals to starting values.
 */
#include "app/program_state.h"

#include "audio/show_music.h"
#include "models/models_state.h"
#include "scenes/island/island_state.h"
#include "scenes/scene_table.h"
#include "world/world_state.h"

FrameTiming g_frameTiming;

ShowDirector& showDirector() {
    // Built on first call, so it needs no initialization order between files.
    static ShowDirector director(sceneTable());
    return director;
}

ShowState& showState() {
    return showDirector().state();
}

void resetProgramState() {
    g_window = ShowWindowState{};
    g_frameTiming = FrameTiming{};
    showDirector().reset();
    g_world.skyboxSet = 0;
    g_world.useLighting = true;
    islandShadows().showShadowVolumes = false;
    // Pointers and list names are only forgotten here, not released.
    for (MusicTrack*& track : g_musicTracks) track = nullptr;
    g_world.terrainList = 0;
    sceneModels().elfList = 0;
    sceneModels().palmList = 0;
    sceneModels().rockGrassList = 0;
}
