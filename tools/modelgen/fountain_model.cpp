// The tiered stone fountain: a raised lower basin on a stepped plinth, a
// column with four spouts, an upper basin, and a top ornament with four more
// spouts and a finial. Measurements follow the water discs, the jets and the
// rising light of the garden: lower water y 1.5 r 1.75, lower spouts y 1.95
// r 0.5, upper water y 2.32 r 0.83, upper spouts y 2.97 r 0.4.
#include <cmath>

#include "modelgen/scene_models.h"

namespace modelgen {

namespace {

constexpr double kLowerSpoutY = 1.95;
constexpr double kLowerSpoutRadius = 0.5;
constexpr double kUpperSpoutY = 2.97;
constexpr double kUpperSpoutRadius = 0.4;

std::vector<ProfilePoint> lowerBasinProfile() {
    return {
        {2.42, -0.05, true},  {2.42, 0.10, true},   {2.24, 0.10, true},   {2.24, 0.20, true},
        {2.10, 0.20, true},   {2.10, 0.26, false},  {2.05, 0.31, false},  {2.00, 0.36, true},
        {1.97, 0.60, false},  {1.955, 0.95, false}, {1.965, 1.22, true},  {2.00, 1.27, false},
        {2.02, 1.31, true},   {2.04, 1.44, false},  {2.075, 1.50, false}, {2.08, 1.55, false},
        {2.06, 1.595, false}, {2.02, 1.615, true},  {1.80, 1.62, false},  {1.755, 1.61, false},
        {1.735, 1.585, true}, {1.73, 1.40, false},  {1.72, 1.10, true},   {1.55, 1.06, false},
        {0.9, 1.04, false},   {0.40, 1.03, false},
    };
}

std::vector<ProfilePoint> columnProfile() {
    return {
        {0.46, 1.00, true},  {0.46, 1.07, false}, {0.43, 1.11, false},  {0.36, 1.13, true},
        {0.34, 1.17, false}, {0.30, 1.19, true},  {0.215, 1.22, false}, {0.205, 1.45, false},
        {0.20, 1.70, false}, {0.205, 1.80, true}, {0.25, 1.83, false},  {0.27, 1.87, false},
        {0.27, 2.03, false}, {0.25, 2.07, true},  {0.215, 2.09, false}, {0.21, 2.12, false},
    };
}

std::vector<ProfilePoint> upperBasinProfile() {
    return {
        {0.20, 2.085, false},  {0.30, 2.09, false},  {0.45, 2.12, false},  {0.62, 2.17, false},
        {0.76, 2.23, false},   {0.855, 2.275, true}, {0.885, 2.30, false}, {0.905, 2.335, false},
        {0.905, 2.365, false}, {0.885, 2.385, true}, {0.84, 2.387, false}, {0.822, 2.375, false},
        {0.812, 2.35, true},   {0.80, 2.28, false},  {0.74, 2.22, false},  {0.55, 2.185, false},
        {0.30, 2.175, false},  {0.0, 2.17, false},
    };
}

// A small cup on a knotted stem, its four spouts on the lip, and an acorn
// finial rising from the cup's floor.
std::vector<ProfilePoint> ornamentProfile() {
    return {
        {0.16, 2.17, true},    {0.16, 2.21, false},  {0.12, 2.245, true},  {0.09, 2.29, false},
        {0.078, 2.42, false},  {0.082, 2.58, true},  {0.115, 2.61, false}, {0.115, 2.655, true},
        {0.085, 2.69, false},  {0.095, 2.73, false}, {0.15, 2.785, false}, {0.23, 2.845, false},
        {0.30, 2.895, false},  {0.34, 2.93, false},  {0.35, 2.95, false},  {0.338, 2.965, true},
        {0.315, 2.958, false}, {0.26, 2.93, false},  {0.15, 2.905, false}, {0.07, 2.9, true},
        {0.058, 2.93, false},  {0.05, 3.0, false},   {0.048, 3.07, true},  {0.075, 3.1, false},
        {0.09, 3.16, false},   {0.088, 3.24, false}, {0.07, 3.31, false},  {0.045, 3.37, false},
        {0.02, 3.43, false},   {0.0, 3.47, false},
    };
}

// A spout: a slightly curved stone pipe leaving the hub and ending in a lip
// whose mouth centre is `mouth`, pointing along `direction` (horizontal).
void addSpout(Mesh& stone, Mesh& hole, Vec3 mouth, Vec3 direction, double startRadius,
              double pipeRadius, double rise) {
    Vec3 start = Vec3{0, mouth.y + rise, 0} + direction * startRadius;
    Vec3 reach = mouth - start;
    double run = dot(reach, direction);
    std::vector<SweepPoint> path;
    const int steps = 7;
    for (int i = 0; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        // Height eases in so the mouth ends level.
        double h = rise * (1.0 - t) * (1.0 - t);
        Vec3 p = Vec3{0, mouth.y + h, 0} + direction * (startRadius + run * t);
        double r = pipeRadius * (1.25 - 0.25 * t);
        path.push_back({p, r});
    }
    // A rolled lip just behind the mouth.
    Vec3 lipBack = mouth - direction * 0.012;
    path.back().position = lipBack;
    path.push_back({mouth - direction * 0.004, pipeRadius * 1.35});
    path.push_back({mouth, pipeRadius * 1.2});
    SweepOptions opt;
    opt.sides = 10;
    opt.vScale = 2.0;
    stone.append(sweep(path, opt));
    // The dark opening, set a little into the lip.
    std::vector<SweepPoint> opening = {{mouth - direction * 0.02, pipeRadius * 0.8},
                                       {mouth - direction * 0.001, pipeRadius * 0.8}};
    SweepOptions holeOpt;
    holeOpt.sides = 10;
    holeOpt.capEnd = true;
    hole.append(sweep(opening, holeOpt));
}

}  // namespace

ModelRecipe buildFountain() {
    ModelRecipe model = manifestRecipe(ModelId::Fountain);
    model.materials = {{"FountainStone", 214, 206, 190, "fountain_stone.jpg"},
                       {"SpoutOpening", 38, 36, 34, ""}};

    LatheOptions wide;
    wide.segments = 80;
    wide.uRepeat = 8.0;
    wide.vScale = 0.9;
    Mesh stone = lathe(lowerBasinProfile(), wide);

    LatheOptions narrow;
    narrow.segments = 40;
    narrow.uRepeat = 2.0;
    narrow.vScale = 0.9;
    stone.append(lathe(columnProfile(), narrow));

    LatheOptions upper;
    upper.segments = 64;
    upper.uRepeat = 4.0;
    upper.vScale = 0.9;
    stone.append(lathe(upperBasinProfile(), upper));
    stone.append(lathe(ornamentProfile(), narrow));

    Mesh hole;
    const Vec3 directions[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& d : directions) {
        addSpout(stone, hole, Vec3{0, kLowerSpoutY, 0} + d * kLowerSpoutRadius, d, 0.24, 0.034,
                 0.05);
        addSpout(stone, hole, Vec3{0, kUpperSpoutY, 0} + d * kUpperSpoutRadius, d, 0.29, 0.024,
                 0.0);
    }
    model.pieces.push_back({"FountainStone", "FountainStone", stone});
    model.pieces.push_back({"SpoutOpenings", "SpoutOpening", hole});
    return model;
}

}  // namespace modelgen
