// Keys and viewport: Esc quits, b switches the motion blur, v shows the
// shadow volumes; the projection follows the window.
#include <cstdlib>

#include "app/app.h"
#include "app/program_state.h"
#include "effects/motion_blur.h"
#include "scenes/island/island_state.h"
#include "world/world.h"

namespace {

constexpr unsigned char kEscapeKey = 27;

}  // namespace

void onKeyboard(unsigned char key, int, int) {
    switch (key) {
        case kEscapeKey:
            std::exit(0);
        case 'b': {
            bool& blur = showState().motionBlur;
            blur = !blur;
            if (blur)
                resetMotionBlur();
            break;
        }
        case 'v':
            islandShadows().showShadowVolumes = !islandShadows().showShadowVolumes;
            break;
        default:
            break;
    }
}

void onReshape(int width, int height) {
    g_window.width = width;
    g_window.height = height;
    if (showState().motionBlur)
        clearMotionBlur();
    setFrameProjection(width, height);
}
