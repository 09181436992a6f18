#include "particles/fountains.h"

#include <cstdlib>
#include <ctime>

#include "world/world_state.h"

ParticleFountain* g_fountains[kFountainCount];
int g_fountainEmissionRate[kFountainCount];

namespace {

constexpr int kEmissionRate = 300;  // particles per second

struct JetPlacement {
    Vector3 origin;
    Vector3 baseVelocity;
    int capacity;
    float particleLife;  // seconds
    float floorHeight;
};

// Four lower spouts over the big basin, four upper ones over the small one;
// each points outward along its own axis and leaves horizontally.
const JetPlacement kJets[kFountainCount] = {
    {{0.5f, 1.95f, 0.0f}, {0.3f, 0.0f, 0.0f}, 600, 1.6f, 1.45f},
    {{-0.5f, 1.95f, 0.0f}, {-0.3f, 0.0f, 0.0f}, 600, 1.6f, 1.45f},
    {{0.0f, 1.95f, 0.5f}, {0.0f, 0.0f, 0.3f}, 600, 1.6f, 1.45f},
    {{0.0f, 1.95f, -0.5f}, {0.0f, 0.0f, -0.3f}, 600, 1.6f, 1.45f},
    {{0.4f, 2.97f, 0.0f}, {0.15f, 0.0f, 0.0f}, 400, 0.9f, 2.3f},
    {{-0.4f, 2.97f, 0.0f}, {-0.15f, 0.0f, 0.0f}, 400, 0.9f, 2.3f},
    {{0.0f, 2.97f, 0.4f}, {0.0f, 0.0f, 0.15f}, 400, 0.9f, 2.3f},
    {{0.0f, 2.97f, -0.4f}, {0.0f, 0.0f, -0.15f}, 400, 0.9f, 2.3f},
};

constexpr int kBillboards = 1;

}  // namespace

void createFountains() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (int i = 0; i < kFountainCount; ++i) {
        const JetPlacement& jet = kJets[i];
        g_fountainEmissionRate[i] = kEmissionRate;
        g_fountains[i] = new ParticleFountain(jet.capacity, jet.particleLife, jet.origin,
                                              jet.baseVelocity, kBillboards, jet.floorHeight);
        g_fountains[i]->texture = g_textures.particleTexture;
    }
}

void deleteFountains() {
    for (ParticleFountain*& jet : g_fountains) {
        // Through the base: the destructor is virtual.
        ParticleSystem* system = jet;
        jet = nullptr;
        delete system;
    }
}
