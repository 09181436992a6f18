// The faster drawings the frame may use in place of the plain ones, each of
// which gives the same picture within the driver's own rounding. Every one
// is on by default in g_fastPaths (platform/platform_state.h); start-up
// turns off those the driver cannot carry (see checkFastPathNeeds), the
// benchmark's comparison mode and the tests switch them to compare each with
// the plain drawing. docs/performance.md gives what
// each one saves, where, and the test that compares it.
#pragma once

struct FastPaths {
    bool cpuMotionBlur = true;            // the blur accumulated on the CPU, not by glAccum
    bool gardenFlushes = true;            // the garden frame handed to the rasterizer in parts
    bool confinedPoolReflections = true;  // mirrored worlds scissored to their pool's box
    bool poolSurfaceLists = true;         // the pool surfaces replayed from display lists
    bool gardenSkyMark = true;            // the sky left out under the floor's opaque middle
    bool lowerPoolMarkDepth = true;       // the lower pool's depth cleared at its mark alone
    bool upperBasinMarkDepth = true;      // the upper basin's depth put back at its mark alone
    bool silhouetteShadows = true;        // the stencil count without sides that cancel
    bool cubeMapFaceDrawing = true;       // views drawn into the faces, each sky once
    bool cubeMapMipmapSkip = true;        // no mipmap rebuild while no mipmap is sampled
    bool worldSpaceCubeMaps = true;       // faces fixed to the world, their sky kept
};

// The plain drawing everywhere.
FastPaths plainDrawing();

// Each path by name, with the scenes it takes part in: s the garden's first
// half minute, g the garden with all jets, b the garden in slow motion under
// the blur, i the island, m the mirror.
struct NamedFastPath {
    const char* name;  // the member's name
    bool FastPaths::*flag;
    const char* scenes;
};
extern const NamedFastPath kNamedFastPaths[];
extern const int kNamedFastPathCount;
