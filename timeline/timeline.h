// The fixed script of the show.
#pragma once

// One step of the script at showTime, the seconds since the show started,
// with the smoothed frame time in seconds; called by the frame timing once
// the start gate is open.
void updateTimeline(double showTime, double frameTime);
