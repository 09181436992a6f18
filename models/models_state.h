// The scene's ten models and the display lists the scene-model loader records.
// Models are constructed empty before main runs, loaded and placed once during
// start-up (models/scene_models.cpp), and only read afterwards.
#pragma once

#include <GL/gl.h>

#include "models/model_data.h"
#include "models/model_runs.h"

extern SceneModel g_springModel;       // fountain; loadSceneModels
extern SceneModel g_gardenDoorModel;   // garden gate; loadSceneModels
extern SceneModel g_lampModel;         // gate lamp, drawn twice; loadSceneModels
extern SceneModel g_lampLampModel;     // gate lamp glass, drawn twice; loadSceneModels
extern SceneModel g_lampX5Model;       // five-lamp stand; loadSceneModels
extern SceneModel g_lampX5LampsModel;  // its globes, drawn every garden frame; loadSceneModels
extern SceneModel g_palmModel;         // palm, shadow caster; loadRemainingSceneModels
extern SceneModel g_rockModel;         // rock, shadow caster only; loadRemainingSceneModels
extern SceneModel g_rockGrassModel;    // rock with grass; loadRemainingSceneModels
extern SceneModel g_elfModel;          // chrome statue; loadRemainingSceneModels
extern GLuint g_springList;            // list: fountain; loadSceneModels
extern GLuint g_gardenList;            // list: floor, lamps, stand, gate; loadSceneModels
extern GLuint g_lampLampList;          // list: both gate lamp glasses; loadSceneModels
extern GLuint g_elfList;               // list: the chrome statue; recordSceneModelLists
extern GLuint g_palmList;              // list: the palm; recordSceneModelLists
extern GLuint g_rockGrassList;         // list: the rock with grass; recordSceneModelLists
extern ModelRuns g_springRuns;         // g_springList in runs of faces; loadSceneModels
