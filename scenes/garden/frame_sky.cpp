// The frame's sky, drawn in every scene right after the camera's rotation.
//
// In the garden the floor's middle is opaque and drawn after everything that
// could let the sky show through it: the fountain and the garden are opaque,
// and the pools' own pixels get their mirrored sky. Wherever it lies the
// frame's sky is never seen, so the sky is drawn only outside a mark of it in
// the stencil buffer (one bit the pool marks do not test; the mark stays a
// little inside the floor's edges, so rounding cannot take a pixel the floor
// does not cover). Bottom rows the mark covers whole are scissored away from
// the sky, which spares the rasterizer even the stencil test there. Those
// pixels keep the cleared depth instead of the sky's, which nothing in the
// garden lies beyond.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "effects/fast_path_needs.h"
#include "models/models.h"
#include "platform/platform_state.h"
#include "scenes/garden/garden_passes.h"
#include "scenes/garden/garden_scene.h"
#include "world/ground_and_pools.h"
#include "world/world.h"

namespace {

constexpr GLuint kFloorStencilBit = 0x80;
constexpr float kFloorMarkInset = 1.0f;  // world units inside the opaque middle

// The floor's opaque middle, less the inset, under the frame's camera, into
// the floor bit of the stencil buffer; nothing else is touched.
void markFloorMiddle(const ShowState& show) {
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT);
    stopColourAndShading();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(kFloorStencilBit);
    glStencilFunc(GL_ALWAYS, kFloorStencilBit, kFloorStencilBit);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glPushMatrix();
    translateFrameCamera(show.cameraDistance, show.cameraX, show.cameraY, show.cameraZ);
    drawLevelSquare(kGardenFloorHalfSize - kFloorMarkInset, 0.0f);
    glPopMatrix();
    glPopAttrib();
}

// The frame camera's matrices: the rotation the frame has set, and its
// translation.
struct FrameCamera {
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];
};

FrameCamera frameCamera(const ShowState& show) {
    FrameCamera camera;
    glPushMatrix();
    translateFrameCamera(show.cameraDistance, show.cameraX, show.cameraY, show.cameraZ);
    glGetDoublev(GL_MODELVIEW_MATRIX, camera.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, camera.projection);
    glGetIntegerv(GL_VIEWPORT, camera.viewport);
    glPopMatrix();
    return camera;
}

// Whether the ray through window point (x, y) meets the floor plane between
// the near and far planes, inside the square a margin within the mark.
bool rayMeetsMarkedFloor(const FrameCamera& camera, double x, double y) {
    const double reach = kGardenFloorHalfSize - 2.0 * kFloorMarkInset;
    double near[3];
    double far[3];
    if (!gluUnProject(x, y, 0.0, camera.modelview, camera.projection, camera.viewport, &near[0],
                      &near[1], &near[2]) ||
        !gluUnProject(x, y, 1.0, camera.modelview, camera.projection, camera.viewport, &far[0],
                      &far[1], &far[2]))
        return false;
    if (!(near[1] > 0.0 && far[1] < 0.0))
        return false;
    const double t = near[1] / (near[1] - far[1]);
    return std::fabs(near[0] + t * (far[0] - near[0])) < reach &&
           std::fabs(near[2] + t * (far[2] - near[2])) < reach;
}

// How many of the window's bottom rows the floor's mark covers whole. The
// floor square seen through the camera is convex, so a window rectangle lies
// inside it when its four corners do.
int rowsUnderFloorMark(const ShowState& show) {
    const FrameCamera camera = frameCamera(show);
    const double left = camera.viewport[0];
    const double right = left + camera.viewport[2];
    const double bottom = camera.viewport[1];
    const auto covered = [&](int rows) {
        const double top = bottom + rows;
        return rayMeetsMarkedFloor(camera, left, top) && rayMeetsMarkedFloor(camera, right, top);
    };
    int low = 0;  // rows known to be covered
    int high = camera.viewport[3];
    if (high <= 0 || !covered(0))
        return 0;  // the bottom corners are not on the mark
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (covered(middle)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

}  // namespace

void drawFrameSky(const ShowState& show, int skyboxSet) {
    const bool underFloorLeftOut = show.sceneMode == SceneId::kGarden &&
                                   g_fastPaths.gardenSkyMark && sceneModels().gardenList != 0;
    if (!underFloorLeftOut) {
        drawSkybox(0, 0, 0, kSkyboxSize, kSkyboxSize, kSkyboxSize, skyboxSet);
        return;
    }
    // Rows the mark covers whole would only reject every sky fragment. The
    // sky is still sent when none are left, for the state it leaves.
    beginFastPathCheck();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int coveredRows = std::min(rowsUnderFloorMark(show), viewport[3]);
    glPushAttrib(GL_STENCIL_BUFFER_BIT | GL_SCISSOR_BIT);
    glScissor(viewport[0], viewport[1] + coveredRows, viewport[2], viewport[3] - coveredRows);
    glEnable(GL_SCISSOR_TEST);
    markFloorMiddle(show);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, kFloorStencilBit);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    drawSkybox(0, 0, 0, kSkyboxSize, kSkyboxSize, kSkyboxSize, skyboxSet);
    glPopAttrib();
    checkFastPathErrors("the garden's sky mark");
}
