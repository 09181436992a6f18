// The mirror sphere's 90 seconds: the camera approaches, spirals in over the
// orb and out again; the glowing light sinks, brakes, turns into the mirror
// orb and comes to rest; white fades out at the start, black fades in at the end.
#include <cmath>

#include "audio/music_track.h"
#include "audio/show_music.h"
#include "timeline/scene_scripts.h"
#include "timeline/timeline_state.h"

namespace {

bool inWindow(double t, double from, double to) {
    return t > from && t <= to;
}

// Both approach rows apply between 205 and 210 s, the first before the second.
void approach(double t, double dt) {
    TimelinePath& p = g_timelinePath;
    if (inWindow(t, 190.0, 210.0)) {
        g_cameraX -= dt * 25 / 20;
        g_cameraY -= dt * 6.5 / 20;
        g_cameraZ += dt * 11 / 20;
        g_cameraPitch += dt * 25 / 20;
        g_cameraYaw -= dt * 18 / 20;
    }
    if (inWindow(t, 205.0, 210.0)) {
        g_cameraPitch += dt * 23 / 5;
        g_cameraYaw -= dt * 40 / 5;
        const double x = g_cameraX;
        const double z = g_cameraZ;
        p.orbitAngle = std::atan(x / z) / kDegreesToRadians + 180;
        p.orbitRadius = std::sqrt(x * x + (z + 2.5) * (z + 2.5));
    }
}

// The orbit around the world point (0, 2.5): in, out, and once more around.
void orbit(double t, double dt) {
    TimelinePath& p = g_timelinePath;
    const double theta = p.orbitAngle * kDegreesToRadians;
    if (inWindow(t, 210.0, 240.0)) {
        g_cameraX = std::sin(theta) * p.orbitRadius;
        g_cameraZ = std::cos(theta) * p.orbitRadius - 2.5;
        g_cameraPitch += dt * 70 / 30;
        g_cameraYaw -= dt * 360 / 30;
        p.orbitAngle += dt * 360 / 30;
        p.orbitRadius -= dt * 2.5 / 30;
    } else if (inWindow(t, 240.0, 260.0)) {
        g_cameraX = std::sin(theta) * p.orbitRadius;
        g_cameraY += dt * 2.5 / 20;
        g_cameraZ = std::cos(theta) * p.orbitRadius - 2.6;
        g_cameraPitch -= dt * 100 / 20;
        g_cameraYaw -= dt * 360 / 20;
        p.orbitAngle += dt * 360 / 20;
        p.orbitRadius += dt * 7 / 20;
    } else if (inWindow(t, 260.0, 280.0)) {
        g_cameraX = std::sin(theta) * p.orbitRadius;
        g_cameraZ = std::cos(theta) * p.orbitRadius - 2.5;
        g_cameraYaw -= dt * 360 / 20;
        p.orbitAngle += dt * 360 / 20;
    }
}

void fades(double t, double dt) {
    if (t <= 195.0) {
        for (int i = 0; i < 3; ++i) g_flashColor[i] -= dt / 5;
    }
    if (inWindow(t, 275.0, 280.0)) {
        g_fadeEnabled = true;
        g_fadeLevel -= dt / 5;
    }
}

// The light only sinks, the orb only appears and grows more opaque, the glow
// only shrinks and goes off once.
void sinkLight(double dt) {
    float& y = g_lightPosition[1];
    if (y > 2.0f && y <= 4.0f && g_lightSpeed > 0.03)
        g_lightSpeed -= 0.05 * dt;
    if (y >= 2.0f)
        y -= 2 * g_lightSpeed * dt;
    if (y < 5.2 && g_orbAlpha < 1.0f) {
        g_orbVisible = true;
        g_orbAlpha += 0.11 * dt;
    }
    if (y < 5.2 && g_lightGlowSize > 0.1 && g_orbAlpha >= 0.5f) {
        g_lightGlowSize -= 0.2 * dt;
    } else if (g_lightGlowSize <= 0.1) {
        g_orbGlowVisible = false;
    }
}

}  // namespace

void runSphereScript(double t, double dt) {
    g_musicTrack3->update();
    approach(t, dt);
    orbit(t, dt);
    fades(t, dt);
    sinkLight(dt);
}
