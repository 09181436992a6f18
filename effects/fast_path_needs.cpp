// Compares the current context's stencil bits, sample buffers and extensions with what the fast
// paths use, and clears the flags in g_fastPaths that can't be met. It only ever turns paths off.
// The second half brackets a path's GL calls to catch the errors they raise.
#define GL_GLEXT_PROTOTYPES 1
#include "effects/fast_path_needs.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

#include "effects/effects_state.h"
#include "effects/gl_extensions.h"
#include "platform/platform_state.h"

namespace {

// Starts at 0 because a query that GL rejects leaves the value untouched.
GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// A path already off is passed over, so one lacking several needs is reported once, with the first
// reason found.
void turnOff(bool& path, const char* what, const char* reason) {
    if (!path)
        return;
    path = false;
    std::fprintf(stderr, "fountain: %s drawn the plain way: %s\n", what, reason);
}

}  // namespace

void checkFastPathNeeds() {
    FastPaths& paths = g_fastPaths;
    const GLint stencilBits = integer(GL_STENCIL_BITS);
    // The stencil tests are independent: 4 bits cost only the garden's sky, 1 bit costs the upper
    // basin's depth as well.
    if (stencilBits < 8)
        turnOff(paths.gardenSkyMark, "the garden's sky", "the window has no eighth stencil bit");
    if (stencilBits < 2)
        turnOff(paths.upperBasinMarkDepth, "the upper basin's depth",
                "the window has no second stencil bit");
    if (!driverHasExtension("GL_ARB_framebuffer_object")) {
        turnOff(paths.cpuMotionBlur, "the motion blur", "no framebuffer objects");
        turnOff(paths.cubeMapFaceDrawing, "the cube maps' views", "no framebuffer objects");
        turnOff(paths.worldSpaceCubeMaps, "the cube maps' faces", "no framebuffer objects");
    }
    // The blur's copy back into the window would be refused.
    if (integer(GL_SAMPLE_BUFFERS) != 0)
        turnOff(paths.cpuMotionBlur, "the motion blur", "the window is multisampled");
    if (!driverHasExtension("GL_ARB_copy_image"))
        turnOff(paths.cubeMapFaceDrawing, "the cube maps' views",
                "no texel copies between textures");
}

void beginFastPathCheck() {
    if (!g_fastPathCheck.enabled)
        return;
    // GL may hold several error flags, and each call clears one; a leftover would be counted
    // against the next path.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void checkFastPathErrors(const char* path) {
    if (!g_fastPathCheck.enabled)
        return;
    // Counts each pending flag, so one path can add more than one error.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        ++g_fastPathCheck.errors;
        std::fprintf(stderr, "fountain: GL error 0x%04x after %s\n", error, path);
    }
}
