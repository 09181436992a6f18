/*
 * Opens the GLUT window and handles its events by hand until onVisibility, called from inside
 * glutMainLoopEvent, sets the flag that ends the wait.
 */
#include "tools/capture/mapped_window.h"

#include <GL/freeglut.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kMapWaitTurns = 500;  // 10 ms each

bool s_windowVisible = false;

// freeglut stops with an error if a window due for redrawing has no display callback.
void noDisplay() {}
void onVisibility(int state) {
    s_windowVisible = state == GLUT_VISIBLE;
}

}  // namespace

bool openMappedWindow(const char* program, unsigned int displayMode, int width, int height) {
    int argc = 1;
    char name[64] = {};
    std::snprintf(name, sizeof name, "%s", program);
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(displayMode);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(width, height);
    glutCreateWindow(program);
    glutDisplayFunc(noDisplay);
    glutVisibilityFunc(onVisibility);
    for (int turn = 0; turn < kMapWaitTurns && !s_windowVisible; ++turn) {
        glutMainLoopEvent();
        if (!s_windowVisible)
            usleep(10000);
    }
    // A window manager may grant another size than requested.
    return glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height;
}
