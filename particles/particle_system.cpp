// Particles and the fountain jet.
//
// Pools are allocated once; emission only reuses dead slots, so no frame
// allocates. liveCount is kept equal to the number of alive slots by every
// operation that spawns or kills. Billboards take their axes once per jet and
// pass from the modelview matrix.
//
// Billboards go out from a client vertex array, one GL_QUADS draw per jet and
// pass, in slot order: the same vertices in the same order as the immediate
// mode they replace (kept behind !g_fastPaths.particleArrays), for less work on the
// calling thread. Billboards that lie wholly behind clip plane 0 (when it is
// on) or wholly outside the viewport, or the scissor box when that test is on,
// are left out first; they would draw no pixel, yet each of their triangles
// would still cost the driver its setup.
// NOTE: the driver batches vertices differently when the draw holds other
// vertices, so a pixel here and there may differ by one from the literal
// drawing, as it does between two literal drawings; the tests bound that.
#include "particles/particle_system.h"
#include "platform/fast_paths.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kSpawnSpeed = 0.3f;       // random horizontal part of the spawn velocity
constexpr float kSpawnSize = 0.03f;       // half-width of a jet particle
constexpr float kShapeHalfSize = 0.1f;    // crossed quads and cubes ignore the particle size
constexpr float kHeightFadePerUnit = 0.2f;  // alpha lost per unit of height when fading
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
// Culling leaves a billboard in unless it is clear of the visible side by this
// much of its distance from the eye (plus one unit), in eye units, and by this
// many pixels of the window box: room for the float rounding of the corners
// and of the driver's transform.
constexpr double kCullSlackPerEyeUnit = 1e-3;
constexpr double kCullMarginPixels = 2.0;

struct TexturedVertex {
    float s, t;
    float x, y, z;
};

struct Face {
    float normal[3];
    TexturedVertex corners[4];
};

constexpr float h = kShapeHalfSize;

const Face kCrossFaces[3] = {
    {{0, 0, 1}, {{0, 0, -h, -h, 0}, {1, 0, h, -h, 0}, {1, 1, h, h, 0}, {0, 1, -h, h, 0}}},
    {{0, 1, 0}, {{0, 1, -h, 0, -h}, {0, 0, -h, 0, h}, {1, 0, h, 0, h}, {1, 1, h, 0, -h}}},
    {{1, 0, 0}, {{1, 0, 0, -h, -h}, {1, 1, 0, h, -h}, {0, 1, 0, h, h}, {0, 0, 0, -h, h}}},
};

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

void beginAdditive(GLuint texture) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
}

