#include "effects/effects_state.h"

bool g_orbGlowVisible = false;
bool g_orbVisible = false;
float g_orbAlpha = 0.0f;
