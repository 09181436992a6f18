// Shape builders of the modelling toolkit; see mesh_toolkit.h.
//
// [SECTION] vectors and noise
// [SECTION] mesh
// [SECTION] lathe
// [SECTION] sweep
// [SECTION] boxes
// [SECTION] displaced sphere
// [SECTION] leaf strip
// [SECTION] implicit surface
// [SECTION] checks
#include "modelgen/mesh_toolkit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace modelgen {

// ---------------------------------------------------------------- [SECTION] vectors and noise

Vec3 rotateY(Vec3 p, double degrees) {
    double r = degrees * kPi / 180.0;
    double c = std::cos(r);
    double s = std::sin(r);
    // A positive angle takes +x toward -z: at 90 degrees (1, 0, 0) becomes (0, 0, -1). Lathe
    // columns advance the other way, from +x toward +z.
    return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
}

// The axis must have unit length, otherwise the result is scaled as well as turned; sweep() and
// leafStrip() divide by the length before calling.
Vec3 rotateAxis(Vec3 p, Vec3 axis, double radians) {
    // Rodrigues' formula.
    double c = std::cos(radians);
    double s = std::sin(radians);
    return p * c + cross(axis, p) * s + axis * (dot(axis, p) * (1.0 - c));
}

double clamp01(double t) {
    return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
}

