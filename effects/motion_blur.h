// The motion blur's accumulation, in the window's GL accumulation buffer: the
// previous picture kept at a share, the new frame added at the rest.
#pragma once

// Sets the accumulation to black with alpha 1, within the scissor box while
// the scissor test is on.
void clearMotionBlur();

// accumulation = accumulation * keep + window colour * add, then the window's
// colour = accumulation, within the scissor box and through the colour mask.
void accumulateMotionBlur(float keep, float add);
