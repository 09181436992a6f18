// Which cube-map views may leave an object out. The tests are linear in clip
// space (before any division), so a point behind the eye needs no special
// case: it fails the near plane like any point in front of it that is too
// close. Every test errs toward drawing: it leaves a margin well beyond float
// rounding, and an extent it could not measure is never outside.
//
// A display list's extent is measured once by replaying it in feedback mode
// under a large orthographic box; GL then hands back every vertex it would
// have rasterized, which covers lists recorded from models, evaluators or
// vertex arrays alike.
#include "scenes/mirror/cube_face_culling.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kRelativeMargin = 1e-3;      // of the terms' magnitude, far above float rounding
constexpr double kBoundsMargin = 1e-2;        // world units added around a measured extent
constexpr int kFeedbackViewport = 4096;       // pixels: window coordinates keep ~1e-5 of the box
constexpr double kFirstFeedbackRange = 64.0;  // world units, half the measuring box's side
constexpr double kLastFeedbackRange = 65536.0;
constexpr size_t kFirstFeedbackFloats = size_t{1} << 18;
constexpr size_t kLastFeedbackFloats = size_t{1} << 26;
constexpr double kClipGuard = 0.99;  // a vertex beyond this part of the box may have been clipped

double dot4(const double* plane, double x, double y, double z) {
    return plane[0] * x + plane[1] * y + plane[2] * z + plane[3];
}

double magnitude4(const double* plane, double x, double y, double z) {
    return std::fabs(plane[0] * x) + std::fabs(plane[1] * y) + std::fabs(plane[2] * z) +
           std::fabs(plane[3]);
}

enum class FeedbackResult { kMeasured, kOverflow, kClipped, kUnknown };

// Reads GL_3D feedback records: box-window coordinates back to list
// coordinates. Pixel rectangles and bitmaps have an extent that feedback does
// not give, so they make the bounds unknown.
FeedbackResult readFeedback(const std::vector<GLfloat>& buffer, int count, double range,
                            ListBounds& bounds) {
    bounds = ListBounds{};
    bounds.known = true;
    auto vertex = [&](int at) {
        double p[3];
        for (int axis = 0; axis < 3; ++axis) {
            const double window = buffer[static_cast<size_t>(at + axis)];
            const double ndc =
                axis < 2 ? 2.0 * window / kFeedbackViewport - 1.0 : 2.0 * window - 1.0;
            if (std::fabs(ndc) > kClipGuard)
                return false;
            p[axis] = axis < 2 ? ndc * range : -ndc * range;  // glOrtho turns z around
        }
        for (int axis = 0; axis < 3; ++axis) {
            bounds.box.low[axis] = bounds.empty ? p[axis] : std::min(bounds.box.low[axis], p[axis]);
            bounds.box.high[axis] =
                bounds.empty ? p[axis] : std::max(bounds.box.high[axis], p[axis]);
        }
        bounds.empty = false;
        return true;
    };
    int at = 0;
    while (at < count) {
        const GLenum token = static_cast<GLenum>(buffer[static_cast<size_t>(at++)]);
        int vertices = 0;
        switch (token) {
            case GL_POINT_TOKEN:
                vertices = 1;
                break;
            case GL_LINE_TOKEN:
            case GL_LINE_RESET_TOKEN:
                vertices = 2;
                break;
            case GL_POLYGON_TOKEN:
                if (at >= count)
                    return FeedbackResult::kUnknown;
                vertices = static_cast<int>(buffer[static_cast<size_t>(at++)]);
                break;
            case GL_PASS_THROUGH_TOKEN:
                ++at;
                continue;
            default:
                return FeedbackResult::kUnknown;  // bitmaps, pixel rectangles
        }
        if (vertices < 0 || at + 3 * vertices > count)
            return FeedbackResult::kUnknown;
        for (int v = 0; v < vertices; ++v, at += 3) {
            if (!vertex(at))
                return FeedbackResult::kClipped;
        }
    }
    return FeedbackResult::kMeasured;
}

