// Program-wide state of the effects: the tests' check of the fast paths' GL
// errors.
#pragma once

struct FastPathCheck {
    bool enabled = false;  // tests only; see beginFastPathCheck
    int errors = 0;        // errors found since start; tests read it
};
extern FastPathCheck g_fastPathCheck;
