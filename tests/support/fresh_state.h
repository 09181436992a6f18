// Every test of a GL test process starts where a process of its own would:
// ctest gives each test its own process, a run of the whole binary does not,
// and what one test leaves behind must not decide what the next one sees.
#pragma once

// Captures the GL state of the test window as createTestWindow leaves it,
// and from then on puts it, and the program's state, back before every test.
// Called once by the GL test main, after createTestWindow.
void startEveryTestFresh();

// Puts back what a fresh process has before its first test: the program's
// state (the script, the window's size, the models, the jets, the texture and
// list names, the fast paths, the clock and the notice recorder, the working
// directory and the C library's random generator) and the GL context's (every
// attribute group, the matrices, the bindings, cleared buffers, no pending
// error). The scene's textures are deleted; lists and the models' textures
// are only forgotten, since a deleted name comes back from glGen* and could
// alias one that is still held (a list keeps the texture names it binds, the
// mirror pass keeps the statue list's measure by its name).
void returnToFreshState();
