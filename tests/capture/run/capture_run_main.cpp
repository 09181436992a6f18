// Main of the capture's run tests: one mapped GLUT window of the size the
// comparisons use, so the fixed-step driver can draw here what the tool draws.
#include <IL/il.h>
#include <IL/ilut.h>
#include <gtest/gtest.h>

#include <cstring>

#include "app/show_window.h"
#include "capture_run_support.h"

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            listing = true;
    }
    testing::InitGoogleTest(&argc, argv);
    if (!listing) {
        WindowRequest window;
        window.title = "capture tests";
        window.width = kRunWidth;
        window.height = kRunHeight;
        window.waitUntilMapped = true;
        window.argc = &argc;
        window.argv = argv;
        openShowWindow(window);
        ilInit();
        ilutRenderer(ILUT_OPENGL);
    }
    return RUN_ALL_TESTS();
}
