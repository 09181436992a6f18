#include "support/frame_compare.h"

#include <algorithm>

namespace {

// A flipped edge pixel and a few of its neighbours along the edge; seen up to
// four when the rasterizer threads split a frame differently.
constexpr int kLargestCluster = 6;

// Size of the 8-connected group of marked pixels that holds `start`; the
// group's marks are cleared on the way.
int takeCluster(std::vector<char>& marked, int width, int height, int start) {
    std::vector<int> pending = {start};
    marked[start] = 0;
    int size = 0;
    while (!pending.empty()) {
        const int p = pending.back();
        pending.pop_back();
        ++size;
        const int x = p % width;
        const int y = p / width;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                    continue;
                const int n = ny * width + nx;
                if (marked[n]) {
                    marked[n] = 0;
                    pending.push_back(n);
                }
            }
        }
    }
    return size;
}

}  // namespace

FrameOutliers outliersBeyondOne(const std::vector<unsigned char>& first,
                                const std::vector<unsigned char>& second,
                                const std::vector<unsigned char>& frame, int width, int height) {
    const int pixels = width * height;
    std::vector<char> out(static_cast<size_t>(pixels), 0);
    FrameOutliers result;
    for (int p = 0; p < pixels; ++p) {
        bool near = true;
        for (int c = p * 3; c < p * 3 + 3; ++c) {
            const int low = std::min(first[c], second[c]) - 1;
            const int high = std::max(first[c], second[c]) + 1;
            near = near && frame[c] >= low && frame[c] <= high;
        }
        out[p] = !near;
        result.pixels += !near;
    }
    for (int p = 0; p < pixels; ++p) {
        if (out[p])
            result.largestCluster =
                std::max(result.largestCluster, takeCluster(out, width, height, p));
    }
    return result;
}

bool withinDriverRounding(const FrameOutliers& outliers, int width, int height) {
    return outliers.pixels <= width * height / 10000 && outliers.largestCluster <= kLargestCluster;
}
