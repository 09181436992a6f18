// What a program says about its build: the project's version, the commit it
// was built from and the build type. The show and every tool share it.
#pragma once

#include <string>

// The project's version, e.g. "1.0.0".
const char* projectVersion();
// The commit the build was made from (12 hex digits, "-modified" when tracked
// files had changes), or "unknown" outside a git checkout.
const char* buildCommit();
// CMake's build type, e.g. "RelWithDebInfo".
const char* buildType();

// The text of --version for the named program: its name, the package and the
// version on the first line, the commit on the second.
std::string versionText(const char* program);
