// Hashes, PRNG and gradient noise shared by the generator's jobs.
#include "datagen/procedural_noise.h"

#include <cmath>

namespace {

// Supplies repeatable randomness in which each result depends only on the arguments, or on a
// Random object's own state. Coordinates and a seed are hashed to pick a gradient at each lattice
// corner, the corner values are blended into noise, and the fractal functions sum that noise over
// octaves. Tiling comes from wrapping lattice indices before hashing: with period 4, index -1
// becomes 3, while a period of 0 or less leaves indices alone.
int wrap(int value, int period) {
    if (period <= 0)
        return value;
    const int r = value % period;
    return r < 0 ? r + period : r;
}

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without visible creases.
double fade(double t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

// Gradient of a 2D lattice point: one of 16 unit vectors evenly spread.
struct Gradient2 {
    double x, y;
};
const Gradient2 kGradients2[16] = {
    {1.0, 0.0},  {0.92388, 0.382683},   {0.707107, 0.707107},   {0.382683, 0.92388},
    {0.0, 1.0},  {-0.382683, 0.92388},  {-0.707107, 0.707107},  {-0.92388, 0.382683},
    {-1.0, 0.0}, {-0.92388, -0.382683}, {-0.707107, -0.707107}, {-0.382683, -0.92388},
    {0.0, -1.0}, {0.382683, -0.92388},  {0.707107, -0.707107},  {0.92388, -0.382683},
};

double gradDot2(int ix, int iy, double dx, double dy, uint32_t seed) {
    // The top four bits give 0..15, matching the table's size; the shift and the table must change
    // together.
    const Gradient2& g = kGradients2[hashCell(ix, iy, 0, seed) >> 60];
    return g.x * dx + g.y * dy;
}

// Gradient of a 3D lattice point: one of the twelve cube-edge directions.
double gradDot3(int ix, int iy, int iz, double dx, double dy, double dz, uint32_t seed) {
    switch (hashCell(ix, iy, iz, seed) % 12) {
        case 0:
            return dx + dy;
        case 1:
            return -dx + dy;
        case 2:
            return dx - dy;
        case 3:
            return -dx - dy;
        case 4:
            return dx + dz;
        case 5:
            return -dx + dz;
        case 6:
            return dx - dz;
        case 7:
            return -dx - dz;
        case 8:
            return dy + dz;
        case 9:
            return -dy + dz;
        case 10:
            return dy - dz;
        default:
            return -dy - dz;
    }
}

}  // namespace

uint64_t hashBits(uint64_t value) {
    // Without this addition an input of 0 would hash to 0, since the shifts and multiplications
    // below leave zero unchanged.
    value += 0x9e3779b97f4a7c15ull;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
    return value ^ (value >> 31);
}

uint64_t hashCell(int x, int y, int z, uint32_t seed) {
    // Casting through uint32_t stops a negative x from sign-extending into the upper half, where
    // the seed sits. Hashing between coordinates makes their order count, so (1, 2) and (2, 1)
    // differ.
    uint64_t h = hashBits(uint64_t(uint32_t(x)) ^ (uint64_t(seed) << 32));
    h = hashBits(h ^ uint64_t(uint32_t(y)));
    return hashBits(h ^ uint64_t(uint32_t(z)));
}

double hashUnit(uint64_t hash) {
    // Keeps the top 53 bits, all a double can hold exactly, and divides by 2^53, so the result
    // stays below 1.
    return double(hash >> 11) * (1.0 / 9007199254740992.0);
}

uint64_t Random::next() {
    state_ += 0x9e3779b97f4a7c15ull;
    return hashBits(state_);
}

double Random::unit() {
    return hashUnit(next());
}

double Random::range(double low, double high) {
    return low + (high - low) * unit();
}

double gradientNoise2(double x, double y, uint32_t seed, int period) {
    // Floor, not truncation, keeps offsets in [0, 1) for negative input: -0.25 lies in cell -1 at
    // offset 0.75.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double dx = x - fx, dy = y - fy;
    // Both corners are wrapped separately: with period 4, cell 3 has corner 0 on its right, the
    // same gradient that starts cell 0. The offsets are left unwrapped.
    const int x0 = wrap(ix, period), x1 = wrap(ix + 1, period);
    const int y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
    const double u = fade(dx), v = fade(dy);
    const double a = mix(gradDot2(x0, y0, dx, dy, seed), gradDot2(x1, y0, dx - 1, dy, seed), u);
    const double b =
        mix(gradDot2(x0, y1, dx, dy - 1, seed), gradDot2(x1, y1, dx - 1, dy - 1, seed), u);
    // With unit gradients the blend peaks near 0.7071 at a cell's centre; the square root of 2
    // stretches that to about 1.
    return mix(a, b, v) * 1.41421356;
}

double gradientNoise3(double x, double y, double z, uint32_t seed, int periodXY) {
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = int(fx), iy = int(fy), iz = int(fz);
    const double dx = x - fx, dy = y - fy, dz = z - fz;
    const int x0 = wrap(ix, periodXY), x1 = wrap(ix + 1, periodXY);
    const int y0 = wrap(iy, periodXY), y1 = wrap(iy + 1, periodXY);
    const double u = fade(dx), v = fade(dy), w = fade(dz);
    // Blends the four corners of one z plane; ddz is the point's signed distance from that plane,
    // so the upper plane gets dz - 1.
    const auto layer = [&](int zc, double ddz) {
        const double a = mix(gradDot3(x0, y0, zc, dx, dy, ddz, seed),
                             gradDot3(x1, y0, zc, dx - 1, dy, ddz, seed), u);
        const double b = mix(gradDot3(x0, y1, zc, dx, dy - 1, ddz, seed),
                             gradDot3(x1, y1, zc, dx - 1, dy - 1, ddz, seed), u);
        return mix(a, b, v);
    };
    return mix(layer(iz, dz), layer(iz + 1, dz - 1), w);
}

double fractalNoise3(double x, double y, double z, int octaves, double gain, uint32_t seed,
                     int periodXY) {
    double sum = 0.0, amplitude = 1.0, norm = 0.0;
    for (int octave = 0; octave < octaves; ++octave) {
        // A separate seed per octave keeps the finer layers from being shrunken copies of the
        // first.
        sum += amplitude * gradientNoise3(x, y, z, seed + uint32_t(octave) * 7919u, periodXY);
        norm += amplitude;
        amplitude *= gain;
        x *= 2.0;
        y *= 2.0;
        z *= 2.0;
        // The period has to grow with the coordinates for the tile edges to keep matching: a tile
        // 4 wide spans 8 units in the second octave.
        if (periodXY > 0)
            periodXY *= 2;
    }
    // Three octaves at gain 0.5 divide by 1.75. At least one octave is required, as none would
    // give 0 / 0.
    return sum / norm;
}

double fractalNoise2(double x, double y, int octaves, double gain, uint32_t seed, int period) {
    double sum = 0.0, amplitude = 1.0, norm = 0.0;
    for (int octave = 0; octave < octaves; ++octave) {
        // Same octave scheme as fractalNoise3, with the period wrapping both axes.
        sum += amplitude * gradientNoise2(x, y, seed + uint32_t(octave) * 7919u, period);
        norm += amplitude;
        amplitude *= gain;
        x *= 2.0;
        y *= 2.0;
        if (period > 0)
            period *= 2;
    }
    return sum / norm;
}

double smoothStep(double edge0, double edge1, double x) {
    // The edges must differ. Edges 0 and 0.9 with x = 0.45 give t = 0.5 and a result of 0.5.
    const double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

double mix(double a, double b, double t) {
    // t is not clamped, so values outside 0..1 extrapolate.
    return a + (b - a) * t;
}

double clamp01(double x) {
    // A NaN fails both comparisons and is returned as it is.
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}
