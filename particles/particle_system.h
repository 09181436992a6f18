// Particle jets: a fixed pool of particles per system, spawned at an
// emitter, moved with gravity and a floor bounce, drawn additively.
#pragma once

#include <GL/gl.h>

#include <memory>

#include "math/vectors.h"

// One pool slot. Single precision throughout.
struct Particle {
    Vector3 position;      // world units
    Vector3 velocity;      // units per second
    Vector3 acceleration;  // units per second squared, fixed for the particle's life
    float life;            // seconds left; dead at 0 or below
    bool alive;            // the slot holds a live particle
    float size;            // half-width of the quad; also used by the bounce test
    float floorHeight;     // surface the particle bounces on
    float color[4];        // RGBA

    Particle() { reset(); }
    // An empty slot: life 0, not alive, size 0.1.
    void reset();
    // Copies the spawn values and marks the slot alive.
    void init(const Vector3& origin, const Vector3& startVelocity, const Vector3& startAcceleration,
              float startLife, float startSize, const float startColor[4], float startFloorHeight);
    // Ages, moves (semi-implicit Euler) and bounces a live particle.
    void update(float dt);
    // A camera-facing quad; to be called inside glBegin(GL_QUADS).
    void drawBillboard(const Vector3& right, const Vector3& up, bool heightFade) const;
    // Three crossed quads of half-size 0.1 at the particle.
    void drawCross(bool heightFade) const;
    // A cube of half-size 0.1 at the particle.
    void drawCube(bool heightFade) const;

  private:
    void applyColor(bool heightFade) const;
};

class ParticleSystem {
  public:
    ParticleSystem(int capacity, float particleLife, const Vector3& origin);
    virtual ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    virtual void update(float dt) = 0;
    virtual void render(bool heightFade) = 0;
    // Spawns up to n particles into the free slots from index liveCount on;
    // returns what is left of n. A burst of capacity or more spawns nothing.
    virtual int emitBurst(int n);
    virtual void activate();
    virtual void deactivate();
    virtual void initParticle(Particle& particle) = 0;

    bool active = false;                    // emission enabled
    std::unique_ptr<Particle[]> particles;  // the pool, capacity slots
    Vector3 origin;                         // the emitter
    int capacity = 0;                       // number of slots
    int liveCount = 0;                      // slots whose particle is alive
    float particleLife = 0.0f;              // seconds given to each new particle
};

class ParticleFountain : public ParticleSystem {
  public:
    ParticleFountain(int capacity, float particleLife, const Vector3& origin,
                     const Vector3& baseVelocity, int drawMode, float floorHeight);

    void update(float dt) override;
    void render(bool heightFade) override;
    void initParticle(Particle& particle) override;
    // Adds amount to the accumulator and spawns its whole part into free
    // slots; what finds no free slot is dropped. Returns the number spawned.
    int emit(float amount);

    Vector3 baseVelocity;          // velocity new particles scatter around
    int drawMode = 1;              // 1 billboards, 2 crossed quads, 3 reflective cubes
    float floorHeight = 0.0f;      // bounce height of new particles
    float emitAccumulator = 0.0f;  // fraction of a particle carried between emit calls
    GLuint texture = 0;            // 2-D texture (modes 1, 2) or cube map (mode 3)
    float gravity = 2.0f;          // downward acceleration of new particles

  private:
    void renderBillboards(bool heightFade);
    void renderCrosses(bool heightFade);
    void renderCubes(bool heightFade);
};
