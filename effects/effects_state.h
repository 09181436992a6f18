// Program-wide state of the effects: the shadow casters' edges, built at
// start-up and rebuilt by the silhouette count when a model no longer
// matches them, and the tests' check of the fast paths' GL errors.
#pragma once

#include "effects/shadow_volumes.h"

extern ShadowCasterEdges g_palmShadowEdges;  // g_palmModel's edges; built by initScene
extern ShadowCasterEdges g_rockShadowEdges;  // g_rockModel's edges; built by initScene

extern bool g_checkFastPathErrors;  // tests only; see beginFastPathCheck
extern int g_fastPathErrors;        // errors found since start; tests read it
