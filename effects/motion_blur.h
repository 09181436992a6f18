// The motion blur's accumulation: the previous picture kept at a share, the
// new frame added at the rest. The GL accumulation buffer does this in three
// passes over the window, which a software rasterizer runs on one thread;
// where the driver carries it (g_fastPaths.cpuMotionBlur, see
// checkFastPathNeeds) the blur keeps an accumulation of its own instead
// (16-bit per channel, 32767 for 1, as large as the window), fused into one
// pass over a few threads. It follows the same definition, in linear light on
// an sRGB window as the GL buffer works there, so its frames match the GL
// buffer's within a step or two of each byte.
#pragma once

#include <cstdint>
#include <vector>

// Sets the accumulation to black with alpha 1, within the scissor box while
// the scissor test is on: glClearAccum(0, 0, 0, 1), glClear(GL_ACCUM_BUFFER_BIT).
void clearMotionBlur();

// accumulation = accumulation * keep + window colour * add, then the window's
// colour = accumulation, within the scissor box while the scissor test is on
// and through the colour mask: glAccum(GL_MULT, keep), glAccum(GL_ACCUM, add),
// glAccum(GL_RETURN, 1). Reads and writes the current read and draw buffers
// of the window; leaves depth, stencil and the GL state as they were.
void accumulateMotionBlur(float keep, float add);

// Loads the colour buffer of this moment into the accumulation, so that the
// blur starts from the picture on screen.
void resetMotionBlur();

// The accumulation as it stands: 4 values per pixel in red, green, blue,
// alpha order, rows bottom first, and its size (0 x 0 before first use).
// Alpha follows the blur only on a window with alpha bits (nothing could read
// it otherwise).
struct MotionBlurAccumulation {
    int width;
    int height;
    const std::vector<int16_t>* values;
};
MotionBlurAccumulation motionBlurAccumulation();
