// The scene's ten models: their files, placements and the display lists most
// of them are drawn through. Everything here runs once during start-up,
// except drawLandscape, which replays the island's lists every frame.
//
// NOTE: a display list keeps the vertices as they were sent, so moving a
// model between two draws inside one list records two copies of it.
#include <GL/gl.h>

#include "models/models.h"
#include "models/models_state.h"
#include "scene/ground_and_pools.h"
#include "scene/scene_state.h"

namespace {

struct Placement {
    SceneModel* model;
    const char* file;
    float scale;
    Vector3 position;
};

// Loads a model, then sets its placement (a placement set before the load
// would be the same; the order follows the start-up sequence).
void loadPlaced(const Placement& p) {
    p.model->load(p.file);
    p.model->scale = p.scale;
    p.model->position = p.position;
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

constexpr Vector3 kLeftGateLamp{-1.4f, 0.0f, 14.8f};
constexpr Vector3 kRightGateLamp{1.4f, 0.0f, 14.8f};
constexpr Vector3 kLampStand{-1.3f, 11.7f, 33.0f};

void recordLampGlass() {
    g_lampLampModel.draw();
    g_lampLampModel.position = kRightGateLamp;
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
    g_lampModel.position = kRightGateLamp;
    g_lampModel.draw();
    g_lampX5Model.draw();
    g_gardenDoorModel.draw();
}

void recordFountain() {
    g_springModel.draw();
}

}  // namespace

void loadSceneModels() {
    g_springModel.load("Data/Models/spring2.3DS");
    g_springModel.rotation = Vector3{0.0f, 180.0f, 0.0f};
    g_springModel.scale = 1.0f;
    g_springModel.position = Vector3{0.07f, 0.0f, 0.21f};

    g_gardenDoorModel.load("Data/Models/gardendoor.3DS");
    g_gardenDoorModel.scale = 0.0008f;
    g_gardenDoorModel.position = Vector3{-0.2f, 0.7f, 19.6f};
    g_gardenDoorModel.rotation = Vector3{0.0f, 90.0f, 0.0f};

    loadPlaced({&g_lampModel, "Data/Models/lamp.3DS", 0.032f, kLeftGateLamp});
    loadPlaced({&g_lampLampModel, "Data/Models/lamp_lamp.3DS", 0.032f, kLeftGateLamp});
    loadPlaced({&g_lampX5Model, "Data/Models/lampX5.3DS", 0.07f, kLampStand});
    loadPlaced({&g_lampX5LampsModel, "Data/Models/lampX5_lamps.3DS", 0.07f, kLampStand});

    g_lampLampList = recordDisplayList(recordLampGlass);
    g_gardenList = recordDisplayList(recordGarden);
    g_springList = recordDisplayList(recordFountain);
    recordModelRuns(g_springModel, g_springList, kFountainFacesPerRun, &g_springRuns);
}

void loadRemainingSceneModels() {
    loadPlaced({&g_palmModel, "Data/Models/palme.3DS", 0.15f, Vector3{0.0f, 4.45f, 0.0f}});
    loadPlaced({&g_rockModel, "Data/Models/rock.3DS", 6.0f, Vector3{}});
    loadPlaced({&g_rockGrassModel, "Data/Models/rock+gras.3DS", 6.0f, Vector3{}});
    loadPlaced({&g_elfModel, "Data/Models/elf.3DS", 0.04f, Vector3{}});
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

// Terrain (in height-map sample units), rock with grass, palm; lighting is
// left on for the caller.
void drawLandscape() {
    glEnable(GL_TEXTURE_2D);
    glPushMatrix();
    glTranslatef(-38.0f, -10.5f, -42.0f);
    glScalef(0.15f, 0.15f, 0.15f);
    glCallList(g_terrainList);
    glPopMatrix();
    glCallList(g_rockGrassList);
    glEnable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, 0);
    glCallList(g_palmList);
    glDisable(GL_TEXTURE_2D);
}
