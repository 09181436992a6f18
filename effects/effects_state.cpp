/*
 * Defines the effects' shared state; error checking starts switched off.
 */
#include "effects/effects_state.h"

ShadowCasterEdges g_palmShadowEdges;
ShadowCasterEdges g_rockShadowEdges;
bool g_checkFastPathErrors = false;
int g_fastPathErrors = 0;
