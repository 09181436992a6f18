// Billboards from vertex arrays, with those wholly behind clip plane 0 or
// outside the scissor box left out, against the immediate-mode drawing of
// every billboard, in the same run. On crafted jets (particles straddling the
// plane and the box edges, the eye among them, height fade, lighting) and on
// the show's garden frames while the jets run, each jet of each of their
// passes replayed alone under the pass's recorded state.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "effects/clip_space.h"
#include "particles/fountains.h"
#include "particles/particle_system.h"
#include "support/frame_compare.h"
#include "support/generated_show.h"
#include "support/gl_context.h"
#include "platform/fast_paths.h"

namespace {

using Bytes = std::vector<unsigned char>;

int differingPixels(const Bytes& a, const Bytes& b) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    }
    return n;
}

int largestDifference(const Bytes& a, const Bytes& b) {
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
}

int litPixels(const Bytes& rgb) {
    int n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) n += rgb[i] + rgb[i + 1] + rgb[i + 2] > 0;
    return n;
}

// 8 x 8 texels, every one different, so a corner given the wrong texture
// coordinate shows.
GLuint makeCheckerTexture() {
    unsigned char texels[8 * 8 * 4];
    for (int i = 0; i < 64; ++i) {
        texels[i * 4 + 0] = static_cast<unsigned char>(40 + (i % 8) * 28);
        texels[i * 4 + 1] = static_cast<unsigned char>(40 + (i / 8) * 28);
        texels[i * 4 + 2] = static_cast<unsigned char>(255 - i * 3);
        texels[i * 4 + 3] = static_cast<unsigned char>(128 + i * 2);
    }
    return makeTestTexture(GL_RGBA, 8, 8, texels, GL_LINEAR);
}

struct Grid {
    float low[3], high[3];
    int steps[3];
};

// Every slot alive on the grid, except every seventh, left dead; sizes and
// colours vary from slot to slot.
void fillJet(ParticleFountain& jet, const Grid& grid) {
    jet.activate();
    jet.emit(static_cast<float>(jet.capacity) + 0.5f);
    int slot = 0;
    for (int i = 0; i < grid.steps[0]; ++i) {
        for (int j = 0; j < grid.steps[1]; ++j) {
            for (int k = 0; k < grid.steps[2] && slot < jet.capacity; ++k, ++slot) {
                const int index[3] = {i, j, k};
                float at[3];
                for (int a = 0; a < 3; ++a) {
                    const int n = std::max(grid.steps[a] - 1, 1);
                    at[a] = grid.low[a] + (grid.high[a] - grid.low[a]) * index[a] / n;
                }
                Particle& particle = jet.particles[slot];
                particle.position = {at[0], at[1], at[2]};
                particle.size = 0.04f + 0.015f * (slot % 3);
                particle.color[0] = 0.3f + 0.1f * (slot % 7);
                particle.color[1] = 0.9f - 0.1f * (slot % 5);
                particle.color[2] = 0.5f;
                particle.color[3] = 0.6f + 0.05f * (slot % 4);
                particle.alive = slot % 7 != 3;
            }
        }
    }
    for (; slot < jet.capacity; ++slot) jet.particles[slot].alive = false;
    jet.liveCount = 0;
    for (int i = 0; i < jet.capacity; ++i) jet.liveCount += jet.particles[i].alive;
}

// How a drawing compares with the closer of two literal drawings of the same.
struct Comparison {
    int differing = 0;  // pixels with any channel different
    int largest = 0;    // largest channel difference
};

Comparison compareDrawings(const Bytes& drawing, const Bytes& first, const Bytes& second) {
    const Comparison a{differingPixels(drawing, first), largestDifference(drawing, first)};
    const Comparison b{differingPixels(drawing, second), largestDifference(drawing, second)};
    return a.differing <= b.differing ? a : b;
}

// NOTE: Mesa keeps immediate-mode vertices in a buffer of 512 KB and splits a
// glBegin/glEnd block where it fills up; the split moves the driver's batches
// (see expectSamePixels). Half a buffer of points, outside the view, between
// two literal drawings of under a quarter buffer (a jet of 600 is 86 KB) makes
// sure at most one of them is split.
void moveImmediateBufferOn() {
    constexpr int kPoints = 256 * 1024 / 12;
    drawInClipSpace([] {
        glBegin(GL_POINTS);
        for (int i = 0; i < kPoints; ++i) glVertex3f(3.0f, 3.0f, 3.0f);
        glEnd();
    });
}

