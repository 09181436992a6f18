// The garden's lamps: a slender iron lantern post (drawn at both sides of the
// path from one model) with its glass as a separate, additively drawn model,
// and the five-lamp stand whose four scrolled arms and top hold five glass
// globes. Light centres sit where the show puts the lamp glows.
#include <cmath>

#include "modelgen/scene_models.h"

namespace modelgen {

namespace {

// Gate lamps: authored at the first of their two placements.
constexpr Vec3 kGateLampFoot = toVec3(model_manifest::kGateLampFoot);
constexpr double kLanternCentreY = 3.5;
// Heights above the lamp foot. 3.24 and 3.76 lie 0.26 below and above 3.5, so moving one end means
// moving the other to keep the glass centred.
constexpr double kGlassBottom = 3.24;
constexpr double kGlassTop = 3.76;
// Radii reach the corners of the hexagon, not the middle of its panes: a pane's middle is cos 30°
// nearer the axis, about 0.13 for the 0.15 at the bottom.
constexpr double kGlassRadiusBottom = 0.15;
constexpr double kGlassRadiusTop = 0.18;
// Shared by the glass, its two rings, the roof and the corner posts, so their corners agree in
// number and spacing.
constexpr int kLanternSides = 6;

// Five-lamp stand.
const Vec3 kStandFoot{-0.15, 0.0, 10.7};
// Order matters: the first four are the globes at the arm ends, the last stands above the post
// itself. buildFiveLampStand draws arms to the first four only.
const Vec3 kGlobeCentres[5] = {{0.85, 3.1, 10.7},
                               {-0.15, 3.1, 9.8},
                               {-1.1, 3.1, 10.7},
                               {-0.15, 3.1, 11.7},
                               {-0.15, 3.7, 10.7}};
// Lets each globe dip into its support: an arm globe reaches down to 2.96, under its cup's top at
// 2.985, and the top globe to 3.56, under the post's end at 3.565. A smaller radius would open a
// gap.
constexpr double kGlobeRadius = 0.14;

// Pieces refer to this material by the string "LampIron", so a new name has to be changed there
// too. The texture name is the one materialTextures() lists for wroughtIron.
Material ironMaterial() {
    return {"LampIron", 40, 40, 44, "iron.jpg"};
}

// Turns a half circle, from bottom pole to top pole, about the vertical axis. The climbing order
// makes the faces point outward in lathe(). The two end radii are set to exactly 0 instead of a
// rounded cosine, so the poles lie on the axis.
Mesh sphere(Vec3 centre, double radius, int segments, int rings) {
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        double a = -kPi / 2 + kPi * i / rings;
        profile.push_back(
            {i == 0 || i == rings ? 0.0 : radius * std::cos(a), radius * std::sin(a)});
    }
    LatheOptions opt;
    opt.segments = segments;
    opt.centre = centre;
    return lathe(profile, opt);
}

}  // namespace

