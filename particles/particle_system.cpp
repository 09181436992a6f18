// Particles and the fountain jet.
//
// Pools are allocated once; emission only reuses dead slots, so no frame
// allocates. liveCount is kept equal to the number of alive slots by every
// operation that spawns or kills. Billboards take their axes once per jet and
// pass from the modelview matrix.
#include "particles/particle_system.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kSpawnSpeed = 0.3f;         // random horizontal part of the spawn velocity
constexpr float kSpawnSize = 0.03f;         // half-width of a jet particle
constexpr float kShapeHalfSize = 0.1f;      // crossed quads and cubes ignore the particle size
constexpr float kHeightFadePerUnit = 0.2f;  // alpha lost per unit of height when fading
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

struct TexturedVertex {
    float s, t;
    float x, y, z;
};

struct Face {
    float normal[3];
    TexturedVertex corners[4];
};

constexpr float h = kShapeHalfSize;

// Three quads crossing at right angles through the particle's centre. They have no thickness, so
// with back-face culling on each would show from one side only.
const Face kCrossFaces[3] = {
    {{0, 0, 1}, {{0, 0, -h, -h, 0}, {1, 0, h, -h, 0}, {1, 1, h, h, 0}, {0, 1, -h, h, 0}}},
    {{0, 1, 0}, {{0, 1, -h, 0, -h}, {0, 0, -h, 0, h}, {1, 0, h, 0, h}, {1, 1, h, 0, -h}}},
    {{1, 0, 0}, {{1, 0, 0, -h, -h}, {1, 1, 0, h, -h}, {0, 1, 0, h, h}, {0, 0, 0, -h, h}}},
};

// Corners run counter-clockwise seen from outside, matching each normal, so back-face culling
// keeps the outer faces.
const Face kCubeFaces[6] = {
    {{0, 0, 1}, {{0, 0, -h, -h, h}, {1, 0, h, -h, h}, {1, 1, h, h, h}, {0, 1, -h, h, h}}},
    {{0, 0, -1}, {{1, 0, -h, -h, -h}, {1, 1, -h, h, -h}, {0, 1, h, h, -h}, {0, 0, h, -h, -h}}},
    {{0, 1, 0}, {{0, 1, -h, h, -h}, {0, 0, -h, h, h}, {1, 0, h, h, h}, {1, 1, h, h, -h}}},
    {{0, -1, 0}, {{1, 1, -h, -h, -h}, {0, 1, h, -h, -h}, {0, 0, h, -h, h}, {1, 0, -h, -h, h}}},
    {{1, 0, 0}, {{1, 0, h, -h, -h}, {1, 1, h, h, -h}, {0, 1, h, h, h}, {0, 0, h, -h, h}}},
    {{-1, 0, 0}, {{0, 0, -h, -h, -h}, {1, 0, -h, -h, h}, {1, 1, -h, h, h}, {0, 1, -h, h, -h}}},
};

// Draws the faces as one GL_QUADS block around the particle's position.
void drawFacesAt(const Vector3& p, const Face* faces, int count) {
    // Shifts the modelview instead of pushing it; the opposite shift at the end must stay, or each
    // particle would be offset by those before it.
    glTranslatef(p.x, p.y, p.z);
    glBegin(GL_QUADS);
    for (int f = 0; f < count; ++f) {
        glNormal3f(faces[f].normal[0], faces[f].normal[1], faces[f].normal[2]);
        for (const TexturedVertex& v : faces[f].corners) {
            glTexCoord2f(v.s, v.t);
            glVertex3f(v.x, v.y, v.z);
        }
    }
    glEnd();
    glTranslatef(-p.x, -p.y, -p.z);
}

// Adding to the background makes the result independent of the order particles are drawn in, so no
// sorting is needed. Depth writes are off so that near particles do not hide those behind them.
void beginAdditive(GLuint texture) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
}

