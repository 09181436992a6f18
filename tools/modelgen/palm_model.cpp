// The palm on the rock: a curved trunk of ringed segments rising from
// (0, 4.45, 0), a crown with a few coconuts, and ten drooping fronds made of
// real geometry (a folded strip with serrated leaflet edges). It casts the
// island's long shadow, so every triangle counts: about 1,400 in all.
#include <cmath>

#include "modelgen/scene_models.h"

namespace modelgen {

namespace {

constexpr int kTrunkSides = 7;
constexpr int kTrunkSegments = 14;
constexpr int kFrondCount = 10;
// Being odd, this gives the tip the even index 20, so the tip is not narrowed as an odd station.
constexpr int kFrondStations = 21;

// Quadratic curve that starts at a (t = 0) and ends at c (t = 1); b only pulls it sideways and is
// not on the path in general.
Vec3 bezier(Vec3 a, Vec3 b, Vec3 c, double t) {
    double u = 1.0 - t;
    return a * (u * u) + b * (2.0 * u * t) + c * (t * t);
}

// Starts 0.12 below the height of the rock's flattened crown, which hides the uncapped lower end.
const Vec3 kTrunkBase{0.0, kPalmBaseY - 0.12, 0.0};
const Vec3 kTrunkBend{-0.35, 6.7, -0.1};
const Vec3 kCrown{0.9, 9.2, 0.35};

Mesh trunk() {
    std::vector<SweepPoint> path;
    const int rings = kTrunkSegments * 2;
    for (int k = 0; k <= rings; ++k) {
        double t = static_cast<double>(k) / rings;
        // Linear taper plus a root flare that fades quickly: 0.38 at t = 0, about 0.165 at t = 1.
        double r = 0.25 - 0.085 * t + 0.13 * std::exp(-t * 14.0);
        // Each segment swells toward its upper end, then steps in.
        if (k % 2 == 1) {
            r *= 1.1;
        }
        path.push_back({bezier(kTrunkBase, kTrunkBend, kCrown, t), r});
    }
    SweepOptions opt;
    opt.sides = kTrunkSides;
    opt.vScale = 0.6;
    opt.capStart = false;
    return sweep(path, opt);
}

// Lathes a unit circle from the bottom pole up, which makes the normals face outward, then
// stretches it. The end radii are set to exactly 0 because the computed cosine may miss zero, and
// lathe makes a single pole vertex only at radius 0.
Mesh sphere(Vec3 centre, Vec3 radii, int segments, int rings) {
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        double a = -kPi / 2 + kPi * i / rings;
        profile.push_back({i == 0 || i == rings ? 0.0 : std::cos(a), std::sin(a)});
    }
    LatheOptions opt;
    opt.segments = segments;
    Mesh m = lathe(profile, opt);
    m.transform([&](Vec3 p) { return centre + Vec3{p.x * radii.x, p.y * radii.y, p.z * radii.z}; });
    return m;
}

Mesh frond(double azimuthDegrees, double elevationDegrees, double length, double droop,
           Random& random) {
    double a = azimuthDegrees * kPi / 180.0;
    double e = elevationDegrees * kPi / 180.0;
    Vec3 out{std::cos(a), 0.0, std::sin(a)};
    Vec3 side{-std::sin(a), 0.0, std::cos(a)};
    Vec3 start = kCrown + out * 0.12 + Vec3{0, 0.08, 0};
    double twist = random.uniform(-0.15, 0.15);
    std::vector<LeafStation> stations;
    for (int k = 0; k < kFrondStations; ++k) {
        double t = static_cast<double>(k) / (kFrondStations - 1);
        double s = t * length;
        // Reach and height along the frond; droop grows with t squared, so the frond leaves at its
        // elevation and bends down later. With 45 degrees, length 3.5 and droop 0.5 the tip ends
        // about 2.18 out and 0.72 up from the start.
        double h = s * std::cos(e) * (1.0 - 0.12 * t);
        double y = s * std::sin(e) - droop * t * t * length;
        Vec3 p = start + out * h + side * (twist * t * t * length) + Vec3{0, y, 0};
        // Widest near t = 0.4, at about 0.42; the added 0.01 keeps the tip from shrinking to zero
        // width.
        double w = 0.46 * std::sin(kPi * std::pow(t, 0.75)) * (1.0 - 0.25 * t) + 0.01;
        // Alternate wide and narrow stations: the serrated edge reads as
        // separate leaflets.
        if (k % 2 == 1) {
            w *= 0.32;
        }
        if (k == 0) {
            w = 0.02;
        }
        stations.push_back({p, w});
    }
    return leafStrip(stations, side, -24.0);
}

}  // namespace

ModelRecipe buildPalm() {
    ModelRecipe model = manifestRecipe(ModelId::Palm);
    model.materials = {{"PalmBark", 140, 112, 84, "palm_bark.jpg"},
                       {"PalmLeaf", 80, 130, 50, "palm_leaf.jpg"},
                       {"Coconut", 92, 70, 40, ""}};
    Mesh bark = trunk();
    // This ball encloses the trunk's open upper end, whose radius of about 0.165 is smaller than
    // the ball's at that height.
    bark.append(sphere(kCrown + Vec3{0, 0.05, 0}, {0.26, 0.22, 0.26}, 8, 5));
    model.pieces.push_back({"PalmTrunk", "PalmBark", bark});
    Mesh nuts;
    for (int i = 0; i < 3; ++i) {
        double a = 2.0 * kPi * i / 3 + 0.5;
        nuts.append(sphere(kCrown + Vec3{0.24 * std::cos(a), -0.18, 0.24 * std::sin(a)},
                           {0.13, 0.15, 0.13}, 7, 4));
    }
    model.pieces.push_back({"Coconuts", "Coconut", nuts});
    // One generator with a fixed seed serves all fronds, so adding, removing or reordering a draw,
    // including the twist inside frond, changes every later frond.
    Random random(0xA1A1u);
    for (int i = 0; i < kFrondCount; ++i) {
        // Steps of 36 degrees fill the circle with ten fronds; the jitter leaves neighbours at
        // least 18 degrees apart.
        double azimuth = 36.0 * i + random.uniform(-9.0, 9.0);
        bool upper = i % 2 == 0;
        double elevation = upper ? random.uniform(38.0, 52.0) : random.uniform(12.0, 24.0);
        double len = random.uniform(3.3, 4.0);
        double droop = upper ? random.uniform(0.45, 0.6) : random.uniform(0.35, 0.5);
        model.pieces.push_back({"Frond" + std::to_string(i + 1), "PalmLeaf",
                                frond(azimuth, elevation, len, droop, random)});
    }
    return model;
}

}  // namespace modelgen
