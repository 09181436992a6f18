// Keys and viewport: Esc quits, b switches the motion blur, v shows the
// shadow volumes; the projection follows the window.
#include <cstdlib>

#include "app/app.h"
#include "app/program_state.h"
#include "effects/motion_blur.h"
#include "world/world.h"

namespace {

constexpr unsigned char kEscapeKey = 27;

}  // namespace

void onKeyboard(unsigned char key, int, int) {
    switch (key) {
        case kEscapeKey:
            std::exit(0);
        case 'b':
            g_motionBlur = !g_motionBlur;
            if (g_motionBlur)
                resetMotionBlur();
            break;
        case 'v':
            g_showShadowVolumes = !g_showShadowVolumes;
            break;
        default:
            break;
    }
}

void onReshape(int width, int height) {
    g_windowWidth = width;
    g_windowHeight = height;
    if (g_motionBlur)
        clearMotionBlur();
    setFrameProjection(width, height);
}