// What a pass does to a jet drawn alone onto black under a given GL state:
// literal against optimized, and the billboards the optimized drawing left
// out (found one slot at a time) drawn by themselves.
struct JetCheck {
    int live = 0;
    int sent = 0;
    int lit = 0;            // pixels the literal drawing lights
    Comparison whole;       // literal against optimized
    Comparison subset;      // optimized against the literal drawing of what it sent
    int leftOutLit = 0;     // pixels the left-out billboards light on their own
};

using PassSetUp = std::function<void()>;

// The state setUp makes, for as long as it lives; the previous state, both
// matrices included, comes back after.
class SavedState {
  public:
    explicit SavedState(const PassSetUp& setUp) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        setUp();
    }
    ~SavedState() {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;
};

// The jet drawn under the state setUp makes, the previous state put back.
Bytes drawJet(ParticleFountain& jet, const PassSetUp& setUp, bool heightFade, bool literal) {
    g_fastPaths.particleArrays = !(literal);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    {
        const SavedState saved(setUp);
        jet.render(heightFade);
    }
    g_fastPaths.particleArrays = true;
    return readBackBuffer();
}

// Slots the optimized drawing leaves out under setUp, one live slot at a time.
std::vector<bool> leftOutSlots(ParticleFountain& jet, const PassSetUp& setUp, bool heightFade) {
    std::vector<bool> alive(jet.capacity);
    std::vector<bool> leftOut(jet.capacity, false);
    for (int i = 0; i < jet.capacity; ++i) alive[i] = jet.particles[i].alive;
    {
        const SavedState saved(setUp);
        for (int k = 0; k < jet.capacity; ++k) {
            if (!alive[k]) continue;
            for (int i = 0; i < jet.capacity; ++i) jet.particles[i].alive = i == k;
            jet.render(heightFade);
            leftOut[k] = jet.billboardsSent == 0;
        }
    }
    for (int i = 0; i < jet.capacity; ++i) jet.particles[i].alive = alive[i];
    return leftOut;
}

// Two literal drawings of the jet, of which at most one is split by the
// driver's vertex buffer.
std::array<Bytes, 2> drawLiteralTwice(ParticleFountain& jet, const PassSetUp& setUp,
                                      bool heightFade) {
    Bytes first = drawJet(jet, setUp, heightFade, true);
    moveImmediateBufferOn();
    return {first, drawJet(jet, setUp, heightFade, true)};
}

JetCheck checkJet(ParticleFountain& jet, const PassSetUp& setUp, bool heightFade) {
    JetCheck check;
    const std::array<Bytes, 2> literal = drawLiteralTwice(jet, setUp, heightFade);
    check.live = jet.billboardsSent;
    check.lit = litPixels(literal[0]);
    const Bytes optimized = drawJet(jet, setUp, heightFade, false);
    check.sent = jet.billboardsSent;
    check.whole = compareDrawings(optimized, literal[0], literal[1]);

    const std::vector<bool> leftOut = leftOutSlots(jet, setUp, heightFade);
    std::vector<bool> alive(jet.capacity);
    for (int i = 0; i < jet.capacity; ++i) alive[i] = jet.particles[i].alive;
    for (int i = 0; i < jet.capacity; ++i) jet.particles[i].alive = alive[i] && leftOut[i];
    check.leftOutLit = litPixels(drawJet(jet, setUp, heightFade, true));
    for (int i = 0; i < jet.capacity; ++i) jet.particles[i].alive = alive[i] && !leftOut[i];
    const std::array<Bytes, 2> subset = drawLiteralTwice(jet, setUp, heightFade);
    check.subset = compareDrawings(optimized, subset[0], subset[1]);
    for (int i = 0; i < jet.capacity; ++i) jet.particles[i].alive = alive[i];
    return check;
}

// NOTE: the driver shades, clips and sets up vertices in batches, and where a
// batch ends moves with what else is in the draw: a billboard left out, or an
// immediate-mode block split where the vertex buffer fills up. That alone
// changes a few pixels by one (seen: 2 of 8,000 lit pixels with billboards
// left out; up to 18 of 4,000 between two literal drawings, one of them split).
// So: a billboard left out must light no pixel on its own (additive onto
// black, so each alone or all together alike), and the optimized drawing may
// differ from the closer of two literal drawings, of all billboards or of
// those it sent, by at most one, at a few pixels.
void expectSamePixels(const JetCheck& check) {
    EXPECT_EQ(check.leftOutLit, 0) << "a billboard left out would have shown";
    const int few = 8 + check.lit / 1000;
    for (const Comparison& c : {check.whole, check.subset}) {
        EXPECT_LE(c.largest, 1);
        EXPECT_LE(c.differing, few);
    }
}

