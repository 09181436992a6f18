// The pool reflections of the garden and the caustic water over them.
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
// The mirrored drawing is scissored to the box of the pool's projected
// outline: outside it the stencil mark is 0, so nothing there could be
// written, but the rasterizer would still shade the whole mirrored sky box.
// The fountain is replayed in runs of faces, and runs that cannot reach the
// box, or that the clip plane removes whole, are left out; their fragments
// would all have been cut away.
//
// While the eye is above a pool the mirrored world's depth is cleared at the
// mark alone, and afterwards the mark gets a depth that every later test
// answers as it would the depth that was there, until the water writes its
// own (see drawPoolReflections). Otherwise the box's depth is cleared and the
// fountain drawn into it again, scissored: the depth then ends as the
// fountain left it over a cleared depth rather than over the sky's own,
// which makes no difference since nothing in the garden lies beyond the sky.
//
// The pool surfaces never change; each is recorded once into a display list of
// the same quads, which replays several times faster than immediate mode.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "effects/clip_space.h"
#include "effects/fast_path_needs.h"
#include "effects/window_projection.h"
#include "models/model_runs.h"
#include "models/models.h"
#include "platform/platform_state.h"
#include "scenes/garden/garden_passes.h"
#include "world/ground_and_pools.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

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
    if (frame < 0)
        frame = 0;
    if (frame >= kCausticFrameCount)
        frame = kCausticFrameCount - 1;
    return frame;
}

void drawPoolSurface(const Pool& pool) {
    if (!g_fastPaths.poolSurfaceLists) {
        drawWaterDisc(pool.radius, kPoolCells, pool.height, pool.textureRepeat);
        return;
    }
    // Recorded on first use in the current context.
    static GLuint s_lists[2] = {0, 0};
    GLuint& list = s_lists[&pool == &kLowerPool ? 0 : 1];
    if (list == 0 || !glIsList(list)) {
        list = recordDisplayList(
            [&] { drawWaterDisc(pool.radius, kPoolCells, pool.height, pool.textureRepeat); });
    }
    glCallList(list);
}

// A list without the runs keep rejects; the whole list when the runs were not
// recorded from the list in use.
template <typename Keep>
void drawListParts(GLuint list, const ModelRuns& runs, Keep keep) {
    if (runs.sourceList != 0 && runs.sourceList == list) {
        drawModelRuns(runs, keep);
    } else {
        glCallList(list);
    }
}

// Stencil 1 wherever the pool surface is in front of what is already drawn;
// writeMask keeps the other bits where it is not all of them. No colour is
// written, so the surface goes unlit: lighting only spends vertex work on
// colours the mask throws away.
void markPoolInStencil(const Pool& pool, GLuint writeMask) {
    glColorMask(0, 0, 0, 0);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_REPLACE, GL_KEEP, GL_REPLACE);
    glStencilMask(writeMask);
    glColor3f(1, 1, 1);
    const bool unlit = g_fastPaths.poolSurfaceLists && glIsEnabled(GL_LIGHTING);
    if (unlit)
        glDisable(GL_LIGHTING);
    drawPoolSurface(pool);
    if (unlit)
        glEnable(GL_LIGHTING);
    glStencilMask(~0u);
}

// The window box, in pixels, that holds every pixel the pool surface can
// cover under the current matrices: the bounding box of a polygon around the
// disc projected, plus a margin for rounding. No cell corner lies farther
// from the centre than the radius plus half a cell diagonal; the polygon's
// sides touch a circle a whole cell wider, and a projection keeps the disc
// inside the polygon's outline. False when a vertex is not in front of the
// eye, or the box is empty, and the drawing is then left unscissored.
bool poolScissorBox(const Pool& pool, GLint box[4]) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    constexpr int kSides = 32;
    const double kPi = std::acos(-1.0);
    const double reach = pool.radius * (1.0 + 2.0 / kPoolCells) / std::cos(kPi / kSides);
    double outline[kSides][3];
    for (int k = 0; k < kSides; ++k) {
        const double angle = 2.0 * kPi * k / kSides;
        outline[k][0] = reach * std::cos(angle);
        outline[k][1] = pool.height;
        outline[k][2] = reach * std::sin(angle);
    }
    double low[2];
    double high[2];
    if (!WindowProjection().pointBounds(outline, kSides, low, high))
        return false;
    constexpr double kMargin = 2.0;
    for (int axis = 0; axis < 2; ++axis) {
        const double first = viewport[axis];
        const double last = viewport[axis] + viewport[axis + 2];
        const double from = std::max(first, std::floor(low[axis] - kMargin));
        const double to = std::min(last, std::ceil(high[axis] + kMargin));
        if (!(to > from))
            return false;
        box[axis] = static_cast<GLint>(from);
        box[axis + 2] = static_cast<GLint>(to - from);
    }
    return true;
}

