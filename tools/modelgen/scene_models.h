// The ten generated scene models and the material textures they use. Each
// builder authors its model in world space at the scene's placement; the
// writer stores the inverse, so the show's placement table puts it back.
#pragma once

#include <string>
#include <vector>

#include "modelgen/tds_writer.h"

struct Image;

namespace modelgen {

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

// Eye-free places the models are measured against.
constexpr double kPalmBaseY = 4.45;

}  // namespace modelgen
