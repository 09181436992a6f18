// The perspective every frame is drawn with, set when the window changes size
// and again after the mirror scene's cube-map views have replaced it, and the
// camera the script moves, as the frame gives it.
#include <GL/gl.h>
#include <GL/glu.h>

#include "world/world.h"

namespace {

constexpr double kFieldOfViewDegrees = 45.0;  // vertical
constexpr double kNearPlane = 0.7;            // world units
constexpr double kFarPlane = 1000.0;          // world units

}  // namespace

void setFrameProjection(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A window of no height keeps the width as its aspect.
    const double aspect = height == 0 ? static_cast<double>(width)
                                      : static_cast<double>(width) / static_cast<double>(height);
    gluPerspective(kFieldOfViewDegrees, aspect, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void rotateFrameCamera(float pitch, float yaw) {
    glRotatef(pitch, 1, 0, 0);
    glRotatef(yaw, 0, 1, 0);
}

void translateFrameCamera(float distance, float x, float y, float z) {
    glTranslatef(0, 0, distance);
    glTranslatef(x, y, z);
}
