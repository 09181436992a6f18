// Program-wide state of the island: what the v key shows and the shadow
// casters' edges, built at start-up and rebuilt by the silhouette count when a
// model no longer matches them.
#pragma once

#include "effects/shadow_volumes.h"

struct IslandShadows {
    bool showShadowVolumes = false;     // volumes drawn visibly; the v key
    ShadowCasterEdges palmShadowEdges;  // the palm's edges; built by initScene
    ShadowCasterEdges rockShadowEdges;  // the rock's edges; built by initScene
};
// The island's, made on first use (not before main).
IslandShadows& islandShadows();
