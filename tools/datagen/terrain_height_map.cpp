// The island's height map: 512 x 512 bytes, row-major. Sample (X, Z) lies at
// world x = -38 + 0.15 X, z = -42 + 0.15 Z, height y = -10.5 + 0.15 h. Around
// the rock at the origin the ground is open and gently rolling just below
// y = 0, where the long shadows fall; it stays low out to where the camera
// circles, then rises into hills that frame the island toward the map edges.
#include <algorithm>
#include <cmath>
#include <vector>

#include "datagen/asset_jobs.h"
#include "datagen/procedural_noise.h"

namespace {

constexpr int kMapSize = 512;
constexpr double kSampleSpacing = 0.15;  // world units per sample and per height step
constexpr double kMapOriginX = -38.0, kMapOriginZ = -42.0, kBaseHeight = -10.5;

// Ground height in world units at world (x, z).
double groundHeight(double x, double z) {
    const double r = std::hypot(x, z);
    // Gentle swell everywhere, strongest away from the centre.
    const double swell = fractalNoise2(x * 0.045 + 3.1, z * 0.045 + 7.7, 6, 0.5, 21);
    const double ripple = fractalNoise2(x * 0.2, z * 0.2, 3, 0.5, 22);
    const double centre = -0.25 + 0.3 * ripple;
    // Hills: a ring rising from radius 21, shaped by ridged noise so the
    // skyline has spurs and saddles rather than a uniform wall.
    const double ridged = 1.0 - std::fabs(fractalNoise2(x * 0.06 + 11, z * 0.06 + 5, 5, 0.5, 23));
    // The foot of the hills wanders between radius 21 and 28.
    const double foot =
        21.0 + 7.0 * clamp01(0.5 + 0.8 * fractalNoise2(x * 0.035 + 2, z * 0.035 + 9, 3, 0.5, 24));
    const double rise = smoothStep(foot, foot + 13.0, r);
    const double hills = rise * (11.0 + 9.0 * ridged + 4.0 * swell);
    const double knolls = fractalNoise2(x * 0.09 + 4, z * 0.09 + 1, 4, 0.5, 25);
    const double meadow = smoothStep(5.0, 20.0, r) * (1.0 + 0.8 * swell + 1.1 * knolls);
    return centre + meadow + hills;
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
