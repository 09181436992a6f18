#include "platform/fast_paths.h"

FastPaths g_fastPaths;

FastPaths plainDrawing() {
    FastPaths plain;
    plain.gardenFlushes = false;
    plain.culledModelRuns = false;
    plain.confinedPoolReflections = false;
    plain.poolDepthKeeper = false;
    plain.poolSurfaceLists = false;
    plain.gardenSkyMark = false;
    plain.lowerPoolMarkDepth = false;
    plain.upperBasinMarkDepth = false;
    plain.blankFlashSkipped = false;
    plain.silhouetteShadows = false;
    plain.cubeMapFaceDrawing = false;
    plain.cubeMapMipmapSkip = false;
    return plain;
}
