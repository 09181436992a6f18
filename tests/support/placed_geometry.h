// Generated models read back with the show's reader and placed the way the
// scene places them, as plain world-space triangles for fit and clearance
// checks.
#pragma once

#include <array>
#include <string>
#include <vector>

struct WorldPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct WorldTriangle {
    WorldPoint p[3];
    int object = 0;  // index of the object it came from
};

struct PlacedModel {
    std::vector<WorldTriangle> triangles;
    std::vector<std::vector<WorldPoint>> objectVertices;  // per object
    std::vector<std::string> objectNames;
    int vertexCount = 0;
    int faceCount = 0;
};

// Reads `path` with SceneModel::importFile and applies position + Ry(scale v).
PlacedModel readPlacedModel(const std::string& path, double scale, WorldPoint position,
                            double rotationYDegrees);

// Path of a file in the generated Data/ tree of the build (inline: the tree's
// location is a compile definition of the test binaries).
inline std::string generatedDataPath(const std::string& relative) {
#ifdef FOUNTAIN_GENERATED_DATA_PARENT
    return std::string(FOUNTAIN_GENERATED_DATA_PARENT) + "/Data/" + relative;
#else
    return "Data/" + relative;
#endif
}

// Distance along the ray origin + t dir (t >= 0) to the nearest triangle,
// or a negative value when it hits none.
double rayHit(const std::vector<WorldTriangle>& triangles, WorldPoint origin, WorldPoint dir);

// Distance from a point to a triangle.
double pointTriangleDistance(WorldPoint p, const WorldTriangle& t);

// True when any part of the triangle lies inside the box.
bool triangleTouchesBox(const WorldTriangle& t, WorldPoint lo, WorldPoint hi);
