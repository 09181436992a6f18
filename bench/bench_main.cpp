// fountain-bench: per-scene frame times at several window sizes, the time of
// each start-up step and, on request, of the data generator. Each size runs
// in a child process of its own (one GLUT window and one show per process);
// the parent gathers the results into a table on stdout and a JSON file.
#include <GL/gl.h>
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/build_info.h"
#include "app/data_folder.h"
#include "bench/bench_compare.h"
#include "bench/bench_frames.h"
#include "bench/bench_metadata.h"
#include "bench/bench_report.h"
#include "tools/capture/child_process.h"
#include "tools/capture/private_display.h"

namespace {

constexpr const char* kProgram = "fountain-bench";

// Parent and child parse into the same struct. A non-empty result is what makes main act as a
// measuring child; otherwise the run is the parent's.
struct BenchOptions {
    int frames = 120;
    // Each pair is measured in a child of its own. parseSizes replaces the whole list, so a given
    // --sizes never adds to these two.
    std::vector<std::pair<int, int>> sizes = {{800, 600}, {1024, 768}};
    std::string json = "bench.json";
    bool datagen = false;
    bool headless = false;
    bool compare = false;           // each fast path against the plain drawing
    std::vector<std::string> only;  // the paths compared; all when empty
    // compareFastPaths swaps the order within a pair on every other round, so an even number
    // balances the two orders: 16 gives 8 pairs starting with all paths on and 8 starting with one
    // off.
    int rounds = 16;
    // Tells sizes the user asked for from the defaults above, which --compare alone narrows to
    // one.
    bool sizesGiven = false;
    // Child modes.
    std::string measureSize;
    // Tested before measureStartupSteps, and that before measureSize, so the first mode set in
    // that order wins.
    std::string compareSize;
    bool measureStartupSteps = false;
    // The file the child writes for its parent.
    std::string result;
};

// The defaults are written out here as plain text (120 frames, 16 rounds, both sizes), so a change
// in BenchOptions has to be repeated here. The options that only the parent passes to its children
// are not listed.
const char* kUsage =
    "Usage: fountain-bench [OPTION]...\n"
    "Measures the show's frame times per scene and its start-up steps, and prints\n"
    "them as a table; the same numbers, with what the run was made on, go to a JSON\n"
    "report (bench.json in the working directory unless --json names another; a\n"
    "report already there is replaced). It reads the Data folder of the working\n"
    "directory, else the one beside the program, else the installed one.\n"
    "\n"
    "  -n, --frames=N       frames measured per scene (default 120)\n"
    "  -s, --sizes=WxH[,WxH...]  window sizes (default 800x600,1024x768)\n"
    "  -j, --json=FILE      the JSON report (default bench.json)\n"
    "      --datagen        also time the data generator (about a minute)\n"
    "      --headless       measure on a private Xvfb even when a display is set\n"
    "      --compare[=PATH,...]  also time each fast path on and off, in blocks of\n"
    "                       frames that alternate, at the first size\n"
    "                       (default 800x600); and the plain drawing, every path\n"
    "                       off (PATH plainDrawing), whose frame time over\n"
    "                       today's is how much faster the show draws than its\n"
    "                       literal drawing\n"
    "      --rounds=N       block pairs per path and scene with --compare\n"
    "                       (default 16)\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and the commit and exit\n"
    "\n"
    "The table's columns, per size and scene: the frames measured; the median and\n"
    "95th-percentile frame time in ms, with glFinish after each frame; frames per\n"
    "second at the median; floor ms, an estimate of the least time the frame's\n"
    "pixels take to fill (the samples that pass the depth and stencil tests, in\n"
    "screens, times the time of one full-screen textured quad), and ratio, the\n"
    "median over that floor; main cpu ms, the CPU time per frame of the drawing\n"
    "thread, and all cpu ms, of the whole process with the rasterizer's threads.\n"
    "Load from other work stretches the frame times far more than the CPU times.\n"
    "\n"
    "Exit status: 0 when the report was written, 1 when a measurement failed or\n"
    "the report could not be written, 2 for bad arguments or a report file that\n"
    "cannot be written (refused before anything is measured).\n";

// Replaces the list with the sizes in the text. False for an empty text, an empty item between
// commas or a side outside 64 to 8192; the list may then hold the sizes read so far, so callers
// must not use it.
bool parseSizes(const std::string& text, std::vector<std::pair<int, int>>* sizes) {
    sizes->clear();
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        int width = 0, height = 0;
        char x = 0, extra = 0;
        // Exactly three conversions mean a whole match: "800x600" fills width, x and height and
        // leaves nothing for the last %c. "800x600p" gives four and "800" only one, and both are
        // refused.
        if (std::sscanf(item.c_str(), "%d%c%d%c", &width, &x, &height, &extra) != 3 || x != 'x' ||
            width < 64 || height < 64 || width > 8192 || height > 8192)
            return false;
        sizes->push_back({width, height});
    }
    return !sizes->empty();
}

