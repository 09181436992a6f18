// Pieces the three sky functions share.
#pragma once

#include <cmath>
#include <cstdint>

#include "datagen/procedural_noise.h"
#include "datagen/vec3.h"

// Smooth noise along the horizon: periodic in the azimuth (radians), so the
// result has no seam where the angle wraps. `frequency` is features per turn
// over 2 pi.
inline double horizonNoise(double azimuth, double frequency, int octaves, uint32_t seed,
                           double elevation = 0.0) {
    const double r = frequency / 6.283185307179586;
    return fractalNoise3(std::cos(azimuth) * r * 6.283185307179586 * 0.5 + 100.0,
                         std::sin(azimuth) * r * 6.283185307179586 * 0.5 + 100.0,
                         elevation * frequency, octaves, 0.5, seed);
}

// Signed shortest angle from b to a.
inline double angleBetween(double a, double b) {
    double d = std::fmod(a - b, 6.283185307179586);
    if (d > 3.141592653589793)
        d -= 6.283185307179586;
    if (d < -3.141592653589793)
        d += 6.283185307179586;
    return d;
}

inline Vec3 directionFrom(double azimuth, double elevation) {
    return {std::sin(azimuth) * std::cos(elevation), std::sin(elevation),
            std::cos(azimuth) * std::cos(elevation)};
}

inline double azimuthOf(Vec3 d) {
    return std::atan2(d.x, d.z);
}
inline double elevationOf(Vec3 d) {
    return std::asin(d.y < -1 ? -1 : (d.y > 1 ? 1 : d.y));
}

// Point stars scattered over the sphere: candidates in a 3D grid of `cells`
// per unit, `density` of them lit; radius in radians.
inline double starField(Vec3 d, double cells, double density, double radius, uint32_t seed,
                        Vec3* tint) {
    const Vec3 p = d * cells;
    const int bx = int(std::floor(p.x)), by = int(std::floor(p.y)), bz = int(std::floor(p.z));
    double light = 0.0;
    for (int dz = -1; dz <= 1; ++dz) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const uint64_t h = hashCell(bx + dx, by + dy, bz + dz, seed);
                if (hashUnit(h) >= density)
                    continue;
                const Vec3 jitter{hashUnit(hashBits(h + 1)), hashUnit(hashBits(h + 2)),
                                  hashUnit(hashBits(h + 3))};
                const Vec3 star =
                    normalized(Vec3{double(bx + dx), double(by + dy), double(bz + dz)} + jitter);
                const double u = hashUnit(hashBits(h + 4));
                const double brightness = 0.12 + 0.88 * std::pow(u, 7.0);
                const double r = radius * (0.7 + 0.9 * brightness);
                const double dist = length(d - star);
                const double contribution = brightness * std::exp(-(dist * dist) / (r * r));
                if (contribution > 0.0005 && tint) {
                    const double warmth = hashUnit(hashBits(h + 5));
                    *tint =
                        *tint + Vec3{0.85 + 0.25 * warmth, 0.9, 1.1 - 0.25 * warmth} * contribution;
                }
                light += contribution;
            }
        }
    }
    return light;
}
