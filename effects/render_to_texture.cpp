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
//
// The sky is drawn before the translation to the eye, so a face's sky is the
// same from both places. Off-screen, the pass draws the six skies once into
// targets of their own, each view starts from a copy of its sky (colour and
// depth, bit for bit), and a view whose frustum its objects lie wholly
// outside is copied into its face straight from the sky. A frame then pays
// for six skies instead of twelve, and draws the statue only into the views
// from the orb that can see it.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/program_state.h"
#include "effects/cube_face_culling.h"
#include "effects/cube_map_pass.h"
#include "effects/effects.h"
#include "scene/scene.h"
#include "scene/scene_state.h"
#include "timeline/timeline_state.h"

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

constexpr double kGlowReach = 1.4142136;  // corner distance of the glow square, per unit size

// An off-screen 512 x 512 colour and depth/stencil target.
struct FaceTarget {
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depthStencil = 0;
};

// The target the views are drawn into and, for the shared-sky views, per
// face one target holding that face's sky and one for its view, so that all
// views of a pass are drawn before the first is copied (a copy waits until
// its picture is finished); made on first use.
struct OffscreenTargets {
    bool tried = false;
    bool ready = false;
    FaceTarget view;
    bool skyTried = false;
    bool skyReady = false;
    FaceTarget sky[6];
    FaceTarget faceViews[6];
} s_offscreen;

// The statue list's extent, measured when a new list shows up.
struct StatueExtent {
    bool measured = false;
    GLuint list = 0;
    ListBounds bounds;
} s_statueExtent;

bool hasFramebufferObjects() {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions != nullptr && std::strstr(extensions, "GL_ARB_framebuffer_object") != nullptr;
}

// Same formats as the window (RGBA8, 24-bit depth with 8-bit stencil), so the
// pictures match the ones drawn in the window.
bool makeFaceTarget(FaceTarget& target) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenRenderbuffers(1, &target.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, target.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kFaceSize, kFaceSize);
    glGenRenderbuffers(1, &target.depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kFaceSize, kFaceSize);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              target.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              target.depthStencil);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return complete;
}

bool makeOffscreenTarget() {
    return hasFramebufferObjects() && makeFaceTarget(s_offscreen.view);
}

bool skyTargetsReady() {
    if (!s_offscreen.skyTried) {
        s_offscreen.skyTried = true;
        s_offscreen.skyReady = true;
        for (int k = 0; k < 6; ++k) {
            s_offscreen.skyReady = s_offscreen.skyReady && makeFaceTarget(s_offscreen.sky[k]) &&
                                   makeFaceTarget(s_offscreen.faceViews[k]);
        }
    }
    return s_offscreen.skyReady;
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

// What every view starts with: depth test and writes on, lighting off.
void beginFaceView() {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_LIGHTING);
}

// The face's view under the camera rotation, before the translation to the
// eye (the sky is drawn here).
void setFaceRotation(const CubeFaceView& face) {
    glLoadIdentity();
    gluLookAt(0, 0, 0, face.look[0], face.look[1], face.look[2], face.up[0], face.up[1],
              face.up[2]);
    glRotatef(g_cameraPitch, 1, 0, 0);
    glRotatef(g_cameraYaw, 0, 1, 0);
}

void drawFaceSky() { drawSkybox(0, 0, 0, kSkyboxSize, kSkyboxSize, kSkyboxSize, g_skyboxSet); }

void copyIntoFace(const CubeFaceView& face, GLuint cubeMap, int copyWidth, int copyHeight) {
    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    glCopyTexSubImage2D(face.target, 0, 0, 0, 0, 0, copyWidth, copyHeight);
    glDisable(GL_TEXTURE_CUBE_MAP);
}

// Draws the view of one face from eye and copies it into that face of
// cubeMap. copyWidth and copyHeight are less than the face only when a window
// smaller than the face has to serve.
void renderFace(const CubeFaceView& face, int scenePass, const float* eye, GLuint cubeMap,
                int copyWidth, int copyHeight) {
    glPushMatrix();
    beginFaceView();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setFaceRotation(face);
    drawFaceSky();
    glTranslatef(-eye[0], -eye[1], -eye[2]);
    drawMirrorSphereScene(scenePass);
    copyIntoFace(face, cubeMap, copyWidth, copyHeight);
    glPopMatrix();
}

// The six skies into their own targets, each as renderFace draws it.
void renderSkyViews() {
    for (int k = 0; k < 6; ++k) {
        glBindFramebuffer(GL_FRAMEBUFFER, s_offscreen.sky[k].framebuffer);
        glPushMatrix();
        beginFaceView();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        setFaceRotation(kCubeFaceViews[k]);
        drawFaceSky();
        glPopMatrix();
    }
}

// The state drawSkybox leaves behind, which a view that copies its sky
// instead of drawing it sets itself, so that the objects' drawing and the
// frame after the pass find what they find after the literal views.
void matchStateAfterSky() {
    glColor3f(1.0f, 1.0f, 1.0f);
    glDisable(GL_TEXTURE_2D);
    if (g_useLighting) glEnable(GL_LIGHTING);
}

