// The garden's 100 seconds: fade-in, the camera's flight and orbit around the
// fountain, the lamp flashes, the jets switched on one by one, the caustics,
// slow motion under motion blur, and the light rising out of the fountain
// while the picture washes out to white.

#include "timeline/garden_script.h"

#include <cmath>

#include "timeline/scene_scripts.h"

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
const JetStart kJetStarts[kJetCount] = {
    {33.25, 2}, {35.8, 1}, {41.6, 3}, {43.7, 0}, {63.3, 6}, {66.0, 5}, {71.5, 7}, {73.5, 4},
};

constexpr double kCausticFramesPerSecond = 25.0;
constexpr double kLastCausticFrame = 31.0;
constexpr float kSlowMotionScale = 0.3f;

void fadeIn(ShowState& show, double dt) {
    if (show.fadeEnabled && show.fadeLevel < 1.0f) {
        show.fadeLevel += 0.4 * dt;
    } else if (show.fadeLevel >= 1.0f) {
        show.fadeEnabled = false;
    }
}

// The camera's chain of moves; the first row whose condition holds moves it.
void moveCamera(ShowState& show, double t, double dt) {
    TimelinePath& p = show.timelinePath;
    if (show.cameraZ <= -20.0f) {  // A: in toward the fountain, tilting and turning
        show.cameraZ += 2 * dt;
        show.cameraPitch -= 5 * dt;
        show.cameraYaw -= 5 * dt;
    } else if (show.cameraYaw >= -110.0f && t < 11.0) {  // B: to the start of the lamp orbit
        show.cameraX -= dt;
        show.cameraZ += dt * 9 / 7;
        show.cameraPitch += dt * 10 / 7;
        show.cameraYaw -= dt * 100 / 7;
        p.orbitRadius = -show.cameraX;
        p.orbitAngle = -180.0;
        p.orbitCentreZ = show.cameraZ;
    } else if (show.cameraYaw >= -400.0f && p.orbitCentreZ != 0.0 && t < 31.0) {  // C: lamp orbit
        const double theta = p.orbitAngle * kDegreesToRadians;
        show.cameraX = std::cos(theta) * p.orbitRadius;
        show.cameraZ = p.orbitCentreZ - std::sin(theta) * p.orbitRadius;
        show.cameraYaw -= 14.5 * dt;
        p.orbitAngle += 17 * dt;
    } else if (show.cameraX <= 6.0f && t < 40.0) {  // D: straight over to the fountain orbit
        p.orbitCentreZ = 0.0;
        show.cameraX += 1.25 * dt;
        show.cameraY -= 0.15 * dt;
        show.cameraZ += 0.96 * dt;
        show.cameraPitch += 1.5 * dt;
        show.cameraYaw += 9 * dt;
        const double x = show.cameraX;
        const double z = show.cameraZ;
        p.orbitRadius = std::sqrt(x * x + z * z);
        p.orbitAngle = std::asin(z / p.orbitRadius) / kDegreesToRadians;
    } else if (p.orbitAngle <= 586.0 && t < 81.0) {  // E: shrinking orbit of the fountain
        const double theta = p.orbitAngle * kDegreesToRadians;
        show.cameraX = std::cos(theta) * p.orbitRadius;
        show.cameraZ = std::sin(theta) * p.orbitRadius;
        show.cameraYaw += 15.5 * dt;
        p.orbitAngle += 15.5 * dt;
        p.orbitRadius -= dt * 5.8 / 40;
    } else if (t <= 81.0) {  // F0: hold until slow motion
        p.orbitAngle = 600.0;
    } else if (show.cameraY >= -4.0f) {  // F: back away and rise
        show.cameraX -= dt * 2 / 3;
        show.cameraY -= dt / 6;
        show.cameraZ -= 0.5 * dt;
        show.cameraPitch += dt * 7 / 3;
    } else if (t > 92.0 && t <= 100.0) {  // G: look up after the rising light
        show.cameraPitch -= dt * 50 / 7;
    }
}

void buildFlash(ShowState& show, double t, double dt) {
    if (t <= 95.0)
        return;
    for (int i = 0; i < 3; ++i) show.flashColor[i] += dt / 5;
}

void raiseLight(ShowState& show, double t, double dt) {
    if (t <= 92.0)
        return;
    show.lightGlowVisible = true;
    if (show.lightGlowSize < 0.5f)
        show.lightGlowSize += 0.1 * dt;
    if (show.lightGlowSize >= 0.25f) {
        if (show.lightSpeed < 0.5f)
            show.lightSpeed += 0.12 * dt;
        show.lightPosition[1] += 3 * show.lightSpeed * dt;
    }
}

void flashLamps(ShowState& show, double t) {
    int on = -1;
    int off = -1;
    for (int i = 0; i < kLampGlowCount; ++i) {
        if (t > kLampFlashes[i].onSeconds)
            on = i;
        if (t > kLampFlashes[i].offSeconds)
            off = i;
    }
    if (on >= 0)
        show.lampGlowEnabled[on] = true;
    if (off >= 0)
        show.lampGlowEnabled[off] = false;
}

// Inactive jets ignore emit, but their particles still move.
void runJets(const ShowState& show, double dt, ShowEvents& events) {
    events.push_back({ShowEvent::kJetsAdvanced, 0, dt, show.particleTimeScale});
}

// Frame 31 is the last one shown; anything past it starts again at 0.
void animateCaustics(ShowState& show, double dt) {
    show.causticFrame += dt * kCausticFramesPerSecond * show.particleTimeScale;
    if (show.causticFrame > kLastCausticFrame)
        show.causticFrame = 0.0;
}

void startJets(double t, ShowEvents& events) {
    for (const JetStart& start : kJetStarts) {
        if (t > start.seconds)
            events.push_back({ShowEvent::kJetStarted, start.jet});
    }
}

// 81-90 s: particles at 0.3 under motion blur; from 90 s the trails shorten
// until the blur goes off. The scale takes effect in the next call.
void slowMotion(ShowState& show, double t, double dt, ShowEvents& events) {
    if (t > 90.0) {
        show.particleTimeScale = 1.0f;
        if (show.motionBlurDecay > 0.0f) {
            show.motionBlurDecay -= 0.3 * dt;
        } else {
            show.motionBlur = false;
            events.push_back({ShowEvent::kBlurStopped});
            show.motionBlurDecay = 0.9f;
        }
    } else if (t > 81.0) {
        show.particleTimeScale = kSlowMotionScale;
        if (!show.motionBlur) {
            show.motionBlur = true;
            events.push_back({ShowEvent::kBlurStarted});
        }
    }
}

}  // namespace

void enterGarden(ShowState& show) {
    setCamera(show, 0.0f, -2.0f, -24.0f, 0.0f, 0.0f);
    show.cameraDistance = 0.0f;
    setLight(show, 0.0f, 3.8f, 0.0f);
    show.fadeEnabled = true;
    show.lightGlowSize = 0.0f;
    show.lightSpeed = 0.0f;
}

void runGardenScript(ShowState& show, double t, double dt, ShowEvents& events) {
    fadeIn(show, dt);
    if (t > 1.0)
        moveCamera(show, t, dt);
    buildFlash(show, t, dt);
    raiseLight(show, t, dt);
    flashLamps(show, t);
    runJets(show, dt, events);
    animateCaustics(show, dt);
    startJets(t, events);
    slowMotion(show, t, dt, events);
}
