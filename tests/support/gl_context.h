// The one GLUT window a GL test process draws into, and pixel helpers.
#pragma once

#include <array>
#include <string>
#include <vector>

// Creates the window (800 x 600, the show's display mode) and initialises
// DevIL/ILUT. Called once by the GL test main before any test runs.
void createTestWindow(int argc, char** argv);

// Sets viewport and projection as the show's reshape does.
void resetTestView();

// Reads one pixel of the back buffer (x, y from the lower left).
std::array<int, 3> readPixel(int x, int y);
// Reads the whole back buffer as RGB rows, bottom row first.
std::vector<unsigned char> readBackBuffer();
// Writes the back buffer as PNG, for looking at what a test drew.
void saveBackBufferPng(const std::string& path);

constexpr int kTestWidth = 800;
constexpr int kTestHeight = 600;
