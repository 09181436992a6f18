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
// same from both places. Off-screen, the pass draws straight into the faces:
// the six skies into the statue's cube map, copied texel for texel, all six
// faces at once, into a spare cube map; then the orb and its glow over the
// statue's skies and the statue over the spare's, each only in the views it
// may reach. The spare then takes the orb cube map's place: the orb cube map
// is still sampled while the statue's views are drawn, so it cannot be
// written before they are done. A frame pays for six skies instead of twelve
// and no copy per view. The objects start from cleared depth instead of their
// sky's; they lie well inside the sky box, so no fragment can tell.
//
// In world space the faces are fixed to the world instead, and the drawing
// that samples them turns its look-up by the inverse of the camera's rotation
// with the texture matrix. The sky in a face is then the same every frame:
// each face keeps it and redraws, scissored, only the box its objects covered
// last frame or cover now, then draws the objects inside the box they cover
// now. Most faces draw nothing at all; the rest a few thousand pixels. The
// frame's pictures stay what they were up to where the face's texels fall on
// the sky, but for the objects seen in each other's reflection, which the
// faces now reflect in the world's directions (see faceLookup).
#define GL_GLEXT_PROTOTYPES 1
#include "scenes/mirror/environment_cube_maps.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "effects/effects.h"
#include "effects/fast_path_needs.h"
#include "effects/gl_extensions.h"
#include "models/models_state.h"
#include "platform/platform_state.h"
#include "scenes/mirror/cube_face_culling.h"
#include "scenes/mirror/mirror_scene.h"
#include "world/world.h"
#include "world/world_state.h"

namespace {

constexpr int kFaceSize = kEnvironmentCubeMapSize;  // pixels per face side
constexpr double kFaceFieldOfViewDegrees = 90.0;
constexpr double kFaceNearPlane = 0.1;
constexpr double kFaceFarPlane = 1000.0;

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

// The target the views are drawn into; made on first use.
struct OffscreenTargets {
    bool tried = false;
    bool ready = false;
    FaceTarget view;
} s_offscreen;

// Drawing straight into cube-map faces: a framebuffer that takes a face as its
// colour and the view target's depth and stencil, and the spare cube map that
// becomes the orb's.
struct FaceDrawing {
    bool tried = false;
    bool ready = false;
    GLuint draw = 0;
    GLuint spare = 0;
} s_faces;

// A box of face pixels, [x0, x1) x [y0, y1).
struct FaceBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

FaceBox unite(const FaceBox& a, const FaceBox& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

constexpr FaceBox kWholeFace = {0, 0, kFaceSize, kFaceSize};

// What the world-space faces hold: the sky of skySet (drawn from its
// textures) everywhere but in the boxes the objects were drawn into.
struct WorldFaces {
    bool valid = false;  // false: every face is drawn in full next time
    bool used = false;   // the last pass drew in world space
    GLuint maps[2] = {};
    int skySet = -1;
    GLuint skyTextures[kSkyboxFaceCount] = {};
    FaceBox drawn[2][6];
    // The face views' matrices, which never change: computed once.
    bool matricesKept = false;
    double projection[16] = {};
    double rotation[6][16] = {};
} s_world;

// The statue list's extent, measured when a new list shows up.
struct StatueExtent {
    bool measured = false;
    GLuint list = 0;
    ListBounds bounds;
} s_statueExtent;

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
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              target.depthStencil);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return complete;
}

bool makeOffscreenTarget() {
    return driverHasExtension("GL_ARB_framebuffer_object") && makeFaceTarget(s_offscreen.view);
}

bool offscreenReady() {
    if (!s_offscreen.tried) {
        s_offscreen.tried = true;
        s_offscreen.ready = makeOffscreenTarget();
    }
    return s_offscreen.ready;
}

