// Particle jets without drawing: emission, motion, bounce, death, pool count.
#include "particles/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "particles/fountains.h"
#include "world/world_state.h"

namespace {

// The same spout and base velocity as the first jet in the fountain table at the end.
const Vector3 kOrigin{0.5f, 1.95f, 0.0f};
const Vector3 kBase{0.3f, 0.0f, 0.0f};

int aliveSlots(const ParticleSystem& system) {
    int alive = 0;
    // Scans the whole pool, since live slots need not be contiguous, which gives a count
    // independent of liveCount.
    for (int i = 0; i < system.capacity; ++i) alive += system.particles[i].alive ? 1 : 0;
    return alive;
}

Particle particleAt(float y, float velocityY, float life = 10.0f) {
    Particle particle;
    const float white[4] = {1, 1, 1, 1};
    // Acceleration is zero, so velocity changes only through a bounce unless a test sets
    // acceleration itself. The last argument is the floor height, 1.0.
    particle.init({0.2f, y, -0.3f}, {0.1f, velocityY, -0.05f}, {0, 0, 0}, life, 0.03f, white, 1.0f);
    return particle;
}

}  // namespace

TEST(ParticleFountain, EmissionCarriesFractionsAndDropsWhatFindsNoSlot) {
    // One emit call, followed by what it must return and the state it must leave. Steps of a case
    // share one jet, so the accumulator and live count carry over.
    struct Step {
        float amount;
        int spawned;
        float accumulator;
        int live;
    };
    // A particle is due only once the accumulator exceeds 1. In the second case 1.0 spawns
    // nothing, adding 0.5 makes 1.5 and spawns one, and adding 2.75 to the remaining 0.5 makes
    // 3.25 and spawns three. In the full pool 0.5 + 5.0 spawns nothing, yet the whole units are
    // still taken off, so no backlog bursts out when slots free up.
    struct Case {
        const char* name;
        int capacity;
        Step steps[4];
    } cases[] = {
        {"three times 0.4",
         600,
         {{0.4f, 0, 0.4f, 0}, {0.4f, 0, 0.8f, 0}, {0.4f, 1, 0.2f, 1}, {0, 0, 0.2f, 1}}},
        {"exactly 1.0 waits",
         600,
         {{1.0f, 0, 1.0f, 0}, {0.5f, 1, 0.5f, 1}, {2.75f, 3, 0.25f, 4}, {0, 0, 0.25f, 4}}},
        {"full pool",
         4,
         {{4.5f, 4, 0.5f, 4}, {5.0f, 0, 0.5f, 4}, {0.25f, 0, 0.75f, 4}, {0, 0, 0.75f, 4}}},
    };
    for (const Case& c : cases) {
        ParticleFountain jet(c.capacity, 1.6f, kOrigin, kBase, 1, 1.45f);
        jet.activate();
        for (const Step& step : c.steps) {
            EXPECT_EQ(jet.emit(step.amount), step.spawned) << c.name;
            EXPECT_NEAR(jet.emitAccumulator, step.accumulator, 1e-6) << c.name;
            EXPECT_EQ(jet.liveCount, step.live) << c.name;
            EXPECT_EQ(aliveSlots(jet), step.live) << c.name;
        }
    }
}

TEST(ParticleFountain, AnInactiveJetIgnoresEmitButStillMovesItsParticles) {
    ParticleFountain jet(600, 1.6f, kOrigin, kBase, 1, 1.45f);
    EXPECT_EQ(jet.emit(3.0f), 0);
    // Emission asked of an inactive jet must not be saved up, or it would all appear on
    // activation.
    EXPECT_EQ(jet.emitAccumulator, 0.0f);
    jet.activate();
    EXPECT_EQ(jet.emit(2.5f), 2);
    jet.deactivate();
    const float before = jet.particles[0].position.y;
    EXPECT_EQ(jet.emit(10.0f), 0);
    // The half particle left from 2.5 survives deactivation, and the refused 10 adds nothing to
    // it.
    EXPECT_NEAR(jet.emitAccumulator, 0.5f, 1e-6);
    jet.update(0.1f);
    // Particles spawn with no vertical speed, so a single step lowers them only if it already
    // applies the acceleration.
    EXPECT_LT(jet.particles[0].position.y, before) << "gravity still pulls";
}

