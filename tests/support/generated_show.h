// The show's real start-up on the generated Data/, for tests that render
// moments of the script, and the camera part of the frame they redraw.
#pragma once

#include <string>
#include <vector>

// The jets' random generator's seed after start-up: the capture's default.
constexpr unsigned kGeneratedShowSeed = 1;

// Runs initScene in dataParent (the folder holding Data/) with the fixed-step
// clock and the notices recorded, then seeds the jets' generator with
// kGeneratedShowSeed; puts the clock, the program state, the models and the
// working directory back when it goes out of scope.
class GeneratedShow {
  public:
    GeneratedShow(const std::string& dataParent, double stepSeconds);
    ~GeneratedShow();
    GeneratedShow(const GeneratedShow&) = delete;
    GeneratedShow& operator=(const GeneratedShow&) = delete;

    bool started() const { return started_; }
    // Every notice start-up gave, as "Caption: text".
    const std::vector<std::string>& notices() const { return notices_; }

  private:
    std::string previous_;
    std::vector<std::string> notices_;
    bool started_ = false;
};

// What onDisplay does before the scene: identity, camera rotation, sky box of
// the given set, camera translation, light 0 at the given position.
void placeFrameCamera(int skyboxSet, const float* light0Position);
// The matrices and viewport the frame's camera gives the scene (the sky box
// comes between the rotation and the translation, which does not change the
// product); GL state is left as it was.
void frameCameraMatrices(double modelview[16], double projection[16], int viewport[4]);
