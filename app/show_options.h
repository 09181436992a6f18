// The show's command line: it plays without options; --help and --version
// answer and end it before any window is opened.
#pragma once

// The text of --help.
const char* showUsage();

// Prints the help or the version when one of them is asked for and returns
// the exit code (0); returns -1 when the show should play. Other arguments
// are left to GLUT, as they always were.
int answerShowOptions(int argc, char** argv);
