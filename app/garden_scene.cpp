// The night garden's passes, after the frame has been cleared, the camera set,
// the sky box drawn and light 0 placed.
//
// Each pool mirrors the fountain, the sky and the jets by a planar reflection:
// the visible part of the pool surface is marked in the stencil buffer, the
// world is drawn scaled by -1 in y about the surface inside the mark, and a
// clip plane keeps only what the mirror turns below the surface (what stood
// above it). The fountain is then put back into depth only, so the caustic
// water, the garden and the glows drawn afterwards hide behind it. The order
// of the passes and the state between them matter: the stencil mark relies on
// the fountain's depth, and the glows are drawn with the depth mask off.
//
// The mirrored drawing is scissored to the pool's projected bounding square:
// outside it the stencil mark is 0, so nothing there could be written, but the
// rasterizer would still shade the whole mirrored sky box. The depth clears
// stay unscissored, since later passes test against the whole window.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/program_state.h"
#include "effects/effects.h"
#include "models/models.h"
#include "particles/fountains.h"
#include "scene/ground_and_pools.h"
#include "scene/scene.h"
#include "scene/scene_state.h"

namespace {

constexpr float kSkyboxSize = 500.0f;
constexpr int kPoolCells = 80;

struct Pool {
    float radius;
    float height;  // surface y; the mirror translation is twice this
    int textureRepeat;
};

const Pool kLowerPool = {1.75f, 1.5f, 4};
const Pool kUpperBasin = {0.83f, 2.32f, 2};

// The integer part of the frame, truncated toward zero. The script keeps it
// within 0..31; the clamp only keeps a stray value inside the table.
int causticTextureIndex(double causticFrame) {
    int frame = static_cast<int>(causticFrame);
    if (frame < 0) frame = 0;
    if (frame >= kCausticFrameCount) frame = kCausticFrameCount - 1;
    return frame;
}

void drawPoolSurface(const Pool& pool) {
    drawWaterDisc(pool.radius, kPoolCells, pool.height, pool.textureRepeat);
}

// NOTE: a jet slot is empty only before createFountains (or after cleanup);
// the frame then draws the rest of the garden rather than crash.
void drawJets() {
    for (ParticleFountain* jet : g_fountains) {
        if (jet != nullptr) jet->render(false);
    }
}

void drawFountain() {
    glEnable(GL_TEXTURE_2D);
    glCallList(g_springList);
    glDisable(GL_TEXTURE_2D);
}

// Stencil 1 wherever the pool surface is in front of what is already drawn.
void markPoolInStencil(const Pool& pool) {
    glColorMask(0, 0, 0, 0);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_REPLACE, GL_KEEP, GL_REPLACE);
    glColor3f(1, 1, 1);
    drawPoolSurface(pool);
}

// The window box, in pixels, that holds every pixel the pool surface can
// cover under the current matrices: the bounding square of the disc (whose
// outer cells reach half a cell past the radius) projected, plus a margin for
// rounding. False when a corner is not in front of the eye, or the box is
// empty, and the drawing is then left unscissored.
bool poolScissorBox(const Pool& pool, GLint box[4]) {
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double reach = pool.radius * (1.0 + 2.0 / kPoolCells);
    double low[2] = {1e300, 1e300};
    double high[2] = {-1e300, -1e300};
    for (int corner = 0; corner < 4; ++corner) {
        const double p[4] = {corner & 1 ? reach : -reach, pool.height,
                             corner & 2 ? reach : -reach, 1.0};
        double eye[4];
        double clip[4];
        for (int r = 0; r < 4; ++r) {
            eye[r] = 0;
            for (int c = 0; c < 4; ++c) eye[r] += modelview[c * 4 + r] * p[c];
        }
        for (int r = 0; r < 4; ++r) {
            clip[r] = 0;
            for (int c = 0; c < 4; ++c) clip[r] += projection[c * 4 + r] * eye[c];
        }
        if (!(clip[3] > 1e-6)) return false;
        for (int axis = 0; axis < 2; ++axis) {
            const double window = viewport[axis] + viewport[axis + 2] *
                                                       (clip[axis] / clip[3] + 1.0) * 0.5;
            low[axis] = std::min(low[axis], window);
            high[axis] = std::max(high[axis], window);
        }
    }
    constexpr double kMargin = 2.0;
    for (int axis = 0; axis < 2; ++axis) {
        const double first = viewport[axis];
        const double last = viewport[axis] + viewport[axis + 2];
        const double from = std::max(first, std::floor(low[axis] - kMargin));
        const double to = std::min(last, std::ceil(high[axis] + kMargin));
        if (!(to > from)) return false;
        box[axis] = static_cast<GLint>(from);
        box[axis + 2] = static_cast<GLint>(to - from);
    }
    return true;
}

