// The stencil count from silhouette sides against the literal per-triangle
// prisms, in the same run: every pixel's count and the shaded frame must be
// identical. On crafted casters (closed, open, non-manifold, mixed winding,
// degenerate, unwelded, a triangle pointing exactly away from the light) and
// on the generated palm and rock at several moments of the show.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "app/show_driver.h"
#include "effects/effects_state.h"
#include "effects/shadow_volumes.h"
#include "models/models.h"
#include "platform/platform.h"
#include "platform/platform_state.h"
#include "scenes/island/island_scene.h"
#include "support/generated_show.h"
#include "support/gl_context.h"
#include "support/stencil_count_compare.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

struct Reading {
    Bytes stencil;  // counts after both counting passes
    Bytes frame;    // colours after the shade
};

Bytes readStencil() {
    Bytes stencil(static_cast<size_t>(kTestWidth) * kTestHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kTestWidth, kTestHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    return stencil;
}

// Draws the receivers with drawReceivers, counts with the chosen method and
// shades.
template <typename DrawReceivers>
Reading countAndShade(bool literal, DrawReceivers drawReceivers) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawReceivers();
    g_fastPaths.silhouetteShadows = !(literal);
    Reading reading;
    countShadowVolumes(showState());
    reading.stencil = readStencil();
    shadeShadowedPixels();
    reading.frame = readBackBuffer();
    g_fastPaths.silhouetteShadows = true;
    return reading;
}

int nonZero(const Bytes& stencil) {
    int n = 0;
    for (unsigned char s : stencil) n += s != 0;
    return n;
}

void expectSameShadows(const Reading& literal, const Reading& silhouette) {
    const StencilCountDifference d =
        compareStencilCounts(literal.stencil, silhouette.stencil, literal.frame, silhouette.frame);
    EXPECT_LE(d.pixels, kMaxLoneCountPixels) << "pixels counted differently";
    EXPECT_EQ(d.notOneApart, 0) << "counts more than one apart";
    EXPECT_EQ(d.notAlone, 0) << "differing pixels side by side";
    EXPECT_EQ(d.frameElsewhere, 0) << "frame channels differing where the counts agree";
    if (std::getenv("FOUNTAIN_TEST_VERBOSE"))
        std::printf("lone pixels: %d\n", d.pixels);
}

// ---- crafted casters ----

struct Mesh {
    std::vector<Vector3> vertices;
    std::vector<ModelFace> faces;
    void tri(int a, int b, int c) { faces.push_back({{a, b, c}}); }
    int vertex(float x, float y, float z) {
        vertices.push_back({x, y, z});
        return static_cast<int>(vertices.size()) - 1;
    }
};

// A box of half-size 1, counter-clockwise from outside; welded shares the
// eight corners, otherwise every face has its own (same positions).
Mesh box(bool welded) {
    Mesh m;
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    auto corner = [&](int i) {
        return m.vertex(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    };
    if (welded) {
        for (int i = 0; i < 8; ++i) corner(i);
    }
    for (const auto& q : quads) {
        int v[4];
        for (int k = 0; k < 4; ++k) v[k] = welded ? q[k] : corner(q[k]);
        m.tri(v[0], v[1], v[2]);
        m.tri(v[0], v[2], v[3]);
    }
    return m;
}

// An open, bumpy sheet of n x n cells over x, z in -1..1 whose triangles face
// down (or alternately flipped), so the light from above sees inner
// silhouettes.
Mesh bumpySheet(int n, bool alternateWinding) {
    Mesh m;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const float x = -1.0f + 2.0f * i / n;
            const float z = -1.0f + 2.0f * j / n;
            m.vertex(x, 0.35f * std::sin(5.0f * x) * std::cos(4.0f * z), z);
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            const bool flip = alternateWinding && (i + j) % 2 == 1;
            if (flip) {
                m.tri(a, b, c);
                m.tri(b, d, c);
            } else {
                m.tri(a, c, b);
                m.tri(b, c, d);
            }
        }
    }
    return m;
}

// Three and four triangles on one edge, plus a triangle on an open edge.
Mesh nonManifoldFins() {
    Mesh m;
    const int a = m.vertex(-1, 0, 0), b = m.vertex(1, 0, 0);
    const int fins[4] = {m.vertex(0, 0.2f, 1), m.vertex(0, 1, -0.5f), m.vertex(0, -0.8f, -0.6f),
                         m.vertex(0.3f, -0.5f, 0.9f)};
    m.tri(a, b, fins[0]);
    m.tri(b, a, fins[1]);
    m.tri(a, b, fins[2]);
    const int c = m.vertex(-1, 0.5f, 1.5f), d = m.vertex(1, 0.6f, 1.4f);
    const int e = m.vertex(-1.2f, -0.5f, 1.0f), f = m.vertex(1.2f, -0.4f, 1.1f);
    m.tri(c, d, e);
    m.tri(d, c, f);
    m.tri(c, e, d);  // the same edge c-d a third time, and e-d a second
    m.tri(d, e, f);
    return m;
}

