// The fountain's droplet sprite. It is drawn tiny, additively and with
// nearest filtering; seen far off only its middle texels count, seen close
// a jet is hundreds of them overlapping. So it is a clear bead of water, not
// a puff: a bright disc a little over half the sprite wide, brighter at its
// rim where light bends through the drop and with a highlight, in a faint
// spray halo whose alpha falls to zero at the edge. Overlapping beads stay
// apart instead of piling up into one white cloud; only where drops overlap
// does the water turn white.
#include <algorithm>
#include <cmath>

#include "datagen/asset_jobs.h"
#include "datagen/image_writer.h"
#include "datagen/procedural_noise.h"

namespace {

constexpr int kSpriteSize = 32;  // pixels per side

void writeParticleSprite(const std::string& dataDir) {
    Image image(kSpriteSize, kSpriteSize, 4);
    const double centre = (kSpriteSize - 1) * 0.5;
    constexpr double kBead = 0.36;  // radius of the drop, in half-sprites
    for (int y = 0; y < kSpriteSize; ++y) {
        for (int x = 0; x < kSpriteSize; ++x) {
            const double dx = (x - centre) / (kSpriteSize * 0.5);
            const double dy = (y - centre) / (kSpriteSize * 0.5);
            const double r = std::hypot(dx, dy);
            const double bead = 1.0 - smoothStep(kBead, kBead + 0.14, r);
            const double halo = 0.3 * std::pow(1.0 - smoothStep(0.25, 1.0, r), 1.2);
            // Not quite opaque: one drop alone over the dark pool stays short of white.
            const double alpha = std::max(0.8 * bead, halo);
            // Cool water, a brighter ring inside the rim, a highlight up and
            // to one side.
            const double ring = std::exp(-std::pow((r - 0.8 * kBead) / (0.25 * kBead), 2.0));
            const double spot =
                std::exp(-(std::pow(dx + 0.12, 2) + std::pow(dy + 0.13, 2)) / 0.006);
            const double light = std::min(1.0, 0.88 + 0.1 * ring + 0.3 * spot);
            uint8_t* p = image.at(x, y);
            p[0] = toByte(light * 0.9);
            p[1] = toByte(light * 0.96);
            p[2] = toByte(light);
            p[3] = toByte(alpha);
        }
    }
    saveImage(prepareOutputPath(dataDir, "Particles/foggrey.png"), image);
}

const AssetJobRegistrar registrar([] {
    registerAssetJob({"Particles/foggrey.png", 0.1, writeParticleSprite});
});

}  // namespace