// The plane is given under the un-mirrored camera and keeps world y <= height.
void prepareMirroredPass(const Pool& pool) {
    glColorMask(1, 1, 1, 1);
    glDepthMask(GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glEnable(GL_CLIP_PLANE0);
    const double plane[4] = {0.0, -1.0, 0.0, static_cast<double>(pool.height)};
    glClipPlane(GL_CLIP_PLANE0, plane);
    glClear(GL_DEPTH_BUFFER_BIT);
}

// A point at height y lands at 2h - y: mirrored about y = 0, then lifted by 2h.
void drawMirroredWorld(const Pool& pool) {
    glPushMatrix();
    glScalef(1, -1, 1);
    glDisable(GL_LIGHTING);
    drawSkybox(0, 0, 0, kSkyboxSize, kSkyboxSize, kSkyboxSize, g_skyboxSet);
    if (g_useLighting) glEnable(GL_LIGHTING);
    glTranslatef(0, -2.0f * pool.height, 0);
    glCallList(g_springList);
    drawJets();
    glPopMatrix();
}

// The fountain goes back into depth only, so later passes hide behind it.
void finishMirroredPass() {
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CLIP_PLANE0);
    glDisable(GL_STENCIL_TEST);
    glColorMask(0, 0, 0, 0);
    glCallList(g_springList);
    glColorMask(1, 1, 1, 1);
}

void drawPoolReflection(const Pool& pool) {
    GLint box[4];
    const bool scissored = !g_literalPoolReflections && poolScissorBox(pool, box);
    markPoolInStencil(pool);
    prepareMirroredPass(pool);
    if (scissored) {
        glScissor(box[0], box[1], box[2], box[3]);
        glEnable(GL_SCISSOR_TEST);
    }
    drawMirroredWorld(pool);
    glDisable(GL_SCISSOR_TEST);
    finishMirroredPass();
}

void drawWaterSurfaces() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_causticTextures[causticTextureIndex(g_causticFrame)]);
    glColor4f(1, 1, 1, 0.5f);
    drawPoolSurface(kLowerPool);
    drawPoolSurface(kUpperBasin);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void drawLampBulbs() {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    g_lampX5LampsModel.draw();
    glDisable(GL_BLEND);
}

// Drawn with the depth mask still off from the bulbs.
void drawLampGlows() {
    if (!g_showStarted) return;
    for (int lamp = 0; lamp < kLampGlowCount; ++lamp) {
        if (g_lampGlowEnabled[lamp]) {
            drawGlowSprite(&g_lampGlowPositions[lamp].x, g_lampGlowSizes[lamp]);
        }
    }
}

void drawLampGlass() {
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glCallList(g_lampLampList);
    glDisable(GL_BLEND);
}

void drawMovingLight() {
    if (!g_lightGlowVisible) return;
    drawGlowSprite(g_lightPosition, g_lightGlowSize);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    drawScreenOverlay(g_flashColor);
    glDisable(GL_BLEND);
}

}  // namespace

bool g_literalPoolReflections = false;

void drawGardenScene() {
    drawFountain();
    drawPoolReflection(kLowerPool);
    glClear(GL_STENCIL_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    drawPoolReflection(kUpperBasin);
    drawWaterSurfaces();
    glCallList(g_gardenList);
    drawLampBulbs();
    drawLampGlows();
    drawLampGlass();
    drawMovingLight();
    drawJets();
}
