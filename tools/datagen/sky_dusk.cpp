// Set 2: dusk high above a sea of clouds. The sun hangs low and orange, the
// sky deepens from a glowing horizon to violet and night blue, thin streaks
// of cloud catch the light, and the cloud sea below is lit at a grazing angle,
// so it keeps its relief when the camera looks straight down.
#include <cmath>

#include "datagen/sky_common.h"
#include "datagen/sky_functions.h"

namespace {

Vec3 sunDirection() {
    return directionFrom(0.9, 0.07);
}

Vec3 upperSky(Vec3 d) {
    const Vec3 sun = sunDirection();
    const double up = clamp01(d.y);
    const double toSun = std::max(0.0, dot(d, sun));
    const double sunSide =
        0.5 + 0.5 * dot(normalized(Vec3{d.x, 0, d.z}), normalized(Vec3{sun.x, 0, sun.z}));
    const Vec3 horizon =
        lerp(Vec3{0.62, 0.36, 0.46}, Vec3{1.0, 0.56, 0.24}, std::pow(sunSide, 2.0));
    const Vec3 middle =
        lerp(Vec3{0.30, 0.22, 0.42}, Vec3{0.62, 0.38, 0.40}, std::pow(sunSide, 3.0));
    const Vec3 zenith{0.07, 0.08, 0.22};
    Vec3 sky = up < 0.25 ? lerp(horizon, middle, smoothStep(0.0, 0.25, up))
                         : lerp(middle, zenith, smoothStep(0.25, 0.9, up));
    sky = sky + Vec3{1.0, 0.6, 0.3} * (0.5 * std::pow(toSun, 30.0) + 0.2 * std::pow(toSun, 5.0));
    sky = lerp(sky, Vec3{1.0, 0.92, 0.72}, smoothStep(0.99935, 0.9996, toSun));

    // Long thin streaks, brightest on the sun's side.
    const double scale = 1.2 / (d.y + 0.06);
    const double u = d.x * scale, v = d.z * scale;
    const double along = 0.8 * u + 0.6 * v, across = -0.6 * u + 0.8 * v;
    const double streak =
        clamp01((fractalNoise2(along * 0.5, across * 3.0, 5, 0.5, 91) - 0.05) * 2.5) *
        smoothStep(0.02, 0.12, d.y) * (1.0 - smoothStep(0.4, 0.8, d.y));
    const Vec3 lit = lerp(Vec3{0.45, 0.25, 0.38}, Vec3{1.0, 0.62, 0.42}, std::pow(sunSide, 1.5));
    return lerp(sky, lit, streak * 0.8);
}

// Height of the cloud sea's billows at deck coordinates (u, v): broad
// swells, puffs on them and, on the puffs, small round tufts that keep their
// relief when the camera looks down at the deck from close above.
double billows(double u, double v) {
    const double broad = fractalNoise2(u * 0.25 + 40, v * 0.25 + 13, 3, 0.5, 92);
    const double puffs = 1.0 - std::fabs(fractalNoise2(u, v, 6, 0.5, 93));
    const double tufts = 1.0 - std::fabs(fractalNoise2(u * 7 + 3, v * 7 + 1, 4, 0.6, 96));
    return broad * 0.6 + puffs * 0.8 + tufts * 0.22;
}

Vec3 cloudSea(Vec3 d) {
    const Vec3 sun = sunDirection();
    const double depth = -d.y;
    const double scale = 2.2 / (depth + 0.02);
    const double u = d.x * scale, v = d.z * scale;
    const double h = billows(u, v);
    const double step = 0.03;
    const double slope = h - billows(u - sun.x * step / 0.7, v - sun.z * step / 0.7);
    const double light = clamp01(0.45 + slope * 3.0 + 0.15 * h);
    const double sunSide =
        0.5 + 0.5 * dot(normalized(Vec3{d.x, 0, d.z}), normalized(Vec3{sun.x, 0, sun.z}));
    const Vec3 shadow = lerp(Vec3{0.22, 0.18, 0.34}, Vec3{0.36, 0.26, 0.38}, sunSide);
    const Vec3 bright = lerp(Vec3{0.86, 0.60, 0.58}, Vec3{1.0, 0.72, 0.45}, sunSide);
    Vec3 colour = lerp(shadow, bright, light);
    // Towards the horizon the deck melts into the glow.
    const Vec3 horizon =
        lerp(Vec3{0.62, 0.36, 0.46}, Vec3{1.0, 0.56, 0.24}, std::pow(sunSide, 2.0));
    colour = lerp(colour, horizon, std::exp(-depth * 9.0));
    // The sun's path gleams on the tops.
    const double gleam = std::pow(std::max(0.0, dot(Vec3{d.x, -d.y, d.z}, sun)), 12.0);
    return colour + Vec3{0.5, 0.3, 0.12} * (gleam * light);
}

}  // namespace

Vec3 duskCloudSky(Vec3 d) {
    // A soft blend across the horizon avoids a hard line between the two.
    const double blend = smoothStep(-0.015, 0.01, d.y);
    if (blend >= 1.0)
        return upperSky(d);
    if (blend <= 0.0)
        return cloudSea(d);
    return lerp(cloudSea(d), upperSky(d), blend);
}
