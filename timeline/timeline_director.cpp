// The director: fires the scene changes at show times 0, 100, 190 and 280 s
// and runs the script of the current scene. The changes test the phase flags
// as the earlier changes of the same call left them, so one long frame can
// pass several changes in order and the new scene's script runs at once.
#include <GL/gl.h>

#include <cstdlib>

#include "audio/music_track.h"
#include "audio/show_music.h"
#include "timeline/scene_scripts.h"
#include "timeline/timeline.h"
#include "timeline/timeline_state.h"

namespace {

constexpr double kIslandChangeSeconds = 100.0;
constexpr double kSphereChangeSeconds = 190.0;
constexpr double kEndSeconds = 280.0;

void setCamera(float x, float y, float z, float pitch, float yaw) {
    g_cameraX = x;
    g_cameraY = y;
    g_cameraZ = z;
    g_cameraPitch = pitch;
    g_cameraYaw = yaw;
}

void setLight(float x, float y, float z) {
    g_lightPosition[0] = x;
    g_lightPosition[1] = y;
    g_lightPosition[2] = z;
}

void setFlash(float level) {
    g_flashColor[0] = level;
    g_flashColor[1] = level;
    g_flashColor[2] = level;
}

void openShow() {
    g_musicTrack1->togglePause();
    g_showPending = false;
    g_gardenPhase = true;
    g_sceneMode = kGardenScene;
    setCamera(0.0f, -2.0f, -24.0f, 0.0f, 0.0f);
    g_cameraDistance = 0.0f;
    setLight(0.0f, 3.8f, 0.0f);
    g_fadeEnabled = true;
    g_lightGlowSize = 0.0f;
    g_lightSpeed = 0.0f;
}

void changeToIsland() {
    g_musicTrack1->togglePause();
    g_musicTrack2->togglePause();
    g_gardenPhase = false;
    g_islandPhase = true;
    g_sceneMode = kIslandScene;
    setCamera(12.0f, -7.0f, -1.0f, -30.0f, 50.0f);
    setLight(-30.0f, 35.0f, -30.0f);
    setFlash(1.0f);
    g_timelinePath.orbitRadius = 30.0;
    g_timelinePath.orbitAngle = 0.0;
}

void changeToSphere() {
    g_musicTrack2->togglePause();
    g_musicTrack3->togglePause();
    g_islandPhase = false;
    g_spherePhase = true;
    g_sceneMode = kMirrorScene;
    setCamera(25.0f, 3.0f, -16.0f, -30.0f, 60.0f);
    setLight(0.0f, 15.0f, 2.5f);
    g_lightGlowSize = 1.5f;
    g_lightSpeed = 0.3f;
    setFlash(1.0f);
    g_orbGlowVisible = true;
    g_orbVisible = false;
    g_orbAlpha = 0.0f;
}

void endShow() {
    g_musicTrack3->togglePause();
    g_spherePhase = false;
    g_sceneMode = kNoScene;
    glFlush();
    std::exit(0);
}

}  // namespace

void updateTimeline(double showTime, double frameTime) {
    const double dt = frameTime;
    const double t = showTime;

    if (t > 0.0 && g_showPending)
        openShow();
    if (t > kIslandChangeSeconds && g_gardenPhase)
        changeToIsland();
    if (t > kSphereChangeSeconds && g_islandPhase)
        changeToSphere();
    if (t > kEndSeconds && g_spherePhase)
        endShow();

    if (g_gardenPhase) {
        runGardenScript(t, dt);
    } else if (g_islandPhase) {
        runIslandScript(t, dt);
    } else if (g_spherePhase) {
        runSphereScript(t, dt);
    }
}
