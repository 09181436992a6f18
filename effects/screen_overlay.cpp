// Full-screen overlays: with (GL_ONE, GL_SRC_ALPHA) and colour (0, 0, 0, a)
// every covered pixel is multiplied by a (fade, shadow darkening); with
// (GL_ONE, GL_ONE) the colour is added (the flash).
//
// Every scene adds its flash on every frame, and between flashes its colour
// is black or below (the timeline lets it fade past zero). A full-screen quad
// is the dearest single drawing of software rendering, so a flash with no
// channel above zero is not drawn: fixed-function colours are clamped to
// [0, 1] before they are blended, so it would add zero to every pixel.
#include <GL/gl.h>

#include "app/program_state.h"
#include "effects/effects.h"
#include "platform/fast_paths.h"

void drawScreenOverlay(const float* rgba) {
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 1, 0, 0, 1);  // y grows downward

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glColor4fv(rgba);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(0, 1);
    glVertex2i(1, 1);
    glVertex2i(1, 0);
    glEnd();
    if (g_useLighting) glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);

    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void drawFlash(const float* rgba) {
    const bool addsNothing = rgba[0] <= 0.0f && rgba[1] <= 0.0f && rgba[2] <= 0.0f &&
                             rgba[3] <= 0.0f;
    if (addsNothing && g_fastPaths.blankFlashSkipped) {
        glColor4fv(rgba);  // what the quad would have left current
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    drawScreenOverlay(rgba);
    glDisable(GL_BLEND);
}