// The edges must differ, since equal ones divide by zero. Swapped edges give a falling step. For
// edges 0 and 2, x = 0.5 gives t = 0.25 and a result of 0.15625.
double smoothstep(double edge0, double edge1, double x) {
    double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

namespace {

// Depends on nothing but its arguments, so a model comes out the same on every run. Negative
// coordinates wrap to unsigned values, which is well defined, and the rotations between steps make
// (1, 2, 3) and (3, 2, 1) mix differently.
uint32_t hash3(int x, int y, int z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h = (h << 17) | (h >> 15);
    h ^= static_cast<uint32_t>(z) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

Vec3 latticeGradient(int x, int y, int z, uint32_t seed) {
    uint32_t h = hash3(x, y, z, seed);
    // A direction from two hashed angles; uniform enough for our shapes.
    double a = (h & 0xFFFFu) / 65535.0 * 2.0 * kPi;
    // The high 16 bits choose the height b from -1 to 1, the low 16 bits the angle around the
    // vertical. Even heights spread directions evenly over a sphere, and r makes the vector unit
    // length.
    double b = ((h >> 16) / 65535.0) * 2.0 - 1.0;
    double r = std::sqrt(1.0 - b * b);
    return {r * std::cos(a), b, r * std::sin(a)};
}

// Has zero slope and zero curvature at 0 and 1, so neighbouring noise cells join without a visible
// crease.
double fade(double t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

}  // namespace

double gradientNoise(Vec3 p, uint32_t seed) {
    // Uses floor, not a plain cast, so cells continue below zero: -0.25 belongs to cell -1 with
    // fraction 0.75, where a cast would give cell 0 and a negative fraction.
    int x0 = static_cast<int>(std::floor(p.x));
    int y0 = static_cast<int>(std::floor(p.y));
    int z0 = static_cast<int>(std::floor(p.z));
    double fx = p.x - x0;
    double fy = p.y - y0;
    double fz = p.z - z0;
    double corners[8];
    // The bits of i pick the corner: bit 0 steps in x, bit 1 in y, bit 2 in z. The mixes below
    // rely on this order. Each corner contributes its gradient dotted with the offset from it, so
    // the noise is zero at lattice points.
    for (int i = 0; i < 8; ++i) {
        int dx = i & 1;
        int dy = (i >> 1) & 1;
        int dz = (i >> 2) & 1;
        Vec3 g = latticeGradient(x0 + dx, y0 + dy, z0 + dz, seed);
        corners[i] = dot(g, {fx - dx, fy - dy, fz - dz});
    }
    double u = fade(fx);
    double v = fade(fy);
    double w = fade(fz);
    auto mix = [](double a, double b, double t) { return a + (b - a) * t; };
    double x00 = mix(corners[0], corners[1], u);
    double x10 = mix(corners[2], corners[3], u);
    double x01 = mix(corners[4], corners[5], u);
    double x11 = mix(corners[6], corners[7], u);
    // The factor raises the contrast, and the result is not confined to -1..1: gradients that all
    // point at the cell centre would give about 0.87 there before scaling.
    return 1.8 * mix(mix(x00, x10, v), mix(x01, x11, v), w);
}

// Needs at least one octave, because the sum is divided by the total amplitude: 1.75 for three
// octaves (1 + 0.5 + 0.25). This keeps the strength comparable whatever the count.
double fractalNoise(Vec3 p, int octaves, uint32_t seed) {
    double sum = 0.0;
    double amplitude = 1.0;
    double norm = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * gradientNoise(p, seed + static_cast<uint32_t>(i) * 101u);
        norm += amplitude;
        amplitude *= 0.5;
        // The uneven factor and the shift keep the lattices of successive octaves from lining up,
        // which would stack their zero points, above all at the origin.
        p = p * 2.03 + Vec3{17.1, 9.3, 4.7};
    }
    return sum / norm;
}

// Steps the state by a constant, then scrambles a copy of it, so the sequence follows entirely
// from the starting state. An added or removed call shifts each later value.
uint32_t Random::next() {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

double Random::uniform(double lo, double hi) {
    // Divides by the largest 32-bit value, so hi itself can be returned.
    return lo + (hi - lo) * (next() / 4294967295.0);
}

// ---------------------------------------------------------------- [SECTION] mesh

int Mesh::addVertex(Vec3 p, Vec2 uv) {
    // Positions and texture coordinates are parallel arrays and must grow together; the returned
    // index serves for both.
    positions.push_back(p);
    uvs.push_back(uv);
    return static_cast<int>(positions.size()) - 1;
}

void Mesh::addTriangle(int a, int b, int c) {
    triangles.push_back({a, b, c});
}

// Corners go round the quad in order, and that order decides which side is the front. The cut runs
// from a to c, which matters for quads that are not flat.
void Mesh::addQuad(int a, int b, int c, int d) {
    addTriangle(a, b, c);
    addTriangle(a, c, d);
}

void Mesh::append(const Mesh& other) {
    // Taken before the insertion, since the other mesh's indices must be shifted by the old vertex
    // count. Coinciding vertices are not merged, so joined parts keep hard borders. The other mesh
    // must not be this one, as its arrays are read while these grow.
    int base = static_cast<int>(positions.size());
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    for (const auto& t : other.triangles) {
        triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    }
}

// Moves positions only. A mapping that mirrors the mesh leaves the triangle order as it was and so
// turns the faces inside out.
void Mesh::transform(const std::function<Vec3(Vec3)>& f) {
    for (Vec3& p : positions) {
        p = f(p);
    }
}

// ---------------------------------------------------------------- [SECTION] lathe

namespace {

// Points this close to the axis are treated as a single vertex, which avoids a ring of triangles
// without area.
bool isPole(const ProfilePoint& point) {
    return point.radius < 1e-9;
}

// Whether the profile step into point i is horizontal: a ring that is one
// plane all round.
bool isFlatStep(const std::vector<ProfilePoint>& profile, size_t i) {
    // Looks back one point, so i must be at least 1.
    return std::fabs(profile[i].height - profile[i - 1].height) < 1e-12;
}

// Profile arc length gives v, so the texture keeps its scale up walls.
std::vector<double> profileArcLengths(const std::vector<ProfilePoint>& profile) {
    // Points (radius, height) of (0, 0), (3, 0) and (3, 4) get the lengths 0, 3 and 7.
    std::vector<double> arc(profile.size(), 0.0);
    for (size_t i = 1; i < profile.size(); ++i) {
        double dr = profile[i].radius - profile[i - 1].radius;
        double dh = profile[i].height - profile[i - 1].height;
        arc[i] = arc[i - 1] + std::sqrt(dr * dr + dh * dh);
    }
    return arc;
}

// Column j of the ring a profile point sweeps around the axis.
Vec3 latheRingPoint(const ProfilePoint& q, int j, const LatheOptions& options) {
    const double start = options.startDegrees * kPi / 180.0;
    double a = start + 2.0 * kPi * j / options.segments;
    return Vec3{options.centre.x + q.radius * std::cos(a), options.centre.y + q.height,
                options.centre.z + q.radius * std::sin(a)};
}

// The smooth surface: one ring of vertices per profile point, shared by the
// strips on both sides of it but at a crease.
void latheSmooth(const std::vector<ProfilePoint>& profile, const LatheOptions& options,
                 const std::vector<double>& arc, Mesh& mesh) {
    // Walks up the profile, joining each new ring to the previous one, so the profile needs at
    // least one point.
    const int segments = options.segments;
    // Emits one ring (segments + 1 columns for the texture seam, or a pole).
    auto emitRing = [&](size_t i) {
        std::vector<int> ring;
        bool pole = isPole(profile[i]);
        for (int j = 0; j <= segments; ++j) {
            if (pole && j > 0) {
                // A pole repeats its one index for each column, so connect() can address poles and
                // full rings in the same way.
                ring.push_back(ring.front());
                continue;
            }
            // The last column lies on the first but has its own vertex, as u must reach uRepeat
            // there instead of jumping back to 0. A pole has no angle and takes the middle.
            double u = (pole ? 0.5 : static_cast<double>(j) / segments) * options.uRepeat;
            ring.push_back(mesh.addVertex(latheRingPoint(profile[i], j, options),
                                          {u, arc[i] * options.vScale}));
        }
        return ring;
    };
    auto connect = [&](const std::vector<int>& a, const std::vector<int>& b, size_t ia, size_t ib) {
        bool poleA = isPole(profile[ia]);
        bool poleB = isPole(profile[ib]);
        for (int j = 0; j < segments; ++j) {
            if (poleA && poleB) {
                continue;
            }
            if (poleA) {
                mesh.addTriangle(a[j], b[j], b[j + 1]);
            } else if (poleB) {
                mesh.addTriangle(a[j], b[j], a[j + 1]);
            } else {
                // With this order a climbing profile faces away from the axis and a descending one
                // toward it. At constant height, a growing radius faces down and a shrinking one
                // up. Callers choose the order of their points by this.
                mesh.addQuad(a[j], b[j], b[j + 1], a[j + 1]);
            }
        }
    };
    std::vector<int> previous = emitRing(0);
    for (size_t i = 1; i < profile.size(); ++i) {
        std::vector<int> current = emitRing(i);
        connect(previous, current, i - 1, i);
        // A crease emits the same ring again, so the strips above and below share no vertices and
        // averaged normals stay separate. The last point has no strip after it and needs no second
        // ring.
        bool split = profile[i].crease && i + 1 < profile.size();
        previous = split ? emitRing(i) : current;
    }
}

// The faceted surface but its flat rings: every facet strip gets its own
// vertices (hard edges around).
void latheFacetStrips(const std::vector<ProfilePoint>& profile, const LatheOptions& options,
                      const std::vector<double>& arc, Mesh& mesh) {
    const int segments = options.segments;
    for (int j = 0; j < segments; ++j) {
        // Two vertices at the edges of facet j. Neighbouring facets make their own copies of the
        // shared edge, which keeps it hard.
        auto facetRing = [&](size_t i) {
            std::vector<int> ring;
            for (int k = 0; k <= 1; ++k) {
                double u = static_cast<double>(j + k) / segments * options.uRepeat;
                ring.push_back(mesh.addVertex(latheRingPoint(profile[i], j + k, options),
                                              {u, arc[i] * options.vScale}));
            }
            return ring;
        };
        std::vector<int> previous;
        bool havePrevious = false;
        for (size_t i = 1; i < profile.size(); ++i) {
            if (isFlatStep(profile, i)) {
                // A flat step is left to latheFlatRings. Forgetting the previous pair makes the
                // next wall start with fresh vertices on the far side of the gap.
                havePrevious = false;
                continue;
            }
            if (!havePrevious) {
                previous = facetRing(i - 1);
            }
            std::vector<int> current = facetRing(i);
            bool poleA = isPole(profile[i - 1]);
            bool poleB = isPole(profile[i]);
            if (poleA) {
                mesh.addTriangle(previous[0], current[0], current[1]);
            } else if (poleB) {
                mesh.addTriangle(previous[0], current[0], previous[1]);
            } else {
                mesh.addQuad(previous[0], current[0], current[1], previous[1]);
            }
            bool split = profile[i].crease && i + 1 < profile.size();
            // After a crease the pair is emitted anew on the next step, so the bend stays hard
            // along the profile too.
            havePrevious = !split;
            previous = current;
        }
    }
}

// The faceted surface's flat rings, which share their vertices like a smooth
// strip: one plane all round has no edges to keep hard.
void latheFlatRings(const std::vector<ProfilePoint>& profile, const LatheOptions& options,
                    const std::vector<double>& arc, Mesh& mesh) {
    LatheOptions smooth = options;
    // Must be cleared before the call below: a faceted lathe() would come back here with the same
    // flat step and never end.
    smooth.faceted = false;
    for (size_t i = 1; i < profile.size(); ++i) {
        if (isFlatStep(profile, i)) {
            ProfilePoint a = profile[i - 1];
            ProfilePoint b = profile[i];
            a.crease = b.crease = false;
            Mesh ring = lathe({a, b}, smooth);
            for (Vec2& uv : ring.uvs) {
                // The two-point lathe starts its v at 0, so the length already covered is added to
                // continue the texture from the wall before it.
                uv.v += arc[i - 1] * options.vScale;
            }
            mesh.append(ring);
        }
    }
}

}  // namespace

// Radii and heights are relative to options.centre. Faceted output holds the walls first, then the
// flat rings, which share no vertices with them.
Mesh lathe(const std::vector<ProfilePoint>& profile, const LatheOptions& options) {
    Mesh mesh;
    const std::vector<double> arc = profileArcLengths(profile);
    if (!options.faceted) {
        latheSmooth(profile, options, arc, mesh);
        return mesh;
    }
    latheFacetStrips(profile, options, arc, mesh);
    latheFlatRings(profile, options, arc, mesh);
    return mesh;
}

// ---------------------------------------------------------------- [SECTION] sweep

Mesh sweep(const std::vector<SweepPoint>& path, const SweepOptions& options) {
    Mesh mesh;
    const size_t n = path.size();
    // One point has no direction, so a short path yields an empty mesh.
    if (n < 2) {
        return mesh;
    }
    std::vector<Vec3> tangents(n);
    for (size_t i = 0; i < n; ++i) {
        // The tangent spans both neighbours, and one side only at the ends. Those neighbours must
        // lie apart, or the point has no direction.
        Vec3 a = path[i == 0 ? 0 : i - 1].position;
        Vec3 b = path[i + 1 < n ? i + 1 : n - 1].position;
        tangents[i] = normalized(b - a);
    }
    // Start frame: any normal perpendicular to the first tangent.
    Vec3 t0 = tangents[0];
    // Up serves as the reference unless the path starts within about 26 degrees of vertical, where
    // the cross product would shrink toward zero; then x takes over.
    Vec3 reference = std::fabs(t0.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    // The double cross product keeps the part of the reference perpendicular to the tangent, so on
    // a level path the first side vertex is on top before any twist.
    Vec3 normal = normalized(cross(cross(t0, reference), t0));
    normal = rotateAxis(normal, t0, options.twistDegrees * kPi / 180.0);
    std::vector<std::vector<int>> rings;
    double arc = 0.0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) {
            // Parallel transport: turn the normal with the tangent.
            Vec3 axis = cross(tangents[i - 1], tangents[i]);
            double s = length(axis);
            // For unit tangents the length of the cross product is the sine of the bend. On a
            // straight stretch it is zero, there is no axis to divide by, and the normal is kept.
            if (s > 1e-12) {
                double angle = std::atan2(s, dot(tangents[i - 1], tangents[i]));
                normal = rotateAxis(normal, axis / s, angle);
            }
            // Removes the small tilt that rounding adds at each turn, so rings stay square to the
            // path on long sweeps.
            normal = normalized(normal - tangents[i] * dot(normal, tangents[i]));
            arc += length(path[i].position - path[i - 1].position);
        }
        Vec3 binormal = cross(tangents[i], normal);
        std::vector<int> ring;
        // Goes one past the last side: the extra vertex repeats the first position with u at
        // uRepeat, closing the texture seam.
        for (int j = 0; j <= options.sides; ++j) {
            double a = 2.0 * kPi * j / options.sides;
            Vec3 offset = (normal * std::cos(a) + binormal * std::sin(a)) * path[i].radius;
            double u = static_cast<double>(j) / options.sides * options.uRepeat;
            ring.push_back(mesh.addVertex(path[i].position + offset, {u, arc * options.vScale}));
        }
        rings.push_back(ring);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        for (int j = 0; j < options.sides; ++j) {
            // Normal, binormal and tangent are right-handed, so going round the ring first and
            // then along the path makes the front face outward.
            mesh.addQuad(rings[i][j], rings[i][j + 1], rings[i + 1][j + 1], rings[i + 1][j]);
        }
    }
    auto cap = [&](size_t i, bool atEnd) {
        // A sweep that tapers to zero already ends in a point and needs no cap.
        if (path[i].radius <= 0.0) {
            return;
        }
        std::vector<int> ring;
        for (int j = 0; j < options.sides; ++j) {
            Vec3 p = mesh.positions[rings[i][j]];
            // The cap has its own copies of the ring, so the rim stays a hard edge and the end
            // gets a round texture mapping.
            ring.push_back(
                mesh.addVertex(p, {0.5 + 0.5 * std::cos(2.0 * kPi * j / options.sides),
                                   0.5 + 0.5 * std::sin(2.0 * kPi * j / options.sides)}));
        }
        int centre = mesh.addVertex(path[i].position, {0.5, 0.5});
        for (int j = 0; j < options.sides; ++j) {
            int a = ring[j];
            // This ring has no seam vertex, so the last side wraps to index 0.
            int b = ring[(j + 1) % options.sides];
            // The end cap faces along the path and the start cap against it, hence the two orders.
            if (atEnd) {
                mesh.addTriangle(centre, a, b);
            } else {
                mesh.addTriangle(centre, b, a);
            }
        }
    };
    if (options.capStart) {
        cap(0, false);
    }
    if (options.capEnd) {
        cap(n - 1, true);
    }
    return mesh;
}

// ---------------------------------------------------------------- [SECTION] boxes

Mesh orientedBox(Vec3 c, Vec3 a, Vec3 b, Vec3 n, Vec3 half, double uvScale) {
    // a, b and n are the box's axes and half its half-extents along them. Each face gets four
    // vertices of its own, 24 in all, so the edges stay hard.
    Mesh mesh;
    const Vec3 axes[3] = {a * half.x, b * half.y, n * half.z};
    for (int face = 0; face < 6; ++face) {
        int k = face / 2;
        double sign = (face % 2 == 0) ? 1.0 : -1.0;
        Vec3 o = axes[k] * sign;
        Vec3 s = axes[(k + 1) % 3];
        Vec3 t = axes[(k + 2) % 3];
        Vec3 corners[4] = {c + o - s - t, c + o + s - t, c + o + s + t, c + o - s + t};
        Vec3 su = normalized(s);
        Vec3 tv = normalized(t);
        int idx[4];
        for (int i = 0; i < 4; ++i) {
            // Texture coordinates are the corner's position measured along the face's axes, not a
            // 0 to 1 fit. The texture thus keeps one scale on boxes of any size and runs on
            // between neighbours with the same axes.
            idx[i] = mesh.addVertex(corners[i],
                                    {dot(corners[i], su) * uvScale, dot(corners[i], tv) * uvScale});
        }
        Vec3 nrm = cross(corners[1] - corners[0], corners[2] - corners[0]);
        // Testing the normal against the outward direction covers both the negative faces and
        // left-handed axes, so callers need not order a, b and n.
        if (dot(nrm, o) >= 0.0) {
            mesh.addQuad(idx[0], idx[1], idx[2], idx[3]);
        } else {
            mesh.addQuad(idx[0], idx[3], idx[2], idx[1]);
        }
    }
    return mesh;
}

Mesh box(Vec3 minCorner, Vec3 maxCorner, double uvScale) {
    // Corners (0, 0, 0) and (2, 4, 6) give centre and half-extents of (1, 2, 3).
    Vec3 c = (minCorner + maxCorner) * 0.5;
    Vec3 h = (maxCorner - minCorner) * 0.5;
    return orientedBox(c, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, h, uvScale);
}

// ---------------------------------------------------------------- [SECTION] displaced sphere

Mesh displacedSphere(Vec3 centre, int n, const std::function<double(Vec3)>& radius,
                     const std::function<Vec2(Vec3)>& uv) {
    Mesh mesh;
    // Vertices are keyed by their whole-number place on the surface of an n by n by n cube. Faces
    // that meet at an edge or corner find the same key, so the sphere closes without duplicates.
    std::map<std::array<int, 3>, int> index;
    auto vertexAt = [&](std::array<int, 3> key) {
        auto found = index.find(key);
        if (found != index.end()) {
            return found->second;
        }
        // Spherified cube: tan warp evens out the cell sizes.
        Vec3 q;
        double* out[3] = {&q.x, &q.y, &q.z};
        for (int i = 0; i < 3; ++i) {
            // Maps 0..n to -1..1, and the tangent leaves the ends at -1 and 1, so the faces still
            // meet. For n = 4, key 1 gives t = -0.5 and a coordinate of about -0.41.
            double t = 2.0 * key[i] / n - 1.0;
            *out[i] = std::tan(t * kPi / 4.0);
        }
        Vec3 d = normalized(q);
        Vec3 p = centre + d * radius(d);
        // radius receives the unit direction, while uv receives the finished, displaced point.
        int id = mesh.addVertex(p, uv(p));
        index[key] = id;
        return id;
    };
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            for (int a = 0; a < n; ++a) {
                for (int b = 0; b < n; ++b) {
                    std::array<int, 3> k[4];
                    // The two offset tables walk round the cell's corners: (0,0), (1,0), (1,1),
                    // (0,1).
                    int da[4] = {0, 1, 1, 0};
                    int db[4] = {0, 0, 1, 1};
                    for (int i = 0; i < 4; ++i) {
                        k[i][axis] = side * n;
                        k[i][(axis + 1) % 3] = a + da[i];
                        k[i][(axis + 2) % 3] = b + db[i];
                    }
                    int v[4];
                    for (int i = 0; i < 4; ++i) {
                        v[i] = vertexAt(k[i]);
                    }
                    // Outward on the +side faces for this corner order
                    // (axis+1) x (axis+2) = axis; reversed on the -side.
                    if (side == 1) {
                        mesh.addQuad(v[0], v[1], v[2], v[3]);
                    } else {
                        mesh.addQuad(v[0], v[3], v[2], v[1]);
                    }
                }
            }
        }
    }
    return mesh;
}

