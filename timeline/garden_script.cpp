// The garden's 100 seconds: fade-in, the camera's flight and orbit around the
// fountain, the lamp flashes, the jets switched on one by one, the caustics,
// slow motion under motion blur, and the light rising out of the fountain
// while the picture washes out to white.

#include <cmath>

#include "audio/music_track.h"
#include "audio/show_music.h"
#include "effects/motion_blur.h"
#include "particles/fountains.h"
#include "timeline/scene_scripts.h"
#include "timeline/timeline_state.h"

namespace {

struct LampFlash {
    double onSeconds;
    double offSeconds;
};

const LampFlash kLampFlashes[kLampGlowCount] = {
    {5.0, 6.0}, {9.2, 10.2}, {13.4, 14.2}, {17.5, 18.5}, {21.6, 22.6}, {25.8, 26.8}, {30.0, 31.0},
};

struct JetStart {
    double seconds;
    int jet;
};

// Lower spouts between 33 and 44 s, upper ones between 63 and 74 s.
const JetStart kJetStarts[kFountainCount] = {
    {33.25, 2}, {35.8, 1}, {41.6, 3}, {43.7, 0}, {63.3, 6}, {66.0, 5}, {71.5, 7}, {73.5, 4},
};

constexpr double kCausticFramesPerSecond = 25.0;
constexpr double kLastCausticFrame = 31.0;
constexpr float kSlowMotionScale = 0.3f;

void fadeIn(double dt) {
    if (g_fadeEnabled && g_fadeLevel < 1.0f) {
        g_fadeLevel += 0.4 * dt;
    } else if (g_fadeLevel >= 1.0f) {
        g_fadeEnabled = false;
    }
}

// The camera's chain of moves; the first row whose condition holds moves it.
void moveCamera(double t, double dt) {
    TimelinePath& p = g_timelinePath;
    if (g_cameraZ <= -20.0f) {  // A: in toward the fountain, tilting and turning
        g_cameraZ += 2 * dt;
        g_cameraPitch -= 5 * dt;
        g_cameraYaw -= 5 * dt;
    } else if (g_cameraYaw >= -110.0f && t < 11.0) {  // B: to the start of the lamp orbit
        g_cameraX -= dt;
        g_cameraZ += dt * 9 / 7;
        g_cameraPitch += dt * 10 / 7;
        g_cameraYaw -= dt * 100 / 7;
        p.orbitRadius = -g_cameraX;
        p.orbitAngle = -180.0;
        p.orbitCentreZ = g_cameraZ;
    } else if (g_cameraYaw >= -400.0f && p.orbitCentreZ != 0.0 && t < 31.0) {  // C: lamp orbit
        const double theta = p.orbitAngle * kDegreesToRadians;
        g_cameraX = std::cos(theta) * p.orbitRadius;
        g_cameraZ = p.orbitCentreZ - std::sin(theta) * p.orbitRadius;
        g_cameraYaw -= 14.5 * dt;
        p.orbitAngle += 17 * dt;
    } else if (g_cameraX <= 6.0f && t < 40.0) {  // D: straight over to the fountain orbit
        p.orbitCentreZ = 0.0;
        g_cameraX += 1.25 * dt;
        g_cameraY -= 0.15 * dt;
        g_cameraZ += 0.96 * dt;
        g_cameraPitch += 1.5 * dt;
        g_cameraYaw += 9 * dt;
        const double x = g_cameraX;
        const double z = g_cameraZ;
        p.orbitRadius = std::sqrt(x * x + z * z);
        p.orbitAngle = std::asin(z / p.orbitRadius) / kDegreesToRadians;
    } else if (p.orbitAngle <= 586.0 && t < 81.0) {  // E: shrinking orbit of the fountain
        const double theta = p.orbitAngle * kDegreesToRadians;
        g_cameraX = std::cos(theta) * p.orbitRadius;
        g_cameraZ = std::sin(theta) * p.orbitRadius;
        g_cameraYaw += 15.5 * dt;
        p.orbitAngle += 15.5 * dt;
        p.orbitRadius -= dt * 5.8 / 40;
    } else if (t <= 81.0) {  // F0: hold until slow motion
        p.orbitAngle = 600.0;
    } else if (g_cameraY >= -4.0f) {  // F: back away and rise
        g_cameraX -= dt * 2 / 3;
        g_cameraY -= dt / 6;
        g_cameraZ -= 0.5 * dt;
        g_cameraPitch += dt * 7 / 3;
    } else if (t > 92.0 && t <= 100.0) {  // G: look up after the rising light
        g_cameraPitch -= dt * 50 / 7;
    }
}

void buildFlash(double t, double dt) {
    if (t <= 95.0)
        return;
    for (int i = 0; i < 3; ++i) g_flashColor[i] += dt / 5;
}

void raiseLight(double t, double dt) {
    if (t <= 92.0)
        return;
    g_lightGlowVisible = true;
    if (g_lightGlowSize < 0.5f)
        g_lightGlowSize += 0.1 * dt;
    if (g_lightGlowSize >= 0.25f) {
        if (g_lightSpeed < 0.5f)
            g_lightSpeed += 0.12 * dt;
        g_lightPosition[1] += 3 * g_lightSpeed * dt;
    }
}

void flashLamps(double t) {
    int on = -1;
    int off = -1;
    for (int i = 0; i < kLampGlowCount; ++i) {
        if (t > kLampFlashes[i].onSeconds)
            on = i;
        if (t > kLampFlashes[i].offSeconds)
            off = i;
    }
    if (on >= 0)
        g_lampGlowEnabled[on] = true;
    if (off >= 0)
        g_lampGlowEnabled[off] = false;
}

// Inactive jets ignore emit, but their particles still move.
void runJets(double dt) {
    for (int i = 0; i < kFountainCount; ++i) {
        g_fountains[i]->emit(
            static_cast<float>(g_fountainEmissionRate[i] * dt * g_particleTimeScale));
        g_fountains[i]->update(static_cast<float>(g_particleTimeScale * dt));
    }
}

// Frame 31 is the last one shown; anything past it starts again at 0.
void animateCaustics(double dt) {
    g_causticFrame += dt * kCausticFramesPerSecond * g_particleTimeScale;
    if (g_causticFrame > kLastCausticFrame)
        g_causticFrame = 0.0;
}

void startJets(double t) {
    for (const JetStart& start : kJetStarts) {
        if (t > start.seconds)
            g_fountains[start.jet]->activate();
    }
}

// 81-90 s: particles at 0.3 under motion blur; from 90 s the trails shorten
// until the blur goes off. The scale takes effect in the next call.
void slowMotion(double t, double dt) {
    if (t > 90.0) {
        g_particleTimeScale = 1.0f;
        if (g_motionBlurDecay > 0.0f) {
            g_motionBlurDecay -= 0.3 * dt;
        } else {
            g_motionBlur = false;
            clearMotionBlur();
            g_motionBlurDecay = 0.9f;
        }
    } else if (t > 81.0) {
        g_particleTimeScale = kSlowMotionScale;
        if (!g_motionBlur) {
            g_motionBlur = true;
            resetMotionBlur();
        }
    }
}

}  // namespace

void runGardenScript(double t, double dt) {
    g_musicTrack1->update();
    fadeIn(dt);
    if (t > 1.0)
        moveCamera(t, dt);
    buildFlash(t, dt);
    raiseLight(t, dt);
    flashLamps(t);
    runJets(dt);
    animateCaustics(dt);
    startJets(t);
    slowMotion(t, dt);
}
