/*
 * Starts GLUT if nobody has, sets the display mode, then tries game mode if asked to and falls
 * back to a plain window. g_window gets the size asked for, while the returned size is read back
 * from GLUT at the end.
 */
#include "app/show_window.h"

#include <unistd.h>

#include <cstdio>

#include "app/program_state.h"

namespace {

// 500 turns of 10 ms make about 5 s; after that, opening goes on even if the window was never
// reported visible.
constexpr int kMapWaitTurns = 500;            // turns of the wait for the map
constexpr useconds_t kMapWaitTurnUs = 10000;  // microseconds per turn

bool s_windowVisible = false;

void noDisplay() {}
void onVisibility(int state) {
    s_windowVisible = state == GLUT_VISIBLE;
}

// glutInit on the caller's command line, or on one made of the title.
void startGlut(const WindowRequest& request) {
    if (request.argc != nullptr) {
        glutInit(request.argc, request.argv);
        return;
    }
    // glutInit needs an argument list, so a writable copy of the title, cut to 63 characters,
    // serves as one.
    int argc = 1;
    char name[64] = {};
    std::snprintf(name, sizeof name, "%s", request.title);
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
}

// Enters game mode where it is possible.
bool enterGameMode() {
    glutGameModeString(kGameModeString);
    // Set before the check, so they hold game mode's size even on false; createWindow then
    // overwrites them.
    g_window.width = kGameModeWidth;
    g_window.height = kGameModeHeight;
    if (!glutGameModeGet(GLUT_GAME_MODE_POSSIBLE))
        return false;
    glutEnterGameMode();
    return true;
}

void createWindow(const WindowRequest& request) {
    g_window.width = request.width;
    g_window.height = request.height;
    glutInitWindowPosition(request.x, request.y);
    glutInitWindowSize(request.width, request.height);
    glutCreateWindow(request.title);
}

void waitUntilMapped() {
    // Registered before events are handled, because GLUT needs a display callback for a redisplay.
    glutDisplayFunc(noDisplay);
    glutVisibilityFunc(onVisibility);
    for (int turn = 0; turn < kMapWaitTurns && !s_windowVisible; ++turn) {
        glutMainLoopEvent();
        if (!s_windowVisible)
            usleep(kMapWaitTurnUs);
    }
}

}  // namespace

WindowRequest showWindowRequest() {
    WindowRequest request;
    request.x = kWindowX;
    request.y = kWindowY;
    return request;
}

OpenedWindow openShowWindow(const WindowRequest& request) {
    if (!glutGet(GLUT_INIT_STATE))
        startGlut(request);
    glutInitDisplayMode(request.displayMode);
    OpenedWindow opened{};
    opened.gameMode = request.tryGameMode && enterGameMode();
    if (!opened.gameMode)
        createWindow(request);
    g_window.fullScreen = opened.gameMode;
    if (request.waitUntilMapped)
        waitUntilMapped();
    opened.width = glutGet(GLUT_WINDOW_WIDTH);
    opened.height = glutGet(GLUT_WINDOW_HEIGHT);
    return opened;
}