bool useOffscreen(CubeMapSurface surface) {
    if (surface == CubeMapSurface::kWindow)
        return false;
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
void setFaceRotation(const ShowState& show, const CubeFaceView& face) {
    glLoadIdentity();
    gluLookAt(0, 0, 0, face.look[0], face.look[1], face.look[2], face.up[0], face.up[1],
              face.up[2]);
    rotateFrameCamera(show.cameraPitch, show.cameraYaw);
}

void drawFaceSky() {
    drawSkybox(0, 0, 0, kSkyboxSize, kSkyboxSize, kSkyboxSize, g_world.skyboxSet);
}

void copyIntoFace(const CubeFaceView& face, GLuint cubeMap, int copyWidth, int copyHeight) {
    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    glCopyTexSubImage2D(face.target, 0, 0, 0, 0, 0, copyWidth, copyHeight);
    glDisable(GL_TEXTURE_CUBE_MAP);
}

// Draws the view of one face from eye and copies it into that face of
// cubeMap. copyWidth and copyHeight are less than the face only when a window
// smaller than the face has to serve.
void renderFace(const ShowState& show, const CubeFaceView& face, MirrorPass scenePass,
                const float* eye, GLuint cubeMap, int copyWidth, int copyHeight) {
    glPushMatrix();
    beginFaceView();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setFaceRotation(show, face);
    drawFaceSky();
    glTranslatef(-eye[0], -eye[1], -eye[2]);
    drawMirrorScene(show, scenePass);
    copyIntoFace(face, cubeMap, copyWidth, copyHeight);
    glPopMatrix();
}

// The state drawSkybox leaves behind, which a view that copies its sky
// instead of drawing it sets itself, so that the objects' drawing and the
// frame after the pass find what they find after the literal views.
void matchStateAfterSky() {
    glColor3f(1.0f, 1.0f, 1.0f);
    glDisable(GL_TEXTURE_2D);
    if (g_world.useLighting)
        glEnable(GL_LIGHTING);
}

// NOTE: the extent is kept per list name; a list recorded anew under the
// same name would keep the old one. The show records the statue's list once.
void updateStatueExtent() {
    if (s_statueExtent.measured && s_statueExtent.list == sceneModels().elfList)
        return;
    s_statueExtent.bounds = measureListBounds(sceneModels().elfList);
    s_statueExtent.list = sceneModels().elfList;
    s_statueExtent.measured = true;
}

// Whether anything scenePass draws may reach the view under the current
// matrices: the views from the statue draw the glow and the orb, those from
// the orb the statue.
bool viewSeesObjects(const ShowState& show, MirrorPass scenePass) {
    GLdouble projection[16], modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    const ViewPlanes view = viewPlanes(projection, modelview);
    if (scenePass == MirrorPass::kFromOrb)
        return !boxOutsideView(view, s_statueExtent.bounds);
    const bool glow =
        show.orbGlowVisible &&
        !sphereOutsideView(view, show.lightPosition, kGlowReach * std::fabs(show.lightGlowSize));
    const bool orb =
        show.orbVisible && !sphereOutsideView(view, show.lightPosition, kMirrorOrbRadius);
    return glow || orb;
}

// The texture parameters the views from the orb must keep, though their faces
// end up in another texture object.
const GLenum kSamplingParameters[] = {
    GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,    GL_TEXTURE_WRAP_T,
    GL_TEXTURE_WRAP_R,     GL_TEXTURE_BASE_LEVEL, GL_TEXTURE_MAX_LEVEL, GL_GENERATE_MIPMAP};
const GLenum kSamplingRanges[] = {GL_TEXTURE_MIN_LOD, GL_TEXTURE_MAX_LOD, GL_TEXTURE_LOD_BIAS};

void matchSamplingParameters(GLuint from, GLuint to) {
    GLint values[std::size(kSamplingParameters)];
    GLfloat ranges[std::size(kSamplingRanges)];
    GLfloat border[4];
    glBindTexture(GL_TEXTURE_CUBE_MAP, from);
    for (size_t i = 0; i < std::size(kSamplingParameters); ++i) {
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, kSamplingParameters[i], &values[i]);
    }
    for (size_t i = 0; i < std::size(kSamplingRanges); ++i) {
        glGetTexParameterfv(GL_TEXTURE_CUBE_MAP, kSamplingRanges[i], &ranges[i]);
    }
    glGetTexParameterfv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BORDER_COLOR, border);
    glBindTexture(GL_TEXTURE_CUBE_MAP, to);
    for (size_t i = 0; i < std::size(kSamplingParameters); ++i) {
        glTexParameteri(GL_TEXTURE_CUBE_MAP, kSamplingParameters[i], values[i]);
    }
    for (size_t i = 0; i < std::size(kSamplingRanges); ++i) {
        glTexParameterf(GL_TEXTURE_CUBE_MAP, kSamplingRanges[i], ranges[i]);
    }
    glTexParameterfv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BORDER_COLOR, border);
}

