// The one way every program here opens its GLUT window: the show, its tests,
// the benchmark, the capture and the preview differ only in what a
// WindowRequest says.
#pragma once

#include <GL/freeglut.h>

// The show's window: double-buffered RGBA with depth, stencil (the pools'
// marks, the island's shadow counts) and accumulation (the motion blur)
// buffers. The show, its tests, the benchmark and the capture ask for it.
constexpr unsigned int kShowDisplayMode =
    GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL | GLUT_ACCUM;

// Window title and sizes of the two display modes.
constexpr const char* kWindowTitle = "morvel - The Fountain";
constexpr const char* kGameModeString = "1024x768:32";
constexpr int kGameModeWidth = 1024;
constexpr int kGameModeHeight = 768;
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;
constexpr int kWindowX = 100;
constexpr int kWindowY = 100;

// What to open. The defaults are a window of the show's display mode at
// (0, 0), as the tools and tests draw into.
struct WindowRequest {
    const char* title = kWindowTitle;
    int width = kWindowWidth;  // pixels
    int height = kWindowHeight;
    int x = 0;  // pixels from the screen's left edge
    int y = 0;  // pixels from the screen's top edge
    unsigned int displayMode = kShowDisplayMode;
    // Game mode (kGameModeString) first; the window only where it is not
    // possible.
    bool tryGameMode = false;
    // Waits (up to 5 s) until the window is mapped, so that every pixel of it
    // belongs to it; until the caller registers its own, GLUT's redisplays
    // draw nothing.
    bool waitUntilMapped = false;
    // The command line glutInit reads (and takes its own options out of).
    // When null, GLUT is started with the title as the program's name. GLUT
    // is started only if nobody has started it yet.
    int* argc = nullptr;
    char** argv = nullptr;
};

// The show's own window, as the show opens it when game mode is refused:
// kWindowWidth x kWindowHeight at (kWindowX, kWindowY), titled kWindowTitle.
WindowRequest showWindowRequest();

struct OpenedWindow {
    bool gameMode;  // game mode entered; otherwise a window was created
    int width;      // pixels, as GLUT reports the window once opened
    int height;
};

// Starts GLUT when needed, sets the display mode and enters game mode or
// creates the window. Sets g_window.width and g_window.height to the size asked
// for (kGameModeWidth x kGameModeHeight in game mode) and g_window.fullScreen to
// whether game mode was entered.
OpenedWindow openShowWindow(const WindowRequest& request);
