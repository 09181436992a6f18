// A compact modelling toolkit for the generated 3DS models: small vector
// maths, a triangle mesh with per-vertex texture coordinates, and the shape
// builders the models are made of (lathe, sweep, boxes, displaced spheres,
// leaf strips, smooth implicit figures).
//
// Conventions: world space, y up, triangles counter-clockwise seen from the
// side their normal points to. Smooth surfaces share vertices (the reader
// averages normals per vertex); hard edges are split into separate vertices.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datagen/vec3.h"

namespace modelgen {

// ---------------------------------------------------------------- vectors

struct Vec2 {
    double u = 0.0;
    double v = 0.0;
};

// Rotates p about the vertical axis through the origin (degrees, right-handed).
Vec3 rotateY(Vec3 p, double degrees);
// Rotates p about an arbitrary unit axis through the origin (radians).
Vec3 rotateAxis(Vec3 p, Vec3 axis, double radians);

double clamp01(double t);
double smoothstep(double edge0, double edge1, double x);
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- noise

// Deterministic gradient noise in [-1, 1] (roughly), seeded per use.
double gradientNoise(Vec3 p, uint32_t seed);
// Fractal sum of gradientNoise octaves, each half as strong and twice as fine.
double fractalNoise(Vec3 p, int octaves, uint32_t seed);
// A small deterministic random generator (splitmix-style) for placements.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint32_t next();
    double uniform(double lo, double hi);

  private:
    uint64_t state_;
};

// ---------------------------------------------------------------- mesh

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec2> uvs;
    std::vector<std::array<int, 3>> triangles;

    int addVertex(Vec3 p, Vec2 uv = {});
    void addTriangle(int a, int b, int c);
    // Two triangles a-b-c and a-c-d (counter-clockwise quad).
    void addQuad(int a, int b, int c, int d);
    void append(const Mesh& other);
    // Applies f to every position.
    void transform(const std::function<Vec3(Vec3)>& f);
    size_t triangleCount() const { return triangles.size(); }
};

// ---------------------------------------------------------------- builders

// One point of a lathe profile: radius from the axis and height. A crease
// splits the vertex ring there so the surface gets a hard edge.
struct ProfilePoint {
    double radius = 0.0;
    double height = 0.0;
    bool crease = false;
};

struct LatheOptions {
    int segments = 48;
    Vec3 centre;           // axis foot (the profile heights add to centre.y)
    double uRepeat = 1.0;  // texture repeats around
    double vScale = 1.0;   // texture v per unit of profile length
    bool faceted = false;  // flat facets between segments (lantern roofs)
    double startDegrees = 0.0;
};

// Surface of revolution. Walk the profile so the visible side is on the left
// when looking along the walk with the axis to the left (outer walls
// upward, tops inward, inner walls downward): normals then face outward.
// A profile point at radius 0 becomes a single pole vertex.
Mesh lathe(const std::vector<ProfilePoint>& profile, const LatheOptions& options);

// One station of a swept tube.
struct SweepPoint {
    Vec3 position;
    double radius = 0.0;
};

struct SweepOptions {
    int sides = 8;
    double uRepeat = 1.0;
    double vScale = 1.0;  // texture v per unit of path length
    bool capStart = false;
    bool capEnd = false;
    double twistDegrees = 0.0;  // initial rotation of the cross-section
};

// Tube along a path with a round cross-section; frames by parallel transport.
Mesh sweep(const std::vector<SweepPoint>& path, const SweepOptions& options);

// Axis-aligned box with split vertices per face (hard edges); uv from world
// position scaled by uvScale.
Mesh box(Vec3 minCorner, Vec3 maxCorner, double uvScale = 1.0);
// Box centred at c with edges along the unit axes a, b, n (half sizes h).
Mesh orientedBox(Vec3 c, Vec3 a, Vec3 b, Vec3 n, Vec3 half, double uvScale = 1.0);

// Closed star-shaped surface around a centre: a cube whose faces are divided
// into n x n cells, each vertex pushed to radius(direction). Vertices are
// shared (one closed, consistently wound surface).
Mesh displacedSphere(Vec3 centre, int n, const std::function<double(Vec3)>& radius,
                     const std::function<Vec2(Vec3)>& uv);

// A leaf strip: along a centre curve, a ribbon of the given half-widths whose
// two halves are folded up by foldDegrees around the curve (a V section).
// side is the direction across the leaf at the start (perpendicular to the
// curve); the strip bends with the curve.
struct LeafStation {
    Vec3 position;
    double halfWidth = 0.0;
};
Mesh leafStrip(const std::vector<LeafStation>& stations, Vec3 side, double foldDegrees);

// Smooth implicit figure: the surface where field(p) = 0 (negative inside),
// polygonised on a grid of the given cell size inside [lo, hi] with shared
// vertices, each projected onto the surface. Closed where the field is.
Mesh implicitSurface(const std::function<double(Vec3)>& field, Vec3 lo, Vec3 hi, double cell);

// Signed distance helpers for implicit figures.
double sdSphere(Vec3 p, Vec3 c, double r);
double sdEllipsoid(Vec3 p, Vec3 c, Vec3 radii);
// Capsule from a to b whose radius goes from ra to rb (round cone).
double sdRoundCone(Vec3 p, Vec3 a, Vec3 b, double ra, double rb);
// Smooth union of two distances with blend radius k.
double smoothUnion(double a, double b, double k);

// ---------------------------------------------------------------- checks

// Every edge is used by exactly two triangles, once in each direction.
bool isClosedAndConsistent(const Mesh& mesh);

}  // namespace modelgen
