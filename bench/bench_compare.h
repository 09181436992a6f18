// The benchmark's comparison mode: each fast path measured against the plain
// drawing it replaces, scene by scene, in one process. Blocks of frames with
// every path on alternate with blocks that have one path off, so that what
// else the machine does falls on both alike; each pair of neighbouring blocks
// gives one ratio of their median frame times.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct PathComparison {
    std::string scene;     // garden, garden-blur, island, mirror
    std::string path;      // the FastPaths member
    int pairs = 0;         // block pairs measured
    double onMs = 0.0;     // median frame time with every path on
    double offMs = 0.0;    // median frame time with this path off
    double ratio = 0.0;    // median over the pairs of off / on
    double ratioQ1 = 0.0;  // the pairs' quartiles
    double ratioQ3 = 0.0;
    double ratioLow = 0.0;  // the pairs' lowest and highest ratios
    double ratioHigh = 0.0;
    double cpuRatio = 0.0;  // median over the pairs of the process CPU time off / on
};

// The name the comparison gives the plain drawing (every path off at once);
// its ratio is how many times faster the show draws than its literal drawing.
constexpr const char* kPlainDrawingName = "plainDrawing";

// The gain of the path in its scene: the share of the plain frame's time it saves.
inline double pathGain(const PathComparison& c) {
    return c.ratio > 0.0 ? 1.0 - 1.0 / c.ratio : 0.0;
}

// Measures every path in the scenes it takes part in, `rounds` block pairs
// each, at width x height. Only the paths named in `only` when it is not empty.
bool compareFastPaths(int width, int height, int rounds, const std::vector<std::string>& only,
                      std::vector<PathComparison>* out);

// The names of all paths the comparison knows, and the plain drawing's.
std::vector<std::string> comparedPathNames();

std::string comparisonTable(const std::vector<PathComparison>& comparisons);
// The report's "fast_paths" member: one object per path and scene (the plain
// drawing's rows among them).
nlohmann::ordered_json comparisonJson(const std::vector<PathComparison>& comparisons);
// The report's "plain_drawing" member: per scene, the plain drawing's frame
// time, today's, and their ratio.
nlohmann::ordered_json plainDrawingJson(const std::vector<PathComparison>& comparisons);
std::string encodeComparisons(const std::vector<PathComparison>& comparisons);
bool decodeComparisons(const std::string& text, std::vector<PathComparison>* comparisons);
