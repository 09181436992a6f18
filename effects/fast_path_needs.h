// What each fast path needs from the OpenGL driver, checked once at start-up:
// a path whose needs are missing is switched off in g_fastPaths and the frame
// draws that part the plain way.
#pragma once

// Asks the driver of the current context and turns off the paths it cannot
// carry, one line on stderr for each. Called by initScene.
void checkFastPathNeeds();

// For tests: when g_fastPathCheck.enabled is set, beginFastPathCheck clears the
// GL error state before a fast path's calls and checkFastPathErrors reads it
// after them, counting (and naming on stderr) any error it finds. The show
// never sets it: reading the error state may wait for the driver. The
// switch and the count are in effects/effects_state.h.
void beginFastPathCheck();
void checkFastPathErrors(const char* path);
