// The two flat pieces of scene geometry, both sent in immediate mode.
#pragma once

#include <GL/gl.h>

// The square floor at y = 0 from -halfSize to halfSize, its texture repeated
// innerRepeat times across, with a border strip of borderWidth that fades to
// full transparency (borderRepeat repeats across it). The caller sets
// blending. Leaves texturing off and the colour white.
void drawGroundPlane(float halfSize, float borderWidth, GLuint texture, float innerRepeat,
                     float borderRepeat);
// The garden's floor: its opaque middle and the border that fades out.
constexpr float kGardenFloorHalfSize = 40.0f;
constexpr float kGardenFloorBorder = 10.0f;
// A round surface at y = height centred on the y axis, made of square cells
// (`cells` across the diameter) whose centres lie inside the radius; the
// bound texture repeats about textureRepeat times across it. Sets only the
// normal: the caller binds the texture and sets colour, blending and stencil.
void drawWaterDisc(float radius, int cells, float height, int textureRepeat);
