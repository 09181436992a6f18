// Full-screen overlays: with (GL_ONE, GL_SRC_ALPHA) and colour (0, 0, 0, a)
// every covered pixel is multiplied by a (fade, shadow darkening); with
// (GL_ONE, GL_ONE) the colour is added (flash).
//
// Every scene adds its flash on every frame, and between flashes its colour
// is black or below (the timeline lets it fade past zero). A full-screen quad
// is the dearest single drawing of software rendering, so an added colour
// that cannot change a stored value is not drawn: fixed-function colours are
// clamped to [0, 1] before they reach a normalized buffer, and a value below a
// quarter of the buffer's step rounds to zero. Only the plain additive state
// qualifies; anything else that could colour the fragment or touch a buffer
// (fog, textures, colour sum, stencil, logic op, float buffers, buffers that
// convert to sRGB) draws the quad as ever.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <initializer_list>

#include "app/program_state.h"
#include "effects/effects.h"
#include "effects/gl_extensions.h"
#include "platform/fast_paths.h"

namespace {

GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

bool plainAddition() {
    if (!glIsEnabled(GL_BLEND)) return false;
    if (integer(GL_BLEND_EQUATION_RGB) != GL_FUNC_ADD ||
        integer(GL_BLEND_EQUATION_ALPHA) != GL_FUNC_ADD || integer(GL_BLEND_SRC_RGB) != GL_ONE ||
        integer(GL_BLEND_SRC_ALPHA) != GL_ONE || integer(GL_BLEND_DST_RGB) != GL_ONE ||
        integer(GL_BLEND_DST_ALPHA) != GL_ONE) {
        return false;
    }
    for (GLenum capability : {GL_FOG, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP, GL_COLOR_SUM,
                              GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP}) {
        if (glIsEnabled(capability)) return false;
    }
    return integer(GL_CURRENT_PROGRAM) == 0;
}

// Whether GL_FRAMEBUFFER_SRGB can be switched on at all; without the
// extension sRGB-encoded buffers are written as they are.
bool srgbWritesControllable() {
    static const bool controllable = driverHasExtension("GL_EXT_framebuffer_sRGB") ||
                                     driverHasExtension("GL_ARB_framebuffer_sRGB");
    return controllable;
}

// Whether an attachment drawn to is normalized fixed point and written
// without sRGB conversion; true for one that is not there.
bool plainAttachment(GLenum attachment) {
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type == GL_NONE) return true;
    GLint component = GL_NONE, encoding = GL_LINEAR;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &component);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
    const bool converts =
        encoding == GL_SRGB && srgbWritesControllable() && glIsEnabled(GL_FRAMEBUFFER_SRGB);
    return component == GL_UNSIGNED_NORMALIZED && !converts;
}

// Whether every colour buffer drawn to is plain.
bool plainDrawBuffers() {
    const bool window = integer(GL_DRAW_FRAMEBUFFER_BINDING) == 0;
    const GLint count = integer(GL_MAX_DRAW_BUFFERS);
    for (GLint i = 0; i < count; ++i) {
        const GLenum buffer = static_cast<GLenum>(integer(GL_DRAW_BUFFER0 + i));
        if (buffer == GL_NONE) continue;
        if (!window) {
            if (!plainAttachment(buffer)) return false;
            continue;
        }
        // The window's buffer names stand for one or more of its buffers.
        const bool front = buffer == GL_FRONT || buffer == GL_FRONT_AND_BACK || buffer == GL_LEFT ||
                           buffer == GL_FRONT_LEFT;
        const bool back = buffer == GL_BACK || buffer == GL_FRONT_AND_BACK || buffer == GL_LEFT ||
                          buffer == GL_BACK_LEFT;
        if (!front && !back) return false;  // right or auxiliary: draw
        if (front && !plainAttachment(GL_FRONT_LEFT)) return false;
        if (back && !plainAttachment(GL_BACK_LEFT)) return false;
    }
    return true;
}

// Whether adding rgba under the current state leaves every stored value as
// it is.
bool additionChangesNothing(const float* rgba) {
    if (!plainAddition()) return false;
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const GLenum bitNames[4] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS};
    GLint bits[4];
    for (int channel = 0; channel < 4; ++channel) bits[channel] = integer(bitNames[channel]);
    // The buffers' formats are asked only when they decide.
    if (!plainDrawBuffers()) return false;
    for (int channel = 0; channel < 4; ++channel) {
        if (!mask[channel] || bits[channel] <= 0 || rgba[channel] <= 0.0f) continue;
        if (bits[channel] > 16) return false;
        const float step = 1.0f / static_cast<float>((1 << bits[channel]) - 1);
        if (!(rgba[channel] < 0.25f * step)) return false;
    }
    return true;
}

}  // namespace

void drawScreenOverlay(const float* rgba) {
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 1, 0, 0, 1);  // y grows downward

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glColor4fv(rgba);
    if (!g_fastPaths.blankOverlaySkipped || !additionChangesNothing(rgba)) {
        glBegin(GL_QUADS);
        glVertex2i(0, 0);
        glVertex2i(0, 1);
        glVertex2i(1, 1);
        glVertex2i(1, 0);
        glEnd();
    }
    if (g_useLighting) glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);

    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