struct FaceLevel {
    GLint width = 0, height = 0, format = 0;
    bool operator==(const FaceLevel& other) const {
        return width == other.width && height == other.height && format == other.format;
    }
};

FaceLevel faceLevel(GLenum target) {
    FaceLevel level;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &level.width);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &level.height);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &level.format);
    return level;
}

// Whether every face of cubeMap is a face-sized level 0 of one format, which
// then goes to *format.
bool hasFaceSizedLevels(GLuint cubeMap, GLint* format) {
    if (!glIsTexture(cubeMap))
        return false;
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    const FaceLevel first = faceLevel(kCubeFaceViews[0].target);
    for (const CubeFaceView& face : kCubeFaceViews) {
        if (!(faceLevel(face.target) == first))
            return false;
    }
    *format = first.format;
    return first.width == kFaceSize && first.height == kFaceSize;
}

// Makes the spare cube map's faces what the orb's are and gives it the orb
// cube map's sampling. False when the faces cannot be drawn into directly.
bool prepareSpare() {
    GLint statueFormat = 0, orbFormat = 0;
    // The skies are copied texel for texel, which needs one format.
    if (!hasFaceSizedLevels(g_textures.environmentCubeMaps[0], &statueFormat) ||
        !hasFaceSizedLevels(g_textures.environmentCubeMaps[1], &orbFormat) ||
        statueFormat != orbFormat) {
        return false;
    }
    if (!glIsTexture(s_faces.spare) || s_faces.spare == g_textures.environmentCubeMaps[0] ||
        s_faces.spare == g_textures.environmentCubeMaps[1]) {
        glGenTextures(1, &s_faces.spare);
    }
    GLint spareFormat = 0;
    if (!hasFaceSizedLevels(s_faces.spare, &spareFormat) || spareFormat != orbFormat) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, s_faces.spare);
        for (const CubeFaceView& face : kCubeFaceViews) {
            glTexImage2D(face.target, 0, orbFormat, kFaceSize, kFaceSize, 0, GL_RGB,
                         GL_UNSIGNED_BYTE, nullptr);
        }
    }
    matchSamplingParameters(g_textures.environmentCubeMaps[1], s_faces.spare);
    return true;
}

void attachFace(GLenum framebuffer, GLuint framebufferName, GLenum target, GLuint cubeMap) {
    glBindFramebuffer(framebuffer, framebufferName);
    glFramebufferTexture2D(framebuffer, GL_COLOR_ATTACHMENT0, target, cubeMap, 0);
}

// The framebuffer, made once; and whether this frame's faces can be drawn
// into: texel copies between cube maps available, the spare ready and a face
// with the view target's depth a complete framebuffer.
bool faceDrawingReady() {
    if (!s_faces.tried) {
        s_faces.tried = true;
        glGenFramebuffers(1, &s_faces.draw);
        glBindFramebuffer(GL_FRAMEBUFFER, s_faces.draw);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  s_offscreen.view.depthStencil);
        s_faces.ready = driverHasExtension("GL_ARB_copy_image");
    }
    if (!s_faces.ready || !prepareSpare())
        return false;
    attachFace(GL_FRAMEBUFFER, s_faces.draw, kCubeFaceViews[0].target,
               g_textures.environmentCubeMaps[0]);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The objects of scenePass from eye over the skies in the faces of cubeMap,
