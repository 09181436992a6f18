// Construction of a scene model: empty, default placement, the reader's two
// chunk records ready for its one import.
#include "models/model_data.h"

SceneModel::SceneModel()
    : currentChunk(std::make_unique<ChunkHeader>()), tempChunk(std::make_unique<ChunkHeader>()) {}

SceneModel::~SceneModel() = default;
