// What one cube-map view can see of the mirror scene's objects: conservative
// frustum tests and the bounds of a display list, for the cube-map pass.
#pragma once

#include <GL/gl.h>

#include "models/world_box.h"

// The orb's radius: its drawing and the views that may leave it out.
constexpr double kMirrorOrbRadius = 0.3;

// The box around what a display list draws, in the coordinates it is called
// in.
struct ListBounds {
    bool known = false;  // false: the list's extent could not be measured
    bool empty = true;   // known and without a single vertex
    WorldBox box;
};

// Clip-space planes of projection * modelview (column-major, as GL returns
// them): left, right, bottom, top, near, far, each as a 4-vector L with
// L . (x, y, z, 1) >= 0 inside.
struct ViewPlanes {
    double plane[6][4];
};

ViewPlanes viewPlanes(const double* projection, const double* modelview);

// True only when the box lies wholly outside one plane by more than rounding
// could move it. An unknown box is never outside; an empty one always is.
bool boxOutsideView(const ViewPlanes& view, const ListBounds& bounds);

// True only when the sphere lies wholly outside one plane by a clear margin.
bool sphereOutsideView(const ViewPlanes& view, const float* centre, double radius);

// The rotation rotateFrameCamera(pitch, yaw) applies, column-major.
void cameraRotation(float pitch, float yaw, double* out);

// Measures the vertices list sends, in the coordinates it is called in, by
// calling it once in feedback mode. Leaves the GL state as it was.
ListBounds measureListBounds(GLuint list);
