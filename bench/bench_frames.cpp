// Frame times: each scene is reached with the fixed-step driver (skipping
// frames up to a second before its start), then N frames are drawn at 60
// steps a second, each followed by glFinish so that the time is the whole
// frame's, not just the time to queue it.
//
// The fill-rate floor is an estimate: the samples that pass the depth and
// stencil tests in a frame (an occlusion query around it), in units of the
// window's pixels, times the time of one full-screen textured quad. Fragments
// that fail those tests (depth-fail shadow-volume faces, hidden surfaces)
// are not counted, so the floor is a lower bound.
#define GL_GLEXT_PROTOTYPES 1
#include "bench/bench_frames.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <IL/il.h>
#include <IL/ilut.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/app.h"
#include "app/show_driver.h"
#include "app/show_window.h"
#include "effects/clip_space.h"

namespace {

constexpr double kStepSeconds = 1.0 / 60.0;
constexpr int kQuadBatches = 30;
constexpr int kQuadsPerBatch = 10;

struct SceneWindow {
    const char* scene;
    double from;  // show seconds
};

// All eight jets run from 73.5 s; slow motion with the motion blur starts at
// 81 s; the island light circles from 120 s; the mirror camera spirals from
// 215 s.
const SceneWindow kScenes[] = {
    {"garden", 74.0}, {"garden-blur", 86.0}, {"island", 120.0}, {"mirror", 215.0}};

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the calling thread (with llvmpipe the vertex work and triangle
// set-up) and of the whole process (with the rasterizer's threads): the work a
// frame takes, which other load on the machine stretches less than the time.
double cpuMilliseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

void openWindow(int width, int height) {
    WindowRequest window;
    window.title = "fountain-bench";
    window.width = width;
    window.height = height;
    window.waitUntilMapped = true;
    openShowWindow(window);
    ilInit();
    ilutRenderer(ILUT_OPENGL);
}

// One full-screen textured quad, the unit of the floor; GL state restored.
double timeFullScreenQuad() {
    GLuint texture = 0;
    std::vector<unsigned char> texels(256 * 256 * 3);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>(i * 7);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    auto drawQuad = [] {
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
    };
    std::vector<double> perQuad;
    drawInClipSpace([&] {
        for (int batch = 0; batch < kQuadBatches + 3; ++batch) {
            glFinish();
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < kQuadsPerBatch; ++i) drawQuad();
            glFinish();
            if (batch >= 3)
                perQuad.push_back(millisecondsSince(start) / kQuadsPerBatch);
        }
    });
    glPopAttrib();
    glDeleteTextures(1, &texture);
    return percentile(perQuad, 0.5);
}

}  // namespace

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const double at = share * static_cast<double>(values.size() - 1);
    const size_t low = static_cast<size_t>(std::floor(at));
    const size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

bool startMeasuredShow(int width, int height, double* initSceneMs) {
    openWindow(width, height);
    installFixedStepClock(kStepSeconds);
    std::atexit(cleanupAtExit);
    const Clock::time_point started = Clock::now();
    if (!initScene()) {
        std::fprintf(stderr, "fountain-bench: the OpenGL driver lacks a required extension\n");
        return false;
    }
    *initSceneMs = millisecondsSince(started);
    std::srand(1);
    onReshape(width, height);
    return true;
}

double processCpuMilliseconds() {
    return cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
}

double timeFrame() {
    glFinish();
    const Clock::time_point start = Clock::now();
    runFixedStepFrame();
    glFinish();
    return millisecondsSince(start);
}

bool measureFrames(int width, int height, int frames, SizeResult* out) {
    out->width = width;
    out->height = height;
    if (!startMeasuredShow(width, height, &out->initSceneMs))
        return false;
    out->fillQuadMs = timeFullScreenQuad();

    GLuint query = 0;
    glGenQueries(1, &query);
    const double pixels = static_cast<double>(width) * height;
    for (const SceneWindow& window : kScenes) {
        runShowUntil(window.from);
        std::vector<double> times;
        std::vector<double> cpuTimes;
        std::vector<double> allCpuTimes;
        double samples = 0.0;
        for (int i = 0; i < frames; ++i) {
            glFinish();
            const Clock::time_point start = Clock::now();
            const double cpuStart = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
            const double allCpuStart = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
            glBeginQuery(GL_SAMPLES_PASSED, query);
            runFixedStepFrame();
            glEndQuery(GL_SAMPLES_PASSED);
            glFinish();
            times.push_back(millisecondsSince(start));
            cpuTimes.push_back(cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart);
            allCpuTimes.push_back(cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - allCpuStart);
            GLuint passed = 0;
            glGetQueryObjectuiv(query, GL_QUERY_RESULT, &passed);
            samples += passed;
        }
        SceneSample sample;
        sample.scene = window.scene;
        sample.from = window.from;
        sample.frames = frames;
        sample.medianMs = percentile(times, 0.5);
        sample.p95Ms = percentile(times, 0.95);
        sample.mainCpuMs = percentile(cpuTimes, 0.5);
        sample.allCpuMs = percentile(allCpuTimes, 0.5);
        sample.samplesPerFrame = samples / frames / pixels;
        out->scenes.push_back(sample);
    }
    glDeleteQueries(1, &query);
    return true;
}

bool measureStartup(std::vector<StartupStep>* steps) {
    openWindow(kWindowWidth, kWindowHeight);
    std::atexit(cleanupAtExit);
    auto timeStep = [steps](const char* name, const std::function<void()>& step) {
        glFinish();
        const Clock::time_point start = Clock::now();
        step();
        glFinish();
        steps->push_back({name, millisecondsSince(start)});
    };
    // initScene's resource steps in its order; the GL state set-up before
    // them takes no measurable time.
    for (int step = 0; step < kResourceStepCount; ++step)
        timeStep(kResourceSteps[step].name, kResourceSteps[step].run);
    return true;
}
