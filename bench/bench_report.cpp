/*
 * Turns a BenchReport into a table for reading and a JSON document, and carries single results
 * between processes as blank-separated text. Both report forms walk the sizes and their scenes and
 * derive frame rate, floor and ratio from the same unrounded measurements. The encode and decode
 * functions work in pairs: a field added, dropped or moved in one has to change in the other,
 * because the text holds no field names.
 */
#include "bench/bench_report.h"

#include <cstdio>
#include <sstream>

#include "bench/bench_metadata.h"

namespace {

// The pattern must hold exactly one conversion for a double; text beyond 63 characters is cut off.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Samples are counted in full screens, so 2.5 screens at 0.4 ms per full-screen quad give a floor
// of 1 ms.
double floorMs(const SizeResult& size, const SceneSample& scene) {
    return scene.samplesPerFrame * size.fillQuadMs;
}

}  // namespace

std::string reportTable(const BenchReport& r) {
    std::ostringstream out;
    out << "renderer: " << r.renderer << ", LP_NUM_THREADS " << r.threads << "\n\n";
    out << "size       scene        frames  median ms  p95 ms    fps   floor ms  ratio  "
           "main cpu ms  all cpu ms\n";
    for (const SizeResult& size : r.sizes) {
        for (const SceneSample& s : size.scenes) {
            char line[160];
            // A median of 4 ms over a floor of 1 ms prints 250.0 fps and ratio 4.0; a zero median
            // or floor prints 0.0 instead of dividing by it.
            const double floor = floorMs(size, s);
            std::snprintf(
                line, sizeof line,
                "%4dx%-4d  %-11s  %6d  %9.2f  %6.2f  %5.1f  %8.2f  %5.1f  %11.2f  %10.2f\n",
                size.width, size.height, s.scene.c_str(), s.frames, s.medianMs, s.p95Ms,
                s.medianMs > 0 ? 1000.0 / s.medianMs : 0.0, floor,
                floor > 0 ? s.medianMs / floor : 0.0, s.mainCpuMs, s.allCpuMs);
            out << line;
        }
        out << format("           full-screen textured quad %.3f ms", size.fillQuadMs)
            << format(", initScene %.0f ms\n", size.initSceneMs);
    }
    if (!r.startup.empty()) {
        out << "\nstart-up step                  ms\n";
        double total = 0.0;
        for (const StartupStep& step : r.startup) {
            char line[96];
            std::snprintf(line, sizeof line, "%-28s %7.1f\n", step.step.c_str(), step.ms);
            out << line;
            // Sums the unrounded times, so the total can differ in its last digit from the sum of
            // the printed rows.
            total += step.ms;
        }
        out << "all steps                   " << format(" %7.1f\n", total);
    }
    // Zero counts as measured and is printed; only a negative time drops the line.
    if (r.datagenMs >= 0)
        out << format("\ndata generation %.1f s\n", r.datagenMs / 1000.0);
    if (!r.comparisons.empty())
        out << "\n" << comparisonTable(r.comparisons);
    return out.str();
}

