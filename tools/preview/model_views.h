// Drawing one model for the preview: three views side by side, lit, each
// framed to fit the model's bounding sphere.
#pragma once

#include "models/model_data.h"

// Draws model (at scale 1, unplaced) into the back buffer's width x height:
// three views from 120 degrees apart, slightly from above, the first from the
// front (+z). Leaves lighting, depth test and colour material on.
void drawModelViews(SceneModel& model, int width, int height);