// ---------------------------------------------------------------- [SECTION] leaf strip

Mesh leafStrip(const std::vector<LeafStation>& stations, Vec3 side, double foldDegrees) {
    // Builds one row of left edge, midrib and right edge per station and joins the rows with two
    // quads each. The side vector is carried along the curve as sweep() carries its normal.
    Mesh mesh;
    const size_t n = stations.size();
    if (n < 2) {
        return mesh;
    }
    double fold = foldDegrees * kPi / 180.0;
    Vec3 s = side;
    std::vector<std::array<int, 3>> rows;
    double arc = 0.0;
    Vec3 previousTangent;
    for (size_t i = 0; i < n; ++i) {
        Vec3 a = stations[i == 0 ? 0 : i - 1].position;
        Vec3 b = stations[i + 1 < n ? i + 1 : n - 1].position;
        Vec3 t = normalized(b - a);
        if (i > 0) {
            Vec3 axis = cross(previousTangent, t);
            double sn = length(axis);
            if (sn > 1e-12) {
                s = rotateAxis(s, axis / sn, std::atan2(sn, dot(previousTangent, t)));
            }
            arc += length(stations[i].position - stations[i - 1].position);
        }
        // Keeps the side square to the tangent. The side passed in must not run parallel to the
        // leaf's start, or nothing is left to normalise.
        s = normalized(s - t * dot(s, t));
        previousTangent = t;
        Vec3 up = normalized(cross(s, t));
        double w = stations[i].halfWidth;
        Vec3 c = stations[i].position;
        // Both edges rise toward up by the sine of the fold, giving a V. At 30 degrees and half
        // width 1 they lie 0.87 out and 0.5 up; at 0 the leaf is flat.
        Vec3 right = c + (s * std::cos(fold) + up * std::sin(fold)) * w;
        Vec3 left = c + (-s * std::cos(fold) + up * std::sin(fold)) * w;
        rows.push_back({mesh.addVertex(left, {0.0, arc}), mesh.addVertex(c, {0.5, arc}),
                        mesh.addVertex(right, {1.0, arc})});
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        // Going across and then along makes the front face the up side. The strip is a single
        // layer, with no triangles for its back.
        mesh.addQuad(rows[i][0], rows[i][1], rows[i + 1][1], rows[i + 1][0]);
        mesh.addQuad(rows[i][1], rows[i][2], rows[i + 1][2], rows[i + 1][1]);
    }
    return mesh;
}