struct Case {
    const char* name;
    Grid grid;
    float pitch, yaw;      // camera rotation, degrees
    float eye[3];          // camera position in the world
    float mirrorHeight;    // > 0: drawn mirrored about this height under clip plane 0
    int scissor[4];        // width 0: no scissor test
    bool heightFade;
    bool lighting;         // lit, colour material on, as the mirrored passes are
    bool expectLeftOut;    // built so that some billboards are left out
};

// The camera, mirror, clip plane and scissor box of a case.
void setUpCase(const Case& c) {
    resetTestView();
    glEnable(GL_DEPTH_TEST);
    if (c.lighting) {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(c.pitch, 1, 0, 0);
    glRotatef(c.yaw, 0, 1, 0);
    glTranslatef(-c.eye[0], -c.eye[1], -c.eye[2]);
    if (c.mirrorHeight > 0) {
        const double plane[4] = {0.0, -1.0, 0.0, c.mirrorHeight};
        glClipPlane(GL_CLIP_PLANE0, plane);
        glEnable(GL_CLIP_PLANE0);
        glScalef(1, -1, 1);
        glTranslatef(0, -2.0f * c.mirrorHeight, 0);
    }
    if (c.scissor[2] > 0) {
        glScissor(c.scissor[0], c.scissor[1], c.scissor[2], c.scissor[3]);
        glEnable(GL_SCISSOR_TEST);
    }
}

// A small quad in the window's corner, drawn after the jet with whatever
// colour (and, lit, material) the jet left current; its pixel.
std::array<int, 3> leftCurrentColour(ParticleFountain& jet, const Case& c, bool literal) {
    g_fastPaths.particleArrays = !(literal);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glColor4f(0.2f, 0.4f, 0.6f, 1.0f);
    setUpCase(c);
    jet.render(c.heightFade);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CLIP_PLANE0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, 0.9f);
    glVertex2f(-0.9f, 0.9f);
    glVertex2f(-0.9f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    g_fastPaths.particleArrays = true;
    return readPixel(20, kTestHeight - 10);
}

TEST(ParticleArrays, CraftedJetsAsTheImmediateDrawing) {
    const Case cases[] = {
        // Rows 0.01 apart across the mirror surface, finer than a billboard.
        {"straddling_the_clip_plane", {{-1.2f, 1.3f, -0.2f}, {1.2f, 1.7f, 0.2f}, {25, 41, 2}},
         12, 0, {0, 1.2f, 4}, 1.5f, {0, 0, 0, 0}, false, false, true},
        {"scissor_box_cutting_the_jet", {{-1.5f, -0.8f, -0.3f}, {1.5f, 0.8f, 0.3f}, {67, 19, 1}},
         0, 0, {0, 0, 4}, 0, {330, 260, 140, 70}, false, false, true},
        {"mirrored_pass_plane_and_box", {{-1, 1.2f, -1}, {1, 2.6f, 1}, {15, 15, 9}},
         25, 10, {0, 3.2f, 4.5f}, 2.0f, {250, 120, 300, 220}, false, true, true},
        // Particles on all sides, some corners behind the eye and some at it.
        {"eye_among_the_particles", {{-1, -1, -1}, {1, 1, 1}, {11, 11, 11}},
         10, 35, {0.05f, 0.1f, 0.0f}, 0.3f, {200, 150, 400, 300}, false, false, true},
        {"eye_among_the_particles_box_only", {{-1, -1, -1}, {1, 1, 1}, {11, 11, 11}},
         -5, 200, {0, 0, 0.02f}, 0, {100, 100, 250, 200}, false, false, true},
        {"height_fade", {{-1, 0.2f, -0.5f}, {1, 3.8f, 0.5f}, {17, 37, 3}},
         20, 0, {0, 2.0f, 5}, 1.0f, {300, 180, 200, 260}, true, true, true},
        // No plane, no box: only the viewport bounds the pass.
        {"past_the_window_edges", {{-2.5f, -1.2f, -0.5f}, {2.5f, 1.2f, 0.5f}, {41, 21, 2}},
         0, 0, {0.4f, 0.3f, 3}, 0, {0, 0, 0, 0}, false, false, true},
        {"all_in_view", {{-1, -1, -1}, {1, 1, 1}, {9, 9, 9}},
         5, -5, {0.2f, 0.3f, 5.5f}, 0, {0, 0, 0, 0}, true, false, false},
    };
    const GLuint texture = makeCheckerTexture();
    ParticleFountain jet(1400, 10.0f, {0, 0, 0}, {0, 0, 0}, 1, -100.0f);
    jet.texture = texture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillJet(jet, c.grid);
        const PassSetUp setUp = [&] { setUpCase(c); };
        const int lit = litPixels(drawJet(jet, setUp, c.heightFade, true));
        EXPECT_GT(lit, 2000) << "the jet shows";
        const JetCheck check = checkJet(jet, setUp, c.heightFade);
        if (std::getenv("FOUNTAIN_TEST_VERBOSE")) {
            drawJet(jet, setUp, c.heightFade, false);
            saveBackBufferPng(std::string("/tmp/particle_arrays_") + c.name + ".png");
            std::printf("%s: %d live, %d sent, %d lit px, %d and %d px differ\n", c.name,
                        check.live, check.sent, lit, check.whole.differing,
                        check.subset.differing);
        }
        EXPECT_EQ(check.live, jet.liveCount);
        expectSamePixels(check);
        if (c.expectLeftOut) {
            EXPECT_LT(check.sent, check.live) << "nothing was left out";
            EXPECT_GT(check.sent, 0);
        } else {
            EXPECT_EQ(check.sent, check.live);
        }
        const std::array<int, 3> leftByLiteral = leftCurrentColour(jet, c, true);
        EXPECT_EQ(leftCurrentColour(jet, c, false), leftByLiteral);
        if (!c.lighting) {
            int last = jet.capacity - 1;
            while (!jet.particles[last].alive) --last;
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(leftByLiteral[i], jet.particles[last].color[i] * 255, 1)
                    << "the last live particle's colour";
            }
        }
    }
    glDeleteTextures(1, &texture);
}

