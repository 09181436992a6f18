// Preloaded into the show by the arguments test: Xvfb offers no game mode, so
// this says it is possible and, asked to enter it, opens a window of the game
// mode's size under its own title instead. The test then sees which way the
// show went.
#include <GL/freeglut.h>
#include <dlfcn.h>

extern "C" {

int glutGameModeGet(GLenum query) {
    if (query == GLUT_GAME_MODE_POSSIBLE)
        return 1;
    using Real = int (*)(GLenum);
    const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "glutGameModeGet"));
    return real != nullptr ? real(query) : 0;
}

int glutEnterGameMode() {
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(1024, 768);
    return glutCreateWindow("game mode stand-in");
}

}  // extern "C"
