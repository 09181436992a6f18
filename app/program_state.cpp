#include "app/program_state.h"

#include "audio/show_music.h"
#include "models/models_state.h"
#include "scenes/island/island_state.h"
#include "scenes/scene_table.h"
#include "world/world_state.h"

bool g_fullScreen = true;
FrameClock g_frameClock;
double g_currentTime = 0.0;
double g_previousTime = 0.0;
double g_frameTimeHistory[20] = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1,
                                 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
double g_showStartTime = -0.1;
double g_showTime = 0.0;
UnseenWindowWatch g_unseenWindow;

ShowDirector& showDirector() {
    static ShowDirector director(sceneTable());
    return director;
}

ShowState& showState() {
    return showDirector().state();
}

void resetProgramState() {
    g_fullScreen = true;
    g_windowWidth = 0;
    g_windowHeight = 0;
    g_frameClock = FrameClock{};
    g_currentTime = 0.0;
    g_previousTime = 0.0;
    for (double& entry : g_frameTimeHistory) entry = 0.1;
    g_showStartTime = -0.1;
    g_showTime = 0.0;
    g_unseenWindow = UnseenWindowWatch{};
    showDirector().reset();
    g_skyboxSet = 0;
    g_useLighting = true;
    g_islandShadows.showShadowVolumes = false;
    g_musicTrack1 = nullptr;
    g_musicTrack2 = nullptr;
    g_musicTrack3 = nullptr;
    g_terrainList = 0;
    g_elfList = 0;
    g_palmList = 0;
    g_rockGrassList = 0;
}