// ---------------------------------------------------------------- [SECTION] implicit surface

double sdSphere(Vec3 p, Vec3 c, double r) {
    // Negative inside, positive outside: the sign that implicitSurface() expects of a field.
    return length(p - c) - r;
}

double sdEllipsoid(Vec3 p, Vec3 c, Vec3 radii) {
    Vec3 q = p - c;
    Vec3 k0v{q.x / radii.x, q.y / radii.y, q.z / radii.z};
    Vec3 k1v{q.x / (radii.x * radii.x), q.y / (radii.y * radii.y), q.z / (radii.z * radii.z)};
    double k0 = length(k0v);
    double k1 = length(k1v);
    // An estimate of the distance, with the right sign. With radii (2, 1, 1) and a point 4 along
    // x, k0 is 2, k1 is 1 and the result 2, exact on that axis. At the centre both are 0, so the
    // smallest radius is returned as the depth.
    return k1 > 0.0 ? k0 * (k0 - 1.0) / k1 : -std::min(radii.x, std::min(radii.y, radii.z));
}

double sdRoundCone(Vec3 p, Vec3 a, Vec3 b, double ra, double rb) {
    // Linear blend of radii along the segment; exact enough for small slopes.
    Vec3 ab = b - a;
    // The clamp rounds off both ends. a and b must differ, or this divides by zero.
    double t = clamp01(dot(p - a, ab) / dot(ab, ab));
    return length(p - (a + ab * t)) - (ra + (rb - ra) * t);
}

