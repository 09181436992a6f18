// Full-screen overlays: with (GL_ONE, GL_SRC_ALPHA) and colour (0, 0, 0, a)
// every covered pixel is multiplied by a (fade, shadow darkening); with
// (GL_ONE, GL_ONE) the colour is added (the flash).
#include <GL/gl.h>

#include "effects/effects.h"
#include "world/world_state.h"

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
    if (g_world.useLighting)
        glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);

    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Leaving out a flash that adds nothing (black between flashes) was measured
// to gain nothing in any scene.
void drawFlash(const float* rgba) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    drawScreenOverlay(rgba);
    glDisable(GL_BLEND);
}
