// The island's 90 seconds: the white of the scene change fades out, the camera
// flies in and circles the island, the light sweeps along a chain of arcs so
// the shadows move across the ground, and the picture washes out at the end.
// Windows (a, b] do not overlap; each takes over the path values the one
// before it left.
#include "timeline/island_script.h"

#include <cmath>

#include "timeline/scene_scripts.h"

namespace {

bool inWindow(double t, double from, double to) {
    return t > from && t <= to;
}

void moveCamera(ShowState& show, double t, double dt) {
    TimelinePath& p = show.timelinePath;
    if (inWindow(t, 100.0, 110.0)) {  // in toward the island
        show.cameraX += 0.3 * dt;
        show.cameraY += 0.2 * dt;
        show.cameraZ -= 0.9 * dt;
        show.cameraPitch += 4.5 * dt;
        const double x = show.cameraX;
        const double z = show.cameraZ;
        p.islandCameraRadius = std::sqrt(x * x + z * z);
        p.islandCameraAngle = std::atan(z / x) / kDegreesToRadians;
    } else if (inWindow(t, 110.0, 149.0)) {  // around it
        const double phi = p.islandCameraAngle * kDegreesToRadians;
        show.cameraX = std::cos(phi) * p.islandCameraRadius;
        show.cameraY -= dt * 3 / 39;
        show.cameraZ = std::sin(phi) * p.islandCameraRadius;
        p.islandCameraAngle -= dt * 500 / 39;
        show.cameraPitch += dt * 10 / 39;
        show.cameraYaw -= dt * 490 / 39;
    } else if (inWindow(t, 149.0, 165.0)) {  // drift off
        show.cameraX += dt * 18 * 0.0625;
        show.cameraZ -= dt * 5 * 0.0625;
        show.cameraPitch += dt * 10 * 0.0625;
        show.cameraYaw += dt * 110 * 0.0625;
    } else if (inWindow(t, 165.0, 190.0)) {
        show.cameraX += 0.6 * dt;
        show.cameraY += 0.12 * dt;
        show.cameraZ += 0.2 * dt;
        show.cameraPitch -= 4 * dt;
        show.cameraYaw -= 2.8 * dt;
    }
}

void fadeFlash(ShowState& show, double t, double dt) {
    if (t <= 108.0) {
        for (int i = 0; i < 3; ++i) show.flashColor[i] -= 0.125 * dt;
    } else if (inWindow(t, 185.0, 190.0)) {
        for (int i = 0; i < 3; ++i) show.flashColor[i] += dt / 5;
    }
}

void moveLight(ShowState& show, double t, double dt) {
    TimelinePath& p = show.timelinePath;
    float* light = show.lightPosition;
    if (inWindow(t, 100.0, 119.0)) {  // swoop down on a quarter circle
        const double psi = p.orbitAngle * kDegreesToRadians;
        light[0] = std::cos(psi) * p.orbitRadius;
        light[1] = std::sin(psi) * p.orbitRadius + 35;
        light[2] += dt * 23 / 19;
        p.orbitAngle -= dt * 90 / 19;
        const double x = light[0];
        const double z = light[2];
        p.lightCircleRadius = std::sqrt(x * x + z * z);
        p.lightCircleAngle = 180 - std::asin(x / p.lightCircleRadius) / kDegreesToRadians;
    } else if (inWindow(t, 119.0, 150.0)) {  // three quarters around the island
        const double chi = p.lightCircleAngle * kDegreesToRadians;
        light[0] = std::sin(chi) * p.lightCircleRadius;
        light[2] = std::cos(chi) * p.lightCircleRadius;
        p.lightCircleAngle += dt * 270 / 31;
        p.orbitAngle = 90.0;
    } else if (inWindow(t, 150.0, 170.0)) {  // across it, weaving in z
        const double psi = p.orbitAngle * kDegreesToRadians;
        light[0] -= 0.85 * dt;
        light[1] += 0.2 * dt;
        light[2] = std::sin(psi);
        p.orbitAngle += 54 * dt;
        p.lightCircleCentreX = light[0];
        p.lightCircleCentreY = light[1];
        p.lightCircleRadius = 20.0;
        p.lightCircleAngle = 270.0;
    } else if (inWindow(t, 170.0, 185.0)) {  // up and away on a quarter circle
        const double chi = p.lightCircleAngle * kDegreesToRadians;
        light[0] = std::cos(chi) * p.lightCircleRadius + p.lightCircleCentreX;
        light[1] = std::sin(chi) * p.lightCircleRadius + p.lightCircleCentreY + 20;
        light[2] -= 2 * dt;
        p.lightCircleAngle -= 6 * dt;
    } else if (inWindow(t, 185.0, 190.0)) {  // straight up
        light[1] += 2 * dt;
    }
}

}  // namespace

void enterIsland(ShowState& show) {
    setCamera(show, 12.0f, -7.0f, -1.0f, -30.0f, 50.0f);
    setLight(show, -30.0f, 35.0f, -30.0f);
    setFlash(show, 1.0f);
    show.timelinePath.orbitRadius = 30.0;
    show.timelinePath.orbitAngle = 0.0;
}

void runIslandScript(ShowState& show, double t, double dt, ShowEvents&) {
    moveCamera(show, t, dt);
    fadeFlash(show, t, dt);
    moveLight(show, t, dt);
}