#ifdef FOUNTAIN_GENERATED_DATA_PARENT

namespace fs = std::filesystem;

// The garden part of the frame as onDisplay draws it, without the blur.
Bytes drawGarden(bool literal) {
    g_fastPaths.particleArrays = !(literal);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    placeFrameCamera(0, g_light0Position);
    drawGardenScene();
    g_fastPaths.particleArrays = true;
    return readBackBuffer();
}

// The GL state a jet is drawn under, as the culling reads it.
struct PassState {
    GLfloat projection[16];
    GLfloat modelview[16];
    GLint viewport[4];
    GLboolean clipPlane;
    GLdouble plane[4];  // eye space
    GLboolean scissor;
    GLint box[4];
};

// A copy of a jet that notes the state of each pass it is drawn in.
class RecordingJet : public ParticleFountain {
public:
    explicit RecordingJet(const ParticleFountain& jet)
        : ParticleFountain(jet.capacity, jet.particleLife, jet.origin, jet.baseVelocity,
                           jet.drawMode, jet.floorHeight) {
        for (int i = 0; i < capacity; ++i) particles[i] = jet.particles[i];
        liveCount = jet.liveCount;
        texture = jet.texture;
    }

    void render(bool heightFade) override {
        if (recording) record();
        ParticleFountain::render(heightFade);
    }

    bool recording = true;
    std::vector<PassState> passes;

private:
    void record() {
        PassState s;
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        s.clipPlane = glIsEnabled(GL_CLIP_PLANE0);
        glGetClipPlane(GL_CLIP_PLANE0, s.plane);
        s.scissor = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, s.box);
        passes.push_back(s);
    }
};

