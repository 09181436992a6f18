// 3DS files laid out as modelling programs and converters write them, small
// enough to check by eye: shared by the reader's and the drawing's tests, the
// preview tool's tests and the fuzz seeds.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/chunk_builder.h"

// A face material group naming the given faces.
Chunk faceGroupChunk(const std::string& material, const std::vector<uint16_t>& faces);

// A horizontal square of the given side around scene point (x, 0, z), written
// in the file's z-up axes, as two faces (0, 1, 2) and (0, 2, 3) with texture
// coordinates, numbered after the points already in the lists.
void addSquare(std::vector<FilePoint>& points, std::vector<FileTriangle>& faces,
               std::vector<FileTexCoord>& coords, float x, float z, float side);

// Editor chunks without the mesh version in front: the first child is an
// object ("Box", one face), or a material ("First", colour 10 20 30) followed
// by an object that uses it.
Bytes editorOpeningWithObjectFile();
Bytes editorOpeningWithMaterialFile();

// Materials whose diffuse colour is given as floats: "Grey" 0x0010 (0.8, 0.5,
// 0.2) followed by its gamma-corrected copy 0x0013 (0.9, 0.9, 0.9); "Gamma"
// 0x0013 alone (1.5, -0.25, 0.5: clamped); "Bytes" 0x0012 (7, 8, 9).
Bytes floatColourFile();

// One object "Street" of four squares along x at -3, -1, 1 and 3 (side 1.5),
// faces 0-1, 2-3, 4-5, 6-7, in three groups: "Grass" (textured, grass.png)
// faces 0-1, "Ghost" (no such material) faces 6-7, and last "Road" (orange
// 255 128 0) faces 2-3. Faces 4-5 are in no group.
Bytes twoGroupFile();

// Five squares along x at -4, -2, 0, 2, 4 (side 1.5), one object each, with
// materials naming "DEPOT_FR.TGA", "road.RGB", ".\sign.jpg", "lost.png" and
// "depot_fr.tga".
Bytes textureNamesFile();
extern const char* const kTextureNamesMaterials[5];
// (writeTextureNamesImages in image_fixtures.h writes the files they find.)

// A model (material "Stone", objects "First" and "Second") followed by a
// keyframer chunk, cut by its last byte.
Bytes cutKeyframerFile();
// The same file whole.
Bytes wholeKeyframerFile();

// All of the above, by name.
std::vector<std::pair<std::string, Bytes>> realWorldFixtures();