double smoothUnion(double a, double b, double k) {
    // k must be positive. Once the distances differ by k or more, h is 0 or 1 and the smaller one
    // comes back unchanged. When they are equal the result is k / 4 lower: 0.1 and 0.1 with k =
    // 0.2 give 0.05, which fills the joint.
    double h = clamp01(0.5 + 0.5 * (b - a) / k);
    return b + (a - b) * h - k * h * (1.0 - h);
}

namespace {

// The field sampled at the nodes of a grid of cubic cells; a cell is named by
// its lowest node.
struct FieldGrid {
    // Held by reference, so the function has to outlive the grid. implicitSurface() uses the grid
    // only while its own parameter is alive.
    const std::function<double(Vec3)>& field;
    Vec3 lo;
    double cell;
    int nx, ny, nz;
    std::vector<double> values;

    Vec3 node(int i, int j, int k) const { return lo + Vec3{i * cell, j * cell, k * cell}; }
    // x varies fastest, then y, then z. With nx = 10 and ny = 5, node (1, 2, 3) is at 171. The
    // cast comes first so that large grids are not multiplied as int.
    size_t at(int i, int j, int k) const { return (static_cast<size_t>(k) * ny + j) * nx + i; }
    // The field's gradient at p, by central differences a quarter cell wide.
    Vec3 gradient(Vec3 p) const {
        // Costs six field calls, and may sample slightly outside the grid's box.
        double e = cell * 0.25;
        return Vec3{field(p + Vec3{e, 0, 0}) - field(p - Vec3{e, 0, 0}),
                    field(p + Vec3{0, e, 0}) - field(p - Vec3{0, e, 0}),
                    field(p + Vec3{0, 0, e}) - field(p - Vec3{0, 0, e})} /
               (2.0 * e);
    }
};

FieldGrid sampleField(const std::function<double(Vec3)>& field, Vec3 lo, Vec3 hi, double cell) {
    // Rounds the cell count up and adds one node, so the grid may reach past hi: an extent of 1.0
    // with cells of 0.3 gets 5 nodes and ends at 1.2.
    FieldGrid grid{field,
                   lo,
                   cell,
                   static_cast<int>(std::ceil((hi.x - lo.x) / cell)) + 1,
                   static_cast<int>(std::ceil((hi.y - lo.y) / cell)) + 1,
                   static_cast<int>(std::ceil((hi.z - lo.z) / cell)) + 1,
                   {}};
    const int nx = grid.nx, ny = grid.ny, nz = grid.nz;
    grid.values.resize(static_cast<size_t>(nx) * ny * nz);
    for (int k = 0; k < nz; ++k) {
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                bool border =
                    i == 0 || j == 0 || k == 0 || i == nx - 1 || j == ny - 1 || k == nz - 1;
                double f = field(grid.node(i, j, k));
                // The grid border counts as outside, so the surface closes.
                grid.values[grid.at(i, j, k)] = border ? std::max(f, cell) : f;
            }
        }
    }
    return grid;
}

