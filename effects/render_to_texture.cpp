// Environment cube maps. Each frame of the mirror-sphere scene renders the
// scene six times from the statue's place and six times from the orb's, with a
// 90-degree square view per cube-map face, and copies each picture into its
// face. The views carry the main camera's rotation (not its translation), so
// the faces are in the eye's frame, which is where reflection-map texgen
// looks them up. The statue pass runs first: the statue seen from the orb
// reflects this frame's view from the statue, while the orb reflects last
// frame's view from the orb.
//
// The views are drawn off-screen into a 512 x 512 framebuffer object when the
// driver has one, so a small window is never read outside its bounds; the
// window's own back buffer serves otherwise (the frame clears it afterwards).
// Both give the same pictures, save pixel centres lying exactly on an edge.
//
// The cube maps rebuild their mipmaps on every copy, yet are minified with
// GL_LINEAR, which reads level 0 only; in software rendering that rebuild costs
// more than the views themselves, so the pass skips it while no mipmap is read.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstring>

#include "app/program_state.h"
#include "effects/cube_map_pass.h"
#include "effects/effects.h"
#include "scene/scene.h"
#include "scene/scene_state.h"

namespace {

constexpr int kFaceSize = kEnvironmentCubeMapSize;  // pixels per face side
constexpr double kFaceFieldOfViewDegrees = 90.0;
constexpr double kFaceNearPlane = 0.1;
constexpr double kFaceFarPlane = 1000.0;
constexpr double kFrameFieldOfViewDegrees = 45.0;
constexpr double kFrameNearPlane = 0.7;
constexpr double kFrameFarPlane = 1000.0;
constexpr float kSkyboxSize = 500.0f;

// Look direction and up vector of each face, in face-target order.
struct CubeFaceView {
    GLenum target;
    int look[3];
    int up[3];
};

const CubeFaceView kCubeFaceViews[6] = {
    {GL_TEXTURE_CUBE_MAP_POSITIVE_X, {1, 0, 0}, {0, -1, 0}},
    {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, {-1, 0, 0}, {0, -1, 0}},
    {GL_TEXTURE_CUBE_MAP_POSITIVE_Y, {0, 1, 0}, {0, 0, 1}},
    {GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, {0, -1, 0}, {0, 0, -1}},
    {GL_TEXTURE_CUBE_MAP_POSITIVE_Z, {0, 0, 1}, {0, -1, 0}},
    {GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, {0, 0, -1}, {0, -1, 0}},
};

// The framebuffer object the views are drawn into; made on first use.
struct OffscreenTarget {
    bool tried = false;
    bool ready = false;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depthStencil = 0;
} s_offscreen;

bool hasFramebufferObjects() {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions != nullptr && std::strstr(extensions, "GL_ARB_framebuffer_object") != nullptr;
}

// Same formats as the window (RGBA8, 24-bit depth with 8-bit stencil), so the
// pictures match the ones drawn in the window.
bool makeOffscreenTarget() {
    if (!hasFramebufferObjects()) return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenRenderbuffers(1, &s_offscreen.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, s_offscreen.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kFaceSize, kFaceSize);
    glGenRenderbuffers(1, &s_offscreen.depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, s_offscreen.depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kFaceSize, kFaceSize);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &s_offscreen.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s_offscreen.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              s_offscreen.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              s_offscreen.depthStencil);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return complete;
}

bool offscreenReady() {
    if (!s_offscreen.tried) {
        s_offscreen.tried = true;
        s_offscreen.ready = makeOffscreenTarget();
    }
    return s_offscreen.ready;
}

bool useOffscreen(CubeMapSurface surface) {
    if (surface == CubeMapSurface::kWindow) return false;
    return offscreenReady();
}

// Mipmaps matter only when the minification filter reads them; the pass
// checks the texture itself so a later change of filter keeps them current.
bool mipmapsSampled(GLuint cubeMap) {
    GLint filter = GL_LINEAR;
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &filter);
    return filter != GL_NEAREST && filter != GL_LINEAR;
}

void setFaceProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFaceFieldOfViewDegrees, 1.0, kFaceNearPlane, kFaceFarPlane);
    glViewport(0, 0, kFaceSize, kFaceSize);
    glMatrixMode(GL_MODELVIEW);
}

// Draws the view of one face from eye and copies it into that face of
// cubeMap. copyWidth and copyHeight are less than the face only when a window
// smaller than the face has to serve.
void renderFace(const CubeFaceView& face, int scenePass, const float* eye, GLuint cubeMap,
                int copyWidth, int copyHeight) {
    glPushMatrix();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_LIGHTING);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0, 0, 0, face.look[0], face.look[1], face.look[2], face.up[0], face.up[1],
              face.up[2]);
    glRotatef(g_cameraPitch, 1, 0, 0);
    glRotatef(g_cameraYaw, 0, 1, 0);
    drawSkybox(0, 0, 0, kSkyboxSize, kSkyboxSize, kSkyboxSize, g_skyboxSet);
    glTranslatef(-eye[0], -eye[1], -eye[2]);
    drawMirrorSphereScene(scenePass);

    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    glCopyTexSubImage2D(face.target, 0, 0, 0, 0, 0, copyWidth, copyHeight);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glPopMatrix();
}

// Renders the six faces of one cube map from eye, with the objects of
// scenePass.
void renderCubeMap(int scenePass, const float* eye, GLuint cubeMap, CubeMapMipmaps mipmaps,
                   int copyWidth, int copyHeight) {
    // Without mipmap sampling the chain is never read, so rebuilding it on
    // every copy (the dearest step in software rendering) would change no pixel.
    const bool skipMipmaps = mipmaps == CubeMapMipmaps::kWhenSampled && !mipmapsSampled(cubeMap);
    GLint generate = GL_FALSE;
    if (skipMipmaps) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP, &generate);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP, GL_FALSE);
    }
    for (const CubeFaceView& face : kCubeFaceViews) {
        renderFace(face, scenePass, eye, cubeMap, copyWidth, copyHeight);
    }
    if (skipMipmaps) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP, generate);
    }
}

// The projection onReshape sets for the window.
void restoreFrameProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double aspect = g_windowHeight == 0
                              ? static_cast<double>(g_windowWidth)
                              : static_cast<double>(g_windowWidth) / g_windowHeight;
    gluPerspective(kFrameFieldOfViewDegrees, aspect, kFrameNearPlane, kFrameFarPlane);
    glViewport(0, 0, g_windowWidth, g_windowHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

bool cubeMapOffscreenAvailable() { return offscreenReady(); }

void renderEnvironmentCubeMaps() { renderEnvironmentCubeMaps(CubeMapPassOptions{}); }

void renderEnvironmentCubeMaps(const CubeMapPassOptions& options) {
    const bool offscreen = useOffscreen(options.surface);
    // Without an off-screen target a small window can only give what it has.
    const int copyWidth = offscreen ? kFaceSize : std::clamp(g_windowWidth, 0, kFaceSize);
    const int copyHeight = offscreen ? kFaceSize : std::clamp(g_windowHeight, 0, kFaceSize);
    GLint previousFramebuffer = 0;
    if (offscreen) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, s_offscreen.framebuffer);
    }

    setFaceProjection();
    const float statuePlace[3] = {0.0f, 0.0f, 0.0f};
    renderCubeMap(0, statuePlace, g_environmentCubeMaps[0], options.mipmaps, copyWidth,
                  copyHeight);
    // The orb's place is read only now, after the statue's views are done.
    const float orbPlace[3] = {g_lightPosition[0], g_lightPosition[1], g_lightPosition[2]};
    renderCubeMap(1, orbPlace, g_environmentCubeMaps[1], options.mipmaps, copyWidth, copyHeight);

    if (offscreen) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    restoreFrameProjection();
}
