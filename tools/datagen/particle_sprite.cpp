// The fountain's droplet sprite: a soft grey-white puff whose alpha falls to
// zero at the rim. It is drawn tiny, additively and with nearest filtering,
// so a smooth radial profile is all it needs.
#include <cmath>

#include "datagen/asset_jobs.h"
#include "datagen/image_writer.h"
#include "datagen/procedural_noise.h"

namespace {

constexpr int kSpriteSize = 32;  // pixels per side

void writeParticleSprite(const std::string& dataDir) {
    Image image(kSpriteSize, kSpriteSize, 4);
    const double centre = (kSpriteSize - 1) * 0.5;
    for (int y = 0; y < kSpriteSize; ++y) {
        for (int x = 0; x < kSpriteSize; ++x) {
            const double r = std::hypot(x - centre, y - centre) / (kSpriteSize * 0.5);
            const double alpha = std::pow(1.0 - smoothStep(0.0, 1.0, r), 1.6);
            // A cool white core shading to a light grey edge.
            const double grey = mix(0.98, 0.72, smoothStep(0.0, 0.9, r));
            uint8_t* p = image.at(x, y);
            p[0] = toByte(grey * 0.97);
            p[1] = toByte(grey * 0.99);
            p[2] = toByte(grey);
            p[3] = toByte(alpha);
        }
    }
    saveImage(prepareOutputPath(dataDir, "Particles/foggrey.png"), image);
}

const AssetJobRegistrar registrar([] {
    registerAssetJob({"Particles/foggrey.png", 0.1, writeParticleSprite});
});

}  // namespace
