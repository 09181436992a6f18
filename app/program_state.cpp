#include "app/program_state.h"

#include "audio/show_music.h"
#include "models/models_state.h"
#include "world/world_state.h"

bool g_fullScreen;
FrameClock g_frameClock;
double g_currentTime;
double g_previousTime;
double g_frameTimeHistory[20];
bool g_showStarted;
double g_showStartTime;
double g_showTime;
UnseenWindowWatch g_unseenWindow;
float g_light0Position[4];
bool g_showShadowVolumes;
Vector3 g_lampGlowPositions[kLampGlowCount];
float g_lampGlowSizes[kLampGlowCount];
float g_shadowExtrusion;

namespace {

const Vector3 kLampGlowPlaces[kLampGlowCount] = {
    {-1.4f, 3.5f, 14.8f}, {1.4f, 3.5f, 14.8f},   {0.85f, 3.1f, 10.7f},  {-0.15f, 3.1f, 9.8f},
    {-1.1f, 3.1f, 10.7f}, {-0.15f, 3.1f, 11.7f}, {-0.15f, 3.7f, 10.7f},
};

// Runs before main so the globals hold their initial values from the start.
struct InitialState {
    InitialState() { resetProgramState(); }
} s_initialState;

}  // namespace

void resetProgramState() {
    g_fullScreen = true;
    g_windowWidth = 0;
    g_windowHeight = 0;
    g_frameClock = FrameClock{};
    g_currentTime = 0.0;
    g_previousTime = 0.0;
    for (double& entry : g_frameTimeHistory) entry = 0.1;
    g_showStarted = false;
    g_showStartTime = -0.1;
    g_showTime = 0.0;
    g_unseenWindow = UnseenWindowWatch{};
    resetScriptedValues();
    g_skyboxSet = 0;
    const float light0[4] = {0.0f, 10.0f, 30.0f, 1.0f};
    for (int i = 0; i < 4; ++i) g_light0Position[i] = light0[i];
    g_useLighting = true;
    g_showShadowVolumes = false;
    for (int i = 0; i < kLampGlowCount; ++i) {
        g_lampGlowPositions[i] = kLampGlowPlaces[i];
        g_lampGlowSizes[i] = 1.0f;
    }
    g_shadowExtrusion = 20.0f;
    g_musicTrack1 = nullptr;
    g_musicTrack2 = nullptr;
    g_musicTrack3 = nullptr;
    g_terrainList = 0;
    g_elfList = 0;
    g_palmList = 0;
    g_rockGrassList = 0;
}
