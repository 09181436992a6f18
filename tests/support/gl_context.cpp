#include "gl_context.h"

#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilut.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "app/program_state.h"
#include "app/show_window.h"

namespace {

// An X server that goes away while the window is being made can crash the
// driver's GLX set-up (a SIGSEGV inside libGLX_mesa under glutInit) before
// the test binary has printed a line. Until the window exists, a fatal signal
// first says where the process was; it then ends by the same signal.
constexpr int kStartUpSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
char s_startUpMessage[256];
struct sigaction s_previousActions[sizeof kStartUpSignals / sizeof kStartUpSignals[0]];

void sayStartUpCrash(int number) {
    const ssize_t written = write(STDERR_FILENO, s_startUpMessage, std::strlen(s_startUpMessage));
    (void)written;
    raise(number);  // the default action again (SA_RESETHAND)
}

void watchStartUp() {
    const char* display = std::getenv("DISPLAY");
    std::snprintf(s_startUpMessage, sizeof s_startUpMessage,
                  "fatal signal while creating the test window on display '%s'\n",
                  display != nullptr ? display : "");
    struct sigaction action {};
    action.sa_handler = sayStartUpCrash;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof kStartUpSignals / sizeof kStartUpSignals[0]; ++i)
        sigaction(kStartUpSignals[i], &action, &s_previousActions[i]);
}

void endStartUpWatch() {
    for (size_t i = 0; i < sizeof kStartUpSignals / sizeof kStartUpSignals[0]; ++i)
        sigaction(kStartUpSignals[i], &s_previousActions[i], nullptr);
}

}  // namespace

void createTestWindow(int argc, char** argv) {
    watchStartUp();
    WindowRequest window;
    window.title = "fountain tests";
    window.width = kTestWidth;
    window.height = kTestHeight;
    window.argc = &argc;
    window.argv = argv;
    // A multisampled window, as drivers that force anti-aliasing give, when
    // a test run asks for one. The X server here offers no multisampled
    // visual with an accumulation buffer, so such a window has none.
    const char* multisample = std::getenv("FOUNTAIN_TEST_MULTISAMPLE");
    const bool samples = multisample != nullptr && *multisample != '\0';
    if (samples)
        window.displayMode = (kShowDisplayMode & ~GLUT_ACCUM) | GLUT_MULTISAMPLE;
    openShowWindow(window);
    ilInit();
    ilutRenderer(ILUT_OPENGL);
    resetTestView();
    endStartUpWatch();
}

void resetTestView() {
    onReshape(kTestWidth, kTestHeight);
}

unsigned int makeTestTexture(int format, int width, int height, const unsigned char* texels,
                             int filter) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is uploaded, so a mipmap filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // With the default alignment of 4, an RGB row of 3 texels would be read as 12 bytes instead of
    // 9. The pop puts the caller's unpack settings back.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, static_cast<GLenum>(format),
                 GL_UNSIGNED_BYTE, texels);
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void setSceneGlState() {
    glEnable(GL_DEPTH_TEST);
    // Lets a later pass over the same geometry draw at equal depth.
    glDepthFunc(GL_LEQUAL);
    // With lighting on, glColor affects the surface only through this.
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
}

std::array<int, 3> readPixel(int x, int y) {
    unsigned char rgb[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

std::vector<unsigned char> readBackBuffer() {
    std::vector<unsigned char> rgb(static_cast<size_t>(kTestWidth) * kTestHeight * 3);
    // A row of 800 * 3 = 2400 bytes needs no padding anyway; alignment 1 keeps rows packed for
    // other widths too.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kTestWidth, kTestHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

void saveBackBufferPng(const std::string& path) {
    std::vector<unsigned char> rgb = readBackBuffer();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(kTestWidth, kTestHeight, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, rgb.data());
    ilEnable(IL_FILE_OVERWRITE);
    ilSaveImage(path.c_str());
    ilDeleteImages(1, &image);
}
