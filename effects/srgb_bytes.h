// Byte <-> linear float conversions of sRGB window pixels, rounded exactly as
// the software rasterizer rounds them.
#pragma once

#include <cstdint>

// The linear value of an sRGB-encoded byte.
float srgbByteToLinear(uint8_t value);
// The sRGB-encoded byte of a linear value; clamps to [0, 1], NaN gives 0.
uint8_t linearToSrgbByte(float linear);