TEST(ParticleFountain, NewParticlesLeaveTheSpoutHorizontallyWithARandomSpread) {
    ParticleFountain jet(600, 1.6f, kOrigin, kBase, 1, 1.45f);
    jet.activate();
    std::srand(7);
    // The extra half lets the 500th particle out, because an accumulator of exactly 1.0 waits. The
    // pool was empty and holds 600, so slots 0 to 499 are the ones filled.
    ASSERT_EQ(jet.emit(500.5f), 500);
    for (int i = 0; i < 500; ++i) {
        const Particle& p = jet.particles[i];
        // Taking off the base velocity leaves the random part, whose length is 0.3 in whatever
        // direction it points. With a base of 0.3 along x, the total x speed therefore runs from 0
        // to 0.6.
        const float dx = p.velocity.x - kBase.x;
        const float dz = p.velocity.z - kBase.z;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 0.3f, 1e-5);
        EXPECT_EQ(p.velocity.y, 0.0f);
        EXPECT_EQ(p.acceleration.y, -2.0f);
        EXPECT_EQ(p.position.x, kOrigin.x);
        EXPECT_EQ(p.position.y, kOrigin.y);
        EXPECT_EQ(p.life, 1.6f);
        EXPECT_EQ(p.size, 0.03f);
        EXPECT_EQ(p.floorHeight, 1.45f);
        // A whole-degree direction from -180 to 179.
        const double degrees = std::atan2(dz, dx) * 180.0 / M_PI;
        EXPECT_NEAR(degrees, std::round(degrees), 1e-3);
    }
}

TEST(Particle, DiesWithoutMovingWhenItsLifeReachesZero) {
    // 0.5 and 0.25 are exact in binary, so the second update brings life to exactly zero.
    Particle particle = particleAt(3.0f, -1.0f, 0.5f);
    particle.acceleration = {0, -2, 0};
    particle.update(0.25f);
    ASSERT_TRUE(particle.alive);
    const Vector3 position = particle.position;
    const Vector3 velocity = particle.velocity;
    particle.update(0.25f);  // life 0.25 - 0.25 = 0
    EXPECT_FALSE(particle.alive);
    // Exact equality shows that the fatal update ends before acceleration and velocity are
    // applied.
    EXPECT_EQ(particle.position.y, position.y);
    EXPECT_EQ(particle.position.x, position.x);
    EXPECT_EQ(particle.velocity.y, velocity.y);
    particle.update(0.25f);
    EXPECT_EQ(particle.position.y, position.y) << "a dead slot stays put";
}

TEST(Particle, BouncesOnlyWhenFallingBelowItsFloor) {
    // Floor 1.0, size 0.03: the bounce line is at 1.015.
    struct Case {
        float y, velocityY;
        bool bounces;
    } cases[] = {
        {1.02f, -0.1f, true},   // falls to 1.01, below the line
        {0.50f, 0.2f, false},   // rising, even far below the floor
        {1.20f, -0.1f, false},  // falling, still above
        {1.00f, 0.0f, false},   // resting is not falling
    };
    std::srand(11);
    for (const Case& c : cases) {
        // The rebound speed is random, so each case is repeated to try many draws against the
        // bounds.
        for (int repeat = 0; repeat < 50; ++repeat) {
            Particle particle = particleAt(c.y, c.velocityY);
            particle.update(0.1f);
            EXPECT_FLOAT_EQ(particle.velocity.x, 0.1f);
            EXPECT_FLOAT_EQ(particle.velocity.z, -0.05f);
            // The bounce changes only the vertical speed: the first case stays at 1.01, under the
            // line, and climbs out on later steps if the rebound is above zero.
            EXPECT_FLOAT_EQ(particle.position.y, c.y + 0.1f * c.velocityY) << "no clamping";
            if (c.bounces) {
                EXPECT_GE(particle.velocity.y, 0.0f);
                EXPECT_LE(particle.velocity.y, 254.0f / 255.0f);
            } else {
                EXPECT_EQ(particle.velocity.y, c.velocityY) << c.y;
            }
        }
    }
    // The rebound is spread over its range, not always the same.
    float lowest = 1.0f, highest = 0.0f;
    // The start values lie at the wrong ends of the range, so only real draws below 0.2 and above
    // 0.8 can satisfy the checks.
    for (int i = 0; i < 200; ++i) {
        Particle particle = particleAt(1.02f, -0.1f);
        particle.update(0.1f);
        lowest = std::min(lowest, particle.velocity.y);
        highest = std::max(highest, particle.velocity.y);
    }
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
}

