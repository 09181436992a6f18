// The night garden's passes, after the frame has been cleared, the camera set,
// the sky box drawn and light 0 placed: the fountain, its reflections in both
// pools (pool_reflections.cpp), the caustic water, the garden, the lamps
// with their glows, the moving light and the jets.
//
// The order matters: the pools' stencil marks rely on the fountain's depth,
// the water, the garden and the glows hide behind the fountain's depth the
// reflections put back, and the glows are drawn with the depth mask the bulbs
// leave off.
//
// A software rasterizer bins the whole frame before it shades any of it unless
// it is flushed; handing it the frame in parts lets it shade one part while
// the next is being set up. A flush changes no pixel.
#include "scenes/garden/garden_scene.h"

#include <GL/gl.h>

#include "effects/effects.h"
#include "models/models.h"
#include "particles/fountains.h"
#include "platform/platform_state.h"
#include "scenes/garden/garden_passes.h"

const Vector3 kLampGlowPositions[kLampGlowCount] = {
    {-1.4f, 3.5f, 14.8f}, {1.4f, 3.5f, 14.8f},   {0.85f, 3.1f, 10.7f},  {-0.15f, 3.1f, 9.8f},
    {-1.1f, 3.1f, 10.7f}, {-0.15f, 3.1f, 11.7f}, {-0.15f, 3.7f, 10.7f},
};
const float kLampGlowSizes[kLampGlowCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

namespace {

void drawFountain() {
    glEnable(GL_TEXTURE_2D);
    glCallList(sceneModels().springList);
    glDisable(GL_TEXTURE_2D);
}

void drawLampBulbs() {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    sceneModels().lampX5LampsModel.draw();
    glDisable(GL_BLEND);
}

// Drawn with the depth mask still off from the bulbs.
void drawLampGlows(const ShowState& show) {
    if (!show.showStarted)
        return;
    for (int lamp = 0; lamp < kLampGlowCount; ++lamp) {
        if (show.lampGlowEnabled[lamp]) {
            drawGlowSprite(&kLampGlowPositions[lamp].x, kLampGlowSizes[lamp]);
        }
    }
}

void drawLampGlass() {
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glCallList(sceneModels().lampLampList);
    glDisable(GL_BLEND);
}

void drawMovingLight(const ShowState& show) {
    if (!show.lightGlowVisible)
        return;
    drawGlowSprite(show.lightPosition, show.lightGlowSize);
    drawFlash(show.flashColor);
}

}  // namespace

// Lets the rasterizer start on what has been sent so far.
void startRasterizing() {
    if (g_fastPaths.gardenFlushes)
        glFlush();
}

// A square of the given half size on the level y, centred over the origin.
void drawLevelSquare(float half, float y) {
    glBegin(GL_QUADS);
    glVertex3f(half, y, half);
    glVertex3f(-half, y, half);
    glVertex3f(-half, y, -half);
    glVertex3f(half, y, -half);
    glEnd();
}

// For drawings into depth or stencil alone: no colour, no shading, every
// fragment kept; the caller saves the colour-buffer and enable bits.
void stopColourAndShading() {
    glColorMask(0, 0, 0, 0);
    glDisable(GL_CLIP_PLANE0);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
}

// NOTE: a jet slot is empty only before createFountains (or after cleanup);
// the frame then draws the rest of the garden rather than crash.
void drawJets() {
    for (ParticleFountain* jet : g_fountains) {
        if (jet != nullptr)
            jet->render(false);
    }
}

void drawGardenScene(const ShowState& show) {
    drawFountain();
    startRasterizing();
    drawPoolReflections();
    startRasterizing();
    drawWaterSurfaces(show);
    startRasterizing();
    glCallList(sceneModels().gardenList);
    startRasterizing();
    drawLampBulbs();
    drawLampGlows(show);
    drawLampGlass();
    drawMovingLight(show);
    drawJets();
}
