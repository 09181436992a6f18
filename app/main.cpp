#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilut.h>

#include <cstdlib>

#include "app/app.h"
#include "app/data_folder.h"
#include "app/frame_clock.h"
#include "app/program_state.h"
#include "app/show_options.h"

int main(int argc, char** argv) {
    // Read before glutInit, which would need a display to refuse anything.
    ShowOptions options;
    const int answered = answerShowOptions(argc, argv, &options);
    if (answered >= 0)
        return answered;
    if (!enterDataFolder("fountain"))
        return 1;

    glutInit(&argc, argv);
    glutInitDisplayMode(kShowDisplayMode);

    // Game mode changes the whole display's resolution; --window keeps it.
    if (options.window)
        g_fullScreen = false;

    if (g_fullScreen) {
        glutGameModeString(kGameModeString);
        g_windowWidth = kGameModeWidth;
        g_windowHeight = kGameModeHeight;
        if (glutGameModeGet(GLUT_GAME_MODE_POSSIBLE)) {
            glutEnterGameMode();
        } else {
            g_fullScreen = false;
        }
    }
    if (!g_fullScreen) {
        g_windowWidth = kWindowWidth;
        g_windowHeight = kWindowHeight;
        glutInitWindowPosition(kWindowX, kWindowY);
        glutInitWindowSize(kWindowWidth, kWindowHeight);
        glutCreateWindow(kWindowTitle);
    }

    ilInit();
    ilutRenderer(ILUT_OPENGL);
    std::atexit(cleanupAtExit);
    if (!initScene())
        std::exit(0);

    glutDisplayFunc(onDisplay);
    glutReshapeFunc(onReshape);
    glutKeyboardFunc(onKeyboard);
    glutIdleFunc(onIdle);
    glutMainLoop();
    return 0;
}
