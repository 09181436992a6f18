// The mirror scene: a chrome statue and a translucent orb that reflect each
// other through the environment cube maps.
#pragma once

#include "timeline/show_state.h"

// What one drawing of the scene's objects is for.
enum class MirrorPass {
    kFromStatue,  // the cube map seen from the statue: the orb's glow and the orb
    kFromOrb,     // the cube map seen from the orb: the statue
    kFrame,       // the frame: everything, then the additive flash
};

// Draws the objects of the mirror scene for pass under the current modelview,
// as show places them. Leaves GL_TEXTURE_2D and GL_TEXTURE_CUBE_MAP off.
// lookup, when given, is the texture matrix the statue and the orb turn their
// reflections by (column-major); without it the frame turns them back by the
// camera's rotation when the cube maps are fixed to the world, and nothing
// is turned otherwise.
void drawMirrorScene(const ShowState& show, MirrorPass pass, const double* lookup = nullptr);

// The frame's drawing of the scene, after the sky, the camera and light 0
// (the cube maps are rendered before the frame clears).
void drawMirrorFrame(const ShowState& show);
