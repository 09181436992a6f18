#include "app/program_state.h"

bool g_fullScreen;
int g_windowWidth;
int g_windowHeight;
FrameClock g_frameClock;
double g_currentTime;
double g_previousTime;
double g_frameTimeHistory[20];
bool g_showStarted;
double g_showStartTime;
double g_showTime;
int g_sceneMode;
int g_skyboxSet;
float g_cameraPitch;
float g_cameraYaw;
float g_cameraDistance;
float g_cameraX;
float g_cameraY;
float g_cameraZ;
float g_light0Position[4];
float g_lightPosition[4];
bool g_useLighting;
bool g_motionBlur;
float g_motionBlurDecay;
bool g_showShadowVolumes;
bool g_fadeEnabled;
float g_fadeLevel;
float g_flashColor[4];
bool g_lightGlowVisible;
float g_lightGlowSize;
bool g_lampGlowEnabled[kLampGlowCount];
Vector3 g_lampGlowPositions[kLampGlowCount];
float g_lampGlowSizes[kLampGlowCount];
double g_causticFrame;
float g_shadowExtrusion;
MusicTrack* g_musicTrack1;
MusicTrack* g_musicTrack2;
MusicTrack* g_musicTrack3;
GLuint g_terrainList;
GLuint g_elfList;
GLuint g_palmList;
GLuint g_rockGrassList;

namespace {

const Vector3 kLampGlowPlaces[kLampGlowCount] = {
    {-1.4f, 3.5f, 14.8f}, {1.4f, 3.5f, 14.8f},  {0.85f, 3.1f, 10.7f}, {-0.15f, 3.1f, 9.8f},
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
    g_sceneMode = kGardenScene;
    g_skyboxSet = 0;
    g_cameraPitch = 0.0f;
    g_cameraYaw = 0.0f;
    g_cameraDistance = 0.0f;
    g_cameraX = 0.0f;
    g_cameraY = -2.0f;
    g_cameraZ = -24.0f;
    const float light0[4] = {0.0f, 10.0f, 30.0f, 1.0f};
    const float light[4] = {0.0f, 3.8f, 0.0f, 1.0f};
    const float flash[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        g_light0Position[i] = light0[i];
        g_lightPosition[i] = light[i];
        g_flashColor[i] = flash[i];
    }
    g_useLighting = true;
    g_motionBlur = false;
    g_motionBlurDecay = 0.9f;
    g_showShadowVolumes = false;
    g_fadeEnabled = true;
    g_fadeLevel = 0.0f;
    g_lightGlowVisible = false;
    g_lightGlowSize = 0.0f;
    for (int i = 0; i < kLampGlowCount; ++i) {
        g_lampGlowEnabled[i] = false;
        g_lampGlowPositions[i] = kLampGlowPlaces[i];
        g_lampGlowSizes[i] = 1.0f;
    }
    g_causticFrame = 0.0;
    g_shadowExtrusion = 20.0f;
    g_musicTrack1 = nullptr;
    g_musicTrack2 = nullptr;
    g_musicTrack3 = nullptr;
    g_terrainList = 0;
    g_elfList = 0;
    g_palmList = 0;
    g_rockGrassList = 0;
}
