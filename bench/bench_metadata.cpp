/*
 * Gathers the facts that identify a benchmark run and writes them as JSON, with the string
 * escaping that needs. noteBenchRun keeps the arguments and start time in s_run, and benchRunJson
 * reads them back later, while it looks up the processor, core counts and environment only when
 * called. Without the earlier call the date comes out as 1970 and the command line as an empty
 * array.
 */
#include "bench/bench_metadata.h"

#include <sched.h>
#include <unistd.h>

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
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Takes the first "model name" line, so one entry stands for the whole machine. If the file can't
// be opened the loop never runs and the result is "unknown".
std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("model name", 0) != 0)
            continue;
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            return line.substr(line.find_first_not_of(" \t", colon + 1));
    }
    return "unknown";
}

// Counts the CPUs in this process's affinity mask, which can be fewer than those online; -1 means
// the mask could not be read.
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
}

}  // namespace

void noteBenchRun(int argc, char** argv) {
    s_run.commandLine.assign(argv, argv + argc);
    s_run.started = std::time(nullptr);
}

std::string benchRunJson() {
    std::string commandLine;
    for (const std::string& word : s_run.commandLine)
        commandLine += (commandLine.empty() ? "" : ", ") + jsonString(word);
    const char* threads = std::getenv("LP_NUM_THREADS");
    return "  \"run\": {\"date\": " + jsonString(utcDate(s_run.started)) +
           ", \"version\": " + jsonString(projectVersion()) +
           ", \"commit\": " + jsonString(buildCommit()) +
           ", \"build_type\": " + jsonString(buildType()) + ",\n          \"command_line\": [" +
           commandLine + "],\n          \"cpu_model\": " + jsonString(cpuModel()) +
           ", \"cpu_cores\": " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) +
           ", \"cpu_cores_usable\": " + std::to_string(usableCores()) +
           ", \"lp_num_threads\": " + jsonString(threads != nullptr ? threads : "default") + "},\n";
}

std::string reportFileProblem(const std::string& path) {
    return checkOutputWritable(path);
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
