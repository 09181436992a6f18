/*
 * Moves the process into a folder that holds Data/. The working folder is tested first; failing
 * that, an ordered list is built from it, the running program's folder and paths fixed at compile
 * time, and the first entry with a Data directory wins. Folders are compared as text, without
 * resolving links, and the process's working directory is the only state changed.
 */
#include "app/data_folder.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool holdsData(const fs::path& folder) {
    std::error_code error;
    // With the error code, a missing or unreadable folder counts as having no data instead of
    // throwing.
    return fs::is_directory(folder / "Data", error);
}

// The folder as written in one way: "a/./b/" is "a/b".
fs::path plainFolder(const std::string& folder) {
    fs::path path = fs::path(folder).lexically_normal();
    // Normalizing keeps a trailing slash as an empty last name, so "a/b/" would differ from "a/b";
    // the root has no relative part and stays as it is.
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return path;
}

// Whether folder is inside parent (or is it), written out in full.
bool isBelow(const std::string& folder, const std::string& parent) {
    const fs::path inner = plainFolder(folder);
    const fs::path outer = plainFolder(parent);
    if (!inner.is_absolute() || !outer.is_absolute())
        return false;
    // Compares whole names, not characters: "/w/build2" is not below "/w/build", while
    // "/w/build/tools" is.
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

}  // namespace

const char* buildFolder() {
    return FOUNTAIN_BUILD_FOLDER;
}

std::string runningProgramFolder() {
    std::error_code error;
    // The link gives the executable's real path, so starting through a symlink or PATH still finds
    // the folder beside the program.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

std::string workingFolder() {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    return error ? std::string(".") : here.string();
}

const char* installedDataFolder() {
    return FOUNTAIN_INSTALL_DATA_FOLDER;
}

const char* installedDataFolderFromPrograms() {
    return FOUNTAIN_INSTALL_DATA_FROM_BINDIR;
}

std::vector<std::string> dataFolderCandidates(const std::string& programFolder) {
    std::vector<std::string> folders;
    const auto add = [&folders](const fs::path& folder) {
        const std::string text = folder.lexically_normal().string();
        // The first mention keeps its place, so a repeated folder never changes the order.
        for (const std::string& known : folders) {
            if (known == text)
                return;
        }
        folders.push_back(text);
    };
    if (!programFolder.empty()) {
        add(programFolder);
        if (isBelow(programFolder, buildFolder()))
            add(buildFolder());
        add(fs::path(programFolder) / installedDataFolderFromPrograms());
    }
    add(installedDataFolder());
    return folders;
}

std::vector<std::string> dataFolderSearchOrder(const std::string& workingFolder,
                                               const std::string& programFolder) {
    std::vector<std::string> folders = {workingFolder};
    for (const std::string& folder : dataFolderCandidates(programFolder)) {
        // Both sides lose any trailing slash first, so the working folder is not listed twice.
        if (plainFolder(folder) != plainFolder(workingFolder))
            folders.push_back(folder);
    }
    return folders;
}

std::string firstFolderWithData(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        if (holdsData(folder))
            return folder;
    }
    return "";
}

bool enterDataFolder(const char* program) {
    if (holdsData("."))
        return true;
    const std::vector<std::string> folders =
        dataFolderSearchOrder(workingFolder(), runningProgramFolder());
    const std::string found = firstFolderWithData(folders);
    // A folder that has data but cannot be entered ends in the message too.
    if (!found.empty() && chdir(found.c_str()) == 0)
        return true;
    std::string looked;
    for (const std::string& folder : folders) looked += (looked.empty() ? "" : ", ") + folder;
    std::fprintf(stderr,
                 "%s: no Data/ folder in %s; make one with 'fountain-datagen Data' in the "
                 "folder you start it from, or build the project, which makes it beside the "
                 "programs\n",
                 program, looked.c_str());
    return false;
}
