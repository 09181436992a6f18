// The fixed script of the show.
#pragma once

// One step of the script with the smoothed frame time in seconds; called by
// the frame timing once the start gate is open.
void updateTimeline(double frameTime);
