// A pool surface: a grid of square cells, each kept when its centre lies
// strictly inside the circle, so the outline is stepped. Texture coordinates
// run continuously across the grid rather than repeating per cell.
#include <GL/gl.h>

#include "world/ground_and_pools.h"

void drawWaterDisc(float radius, int cells, float height, int textureRepeat) {
    const int half = cells / 2;
    // Fewer than two cells leave no grid (and no cell size to divide out).
    const float cell = half > 0 ? radius / static_cast<float>(half) : 0.0f;
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 1.0f, 0.0f);
    const float across = static_cast<float>(2 * cells + 2);
    const float repeat = static_cast<float>(textureRepeat);
    const float halfCell = cell * 0.5f;
    const double radiusSquared = static_cast<double>(radius) * radius;
    for (int i = -half; i < half; ++i) {
        for (int j = -half; j < half; ++j) {
            const float xc = static_cast<float>(i) * cell;
            const float zc = static_cast<float>(j) * cell;
            const double distanceSquared =
                static_cast<double>(xc) * xc + static_cast<double>(zc) * zc;
            if (!(radiusSquared > distanceSquared))
                continue;
            const float uLow = repeat * (static_cast<float>(2 * i - 1) / across + 0.5f);
            const float uHigh = repeat * (static_cast<float>(2 * i + 1) / across + 0.5f);
            const float vLow = repeat * (static_cast<float>(2 * j - 1) / across + 0.5f);
            const float vHigh = repeat * (static_cast<float>(2 * j + 1) / across + 0.5f);
            const float x0 = xc - halfCell;
            const float x1 = xc + halfCell;
            const float z0 = zc - halfCell;
            const float z1 = zc + halfCell;
            glTexCoord2f(uLow, vLow);
            glVertex3f(x0, height, z0);
            glTexCoord2f(uLow, vHigh);
            glVertex3f(x0, height, z1);
            glTexCoord2f(uHigh, vHigh);
            glVertex3f(x1, height, z1);
            glTexCoord2f(uHigh, vLow);
            glVertex3f(x1, height, z0);
        }
    }
    glEnd();
}
