/*
 * Collects the facts that identify a benchmark run and returns them as JSON. noteBenchRun stores
 * the arguments and start time in s_run; benchRunJson reads them back and queries processor and
 * environment only then, so the note has to come first.
 */
#include "bench/bench_metadata.h"

#include <sched.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

#include "app/build_info.h"
#include "tools/capture/capture_options.h"

namespace {

struct BenchRun {
    std::vector<std::string> commandLine;
    std::time_t started = 0;
} s_run;

std::string utcDate(std::time_t time) {
    std::tm parts{};
    gmtime_r(&time, &parts);
    // The text takes 20 characters, such as 1970-01-01T00:00:00Z for time 0, so it fits with its
    // terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);) {
        // The first matching line answers for the whole machine.
        if (line.rfind("model name", 0) != 0)
            continue;
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            return line.substr(line.find_first_not_of(" \t", colon + 1));
    }
    return "unknown";
}

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the CPUs in this process's affinity mask, which can be fewer than are online; -1 when
    // the mask can't be read.
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
}

}  // namespace

void noteBenchRun(int argc, char** argv) {
    s_run.commandLine.assign(argv, argv + argc);
    s_run.started = std::time(nullptr);
}

nlohmann::ordered_json benchRunJson() {
    const char* threads = std::getenv("LP_NUM_THREADS");
    return {{"date", utcDate(s_run.started)},
            {"version", projectVersion()},
            {"commit", buildCommit()},
            {"build_type", buildType()},
            {"command_line", s_run.commandLine},
            {"cpu_model", cpuModel()},
            {"cpu_cores", sysconf(_SC_NPROCESSORS_ONLN)},
            {"cpu_cores_usable", usableCores()},
            {"lp_num_threads", threads != nullptr ? threads : "default"}};
}

std::string reportFileProblem(const std::string& path) {
    return checkOutputWritable(path);
}

double roundedTo(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    // For 12.3456 and 2 decimals, 1234.56 rounds to 1235 and gives 12.35.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}
