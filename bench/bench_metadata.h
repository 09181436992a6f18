// What bench.json records about its run, so that two reports can be told
// apart: when, on what machine, from which commit and with which command.
#pragma once

#include <string>

// Notes the command line and the time the run started. Called first in main.
void noteBenchRun(int argc, char** argv);

// The report's "run" member, indented for the top level and ending with
// ",\n": date (UTC), version, commit, build type, command line, CPU model,
// cores online and usable by this process, and LP_NUM_THREADS.
std::string benchRunJson();

// Empty when the report can be written at path (checked before anything is
// measured), else what is wrong.
std::string reportFileProblem(const std::string& path);

// Text as a JSON string, quotes included.
std::string jsonString(const std::string& text);
