// Copies window depth into a renderbuffer and back with framebuffer blits. Saving first goes
// through a check that creates the buffer on demand or reports that none can be had; restoring
// does no check, so it needs an earlier successful save at the same window size. Both directions
// share one blit helper, which leaves framebuffer 0 bound.
#define GL_GLEXT_PROTOTYPES 1
#include "effects/depth_keeper.h"

#include <GL/glext.h>

#include "app/program_state.h"
#include "effects/gl_extensions.h"

bool DepthKeeper::save(const GLint box[4]) {
    if (!ready())
        return false;
    blit(0, framebuffer_, box);
    return true;
}

void DepthKeeper::restore(const GLint box[4]) {
    blit(framebuffer_, 0, box);
}

// The buffer follows the window's size; made again when it changes.
bool DepthKeeper::ready() {
    // A failed attempt is remembered too, so the driver is not asked again until the size changes
    // or release clears tried_.
    if (tried_ && width_ == g_windowWidth && height_ == g_windowHeight)
        return framebuffer_ != 0;
    // Must come before tried_ is set, since release clears it.
    release();
    tried_ = true;
    width_ = g_windowWidth;
    height_ = g_windowHeight;
    if (!driverHasExtension("GL_ARB_framebuffer_object") || width_ <= 0 || height_ <= 0)
        return false;
    GLint depthBits = 0;
    GLint stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    if (depthBits != 24 || stencilBits != 8)
        return false;  // the one format made here
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    if (sampleBuffers != 0)
        return false;  // depth copied into a multisampled window is refused
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // With no colour attachment, older GL rules call the framebuffer incomplete unless both
    // buffers are GL_NONE.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &depth_);
        framebuffer_ = 0;
        depth_ = 0;
    }
    return framebuffer_ != 0;
}

void DepthKeeper::blit(GLuint from, GLuint to, const GLint box[4]) {
    // The scissor would clip the blit's destination, so it is off during the copy.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // The blit takes corners, not sizes: a box of {10, 20, 300, 200} ends at (310, 220).
    const GLint x1 = box[0] + box[2];
    const GLint y1 = box[1] + box[3];
    glBlitFramebuffer(box[0], box[1], x1, y1, box[0], box[1], x1, y1, GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

void DepthKeeper::release() {
    // Names the current context does not know are forgotten without a delete.
    if (framebuffer_ != 0 && glIsFramebuffer(framebuffer_))
        glDeleteFramebuffers(1, &framebuffer_);
    if (depth_ != 0 && glIsRenderbuffer(depth_))
        glDeleteRenderbuffers(1, &depth_);
    framebuffer_ = 0;
    depth_ = 0;
    tried_ = false;
}

const char* DepthKeeper::unusableReason() {
    // Clears older errors so that the check below sees only those of the probe.
    while (glGetError() != GL_NO_ERROR) {
    }
    DepthKeeper probe;
    const GLint box[4] = {0, 0, 1, 1};
    const char* reason = nullptr;
    if (!probe.save(box)) {
        reason = "the window's depth cannot be kept (its format, samples or framebuffer objects)";
    } else {
        probe.restore(box);
        if (glGetError() != GL_NO_ERROR)
            reason = "the driver refuses to copy the window's depth";
    }
    probe.release();
    return reason;
}
