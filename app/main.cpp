#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilut.h>

#include <cstdlib>

#include "app/app.h"
#include "app/data_folder.h"
#include "app/frame_clock.h"
#include "app/show_options.h"
#include "app/show_window.h"

int main(int argc, char** argv) {
    // Read before glutInit, which would need a display to refuse anything.
    ShowOptions options;
    const int answered = answerShowOptions(argc, argv, &options);
    if (answered >= 0)
        return answered;
    if (!enterDataFolder("fountain"))
        return 1;

    WindowRequest window = showWindowRequest();
    // Game mode changes the whole display's resolution; --window keeps it.
    window.tryGameMode = !options.window;
    window.argc = &argc;
    window.argv = argv;
    openShowWindow(window);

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
