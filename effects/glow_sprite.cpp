// Glow sprites: a square billboard with the luminance glow texture, added to
// the frame. Facing the camera needs no camera state: the first two rows of
// the current modelview's rotation are the eye's right and up axes expressed
// in the coordinates the position is given in. With (GL_SRC_COLOR, GL_ONE)
// and a white modulated texel each pixel gains the square of the luminance,
// so the glow only brightens and its zero outer ring keeps it round.
#include <GL/gl.h>

#include "effects/effects.h"
#include "world/world_state.h"

void drawGlowSprite(const float* position, float size) {
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_textures.glowTexture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);

    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const float right[3] = {m[0], m[4], m[8]};
    const float up[3] = {m[1], m[5], m[9]};
    float corner[4][3];
    for (int axis = 0; axis < 3; ++axis) {
        const float r = right[axis];
        const float u = up[axis];
        corner[0][axis] = position[axis] - (r + u) * size;
        corner[1][axis] = position[axis] + (r - u) * size;
        corner[2][axis] = position[axis] + (r + u) * size;
        corner[3][axis] = position[axis] + (u - r) * size;
    }

    glBegin(GL_QUADS);
    glColor3f(1, 1, 1);
    glTexCoord2f(0, 0);
    glVertex3fv(corner[0]);
    glTexCoord2f(1, 0);
    glVertex3fv(corner[1]);
    glTexCoord2f(1, 1);
    glVertex3fv(corner[2]);
    glTexCoord2f(0, 1);
    glVertex3fv(corner[3]);
    glEnd();

    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    if (g_world.useLighting)
        glEnable(GL_LIGHTING);
}
