#include "generated_show.h"

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>

#include "app/app.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "audio/music_track.h"
#include "audio/show_music.h"
#include "gl_context.h"
#include "models/models.h"
#include "platform/platform.h"
#include "scenes/garden/garden_scene.h"
#include "world/world.h"

namespace fs = std::filesystem;

GeneratedShow::GeneratedShow(const std::string& dataParent, double stepSeconds)
    : previous_(fs::current_path().string()) {
    fs::current_path(dataParent);
    // A model reads its file once only: an earlier show's would stay empty.
    resetSceneModels();
    resetProgramState();
    showDirector().reset();
    resetTestView();
    setNoticeRecorder([this](const std::string& text, const std::string& caption) {
        notices_.push_back(caption + ": " + text);
    });
    installFixedStepClock(stepSeconds);
    started_ = initScene();
    // The jets seeded the generator from the calendar: the same moment would
    // show other particles in every run. Seeded as the capture seeds it.
    std::srand(kGeneratedShowSeed);
}

GeneratedShow::~GeneratedShow() {
    cleanupAtExit();
    // The show leaves its tracks to the end of the process; a silent one
    // keeps a thread pacing it, which would run on through later tests.
    for (MusicTrack** track : {&g_musicTracks[0], &g_musicTracks[1], &g_musicTracks[2]}) {
        delete *track;
        *track = nullptr;
    }
    resetSceneModels();
    removeFixedStepClock();
    setNoticeRecorder(nullptr);
    resetProgramState();
    resetTestView();
    fs::current_path(previous_);
}

void placeFrameCamera(int skyboxSet, const float* light0Position) {
    glLoadIdentity();
    rotateFrameCamera(showState().cameraPitch, showState().cameraYaw);
    drawFrameSky(showState(), skyboxSet);
    translateFrameCamera(showState().cameraDistance, showState().cameraX, showState().cameraY,
                         showState().cameraZ);
    glLightfv(GL_LIGHT0, GL_POSITION, light0Position);
}

void frameCameraMatrices(double modelview[16], double projection[16], int viewport[4]) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    rotateFrameCamera(showState().cameraPitch, showState().cameraYaw);
    translateFrameCamera(showState().cameraDistance, showState().cameraX, showState().cameraY,
                         showState().cameraZ);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glPopMatrix();
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
}
