// Set 0: a clear night over the garden. Deep blue towards the zenith, a faint
// band of the galaxy, stars, a moon with its halo, and the dark silhouettes of
// trees and hedges along the horizon. The hedge goes on below the horizon,
// down to dark ground, so that wherever the camera stands the garden floor's
// far edge meets a moonlit hedge rather than the void.
#include <cmath>
#include <vector>

#include "datagen/sky_common.h"
#include "datagen/sky_functions.h"

namespace {

struct Tree {
    double azimuth;
    double halfWidth;  // radians
    double height;     // radians above the horizon
    bool slender;      // cypress rather than a round crown
};

// A fixed row of trees; made once, read by every thread.
const std::vector<Tree>& treeLine() {
    static const std::vector<Tree> trees = [] {
        std::vector<Tree> made;
        Random random(0x5eed0001);
        for (int i = 0; i < 34; ++i) {
            Tree tree;
            tree.azimuth = (i + random.range(-0.35, 0.35)) * 6.283185307179586 / 34.0;
            tree.slender = random.unit() < 0.3;
            tree.halfWidth = tree.slender ? random.range(0.022, 0.036) : random.range(0.06, 0.13);
            tree.height = tree.slender ? random.range(0.2, 0.3) : random.range(0.1, 0.21);
            made.push_back(tree);
        }
        return made;
    }();
    return trees;
}

// Elevation of the clipped hedge's top at this azimuth.
double hedgeTop(double azimuth) {
    return 0.045 + 0.012 * horizonNoise(azimuth, 24.0, 3, 71);
}

// Elevation of the silhouette's top edge at this azimuth.
double silhouetteTop(double azimuth, double elevation) {
    double top = hedgeTop(azimuth);
    for (const Tree& tree : treeLine()) {
        const double x = angleBetween(azimuth, tree.azimuth) / tree.halfWidth;
        if (std::fabs(x) >= 1.0)
            continue;
        // Round crowns get lumpy outlines of a few big leaf masses.
        const double profile =
            tree.slender ? tree.height * std::pow(1.0 - std::fabs(x), 0.8)
                         : tree.height * std::sqrt(1.0 - x * x) * (0.75 + 0.25 * (1.0 - x * x)) +
                               0.02 * std::sqrt(1.0 - x * x) * horizonNoise(azimuth, 150.0, 2, 79);
        top = std::max(top, profile + 0.02);
    }
    // Leafy, ragged edges.
    return top + 0.012 * horizonNoise(azimuth, 260.0, 3, 72, elevation * 0.7) +
           0.008 * horizonNoise(azimuth, 900.0, 2, 78, elevation * 2.0);
}

Vec3 moonDirection() {
    return normalized(Vec3{-0.45, 0.40, -0.80});
}

// The moon's disc with its dark seas, and its halo; returns the added light
// and the disc's coverage.
Vec3 moonLight(Vec3 d, double* coverage) {
    const Vec3 m = moonDirection();
    const Vec3 right = normalized(cross(Vec3{0, 1, 0}, m));
    const Vec3 up = cross(m, right);
    const double cosAngle = dot(d, m);
    const double angle = std::acos(cosAngle > 1 ? 1 : cosAngle);
    constexpr double kRadius = 0.042;
    const double halo = 0.22 * std::exp(-angle / 0.07) + 0.07 * std::exp(-angle / 0.4);
    *coverage = smoothStep(kRadius, kRadius * 0.93, angle);
    if (*coverage <= 0.0)
        return Vec3{0.55, 0.65, 0.85} * halo;
    const double u = dot(d, right) / kRadius, v = dot(d, up) / kRadius;
    const double rr = std::min(1.0, u * u + v * v);
    const double seas =
        smoothStep(-0.1, 0.35, fractalNoise2(u * 1.6 + 3.0, v * 1.6 + 7.0, 5, 0.55, 73));
    const double limb = 0.6 + 0.4 * std::sqrt(1.0 - rr);
    const double shade = limb * (1.0 - 0.28 * seas);
    return Vec3{0.97, 0.95, 0.86} * shade;
}

// Plain dark ground: the floor hides all of it but a sliver.
Vec3 groundBelowHedge(double elevation) {
    return Vec3{0.016, 0.021, 0.022} * mix(1.0, 0.6, smoothStep(-0.34, -0.8, elevation));
}

// The hedge's foot lies above this elevation.
constexpr double kLowestHedgeFoot = -0.38;

// The hedge's face where it is seen, from its clipped top down to its foot
// below the horizon, and the dark ground below it. Leaves in clumps of two
// sizes catch the moon on the side of the garden facing it.
Vec3 hedgeAndGround(Vec3 d, double azimuth, double elevation) {
    const Vec3 ground = groundBelowHedge(elevation);
    if (elevation < kLowestHedgeFoot)
        return ground;
    const double foot = -0.34 + 0.03 * horizonNoise(azimuth, 40.0, 2, 92);
    const double cover = smoothStep(foot - 0.004, foot + 0.004, elevation);
    if (cover <= 0.0)
        return ground;
    const double clumps = fractalNoise3(d.x * 34, d.y * 34, d.z * 34, 3, 0.5, 93);
    const double leaves = fractalNoise3(d.x * 110, d.y * 110, d.z * 110, 3, 0.55, 94);
    const double moonAzimuth = azimuthOf(moonDirection());
    // The hedge across the garden from the moon turns its face to it.
    const double facing = 0.5 - 0.5 * std::cos(azimuth - moonAzimuth);
    double light = (0.35 + 0.65 * facing) * clamp01(0.55 + 0.45 * clumps + 0.35 * leaves);
    light *= mix(0.35, 1.0, smoothStep(foot, 0.02, elevation));  // shade toward the roots
    const Vec3 hedge = lerp(Vec3{0.012, 0.022, 0.022}, Vec3{0.09, 0.15, 0.12}, light);
    return lerp(ground, hedge, cover);
}

}  // namespace

