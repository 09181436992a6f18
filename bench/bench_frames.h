// The measuring side of fountain-bench, run in a child process per frame
// size: the show in a GLUT window of that size on the fixed-step clock.
#pragma once

#include <string>
#include <vector>

struct SceneSample {
    std::string scene;  // garden, garden-blur, island, mirror
    double from = 0.0;  // show seconds of the first measured frame
    int frames = 0;
    double medianMs = 0.0;
    double p95Ms = 0.0;
    double mainCpuMs = 0.0;        // median CPU time of the drawing thread per frame
    double allCpuMs = 0.0;         // median CPU time of the whole process (all threads) per frame
    double samplesPerFrame = 0.0;  // samples passing depth and stencil, per frame
};

struct SizeResult {
    int width = 0;
    int height = 0;
    double initSceneMs = 0.0;
    double fillQuadMs = 0.0;  // one full-screen textured quad
    std::vector<SceneSample> scenes;
};

struct StartupStep {
    std::string step;
    double ms = 0.0;
};

// Median and 95th percentile of a list of times.
double percentile(std::vector<double> values, double share);

// Opens the window, starts the show on the fixed-step clock and sets the
// frame's projection; false with a message on stderr when it cannot start.
bool startMeasuredShow(int width, int height, double* initSceneMs);
// Draws one fixed-step frame and returns its time in milliseconds, from a
// finished pipeline to a finished pipeline.
double timeFrame();
// CPU time of the whole process so far (the rasterizer's threads included).
double processCpuMilliseconds();

// Renders `frames` frames of each scene at width x height; `out` gets the
// result. False with a message on stderr when the show cannot start.
bool measureFrames(int width, int height, int frames, SizeResult* out);
// Runs the start-up steps one by one (in initScene's order) and times them.
bool measureStartup(std::vector<StartupStep>* steps);
