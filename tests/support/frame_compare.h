// Comparing a drawn frame (RGB bytes, rows bottom first) against literal
// drawings of the same frame, where the driver itself moves a few pixels:
// Mesa's vertex batching sends some triangles through its clipper, which
// rounds window positions a little differently, so colours may move by one
// and an edge pixel may flip. A real fault loses or adds whole areas.
#pragma once

#include <vector>

struct FrameOutliers {
    int pixels = 0;          // more than one away in some channel from both references
    int largestCluster = 0;  // the most of them touching one another (8 neighbours)
};

// Pixels of `frame` more than one away, in any channel, from both `first` and
// `second` (pass the same reference twice to compare with one).
FrameOutliers outliersBeyondOne(const std::vector<unsigned char>& first,
                                const std::vector<unsigned char>& second,
                                const std::vector<unsigned char>& frame, int width, int height);

// What a frame drawn another way may show against its literal drawings: at
// most 0.01 % of the window off by more than one, in clusters of at most six
// pixels (a flipped edge pixel and its neighbours along the edge).
bool withinDriverRounding(const FrameOutliers& outliers, int width, int height);