// A welded box with degenerate triangles on its edges: collinear corners, a
// repeated corner and one of zero size.
Mesh boxWithDegenerates() {
    Mesh m = box(true);
    const int mid = m.vertex(0, 1, 1);  // on the edge from corner 6 to 7
    m.tri(6, mid, 7);
    m.tri(7, mid, 6);
    m.tri(3, 3, 7);
    m.tri(1, 1, 1);
    m.tri(0, 4, 0);
    return m;
}

// Flat triangles facing straight down under a light at (0, 3, 0): the one
// whose first corner lies right under the light points exactly away from it
// and takes the light-facing order; its neighbours face away normally.
Mesh sheetUnderTheLight() {
    Mesh m;
    const int centre = m.vertex(0, 0, 0);
    const int ring[6] = {m.vertex(1, 0, 0),  m.vertex(0.5f, 0, 0.9f),   m.vertex(-0.5f, 0, 0.9f),
                         m.vertex(-1, 0, 0), m.vertex(-0.5f, 0, -0.9f), m.vertex(0.5f, 0, -0.9f)};
    m.tri(centre, ring[0], ring[1]);  // normal (0, -1, 0), corner 0 under the light
    for (int k = 1; k < 6; ++k) m.tri(ring[k], ring[(k + 1) % 6], centre);
    return m;
}

void setModel(SceneModel* model, const Mesh& mesh, float scale, Vector3 position) {
    model->data = ModelData{};
    ModelObject object;
    object.vertices = mesh.vertices;
    object.normals.assign(mesh.vertices.size(), Vector3{0, 1, 0});
    object.faces = mesh.faces;
    object.vertexCount = static_cast<int32_t>(mesh.vertices.size());
    object.faceCount = static_cast<int32_t>(mesh.faces.size());
    model->data.objects.push_back(object);
    model->data.objectCount = 1;
    model->scale = scale;
    model->position = position;
}

// The ground, a tilted wall and the caster itself take the shadows.
void drawCraftedReceivers(const SceneModel& caster) {
    glColor3f(0.8f, 0.8f, 0.8f);
    glBegin(GL_QUADS);
    glNormal3f(0, 1, 0);
    glVertex3f(-20, 0, -20);
    glVertex3f(-20, 0, 20);
    glVertex3f(20, 0, 20);
    glVertex3f(20, 0, -20);
    glNormal3f(0.6f, 0.3f, 0.74f);
    glVertex3f(-6, 0, -3);
    glVertex3f(2, 0, -7);
    glVertex3f(2, 6, -9);
    glVertex3f(-6, 6, -5);
    glEnd();
    glPushMatrix();
    glTranslatef(caster.position.x, caster.position.y, caster.position.z);
    glScalef(caster.scale, caster.scale, caster.scale);
    glBegin(GL_TRIANGLES);
    for (const ModelObject& object : caster.data.objects) {
        for (const ModelFace& face : object.faces) {
            for (int k = 0; k < 3; ++k) {
                const Vector3& v = object.vertices[face.vertexIndex[k]];
                glVertex3f(v.x, v.y, v.z);
            }
        }
    }
    glEnd();
    glPopMatrix();
}

struct Eye {
    double x, y, z, cx, cy, cz;
};

struct CraftedCase {
    const char* name;
    Mesh mesh;
    float scale;
    Vector3 position;
    float light[4];
};

