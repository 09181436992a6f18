// Each scene's window of show time is walked once: for every path taking part
// in the scene, a block with all paths on and a block with that path off, in
// turn, round after round, while the show moves through a few seconds of the
// scene whatever the number of rounds. The first frame of each block is drawn but not
// timed, so whatever a switch costs once (a list recorded, a buffer made) is
// left out. Neighbouring frames show nearly the same picture, so the pairs
// compare like with like while the show moves on.
#include "bench/bench_compare.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "app/show_driver.h"
#include "bench/bench_frames.h"
#include "bench/bench_metadata.h"
#include "platform/platform_state.h"

namespace {

constexpr int kTimedFramesPerBlock = 6;
constexpr double kShowStepSeconds = 1.0 / 60.0;  // as the benchmark's other measurements

struct CompareScene {
    const char* name;
    char letter;
    double from;     // show seconds
    double seconds;  // of show time the walk spans, inside the scene's steady part
};

// The garden's first half minute, with the eye low over the pools; with all
// jets (73.5-81 s); in slow motion under the blur before it fades (81-90 s);
// the island's circling light; the mirror's spiral.
const CompareScene kCompareScenes[] = {{"garden-start", 's', 20.0, 8.0},
                                       {"garden", 'g', 74.0, 6.0},
                                       {"garden-blur", 'b', 82.0, 7.0},
                                       {"island", 'i', 120.0, 20.0},
                                       {"mirror", 'm', 215.0, 20.0}};

double median(std::vector<double> values) {
    return percentile(std::move(values), 0.5);
}

struct BlockTime {
    double ms;     // median frame time
    double cpuMs;  // median CPU time of the process per frame
};

// One block's median frame time with the paths as given.
BlockTime timeBlock(const FastPaths& paths) {
    g_fastPaths = paths;
    timeFrame();
    std::vector<double> times, cpuTimes;
    for (int i = 0; i < kTimedFramesPerBlock; ++i) {
        const double cpuStart = processCpuMilliseconds();
        times.push_back(timeFrame());
        cpuTimes.push_back(processCpuMilliseconds() - cpuStart);
    }
    return {median(times), median(cpuTimes)};
}

bool wanted(const char* name, const std::vector<std::string>& only) {
    return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
}

// One switch the walk times against every path on: a path off, or all.
struct ComparedSwitch {
    const char* name;
    FastPaths without;
};

}  // namespace

std::vector<std::string> comparedPathNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kNamedFastPathCount; ++i) names.push_back(kNamedFastPaths[i].name);
    names.push_back(kPlainDrawingName);
    return names;
}

bool compareFastPaths(int width, int height, int rounds, const std::vector<std::string>& only,
                      std::vector<PathComparison>* out) {
    double initMs = 0.0;
    if (!startMeasuredShow(width, height, &initMs))
        return false;
    const FastPaths allOn = g_fastPaths;  // as start-up left them
    for (const CompareScene& scene : kCompareScenes) {
        std::vector<ComparedSwitch> paths;
        for (int i = 0; i < kNamedFastPathCount; ++i) {
            const NamedFastPath& path = kNamedFastPaths[i];
            if (std::string(path.scenes).find(scene.letter) != std::string::npos &&
                wanted(path.name, only) && allOn.*path.flag) {
                ComparedSwitch compared{path.name, allOn};
                compared.without.*path.flag = false;
                paths.push_back(compared);
            }
        }
        // How much faster the show is than its literal drawing, in every scene.
        if (wanted(kPlainDrawingName, only))
            paths.push_back({kPlainDrawingName, plainDrawing()});
        if (paths.empty())
            continue;
        g_fastPaths = allOn;
        setFixedStepSeconds(kShowStepSeconds);
        runShowUntil(scene.from);
        // However many rounds, the walk stays inside the scene's window: the
        // show moves on by a smaller step per frame.
        const int walkFrames =
            rounds * static_cast<int>(paths.size()) * 2 * (kTimedFramesPerBlock + 1);
        setFixedStepSeconds(std::min(kShowStepSeconds, scene.seconds / walkFrames));
        std::vector<std::vector<BlockTime>> on(paths.size()), off(paths.size());
        for (int round = 0; round < rounds; ++round) {
            for (size_t p = 0; p < paths.size(); ++p) {
                const FastPaths& without = paths[p].without;
                // Alternate which block of the pair comes first, so a drift
                // of the machine or the picture within a pair cancels.
                if (round % 2 == 0) {
                    on[p].push_back(timeBlock(allOn));
                    off[p].push_back(timeBlock(without));
                } else {
                    off[p].push_back(timeBlock(without));
                    on[p].push_back(timeBlock(allOn));
                }
            }
        }
        for (size_t p = 0; p < paths.size(); ++p) {
            std::vector<double> ratios, cpuRatios, onMs, offMs;
            for (size_t k = 0; k < on[p].size(); ++k) {
                ratios.push_back(off[p][k].ms / on[p][k].ms);
                cpuRatios.push_back(off[p][k].cpuMs / on[p][k].cpuMs);
                onMs.push_back(on[p][k].ms);
                offMs.push_back(off[p][k].ms);
            }
            PathComparison c;
            c.scene = scene.name;
            c.path = paths[p].name;
            c.pairs = static_cast<int>(ratios.size());
            c.onMs = median(onMs);
            c.offMs = median(offMs);
            c.ratio = median(ratios);
            c.cpuRatio = median(cpuRatios);
            c.ratioQ1 = percentile(ratios, 0.25);
            c.ratioQ3 = percentile(ratios, 0.75);
            c.ratioLow = *std::min_element(ratios.begin(), ratios.end());
            c.ratioHigh = *std::max_element(ratios.begin(), ratios.end());
            out->push_back(c);
        }
        std::fprintf(stderr, "fountain-bench: compared %zu paths in the %s\n", paths.size(),
                     scene.name);
    }
    g_fastPaths = allOn;
    setFixedStepSeconds(kShowStepSeconds);
    return true;
}

