// The accumulation buffer does the blur in three passes over the window; in
// software rendering they run on one thread, yet a copy of the window to the
// CPU and back, spread over threads, measured no faster in the show's frames.
#include "effects/motion_blur.h"

#include <GL/gl.h>

void clearMotionBlur() {
    glClearAccum(0, 0, 0, 1);
    glClear(GL_ACCUM_BUFFER_BIT);
}

void accumulateMotionBlur(float keep, float add) {
    glAccum(GL_MULT, keep);
    glAccum(GL_ACCUM, add);
    glAccum(GL_RETURN, 1.0f);
}