// The vertex of cell (i, j, k), which the surface crosses: the mean of its
// edge crossings, then pulled onto the surface along the field's gradient.
Vec3 cellVertexPosition(const FieldGrid& grid, int i, int j, int k, const double f[8],
                        const Vec3 p[8]) {
    // Pairs of corners that differ in one bit of their number: four edges along x, then four along
    // y, then four along z.
    static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                     {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    const double cell = grid.cell;
    Vec3 sum;
    int count = 0;
    for (const auto& e : edges) {
        double fa = f[e[0]];
        double fb = f[e[1]];
        if ((fa < 0.0) != (fb < 0.0)) {
            // Where a straight line between the two values crosses zero: -1 and 3 give 0.25. The
            // signs differ, so the divisor cannot be zero.
            double t = fa / (fa - fb);
            sum = sum + lerp(p[e[0]], p[e[1]], t);
            ++count;
        }
    }
    // count is at least 1, because the caller skips cells whose corners are all inside or all
    // outside.
    Vec3 v = sum / count;
    for (int step = 0; step < 3; ++step) {
        Vec3 g = grid.gradient(v);
        double g2 = dot(g, g);
        // Without a usable slope there is no direction to the surface, so the position reached so
        // far stays.
        if (g2 < 1e-12) {
            break;
        }
        // A Newton step: the field's value divided by its slope, taken along the gradient.
        // Dividing by the squared length also suits fields that are not true distances.
        Vec3 moved = v - g * (grid.field(v) / g2);
        // Stay near the cell so the mesh does not fold over.
        Vec3 centre = grid.node(i, j, k) + Vec3{cell, cell, cell} * 0.5;
        Vec3 d = moved - centre;
        // Measured from the cell's centre on each axis, so a vertex may leave its cell by at most
        // 0.4 of a cell.
        double limit = cell * 0.9;
        d = {std::clamp(d.x, -limit, limit), std::clamp(d.y, -limit, limit),
             std::clamp(d.z, -limit, limit)};
        v = centre + d;
    }
    return v;
}

// One vertex per cell the surface crosses, keyed by the cell's index.
std::unordered_map<size_t, int> addCellVertices(const FieldGrid& grid, Mesh& mesh) {
    std::unordered_map<size_t, int> cellVertex;
    for (int k = 0; k + 1 < grid.nz; ++k) {
        for (int j = 0; j + 1 < grid.ny; ++j) {
            for (int i = 0; i + 1 < grid.nx; ++i) {
                double f[8];
                Vec3 p[8];
                int inside = 0;
                for (int c = 0; c < 8; ++c) {
                    int di = c & 1;
                    int dj = (c >> 1) & 1;
                    int dk = (c >> 2) & 1;
                    f[c] = grid.values[grid.at(i + di, j + dj, k + dk)];
                    p[c] = grid.node(i + di, j + dj, k + dk);
                    // A value of exactly 0 counts as outside. The tests in cellVertexPosition and
                    // addCellQuads must agree with this one, or a quad could ask for a vertex that
                    // was never made.
                    inside += f[c] < 0.0 ? 1 : 0;
                }
                if (inside == 0 || inside == 8) {
                    continue;
                }
                cellVertex[grid.at(i, j, k)] =
                    mesh.addVertex(cellVertexPosition(grid, i, j, k, f, p), {});
            }
        }
    }
    return cellVertex;
}

// Every grid edge with a sign change gets the quad of the four cells around
// it, wound so its front faces the outside.
void addCellQuads(const FieldGrid& grid, const std::unordered_map<size_t, int>& cellVertex,
                  Mesh& mesh) {
    auto quad = [&](size_t c0, size_t c1, size_t c2, size_t c3, bool flip) {
        // The lookups succeed because each of the four cells contains both ends of the crossed
        // edge, so its corners are mixed and it was given a vertex.
        int v[4] = {cellVertex.at(c0), cellVertex.at(c1), cellVertex.at(c2), cellVertex.at(c3)};
        if (flip) {
            // Swapping two opposite corners reverses the direction round the quad and with it the
            // front.
            std::swap(v[1], v[3]);
        }
        // Split along the shorter diagonal for better shaped triangles.
        double d02 = length(mesh.positions[v[0]] - mesh.positions[v[2]]);
        double d13 = length(mesh.positions[v[1]] - mesh.positions[v[3]]);
        if (d02 <= d13) {
            mesh.addQuad(v[0], v[1], v[2], v[3]);
        } else {
            // addQuad cuts from its first to its third corner, so starting one corner later picks
            // the other diagonal while the winding stays.
            mesh.addQuad(v[1], v[2], v[3], v[0]);
        }
    };
    const int nx = grid.nx, ny = grid.ny, nz = grid.nz;
    auto cellIndex = [&](int i, int j, int k) { return grid.at(i, j, k); };
    const std::vector<double>& values = grid.values;
    for (int k = 0; k < nz; ++k) {
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                // Each node looks after the three edges leaving it toward +x, +y and +z, so no
                // edge gets two quads.
                bool in0 = values[grid.at(i, j, k)] < 0.0;
                // The index limits ensure four cells around the edge. Nothing is lost by them:
                // edges lying in the border have both ends outside and cannot cross the surface.
                if (i + 1 < nx && j >= 1 && k >= 1 && j + 1 < ny && k + 1 < nz &&
                    in0 != (values[grid.at(i + 1, j, k)] < 0.0)) {
                    // The cells circle the edge so that the quad faces +x. That is outward when
                    // this node is inside; otherwise the order is flipped. The y and z cases below
                    // follow the same scheme.
                    quad(cellIndex(i, j - 1, k - 1), cellIndex(i, j, k - 1), cellIndex(i, j, k),
                         cellIndex(i, j - 1, k), !in0);
                }
                if (j + 1 < ny && i >= 1 && k >= 1 && i + 1 < nx && k + 1 < nz &&
                    in0 != (values[grid.at(i, j + 1, k)] < 0.0)) {
                    quad(cellIndex(i - 1, j, k - 1), cellIndex(i - 1, j, k), cellIndex(i, j, k),
                         cellIndex(i, j, k - 1), !in0);
                }
                if (k + 1 < nz && i >= 1 && j >= 1 && i + 1 < nx && j + 1 < ny &&
                    in0 != (values[grid.at(i, j, k + 1)] < 0.0)) {
                    quad(cellIndex(i - 1, j - 1, k), cellIndex(i, j - 1, k), cellIndex(i, j, k),
                         cellIndex(i - 1, j, k), !in0);
                }
            }
        }
    }
}

