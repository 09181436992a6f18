/*
 * Leaves the process in a folder that holds Data/, so that relative paths opened later resolve. A
 * working directory that already qualifies is kept; otherwise the program's own location yields a
 * candidate list, and the first candidate that passes the directory test becomes the working
 * directory. The filesystem queries report through error codes, so a failed lookup turns into
 * false or a fallback value rather than an exception.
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
    return fs::is_directory(folder / "Data", error);
}

// The folder of the running program, or "" when the system does not say.
std::string programFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

std::string currentFolder() {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    return error ? std::string(".") : here.string();
}

}  // namespace

const char* installedDataFolder() {
    return FOUNTAIN_INSTALL_DATA_FOLDER;
}

const char* installedDataFolderFromPrograms() {
    return FOUNTAIN_INSTALL_DATA_FROM_BINDIR;
}

std::vector<std::string> dataFolderCandidates(const std::string& programFolder) {
    std::vector<std::string> folders;
    // Normalising before the comparison lets two spellings of one folder match:
    // /opt/x/bin/../share becomes /opt/x/share. The comparison is purely textual, so symbolic
    // links are not resolved.
    const auto add = [&folders](const fs::path& folder) {
        const std::string text = folder.lexically_normal().string();
        for (const std::string& known : folders) {
            if (known == text)
                return;
        }
        folders.push_back(text);
    };
    // With an empty program folder, the joined path would be relative to the working directory
    // instead of the program.
    if (!programFolder.empty()) {
        add(programFolder);
        add(fs::path(programFolder) / installedDataFolderFromPrograms());
    }
    add(installedDataFolder());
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
    const std::vector<std::string> folders = dataFolderCandidates(programFolder());
    const std::string found = firstFolderWithData(folders);
    // A chdir that fails ends in the message below, just as an empty result does.
    if (!found.empty() && chdir(found.c_str()) == 0)
        return true;
    std::string looked = currentFolder();
    for (const std::string& folder : folders) looked += ", " + folder;
    std::fprintf(stderr,
                 "%s: no Data/ folder in %s; make one with 'fountain-datagen Data' in the "
                 "folder you start it from, or build the project, which makes it beside the "
                 "programs\n",
                 program, looked.c_str());
    return false;
}
