// The island's weathered rock: a boulder sunk into the ground with layered
// ledges and a small flattened crown where the palm stands at y = 4.45.
// rock+gras is the fine rock with tufts of grass on its ledges and around
// its foot; rock is a coarse copy of the same outline, slightly shrunk so it
// stays inside the visible one, closed and consistently wound, that only
// casts the shadow.
#include <algorithm>
#include <cmath>

#include "modelgen/scene_models.h"

namespace modelgen {

namespace {

constexpr int kFineCells = 16;   // per cube face side
constexpr int kCoarseCells = 8;  // 768 triangles
constexpr double kCoarseInset = 0.18;
constexpr double kCoarseErosion = 0.1;  // radians around each coarse direction
constexpr int kTuftCount = 100;
constexpr int kBladesPerTuft = 9;

Vec2 rockUv(Vec3 p) {
    return {(p.x + 0.35 * p.z) / 3.2, (0.9 * p.y + 0.4 * p.z) / 3.2};
}

// Area-weighted vertex normals, as the show's reader computes them.
std::vector<Vec3> vertexNormals(const Mesh& mesh) {
    std::vector<Vec3> n(mesh.positions.size());
    for (const auto& t : mesh.triangles) {
        Vec3 a = mesh.positions[t[0]];
        Vec3 f = cross(mesh.positions[t[1]] - a, mesh.positions[t[2]] - a);
        for (int k = 0; k < 3; ++k) {
            n[t[k]] = n[t[k]] + f;
        }
    }
    for (Vec3& v : n) {
        v = normalized(v);
    }
    return n;
}

// A tuft of bent, tapering blades, each five shared vertices.
void addTuft(Mesh& grass, Vec3 root, Vec3 up, Random& random) {
    for (int b = 0; b < kBladesPerTuft; ++b) {
        double azimuth = random.uniform(0.0, 2.0 * kPi);
        double spread = random.uniform(0.0, 0.12);
        Vec3 out{std::cos(azimuth), 0.0, std::sin(azimuth)};
        Vec3 base = root + out * spread;
        double height = random.uniform(0.28, 0.55);
        double lean = random.uniform(0.15, 0.6);
        Vec3 dir = normalized(up + out * lean);
        Vec3 across = normalized(cross(dir, out));
        if (length(across) < 0.5) {
            across = {1, 0, 0};
        }
        double w = random.uniform(0.022, 0.035);
        Vec3 mid = base + dir * (height * 0.55);
        Vec3 tip = base + normalized(dir + out * lean * 0.9) * height + Vec3{0, -0.05 * lean, 0};
        int bl = grass.addVertex(base - across * w, {0.0, 0.0});
        int br = grass.addVertex(base + across * w, {1.0, 0.0});
        int ml = grass.addVertex(mid - across * (w * 0.7), {0.15, 0.55});
        int mr = grass.addVertex(mid + across * (w * 0.7), {0.85, 0.55});
        int tp = grass.addVertex(tip, {0.5, 1.0});
        grass.addTriangle(bl, br, mr);
        grass.addTriangle(bl, mr, ml);
        grass.addTriangle(ml, mr, tp);
    }
}

Mesh grassTufts(const Mesh& rock) {
    std::vector<Vec3> normals = vertexNormals(rock);
    Random random(0x6A55u);
    std::vector<Vec3> roots;
    Mesh grass;
    int attempts = 0;
    while (static_cast<int>(roots.size()) < kTuftCount && attempts < 20000) {
        ++attempts;
        size_t i = random.next() % rock.positions.size();
        Vec3 p = rock.positions[i];
        Vec3 n = normals[i];
        bool foot = p.y > -0.45 && p.y < 0.35;
        bool ledge = n.y > 0.55 && p.y > 0.35;
        double axisDistance = std::hypot(p.x, p.z);
        if (!(foot || ledge) || axisDistance < 0.7) {
            continue;
        }
        bool crowded = false;
        for (const Vec3& q : roots) {
            crowded = crowded || length(q - p) < 0.55;
        }
        if (crowded) {
            continue;
        }
        roots.push_back(p);
        Vec3 up = foot ? Vec3{0, 1, 0} : normalized(n + Vec3{0, 1.5, 0});
        addTuft(grass, p - up * 0.03, up, random);
    }
    return grass;
}

// The coarse rock's radius: the smallest fine radius around the direction,
// a little less. Its flat chords then stay under the visible surface even
// across fissures, so the rock does not shadow its own lit side.
double coarseRockRadius(Vec3 d) {
    Vec3 reference = std::fabs(d.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    Vec3 a = normalized(cross(d, reference));
    Vec3 b = cross(d, a);
    double r = rockRadius(d);
    for (double angle : {kCoarseErosion * 0.5, kCoarseErosion}) {
        for (int k = 0; k < 8; ++k) {
            double phi = 2.0 * kPi * k / 8;
            Vec3 around = normalized(d + (a * std::cos(phi) + b * std::sin(phi)) * std::tan(angle));
            r = std::min(r, rockRadius(around));
        }
    }
    return r - kCoarseInset;
}

}  // namespace

Vec3 rockCentre() {
    return {0.0, 0.4, 0.0};
}

double rockRadius(Vec3 d) {
    const Vec3 semi{4.1, 4.4, 3.6};
    double q = (d.x / semi.x) * (d.x / semi.x) + (d.y / semi.y) * (d.y / semi.y) +
               (d.z / semi.z) * (d.z / semi.z);
    double r = 1.0 / std::sqrt(q);
    double large = fractalNoise(d * 1.3, 4, 11u);
    double fine = fractalNoise(d * 4.5, 3, 23u);
    // Ridged noise cuts fissures; the rest roughens the outline.
    double ridge = 1.0 - std::fabs(fractalNoise(d * 2.2, 3, 37u));
    r *= 1.0 + 0.2 * large + 0.05 * fine - 0.07 * ridge * ridge * ridge;
    // Weathered strata: shallow ledges in horizontal layers.
    double y = d.y * r;
    double layer = 0.5 + 0.5 * std::sin(y * 5.2 + 2.5 * large);
    r *= 1.0 - 0.06 * layer * layer;
    // A flattened crown for the palm's foot.
    double crown = (kPalmBaseY - rockCentre().y) / std::max(d.y, 1e-6);
    double w = smoothstep(0.86, 0.985, d.y);
    return r + (crown - r) * w;
}

ModelRecipe buildRockWithGrass() {
    ModelRecipe model = manifestRecipe(ModelId::RockWithGrass);
    model.materials = {{"WeatheredRock", 150, 140, 126, "rock.jpg"},
                       {"GrassTufts", 96, 124, 52, "grass_blades.jpg"}};
    Mesh rock = displacedSphere(rockCentre(), kFineCells, rockRadius, rockUv);
    Mesh grass = grassTufts(rock);
    model.pieces.push_back({"Rock", "WeatheredRock", rock});
    model.pieces.push_back({"Grass", "GrassTufts", grass});
    return model;
}

ModelRecipe buildRock() {
    ModelRecipe model = manifestRecipe(ModelId::Rock);
    model.materials = {{"WeatheredRock", 150, 140, 126, "rock.jpg"}};
    Mesh rock = displacedSphere(rockCentre(), kCoarseCells, coarseRockRadius, rockUv);
    model.pieces.push_back({"RockShadow", "WeatheredRock", rock});
    return model;
}

}  // namespace modelgen
