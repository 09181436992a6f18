// Reading back the frame the show has just swapped to the screen.
//
// NOTE: the frames are read from the back buffer after the swap, not from
// the front buffer: under Xvfb, Mesa's software rasterizer returns black for
// front-buffer reads of a double-buffered window, while its back buffer
// keeps the image that was swapped. Drivers that flip buffers instead do not
// keep it, which backBufferKeepsSwappedFrame finds out before any capture.
#pragma once

#include <string>
#include <vector>

// The frame last swapped, width x height RGB, bottom row first.
void readSwappedFrame(int width, int height, unsigned char* rgb);

// Swaps two known pictures and checks that the second is read back; leaves
// the window cleared to black.
bool backBufferKeepsSwappedFrame(int width, int height);

// Writes RGB rows (bottom row first) as an image file; the format follows the
// name's ending.
bool writeImageFile(const std::string& path, int width, int height, const unsigned char* rgb);
