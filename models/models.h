// 3DS models: the model type, the scene's models and their display lists.
#pragma once

#include "models/model_data.h"
#include "models/models_state.h"

// Loads the six garden models, places them and records g_lampLampList,
// g_gardenList and g_springList. Needs g_marbleTexture to exist.
void loadSceneModels();
// Loads and places the palm, the rock, the rock with grass and the statue.
void loadRemainingSceneModels();
// Records g_elfList, g_palmList and g_rockGrassList (after the terrain list).
void recordSceneModelLists();
// The island's ground: terrain, rock with grass and palm. Leaves lighting on
// and texturing off.
void drawLandscape();

// Puts the ten models back to their constructed state and the three list
// names to 0 (the lists themselves stay in the GL context). The show never
// calls it; tests that load the scene more than once do.
void resetSceneModels();