// Evens out the triangles: moves each vertex toward the mean of its
// neighbours, then back onto the surface. Regular triangles give the
// reader's averaged normals a smooth, mirror-like flow.
void relaxOntoSurface(const FieldGrid& grid, Mesh& mesh) {
    std::vector<std::vector<int>> neighbours(mesh.positions.size());
    for (const auto& t : mesh.triangles) {
        for (int e = 0; e < 3; ++e) {
            // Recording just the next corner is enough: on a closed surface the triangle across
            // the edge runs it the other way and records the opposite direction.
            neighbours[t[e]].push_back(t[(e + 1) % 3]);
        }
    }
    for (int pass = 0; pass < 3; ++pass) {
        // New positions go into a copy, so all vertices in a pass are averaged from the same state
        // and their order has no influence.
        std::vector<Vec3> relaxed = mesh.positions;
        for (size_t v = 0; v < relaxed.size(); ++v) {
            if (neighbours[v].empty()) {
                continue;
            }
            Vec3 sum;
            for (int n : neighbours[v]) {
                sum = sum + mesh.positions[n];
            }
            Vec3 p = sum / static_cast<double>(neighbours[v].size());
            for (int step = 0; step < 2; ++step) {
                Vec3 g = grid.gradient(p);
                double g2 = dot(g, g);
                if (g2 < 1e-12) {
                    break;
                }
                p = p - g * (grid.field(p) / g2);
            }
            // Keep the move small so thin parts do not fold.
            if (length(p - mesh.positions[v]) < grid.cell) {
                relaxed[v] = p;
            }
        }
        mesh.positions = relaxed;
    }
}

}  // namespace

