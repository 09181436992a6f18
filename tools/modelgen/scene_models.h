// The ten generated scene models and the material textures they use. Each
// builder authors its model in world space; its recipe carries the file name
// and placement of the model manifest the show reads too, and the writer
// stores the inverse of that placement, so the show puts it back.
#pragma once

#include <string>
#include <vector>

#include "modelgen/tds_writer.h"
#include "models/model_manifest.h"

struct Image;

namespace modelgen {

using model_manifest::ModelId;

// An empty recipe with the manifest's file name and placement of the model.
ModelRecipe manifestRecipe(ModelId id);
constexpr Vec3 toVec3(const model_manifest::Point& p) {
    return {p.x, p.y, p.z};
}

ModelRecipe buildFountain();        // Models/spring2.3DS
ModelRecipe buildGardenGate();      // Models/gardendoor.3DS
ModelRecipe buildGateLamp();        // Models/lamp.3DS
ModelRecipe buildGateLampGlass();   // Models/lamp_lamp.3DS
ModelRecipe buildFiveLampStand();   // Models/lampX5.3DS
ModelRecipe buildFiveLampGlobes();  // Models/lampX5_lamps.3DS
ModelRecipe buildRock();            // Models/rock.3DS (coarse shadow caster)
ModelRecipe buildRockWithGrass();   // Models/rock+gras.3DS
ModelRecipe buildPalm();            // Models/palme.3DS
ModelRecipe buildStatue();          // Models/elf.3DS

// All ten, in the order above.
std::vector<ModelRecipe> buildSceneModels();

// One material texture: its file name under Data/Textures/ and a maker.
struct MaterialTexture {
    std::string fileName;
    Image (*make)();
    bool tiles;  // repeated across its surfaces (else mapped once, like a blade)
};
const std::vector<MaterialTexture>& materialTextures();

// The rock's surface radius in a unit direction from its centre (shared by
// the fine and the coarse rock so they keep one outline).
Vec3 rockCentre();
double rockRadius(Vec3 direction);

// Eye-free places the models are measured against: the palm stands where
// it is placed, on the rock's top.
constexpr double kPalmBaseY = model_manifest::entry(ModelId::Palm).placement.position.y;

}  // namespace modelgen
