// Keeps the depth of a window rectangle in an off-screen buffer of the
// window's depth format and puts it back later: a depth buffer restored by a
// copy instead of by drawing again. Needs framebuffer objects and a
// single-sampled window with 24 depth and 8 stencil bits; save says when it
// cannot keep anything.
#pragma once

#include <GL/gl.h>

class DepthKeeper {
  public:
    // Copies the depth of (x, y, width, height) away; false, with nothing
    // kept, when the driver has no framebuffer objects or none can be made.
    bool save(const GLint box[4]);
    // Copies it back into the same place; the colour and stencil are left alone.
    void restore(const GLint box[4]);

    // Deletes the buffer; the next save makes it again.
    void release();

    // Why no keeper can work in the current context (a window rectangle
    // copied away and back raises a GL error or cannot be made), or null
    // when one can. Leaves the window's depth as it was.
    static const char* unusableReason();

  private:
    bool ready();
    void blit(GLuint from, GLuint to, const GLint box[4]);

    bool tried_ = false;
    int width_ = 0;
    int height_ = 0;
    GLuint framebuffer_ = 0;
    GLuint depth_ = 0;
};
