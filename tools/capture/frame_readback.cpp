/*
 * Tests whether a swapped picture can still be read from the back buffer, by swapping two plain
 * colours and sampling two pixels. It needs a current GL window.
 */
#include "tools/capture/frame_readback.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

bool backBufferKeepsSwappedFrame(int width, int height) {
    // Two different colours are needed: a driver that flips two buffers would give back the older
    // red.
    const float colours[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (const auto& colour : colours) {
        glClearColor(colour[0], colour[1], colour[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glutSwapBuffers();
    }
    unsigned char corner[3] = {0, 0, 0};
    unsigned char centre[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, corner);
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, centre);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    auto isBlue = [](const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 255; };
    return isBlue(corner) && isBlue(centre);
}
