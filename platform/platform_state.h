// Program-wide state of the platform layer: the fast paths in use and the
// show's window.
#pragma once

#include "platform/fast_paths.h"

// Written at start-up (checkFastPathNeeds) and by tests and the benchmark.
extern FastPaths g_fastPaths;

// The shell sets the window's size when the window opens (openShowWindow)
// and at every reshape (tests set it for the views they place); the passes that
// must match the window read it: the motion blur, which keeps an
// accumulation of the window's size, and the cube-map pass, which draws into
// the window where it has no off-screen target and gives the frame its
// projection back afterwards.
struct ShowWindowState {
    int width = 0;           // pixels; 0 until the window opens
    int height = 0;          // pixels; 0 until the window opens
    bool fullScreen = true;  // game mode in use; set by openShowWindow
};
extern ShowWindowState g_window;