class ShadowSilhouette : public testing::Test {
  protected:
    void SetUp() override {
        resetProgramState();
        g_window.width = kTestWidth;
        g_window.height = kTestHeight;
        resetTestView();
        glClearColor(0, 0, 0, 0.5f);
        glClearStencil(0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
    }
    void TearDown() override {
        sceneModels().palmModel.data = ModelData{};
        sceneModels().rockModel.data = ModelData{};
        g_fastPaths.silhouetteShadows = true;
        resetProgramState();
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
    }
};

TEST_F(ShadowSilhouette, CraftedCastersCountAsTheLiteralPrismsOnEveryPixel) {
    const CraftedCase cases[] = {
        {"closed box", box(true), 0.7f, {0, 2.5f, 0}, {1.5f, 7, 2, 1}},
        {"unwelded box", box(false), 0.7f, {0.3f, 2.0f, -0.4f}, {-2, 6, 3, 1}},
        {"open bumpy sheet", bumpySheet(12, false), 1.5f, {0, 2.2f, 0}, {0.7f, 6, 0.4f, 1}},
        {"mixed winding sheet", bumpySheet(10, true), 1.5f, {0, 2.2f, 0}, {-0.5f, 6, 1, 1}},
        {"non-manifold fins", nonManifoldFins(), 1.0f, {0, 2.0f, 0}, {0.4f, 6, 1.5f, 1}},
        {"degenerate triangles", boxWithDegenerates(), 0.8f, {0, 2.5f, 0}, {1, 7, 1.5f, 1}},
        {"exactly away from the light", sheetUnderTheLight(), 1.0f, {0, 2, 0}, {0, 3, 0, 1}},
    };
    // Outside, looking down; low and grazing; and inside the volume under
    // the caster, looking up through it.
    const Eye eyes[] = {{6, 8, 9, 0, 0.5, 0}, {-9, 1.2, 4, 0, 1.5, -1}, {0.1, 0.6, 0.2, 0, 3, 0}};
    for (const CraftedCase& c : cases) {
        setModel(&sceneModels().palmModel, c.mesh, c.scale, c.position);
        sceneModels().rockModel.data = ModelData{};
        std::copy(c.light, c.light + 4, showState().lightPosition);
        int shadowed = 0;
        for (const Eye& eye : eyes) {
            SCOPED_TRACE(testing::Message() << c.name << ", eye " << eye.x << " " << eye.y);
            auto receivers = [&] {
                glMatrixMode(GL_MODELVIEW);
                glLoadIdentity();
                gluLookAt(eye.x, eye.y, eye.z, eye.cx, eye.cy, eye.cz, 0, 1, 0);
                glLightfv(GL_LIGHT0, GL_POSITION, showState().lightPosition);
                drawCraftedReceivers(sceneModels().palmModel);
            };
            const Reading literal = countAndShade(true, receivers);
            const Reading silhouette = countAndShade(false, receivers);
            expectSameShadows(literal, silhouette);
            shadowed += nonZero(literal.stencil);
        }
        EXPECT_GT(shadowed, kTestWidth * kTestHeight / 100) << c.name << ": too little shadow";
    }
}

Mesh flatPair(bool flipSecond, float foldY) {
    Mesh m;
    const int a = m.vertex(-1, 0, -1), b = m.vertex(1, 0, -1), c = m.vertex(-1, 0, 1);
    const int d = m.vertex(1, foldY, 1);
    m.tri(a, c, b);  // faces up
    if (flipSecond) {
        m.tri(b, d, c);
    } else {
        m.tri(b, c, d);
    }
    return m;
}

TEST_F(ShadowSilhouette, DropsTheSidesThatCancelAndKeepsTheOthers) {
    Mesh fin;
    const int a = fin.vertex(-1, 0, 0), b = fin.vertex(1, 0, 0);
    fin.tri(a, b, fin.vertex(0, -0.5f, 1));
    fin.tri(b, a, fin.vertex(0, -0.5f, -1));
    fin.tri(a, b, fin.vertex(0, -1, 0.1f));
    const struct {
        const char* name;
        Mesh mesh;
        float lightX;  // the light stands at (lightX, 9, lightX), the caster at y = 3
        int sides;
    } cases[] = {
        // Light straight above: the top face meets the four walls on the
        // only silhouette edges, two sides each; the other 14 edges cancel.
        {"closed box", box(true), 0.0f, 8},
        {"unwelded box", box(false), 0.0f, 8},
        {"one triangle, open edges", Mesh{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{{0, 1, 2}}}}, 0.0f,
         3},
        {"flat pair", flatPair(false, 0.0f), 4.0f, 4},
        // Reversed winding reverses the facing too: the prism is the same.
        {"flat pair, second reversed", flatPair(true, 0.0f), 4.0f, 4},
        // The second folded up until it turns away from the light.
        {"folded pair", flatPair(false, 3.0f), 4.0f, 6},
        {"three triangles on one edge", fin, 0.0f, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneModel model;
        setModel(&model, c.mesh, 1.0f, {0, 3, 0});
        ShadowCasterEdges edges;
        buildShadowCasterEdges(model, &edges);
        const float light[4] = {c.lightX, 9.0f, c.lightX, 1.0f};
        EXPECT_EQ(drawShadowVolumeSilhouette(light, 20.0f, model, &edges), c.sides);
    }
}

// ---- the generated palm and rock in the show ----

TEST(ShadowSilhouetteShow, PalmAndRockCountAsTheLiteralPrismsThroughTheIsland) {
    const fs::path data = fs::path(FOUNTAIN_GENERATED_DATA_PARENT);
    for (const char* model : {"Data/Models/palme.3DS", "Data/Models/rock.3DS"}) {
        if (!fs::exists(data / model))
            GTEST_SKIP() << "generated " << model << " missing";
    }
    GeneratedShow show(data.string(), 1.0 / 60);
    ASSERT_TRUE(show.started());
    ASSERT_FALSE(islandShadows().palmShadowEdges.corners.empty());
    ASSERT_FALSE(islandShadows().rockShadowEdges.corners.empty());

    for (double showTime : {105.0, 112.0, 118.0, 125.0, 133.0, 140.0, 152.0, 160.0}) {
        SCOPED_TRACE(testing::Message() << "show time " << showTime);
        runShowUntil(showTime, 0.05);  // both countings draw their own frames
        ASSERT_EQ(showState().sceneMode, SceneId::kIsland);
        auto receivers = [] {
            placeFrameCamera(1, showState().lightPosition);
            drawLandscape();
        };
        const Reading literal = countAndShade(true, receivers);
        const Reading silhouette = countAndShade(false, receivers);
        EXPECT_GT(nonZero(literal.stencil), kTestWidth * kTestHeight / 200);
        expectSameShadows(literal, silhouette);
    }
}

}  // namespace
