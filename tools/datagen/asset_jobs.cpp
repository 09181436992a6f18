// Job registry and the small file helpers every job shares.
#include "datagen/asset_jobs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace {

// Function-local so that registrars in other files may run first.
std::vector<AssetJob>& jobTable() {
    static std::vector<AssetJob> jobs;
    return jobs;
}

}  // namespace

void registerAssetJob(AssetJob job) {
    jobTable().push_back(std::move(job));
}

std::vector<AssetJob> registeredAssetJobs() {
    // Sorts a copy, so the table keeps its registration order and callers may move jobs out of the
    // result.
    std::vector<AssetJob> jobs = jobTable();
    std::sort(jobs.begin(), jobs.end(),
              [](const AssetJob& a, const AssetJob& b) { return a.name < b.name; });
    return jobs;
}

AssetJobRegistrar::AssetJobRegistrar(void (*addJobs)()) {
    // The work happens in the constructor, so a file-static registrar adds its jobs before main()
    // begins.
    addJobs();
}

std::string prepareOutputPath(const std::string& dataDir, const std::string& relativePath) {
    const std::filesystem::path path = std::filesystem::path(dataDir) / relativePath;
    // Folders that already exist are no error; a failure throws.
    std::filesystem::create_directories(path.parent_path());
    return path.string();
}

void writeBinaryFile(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot create " + path);
    const size_t written = std::fwrite(data, 1, size, file);
    // Buffered bytes may first reach the disk in fclose(), so a full disk can show up here. It
    // runs after a short write too, which releases the file.
    const bool closed = std::fclose(file) == 0;
    if (written != size || !closed)
        throw std::runtime_error("cannot write " + path);
}
