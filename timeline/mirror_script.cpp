// The mirror sphere's 90 seconds: the camera approaches, spirals in over the
// orb and out again; the glowing light sinks, brakes, turns into the mirror
// orb and comes to rest; white fades out at the start, black fades in at the end.
#include "timeline/mirror_script.h"

#include <cmath>

#include "timeline/scene_scripts.h"

namespace {

bool inWindow(double t, double from, double to) {
    return t > from && t <= to;
}

// Both approach rows apply between 205 and 210 s, the first before the second.
void approach(ShowState& show, double t, double dt) {
    TimelinePath& p = show.timelinePath;
    if (inWindow(t, 190.0, 210.0)) {
        show.cameraX -= dt * 25 / 20;
        show.cameraY -= dt * 6.5 / 20;
        show.cameraZ += dt * 11 / 20;
        show.cameraPitch += dt * 25 / 20;
        show.cameraYaw -= dt * 18 / 20;
    }
    if (inWindow(t, 205.0, 210.0)) {
        show.cameraPitch += dt * 23 / 5;
        show.cameraYaw -= dt * 40 / 5;
        const double x = show.cameraX;
        const double z = show.cameraZ;
        p.orbitAngle = std::atan(x / z) / kDegreesToRadians + 180;
        p.orbitRadius = std::sqrt(x * x + (z + 2.5) * (z + 2.5));
    }
}

// The orbit around the world point (0, 2.5): in, out, and once more around.
void orbit(ShowState& show, double t, double dt) {
    TimelinePath& p = show.timelinePath;
    const double theta = p.orbitAngle * kDegreesToRadians;
    if (inWindow(t, 210.0, 240.0)) {
        show.cameraX = std::sin(theta) * p.orbitRadius;
        show.cameraZ = std::cos(theta) * p.orbitRadius - 2.5;
        show.cameraPitch += dt * 70 / 30;
        show.cameraYaw -= dt * 360 / 30;
        p.orbitAngle += dt * 360 / 30;
        p.orbitRadius -= dt * 2.5 / 30;
    } else if (inWindow(t, 240.0, 260.0)) {
        show.cameraX = std::sin(theta) * p.orbitRadius;
        show.cameraY += dt * 2.5 / 20;
        show.cameraZ = std::cos(theta) * p.orbitRadius - 2.6;
        show.cameraPitch -= dt * 100 / 20;
        show.cameraYaw -= dt * 360 / 20;
        p.orbitAngle += dt * 360 / 20;
        p.orbitRadius += dt * 7 / 20;
    } else if (inWindow(t, 260.0, 280.0)) {
        show.cameraX = std::sin(theta) * p.orbitRadius;
        show.cameraZ = std::cos(theta) * p.orbitRadius - 2.5;
        show.cameraYaw -= dt * 360 / 20;
        p.orbitAngle += dt * 360 / 20;
    }
}

void fades(ShowState& show, double t, double dt) {
    if (t <= 195.0) {
        for (int i = 0; i < 3; ++i) show.flashColor[i] -= dt / 5;
    }
    if (inWindow(t, 275.0, 280.0)) {
        show.fadeEnabled = true;
        show.fadeLevel -= dt / 5;
    }
}

// The light only sinks, the orb only appears and grows more opaque, the glow
// only shrinks and goes off once.
void sinkLight(ShowState& show, double dt) {
    float& y = show.lightPosition[1];
    if (y > 2.0f && y <= 4.0f && show.lightSpeed > 0.03)
        show.lightSpeed -= 0.05 * dt;
    if (y >= 2.0f)
        y -= 2 * show.lightSpeed * dt;
    if (y < 5.2 && show.orbAlpha < 1.0f) {
        show.orbVisible = true;
        show.orbAlpha += 0.11 * dt;
    }
    if (y < 5.2 && show.lightGlowSize > 0.1 && show.orbAlpha >= 0.5f) {
        show.lightGlowSize -= 0.2 * dt;
    } else if (show.lightGlowSize <= 0.1) {
        show.orbGlowVisible = false;
    }
}

}  // namespace

void enterMirror(ShowState& show) {
    setCamera(show, 25.0f, 3.0f, -16.0f, -30.0f, 60.0f);
    setLight(show, 0.0f, 15.0f, 2.5f);
    show.lightGlowSize = 1.5f;
    show.lightSpeed = 0.3f;
    setFlash(show, 1.0f);
    show.orbGlowVisible = true;
    show.orbVisible = false;
    show.orbAlpha = 0.0f;
}

void runMirrorScript(ShowState& show, double t, double dt, ShowEvents&) {
    approach(show, t, dt);
    orbit(show, t, dt);
    fades(show, t, dt);
    sinkLight(show, dt);
}