// Merges post, frame, roof and finial into one iron mesh. Lathe heights count from the foot,
// because lathe() adds the centre, whereas swept posts and the finial need the foot added by hand.
ModelRecipe buildGateLamp() {
    ModelRecipe model = manifestRecipe(ModelId::GateLamp);
    model.materials = {ironMaterial()};
    LatheOptions post;
    post.segments = 16;
    post.centre = kGateLampFoot;
    post.vScale = 1.0;
    // Base, slender shaft with collars, and the cup the lantern sits in.
    std::vector<ProfilePoint> profile = {
        {0.20, -0.05, true},  {0.20, 0.06, true},   {0.16, 0.10, false}, {0.13, 0.22, false},
        {0.10, 0.30, true},   {0.075, 0.36, false}, {0.06, 0.50, false}, {0.052, 1.6, true},
        {0.07, 1.64, false},  {0.07, 1.70, true},   {0.05, 1.74, false}, {0.045, 2.9, true},
        {0.065, 2.95, false}, {0.065, 3.0, true},   {0.05, 3.04, false}, {0.09, 3.12, false},
        {0.14, 3.18, true},   {0.17, 3.2, false},   {0.17, 3.235, true}, {0.0, 3.235, false},
    };
    // The profile starts 0.05 below the foot with no face underneath, and closes on the axis at
    // 3.235, which keeps the cup's top 0.005 clear of the glass floor at 3.24.
    Mesh iron = lathe(profile, post);
    // Lantern frame: corner posts, rings at the glass edges, a roof and finial.
    for (int i = 0; i < kLanternSides; ++i) {
        double a = 2.0 * kPi * i / kLanternSides;
        Vec3 dir{std::cos(a), 0.0, std::sin(a)};
        // The post's centre line runs 0.012 outside the glass corner, the post's own radius, so it
        // leans outward with the glass. Its ends, at 3.23 and 3.77, stop within the heights of the
        // two rings.
        Vec3 lo =
            kGateLampFoot + Vec3{0, kGlassBottom - 0.01, 0} + dir * (kGlassRadiusBottom + 0.012);
        Vec3 hi = kGateLampFoot + Vec3{0, kGlassTop + 0.01, 0} + dir * (kGlassRadiusTop + 0.012);
        SweepOptions opt;
        opt.sides = 4;
        iron.append(sweep({{lo, 0.012}, {hi, 0.012}}, opt));
    }
    for (double y : {kGlassBottom, kGlassTop}) {
        // The exact comparison holds because y is a copy of one of the same two constants.
        double r = y == kGlassBottom ? kGlassRadiusBottom : kGlassRadiusTop;
        // A closed cross-section: the fifth point repeats the first to add the inner wall. The
        // inner radius is 0.005 less than the glass radius, so the ring overlaps the pane edge.
        std::vector<ProfilePoint> ring = {{r - 0.005, y - 0.02, true},
                                          {r + 0.02, y - 0.02, true},
                                          {r + 0.02, y + 0.015, true},
                                          {r - 0.005, y + 0.015, true},
                                          {r - 0.005, y - 0.02, false}};
        LatheOptions opt;
        opt.segments = kLanternSides;
        opt.faceted = true;
        opt.centre = kGateLampFoot;
        iron.append(lathe(ring, opt));
    }
    LatheOptions roofOpt;
    roofOpt.segments = kLanternSides;
    roofOpt.faceted = true;
    roofOpt.centre = kGateLampFoot;
    // 3.775, the top face of the upper ring, so the roof rests directly on it.
    const double eave = kGlassTop + 0.015;
    iron.append(lathe({{0.25, eave, true},
                       {0.25, eave + 0.025, true},
                       {0.12, eave + 0.185, false},
                       {0.05, eave + 0.285, true},
                       {0.0, eave + 0.285, false}},
                      roofOpt));
    // The roof's underside. Running from the axis outward at one height makes the face look down;
    // the reverse order would make it look up.
    iron.append(lathe({{0.0, eave, false}, {0.25, eave, false}}, roofOpt));
    iron.append(sphere(kGateLampFoot + Vec3{0, kGlassTop + 0.36, 0}, 0.05, 12, 6));
    model.pieces.push_back({"LampPost", "LampIron", iron});
    return model;
}

// Uses the same foot and lantern constants as buildGateLamp, so the glass fits its frame only
// while both models are placed alike. The profile goes out, up and back in, which closes the body
// and turns its faces outward.
ModelRecipe buildGateLampGlass() {
    ModelRecipe model = manifestRecipe(ModelId::GateLampGlass);
    model.materials = {{"LanternGlass", 226, 150, 66, ""}};
    // Six panes and a bottom pane, symmetric about the light centre's height.
    std::vector<ProfilePoint> glass = {{0.0, kGlassBottom, false},
                                       {kGlassRadiusBottom, kGlassBottom, true},
                                       {kGlassRadiusTop, kGlassTop, true},
                                       {0.0, kGlassTop, false}};
    LatheOptions opt;
    opt.segments = kLanternSides;
    opt.faceted = true;
    opt.centre = kGateLampFoot;
    model.pieces.push_back({"LanternGlass", "LanternGlass", lathe(glass, opt)});
    return model;
}

