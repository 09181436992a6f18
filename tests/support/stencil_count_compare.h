// Compares two stencil readings of the shadow count (and the frames shaded
// from them) of the window's size.
//
// Drawing only the silhouette sides instead of every prism side is exact in
// arithmetic but not quite in the rasterizer: the two quads of a cancelling
// pair are split along different diagonals (and large draws take another
// clipping path), so on rare pixels where a side crosses a surface one quad
// of the pair fails the depth test and the other does not. There the literal
// count is one off (a pin-hole in a shadow or a lone shadowed pixel). Such
// pixels are allowed alone, one count apart and rare; the frames may differ
// on them and nowhere else.
#pragma once

#include <vector>

#include "support/gl_context.h"

struct StencilCountDifference {
    int pixels = 0;          // counts that differ
    int notOneApart = 0;     // of those, more than one count apart (mod 256)
    int notAlone = 0;        // of those, with a differing 8-neighbour
    int frameElsewhere = 0;  // RGB channels that differ where the counts agree
};

// At most one pixel in ten thousand.
constexpr int kMaxLoneCountPixels = kTestWidth * kTestHeight / 10000;

// a and b: one byte per pixel; frameA and frameB: RGB, or empty to skip.
StencilCountDifference compareStencilCounts(const std::vector<unsigned char>& a,
                                            const std::vector<unsigned char>& b,
                                            const std::vector<unsigned char>& frameA,
                                            const std::vector<unsigned char>& frameB);
