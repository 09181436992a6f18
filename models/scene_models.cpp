// The scene's ten models, loaded and placed by their manifest, and the
// display lists most of them are drawn through. Everything here runs once
// during start-up.
//
// NOTE: a display list keeps the vertices as they were sent, so moving a
// model between two draws inside one list records two copies of it.
#include <GL/gl.h>

#include <string>

#include "models/models.h"
#include "models/models_state.h"
#include "world/ground_and_pools.h"
#include "world/world_state.h"

namespace {

using model_manifest::ModelId;

Vector3 toVector3(const model_manifest::Point& p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Loads a model from its manifest file, then gives it its manifest placement
// (a placement set before the load would be the same; the order follows the
// start-up sequence).
void loadPlaced(SceneModel& model, ModelId id) {
    model.load((std::string("Data/Models/") + model_manifest::entry(id).fileName).c_str());
    placeSceneModel(model, id);
}

void drawInOwnMatrix(SceneModel& model) {
    glPushMatrix();
    model.draw();
    glPopMatrix();
}

// The reflections see only part of the fountain; runs of this many faces let
// them leave out the rest.
constexpr int kFountainFacesPerRun = 256;
// The garden's models are often out of view whole, or in part.

void recordLampGlass() {
    sceneModels().lampLampModel.draw();
    sceneModels().lampLampModel.position = toVector3(model_manifest::kSecondGateLampFoot);
    sceneModels().lampLampModel.draw();
}

void recordFloor() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawGroundPlane(kGardenFloorHalfSize, kGardenFloorBorder, g_textures.marbleTexture, 10.0f,
                    2.0f);
    glDisable(GL_BLEND);
}

void recordGarden() {
    recordFloor();
    sceneModels().lampModel.draw();
    sceneModels().lampModel.position = toVector3(model_manifest::kSecondGateLampFoot);
    sceneModels().lampModel.draw();
    sceneModels().lampX5Model.draw();
    sceneModels().gardenDoorModel.draw();
}

void recordFountain() {
    sceneModels().springModel.draw();
}

}  // namespace

void placeSceneModel(SceneModel& model, model_manifest::ModelId id) {
    const model_manifest::Placement& placement = model_manifest::entry(id).placement;
    model.scale = static_cast<float>(placement.scale);
    model.position = toVector3(placement.position);
    model.rotation = Vector3{0.0f, static_cast<float>(placement.rotationYDegrees), 0.0f};
}

void loadSceneModels() {
    loadPlaced(sceneModels().springModel, ModelId::Fountain);
    loadPlaced(sceneModels().gardenDoorModel, ModelId::GardenGate);
    loadPlaced(sceneModels().lampModel, ModelId::GateLamp);
    loadPlaced(sceneModels().lampLampModel, ModelId::GateLampGlass);
    loadPlaced(sceneModels().lampX5Model, ModelId::FiveLampStand);
    loadPlaced(sceneModels().lampX5LampsModel, ModelId::FiveLampGlobes);

    sceneModels().lampLampList = recordDisplayList(recordLampGlass);
    sceneModels().gardenList = recordDisplayList(recordGarden);
    sceneModels().springList = recordDisplayList(recordFountain);
    recordModelRuns(sceneModels().springModel, sceneModels().springList, kFountainFacesPerRun,
                    &sceneModels().springRuns);
}

void loadRemainingSceneModels() {
    loadPlaced(sceneModels().palmModel, ModelId::Palm);
    loadPlaced(sceneModels().rockModel, ModelId::Rock);
    loadPlaced(sceneModels().rockGrassModel, ModelId::RockWithGrass);
    loadPlaced(sceneModels().elfModel, ModelId::Statue);
}

// The plain rock gets no list: it only casts the island's shadow.
void recordSceneModelLists() {
    sceneModels().elfList = recordDisplayList([] { drawInOwnMatrix(sceneModels().elfModel); });
    sceneModels().palmList = recordDisplayList([] { drawInOwnMatrix(sceneModels().palmModel); });
    sceneModels().rockGrassList =
        recordDisplayList([] { drawInOwnMatrix(sceneModels().rockGrassModel); });
}

void resetSceneModels() {
    for (SceneModel* model :
         {&sceneModels().springModel, &sceneModels().gardenDoorModel, &sceneModels().lampModel,
          &sceneModels().lampLampModel, &sceneModels().lampX5Model, &sceneModels().lampX5LampsModel,
          &sceneModels().palmModel, &sceneModels().rockModel, &sceneModels().rockGrassModel,
          &sceneModels().elfModel}) {
        *model = SceneModel();
    }
    sceneModels().springList = 0;
    sceneModels().gardenList = 0;
    sceneModels().lampLampList = 0;
    sceneModels().springRuns = ModelRuns();
}
