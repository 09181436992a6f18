// Main of the capture's run tests: one mapped GLUT window of the size the
// comparisons use, so the fixed-step driver can draw here what the tool draws.
#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "app/app.h"
#include "capture_run_support.h"

namespace {

bool s_visible = false;
void noDisplay() {}
void onVisibility(int state) {
    s_visible = state == GLUT_VISIBLE;
}

}  // namespace

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            listing = true;
    }
    testing::InitGoogleTest(&argc, argv);
    if (!listing) {
        glutInit(&argc, argv);
        glutInitDisplayMode(kShowDisplayMode);
        glutInitWindowPosition(0, 0);
        glutInitWindowSize(kRunWidth, kRunHeight);
        glutCreateWindow("capture tests");
        glutDisplayFunc(noDisplay);
        glutVisibilityFunc(onVisibility);
        for (int turn = 0; turn < 500 && !s_visible; ++turn) {
            glutMainLoopEvent();
            usleep(10000);
        }
        ilInit();
        ilutRenderer(ILUT_OPENGL);
    }
    return RUN_ALL_TESTS();
}
