// Main of the GL test binary: one window for the whole process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/fresh_state.h"
#include "support/gl_context.h"

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            listing = true;
    }
    // Linear-light accumulation keeps the expected values simple: 0.5 of 255
    // is 127, not the sRGB 188 (the show itself sets nothing of the kind).
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_EXT_framebuffer_sRGB", 0);
    testing::InitGoogleTest(&argc, argv);
    if (!listing) {
        createTestWindow(argc, argv);
        startEveryTestFresh();
    }
    return RUN_ALL_TESTS();
}
