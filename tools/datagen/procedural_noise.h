// Deterministic randomness for the generator: integer hashes, a small PRNG
// and gradient noise (optionally periodic, for seamless tiles). Same results on
// every run and every thread.
#pragma once

#include <cstdint>

// Mixes the bits of a 64-bit value (splitmix64 finaliser).
uint64_t hashBits(uint64_t value);
// Hash of integer lattice coordinates and a seed.
uint64_t hashCell(int x, int y, int z, uint32_t seed);
// Uniform value in [0, 1) from a hash.
double hashUnit(uint64_t hash);

// Small sequential generator (splitmix64) for scattering things.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next();
    double unit();                          // [0, 1)
    double range(double low, double high);  // [low, high)

  private:
    uint64_t state_;
};

// Gradient noise in about [-1, 1]. With a period > 0 the lattice wraps every
// `period` units on x and y (z stays open), so a tile of that size is seamless.
double gradientNoise2(double x, double y, uint32_t seed, int period = 0);
double gradientNoise3(double x, double y, double z, uint32_t seed, int periodXY = 0);

// Sum of octaves of gradientNoise3, each of double frequency and `gain` times
// the amplitude, normalised to about [-1, 1]. The period doubles per octave.
double fractalNoise3(double x, double y, double z, int octaves, double gain, uint32_t seed,
                     int periodXY = 0);
double fractalNoise2(double x, double y, int octaves, double gain, uint32_t seed, int period = 0);

double smoothStep(double edge0, double edge1, double x);
double mix(double a, double b, double t);
double clamp01(double x);