// How a reflection puts back the depth its mirrored world needs cleared.
enum class PassDepth {
    kBox,              // clears the box (or the window); the fountain's depth is drawn again
    kClearAtMark,      // clears only at the mark and leaves the clear value there
    kJustBelowAtMark,  // the same, then leaves the depth of a plane just below the
                       // surface, except where the lower pool's mark lies too
};

// The window box the reflection of a pool is confined to, when it has one.
struct Confinement {
    bool scissored = false;
    PassDepth depth = PassDepth::kBox;
    GLint box[4] = {0, 0, 0, 0};
};

// The stencil bits of the pools' marks: the mark being mirrored, and the lower
// pool's mark kept while the upper basin is mirrored.
constexpr GLuint kMarkBit = 0x01;
constexpr GLuint kLowerMarkBit = 0x02;

void scissorToBox(const Confinement& confinement) {
    glScissor(confinement.box[0], confinement.box[1], confinement.box[2], confinement.box[3]);
    glEnable(GL_SCISSOR_TEST);
}

// Sets up a drawing into depth alone, within the box, at the pixels the
// stencil test lets through: every other test passes, nothing else is written.
void beginDepthOnlyDrawing(const Confinement& confinement) {
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_VIEWPORT_BIT);
    stopColourAndShading();
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_ALWAYS);
    scissorToBox(confinement);
}

// A square over the whole window, in the middle of the depth range.
void drawWindowSquare() {
    drawInClipSpace([] {
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
    });
}

// The clear depth value at the pixels the stencil test lets through, within
// the box: the window square at the far end of the depth range.
void clearDepthAtMark(const Confinement& confinement) {
    beginDepthOnlyDrawing(confinement);
    glDepthRange(1.0, 1.0);
    drawWindowSquare();
    glPopAttrib();
}

// The depth of the plane a little below a pool's surface at the pixels the
// stencil test lets through, within the box, under the frame's camera. Seen
// from above the surface the plane lies just behind it, and far in front of
// anything lower.
void drawDepthJustBelow(const Pool& pool, const Confinement& confinement) {
    constexpr float kDepthBelow = 0.01f;  // world units
    constexpr float kReach = kGardenFloorHalfSize + kGardenFloorBorder;
    beginDepthOnlyDrawing(confinement);
    drawLevelSquare(kReach, pool.height - kDepthBelow);
    glPopAttrib();
}

// The lower pool's mark moves from the mark bit to its own bit, within its
// box, so that the upper basin's mark can take the mark bit.
void keepLowerMark(const Confinement& lower) {
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(kMarkBit | kLowerMarkBit);
    // Passes where the mark bit is set, and writes lower-bit-only there.
    glStencilFunc(GL_NOTEQUAL, kLowerMarkBit, kMarkBit);
    glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
    stopColourAndShading();
    scissorToBox(lower);
    drawWindowSquare();
    glPopAttrib();
}

// The depth clear of the mirrored passes, within the box when there is one.
void clearPassDepth(const Confinement& confinement) {
    if (confinement.depth != PassDepth::kBox) {
        clearDepthAtMark(confinement);
        return;
    }
    if (confinement.scissored)
        scissorToBox(confinement);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// The plane is given under the un-mirrored camera and keeps world y <= height.
void prepareMirroredPass(const Pool& pool, const Confinement& confinement) {
    glColorMask(1, 1, 1, 1);
    glDepthMask(GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glEnable(GL_CLIP_PLANE0);
    const double plane[4] = {0.0, -1.0, 0.0, static_cast<double>(pool.height)};
    glClipPlane(GL_CLIP_PLANE0, plane);
    clearPassDepth(confinement);
}

// A point at height y lands at 2h - y: mirrored about y = 0, then lifted by 2h.
// The clip plane keeps what lies at or above the surface before the mirror.
void drawMirroredWorld(const Pool& pool, const Confinement& confinement) {
    glPushMatrix();
    glScalef(1, -1, 1);
    glDisable(GL_LIGHTING);
    drawSkybox(0, 0, 0, kSkyboxSize, kSkyboxSize, kSkyboxSize, g_world.skyboxSet);
    if (g_world.useLighting)
        glEnable(GL_LIGHTING);
    glTranslatef(0, -2.0f * pool.height, 0);
    if (!g_fastPaths.confinedPoolReflections) {
        glCallList(sceneModels().springList);
    } else {
        constexpr double kPlaneMargin = 1e-3;  // world units, for rounding
        const WindowProjection projection;
        drawListParts(sceneModels().springList, sceneModels().springRuns, [&](const WorldBox& box) {
            if (box.high[1] < pool.height - kPlaneMargin)
                return false;
            return !confinement.scissored || projection.mayReach(box, confinement.box);
        });
    }
    drawJets();
    glPopMatrix();
}

// World height of the eye under the current modelview, a rotation and a
// translation: the eye sits at -R^T t.
double eyeHeight() {
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    return -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]);
}

