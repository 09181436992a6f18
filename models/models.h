// 3DS models: the model type, the scene's models and their display lists.
#pragma once

#include <string>
#include <vector>

#include "models/model_data.h"
#include "models/model_manifest.h"
#include "models/models_state.h"

// The file under Data/Textures/ that a material's texture name stands for:
// the name as stored; else the name without its directory part (after the
// last / or \); else a file of that name in any letter case; else the same
// stem with .tga, .png, .jpg, .jpeg or .bmp, in that order, in any letter
// case. The path of the first one that exists, empty when none does. With
// other texture folders set, each folder is searched by all these rules
// before the next.
std::string findTextureFile(const std::string& storedName);

// Gives a model the scale, turn and position of its manifest entry.
void placeSceneModel(SceneModel& model, model_manifest::ModelId id);

// The folders findTextureFile searches, in order; the show's is Data/Textures/
// alone. A tool that reads models from elsewhere sets its own (each given a
// trailing '/', "" standing for the working folder, each listed once; none
// puts Data/Textures/ back).
void setTextureFolders(const std::vector<std::string>& folders);
const std::vector<std::string>& textureFolders();
// The folders as one line, for messages: "Data/Textures/" for the show.
std::string textureFoldersText();

// Loads the six garden models, places them and records sceneModels().lampLampList,
// sceneModels().gardenList and sceneModels().springList. Needs g_textures.marbleTexture to exist.
void loadSceneModels();
// Loads and places the palm, the rock, the rock with grass and the statue.
void loadRemainingSceneModels();
// Records sceneModels().elfList, sceneModels().palmList and sceneModels().rockGrassList (after the
// terrain list).
void recordSceneModelLists();

// Puts the ten models back to their constructed state and the three list
// names to 0 (the lists themselves stay in the GL context). The show never
// calls it; tests that load the scene more than once do.
void resetSceneModels();
