// fountain-datagen: writes the show's whole Data/ tree.
//
//   fountain-datagen DATA_DIR [--threads N] [--only TEXT] [--list]
//   fountain-datagen --help | --version
//
// Jobs run on N worker threads (default: the hardware's); each prints one
// progress line when done, and the total time comes last. --only runs the jobs
// whose name contains TEXT. The exit code is 1 when any job failed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/build_info.h"
#include "datagen/asset_jobs.h"

namespace {

// Builds a set of assets by running registered jobs on several threads. Command-line arguments are
// parsed into one options record, which main uses to answer help and version requests, filter the
// registered jobs by name, and then either list them or run them. The workers share one job list,
// an atomic index that deals out the jobs, and a lock that keeps the progress count and output in
// step. A job that throws a standard exception is reported and counted while the others carry on,
// and that count decides the exit status.
constexpr const char* kProgram = "fountain-datagen";

// The defaults carry meaning: threads at 0 lets main choose the number, and an empty only matches
// every job name.
struct Options {
    std::string dataDir;
    int threads = 0;
    std::string only;
    bool list = false;
    bool help = false;
    bool version = false;
};

constexpr const char* kUsage =
    "Usage: fountain-datagen DATA_DIR [OPTION]...\n"
    "Writes the whole Data/ tree that The Fountain reads into DATA_DIR: textures,\n"
    "sky boxes, models, the height map and the music, all made from code, the same\n"
    "bytes on every run. One line per asset tells when it is done; the total time\n"
    "comes last. The show finds the tree when DATA_DIR is Data in the folder it is\n"
    "started from, in the program's own folder, or in the installed data folder:\n"
    "share/fountain/Data beside the installed programs' bin folder (for\n"
    "/usr/bin/fountain, /usr/share/fountain/Data), where the installation puts the\n"
    "tree it was built with.\n"
    "\n"
    "      --threads N  worker threads (default: the machine's, at most 8)\n"
    "      --only TEXT  make only the assets whose name contains TEXT\n"
    "      --list       list the assets' names and exit\n"
    "  -h, --help       show this help and exit\n"
    "  -V, --version    show the version and the commit and exit\n"
    "\n"
    "Exit status: 0 when every asset was written, 1 when any failed, 2 for bad\n"
    "arguments.\n";

void printUsageError() {
    std::fprintf(stderr,
                 "usage: %s DATA_DIR [--threads N] [--only TEXT] [--list]\n"
                 "Try '%s --help' for more information.\n",
                 kProgram, kProgram);
}

// Returns false for arguments that cannot be used, which main turns into exit status 2. A second
// directory, an unknown option or an empty argument all end in the last branch.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last fails the i + 1 test and so falls through to
        // the rejection below.
        if (arg == "--threads" && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, so the check below rejects "abc" as well
            // as 0 and negatives.
            options.threads = std::atoi(argv[++i]);
            if (options.threads < 1)
                return false;
        } else if (arg == "--only" && i + 1 < argc) {
            options.only = argv[++i];
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
            // Help and version stop the parsing, so later arguments go unchecked and no directory
            // is needed.
            return true;
        } else if (arg == "--version" || arg == "-V") {
            options.version = true;
            return true;
        } else if (!arg.empty() && arg[0] != '-' && options.dataDir.empty()) {
            options.dataDir = arg;
        } else {
            return false;
        }
    }
    return options.list || !options.dataDir.empty();
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the jobs, heaviest first, on `threads` workers; returns the failures.
int runJobs(std::vector<AssetJob> jobs, const std::string& dataDir, int threads) {
    // Jobs of equal cost keep the order they came in. Starting the long ones first avoids one of
    // them running on alone at the end.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const AssetJob& a, const AssetJob& b) { return a.cost > b.cost; });
    std::atomic<size_t> next{0};
    std::atomic<int> failures{0};
    std::mutex printLock;
    size_t done = 0;
    const auto worker = [&] {
        // Each fetch-and-increment hands out a different index, so no job runs twice; a worker
        // stops at the first index past the end.
        for (size_t index = next++; index < jobs.size(); index = next++) {
            const AssetJob& job = jobs[index];
            const auto start = std::chrono::steady_clock::now();
            std::string error;
            // An exception that left a thread's function would terminate the whole program, so it
            // is turned into text here.
            try {
                job.run(dataDir);
            } catch (const std::exception& e) {
                error = e.what();
            }
            // Held until the end of the iteration: done is a plain integer, and its value must
            // match the order of the printed lines.
            std::lock_guard<std::mutex> hold(printLock);
            ++done;
            if (error.empty()) {
                std::printf("[%3zu/%zu] %-44s %6.2f s\n", done, jobs.size(), job.name.c_str(),
                            secondsSince(start));
            } else {
                ++failures;
                std::printf("[%3zu/%zu] %-44s FAILED: %s\n", done, jobs.size(), job.name.c_str(),
                            error.c_str());
            }
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) workers.emplace_back(worker);
    // The workers use this function's locals by reference, so all must finish before it returns.
    for (std::thread& thread : workers) thread.join();
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        printUsageError();
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(versionText(kProgram).c_str(), stdout);
        return 0;
    }
    std::vector<AssetJob> jobs;
    for (AssetJob& job : registeredAssetJobs()) {
        // Searching for an empty string succeeds at position 0, so without --only every job is
        // kept.
        if (job.name.find(options.only) != std::string::npos)
            jobs.push_back(std::move(job));
    }
    if (options.list) {
        for (const AssetJob& job : jobs) std::printf("%s\n", job.name.c_str());
        return 0;
    }
    int threads = options.threads;
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1, and 32
    // becomes 8.
    if (threads == 0)
        threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    // No more threads than jobs: 8 threads for 3 jobs become 3. With no jobs, one thread starts
    // and finds nothing to do.
    threads = std::min<int>(threads, int(std::max<size_t>(1, jobs.size())));

    const auto start = std::chrono::steady_clock::now();
    std::printf("Generating %zu assets into %s on %d threads\n", jobs.size(),
                options.dataDir.c_str(), threads);
    const int failures = runJobs(std::move(jobs), options.dataDir, threads);
    std::printf("Data generated in %.2f s%s\n", secondsSince(start),
                failures ? " with failures" : "");
    return failures ? 1 : 0;
}
