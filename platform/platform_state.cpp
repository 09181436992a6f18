/*
 * Defines the platform layer's shared state, with every fast path on.
 */
#include "platform/platform_state.h"

FastPaths g_fastPaths;
int g_windowWidth = 0;
int g_windowHeight = 0;
