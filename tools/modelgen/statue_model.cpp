// The chrome statue: a slender elf on a low round pedestal, facing +z toward
// the orb, one hand raised palm up as if to receive it, the other relaxed.
// The figure is one smooth implicit body (rounded cones and ellipsoids
// blended together) polygonised with shared vertices, so the mirror
// reflections flow across it without creases.
#include <cmath>

#include "modelgen/scene_models.h"

namespace modelgen {

namespace {

constexpr double kPedestalTop = 0.22;
constexpr double kCellSize = 0.0185;       // finest polygonisation grid, world units
constexpr size_t kTriangleBudget = 19800;  // the scene allows 20,000

struct Limb {
    Vec3 a;
    Vec3 b;
    double ra;
    double rb;
};

double figureField(Vec3 p) {
    static const Limb limbs[] = {
        // Legs: the left one carries the weight, the right is relaxed.
        {{0.09, 1.42, 0.0}, {0.085, 0.87, 0.02}, 0.082, 0.056},
        {{0.085, 0.87, 0.02}, {0.092, 0.33, 0.0}, 0.054, 0.033},
        {{-0.09, 1.42, 0.0}, {-0.1, 0.88, 0.07}, 0.08, 0.055},
        {{-0.1, 0.88, 0.07}, {-0.09, 0.34, -0.01}, 0.053, 0.033},
        // Tunic flaring from the waist.
        {{0.0, 1.74, 0.0}, {0.0, 1.3, 0.0}, 0.115, 0.19},
        // Neck.
        {{0.0, 2.14, 0.0}, {0.0, 2.37, 0.012}, 0.046, 0.034},
        // Shoulder line joining the arms to the chest.
        {{-0.19, 2.17, 0.0}, {0.19, 2.17, 0.0}, 0.05, 0.05},
        // Right arm hanging.
        {{-0.19, 2.17, 0.0}, {-0.23, 1.82, -0.03}, 0.046, 0.035},
        {{-0.23, 1.82, -0.03}, {-0.25, 1.55, 0.03}, 0.033, 0.024},
        // Left arm raised forward, the hand open toward the orb.
        {{0.19, 2.17, 0.0}, {0.27, 1.9, 0.1}, 0.046, 0.035},
        {{0.27, 1.9, 0.1}, {0.24, 1.99, 0.31}, 0.033, 0.024},
        // Pointed ears.
        {{0.068, 2.485, -0.01}, {0.15, 2.575, -0.075}, 0.024, 0.003},
        {{-0.068, 2.485, -0.01}, {-0.15, 2.575, -0.075}, 0.024, 0.003},
        // Hair falling down the back, and the nose.
        {{0.0, 2.47, -0.055}, {0.0, 2.1, -0.1}, 0.062, 0.03},
        {{0.0, 2.5, 0.098}, {0.0, 2.465, 0.115}, 0.012, 0.008},
    };
    struct Blob {
        Vec3 c;
        Vec3 r;
    };
    static const Blob blobs[] = {
        {{0.1, 0.275, 0.055}, {0.045, 0.04, 0.105}},  // feet
        {{-0.09, 0.28, 0.03}, {0.045, 0.04, 0.105}},
        {{0.08, 0.68, -0.012}, {0.048, 0.12, 0.052}},  // calves
        {{-0.095, 0.69, 0.03}, {0.047, 0.12, 0.05}},
        {{0.0, 1.5, 0.0}, {0.14, 0.11, 0.092}},      // pelvis
        {{0.0, 1.7, 0.0}, {0.105, 0.1, 0.078}},      // waist
        {{0.0, 1.99, 0.012}, {0.15, 0.21, 0.1}},     // chest
        {{0.19, 2.16, 0.0}, {0.058, 0.058, 0.058}},  // shoulders
        {{-0.19, 2.16, 0.0}, {0.058, 0.058, 0.058}},
        {{0.0, 2.48, 0.015}, {0.079, 0.103, 0.094}},   // head
        {{0.0, 2.415, 0.042}, {0.047, 0.052, 0.058}},  // jaw
        {{0.0, 2.515, -0.012}, {0.088, 0.1, 0.098}},   // hair
        {{-0.255, 1.47, 0.04}, {0.022, 0.06, 0.04}},   // hanging hand
        {{0.235, 2.0, 0.375}, {0.045, 0.018, 0.062}},  // open hand
    };
    double d = 1e9;
    for (const Limb& l : limbs) {
        d = smoothUnion(d, sdRoundCone(p, l.a, l.b, l.ra, l.rb), 0.035);
    }
    for (const Blob& b : blobs) {
        d = smoothUnion(d, sdEllipsoid(p, b.c, b.r), 0.04);
    }
    // Eye sockets under a soft brow, so the face catches reflections.
    for (double side : {-1.0, 1.0}) {
        double socket = sdEllipsoid(p, {side * 0.033, 2.5, 0.112}, {0.024, 0.012, 0.012});
        d = -smoothUnion(-d, socket, 0.02);
    }
    return d;
}

Mesh pedestal() {
    std::vector<ProfilePoint> profile = {
        {0.0, 0.0, false},   {0.52, 0.0, true},    {0.52, 0.05, false},        {0.5, 0.075, false},
        {0.47, 0.085, true}, {0.45, 0.11, false},  {0.44, 0.16, true},         {0.46, 0.18, false},
        {0.47, 0.2, false},  {0.455, 0.218, true}, {0.0, kPedestalTop, false},
    };
    LatheOptions opt;
    opt.segments = 64;
    return lathe(profile, opt);
}

}  // namespace

ModelRecipe buildStatue() {
    ModelRecipe model = manifestRecipe(ModelId::Statue);
    model.materials = {{"Chrome", 226, 228, 236, ""}};
    Mesh base = pedestal();
    // The finest grid that keeps the statue within its triangle budget.
    double cell = kCellSize;
    Mesh figure = implicitSurface(figureField, {-0.38, 0.2, -0.24}, {0.38, 2.72, 0.5}, cell);
    while (figure.triangleCount() + base.triangleCount() > kTriangleBudget) {
        cell *= 1.03;
        figure = implicitSurface(figureField, {-0.38, 0.2, -0.24}, {0.38, 2.72, 0.5}, cell);
    }
    model.pieces.push_back({"Elf", "Chrome", figure});
    model.pieces.push_back({"Pedestal", "Chrome", base});
    return model;
}

}  // namespace modelgen
