// World boxes seen through the current matrices: their window-space bounds
// and whether they can reach a window rectangle. Every answer errs on the
// side of "may be seen".
#pragma once

#include <GL/gl.h>

#include "models/model_runs.h"

class WindowProjection {
  public:
    WindowProjection();

    // The window-space bounds of the eight corners; false when a corner is
    // not in front of the eye (the bounds would not hold).
    bool bounds(const double low[3], const double high[3], double windowLow[2],
                double windowHigh[2]) const;
    // The same for count world points.
    bool pointBounds(const double (*points)[3], int count, double windowLow[2],
                     double windowHigh[2]) const;
    // Whether anything inside the box may land in the window rectangle
    // (x, y, width, height); true when that cannot be told.
    bool mayReach(const WorldBox& box, const GLint rectangle[4]) const;

  private:
    void clipPoint(const double point[3], double clip[4]) const;

    GLdouble modelview_[16];
    GLdouble projection_[16];
    GLint viewport_[4];
};
