// Program-wide state of the effects: the tests' check of the fast paths' GL
// errors.
#pragma once

extern bool g_checkFastPathErrors;  // tests only; see beginFastPathCheck
extern int g_fastPathErrors;        // errors found since start; tests read it
