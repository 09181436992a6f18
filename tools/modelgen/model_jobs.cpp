// Generator jobs: one per model file and one per material texture.
#include <stdexcept>

#include "datagen/asset_jobs.h"
#include "datagen/image_writer.h"
#include "modelgen/scene_models.h"

namespace modelgen {

// Runs the ten builders in turn and holds their full geometry in memory together. The jobs below
// don't go through it; they call one builder per job.
std::vector<ModelRecipe> buildSceneModels() {
    return {buildFountain(),      buildGardenGate(),     buildGateLamp(), buildGateLampGlass(),
            buildFiveLampStand(), buildFiveLampGlobes(), buildRock(),     buildRockWithGrass(),
            buildPalm(),          buildStatue()};
}

namespace {

using Builder = ModelRecipe (*)();

// A row pairs a builder with the name its job is registered under. writeModel takes the output
// path from the recipe's own fileName instead, so the two strings must match or a job would write
// a file other than the one it is named after.
struct ModelJob {
    const char* fileName;
    Builder build;
    double cost;
};

const ModelJob kModelJobs[] = {
    {"spring2.3DS", buildFountain, 0.3},
    {"gardendoor.3DS", buildGardenGate, 0.2},
    {"lamp.3DS", buildGateLamp, 0.1},
    {"lamp_lamp.3DS", buildGateLampGlass, 0.1},
    {"lampX5.3DS", buildFiveLampStand, 0.1},
    {"lampX5_lamps.3DS", buildFiveLampGlobes, 0.1},
    {"rock.3DS", buildRock, 0.1},
    {"rock+gras.3DS", buildRockWithGrass, 0.3},
    {"palme.3DS", buildPalm, 0.1},
    {"elf.3DS", buildStatue, 1.5},
};

void writeModel(const std::string& dataDir, Builder build) {
    ModelRecipe model = build();
    std::vector<uint8_t> bytes = encodeTdsFile(model);
    std::string path = prepareOutputPath(dataDir, "Models/" + model.fileName);
    writeBinaryFile(path, bytes.data(), bytes.size());
}

const AssetJobRegistrar registrar([] {
    for (const ModelJob& job : kModelJobs) {
        // The lambdas copy the function pointer and the name, so a job that runs after this loop
        // holds no reference to the loop variables. Registering stores the pointers without
        // building a mesh or an image here.
        Builder build = job.build;
        registerAssetJob({std::string("Models/") + job.fileName, job.cost,
                          [build](const std::string& dataDir) { writeModel(dataDir, build); }});
    }
    for (const MaterialTexture& texture : materialTextures()) {
        auto make = texture.make;
        std::string name = "Textures/" + texture.fileName;
        registerAssetJob({name, 0.4, [make, name](const std::string& dataDir) {
                              saveImage(prepareOutputPath(dataDir, name), make());
                          }});
    }
});

}  // namespace

}  // namespace modelgen