// One feedback replay of list inside a box of half-side range. All state the
// list may change, and all that could drop vertices from feedback (face
// culling, user clip planes), is saved and set aside around it.
FeedbackResult replayInFeedback(GLuint list, double range, std::vector<GLfloat>& buffer,
                                ListBounds& bounds) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLint clipPlanes = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &clipPlanes);
    for (GLint i = 0; i < clipPlanes; ++i) glDisable(GL_CLIP_PLANE0 + i);
    glViewport(0, 0, kFeedbackViewport, kFeedbackViewport);
    glDepthRange(0.0, 1.0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-range, range, -range, range, -range, range);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(list);
    const GLint count = glRenderMode(GL_RENDER);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopClientAttrib();
    glPopAttrib();
    if (count < 0)
        return FeedbackResult::kOverflow;
    return readFeedback(buffer, count, range, bounds);
}

}  // namespace

ViewPlanes viewPlanes(const double* projection, const double* modelview) {
    double m[16];
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * modelview[column * 4 + k];
            m[column * 4 + row] = sum;
        }
    }
    ViewPlanes view;
    for (int axis = 0; axis < 3; ++axis) {
        for (int c = 0; c < 4; ++c) {
            view.plane[axis * 2][c] = m[c * 4 + 3] + m[c * 4 + axis];
            view.plane[axis * 2 + 1][c] = m[c * 4 + 3] - m[c * 4 + axis];
        }
    }
    return view;
}

bool boxOutsideView(const ViewPlanes& view, const ListBounds& bounds) {
    if (!bounds.known)
        return false;
    if (bounds.empty)
        return true;
    const WorldBox& box = bounds.box;
    for (const double* plane : view.plane) {
        bool allOutside = true;
        for (int corner = 0; corner < 8 && allOutside; ++corner) {
            const double x = corner & 1 ? box.high[0] : box.low[0];
            const double y = corner & 2 ? box.high[1] : box.low[1];
            const double z = corner & 4 ? box.high[2] : box.low[2];
            allOutside = dot4(plane, x, y, z) < -kRelativeMargin * magnitude4(plane, x, y, z);
        }
        if (allOutside)
            return true;
    }
    return false;
}

bool sphereOutsideView(const ViewPlanes& view, const float* centre, double radius) {
    for (const double* plane : view.plane) {
        const double reach =
            radius * std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        const double d = dot4(plane, centre[0], centre[1], centre[2]);
        const double magnitude = magnitude4(plane, centre[0], centre[1], centre[2]) + reach;
        if (d + reach < -kRelativeMargin * magnitude)
            return true;
    }
    return false;
}

ListBounds measureListBounds(GLuint list) {
    ListBounds bounds;
    if (list == 0 || !glIsList(list))
        return bounds;  // unknown: such a list is never culled
    std::vector<GLfloat> buffer(kFirstFeedbackFloats);
    double range = kFirstFeedbackRange;
    for (;;) {
        switch (replayInFeedback(list, range, buffer, bounds)) {
            case FeedbackResult::kMeasured:
                for (int axis = 0; axis < 3 && !bounds.empty; ++axis) {
                    bounds.box.low[axis] -=
                        kBoundsMargin + kRelativeMargin * std::fabs(bounds.box.low[axis]);
                    bounds.box.high[axis] +=
                        kBoundsMargin + kRelativeMargin * std::fabs(bounds.box.high[axis]);
                }
                return bounds;
            case FeedbackResult::kOverflow:
                if (buffer.size() >= kLastFeedbackFloats)
                    return ListBounds{};
                buffer.resize(buffer.size() * 4);
                break;
            case FeedbackResult::kClipped:
                if (range >= kLastFeedbackRange)
                    return ListBounds{};
                range *= 16.0;
                break;
            case FeedbackResult::kUnknown:
                return ListBounds{};
        }
    }
}

void cameraRotation(float pitch, float yaw, double* out) {
    constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
    const double cp = std::cos(pitch * kRadiansPerDegree), sp = std::sin(pitch * kRadiansPerDegree);
    const double cy = std::cos(yaw * kRadiansPerDegree), sy = std::sin(yaw * kRadiansPerDegree);
    // Rx(pitch) Ry(yaw), by columns.
    const double m[16] = {cy, sp * sy,  -cp * sy, 0, 0, cp, sp, 0,
                          sy, -sp * cy, cp * cy,  0, 0, 0,  0,  1};
    std::copy(m, m + 16, out);
}
