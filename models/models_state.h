// The scene's ten models and the display lists the scene-model loader records.
// Made on first use, loaded and placed once during start-up
// (models/scene_models.cpp), and only read afterwards; resetSceneModels puts
// them back to empty.
#pragma once

#include <GL/gl.h>

#include "models/model_data.h"
#include "models/model_runs.h"

struct SceneModels {
    SceneModel springModel;       // fountain; loadSceneModels
    SceneModel gardenDoorModel;   // garden gate; loadSceneModels
    SceneModel lampModel;         // gate lamp, drawn twice; loadSceneModels
    SceneModel lampLampModel;     // gate lamp glass, drawn twice; loadSceneModels
    SceneModel lampX5Model;       // five-lamp stand; loadSceneModels
    SceneModel lampX5LampsModel;  // its globes, drawn every garden frame; loadSceneModels
    SceneModel palmModel;         // palm, shadow caster; loadRemainingSceneModels
    SceneModel rockModel;         // rock, shadow caster only; loadRemainingSceneModels
    SceneModel rockGrassModel;    // rock with grass; loadRemainingSceneModels
    SceneModel elfModel;          // chrome statue; loadRemainingSceneModels
    GLuint springList = 0;        // list: fountain; loadSceneModels
    GLuint gardenList = 0;        // list: floor, lamps, stand, gate; loadSceneModels
    GLuint lampLampList = 0;      // list: both gate lamp glasses; loadSceneModels
    GLuint elfList = 0;           // list: the chrome statue; recordSceneModelLists
    GLuint palmList = 0;          // list: the palm; recordSceneModelLists
    GLuint rockGrassList = 0;     // list: the rock with grass; recordSceneModelLists
    ModelRuns springRuns;         // springList in runs of faces; loadSceneModels
};

// The program's models, made on first use (not before main).
SceneModels& sceneModels();