Vec3 nightGardenSky(Vec3 d) {
    const double azimuth = azimuthOf(d), elevation = elevationOf(d);
    const double up = clamp01(d.y);
    Vec3 sky = lerp(Vec3{0.05, 0.085, 0.19}, Vec3{0.008, 0.016, 0.055}, std::pow(up, 0.5));

    // The galaxy: a soft, mottled band across the sky.
    const Vec3 bandNormal = normalized(Vec3{0.35, 0.55, 0.75});
    const double band = std::exp(-std::pow(dot(d, bandNormal) / 0.2, 2.0));
    if (band > 0.002) {
        const double mottle =
            clamp01(0.5 + 0.7 * fractalNoise3(d.x * 5, d.y * 5, d.z * 5, 6, 0.55, 74));
        sky = sky + Vec3{0.05, 0.06, 0.09} * (band * mottle);
    }

    double moonCoverage = 0.0;
    const Vec3 moon = moonLight(d, &moonCoverage);
    sky = lerp(sky + moon, moon, moonCoverage);

    // Trees and hedges against the sky; the ground below is darker still.
    // The silhouette never reaches 0.36 nor dips below 0.01 rad.
    double solid = elevation < 0.0 ? 1.0 : 0.0;
    if (elevation >= 0.0 && elevation < 0.36) {
        const double top = silhouetteTop(azimuth, elevation);
        solid = smoothStep(top + 0.0015, top - 0.0015, elevation);
    }
    Vec3 silhouette{0.012, 0.016, 0.03};
    if (elevation < kLowestHedgeFoot) {
        silhouette = groundBelowHedge(elevation);
    } else if (elevation < 0.1) {
        const double top = hedgeTop(azimuth);
        silhouette = lerp(silhouette, hedgeAndGround(d, azimuth, elevation),
                          smoothStep(top + 0.002, top - 0.004, elevation));
    }
    return lerp(sky, silhouette, solid);
}

Vec3 nightGardenStars(Vec3 d) {
    const double visible = smoothStep(-0.01, 0.2, d.y);
    if (visible <= 0.0)
        return {};
    const Vec3 bandNormal = normalized(Vec3{0.35, 0.55, 0.75});
    const double band = std::exp(-std::pow(dot(d, bandNormal) / 0.2, 2.0));
    Vec3 tint;
    const double stars = 1.3 * starField(d, 210.0, 0.007, 0.0017, 75, &tint) +
                         0.5 * starField(d, 420.0, 0.005, 0.0012, 76, &tint) +
                         band * 0.5 * starField(d, 600.0, 0.01, 0.001, 77, &tint);
    if (stars <= 0.0)
        return {};
    double moonCoverage = 0.0;
    moonLight(d, &moonCoverage);
    double open = 1.0;
    if (elevationOf(d) < 0.36) {
        const double top = silhouetteTop(azimuthOf(d), elevationOf(d));
        open = smoothStep(top - 0.0015, top + 0.0015, elevationOf(d));
    }
    return tint * (visible * open * (1.0 - moonCoverage) * std::min(stars, 1.2) / stars * 0.95);
}
