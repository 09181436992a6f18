/*
 * Defines both globals, which start with their in-class member defaults.
 */
#include "platform/platform_state.h"

FastPaths g_fastPaths;
ShowWindowState g_window;