// in the views they may reach, each from cleared depth; the state is what
// the objects find after a sky.
void drawObjectsIntoFaces(const ShowState& show, MirrorPass scenePass, const float* eye,
                          GLuint cubeMap) {
    for (const CubeFaceView& face : kCubeFaceViews) {
        glPushMatrix();
        beginFaceView();
        setFaceRotation(show, face);
        glTranslatef(-eye[0], -eye[1], -eye[2]);
        matchStateAfterSky();
        if (viewSeesObjects(show, scenePass)) {
            attachFace(GL_FRAMEBUFFER, s_faces.draw, face.target, cubeMap);
            glClear(GL_DEPTH_BUFFER_BIT);
            drawMirrorScene(show, scenePass);
        }
        glPopMatrix();
    }
}

// The view from the statue in each face of its cube map, as renderFace draws
// it: first the six skies, copied all at once into the spare's faces, then
// the objects where they may be seen, from cleared depth as the views from
// the orb.
void renderStatueFaces(const ShowState& show, const float* eye) {
    for (const CubeFaceView& face : kCubeFaceViews) {
        attachFace(GL_FRAMEBUFFER, s_faces.draw, face.target, g_textures.environmentCubeMaps[0]);
        glPushMatrix();
        beginFaceView();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        setFaceRotation(show, face);
        drawFaceSky();
        glPopMatrix();
    }
    glCopyImageSubData(g_textures.environmentCubeMaps[0], GL_TEXTURE_CUBE_MAP, 0, 0, 0, 0,
                       s_faces.spare, GL_TEXTURE_CUBE_MAP, 0, 0, 0, 0, kFaceSize, kFaceSize, 6);
    drawObjectsIntoFaces(show, MirrorPass::kFromStatue, eye, g_textures.environmentCubeMaps[0]);
}

// The views from the orb: the statue over the copied skies, in the spare's
// faces, which then become the orb's cube map.
void renderOrbFaces(const ShowState& show, const float* eye) {
    drawObjectsIntoFaces(show, MirrorPass::kFromOrb, eye, s_faces.spare);
    std::swap(g_textures.environmentCubeMaps[1], s_faces.spare);
    // As after the literal views: the orb's cube map bound, its target off.
    glBindTexture(GL_TEXTURE_CUBE_MAP, g_textures.environmentCubeMaps[1]);
    glDisable(GL_TEXTURE_CUBE_MAP);
}

// Renders the six faces of one cube map from eye, with the objects of
// scenePass, one view at a time, each copied into its face.
void renderCubeMap(const ShowState& show, MirrorPass scenePass, const float* eye, GLuint cubeMap,
                   CubeMapMipmaps mipmaps, int copyWidth, int copyHeight) {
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
        renderFace(show, face, scenePass, eye, cubeMap, copyWidth, copyHeight);
    }
    if (skipMipmaps) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP, generate);
    }
}

// What drawing straight into the faces needs of the pass and the caller's
// state, in eye space and in world space alike: no mipmap read, no scissor,
// no stencil test.
bool facesMayBeDrawnInto(const CubeMapPassOptions& options) {
    return options.mipmaps == CubeMapMipmaps::kWhenSampled && !glIsEnabled(GL_SCISSOR_TEST) &&
           !glIsEnabled(GL_STENCIL_TEST) && !mipmapsSampled(g_textures.environmentCubeMaps[0]) &&
           !mipmapsSampled(g_textures.environmentCubeMaps[1]);
}

// Whether the views can be drawn straight into the faces: only while no
// mipmap is read (drawing into a face rebuilds none), no scissor (a scissored
// clear keeps old pixels of a face the copied skies do not have) and no
// stencil test (the face views share one stencil buffer the literal views
// would find in another state).
bool drawIntoFaces(const CubeMapPassOptions& options) {
    return options.views == CubeMapViews::kSharedSky && facesMayBeDrawnInto(options) &&
           faceDrawingReady();
}

// The face projection and the six face rotations, read back once.
void keepFaceMatrices() {
    if (s_world.matricesKept)
        return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(kFaceFieldOfViewDegrees, 1.0, kFaceNearPlane, kFaceFarPlane);
    glGetDoublev(GL_PROJECTION_MATRIX, s_world.projection);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    for (int f = 0; f < 6; ++f) {
        const CubeFaceView& face = kCubeFaceViews[f];
        glLoadIdentity();
        gluLookAt(0, 0, 0, face.look[0], face.look[1], face.look[2], face.up[0], face.up[1],
                  face.up[2]);
        glGetDoublev(GL_MODELVIEW_MATRIX, s_world.rotation[f]);
    }
    glPopMatrix();
    s_world.matricesKept = true;
}

