// The mirror scene: a chrome statue and a translucent orb that show
// their surroundings through reflection-mapped cube maps. The statue samples
// the view from its own place (cube map 0), the orb the view from the orb
// (cube map 1). The cube-map pass calls this same drawing from both places,
// each time leaving out the object the eye sits in.
#include "scenes/mirror/mirror_scene.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <initializer_list>

#include "effects/effects.h"
#include "models/models_state.h"
#include "scenes/mirror/cube_face_culling.h"
#include "scenes/mirror/environment_cube_maps.h"
#include "world/world_state.h"

namespace {

constexpr int kOrbSlices = 25;
constexpr int kOrbStacks = 25;

void setReflectionTexGen(bool enabled) {
    for (GLenum coordinate : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R}) {
        if (enabled) {
            glEnable(coordinate);
        } else {
            glDisable(coordinate);
        }
    }
}

void drawStatue() {
    glBindTexture(GL_TEXTURE_CUBE_MAP, g_textures.environmentCubeMaps[0]);
    glCallList(sceneModels().elfList);
}

// NOTE: the glow is drawn under the GL_REPLACE environment set for the cube
// maps; with its luminance texture that gives the same pixels as a white
// GL_MODULATE.
void drawOrbGlow(const ShowState& show) {
    setReflectionTexGen(false);
    glDisable(GL_TEXTURE_CUBE_MAP);
    drawGlowSprite(show.lightPosition, show.lightGlowSize);
}

// The cube maps carry no alpha, so with GL_REPLACE the orb's opacity is the
// fragment alpha, show.orbAlpha.
void drawOrb(const ShowState& show) {
    setReflectionTexGen(true);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_CUBE_MAP);
    glPushMatrix();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, show.orbAlpha);
    glBindTexture(GL_TEXTURE_CUBE_MAP, g_textures.environmentCubeMaps[1]);
    glTranslatef(show.lightPosition[0], show.lightPosition[1], show.lightPosition[2]);
    glutSolidSphere(kMirrorOrbRadius, kOrbSlices, kOrbStacks);
    glDisable(GL_BLEND);
    glPopMatrix();
}

void addFlash(const ShowState& show) {
    drawFlash(show.flashColor);
}

// Reflections looked up under lookup, when given; the glow and the flash
// keep their plain texture coordinates.
void beginLookup(const double* lookup) {
    if (!lookup)
        return;
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixd(lookup);
    glMatrixMode(GL_MODELVIEW);
}

void endLookup(const double* lookup) {
    if (!lookup)
        return;
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

void drawMirrorScene(const ShowState& show, MirrorPass pass, const double* lookup) {
    // Faces fixed to the world: the eye's reflections turned back into the
    // world by the inverse (the transpose) of the camera's rotation.
    double frameLookup[16];
    if (!lookup && pass == MirrorPass::kFrame && environmentCubeMapsInWorldSpace()) {
        double rotation[16];
        cameraRotation(show.cameraPitch, show.cameraYaw, rotation);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) frameLookup[c * 4 + r] = rotation[r * 4 + c];
        lookup = frameLookup;
    }
    // Restores the texture environment, the texgen modes and enables and the
    // bindings; the 2D and cube-map enables are not in this group and are
    // switched off explicitly below.
    glPushAttrib(GL_TEXTURE_BIT);
    for (GLenum coordinate : {GL_S, GL_T, GL_R}) {
        glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    }
    setReflectionTexGen(true);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_CUBE_MAP);
    glColor3f(1.0f, 1.0f, 1.0f);

    if (pass == MirrorPass::kFromOrb || pass == MirrorPass::kFrame) {
        beginLookup(lookup);
        drawStatue();
        endLookup(lookup);
    }
    if (pass == MirrorPass::kFromStatue || pass == MirrorPass::kFrame) {
        if (show.orbGlowVisible)
            drawOrbGlow(show);
        if (show.orbVisible) {
            beginLookup(lookup);
            drawOrb(show);
            endLookup(lookup);
        }
    }

    setReflectionTexGen(false);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glPopAttrib();

    if (pass == MirrorPass::kFrame)
        addFlash(show);
}

void drawMirrorFrame(const ShowState& show) {
    drawMirrorScene(show, MirrorPass::kFrame);
}
