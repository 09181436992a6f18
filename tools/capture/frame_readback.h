// A check that the display keeps each swapped frame readable.
//
// The frames are read from the back buffer after the swap (readLastFrame of
// the show driver): under Xvfb, Mesa's software rasterizer returns black for
// front-buffer reads of a double-buffered window even when it is mapped, and
// keeps the swapped image in the back buffer. Drivers that flip buffers do
// not keep it; this finds out before any capture.
#pragma once

// Swaps two known pictures and checks that the second is read back; leaves
// the back buffer cleared to black.
bool backBufferKeepsSwappedFrame(int width, int height);