// Column-major a * b.
void multiply(const double* a, const double* b, double* out) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
    }
}

// The world-space view of face f from eye: its rotation, then the
// translation to the eye.
void faceModelview(int f, const float* eye, double* out) {
    const double* rotation = s_world.rotation[f];
    std::copy(rotation, rotation + 16, out);
    for (int r = 0; r < 3; ++r) {
        out[12 + r] = -(rotation[r] * eye[0] + rotation[4 + r] * eye[1] + rotation[8 + r] * eye[2]);
    }
}

// The pixels of the face whose view is clip (projection * modelview) that
// the box from low to high may cover, with a margin for rounding; the whole
// face when a corner lies behind the eye.
FaceBox projectedBox(const double* clip, const double* low, const double* high) {
    double minX = kFaceSize, minY = kFaceSize, maxX = 0.0, maxY = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {corner & 1 ? high[0] : low[0], corner & 2 ? high[1] : low[1],
                             corner & 4 ? high[2] : low[2]};
        double q[4];
        for (int r = 0; r < 4; ++r)
            q[r] = clip[r] * p[0] + clip[4 + r] * p[1] + clip[8 + r] * p[2] + clip[12 + r];
        if (q[3] < kFaceNearPlane * 0.5)
            return kWholeFace;
        const double x = (q[0] / q[3] + 1.0) * 0.5 * kFaceSize;
        const double y = (q[1] / q[3] + 1.0) * 0.5 * kFaceSize;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    constexpr int kMargin = 2;
    FaceBox box;
    box.x0 = std::clamp(static_cast<int>(std::floor(minX)) - kMargin, 0, kFaceSize);
    box.y0 = std::clamp(static_cast<int>(std::floor(minY)) - kMargin, 0, kFaceSize);
    box.x1 = std::clamp(static_cast<int>(std::ceil(maxX)) + kMargin, 0, kFaceSize);
    box.y1 = std::clamp(static_cast<int>(std::ceil(maxY)) + kMargin, 0, kFaceSize);
    return box;
}

FaceBox projectedSphere(const double* clip, const float* centre, double radius) {
    const double low[3] = {centre[0] - radius, centre[1] - radius, centre[2] - radius};
    const double high[3] = {centre[0] + radius, centre[1] + radius, centre[2] + radius};
    return projectedBox(clip, low, high);
}

// The face pixels the objects of scenePass may cover in face f from eye;
// empty when they lie wholly outside the view.
FaceBox objectBox(const ShowState& show, MirrorPass scenePass, int f, const float* eye) {
    double modelview[16], clip[16];
    faceModelview(f, eye, modelview);
    multiply(s_world.projection, modelview, clip);
    const ViewPlanes view = viewPlanes(s_world.projection, modelview);
    if (scenePass == MirrorPass::kFromOrb) {
        const ListBounds& bounds = s_statueExtent.bounds;
        if (boxOutsideView(view, bounds))
            return {};
        if (!bounds.known)
            return kWholeFace;
        return projectedBox(clip, bounds.box.low, bounds.box.high);
    }
    FaceBox box;
    const double glowReach = kGlowReach * std::fabs(show.lightGlowSize);
    if (show.orbGlowVisible && !sphereOutsideView(view, show.lightPosition, glowReach))
        box = unite(box, projectedSphere(clip, show.lightPosition, glowReach));
    if (show.orbVisible && !sphereOutsideView(view, show.lightPosition, kMirrorOrbRadius))
        box = unite(box, projectedSphere(clip, show.lightPosition, kMirrorOrbRadius));
    return box;
}

