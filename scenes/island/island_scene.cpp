// The shadow island: the landscape, then the shadows of the palm and the rock
// by depth-fail stencil volumes, then the glow and flash of the moving light.
//
// Z-fail counts, per pixel, the volume faces that lie behind the visible
// surface: back faces increment and front faces decrement where the depth
// test fails, so the count is non-zero exactly where the surface is inside a
// volume, wherever the eye is, even inside a volume itself. The plain rock
// stands in for the rock with grass as a caster and is never drawn.
#include "scenes/island/island_scene.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "effects/effects.h"
#include "effects/fast_path_needs.h"
#include "effects/shadow_volumes.h"
#include "models/models.h"
#include "platform/platform_state.h"

namespace {

// Pushes the volumes' depth away from the surfaces they start on, so a cap
// lying on a caster's own triangle does not fight with it.
constexpr float kVolumeDepthOffsetUnits = 100.0f;

// The visible volumes show every prism; the count alone needs only the sides
// that do not cancel, which gives the same counts save a rare lone pixel one
// apart, where the rasterizer did not quite cancel a pair of the prisms.
void drawBothShadowVolumes(const ShowState& show) {
    if (islandShadows().showShadowVolumes || !g_fastPaths.silhouetteShadows) {
        drawShadowVolume(show.lightPosition, kShadowExtrusion, sceneModels().palmModel,
                         islandShadows().showShadowVolumes);
        drawShadowVolume(show.lightPosition, kShadowExtrusion, sceneModels().rockModel,
                         islandShadows().showShadowVolumes);
        return;
    }
    beginFastPathCheck();
    drawShadowVolumeSilhouette(show.lightPosition, kShadowExtrusion, sceneModels().palmModel,
                               &islandShadows().palmShadowEdges);
    drawShadowVolumeSilhouette(show.lightPosition, kShadowExtrusion, sceneModels().rockModel,
                               &islandShadows().rockShadowEdges);
    checkFastPathErrors("the silhouette count");
}

}  // namespace

void countShadowVolumes(const ShowState& show) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!islandShadows().showShadowVolumes)
        glColorMask(0, 0, 0, 0);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, kVolumeDepthOffsetUnits);

    // The prisms show their clockwise side outward: culling front faces
    // leaves the far walls.
    glCullFace(GL_FRONT);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_INCR_WRAP_EXT, GL_KEEP);
    drawBothShadowVolumes(show);

    glCullFace(GL_BACK);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_DECR_WRAP_EXT, GL_KEEP);
    drawBothShadowVolumes(show);
}

void shadeShadowedPixels() {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
    glColorMask(1, 1, 1, 1);
    glDepthMask(GL_TRUE);
    glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
    // Halves every counted pixel and puts its count back to 0.
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    const float halfDark[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    drawScreenOverlay(halfDark);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
}

void drawIslandLight(const ShowState& show) {
    drawGlowSprite(show.lightPosition, 1.0f);
    drawFlash(show.flashColor);
}

void drawIslandScene(const ShowState& show) {
    drawLandscape();
    countShadowVolumes(show);
    shadeShadowedPixels();
    drawIslandLight(show);
}
