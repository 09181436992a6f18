// What the garden's pass files share: the pools' passes the garden draws in
// its order, and the helpers its passes and the frame's sky have in common.
#pragma once

#include <GL/gl.h>

#include "timeline/show_state.h"

// Both pools' reflections of the fountain, the sky and the jets, after the
// fountain; they leave the stencil and clip-plane tests off and the
// fountain's depth where the reflections were drawn.
void drawPoolReflections();
// The caustic water over both pools, blended; leaves blending and texturing off.
void drawWaterSurfaces(const ShowState& show);

// Lets the rasterizer start on what has been sent so far.
void startRasterizing();
// Every fountain jet, unmirrored or under the current mirror.
void drawJets();
// A square of the given half size on the level y, centred over the origin.
void drawLevelSquare(float half, float y);
// For drawings into depth or stencil alone: no colour, no shading, every
// fragment kept; the caller saves the colour-buffer and enable bits.
void stopColourAndShading();
