// The one GLUT window a tool draws into, mapped before anything is drawn so
// that every pixel of it belongs to it.
#pragma once

// Initialises GLUT for `program` and creates a window of width x height at
// (0, 0) with the given display mode, then waits (up to 5 s) until it is
// mapped. GLUT's own redisplays draw nothing: the tool draws when it wants.
// True when the window has exactly the size asked for.
bool openMappedWindow(const char* program, unsigned int displayMode, int width, int height);