// NOTE: the extent is kept per list name; a list recorded anew under the
// same name would keep the old one. The show records the statue's list once.
void updateStatueExtent() {
    if (s_statueExtent.measured && s_statueExtent.list == g_elfList) return;
    s_statueExtent.bounds = measureListBounds(g_elfList);
    s_statueExtent.list = g_elfList;
    s_statueExtent.measured = true;
}

// Whether anything scenePass draws may reach the view under the current
// matrices: pass 0 draws the glow and the orb, pass 1 the statue.
bool viewSeesObjects(int scenePass) {
    GLdouble projection[16], modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    const ViewPlanes view = viewPlanes(projection, modelview);
    if (scenePass == 1) return !boxOutsideView(view, s_statueExtent.bounds);
    const bool glow = g_orbGlowVisible &&
                      !sphereOutsideView(view, g_lightPosition, kGlowReach * std::fabs(g_lightGlowSize));
    const bool orb = g_orbVisible && !sphereOutsideView(view, g_lightPosition, kMirrorOrbRadius);
    return glow || orb;
}

// renderFace's drawing, starting from the face's sky target: when the view
// has objects to draw, they are drawn over an exact copy of the sky in the
// face's view target. Returns whether it did.
bool drawSharedView(int k, int scenePass, const float* eye) {
    glPushMatrix();
    beginFaceView();
    setFaceRotation(kCubeFaceViews[k]);
    glTranslatef(-eye[0], -eye[1], -eye[2]);
    matchStateAfterSky();
    const bool drawn = viewSeesObjects(scenePass);
    if (drawn) {
        // Same size and formats, no scaling: colour, depth and stencil
        // arrive bit for bit.
        const GLuint view = s_offscreen.faceViews[k].framebuffer;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s_offscreen.sky[k].framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, view);
        glBlitFramebuffer(0, 0, kFaceSize, kFaceSize, 0, 0, kFaceSize, kFaceSize,
                          GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, view);
        drawMirrorSphereScene(scenePass);
    }
    glPopMatrix();
    return drawn;
}

// The six views of one cube map from the sky targets: first every view that
// has objects, then the copies, each from its view or straight from its sky.
void renderSharedCubeMap(int scenePass, const float* eye, GLuint cubeMap) {
    bool drawn[6];
    for (int k = 0; k < 6; ++k) drawn[k] = drawSharedView(k, scenePass, eye);
    for (int k = 0; k < 6; ++k) {
        const FaceTarget& source = drawn[k] ? s_offscreen.faceViews[k] : s_offscreen.sky[k];
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source.framebuffer);
        copyIntoFace(kCubeFaceViews[k], cubeMap, kFaceSize, kFaceSize);
    }
}

// Renders the six faces of one cube map from eye, with the objects of
// scenePass; shared: from this frame's sky targets.
void renderCubeMap(int scenePass, const float* eye, GLuint cubeMap, CubeMapMipmaps mipmaps,
                   bool shared, int copyWidth, int copyHeight) {
    // Without mipmap sampling the chain is never read, so rebuilding it on
    // every copy (the dearest step in software rendering) would change no pixel.
    const bool skipMipmaps = mipmaps == CubeMapMipmaps::kWhenSampled && !mipmapsSampled(cubeMap);
    GLint generate = GL_FALSE;
    if (skipMipmaps) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP, &generate);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP, GL_FALSE);
    }
    if (shared) {
        renderSharedCubeMap(scenePass, eye, cubeMap);
    } else {
        for (const CubeFaceView& face : kCubeFaceViews) {
            renderFace(face, scenePass, eye, cubeMap, copyWidth, copyHeight);
        }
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
    // A scissored clear would keep old pixels the shared skies do not have,
    // and a stencil test would read stencil values only the literal views keep.
    const bool shared = offscreen && options.views == CubeMapViews::kSharedSky &&
                        !glIsEnabled(GL_SCISSOR_TEST) && !glIsEnabled(GL_STENCIL_TEST) &&
                        skyTargetsReady();
    // Without an off-screen target a small window can only give what it has.
    const int copyWidth = offscreen ? kFaceSize : std::clamp(g_windowWidth, 0, kFaceSize);
    const int copyHeight = offscreen ? kFaceSize : std::clamp(g_windowHeight, 0, kFaceSize);
    GLint previousDraw = 0, previousRead = 0;
    if (offscreen) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
        glBindFramebuffer(GL_FRAMEBUFFER, s_offscreen.view.framebuffer);
    }

    setFaceProjection();
    if (shared) {
        updateStatueExtent();
        renderSkyViews();
    }
    const float statuePlace[3] = {0.0f, 0.0f, 0.0f};
    renderCubeMap(0, statuePlace, g_environmentCubeMaps[0], options.mipmaps, shared, copyWidth,
                  copyHeight);
    // The orb's place is read only now, after the statue's views are done.
    const float orbPlace[3] = {g_lightPosition[0], g_lightPosition[1], g_lightPosition[2]};
    renderCubeMap(1, orbPlace, g_environmentCubeMaps[1], options.mipmaps, shared, copyWidth,
                  copyHeight);

    if (offscreen) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    }
    restoreFrameProjection();
}
