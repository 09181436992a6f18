// The benchmark's report: the readable table and the JSON file.
#pragma once

#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/bench_frames.h"

struct BenchReport {
    std::string renderer;  // GL_RENDERER of the measuring children
    std::string threads;   // LP_NUM_THREADS, or "default"
    std::vector<SizeResult> sizes;
    std::vector<StartupStep> startup;
    double datagenMs = -1.0;                  // < 0: not measured
    std::vector<PathComparison> comparisons;  // empty: not compared
};

std::string reportTable(const BenchReport& report);
std::string reportJson(const BenchReport& report);

// One size's result as a line of numbers (child to parent), and back.
std::string encodeSize(const SizeResult& size);
bool decodeSize(const std::string& text, SizeResult* size);
std::string encodeStartup(const std::vector<StartupStep>& steps);
bool decodeStartup(const std::string& text, std::vector<StartupStep>* steps);
