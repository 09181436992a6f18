#include "timeline/timeline.h"

// The scene scripts plug in here; until they do, the show stays in its
// initial state.
void updateTimeline(double) {}