std::string joinedPathNames() {
    std::string names;
    for (const std::string& name : comparedPathNames()) names += (names.empty() ? "" : ", ") + name;
    return names;
}

// Adds to the list instead of clearing it, so repeated --compare options accumulate. Names must
// match exactly, with no space around the commas.
bool parsePathNames(const std::string& text, std::vector<std::string>* names) {
    const std::vector<std::string> known = comparedPathNames();
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        if (std::find(known.begin(), known.end(), item) == known.end())
            return false;
        names->push_back(item);
    }
    return !names->empty();
}

// Never returns, so parseOptions can call it in a switch case and rely on valid values after it.
[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                 message.c_str(), kProgram);
    std::exit(2);
}

BenchOptions parseOptions(int argc, char** argv) {
    // Codes for options without a short letter start at 1000, above any character code, so none
    // can be mistaken for 'n', 's' or another letter in the switch.
    enum {
        kDatagen = 1000,
        kHeadless,
        kCompare,
        kRounds,
        kMeasureSize,
        kMeasureStartup,
        kMeasureCompare,
        kResult
    };
    // With a null flag, getopt_long returns the last field as the code. The row of nulls ends the
    // table and has to stay last. An optional argument is taken only when attached: "--compare=a"
    // has a value, while in "--compare a" the "a" is a stray argument.
    const option longOptions[] = {
        {"frames", required_argument, nullptr, 'n'},
        {"sizes", required_argument, nullptr, 's'},
        {"json", required_argument, nullptr, 'j'},
        {"datagen", no_argument, nullptr, kDatagen},
        {"headless", no_argument, nullptr, kHeadless},
        {"compare", optional_argument, nullptr, kCompare},
        {"rounds", required_argument, nullptr, kRounds},
        {"measure-compare", required_argument, nullptr, kMeasureCompare},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {"measure-size", required_argument, nullptr, kMeasureSize},
        {"measure-startup", no_argument, nullptr, kMeasureStartup},
        {"result", required_argument, nullptr, kResult},
        {nullptr, 0, nullptr, 0},
    };
    BenchOptions o;
    // Silences getopt's own messages, as usageError prints them. The leading ':' in the option
    // string below makes a missing value come back as ':' instead of '?', so the two mistakes get
    // different messages.
    opterr = 0;
    int code = 0;
    while ((code = getopt_long(argc, argv, ":n:s:j:hV", longOptions, nullptr)) != -1) {
        switch (code) {
            case 'n': {
                char* end = nullptr;
                const long frames = std::strtol(optarg, &end, 10);
                // The test on end refuses trailing text such as "12x". An empty value parses as 0
                // and falls below the range, and a number too large for a long is clamped by
                // strtol and lands above it. The upper bound also keeps the cast to int exact.
                if (*end != '\0' || frames < 1 || frames > 100000)
                    usageError(std::string("--frames wants a whole number from 1, not '") + optarg +
                               "'");
                o.frames = static_cast<int>(frames);
                break;
            }
            case 's':
                if (!parseSizes(optarg, &o.sizes))
                    usageError(std::string("--sizes wants WxH[,WxH...], not '") + optarg + "'");
                o.sizesGiven = true;
                break;
            case kCompare:
                o.compare = true;
                // Without a value optarg is null and the list stays empty, which the comparison
                // takes as every path.
                if (optarg != nullptr && !parsePathNames(optarg, &o.only))
                    usageError(std::string("--compare wants fast path names from: ") +
                               joinedPathNames());
                break;
            case kRounds: {
                char* end = nullptr;
                const long rounds = std::strtol(optarg, &end, 10);
                if (*end != '\0' || rounds < 1 || rounds > 1000)
                    usageError(std::string("--rounds wants a whole number from 1, not '") + optarg +
                               "'");
                o.rounds = static_cast<int>(rounds);
                break;
            }
            case kMeasureCompare:
                o.compareSize = optarg;
                break;
            case 'j':
                o.json = optarg;
                break;
            case kDatagen:
                o.datagen = true;
                break;
            case kHeadless:
                o.headless = true;
                break;
            case kMeasureSize:
                o.measureSize = optarg;
                break;
            case kMeasureStartup:
                o.measureStartupSteps = true;
                break;
            case kResult:
                o.result = optarg;
                break;
            case 'h':
                std::fputs(kUsage, stdout);
                std::exit(0);
            case 'V':
                std::fputs(versionText(kProgram).c_str(), stdout);
                std::exit(0);
            case ':':
                usageError(std::string("option '") + argv[optind - 1] + "' needs a value");
            default:
                usageError(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    // GNU getopt_long moves arguments that are not options to the end, so whatever is left from
    // optind on was not understood.
    if (optind < argc)
        usageError(std::string("unexpected argument '") + argv[optind] + "'");
    // Decided after the loop so that the order of the options does not matter: "--compare
    // --sizes=1024x768" keeps 1024x768 just as the reverse order does.
    if (o.compare && !o.sizesGiven)
        o.sizes = {{800, 600}};
    return o;
}

// Needs a current GL context, so the child asks only after its measurement has opened the window.
// Without a context glGetString gives null, which becomes "unknown".
std::string renderer() {
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name != nullptr ? name : "unknown";
}

// Serves both the child's result file and the parent's JSON report. A path that cannot be opened
// leaves the stream failed, and the test at the end returns false.
bool writeResult(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

// Measures in this process and writes two lines: the renderer, then all results encoded on one
// line. The parent takes them by position, so an encoding must contain no line break. Returns the
// exit status: 2 for a size that does not parse, 1 for a failed measurement or write.
int runMeasuringChild(const BenchOptions& o) {
    std::string text;
    if (!o.compareSize.empty()) {
        std::vector<std::pair<int, int>> size;
        if (!parseSizes(o.compareSize, &size))
            return 2;
        std::vector<PathComparison> comparisons;
        if (!compareFastPaths(size[0].first, size[0].second, o.rounds, o.only, &comparisons))
            return 1;
        text = renderer() + "\n" + encodeComparisons(comparisons) + "\n";
    } else if (o.measureStartupSteps) {
        std::vector<StartupStep> steps;
        if (!measureStartup(&steps))
            return 1;
        text = renderer() + "\n" + encodeStartup(steps) + "\n";
    } else {
        std::vector<std::pair<int, int>> size;
        if (!parseSizes(o.measureSize, &size))
            return 2;
        SizeResult result;
        if (!measureFrames(size[0].first, size[0].second, o.frames, &result))
            return 1;
        text = renderer() + "\n" + encodeSize(result) + "\n";
    }
    // The show's exit handler runs after this; the result is safe by then.
    return writeResult(o.result, text) ? 0 : 1;
}

// Runs this program again in a child mode; its two result lines, or empty.
std::vector<std::string> runChild(const std::vector<std::string>& arguments,
                                  const std::string& file) {
    // The results travel through a file, not a pipe, and the call blocks until the child has
    // ended, so measurements started here never overlap.
    ChildCommand command;
    // The running program itself, even when a rebuild has replaced its file.
    command.program = "/proc/self/exe";
    command.arguments = arguments;
    // Does two jobs: it names the file and, by being there at all, sends the child's main into
    // runMeasuringChild.
    command.arguments.push_back("--result=" + file);
    // The show's own lines ("Loading Texture...") would break up the table.
    command.fds = {{0, 0}, {2, 2}};
    command.quietStdout = true;
    std::string error;
    const pid_t pid = startChild(command, &error);
    if (pid < 0) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        return {};
    }
    // A child that failed gives an empty list without its file being read, so a partial result is
    // never decoded.
    if (waitChild(pid) != 0)
        return {};
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // main gives every child the same file name, so a result is removed once read.
    std::remove(file.c_str());
    return lines;
}

// The generator installed beside this program, else the one of its build.
std::string dataGenerator() {
    std::error_code error;
    const std::filesystem::path beside =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "fountain-datagen";
    // If the link could not be read, the path would be just "fountain-datagen" relative to the
    // working directory; testing error first keeps that from being used.
    return !error && access(beside.c_str(), X_OK) == 0 ? beside.string() : FOUNTAIN_DATAGEN_BIN;
}

// Wall time of one full generator run, its process start included, or -1 when it could not start
// or failed.
double timeDataGenerator() {
    // The process id keeps benchmarks running at the same time out of each other's folders.
    const std::string folder = std::filesystem::temp_directory_path().string() +
                               "/fountain-bench-data-" + std::to_string(getpid());
    ChildCommand command;
    command.program = dataGenerator();
    command.arguments = {folder};
    command.fds = {{0, 0}, {2, 2}};
    command.quietStdout = true;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = startChild(command, &error);
    // A failed start is folded into the status, so one test below handles both failures.
    const int status = pid < 0 ? -1 : waitChild(pid);
    // Taken before the folder is removed, so the deletion is not counted.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, which would otherwise
    // lose the measurements made so far.
    std::filesystem::remove_all(folder, ignored);
    if (status != 0) {
        std::fprintf(stderr, "%s: the data generator failed%s%s\n", kProgram,
                     error.empty() ? "" : ": ", error.c_str());
        return -1.0;
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before parseOptions, as getopt_long may reorder argv.
    noteBenchRun(argc, argv);
    BenchOptions o = parseOptions(argc, argv);
    // The child leaves here, before the report check, the data folder and the display, which are
    // the parent's to set up.
    if (!o.result.empty())
        return runMeasuringChild(o);

    // Where the user started it, whatever folder the data turns out to be in.
    std::error_code ignored;
    o.json = std::filesystem::absolute(o.json, ignored).string();
    const std::string reportProblem = reportFileProblem(o.json);
    if (!reportProblem.empty()) {
        std::fprintf(stderr, "%s: %s\n", kProgram, reportProblem.c_str());
        return 2;
    }
    if (!enterDataFolder(kProgram))
        return 1;
    std::fprintf(stderr, "%s: the report goes to %s%s\n", kProgram, o.json.c_str(),
                 std::filesystem::exists(o.json, ignored) ? ", replacing the one there" : "");
    int width = 800, height = 600;
    // Width and height are maximised separately, as one display has to hold every window: 1024x600
    // and 800x768 together need 1024x768. The result is never below 800x600.
    for (const auto& [w, h] : o.sizes) width = std::max(width, w), height = std::max(height, h);
    // Declared outside the if so that it lives until main ends and covers every child, not just
    // the block that starts it.
    PrivateDisplay display;
    if (o.headless || !currentDisplayHolds(width, height)) {
        std::string error;
        if (!display.start(width, height, &error)) {
            std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s: measuring on a private Xvfb (display %s)\n", kProgram,
                     display.name().c_str());
    }
    // Selects SDL's dummy audio driver, which needs no sound device, and replaces any value
    // already set. It has to be in place before the first child starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    BenchReport report;
    // The thread count that llvmpipe reads from the environment, only recorded here so that
    // reports can be compared.
    const char* threads = std::getenv("LP_NUM_THREADS");
    report.threads = threads != nullptr ? threads : "default";
    // One name is enough for all children because they run one after another; the process id
    // separates it from other benchmarks.
    const std::string scratch = std::filesystem::temp_directory_path().string() +
                                "/fountain-bench-" + std::to_string(getpid()) + ".txt";
    for (const auto& [w, h] : o.sizes) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        std::fprintf(stderr, "%s: %s, %d frames per scene\n", kProgram, size.c_str(), o.frames);
        // The frame count is passed on because the child parses its own options and would
        // otherwise measure the default 120.
        const std::vector<std::string> lines =
            runChild({"--measure-size=" + size, "--frames=" + std::to_string(o.frames)}, scratch);
        SizeResult result;
        // Also catches a child that failed, for which runChild returns no lines. One failed size
        // ends the run without a report.
        if (lines.size() < 2 || !decodeSize(lines[1], &result)) {
            std::fprintf(stderr, "%s: the measurement at %s failed\n", kProgram, size.c_str());
            return 1;
        }
        report.renderer = lines[0];
        report.sizes.push_back(result);
    }
    std::fprintf(stderr, "%s: start-up steps\n", kProgram);
    // Takes no size: measureStartup opens the show's own window size.
    const std::vector<std::string> startup = runChild({"--measure-startup"}, scratch);
    if (startup.size() < 2 || !decodeStartup(startup[1], &report.startup)) {
        std::fprintf(stderr, "%s: the start-up measurement failed\n", kProgram);
        return 1;
    }
    if (o.compare) {
        // Only the first size is compared. It exists because the defaults are not empty and
        // parseSizes refuses an empty list.
        const std::string size =
            std::to_string(o.sizes[0].first) + "x" + std::to_string(o.sizes[0].second);
        std::fprintf(stderr, "%s: fast paths on and off at %s, %d rounds\n", kProgram, size.c_str(),
                     o.rounds);
        std::vector<std::string> arguments = {"--measure-compare=" + size,
                                              "--rounds=" + std::to_string(o.rounds)};
        // The child reads the chosen names through the same --compare option as the user's. That
        // sets its compare flag too, but main has already branched on --result, so the child
        // starts no comparison run of its own.
        if (!o.only.empty()) {
            std::string names;
            // Joined by a bare comma, unlike joinedPathNames: parsePathNames would refuse a name
            // with a space before it.
            for (const std::string& name : o.only) names += (names.empty() ? "" : ",") + name;
            arguments.push_back("--compare=" + names);
        }
        const std::vector<std::string> lines = runChild(arguments, scratch);
        // A comparison without a single row, as when every chosen path was already off at
        // start-up, decodes to false and counts as failed.
        if (lines.size() < 2 || !decodeComparisons(lines[1], &report.comparisons)) {
            std::fprintf(stderr, "%s: the comparison failed\n", kProgram);
            return 1;
        }
    }
    if (o.datagen) {
        std::fprintf(stderr, "%s: data generator\n", kProgram);
        // A failure here does not end the run: -1 goes into the report and the other results are
        // still written.
        report.datagenMs = timeDataGenerator();
    }
    // Printed before the file is written, so the numbers can be read even when the JSON report
    // fails.
    std::fputs(reportTable(report).c_str(), stdout);
    if (!writeResult(o.json, reportJson(report))) {
        std::fprintf(stderr, "%s: cannot write %s\n", kProgram, o.json.c_str());
        return 1;
    }
    std::fprintf(stderr, "%s: wrote %s\n", kProgram, o.json.c_str());
    return 0;
}
