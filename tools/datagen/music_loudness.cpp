// Integrated loudness of a rendered track, as broadcast meters measure it:
// K-weighting (a high shelf for the head's effect, a high-pass below the
// bass), mean square over 400 ms blocks overlapping by three quarters, an
// absolute gate at -70 LUFS and a relative gate 10 LU below the blocks that
// pass it. The tracks are levelled with it, so each plays at its scene's
// loudness whatever its crest factor.
#include <cmath>
#include <vector>

#include "datagen/music_score.h"

namespace {

constexpr double kPi = 3.141592653589793;

struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The K-weighting's two stages for a sample rate, from their analogue
// prototypes (so any rate gives the reference response, not only 48 kHz).
Biquad highShelf(double rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(kPi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad highPass(double rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double loudnessOf(double meanSquare) {
    return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-20));
}

}  // namespace

double integratedLoudness(const std::vector<float>& samples, int rate) {
    const size_t frames = samples.size() / 2;
    // Weighted power per 100 ms step, summed over both channels.
    const size_t step = size_t(rate) / 10;
    std::vector<double> stepPower;
    Biquad shelf[2] = {highShelf(rate), highShelf(rate)};
    Biquad pass[2] = {highPass(rate), highPass(rate)};
    double sum = 0;
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            const double y = pass[c].step(shelf[c].step(samples[2 * i + c]));
            sum += y * y;
        }
        if ((i + 1) % step == 0) {
            stepPower.push_back(sum / double(step));
            sum = 0;
        }
    }
    std::vector<double> blocks;
    for (size_t i = 3; i < stepPower.size(); ++i) {
        blocks.push_back(0.25 *
                         (stepPower[i - 3] + stepPower[i - 2] + stepPower[i - 1] + stepPower[i]));
    }
    const auto gatedMean = [&](double gate) {
        double total = 0;
        int count = 0;
        for (double power : blocks) {
            if (loudnessOf(power) > gate) {
                total += power;
                ++count;
            }
        }
        return count ? total / count : 0.0;
    };
    const double relativeGate = loudnessOf(gatedMean(-70.0)) - 10.0;
    return loudnessOf(gatedMean(std::max(-70.0, relativeGate)));
}
