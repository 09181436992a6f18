// Generator jobs: one per model file and one per material texture.
#include <stdexcept>

#include "datagen/asset_jobs.h"
#include "datagen/image_writer.h"
#include "modelgen/scene_models.h"

namespace modelgen {

// Fills in only the file name and the placement, both taken from the manifest; materials and
// pieces stay empty for the builder to add, as buildPalm does.
ModelRecipe manifestRecipe(ModelId id) {
    const model_manifest::Entry& entry = model_manifest::entry(id);
    ModelRecipe model;
    model.fileName = entry.fileName;
    model.placement = {entry.placement.scale, toVec3(entry.placement.position),
                       entry.placement.rotationYDegrees};
    return model;
}

// Builds every model afresh in memory and writes nothing; the order matches kModelJobs.
std::vector<ModelRecipe> buildSceneModels() {
    return {buildFountain(),      buildGardenGate(),     buildGateLamp(), buildGateLampGlass(),
            buildFiveLampStand(), buildFiveLampGlobes(), buildRock(),     buildRockWithGrass(),
            buildPalm(),          buildStatue()};
}

namespace {

using Builder = ModelRecipe (*)();

struct ModelJob {
    ModelId model;
    Builder build;
    double cost;
};

// Each row must pair an id with the builder that starts from the same manifest entry, since
// writeModel throws on a mismatch.
constexpr ModelJob kModelJobs[] = {
    {ModelId::Fountain, buildFountain, 0.3},
    {ModelId::GardenGate, buildGardenGate, 0.2},
    {ModelId::GateLamp, buildGateLamp, 0.1},
    {ModelId::GateLampGlass, buildGateLampGlass, 0.1},
    {ModelId::FiveLampStand, buildFiveLampStand, 0.1},
    {ModelId::FiveLampGlobes, buildFiveLampGlobes, 0.1},
    {ModelId::Rock, buildRock, 0.1},
    {ModelId::RockWithGrass, buildRockWithGrass, 0.3},
    {ModelId::Palm, buildPalm, 0.1},
    {ModelId::Statue, buildStatue, 1.5},
};
// Compares the number of rows only; whether id and builder belong together is checked in
// writeModel at run time.
static_assert(sizeof kModelJobs / sizeof kModelJobs[0] == model_manifest::kModelCount,
              "a job for every model of the manifest");

std::string modelPath(ModelId model) {
    return std::string("Models/") + model_manifest::entry(model).fileName;
}

// Writes the model under its manifest name; a builder paired with another
// model's job would otherwise overwrite that model's file.
void writeModel(const std::string& dataDir, const ModelJob& job) {
    // The name check comes before encoding and path preparation, so a mismatched job throws
    // without touching the output.
    ModelRecipe model = job.build();
    if (model.fileName != model_manifest::entry(job.model).fileName) {
        throw std::runtime_error(modelPath(job.model) + ": its builder made " + model.fileName);
    }
    std::vector<uint8_t> bytes = encodeTdsFile(model);
    std::string path = prepareOutputPath(dataDir, modelPath(job.model));
    writeBinaryFile(path, bytes.data(), bytes.size());
}

const AssetJobRegistrar registrar([] {
    for (const ModelJob& job : kModelJobs) {
        // Capturing job by reference is sound because it refers to an element of kModelJobs, which
        // has static storage and outlives the loop.
        registerAssetJob({modelPath(job.model), job.cost,
                          [&job](const std::string& dataDir) { writeModel(dataDir, job); }});
    }
    for (const MaterialTexture& texture : materialTextures()) {
        // Function and name are copied into the job, which therefore depends neither on the loop
        // variable nor on the list from materialTextures().
        auto make = texture.make;
        std::string name = "Textures/" + texture.fileName;
        registerAssetJob({name, 0.4, [make, name](const std::string& dataDir) {
                              saveImage(prepareOutputPath(dataDir, name), make());
                          }});
    }
});

}  // namespace

}  // namespace modelgen
