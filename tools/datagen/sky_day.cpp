// Set 1: a bright day over the island. Blue sky with drifting cumulus lit
// from the sun's side, green hills on the horizon fading into the haze, and a
// distant sea that glitters below the sun.
#include <cmath>

#include "datagen/sky_common.h"
#include "datagen/sky_functions.h"

namespace {

Vec3 sunDirection() {
    return normalized(Vec3{0.5, 0.62, 0.6});
}

// Cloud density over the cloud deck seen along d (d.y > 0).
double cloudDensity(double u, double v) {
    const double coverage = 0.5 + 0.5 * fractalNoise2(u * 0.35 + 11, v * 0.35 + 5, 3, 0.5, 81);
    const double detail = fractalNoise2(u * 1.3, v * 1.3, 6, 0.52, 82);
    return clamp01((detail + coverage * 0.75 - 0.42) * 2.2);
}

Vec3 skyAndClouds(Vec3 d) {
    const Vec3 sun = sunDirection();
    const double up = clamp01(d.y);
    Vec3 sky = lerp(Vec3{0.66, 0.80, 0.94}, Vec3{0.17, 0.40, 0.80}, std::pow(up, 0.55));
    const double toSun = std::max(0.0, dot(d, sun));
    sky = sky + Vec3{1.0, 0.95, 0.8} * (0.28 * std::pow(toSun, 40.0) + 0.12 * std::pow(toSun, 6.0));
    sky = lerp(sky, Vec3{1.0, 1.0, 0.96}, smoothStep(0.99955, 0.99975, toSun));
    if (d.y <= 0.0)
        return sky;

    // The deck is a plane; its texture is a function of the direction alone.
    const double scale = 1.6 / (d.y + 0.1);
    const double u = d.x * scale, v = d.z * scale;
    const double density = cloudDensity(u, v);
    if (density <= 0.0)
        return sky;
    const double toward = cloudDensity(u + sun.x * 0.08, v + sun.z * 0.08);
    const double light = clamp01(0.62 + (density - toward) * 1.6 + 0.25 * toSun);
    const Vec3 cloud = lerp(Vec3{0.58, 0.63, 0.72}, Vec3{1.0, 0.99, 0.96}, light);
    const double fadeOut = smoothStep(0.0, 0.2, d.y);
    return lerp(sky, cloud, density * fadeOut * 0.95);
}

// Hill ridges: a far, hazy range and a nearer, greener one, each rising only
// over part of the horizon.
double ridgeTop(double azimuth, double base, double amplitude, double frequency, uint32_t seed) {
    const double mass = smoothStep(-0.15, 0.35, horizonNoise(azimuth, 3.0, 2, seed));
    const double shape = 0.5 + 0.5 * horizonNoise(azimuth, frequency, 5, seed + 1);
    return base + amplitude * mass * shape - 0.01 * (1.0 - mass);
}

Vec3 seaColour(Vec3 d) {
    const double down = clamp01(-d.y);
    Vec3 sea = lerp(Vec3{0.38, 0.58, 0.70}, Vec3{0.09, 0.32, 0.45},
                    std::pow(down * 6.0 > 1 ? 1 : down * 6.0, 0.6));
    // Swell and ripples on the water plane, fading out toward the horizon
    // where they would only shimmer.
    const double scale = 1.0 / std::max(0.02, down);
    const double u = d.x * scale, v = d.z * scale;
    const double waves = 0.6 * fractalNoise2(u * 0.8, v * 2.4, 4, 0.5, 88) +
                         0.4 * fractalNoise2(u * 3.0 + 7, v * 5.0, 3, 0.5, 89);
    sea = sea * (1.0 + 0.09 * waves * smoothStep(0.03, 0.25, down));
    // Glitter where the sun's reflection falls.
    const Vec3 sun = sunDirection();
    const Vec3 mirrored{d.x, -d.y, d.z};
    const double glint = std::pow(std::max(0.0, dot(mirrored, sun)), 60.0);
    if (glint < 1e-4)
        return sea;
    const double ripple = 0.5 + 0.5 * fractalNoise3(d.x * 300, d.y * 900, d.z * 300, 2, 0.5, 83);
    return sea + Vec3{1.0, 0.95, 0.8} * (glint * ripple * 0.7);
}

}  // namespace

Vec3 islandDaySky(Vec3 d) {
    const double azimuth = azimuthOf(d), elevation = elevationOf(d);
    Vec3 colour = elevation >= 0.0 ? skyAndClouds(d) : seaColour(d);
    const double haze = std::exp(-std::fabs(elevation) * 25.0);
    colour = lerp(colour, Vec3{0.74, 0.84, 0.92}, haze * 0.55);
    // The ridges stay within this band of elevation.
    if (elevation < -0.01 || elevation > 0.14)
        return colour;

    const double farTop = ridgeTop(azimuth, 0.012, 0.11, 9.0, 84);
    const double farCover = smoothStep(farTop + 0.0015, farTop - 0.0015, elevation) *
                            smoothStep(-0.004, -0.001, elevation);
    if (farCover > 0.0) {
        const double farShade = 0.5 + 0.5 * fractalNoise3(d.x * 60, d.y * 60, d.z * 60, 4, 0.5, 85);
        const Vec3 farHill = lerp(Vec3{0.42, 0.56, 0.56}, Vec3{0.50, 0.63, 0.64}, farShade);
        colour = lerp(colour, farHill, farCover);
    }

    const double nearTop = ridgeTop(azimuth + 1.7, 0.006, 0.075, 14.0, 86);
    const double nearCover = smoothStep(nearTop + 0.0015, nearTop - 0.0015, elevation) *
                             smoothStep(-0.006, -0.002, elevation);
    if (nearCover > 0.0) {
        const double grass =
            0.5 + 0.5 * fractalNoise3(d.x * 140, d.y * 140, d.z * 140, 5, 0.55, 87);
        const double height = clamp01((elevation + 0.004) / std::max(0.01, nearTop + 0.004));
        Vec3 nearHill =
            lerp(Vec3{0.16, 0.33, 0.12}, Vec3{0.34, 0.52, 0.20}, grass * 0.7 + height * 0.3);
        nearHill = lerp(nearHill, Vec3{0.62, 0.70, 0.72}, 0.25);  // distance haze
        colour = lerp(colour, nearHill, nearCover);
    }
    // A pale beach line where the hills meet the water.
    const double beach = std::exp(-std::pow((elevation + 0.0045) / 0.0012, 2.0)) *
                         std::max(farCover, nearCover > 0 ? 1.0 : 0.0);
    return lerp(colour, Vec3{0.82, 0.80, 0.66}, beach * 0.6);
}
