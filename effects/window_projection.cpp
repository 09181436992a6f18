/*
 * Takes world points through the modelview matrix, the projection matrix and the viewport to
 * window pixels, and compares a box's pixel bounds with a rectangle. The constructor copies all
 * three from the current GL context, so build the object after they are set and again once they
 * change. A box test expands to eight corners, projected in turn, and gives up at the first that
 * fails.
 */
#include "effects/window_projection.h"

#include <algorithm>

WindowProjection::WindowProjection() {
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview_);
    glGetDoublev(GL_PROJECTION_MATRIX, projection_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
}

void WindowProjection::clipPoint(const double point[3], double clip[4]) const {
    const double p[4] = {point[0], point[1], point[2], 1.0};
    double eye[4];
    for (int r = 0; r < 4; ++r) {
        eye[r] = 0;
        // GL stores matrices column by column, so row r of column c sits at c * 4 + r.
        for (int c = 0; c < 4; ++c) eye[r] += modelview_[c * 4 + r] * p[c];
    }
    for (int r = 0; r < 4; ++r) {
        clip[r] = 0;
        for (int c = 0; c < 4; ++c) clip[r] += projection_[c * 4 + r] * eye[c];
    }
}

bool WindowProjection::bounds(const double low[3], const double high[3], double windowLow[2],
                              double windowHigh[2]) const {
    double corners[8][3];
    for (int corner = 0; corner < 8; ++corner) {
        corners[corner][0] = corner & 1 ? high[0] : low[0];
        corners[corner][1] = corner & 2 ? high[1] : low[1];
        corners[corner][2] = corner & 4 ? high[2] : low[2];
    }
    return pointBounds(corners, 8, windowLow, windowHigh);
}

bool WindowProjection::pointBounds(const double (*points)[3], int count, double windowLow[2],
                                   double windowHigh[2]) const {
    windowLow[0] = windowLow[1] = 1e300;
    windowHigh[0] = windowHigh[1] = -1e300;
    for (int i = 0; i < count; ++i) {
        double clip[4];
        clipPoint(points[i], clip);
        // Written negated so that a NaN w fails too; dividing by a negative w would mirror the
        // point.
        if (!(clip[3] > 1e-6))
            return false;
        for (int axis = 0; axis < 2; ++axis) {
            // With x 0, width 800 and a quotient of 0.5 this gives 800 * 1.5 * 0.5 = 600.
            const double window =
                viewport_[axis] + viewport_[axis + 2] * (clip[axis] / clip[3] + 1.0) * 0.5;
            windowLow[axis] = std::min(windowLow[axis], window);
            windowHigh[axis] = std::max(windowHigh[axis], window);
        }
    }
    return count > 0;
}

bool WindowProjection::mayReach(const WorldBox& box, const GLint rectangle[4]) const {
    constexpr double kMargin = 2.0;  // pixels, for rounding
    double low[2];
    double high[2];
    if (!bounds(box.low, box.high, low, high))
        return true;
    for (int axis = 0; axis < 2; ++axis) {
        if (high[axis] < rectangle[axis] - kMargin)
            return false;
        if (low[axis] > rectangle[axis] + rectangle[axis + 2] + kMargin)
            return false;
    }
    return true;
}
