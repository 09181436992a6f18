// The garden gate across the path at z = 19.6: two stone pillars with caps
// and ball finials, an iron arch between them, two open wrought-iron leaves
// swung out toward the approaching camera, and a stretch of coped garden
// wall on each side. The opening around x = -0.2 stays clear from the
// ground to well above the eye's height as it flies through.
#include <cmath>

#include "modelgen/scene_models.h"

namespace modelgen {

namespace {

constexpr double kGateZ = 19.6;
constexpr double kOpeningLeft = -1.7;  // inner face of the left pillar
constexpr double kOpeningRight = 1.3;  // inner face of the right pillar
constexpr double kPillarWidth = 0.62;
constexpr double kPillarHeight = 3.35;
constexpr double kWallHeight = 2.25;
constexpr double kWallHalfThickness = 0.2;
constexpr double kWallReach = 9.5;  // wall length on each side
constexpr double kLeafOpenDegrees = 97.0;
constexpr double kLeafWidth = 1.42;
constexpr double kLeafBottom = 0.12;
constexpr double kLeafTop = 2.3;
constexpr double kBar = 0.022;  // half thickness of the iron bars

void addPillar(Mesh& stone, double xInner, double side) {
    double x0 = side < 0 ? xInner - kPillarWidth : xInner;
    double x1 = side < 0 ? xInner : xInner + kPillarWidth;
    double z0 = kGateZ - kPillarWidth / 2;
    double z1 = kGateZ + kPillarWidth / 2;
    const double uv = 0.6;
    stone.append(box({x0 - 0.06, -0.1, z0 - 0.06}, {x1 + 0.06, 0.42, z1 + 0.06}, uv));
    stone.append(box({x0 - 0.03, 0.42, z0 - 0.03}, {x1 + 0.03, 0.5, z1 + 0.03}, uv));
    stone.append(box({x0, 0.5, z0}, {x1, kPillarHeight - 0.12, z1}, uv));
    stone.append(box({x0 - 0.03, kPillarHeight - 0.12, z0 - 0.03},
                     {x1 + 0.03, kPillarHeight - 0.06, z1 + 0.03}, uv));
    stone.append(box({x0 - 0.08, kPillarHeight - 0.06, z0 - 0.08},
                     {x1 + 0.08, kPillarHeight + 0.06, z1 + 0.08}, uv));
    // Ball finial on a short neck.
    double cx = (x0 + x1) / 2;
    std::vector<ProfilePoint> finial = {
        {0.2, 0.0, true},    {0.2, 0.05, true},   {0.12, 0.08, false}, {0.07, 0.14, false},
        {0.08, 0.18, true},  {0.15, 0.24, false}, {0.19, 0.33, false}, {0.19, 0.40, false},
        {0.15, 0.49, false}, {0.08, 0.55, false}, {0.0, 0.57, false},
    };
    LatheOptions opt;
    opt.segments = 24;
    opt.centre = {cx, kPillarHeight + 0.06, kGateZ};
    opt.uRepeat = 1.0;
    opt.vScale = 1.5;
    stone.append(lathe(finial, opt));
}

void addWall(Mesh& wall, Mesh& coping, double xStart, double xEnd) {
    double lo = std::min(xStart, xEnd);
    double hi = std::max(xStart, xEnd);
    const double uv = 1.0 / 1.6;
    wall.append(box({lo, -0.1, kGateZ - kWallHalfThickness},
                    {hi, kWallHeight, kGateZ + kWallHalfThickness}, uv));
    coping.append(box({lo, kWallHeight, kGateZ - kWallHalfThickness - 0.06},
                      {hi, kWallHeight + 0.1, kGateZ + kWallHalfThickness + 0.06}, uv));
    coping.append(box({lo, kWallHeight + 0.1, kGateZ - kWallHalfThickness + 0.02},
                      {hi, kWallHeight + 0.16, kGateZ + kWallHalfThickness - 0.02}, uv));
    // Buttress piers every few metres break the long run.
    for (double x = lo + 2.4; x < hi - 0.6; x += 2.6) {
        wall.append(box({x - 0.22, -0.1, kGateZ - kWallHalfThickness - 0.1},
                        {x + 0.22, kWallHeight + 0.05, kGateZ + kWallHalfThickness + 0.1}, uv));
    }
}

// One leaf in its own frame: u runs from the hinge across the leaf, up is y.
// `toWorld` places leaf coordinates (u, y, 0) at the open angle.
void addLeaf(Mesh& iron, Vec3 hinge, Vec3 across) {
    Vec3 up{0, 1, 0};
    Vec3 normal = cross(across, up);
    auto at = [&](double u, double y) { return hinge + across * u + Vec3{0, y, 0}; };
    auto bar = [&](Vec3 a, Vec3 b, double half) {
        Vec3 d = b - a;
        double len = length(d);
        Vec3 dir = d / len;
        Vec3 side = normalized(cross(dir, normal));
        if (length(side) < 0.5) {
            side = across;
        }
        Vec3 n2 = cross(side, dir);
        iron.append(orientedBox((a + b) * 0.5, side, dir, n2, {half, len / 2, half}, 4.0));
    };
    // Frame: stiles and rails.
    bar(at(0.0, kLeafBottom), at(0.0, kLeafTop + 0.05), kBar * 1.4);
    bar(at(kLeafWidth, kLeafBottom), at(kLeafWidth, kLeafTop), kBar * 1.4);
    for (double y : {kLeafBottom + 0.02, 0.55, 1.75, kLeafTop - 0.02}) {
        bar(at(0.0, y), at(kLeafWidth, y), kBar * 1.2);
    }
    // Pickets with spear heads rising above the top rail.
    const int pickets = 9;
    for (int i = 1; i <= pickets; ++i) {
        double u = kLeafWidth * i / (pickets + 1);
        double top = kLeafTop + 0.12 + 0.08 * std::sin(kPi * i / (pickets + 1));
        bar(at(u, kLeafBottom), at(u, top), kBar);
        std::vector<ProfilePoint> spear = {
            {0.0, -0.001, false}, {0.045, 0.035, true}, {0.0, 0.13, false}};
        LatheOptions opt;
        opt.segments = 4;
        opt.faceted = true;
        opt.startDegrees = 45.0;
        opt.centre = at(u, top);
        iron.append(lathe(spear, opt));
    }
    // C-scrolls in the band between the middle rails.
    for (int i = 0; i < 3; ++i) {
        double u0 = kLeafWidth * (i + 0.5) / 3.0;
        for (double s : {-1.0, 1.0}) {
            std::vector<SweepPoint> path;
            for (int k = 0; k <= 18; ++k) {
                double t = static_cast<double>(k) / 18;
                double a = kPi * (0.2 + 1.55 * t);
                double r = 0.2 * (1.0 - 0.55 * t);
                double u = u0 + s * (0.2 - r * std::cos(a)) * 0.55;
                double y = 1.15 + s * (r * std::sin(a) - 0.05) * 1.1;
                path.push_back({at(u, y), 0.011});
            }
            SweepOptions opt;
            opt.sides = 5;
            opt.capStart = true;
            opt.capEnd = true;
            iron.append(sweep(path, opt));
        }
    }
}

void addArch(Mesh& iron) {
    double x0 = kOpeningLeft;
    double x1 = kOpeningRight;
    double mid = (x0 + x1) / 2;
    double half = (x1 - x0) / 2;
    for (double lift : {0.0, 0.22}) {
        std::vector<SweepPoint> path;
        for (int k = 0; k <= 32; ++k) {
            double t = static_cast<double>(k) / 32;
            double a = kPi * t;
            double x = mid - std::cos(a) * half;
            double y = 3.05 + lift + std::sin(a) * (0.45 - lift * 0.5);
            path.push_back({{x, y, kGateZ}, 0.028});
        }
        SweepOptions opt;
        opt.sides = 6;
        iron.append(sweep(path, opt));
    }
    // Short ties between the two arcs and a finial at the crown.
    for (int k = 1; k < 8; ++k) {
        double t = static_cast<double>(k) / 8;
        double a = kPi * t;
        double x = mid - std::cos(a) * half;
        double yLow = 3.05 + std::sin(a) * 0.45;
        double yHigh = 3.27 + std::sin(a) * 0.34;
        std::vector<SweepPoint> tie = {{{x, yLow, kGateZ}, 0.014}, {{x, yHigh, kGateZ}, 0.014}};
        SweepOptions opt;
        opt.sides = 5;
        iron.append(sweep(tie, opt));
    }
    std::vector<ProfilePoint> crown = {{0.0, 0.0, false},  {0.05, 0.05, false}, {0.06, 0.1, false},
                                       {0.03, 0.16, true}, {0.05, 0.2, false},  {0.0, 0.38, false}};
    LatheOptions opt;
    opt.segments = 12;
    opt.centre = {mid, 3.27 + 0.34 - 0.02, kGateZ};
    iron.append(lathe(crown, opt));
}

}  // namespace

ModelRecipe buildGardenGate() {
    ModelRecipe model = manifestRecipe(ModelId::GardenGate);
    model.materials = {{"GatePillarStone", 200, 192, 178, "fountain_stone.jpg"},
                       {"GardenWall", 170, 150, 128, "garden_wall.jpg"},
                       {"WallCoping", 190, 184, 172, "fountain_stone.jpg"},
                       {"WroughtIron", 48, 48, 52, "iron.jpg"}};
    Mesh stone;
    addPillar(stone, kOpeningLeft, -1.0);
    addPillar(stone, kOpeningRight, 1.0);
    Mesh wall;
    Mesh coping;
    addWall(wall, coping, kOpeningLeft - kPillarWidth, kOpeningLeft - kPillarWidth - kWallReach);
    addWall(wall, coping, kOpeningRight + kPillarWidth, kOpeningRight + kPillarWidth + kWallReach);
    Mesh iron;
    double open = kLeafOpenDegrees * kPi / 180.0;
    // Hinges just in front of the pillars' inner corners; the leaves swing
    // out toward +z, away from the path the camera takes into the garden.
    double hingeZ = kGateZ + kPillarWidth / 2 + 0.1;
    addLeaf(iron, {kOpeningLeft, 0.0, hingeZ}, {std::cos(open), 0.0, std::sin(open)});
    addLeaf(iron, {kOpeningRight, 0.0, hingeZ}, {-std::cos(open), 0.0, std::sin(open)});
    addArch(iron);
    model.pieces.push_back({"GatePillars", "GatePillarStone", stone});
    model.pieces.push_back({"GardenWall", "GardenWall", wall});
    model.pieces.push_back({"WallCoping", "WallCoping", coping});
    model.pieces.push_back({"GateIron", "WroughtIron", iron});
    return model;
}

}  // namespace modelgen