// Must follow beginAdditive: with the depth mask left off, even a later depth clear would do
// nothing. Sets fixed values, not the caller's earlier ones; the blend function and texture
// binding stay changed.
void endAdditive() {
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

// ---- Particle ----------------------------------------------------------------

void Particle::reset() {
    life = 0.0f;
    alive = false;
    size = 0.1f;
}

// Leaves the pool's liveCount alone; emitBurst and emit raise it after each spawn.
void Particle::init(const Vector3& origin, const Vector3& startVelocity,
                    const Vector3& startAcceleration, float startLife, float startSize,
                    const float startColor[4], float startFloorHeight) {
    position = origin;
    velocity = startVelocity;
    acceleration = startAcceleration;
    life = startLife;
    size = startSize;
    for (int i = 0; i < 4; ++i) color[i] = startColor[i];
    floorHeight = startFloorHeight;
    alive = true;
}

void Particle::update(float dt) {
    if (!alive)
        return;
    life -= dt;
    if (life <= 0.0f) {
        alive = false;  // dies where it is
        return;
    }
    // Velocity is stepped first and the new value moves the particle. From rest with acceleration
    // -2 and dt 0.1, velocity.y becomes -0.2 and the height drops by 0.02.
    velocity.x += acceleration.x * dt;
    velocity.y += acceleration.y * dt;
    velocity.z += acceleration.z * dt;
    position.x += velocity.x * dt;
    position.y += velocity.y * dt;
    position.z += velocity.z * dt;
    // Only a falling particle hops: a rising one below the floor passes through.
    if (velocity.y < 0.0f && position.y < floorHeight + 0.5f * size) {
        // The hop speed is random, from 0 to 254/255, whatever the impact speed. With floor 1.45
        // and size 0.03 it triggers below 1.465. Position is not clamped, so the particle may stay
        // under that height for some steps.
        velocity.y = static_cast<float>(std::rand() % 255) / 255.0f;
    }
}

void Particle::applyColor(bool heightFade) const {
    if (heightFade) {
        // Fades by absolute world height, not height above the floor: alpha 1 becomes 0.6 at y = 2
        // and reaches 0 at y = 5. GL clamps values outside 0 to 1.
        glColor4f(color[0], color[1], color[2], color[3] - kHeightFadePerUnit * position.y);
    } else {
        glColor4fv(color);
    }
}

// Emits four vertices only, so the caller must have a GL_QUADS block open. Size is half the side:
// 0.03 gives a quad 0.06 wide when right and up have unit length.
void Particle::drawBillboard(const Vector3& right, const Vector3& up, bool heightFade) const {
    applyColor(heightFade);
    const float s = size;
    const Vector3& p = position;
    glTexCoord2f(0, 0);
    glVertex3f(p.x - (right.x + up.x) * s, p.y - (right.y + up.y) * s, p.z - (right.z + up.z) * s);
    glTexCoord2f(1, 0);
    glVertex3f(p.x + (right.x - up.x) * s, p.y + (right.y - up.y) * s, p.z + (right.z - up.z) * s);
    glTexCoord2f(1, 1);
    glVertex3f(p.x + (right.x + up.x) * s, p.y + (right.y + up.y) * s, p.z + (right.z + up.z) * s);
    glTexCoord2f(0, 1);
    glVertex3f(p.x + (up.x - right.x) * s, p.y + (up.y - right.y) * s, p.z + (up.z - right.z) * s);
}

// Opens its own glBegin block and moves the matrix, so unlike drawBillboard it must be called
// outside any block.
void Particle::drawCross(bool heightFade) const {
    applyColor(heightFade);
    drawFacesAt(position, kCrossFaces, 3);
}

void Particle::drawCube(bool heightFade) const {
    applyColor(heightFade);
    drawFacesAt(position, kCubeFaces, 6);
}

// ---- ParticleSystem ------------------------------------------------------------

ParticleSystem::ParticleSystem(int poolCapacity, float life, const Vector3& emitter)
    : particles(new Particle[poolCapacity > 0 ? poolCapacity : 0]),
      origin(emitter),
      capacity(poolCapacity > 0 ? poolCapacity : 0),
      particleLife(life) {}

ParticleSystem::~ParticleSystem() = default;

// NOTE: slots below liveCount need not be the live ones once particles have
// died out of order, so a live slot in the way is skipped, not overwritten.
int ParticleSystem::emitBurst(int n) {
    int slot = liveCount;
    while (n > 0 && n < capacity && liveCount < capacity && slot < capacity) {
        Particle& particle = particles[slot++];
        if (particle.alive)
            continue;
        initParticle(particle);
        ++liveCount;
        --n;
    }
    // What is left of the request, 0 when all were spawned; emit returns the number spawned
    // instead.
    return n;
}

void ParticleSystem::activate() {
    active = true;
}

// Stops emit only; update does not look at this flag, so particles in flight live out their time.
void ParticleSystem::deactivate() {
    active = false;
}

// ---- ParticleFountain ------------------------------------------------------------

ParticleFountain::ParticleFountain(int poolCapacity, float life, const Vector3& emitter,
                                   const Vector3& base, int mode, float floor)
    : ParticleSystem(poolCapacity, life, emitter),
      baseVelocity(base),
      drawMode(mode),
      floorHeight(floor),
      emitAccumulator(0.0f),
      texture(0),
      gravity(2.0f) {}

void ParticleFountain::initParticle(Particle& particle) {
    const int a = std::rand() % 360;
    // Whole degrees from -180 to 179 give a horizontal circle of radius 0.3 around the base
    // velocity. With base x 0.3, a = 180 gives x speed 0.6 and a = 0 gives about 0.
    const double theta = (a - 180) * kDegreesToRadians;
    Vector3 velocity;
    velocity.x = static_cast<float>(std::cos(theta) * kSpawnSpeed + baseVelocity.x);
    const int b = std::rand() % 4095;
    // Adds up to about 10% (4094 * 0.000025) of the base's vertical speed, so a base of 0 stays
    // exactly 0 and the jet leaves level.
    velocity.y = baseVelocity.y + b * 0.000025f * baseVelocity.y;
    velocity.z = static_cast<float>(std::sin(theta) * kSpawnSpeed + baseVelocity.z);
    // Gravity is a positive pull, copied into the particle at spawn; changing it later affects new
    // particles only.
    const Vector3 acceleration{0.0f, -gravity, 0.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    particle.init(origin, velocity, acceleration, particleLife, kSpawnSize, white, floorHeight);
}

void ParticleFountain::update(float dt) {
    for (int i = 0; i < capacity; ++i) {
        Particle& particle = particles[i];
        // A particle knows nothing of its pool, so its death is detected by comparing before and
        // after. Without the decrement liveCount would stay high and emission would stop for good.
        const bool wasAlive = particle.alive;
        particle.update(dt);
        if (wasAlive && !particle.alive)
            --liveCount;
    }
}

// The amount is a particle count that may be fractional; the fraction carries over between calls.
// Two calls of 0.6 give 0 and then 1 particle, leaving about 0.2. While inactive nothing
// accumulates.
int ParticleFountain::emit(float amount) {
    if (!active)
        return 0;
    emitAccumulator += amount;
    // Exactly 1.0 still waits for a later call. The negated test also returns on NaN, keeping it
    // from the integer conversion.
    if (!(emitAccumulator > 1.0f))
        return 0;
    int n = static_cast<int>(emitAccumulator);
    // Taken off before slots are searched, so particles that find no room are dropped, not owed; a
    // full pool builds up no backlog.
    emitAccumulator -= static_cast<float>(n);
    int spawned = 0;
    // Searches from slot 0, so gaps left by particles that died out of order are filled again.
    for (int i = 0; i < capacity && n > 0 && liveCount < capacity; ++i) {
        if (particles[i].alive)
            continue;
        initParticle(particles[i]);
        ++liveCount;
        --n;
        ++spawned;
    }
    return spawned;
}

void ParticleFountain::render(bool heightFade) {
    switch (drawMode) {
        case 1:
            renderBillboards(heightFade);
            break;
        case 2:
            renderCrosses(heightFade);
            break;
        case 3:
            renderCubes(heightFade);
            break;
        // Any other mode draws nothing and touches no GL state.
        default:
            break;
    }
}

void ParticleFountain::renderBillboards(bool heightFade) {
    beginAdditive(texture);
    // The first two rows of the modelview rotation are the camera's right and
    // up axes in world space.
    GLfloat m[16];
    // Read before glBegin, since glGet is not allowed inside a block. The matrix is column-major,
    // so a row's elements lie 4 apart.
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const Vector3 right{m[0], m[4], m[8]};
    const Vector3 up{m[1], m[5], m[9]};
    glBegin(GL_QUADS);
    for (int i = 0; i < capacity; ++i) {
        if (particles[i].alive)
            particles[i].drawBillboard(right, up, heightFade);
    }
    glEnd();
    endAdditive();
}

void ParticleFountain::renderCrosses(bool heightFade) {
    beginAdditive(texture);
    for (int i = 0; i < capacity; ++i) {
        if (particles[i].alive)
            particles[i].drawCross(heightFade);
    }
    endAdditive();
}

// Takes texture as a cube map name, unlike the other two modes. Blending is not set here, so the
// height fade shows only if the caller has enabled it.
void ParticleFountain::renderCubes(bool heightFade) {
    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    // Coordinates are generated from the eye-space normal and position, so the face normals matter
    // here and the faces' own texture coordinates are overridden.
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glTexGenf(GL_R, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
    for (int i = 0; i < capacity; ++i) {
        if (particles[i].alive)
            particles[i].drawCube(heightFade);
    }
    // Generation must be off again, or later textured drawing would ignore its own coordinates.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_CUBE_MAP);
}