void endAdditive() {
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

// ---- Billboard culling ----------------------------------------------------------
// The corners of a billboard are p + s (+-right +-up); in eye space that is
// e + s (+-rightEye +-upEye). A linear function g of eye space therefore takes
// values within g(e) +- s (|g.rightEye| + |g.upEye|) at the corners, and over
// the whole quad. Where g < 0 draws nothing (behind clip plane 0, or past one
// edge of the window box), a billboard whose largest value is still below 0
// is left out.

// An eye-space linear function and what the billboard's extent and rounding
// can add to it.
struct HalfSpace {
    double g[4];   // coefficients of x, y, z, 1
    double reach;  // |g.rightEye| + |g.upEye|: spread per unit of size
    double slope;  // |g.xyz|: change per eye unit of position error
};

struct BillboardCull {
    double modelview[16];
    bool clipPlane = false;
    HalfSpace plane;
    bool box = false;
    HalfSpace edges[4];  // left, right, bottom, top: g < 0 outside the box
    HalfSpace w;         // clip w, which must stay positive for the edges to hold
};

double dot3(const double g[4], const double v[3]) {
    return g[0] * v[0] + g[1] * v[1] + g[2] * v[2];
}

double eyeValue(const double g[4], const double e[3]) {
    return dot3(g, e) + g[3];
}

HalfSpace makeHalfSpace(const double g[4], const double rightEye[3], const double upEye[3]) {
    HalfSpace h;
    for (int i = 0; i < 4; ++i) h.g[i] = g[i];
    h.reach = std::fabs(dot3(g, rightEye)) + std::fabs(dot3(g, upEye));
    h.slope = std::sqrt(dot3(g, g));
    return h;
}

// Row i of the column-major projection: clip coordinate i as a function of eye space.
void projectionRow(const GLdouble projection[16], int i, double row[4]) {
    for (int c = 0; c < 4; ++c) row[c] = projection[c * 4 + i];
}

// The part of the window a pass can write: the viewport, cut down to the
// scissor box when the test is on. False when it is empty (the driver then
// draws nothing anyway).
bool readWindowBox(const GLint viewport[4], GLint box[4]) {
    for (int i = 0; i < 4; ++i) box[i] = viewport[i];
    if (viewport[2] <= 0 || viewport[3] <= 0) return false;
    if (!glIsEnabled(GL_SCISSOR_TEST)) return true;
    GLint scissor[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    for (int axis = 0; axis < 2; ++axis) {
        const GLint from = std::max(viewport[axis], scissor[axis]);
        const GLint to =
            std::min(viewport[axis] + viewport[axis + 2], scissor[axis] + scissor[axis + 2]);
        if (to <= from) return false;
        box[axis] = from;
        box[axis + 2] = to - from;
    }
    return true;
}

// The window box's edges, widened by the margin, as clip-space conditions:
// left of window column X means x - X' w < 0, X' the column in device units.
void readWindowEdges(const double rightEye[3], const double upEye[3], BillboardCull& cull) {
    GLint viewport[4];
    GLint box[4];
    GLdouble projection[16];
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (!readWindowBox(viewport, box)) return;
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    double rows[4][4];
    for (int i = 0; i < 4; ++i) projectionRow(projection, i, rows[i]);
    for (int axis = 0; axis < 2; ++axis) {
        const double origin = viewport[axis];
        const double extent = viewport[axis + 2];
        const double low = 2.0 * (box[axis] - kCullMarginPixels - origin) / extent - 1.0;
        const double high =
            2.0 * (box[axis] + box[axis + 2] + kCullMarginPixels - origin) / extent - 1.0;
        double below[4];
        double above[4];
        for (int c = 0; c < 4; ++c) {
            below[c] = rows[axis][c] - low * rows[3][c];
            above[c] = high * rows[3][c] - rows[axis][c];
        }
        cull.edges[axis * 2] = makeHalfSpace(below, rightEye, upEye);
        cull.edges[axis * 2 + 1] = makeHalfSpace(above, rightEye, upEye);
    }
    cull.w = makeHalfSpace(rows[3], rightEye, upEye);
    cull.box = true;
}

// What the current pass hides, read from GL state under the given modelview.
BillboardCull readBillboardCull(const GLfloat m[16], const Vector3& right, const Vector3& up) {
    BillboardCull cull;
    for (int i = 0; i < 16; ++i) cull.modelview[i] = m[i];
    double rightEye[3];
    double upEye[3];
    for (int i = 0; i < 3; ++i) {
        rightEye[i] = m[i] * double(right.x) + m[4 + i] * double(right.y) +
                      m[8 + i] * double(right.z);
        upEye[i] = m[i] * double(up.x) + m[4 + i] * double(up.y) + m[8 + i] * double(up.z);
    }
    if (glIsEnabled(GL_CLIP_PLANE0)) {
        GLdouble equation[4];
        glGetClipPlane(GL_CLIP_PLANE0, equation);  // in eye space
        cull.plane = makeHalfSpace(equation, rightEye, upEye);
        cull.clipPlane = true;
    }
    readWindowEdges(rightEye, upEye, cull);
    return cull;
}

// Whether the whole billboard lies on the hidden side of the plane or outside
// the window box. Unsure (a corner near or behind the eye for the box, NaN
// anywhere) means drawn.
bool hidesBillboard(const BillboardCull& cull, const Vector3& p, float size) {
    const double* m = cull.modelview;
    double e[3];
    for (int i = 0; i < 3; ++i) {
        e[i] = m[i] * double(p.x) + m[4 + i] * double(p.y) + m[8 + i] * double(p.z) + m[12 + i];
    }
    const double s = std::fabs(double(size));
    const double slack =
        kCullSlackPerEyeUnit * (1.0 + std::fabs(e[0]) + std::fabs(e[1]) + std::fabs(e[2]));
    auto highest = [&](const HalfSpace& h) {
        return eyeValue(h.g, e) + s * h.reach + slack * h.slope;
    };
    if (cull.clipPlane && highest(cull.plane) < 0.0) return true;
    if (!cull.box) return false;
    const double lowestW = eyeValue(cull.w.g, e) - s * cull.w.reach - slack * cull.w.slope;
    if (!(lowestW > 0.0)) return false;
    for (const HalfSpace& edge : cull.edges) {
        if (highest(edge) < 0.0) return true;
    }
    return false;
}

// The colour Particle::applyColor gives a billboard.
void billboardColor(const Particle& particle, bool heightFade, float rgba[4]) {
    for (int i = 0; i < 4; ++i) rgba[i] = particle.color[i];
    if (heightFade) rgba[3] = particle.color[3] - kHeightFadePerUnit * particle.position.y;
}

void setCorner(BillboardVertex& v, float s, float t, const float rgba[4], float x, float y,
               float z) {
    v.s = s;
    v.t = t;
    v.r = rgba[0];
    v.g = rgba[1];
    v.b = rgba[2];
    v.a = rgba[3];
    v.x = x;
    v.y = y;
    v.z = z;
}

// The four corners of a billboard, with the values and in the order
// Particle::drawBillboard sends them.
void writeBillboard(const Particle& particle, const Vector3& right, const Vector3& up,
                    const float rgba[4], BillboardVertex* out) {
    const float s = particle.size;
    const Vector3& p = particle.position;
    setCorner(out[0], 0, 0, rgba, p.x - (right.x + up.x) * s, p.y - (right.y + up.y) * s,
              p.z - (right.z + up.z) * s);
    setCorner(out[1], 1, 0, rgba, p.x + (right.x - up.x) * s, p.y + (right.y - up.y) * s,
              p.z + (right.z - up.z) * s);
    setCorner(out[2], 1, 1, rgba, p.x + (right.x + up.x) * s, p.y + (right.y + up.y) * s,
              p.z + (right.z + up.z) * s);
    setCorner(out[3], 0, 1, rgba, p.x + (up.x - right.x) * s, p.y + (up.y - right.y) * s,
              p.z + (up.z - right.z) * s);
}

}  // namespace

// ---- Particle ----------------------------------------------------------------

void Particle::reset() {
    life = 0.0f;
    alive = false;
    size = 0.1f;
}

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
    if (!alive) return;
    life -= dt;
    if (life <= 0.0f) {
        alive = false;  // dies where it is
        return;
    }
    velocity.x += acceleration.x * dt;
    velocity.y += acceleration.y * dt;
    velocity.z += acceleration.z * dt;
    position.x += velocity.x * dt;
    position.y += velocity.y * dt;
    position.z += velocity.z * dt;
    // Only a falling particle hops: a rising one below the floor passes through.
    if (velocity.y < 0.0f && position.y < floorHeight + 0.5f * size) {
        velocity.y = static_cast<float>(std::rand() % 255) / 255.0f;
    }
}

