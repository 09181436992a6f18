// What bench.json records about its run, so that two reports can be told
// apart: when, on what machine, from which commit and with which command.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

// Notes the command line and the time the run started. Called first in main.
void noteBenchRun(int argc, char** argv);

// The report's "run" member: date (UTC), version, commit, build type, command
// line, CPU model, cores online and usable by this process, and
// LP_NUM_THREADS.
nlohmann::ordered_json benchRunJson();

// Empty when the report can be written at path (checked before anything is
// measured), else what is wrong.
std::string reportFileProblem(const std::string& path);

// The value rounded to that many decimals: the report gives what the
// measurement can tell, not the last bits of a double.
double roundedTo(double value, int decimals);