ModelRecipe buildFiveLampStand() {
    ModelRecipe model = manifestRecipe(ModelId::FiveLampStand);
    model.materials = {ironMaterial()};
    LatheOptions post;
    post.segments = 16;
    post.centre = kStandFoot;
    std::vector<ProfilePoint> profile = {
        {0.30, -0.05, true}, {0.30, 0.08, true},  {0.24, 0.12, false}, {0.18, 0.25, false},
        {0.12, 0.38, true},  {0.09, 0.45, false}, {0.075, 0.6, false}, {0.065, 2.45, true},
        {0.09, 2.5, false},  {0.10, 2.58, false}, {0.09, 2.66, true},  {0.06, 2.7, false},
        {0.05, 3.40, true},  {0.07, 3.45, false}, {0.09, 3.52, true},  {0.07, 3.56, false},
        {0.0, 3.565, false},
    };
    // The post ends just inside the top globe, which therefore needs no cup of its own.
    Mesh iron = lathe(profile, post);
    for (int i = 0; i < 4; ++i) {
        Vec3 globe = kGlobeCentres[i];
        // Heights are dropped, so reach is the horizontal distance: 1.0 for the first globe, 0.9
        // for the second. The top globe would give 0 and a division by zero, hence the loop over
        // four.
        Vec3 out = Vec3{globe.x, 0, globe.z} - Vec3{kStandFoot.x, 0, kStandFoot.z};
        double reach = length(out);
        Vec3 dir = out / reach;
        auto at = [&](double r, double y) { return kStandFoot + dir * r + Vec3{0, y, 0}; };
        // Arm: out from the post collar, dipping slightly, then turning up
        // into the cup below the globe.
        std::vector<SweepPoint> arm;
        const int steps = 20;
        for (int k = 0; k <= steps; ++k) {
            double t = static_cast<double>(k) / steps;
            // The sine slows the outward travel to nothing at t = 1, where the fourth power lifts
            // fastest, so the arm ends upright. It starts inside the collar at r 0.05, y 2.58 and
            // ends at the globe's axis at y 2.92, within the cup's 2.90 to 2.985.
            double r = 0.05 + (reach - 0.05) * std::sin(t * kPi / 2);
            double y = 2.58 - 0.06 * std::sin(t * kPi) + 0.34 * std::pow(t, 4.0);
            arm.push_back({at(r, y), 0.024 - 0.006 * t});
        }
        SweepOptions opt;
        opt.sides = 7;
        iron.append(sweep(arm, opt));
        // A curl under the arm for the wrought look.
        std::vector<SweepPoint> curl;
        for (int k = 0; k <= 22; ++k) {
            double t = static_cast<double>(k) / 22;
            double a = kPi * 2.0 * t;
            double rr = 0.13 * (1.0 - 0.7 * t);
            // One full turn whose radius shrinks from 0.13 to 0.039 while its centre drifts 0.2
            // outward. It begins at r 0.36, y 2.524, which touches the underside of the arm.
            curl.push_back(
                {at(0.36 + 0.2 * t + rr * std::sin(a) * 0.6, 2.42 + rr * std::cos(a) * 0.8),
                 0.012});
        }
        SweepOptions curlOpt;
        curlOpt.sides = 5;
        curlOpt.capEnd = true;
        curlOpt.capStart = true;
        iron.append(sweep(curl, curlOpt));
        std::vector<ProfilePoint> cup = {{0.0, 2.90, false},    {0.03, 2.905, false},
                                         {0.05, 2.93, false},   {0.085, 2.965, true},
                                         {0.065, 2.985, false}, {0.0, 2.985, false}};
        LatheOptions cupOpt;
        cupOpt.segments = 12;
        // Cup heights are measured from y = 0, which is also the height of the stand's foot.
        cupOpt.centre = {globe.x, 0.0, globe.z};
        iron.append(lathe(cup, cupOpt));
    }
    model.pieces.push_back({"LampStand", "LampIron", iron});
    return model;
}

ModelRecipe buildFiveLampGlobes() {
    ModelRecipe model = manifestRecipe(ModelId::FiveLampGlobes);
    // Warm but not saturated, so the flashes of the glows still read.
    model.materials = {{"GlobeGlass", 214, 150, 78, ""}};
    for (int i = 0; i < 5; ++i) {
        // Each globe is a piece of its own, numbered from 1 in the order of kGlobeCentres.
        model.pieces.push_back({"Globe" + std::to_string(i + 1), "GlobeGlass",
                                sphere(kGlobeCentres[i], kGlobeRadius, 18, 10)});
    }
    return model;
}

}  // namespace modelgen
