/*
 * Goes over the window pixel by pixel, tallying how differing counts break the allowed pattern
 * and, where the counts agree, which colour channels still differ.
 */
#include "support/stencil_count_compare.h"

#include "support/gl_context.h"

StencilCountDifference compareStencilCounts(const std::vector<unsigned char>& a,
                                            const std::vector<unsigned char>& b,
                                            const std::vector<unsigned char>& frameA,
                                            const std::vector<unsigned char>& frameB) {
    StencilCountDifference d;
    auto differs = [&](int x, int y) {
        // Neighbours outside the window count as equal, so pixels on the border do not read past
        // the buffers.
        if (x < 0 || y < 0 || x >= kTestWidth || y >= kTestHeight)
            return false;
        const size_t i = static_cast<size_t>(y) * kTestWidth + x;
        return a[i] != b[i];
    };
    const bool frames = !frameA.empty() && frameA.size() == frameB.size();
    for (int y = 0; y < kTestHeight; ++y) {
        for (int x = 0; x < kTestWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kTestWidth + x;
            if (!differs(x, y)) {
                for (int c = 0; frames && c < 3; ++c)
                    d.frameElsewhere += frameA[3 * i + c] != frameB[3 * i + c];
                continue;
            }
            ++d.pixels;
            // The difference wraps at 256: counts 4 and 3 give 1, 3 and 4 give 255, and 0 against
            // 255 gives 1, so both directions and the wrap pass as one apart.
            const unsigned char step = static_cast<unsigned char>(a[i] - b[i]);
            d.notOneApart += step != 1 && step != 255;
            bool neighbour = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx)
                    neighbour = neighbour || ((dx != 0 || dy != 0) && differs(x + dx, y + dy));
            }
            d.notAlone += neighbour;
        }
    }
    return d;
}
