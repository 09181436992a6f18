/*
 * Lists the fast paths as member pointers, so that code can switch them by name or in a loop, as
 * plainDrawing does.
 */
#include "platform/fast_paths.h"

const NamedFastPath kNamedFastPaths[] = {
    {"cpuMotionBlur", &FastPaths::cpuMotionBlur, "b"},
    {"gardenFlushes", &FastPaths::gardenFlushes, "sgb"},
    {"confinedPoolReflections", &FastPaths::confinedPoolReflections, "sgb"},
    {"poolSurfaceLists", &FastPaths::poolSurfaceLists, "sgb"},
    {"gardenSkyMark", &FastPaths::gardenSkyMark, "sgb"},
    {"lowerPoolMarkDepth", &FastPaths::lowerPoolMarkDepth, "sgb"},
    {"upperBasinMarkDepth", &FastPaths::upperBasinMarkDepth, "sgb"},
    {"silhouetteShadows", &FastPaths::silhouetteShadows, "i"},
    {"cubeMapFaceDrawing", &FastPaths::cubeMapFaceDrawing, "m"},
    {"cubeMapMipmapSkip", &FastPaths::cubeMapMipmapSkip, "m"},
    {"worldSpaceCubeMaps", &FastPaths::worldSpaceCubeMaps, "m"},
};
const int kNamedFastPathCount = sizeof kNamedFastPaths / sizeof kNamedFastPaths[0];

FastPaths plainDrawing() {
    FastPaths plain;
    // A FastPaths starts with every path on, so a member without a table row would stay on here; a
    // new path needs its row too.
    for (int i = 0; i < kNamedFastPathCount; ++i) plain.*kNamedFastPaths[i].flag = false;
    return plain;
}