void setUpPass(const PassState& s) {
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(s.projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClipPlane(GL_CLIP_PLANE0, s.plane);  // under identity: stays as recorded
    if (s.clipPlane) glEnable(GL_CLIP_PLANE0);
    glLoadMatrixf(s.modelview);
    glScissor(s.box[0], s.box[1], s.box[2], s.box[3]);
    if (s.scissor) glEnable(GL_SCISSOR_TEST);
}

// How many billboards of the jets from..to-1 go out under the frame camera
// mirrored about the given surface, with clip plane 0 as the pool pass sets it
// or without.
int billboardsUnderMirror(float height, int from, int to, bool clipPlane) {
    glPushMatrix();
    placeFrameCamera(0, g_light0Position);
    const double plane[4] = {0.0, -1.0, 0.0, height};
    glClipPlane(GL_CLIP_PLANE0, plane);
    if (clipPlane) glEnable(GL_CLIP_PLANE0);
    glScalef(1, -1, 1);
    glTranslatef(0, -2.0f * height, 0);
    int sent = 0;
    for (int i = from; i < to; ++i) {
        g_fountains[i]->render(false);
        sent += g_fountains[i]->billboardsSent;
    }
    glDisable(GL_CLIP_PLANE0);
    glPopMatrix();
    return sent;
}

// NOTE: the frames as a whole cannot be held to exact equality: the literal
// jets go out in immediate mode, whose vertex buffer splits them where it
// wraps, and that place moves with the particles (their random start differs
// from run to run); a batch split elsewhere may move a pixel by one, or flip
// an edge pixel. The whole frame must stay within one of the literal one but
// for isolated pixels, at most 0.01 % of the window; each jet of each pass,
// replayed alone under the pass's own state, meets the exact checks of the
// crafted jets. As for the jets alone, the frame is compared with two literal
// drawings, one of them moved past the buffer's split.

TEST(ParticleArrays, GardenFramesWhileTheJetsRunAsTheImmediateDrawing) {
    const fs::path data = fs::path(FOUNTAIN_GENERATED_DATA_PARENT);
    if (!fs::exists(data / "Data")) GTEST_SKIP() << "generated Data/ missing";
    GeneratedShow show(data.string(), 1.0 / 60);
    ASSERT_TRUE(show.started());

    int compared = 0;
    int passesLeavingOut = 0;
    int framesWithLowerJetsMirrored = 0;
    for (double showTime : {45.0, 52.0, 60.0, 67.0, 74.0, 81.0, 88.0, 95.0, 99.0}) {
        runShowUntil(showTime);
        if (g_sceneMode != 0) continue;
        ++compared;
        SCOPED_TRACE(showTime);
        const Bytes literal = drawGarden(true);
        const Bytes optimized = drawGarden(false);
        moveImmediateBufferOn();
        const Bytes literalMoved = drawGarden(true);
        if (std::getenv("FOUNTAIN_TEST_VERBOSE")) {
            char name[64];
            std::snprintf(name, sizeof name, "/tmp/particle_arrays_garden_%g.png", showTime);
            saveBackBufferPng(name);
            std::printf("%g s: frame %d px differ (largest %d)\n", showTime,
                        differingPixels(literal, optimized), largestDifference(literal, optimized));
        }
        const FrameOutliers outliers =
            outliersBeyondOne(literal, literalMoved, optimized, kTestWidth, kTestHeight);
        EXPECT_TRUE(withinDriverRounding(outliers, kTestWidth, kTestHeight))
            << outliers.pixels << " pixels off by more than one, largest cluster "
            << outliers.largestCluster;

        // The lower jets stay below the upper basin's surface: its mirror
        // keeps none of them in view. The upper jets stay above the lower
        // pool's, whose plane keeps all of them.
        EXPECT_EQ(billboardsUnderMirror(2.32f, 0, 4, true), 0);
        const int lowerInView = billboardsUnderMirror(2.32f, 0, 4, false);
        framesWithLowerJetsMirrored += lowerInView > 0;
        EXPECT_EQ(billboardsUnderMirror(1.5f, 4, 8, true),
                  billboardsUnderMirror(1.5f, 4, 8, false));

        // Each jet in each pass of the frame, replayed alone.
        std::vector<std::unique_ptr<RecordingJet>> recorders;
        ParticleFountain* originals[kFountainCount];
        for (int i = 0; i < kFountainCount; ++i) {
            originals[i] = g_fountains[i];
            recorders.emplace_back(new RecordingJet(*g_fountains[i]));
            g_fountains[i] = recorders.back().get();
        }
        drawGarden(false);
        for (int i = 0; i < kFountainCount; ++i) g_fountains[i] = originals[i];
        for (int i = 0; i < kFountainCount; ++i) {
            RecordingJet& jet = *recorders[i];
            jet.recording = false;
            EXPECT_GE(jet.passes.size(), 1u) << "the jet is drawn in the frame";
            for (size_t pass = 0; pass < jet.passes.size(); ++pass) {
                SCOPED_TRACE(testing::Message() << "jet " << i << " pass " << pass);
                const PassState& state = jet.passes[pass];
                const JetCheck check = checkJet(jet, [&] { setUpPass(state); }, false);
                if (std::getenv("FOUNTAIN_TEST_VERBOSE")) {
                    std::printf("  jet %d pass %zu: %d live, %d sent, %d lit, %d and %d px differ\n",
                                i, pass, check.live, check.sent, check.lit, check.whole.differing,
                                check.subset.differing);
                }
                expectSamePixels(check);
                passesLeavingOut += check.sent < check.live;
            }
        }
    }
    EXPECT_GE(compared, 6) << "too few garden frames";
    EXPECT_GE(framesWithLowerJetsMirrored, compared / 2) << "the upper mirror shows the lower jets";
    EXPECT_GT(passesLeavingOut, compared * 4) << "the reflections leave billboards out";
}

#endif  // FOUNTAIN_GENERATED_DATA_PARENT

}  // namespace
