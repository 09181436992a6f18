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

namespace {

// Runs before main so the values hold their initial state from the start.
struct InitialState {
    InitialState() { resetTimelineState(); }
} s_initialState;

}  // namespace

void resetTimelineState() {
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
