// Drawing straight in clip space, for squares over the whole window.
#pragma once

#include <GL/gl.h>

// Runs draw with the projection and modelview matrices set to the identity,
// so that vertices are given in clip coordinates; both matrices are put back
// and the modelview matrix is left current.
template <typename Draw>
void drawInClipSpace(Draw draw) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    draw();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