// The fountain goes back into depth only, so later passes hide behind it.
void finishMirroredPass(const Pool& pool, const Confinement& confinement) {
    if (confinement.depth == PassDepth::kJustBelowAtMark) {
        drawDepthJustBelow(pool, confinement);
        glStencilFunc(GL_EQUAL, kMarkBit | kLowerMarkBit, kMarkBit | kLowerMarkBit);
        clearDepthAtMark(confinement);
        glStencilFunc(GL_EQUAL, 1, 1);
    } else if (confinement.depth == PassDepth::kClearAtMark) {
        clearDepthAtMark(confinement);
    }
    if (confinement.depth != PassDepth::kBox) {
        glDisable(GL_CLIP_PLANE0);
        glDisable(GL_STENCIL_TEST);
        return;
    }
    clearPassDepth(confinement);
    glDisable(GL_CLIP_PLANE0);
    glDisable(GL_STENCIL_TEST);
    glColorMask(0, 0, 0, 0);
    if (confinement.scissored) {
        const WindowProjection projection;
        scissorToBox(confinement);
        drawListParts(sceneModels().springList, sceneModels().springRuns, [&](const WorldBox& box) {
            return projection.mayReach(box, confinement.box);
        });
        glDisable(GL_SCISSOR_TEST);
    } else {
        glCallList(sceneModels().springList);
    }
    glColorMask(1, 1, 1, 1);
}

// The box of a pool's reflection and how its depth is put back: wanted when
// the box is there and the depth is not to be drawn again.
Confinement confineReflection(const Pool& pool, PassDepth wanted) {
    Confinement confinement;
    confinement.scissored =
        g_fastPaths.confinedPoolReflections && poolScissorBox(pool, confinement.box);
    if (confinement.scissored)
        confinement.depth = wanted;
    return confinement;
}

void drawPoolReflection(const Pool& pool, Confinement& confinement) {
    const bool keepsLowerMark = confinement.depth == PassDepth::kJustBelowAtMark;
    markPoolInStencil(pool, keepsLowerMark ? kMarkBit : ~0u);
    prepareMirroredPass(pool, confinement);
    if (confinement.scissored)
        scissorToBox(confinement);
    drawMirroredWorld(pool, confinement);
    glDisable(GL_SCISSOR_TEST);
    finishMirroredPass(pool, confinement);
}

}  // namespace

// Both reflections. While the eye is above a surface every ray through it
// goes down, so nothing drawn before its water can tell the clear value at
// its mark from what was there: the lower pool's water passes the depth test
// there either way and writes its own depth, and the upper basin's water
// could only lie behind the lower pool's (the eye would have to be below
// it). The upper basin cannot leave the clear value: behind its water the
// lower pool's must fail where something stood between the two, so its mark
// gets the depth of a plane just below the surface, which lies in front of
// all of the lower pool and behind the upper basin's water; the clear value
// stays only where the lower pool's mark lies too, kept in a stencil bit of
// its own. Otherwise the depth in the box waits off-screen.
void drawPoolReflections() {
    constexpr double kEyeMargin = 0.01;       // world units above the lower pool
    constexpr double kUpperEyeMargin = 0.25;  // and above the upper basin
    beginFastPathCheck();
    const double eye = eyeHeight();
    const bool lowerAtMark = g_fastPaths.lowerPoolMarkDepth && eye > kLowerPool.height + kEyeMargin;
    Confinement lower =
        confineReflection(kLowerPool, lowerAtMark ? PassDepth::kClearAtMark : PassDepth::kBox);
    drawPoolReflection(kLowerPool, lower);
    startRasterizing();
    // Start-up turns the upper basin's mark off without a second stencil bit.
    const bool upperAtMark = lower.depth == PassDepth::kClearAtMark &&
                             g_fastPaths.upperBasinMarkDepth &&
                             eye > kUpperBasin.height + kUpperEyeMargin;
    Confinement upper =
        confineReflection(kUpperBasin, upperAtMark ? PassDepth::kJustBelowAtMark : PassDepth::kBox);
    if (upper.depth == PassDepth::kJustBelowAtMark) {
        keepLowerMark(lower);
    } else {
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    glDisable(GL_TEXTURE_2D);
    drawPoolReflection(kUpperBasin, upper);
    checkFastPathErrors("the pool reflections");
}

void drawWaterSurfaces(const ShowState& show) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D,
                  g_textures.causticTextures[causticTextureIndex(show.causticFrame)]);
    glColor4f(1, 1, 1, 0.5f);
    drawPoolSurface(kLowerPool);
    drawPoolSurface(kUpperBasin);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}
