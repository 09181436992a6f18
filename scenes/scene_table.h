// The show's scenes in the order they play: the one table the director, the
// frame, the sky choice and the capture's soundtrack read.
#pragma once

#include "timeline/scene_row.h"

const SceneTable& sceneTable();