// The texture matrix under which an object drawn in world-space face f looks
// up the other cube map: the face's view is its rotation L alone, so a
// reflection the face sees as L w is turned back to the world's direction w
// by L's transpose. (The eye-space views look these up under the camera's
// rotation as well, each in the frame of the eye-space face the direction
// falls in; the statue seen in the orb and the orb seen on the statue
// then turned with the camera and jumped at those faces' edges. Fixed to
// the world they do neither.)
void faceLookup(int f, double* out) {
    const double* face = s_world.rotation[f];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[c * 4 + r] = face[r * 4 + c];
}

void sameSky() {
    const int set = std::clamp(g_world.skyboxSet, 0, kSkyboxSetCount - 1);
    if (s_world.skySet != set ||
        !std::equal(std::begin(s_world.skyTextures), std::end(s_world.skyTextures),
                    g_textures.skyboxTextures[set])) {
        s_world.valid = false;
        s_world.skySet = set;
        std::copy(std::begin(g_textures.skyboxTextures[set]),
                  std::end(g_textures.skyboxTextures[set]), s_world.skyTextures);
    }
}

// Whether the world-space faces can be drawn this frame: a face with the view
// target's depth a complete framebuffer, both cube maps face-sized.
bool worldFacesReady() {
    if (!s_faces.tried) {
        s_faces.tried = true;
        glGenFramebuffers(1, &s_faces.draw);
        glBindFramebuffer(GL_FRAMEBUFFER, s_faces.draw);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  s_offscreen.view.depthStencil);
        s_faces.ready = driverHasExtension("GL_ARB_copy_image");
    }
    GLint format = 0;
    for (GLuint cubeMap : g_textures.environmentCubeMaps) {
        if (!hasFaceSizedLevels(cubeMap, &format))
            return false;
        attachFace(GL_FRAMEBUFFER, s_faces.draw, kCubeFaceViews[0].target, cubeMap);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
    }
    return true;
}

// The faces of cube map `map` from eye in world space: in each, the sky where
// the objects were or are, then the objects, each inside its box.
void renderWorldFaces(const ShowState& show, MirrorPass scenePass, const float* eye, int map) {
    const GLuint cubeMap = g_textures.environmentCubeMaps[map];
    glEnable(GL_SCISSOR_TEST);
    for (int f = 0; f < 6; ++f) {
        const CubeFaceView& face = kCubeFaceViews[f];
        const FaceBox now = objectBox(show, scenePass, f, eye);
        FaceBox& was = s_world.drawn[map][f];
        const FaceBox sky = s_world.valid ? unite(was, now) : kWholeFace;
        was = now;
        if (sky.empty())
            continue;
        attachFace(GL_FRAMEBUFFER, s_faces.draw, face.target, cubeMap);
        glScissor(sky.x0, sky.y0, sky.x1 - sky.x0, sky.y1 - sky.y0);
        glPushMatrix();
        beginFaceView();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadMatrixd(s_world.rotation[f]);
        drawFaceSky();
        if (!now.empty()) {
            glScissor(now.x0, now.y0, now.x1 - now.x0, now.y1 - now.y0);
            glTranslatef(-eye[0], -eye[1], -eye[2]);
            double lookup[16];
            faceLookup(f, lookup);
            drawMirrorScene(show, scenePass, lookup);
        }
        matchStateAfterSky();
        glPopMatrix();
    }
    glDisable(GL_SCISSOR_TEST);
}

// Both cube maps in world space. The views from the statue sample the orb's
// cube map, which is written only after them, so no spare is needed.
void renderWorldSpace(const ShowState& show) {
    keepFaceMatrices();
    updateStatueExtent();
    sameSky();
    if (s_world.maps[0] != g_textures.environmentCubeMaps[0] ||
        s_world.maps[1] != g_textures.environmentCubeMaps[1])
        s_world.valid = false;
    const float statuePlace[3] = {0.0f, 0.0f, 0.0f};
    renderWorldFaces(show, MirrorPass::kFromStatue, statuePlace, 0);
    // The views from the orb sample the faces just drawn. Drawn into a face
    // and sampled straight after, without a copy in between, llvmpipe was seen
    // to give faces of the statue's cube map that differ from frame to frame
    // on a busy machine; waiting for the faces keeps them the same.
    glFinish();
    const float orbPlace[3] = {show.lightPosition[0], show.lightPosition[1], show.lightPosition[2]};
    renderWorldFaces(show, MirrorPass::kFromOrb, orbPlace, 1);
    s_world.maps[0] = g_textures.environmentCubeMaps[0];
    s_world.maps[1] = g_textures.environmentCubeMaps[1];
    s_world.valid = true;
    beginFaceView();
    matchStateAfterSky();
    // As after the literal views: the orb's cube map bound, its target off.
    glBindTexture(GL_TEXTURE_CUBE_MAP, g_textures.environmentCubeMaps[1]);
    glDisable(GL_TEXTURE_CUBE_MAP);
}