std::string comparisonTable(const std::vector<PathComparison>& comparisons) {
    std::ostringstream out;
    const bool anyPlain =
        std::any_of(comparisons.begin(), comparisons.end(),
                    [](const PathComparison& c) { return c.path == kPlainDrawingName; });
    if (anyPlain) {
        out << "scene        plain ms  today ms  plain/today  quartiles      cpu plain/today\n";
        for (const PathComparison& c : comparisons) {
            if (c.path != kPlainDrawingName)
                continue;
            char line[128];
            std::snprintf(line, sizeof line, "%-11s  %8.2f  %8.2f  %11.3f  %5.3f-%5.3f  %6.3f\n",
                          c.scene.c_str(), c.offMs, c.onMs, c.ratio, c.ratioQ1, c.ratioQ3,
                          c.cpuRatio);
            out << line;
        }
        out << "\n";
    }
    out << "scene        fast path                 on ms   off ms  off/on  quartiles      "
           "(lowest-highest)  gain     cpu off/on\n";
    for (const PathComparison& c : comparisons) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "%-11s  %-23s  %6.2f  %7.2f  %6.3f  %5.3f-%5.3f  (%5.3f-%5.3f)  %5.1f %%  "
                      "%6.3f\n",
                      c.scene.c_str(), c.path.c_str(), c.onMs, c.offMs, c.ratio, c.ratioQ1,
                      c.ratioQ3, c.ratioLow, c.ratioHigh, 100.0 * pathGain(c), c.cpuRatio);
        out << line;
    }
    return out.str();
}

nlohmann::ordered_json plainDrawingJson(const std::vector<PathComparison>& comparisons) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const PathComparison& c : comparisons) {
        if (c.path != kPlainDrawingName)
            continue;
        rows.push_back({{"scene", c.scene},
                        {"pairs", c.pairs},
                        {"plain_ms", roundedTo(c.offMs, 3)},
                        {"today_ms", roundedTo(c.onMs, 3)},
                        {"ratio", roundedTo(c.ratio, 4)},
                        {"ratio_q1", roundedTo(c.ratioQ1, 4)},
                        {"ratio_q3", roundedTo(c.ratioQ3, 4)},
                        {"cpu_ratio", roundedTo(c.cpuRatio, 4)}});
    }
    return rows;
}

nlohmann::ordered_json comparisonJson(const std::vector<PathComparison>& comparisons) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const PathComparison& c : comparisons) {
        rows.push_back({{"scene", c.scene},
                        {"path", c.path},
                        {"pairs", c.pairs},
                        {"on_ms", roundedTo(c.onMs, 3)},
                        {"off_ms", roundedTo(c.offMs, 3)},
                        {"ratio", roundedTo(c.ratio, 4)},
                        {"ratio_q1", roundedTo(c.ratioQ1, 4)},
                        {"ratio_q3", roundedTo(c.ratioQ3, 4)},
                        {"ratio_low", roundedTo(c.ratioLow, 4)},
                        {"ratio_high", roundedTo(c.ratioHigh, 4)},
                        {"gain", roundedTo(pathGain(c), 4)},
                        {"cpu_ratio", roundedTo(c.cpuRatio, 4)}});
    }
    return rows;
}

std::string encodeComparisons(const std::vector<PathComparison>& comparisons) {
    std::ostringstream out;
    out.precision(17);
    for (const PathComparison& c : comparisons) {
        out << c.scene << ' ' << c.path << ' ' << c.pairs << ' ' << c.onMs << ' ' << c.offMs << ' '
            << c.ratio << ' ' << c.ratioQ1 << ' ' << c.ratioQ3 << ' ' << c.ratioLow << ' '
            << c.ratioHigh << ' ' << c.cpuRatio << ' ';
    }
    return out.str();
}

bool decodeComparisons(const std::string& text, std::vector<PathComparison>* comparisons) {
    std::istringstream in(text);
    PathComparison c;
    while (in >> c.scene >> c.path >> c.pairs >> c.onMs >> c.offMs >> c.ratio >> c.ratioQ1 >>
           c.ratioQ3 >> c.ratioLow >> c.ratioHigh >> c.cpuRatio)
        comparisons->push_back(c);
    return !comparisons->empty();
}
