// The pools' caustics: 32 frames of the bright light network that a rippled
// water surface focuses onto the floor. Light is traced for real: a dense grid
// of rays is bent by the slope of a wave field and splatted where it lands.
// Every wave has a whole number of crests across the tile and of cycles over
// the 32 frames, so each frame tiles seamlessly and frame 31 flows into 0.
// Two floors are traced: a near one where the network is sharp, and a deeper
// one, further from focus, where it is wide, soft and dim; the sharp lines
// over the soft glow, on dark blue-green, give the water its depth.
#include <cmath>
#include <cstdio>
#include <vector>

#include "datagen/asset_jobs.h"
#include "datagen/image_writer.h"
#include "datagen/procedural_noise.h"
#include "datagen/vec3.h"

namespace {

constexpr int kCausticSize = 256;  // pixels per side
constexpr int kFrames = 32;        // animation length; played at 25 per second
constexpr int kRaysPerAxis = 768;  // rays per tile side: 3 x 3 per pixel
constexpr double kTwoPi = 6.283185307179586;

struct Wave {
    int kx, ky;  // crests across the tile
    int cycles;  // cycles over the whole animation
    double amplitude;
    double phase;
};

const std::vector<Wave>& waveField() {
    static const std::vector<Wave> waves = [] {
        // One cycle per loop each (1.28 s at 25 frames per second): faster
        // waves would make the network jump between frames.
        const int vectors[][3] = {{3, 1, 1},   {-1, 3, -1}, {2, -3, 1},   {4, 2, -1},
                                  {-3, -2, 1}, {1, 5, 1},   {5, -1, -1},  {-4, 3, 1},
                                  {2, 6, -1},  {6, 3, 1},   {-5, -4, -1}, {7, -2, 1}};
        std::vector<Wave> made;
        Random random(0xca057);
        for (const auto& v : vectors) {
            const double k = std::hypot(double(v[0]), double(v[1]));
            made.push_back({v[0], v[1], v[2], 1.0 / std::pow(k, 1.6), random.range(0.0, kTwoPi)});
        }
        return made;
    }();
    return waves;
}

// Accumulates the light of one frame: each ray moves by the surface slope.
std::vector<double> traceLight(int frame, double focus, int blurPasses) {
    std::vector<double> light(size_t(kCausticSize) * kCausticSize, 0.0);
    const double time = double(frame) / kFrames;
    for (int ry = 0; ry < kRaysPerAxis; ++ry) {
        for (int rx = 0; rx < kRaysPerAxis; ++rx) {
            const double x = (rx + 0.5) / kRaysPerAxis, y = (ry + 0.5) / kRaysPerAxis;
            double gx = 0.0, gy = 0.0;
            for (const Wave& w : waveField()) {
                const double arg = kTwoPi * (w.kx * x + w.ky * y + w.cycles * time) + w.phase;
                const double slope = w.amplitude * kTwoPi * std::cos(arg);
                gx += slope * w.kx;
                gy += slope * w.ky;
            }
            // Land in pixel space, wrapped onto the tile, split bilinearly.
            double px = (x + focus * gx) * kCausticSize - 0.5;
            double py = (y + focus * gy) * kCausticSize - 0.5;
            px -= std::floor(px / kCausticSize) * kCausticSize;
            py -= std::floor(py / kCausticSize) * kCausticSize;
            const int ix = int(px), iy = int(py);
            const double fx = px - ix, fy = py - iy;
            const int ix1 = (ix + 1) % kCausticSize, iy1 = (iy + 1) % kCausticSize;
            light[size_t(iy) * kCausticSize + ix] += (1 - fx) * (1 - fy);
            light[size_t(iy) * kCausticSize + ix1] += fx * (1 - fy);
            light[size_t(iy1) * kCausticSize + ix] += (1 - fx) * fy;
            light[size_t(iy1) * kCausticSize + ix1] += fx * fy;
        }
    }
    // Mean 1, then small wrapped blurs to smooth the ray grain (and soften
    // the deep floor's network).
    const double perPixel = double(kRaysPerAxis) * kRaysPerAxis / (kCausticSize * kCausticSize);
    for (double& l : light) l /= perPixel;
    for (int pass = 0; pass < blurPasses; ++pass) {
        std::vector<double> blurred(light.size());
        for (int y = 0; y < kCausticSize; ++y) {
            for (int x = 0; x < kCausticSize; ++x) {
                double sum = 0.0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int sx = (x + dx + kCausticSize) % kCausticSize;
                        const int sy = (y + dy + kCausticSize) % kCausticSize;
                        const double weight = (dx == 0 ? 2.0 : 1.0) * (dy == 0 ? 2.0 : 1.0);
                        sum += weight * light[size_t(sy) * kCausticSize + sx];
                    }
                }
                blurred[size_t(y) * kCausticSize + x] = sum / 16.0;
            }
        }
        light.swap(blurred);
    }
    return light;
}

void writeCausticFrame(const std::string& dataDir, int frame) {
    const std::vector<double> light = traceLight(frame, 0.0105, 1);
    const std::vector<double> floor = traceLight(frame, 0.02, 8);
    Image image(kCausticSize, kCausticSize, 3);
    const Vec3 deep{0.02, 0.11, 0.17}, shallow{0.10, 0.36, 0.42}, glow{0.55, 0.85, 0.90},
        white{0.92, 1.0, 1.0};
    for (int y = 0; y < kCausticSize; ++y) {
        for (int x = 0; x < kCausticSize; ++x) {
            const size_t i = size_t(y) * kCausticSize + x;
            const double l = light[i];
            const double below = smoothStep(0.2, 3.2, floor[i]);
            const double soft = 1.0 - std::exp(-0.45 * l);
            const double peak = smoothStep(1.8, 4.5, l);
            const Vec3 water = lerp(deep, shallow, below);
            const Vec3 c = lerp(lerp(water, glow, soft * soft), white, peak);
            uint8_t* p = image.at(x, y);
            p[0] = toByte(c.x);
            p[1] = toByte(c.y);
            p[2] = toByte(c.z);
        }
    }
    char name[32];
    std::snprintf(name, sizeof name, "water/caust%02d.bmp", frame);
    saveImage(prepareOutputPath(dataDir, name), image);
}

const AssetJobRegistrar registrar([] {
    for (int frame = 0; frame < kFrames; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "water/caust%02d.bmp", frame);
        registerAssetJob({name, 0.8, [frame](const std::string& dataDir) {
                              writeCausticFrame(dataDir, frame);
                          }});
    }
});

}  // namespace