std::string reportJson(const BenchReport& r) {
    // Made an array explicitly, since a default json value is null and an empty list would then
    // not come out as [].
    nlohmann::ordered_json sizes = nlohmann::ordered_json::array();
    for (const SizeResult& size : r.sizes) {
        nlohmann::ordered_json scenes = nlohmann::ordered_json::array();
        for (const SceneSample& s : size.scenes) {
            const double floor = floorMs(size, s);
            // Rounding comes last: rate and ratio are computed from the full values, not from the
            // rounded ones stored beside them.
            scenes.push_back(
                {{"scene", s.scene},
                 {"from", roundedTo(s.from, 2)},
                 {"frames", s.frames},
                 {"median_ms", roundedTo(s.medianMs, 3)},
                 {"p95_ms", roundedTo(s.p95Ms, 3)},
                 {"main_cpu_ms", roundedTo(s.mainCpuMs, 3)},
                 {"all_cpu_ms", roundedTo(s.allCpuMs, 3)},
                 {"fps", roundedTo(s.medianMs > 0 ? 1000.0 / s.medianMs : 0.0, 2)},
                 {"screens_of_samples", roundedTo(s.samplesPerFrame, 3)},
                 {"floor_ms", roundedTo(floor, 3)},
                 {"ratio_to_floor", roundedTo(floor > 0 ? s.medianMs / floor : 0.0, 2)}});
        }
        sizes.push_back({{"width", size.width},
                         {"height", size.height},
                         {"init_scene_ms", roundedTo(size.initSceneMs, 3)},
                         {"fill_quad_ms", roundedTo(size.fillQuadMs, 4)},
                         {"scenes", scenes}});
    }
    nlohmann::ordered_json startup = nlohmann::ordered_json::array();
    for (const StartupStep& step : r.startup)
        startup.push_back({{"step", step.step}, {"ms", roundedTo(step.ms, 3)}});
    // The null keeps datagen_ms present when nothing was measured. Keys keep their insertion
    // order, so filling it in below does not move it.
    nlohmann::ordered_json report = {{"run", benchRunJson()},       {"renderer", r.renderer},
                                     {"lp_num_threads", r.threads}, {"sizes", sizes},
                                     {"startup", startup},          {"datagen_ms", nullptr}};
    if (r.datagenMs >= 0)
        report["datagen_ms"] = roundedTo(r.datagenMs, 1);
    // Without comparisons both keys are absent rather than null, so a reader of the JSON has to
    // test for them.
    if (!r.comparisons.empty()) {
        report["fast_paths"] = comparisonJson(r.comparisons);
        const nlohmann::ordered_json plain = plainDrawingJson(r.comparisons);
        if (!plain.empty())
            report["plain_drawing"] = plain;
    }
    // Bytes that are not UTF-8 (a renderer's name, an environment variable)
    // are replaced rather than ending the report.
    return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Writes four size values and the scene count, then eight fields per scene: two scenes make 5 + 16
// = 21 fields. Scene names must be non-empty and free of whitespace, or the reader would split
// them and shift the fields that follow.
std::string encodeSize(const SizeResult& s) {
    std::ostringstream out;
    // 17 significant digits bring a finite double back exactly; the stream's default of 6 would
    // lose digits.
    out.precision(17);
    out << s.width << ' ' << s.height << ' ' << s.initSceneMs << ' ' << s.fillQuadMs << ' '
        << s.scenes.size();
    for (const SceneSample& scene : s.scenes) {
        out << ' ' << scene.scene << ' ' << scene.from << ' ' << scene.frames << ' '
            << scene.medianMs << ' ' << scene.p95Ms << ' ' << scene.mainCpuMs << ' '
            << scene.allCpuMs << ' ' << scene.samplesPerFrame;
    }
    return out.str();
}

// Returns false when a field is missing or doesn't parse, and *s may then be partly filled. Scenes
// are appended, so pass a fresh SizeResult.
bool decodeSize(const std::string& text, SizeResult* s) {
    std::istringstream in(text);
    size_t count = 0;
    if (!(in >> s->width >> s->height >> s->initSceneMs >> s->fillQuadMs >> count))
        return false;
    for (size_t i = 0; i < count; ++i) {
        SceneSample scene;
        if (!(in >> scene.scene >> scene.from >> scene.frames >> scene.medianMs >> scene.p95Ms >>
              scene.mainCpuMs >> scene.allCpuMs >> scene.samplesPerFrame))
            return false;
        s->scenes.push_back(scene);
    }
    return true;
}

// Step names follow the same rule as scene names: one word each. No count is written; the reader
// goes on until the text ends.
std::string encodeStartup(const std::vector<StartupStep>& steps) {
    std::ostringstream out;
    out.precision(17);
    for (const StartupStep& step : steps) out << step.step << ' ' << step.ms << ' ';
    return out.str();
}

// Appends name and time pairs until one can't be read in full, which also ends the loop after the
// trailing blank. Pairs read before that point are kept.
bool decodeStartup(const std::string& text, std::vector<StartupStep>* steps) {
    std::istringstream in(text);
    StartupStep step;
    while (in >> step.step >> step.ms) steps->push_back(step);
    // Tests the whole vector, so it has to be empty on entry for false to mean that nothing was
    // decoded.
    return !steps->empty();
}