Mesh implicitSurface(const std::function<double(Vec3)>& field, Vec3 lo, Vec3 hi, double cell) {
    Mesh mesh;
    // The order is fixed: quads need the cell vertices, and relaxing needs the triangles to find
    // neighbours. A field that is nowhere negative inside the box gives an empty mesh, and a shape
    // reaching past the box is closed off at its border.
    const FieldGrid grid = sampleField(field, lo, hi, cell);
    const std::unordered_map<size_t, int> cellVertex = addCellVertices(grid, mesh);
    addCellQuads(grid, cellVertex, mesh);
    relaxOntoSurface(grid, mesh);
    return mesh;
}

// ---------------------------------------------------------------- [SECTION] checks

bool isClosedAndConsistent(const Mesh& mesh) {
    // Counts each edge by direction. In a closed mesh with consistent winding, two triangles share
    // an edge and run it opposite ways, so each direction occurs once and has its reverse. An
    // empty mesh passes.
    std::map<std::pair<int, int>, int> directed;
    for (const auto& t : mesh.triangles) {
        for (int e = 0; e < 3; ++e) {
            int a = t[e];
            int b = t[(e + 1) % 3];
            // A triangle that repeats a vertex has collapsed to a line and fails the mesh.
            if (a == b) {
                return false;
            }
            if (++directed[{a, b}] > 1) {
                return false;
            }
        }
    }
    for (const auto& entry : directed) {
        // Edges match by vertex index, not position. A lathe's texture seam or a box's separate
        // faces therefore count as open, even where the points coincide.
        auto reverse = directed.find({entry.first.second, entry.first.first});
        if (reverse == directed.end() || reverse->second != 1) {
            return false;
        }
    }
    return true;
}

}  // namespace modelgen