void Particle::applyColor(bool heightFade) const {
    if (heightFade) {
        glColor4f(color[0], color[1], color[2], color[3] - kHeightFadePerUnit * position.y);
    } else {
        glColor4fv(color);
    }
}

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
        if (particle.alive) continue;
        initParticle(particle);
        ++liveCount;
        --n;
    }
    return n;
}

void ParticleSystem::activate() { active = true; }

void ParticleSystem::deactivate() { active = false; }

// ---- ParticleFountain ------------------------------------------------------------

ParticleFountain::ParticleFountain(int poolCapacity, float life, const Vector3& emitter,
                                   const Vector3& base, int mode, float floor)
    : ParticleSystem(poolCapacity, life, emitter),
      baseVelocity(base),
      drawMode(mode),
      floorHeight(floor),
      emitAccumulator(0.0f),
      texture(0),
      gravity(2.0f),
      billboardVertices_(new BillboardVertex[static_cast<size_t>(capacity) * 4]) {}

void ParticleFountain::initParticle(Particle& particle) {
    const int a = std::rand() % 360;
    const double theta = (a - 180) * kDegreesToRadians;
    Vector3 velocity;
    velocity.x = static_cast<float>(std::cos(theta) * kSpawnSpeed + baseVelocity.x);
    const int b = std::rand() % 4095;
    velocity.y = baseVelocity.y + b * 0.000025f * baseVelocity.y;
    velocity.z = static_cast<float>(std::sin(theta) * kSpawnSpeed + baseVelocity.z);
    const Vector3 acceleration{0.0f, -gravity, 0.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    particle.init(origin, velocity, acceleration, particleLife, kSpawnSize, white, floorHeight);
}

void ParticleFountain::update(float dt) {
    for (int i = 0; i < capacity; ++i) {
        Particle& particle = particles[i];
        const bool wasAlive = particle.alive;
        particle.update(dt);
        if (wasAlive && !particle.alive) --liveCount;
    }
}

int ParticleFountain::emit(float amount) {
    if (!active) return 0;
    emitAccumulator += amount;
    if (!(emitAccumulator > 1.0f)) return 0;
    int n = static_cast<int>(emitAccumulator);
    emitAccumulator -= static_cast<float>(n);
    int spawned = 0;
    for (int i = 0; i < capacity && n > 0 && liveCount < capacity; ++i) {
        if (particles[i].alive) continue;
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
        default:
            break;
    }
}

void ParticleFountain::renderBillboards(bool heightFade) {
    beginAdditive(texture);
    // The first two rows of the modelview rotation are the camera's right and
    // up axes in world space.
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const Vector3 right{m[0], m[4], m[8]};
    const Vector3 up{m[1], m[5], m[9]};
    if (!g_fastPaths.particleArrays) {
        drawBillboardsLiteral(right, up, heightFade);
    } else {
        drawBillboardArrays(m, right, up, heightFade);
    }
    endAdditive();
}

void ParticleFountain::drawBillboardsLiteral(const Vector3& right, const Vector3& up,
                                             bool heightFade) {
    billboardsSent = 0;
    glBegin(GL_QUADS);
    for (int i = 0; i < capacity; ++i) {
        if (!particles[i].alive) continue;
        particles[i].drawBillboard(right, up, heightFade);
        ++billboardsSent;
    }
    glEnd();
}

// NOTE: immediate mode leaves the last live particle's colour and texture
// coordinate current (and, under colour material, the material); later passes
// may draw with them, so they are set the same way here.
void ParticleFountain::drawBillboardArrays(const GLfloat modelview[16], const Vector3& right,
                                           const Vector3& up, bool heightFade) {
    const BillboardCull cull = readBillboardCull(modelview, right, up);
    const bool culling = cull.clipPlane || cull.box;
    BillboardVertex* vertices = billboardVertices_.get();
    int count = 0;
    float rgba[4] = {0, 0, 0, 0};
    bool anyAlive = false;
    for (int i = 0; i < capacity; ++i) {
        const Particle& particle = particles[i];
        if (!particle.alive) continue;
        anyAlive = true;
        billboardColor(particle, heightFade, rgba);
        if (culling && hidesBillboard(cull, particle.position, particle.size)) continue;
        writeBillboard(particle, right, up, rgba, vertices + count);
        count += 4;
    }
    if (count > 0) {
        const GLsizei stride = sizeof(BillboardVertex);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, &vertices[0].s);
        glColorPointer(4, GL_FLOAT, stride, &vertices[0].r);
        glVertexPointer(3, GL_FLOAT, stride, &vertices[0].x);
        glDrawArrays(GL_QUADS, 0, count);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    billboardsSent = count / 4;
    if (anyAlive) {
        glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
        glTexCoord2f(0, 1);
    }
}

void ParticleFountain::renderCrosses(bool heightFade) {
    beginAdditive(texture);
    for (int i = 0; i < capacity; ++i) {
        if (particles[i].alive) particles[i].drawCross(heightFade);
    }
    endAdditive();
}

void ParticleFountain::renderCubes(bool heightFade) {
    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glTexGenf(GL_R, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
    for (int i = 0; i < capacity; ++i) {
        if (particles[i].alive) particles[i].drawCube(heightFade);
    }
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_CUBE_MAP);
}
