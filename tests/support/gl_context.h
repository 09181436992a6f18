// The one GLUT window a GL test process draws into, and pixel helpers.
#pragma once

#include <array>
#include <string>
#include <vector>

// Creates the window (800 x 600, the show's display mode) and initialises
// DevIL/ILUT. Called once by the GL test main before any test runs. A fatal
// signal while it runs is named on stderr before the process ends by it.
void createTestWindow(int argc, char** argv);

// Sets viewport and projection as the show's reshape does.
void resetTestView();

// Reads one pixel of the back buffer (x, y from the lower left).
std::array<int, 3> readPixel(int x, int y);
// Reads the whole back buffer as RGB rows, bottom row first.
std::vector<unsigned char> readBackBuffer();
// Writes the back buffer as PNG, for looking at what a test drew.
void saveBackBufferPng(const std::string& path);

// A texture of width x height texels in format (GL_RGB or GL_RGBA, bytes
// packed), filtered with filter both ways; the binding is left at 0.
unsigned int makeTestTexture(int format, int width, int height, const unsigned char* texels,
                             int filter);

// The GL state the show's frame finds where the scenes start: depth test with
// GL_LEQUAL, colour material, light 0 and lighting on, blending off.
void setSceneGlState();

constexpr int kTestWidth = 800;
constexpr int kTestHeight = 600;