TEST(ParticleFountain, LiveCountAlwaysMatchesTheAliveSlots) {
    ParticleFountain jet(300, 1.6f, kOrigin, kBase, 1, 1.45f);
    jet.activate();
    std::srand(3);
    for (int frame = 0; frame < 2000; ++frame) {
        // Steps vary from 0.002 to 0.041, so the number of particles due differs from frame to
        // frame.
        const float dt = 0.002f + 0.001f * static_cast<float>(std::rand() % 40);
        // Fifty frames at 300 a second alternate with fifty at 90. With a life of 1.6 the fast
        // rate would need 480 slots and the slow one 144, so a pool of 300 is pressed from both
        // sides.
        jet.emit(300.0f * dt * (frame % 100 < 50 ? 1.0f : 0.3f));
        jet.update(dt);
        if (frame % 97 == 0) {
            // Some particles die out of order; a burst must not count live slots twice.
            jet.particles[frame % 300].life = 0.001f;
            jet.emitBurst(5);
        }
        ASSERT_EQ(jet.liveCount, aliveSlots(jet)) << "frame " << frame;
        ASSERT_LE(jet.liveCount, jet.capacity);
    }
}

TEST(ParticleSystem, BurstSpawnsIntoFreeSlotsFromTheLiveCountOn) {
    ParticleFountain jet(10, 1.0f, kOrigin, kBase, 1, 1.45f);
    // emitBurst returns how many it did not spawn, unlike emit, which returns how many it did.
    EXPECT_EQ(jet.emitBurst(3), 0);
    EXPECT_EQ(jet.liveCount, 3);
    EXPECT_EQ(jet.emitBurst(10), 10) << "a burst of capacity or more spawns nothing";
    EXPECT_EQ(jet.liveCount, 3);
    // Slot 0 dies first, so the burst starts at slot 2, which is still alive.
    jet.particles[0].life = 0.0001f;
    jet.update(0.001f);
    ASSERT_EQ(jet.liveCount, 2);
    EXPECT_EQ(jet.emitBurst(2), 0);
    EXPECT_EQ(jet.liveCount, 4);
    // Overwriting the live particle in slot 2 would raise liveCount to 4 with only three slots
    // alive, so both counts are checked.
    EXPECT_EQ(aliveSlots(jet), 4);
}

TEST(Fountains, EightInactiveJetsAtTheirSpouts) {
    // Set before the jets are created, since they are expected to carry this texture afterwards.
    g_textures.particleTexture = 42;
    createFountains();
    // Each jet's base velocity points the way its spout is offset from the axis. The upper jets
    // fall 0.67 from 2.97 to 2.3, which at gravity 2 takes about 0.82, just within their life of
    // 0.9.
    struct Jet {
        Vector3 origin;
        Vector3 base;
        int capacity;
        float life, floor;
    } expected[kFountainCount] = {
        {{0.5f, 1.95f, 0}, {0.3f, 0, 0}, 600, 1.6f, 1.45f},
        {{-0.5f, 1.95f, 0}, {-0.3f, 0, 0}, 600, 1.6f, 1.45f},
        {{0, 1.95f, 0.5f}, {0, 0, 0.3f}, 600, 1.6f, 1.45f},
        {{0, 1.95f, -0.5f}, {0, 0, -0.3f}, 600, 1.6f, 1.45f},
        {{0.4f, 2.97f, 0}, {0.15f, 0, 0}, 400, 0.9f, 2.3f},
        {{-0.4f, 2.97f, 0}, {-0.15f, 0, 0}, 400, 0.9f, 2.3f},
        {{0, 2.97f, 0.4f}, {0, 0, 0.15f}, 400, 0.9f, 2.3f},
        {{0, 2.97f, -0.4f}, {0, 0, -0.15f}, 400, 0.9f, 2.3f},
    };
    for (int i = 0; i < kFountainCount; ++i) {
        const ParticleFountain& jet = *g_fountains[i];
        EXPECT_EQ(g_fountainEmissionRate[i], 300);
        EXPECT_FALSE(jet.active);
        EXPECT_EQ(jet.liveCount, 0);
        EXPECT_EQ(jet.origin.x, expected[i].origin.x) << i;
        EXPECT_EQ(jet.origin.y, expected[i].origin.y) << i;
        EXPECT_EQ(jet.origin.z, expected[i].origin.z) << i;
        EXPECT_EQ(jet.baseVelocity.x, expected[i].base.x) << i;
        EXPECT_EQ(jet.baseVelocity.z, expected[i].base.z) << i;
        EXPECT_EQ(jet.capacity, expected[i].capacity) << i;
        EXPECT_EQ(jet.particleLife, expected[i].life) << i;
        EXPECT_EQ(jet.floorHeight, expected[i].floor) << i;
        EXPECT_EQ(jet.drawMode, 1);
        EXPECT_EQ(jet.texture, 42u);
        EXPECT_EQ(jet.gravity, 2.0f);
    }
    deleteFountains();
    // The pointers are global, so deletion must also clear them or later code could reach freed
    // jets.
    for (ParticleFountain* jet : g_fountains) EXPECT_EQ(jet, nullptr);
    g_textures.particleTexture = 0;
}
