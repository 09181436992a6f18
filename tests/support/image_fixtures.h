// Small image files written by tests into a scratch Data/ tree.
#pragma once

#include <array>
#include <string>

using Rgb = std::array<unsigned char, 3>;

// A scratch directory that becomes the working directory for the test and is
// removed afterwards; its Data/ subfolders exist.
class ScratchDataDir {
  public:
    ScratchDataDir();
    ~ScratchDataDir();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
};

// Writes a width x height image of one colour; the format follows the ending.
void writeSolidImage(const std::string& path, int width, int height, Rgb colour);
// Writes an image whose four quadrants have the given colours; "top" is the
// first row of the file as an image viewer shows it.
void writeQuadrantImage(const std::string& path, int size, Rgb topLeft, Rgb topRight,
                        Rgb bottomLeft, Rgb bottomRight);
// Writes every image file the show's texture loaders open, in one colour each
// (sky-box faces get their own colours, see skyboxFixtureColour).
void writeTextureFixtures();
// The colour the fixture gives sky-box face `face` of set `set`.
Rgb skyboxFixtureColour(int set, int face);
// The images that the texture-names model (model_fixtures.h) finds under
// other names: depot_fr.tga, road.tga and sign.jpg, one colour each; its
// fourth name, lost.png, has no file.
void writeTextureNamesImages();
extern const Rgb kTextureNamesColours[5];  // its five squares as drawn; white for lost.png
