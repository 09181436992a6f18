// The island's height map: 512 x 512 bytes, row-major. Sample (X, Z) lies at
// world x = -38 + 0.15 X, z = -42 + 0.15 Z, height y = -10.5 + 0.15 h. Around
// the rock at the origin the ground is open and gently rolling just below
// y = 0, where the long shadows fall. Beyond it a field of wind-built dunes
// rises, crests meandering across the wind with smaller dunes riding on the
// big ones, low enough for the camera's circle; then hills frame the island
// toward the map edges, broken by saddles where the sea shows beyond them.
//
// The show's mesh takes every 16th sample (2.4 units a quad), so no relief
// here is finer than about two quads; the ground texture carries the ripples.
#include <algorithm>
#include <cmath>
#include <vector>

#include "datagen/asset_jobs.h"
#include "datagen/procedural_noise.h"

namespace {

constexpr int kMapSize = 512;
constexpr double kSampleSpacing = 0.15;  // world units per sample and per height step
constexpr double kMapOriginX = -38.0, kMapOriginZ = -42.0, kBaseHeight = -10.5;
constexpr double kPi = 3.141592653589793;

// Highest ground where the camera circles (radius 18, eye 5..8) and the light
// sweeps: the fits allow 3.5 within radius 20, this keeps a margin.
constexpr double kDuneCeiling = 3.15;

// One dune profile along the wind: a long windward rise and a short, steeper
// lee face, both meeting the crest and trough with zero slope. `phase` is in
// wavelengths; the result lies in [0, 1].
double duneProfile(double phase) {
    constexpr double kWindward = 0.72;  // share of the wavelength rising
    const double f = phase - std::floor(phase);
    if (f < kWindward) {
        const double s = std::sin(0.5 * kPi * f / kWindward);
        return s * s;
    }
    const double c = std::cos(0.5 * kPi * (f - kWindward) / (1.0 - kWindward));
    return c * c;
}

// Dunes of one wavelength whose crests run across the wind (angle in
// radians) and wander with noise, their height varying along the crest.
double duneField(double x, double z, double angle, double wavelength, uint32_t seed) {
    const double ca = std::cos(angle), sa = std::sin(angle);
    const double along = x * ca + z * sa, across = -x * sa + z * ca;
    const double wander =
        0.35 * wavelength *
        fractalNoise2(across * 0.9 / wavelength, along * 0.3 / wavelength, 3, 0.5, seed);
    const double height =
        clamp01(0.6 + 0.6 * fractalNoise2(x * 0.6 / wavelength + 3, z * 0.6 / wavelength + 8, 2,
                                          0.5, seed + 1));
    return height * duneProfile((along + wander) / wavelength);
}

// Soft ceiling: unchanged well below `ceiling`, bending smoothly to it.
double softCeiling(double y, double ceiling) {
    const double knee = ceiling - 1.0;
    if (y <= knee)
        return y;
    return knee + std::tanh(y - knee);
}

// Ground height in world units at world (x, z).
double groundHeight(double x, double z) {
    const double r = std::hypot(x, z);
    const double azimuth = std::atan2(z, x);
    const double swell = fractalNoise2(x * 0.045 + 3.1, z * 0.045 + 7.7, 6, 0.5, 21);
    const double ripple = fractalNoise2(x * 0.2, z * 0.2, 3, 0.5, 22);
    const double centre = -0.25 + 0.3 * ripple;

    // The dune field: big dunes 13 units apart and a second, smaller set at
    // an angle to them, starting clear of the rock's open ground.
    const double duneMask = smoothStep(6.5, 12.0, r);
    const double dunes = 2.3 * duneField(x, z, 0.55, 13.0, 31) +
                         0.8 * duneField(x, z, 1.25, 6.5, 33) + 0.35 * (swell + 0.5);
    double low = centre + duneMask * dunes;
    low = softCeiling(low, kDuneCeiling);

    // Hills: a ring rising from radius 21, shaped by ridged noise so the
    // skyline has spurs and saddles rather than a uniform wall. Two wide
    // saddles stay low enough that the sea of the sky shows past the edge.
    const double ridged = 1.0 - std::fabs(fractalNoise2(x * 0.06 + 11, z * 0.06 + 5, 5, 0.5, 23));
    const double foot =
        22.0 + 6.0 * clamp01(0.5 + 0.8 * fractalNoise2(x * 0.035 + 2, z * 0.035 + 9, 3, 0.5, 24));
    const double rise = smoothStep(foot, foot + 13.0, r);
    const double saddles = 0.5 + 0.5 * std::cos(2.0 * (azimuth - 0.9));
    const double saddleDepth = 1.0 - 0.8 * std::pow(saddles, 3.0);
    const double hills = rise * saddleDepth * (10.0 + 8.5 * ridged + 4.0 * swell);
    // The dunes run on up the hills' flanks.
    return low + hills;
}

std::vector<unsigned char> buildHeightMap() {
    std::vector<unsigned char> map(size_t(kMapSize) * kMapSize);
    for (int row = 0; row < kMapSize; ++row) {
        for (int column = 0; column < kMapSize; ++column) {
            const double x = kMapOriginX + kSampleSpacing * column;
            const double z = kMapOriginZ + kSampleSpacing * row;
            const double h = (groundHeight(x, z) - kBaseHeight) / kSampleSpacing;
            map[size_t(row) * kMapSize + column] =
                (unsigned char)std::clamp(std::lround(h), 0L, 255L);
        }
    }
    return map;
}

void writeHeightMap(const std::string& dataDir) {
    const std::vector<unsigned char> map = buildHeightMap();
    writeBinaryFile(prepareOutputPath(dataDir, "Models/Terrain.raw"), map.data(), map.size());
}

const AssetJobRegistrar registrar([] {
    registerAssetJob({"Models/Terrain.raw", 0.5, writeHeightMap});
});

}  // namespace
