// The generator's job registry. Each asset (or small group of files written
// together) is one job; jobs run on worker threads in any order, so a job
// must depend only on its own fixed seeds, never on another job, the clock or
// the thread it runs on.
//
// A source file adds its jobs with a file-static registrar:
//
//   static AssetJobRegistrar registrar([] {
//       registerAssetJob({"Textures/bark.jpg", 1.0, [](const std::string& dataDir) { ... }});
//   });
#pragma once

#include <functional>
#include <string>
#include <vector>

struct AssetJob {
    std::string name;  // progress label, normally the path under Data/
    double cost;       // rough relative run time; the heaviest jobs start first
    std::function<void(const std::string& dataDir)> run;  // throws std::runtime_error on failure
};

// Adds a job; called from registrars during static initialisation.
void registerAssetJob(AssetJob job);

// Every registered job, sorted by name (the order of the progress lines is
// still that of completion).
std::vector<AssetJob> registeredAssetJobs();

struct AssetJobRegistrar {
    explicit AssetJobRegistrar(void (*addJobs)());
};

// Joins the Data/ directory and a relative path, creating the parent folders.
std::string prepareOutputPath(const std::string& dataDir, const std::string& relativePath);

// Writes bytes to a file; throws std::runtime_error when that fails.
void writeBinaryFile(const std::string& path, const void* data, size_t size);
