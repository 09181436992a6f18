/*
 * Defines the script's shared globals and gives them their opening values through two resets.
 * Between them the resets assign every variable defined here; a new one needs a line there too, or
 * it carries its old value into a second run.
 */
#include "timeline/timeline_state.h"

bool g_showPending;
bool g_gardenPhase;
bool g_islandPhase;
bool g_spherePhase;
float g_lightSpeed;
TimelinePath g_timelinePath;
float g_particleTimeScale;
bool g_orbGlowVisible;
bool g_orbVisible;
float g_orbAlpha;
int g_sceneMode;
float g_cameraPitch;
float g_cameraYaw;
float g_cameraDistance;
float g_cameraX;
float g_cameraY;
float g_cameraZ;
float g_lightPosition[4];
bool g_motionBlur;
float g_motionBlurDecay;
bool g_fadeEnabled;
float g_fadeLevel;
float g_flashColor[4];
bool g_lightGlowVisible;
float g_lightGlowSize;
bool g_lampGlowEnabled[kLampGlowCount];
double g_causticFrame;

namespace {

// Runs before main so the values hold their initial state from the start.
struct InitialState {
    InitialState() {
        resetTimelineState();
        resetScriptedValues();
    }
} s_initialState;

}  // namespace

void resetTimelineState() {
    // The only phase flag set: the first updateTimeline past time 0 sees it and opens the garden.
    g_showPending = true;
    g_gardenPhase = false;
    g_islandPhase = false;
    g_spherePhase = false;
    g_lightSpeed = 0.0f;
    g_timelinePath = TimelinePath{};
    g_particleTimeScale = 1.0f;
    g_orbGlowVisible = false;
    g_orbVisible = false;
    g_orbAlpha = 0.0f;
}

void resetScriptedValues() {
    g_sceneMode = kGardenScene;
    g_cameraPitch = 0.0f;
    g_cameraYaw = 0.0f;
    g_cameraDistance = 0.0f;
    g_cameraX = 0.0f;
    g_cameraY = -2.0f;
    g_cameraZ = -24.0f;
    // The scripts and scene changes write only elements 0 to 2, so the fourth keeps this 1.
    const float light[4] = {0.0f, 3.8f, 0.0f, 1.0f};
    const float flash[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        g_lightPosition[i] = light[i];
        g_flashColor[i] = flash[i];
    }
    g_motionBlur = false;
    // The garden script restores the same 0.9 once its blur has run out.
    g_motionBlurDecay = 0.9f;
    g_fadeEnabled = true;
    // The opening change leaves this level alone; from 0 the garden's fade-in adds 0.4 a second
    // and reaches 1 after about 2.5 s.
    g_fadeLevel = 0.0f;
    g_lightGlowVisible = false;
    g_lightGlowSize = 0.0f;
    for (bool& enabled : g_lampGlowEnabled) enabled = false;
    g_causticFrame = 0.0;
}
