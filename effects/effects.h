// Rendering effects shared by the scene passes.
#pragma once

// Covers the viewport with one quad of colour rgba (red, green, blue, alpha);
// the caller chooses the blend. Leaves both matrices as they were, the matrix
// mode GL_MODELVIEW, the depth test on and lighting on when g_useLighting.
void drawScreenOverlay(const float* rgba);
