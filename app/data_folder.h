// Finding the Data/ folder. Every path the show opens is relative
// ("Data/Models/..."), so a program started elsewhere than beside its data
// changes to the folder that holds Data/ before it loads anything.
#pragma once

#include <string>
#include <vector>

// The installed data folder (the one that holds Data/), as installed and as
// a path relative to the installed programs' folder.
const char* installedDataFolder();
const char* installedDataFolderFromPrograms();

// The build folder these programs were built in: the one that holds the
// Data/ the build generates.
const char* buildFolder();

// The folders that may hold Data/ when the working directory does not, in the
// order they are tried: the program's own folder; the build folder, for a
// program in a folder below it (the tools of a build); then the installed
// data folder, reached from the program's folder and as installed (the same
// folder is listed once).
std::vector<std::string> dataFolderCandidates(const std::string& programFolder);

// Every folder that may hold Data/, in the order they are tried: the working
// folder, then the candidates of the program's folder; each one once.
std::vector<std::string> dataFolderSearchOrder(const std::string& workingFolder,
                                               const std::string& programFolder);

// The folder of the running program ("" when the system does not say) and
// the working folder ("." when it cannot be named).
std::string runningProgramFolder();
std::string workingFolder();

// The first of the folders that holds a Data/ folder, or "" when none does.
std::string firstFolderWithData(const std::vector<std::string>& folders);

// When the working directory has no Data/ folder, changes to the first
// candidate that has one. When there is none, prints one line on stderr that
// says where the program looked and how to make the data, and returns false.
bool enterDataFolder(const char* program);
