// The show's command line: --help and --version answer and end it before any
// window is opened; --window keeps the display as it is. GLUT's own X options
// are let through for glutInit to take; anything else is refused.
#pragma once

// The text of --help.
const char* showUsage();

struct ShowOptions {
    bool window = false;  // play in the window even where game mode is possible
};

// Prints the help or the version when one of them is asked for and returns
// the exit code (0); refuses an argument that neither the show nor GLUT knows
// with one line on stderr and returns 2; returns -1 when the show should play,
// with `options` filled in. The arguments are read in order: the first one
// that answers or is refused decides.
int answerShowOptions(int argc, char** argv, ShowOptions* options);
