// What fountain-preview prints about the model it read.
#pragma once

#include <string>

#include "models/model_data.h"

// Totals, then one line per object and one per material with its colour and
// texture, and where the texture was found under Data/Textures/.
std::string describeModel(const ModelData& data, const std::string& file);