// Whether this pass may draw in world space: only while no mipmap is read
// (drawing into a face rebuilds none), with no scissor of the caller's that
// the face boxes would replace and no stencil test. How the eye-space views
// would be put together does not matter here.
bool drawInWorldSpace(const CubeMapPassOptions& options) {
    return options.space == CubeMapSpace::kWorld && facesMayBeDrawnInto(options) &&
           worldFacesReady();
}

// The projection onReshape sets for the window.
void restoreFrameProjection() {
    setFrameProjection(g_window.width, g_window.height);
}

}  // namespace

bool cubeMapOffscreenAvailable() {
    return offscreenReady();
}

bool environmentCubeMapsInWorldSpace() {
    return s_world.used;
}

void forgetEnvironmentCubeMapFaces() {
    s_world.valid = false;
}

void renderEnvironmentCubeMaps(const ShowState& show) {
    CubeMapPassOptions options;
    if (!g_fastPaths.cubeMapFaceDrawing)
        options.views = CubeMapViews::kLiteral;
    if (!g_fastPaths.cubeMapMipmapSkip)
        options.mipmaps = CubeMapMipmaps::kAlways;
    if (g_fastPaths.worldSpaceCubeMaps)
        options.space = CubeMapSpace::kWorld;
    renderEnvironmentCubeMaps(show, options);
}

void renderEnvironmentCubeMaps(const ShowState& show, const CubeMapPassOptions& options) {
    const bool offscreen = useOffscreen(options.surface);
    // Without an off-screen target a small window can only give what it has.
    const int copyWidth = offscreen ? kFaceSize : std::clamp(g_window.width, 0, kFaceSize);
    const int copyHeight = offscreen ? kFaceSize : std::clamp(g_window.height, 0, kFaceSize);
    GLint previousDraw = 0, previousRead = 0;
    if (offscreen) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    }
    beginFastPathCheck();
    if (offscreen && drawInWorldSpace(options)) {
        setFaceProjection();
        renderWorldSpace(show);
        s_world.used = true;
        checkFastPathErrors("the world-space cube-map faces");
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
        restoreFrameProjection();
        return;
    }
    // Any other pass leaves the faces in the eye's frame.
    s_world.valid = false;
    s_world.used = false;
    const bool intoFaces = offscreen && drawIntoFaces(options);
    if (offscreen && !intoFaces)
        glBindFramebuffer(GL_FRAMEBUFFER, s_offscreen.view.framebuffer);

    setFaceProjection();
    const float statuePlace[3] = {0.0f, 0.0f, 0.0f};
    if (intoFaces) {
        updateStatueExtent();
        renderStatueFaces(show, statuePlace);
    } else {
        renderCubeMap(show, MirrorPass::kFromStatue, statuePlace, g_textures.environmentCubeMaps[0],
                      options.mipmaps, copyWidth, copyHeight);
    }
    // The orb's place is read only now, after the statue's views are done.
    const float orbPlace[3] = {show.lightPosition[0], show.lightPosition[1], show.lightPosition[2]};
    if (intoFaces) {
        renderOrbFaces(show, orbPlace);
        checkFastPathErrors("the cube-map faces");
    } else {
        renderCubeMap(show, MirrorPass::kFromOrb, orbPlace, g_textures.environmentCubeMaps[1],
                      options.mipmaps, copyWidth, copyHeight);
    }

    if (offscreen) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    }
    restoreFrameProjection();
}
