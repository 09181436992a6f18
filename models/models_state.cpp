/*
 * Hands every caller the same mutable SceneModels.
 */
#include "models/models_state.h"

SceneModels& sceneModels() {
    // Initialised once, even if first calls overlap.
    static SceneModels models;
    return models;
}
