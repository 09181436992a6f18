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
    g_lampLampModel.draw();
    g_lampLampModel.position = toVector3(model_manifest::kSecondGateLampFoot);
    g_lampLampModel.draw();
}

void recordFloor() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawGroundPlane(kGardenFloorHalfSize, kGardenFloorBorder, g_marbleTexture, 10.0f, 2.0f);
    glDisable(GL_BLEND);
}

void recordGarden() {
    recordFloor();
    g_lampModel.draw();
    g_lampModel.position = toVector3(model_manifest::kSecondGateLampFoot);
    g_lampModel.draw();
    g_lampX5Model.draw();
    g_gardenDoorModel.draw();
}

void recordFountain() {
    g_springModel.draw();
}

}  // namespace

void placeSceneModel(SceneModel& model, model_manifest::ModelId id) {
    const model_manifest::Placement& placement = model_manifest::entry(id).placement;
    model.scale = static_cast<float>(placement.scale);
    model.position = toVector3(placement.position);
    model.rotation = Vector3{0.0f, static_cast<float>(placement.rotationYDegrees), 0.0f};
}

void loadSceneModels() {
    loadPlaced(g_springModel, ModelId::Fountain);
    loadPlaced(g_gardenDoorModel, ModelId::GardenGate);
    loadPlaced(g_lampModel, ModelId::GateLamp);
    loadPlaced(g_lampLampModel, ModelId::GateLampGlass);
    loadPlaced(g_lampX5Model, ModelId::FiveLampStand);
    loadPlaced(g_lampX5LampsModel, ModelId::FiveLampGlobes);

    g_lampLampList = recordDisplayList(recordLampGlass);
    g_gardenList = recordDisplayList(recordGarden);
    g_springList = recordDisplayList(recordFountain);
    recordModelRuns(g_springModel, g_springList, kFountainFacesPerRun, &g_springRuns);
}

void loadRemainingSceneModels() {
    loadPlaced(g_palmModel, ModelId::Palm);
    loadPlaced(g_rockModel, ModelId::Rock);
    loadPlaced(g_rockGrassModel, ModelId::RockWithGrass);
    loadPlaced(g_elfModel, ModelId::Statue);
}

// The plain rock gets no list: it only casts the island's shadow.
void recordSceneModelLists() {
    g_elfList = recordDisplayList([] { drawInOwnMatrix(g_elfModel); });
    g_palmList = recordDisplayList([] { drawInOwnMatrix(g_palmModel); });
    g_rockGrassList = recordDisplayList([] { drawInOwnMatrix(g_rockGrassModel); });
}

void resetSceneModels() {
    for (SceneModel* model :
         {&g_springModel, &g_gardenDoorModel, &g_lampModel, &g_lampLampModel, &g_lampX5Model,
          &g_lampX5LampsModel, &g_palmModel, &g_rockModel, &g_rockGrassModel, &g_elfModel}) {
        *model = SceneModel();
    }
    g_springList = 0;
    g_gardenList = 0;
    g_lampLampList = 0;
    g_springRuns = ModelRuns();
}
