/*
 * Puts a model file into world space and answers fit and clearance questions about the result.
 * readPlacedModel imports the file and flattens all its objects into one list of triangles; rayHit
 * searches such a list, while pointTriangleDistance and triangleTouchesBox take one triangle at a
 * time. The queries keep no state, so they can be called in any order and on hand-made triangles
 * too.
 */
#include "support/placed_geometry.h"

#include <algorithm>
#include <cmath>

#include "models/model_data.h"

namespace {

WorldPoint sub(WorldPoint a, WorldPoint b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
WorldPoint add(WorldPoint a, WorldPoint b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
WorldPoint mul(WorldPoint a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double dot(WorldPoint a, WorldPoint b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
WorldPoint cross(WorldPoint a, WorldPoint b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

PlacedModel readPlacedModel(const std::string& path, double scale, WorldPoint position,
                            double rotationYDegrees) {
    SceneModel model;
    model.importFile(model.data, path.c_str());
    PlacedModel placed;
    // The same single-precision steps the drawing takes: scale the
    // coordinates, then rotate about y and translate.
    double r = rotationYDegrees * 3.14159265358979323846 / 180.0;
    double c = std::cos(r);
    double s = std::sin(r);
    // At 90 degrees c is about 0 and s is 1, so a point on +x turns to -z and a point on +z turns
    // to +x. The position is added last and is therefore neither scaled nor rotated.
    auto place = [&](const Vector3& v) {
        double x = scale * v.x;
        double y = scale * v.y;
        double z = scale * v.z;
        return WorldPoint{position.x + c * x + s * z, position.y + y, position.z - s * x + c * z};
    };
    for (size_t o = 0; o < model.data.objects.size(); ++o) {
        const ModelObject& object = model.data.objects[o];
        std::vector<WorldPoint> vertices;
        for (const Vector3& v : object.vertices) {
            vertices.push_back(place(v));
        }
        for (const ModelFace& f : object.faces) {
            WorldTriangle t;
            for (int k = 0; k < 3; ++k) {
                // The indices are used unchecked, which relies on the reader having dropped faces
                // that name missing vertices.
                t.p[k] = vertices[f.vertexIndex[k]];
            }
            t.object = static_cast<int>(o);
            placed.triangles.push_back(t);
        }
        placed.vertexCount += object.vertexCount;
        placed.faceCount += object.faceCount;
        placed.objectVertices.push_back(vertices);
        placed.objectNames.push_back(object.name);
    }
    return placed;
}

// Möller-Trumbore intersection, keeping the smallest hit. The result counts in lengths of dir: a
// triangle 10 units away along a dir of length 2 gives 5, so pass a unit vector to get world
// units.
double rayHit(const std::vector<WorldTriangle>& triangles, WorldPoint origin, WorldPoint dir) {
    double best = -1.0;
    for (const WorldTriangle& t : triangles) {
        WorldPoint e1 = sub(t.p[1], t.p[0]);
        WorldPoint e2 = sub(t.p[2], t.p[0]);
        WorldPoint h = cross(dir, e2);
        double a = dot(e1, h);
        // A determinant near zero means the ray runs parallel to the triangle or the triangle has
        // no area. Its sign is ignored, so both sides of a triangle can be hit.
        if (std::fabs(a) < 1e-14) {
            continue;
        }
        double f = 1.0 / a;
        WorldPoint s = sub(origin, t.p[0]);
        double u = f * dot(s, h);
        if (u < 0.0 || u > 1.0) {
            continue;
        }
        WorldPoint q = cross(s, e1);
        double v = f * dot(dir, q);
        if (v < 0.0 || u + v > 1.0) {
            continue;
        }
        double d = f * dot(e2, q);
        // A negative best means no hit so far. Hits behind the origin are dropped, and one exactly
        // at the origin counts as 0.
        if (d >= 0.0 && (best < 0.0 || d < best)) {
            best = d;
        }
    }
    return best;
}

double pointTriangleDistance(WorldPoint p, const WorldTriangle& t) {
    // Closest point on a triangle (Ericson, Real-Time Collision Detection).
    WorldPoint a = t.p[0], b = t.p[1], c = t.p[2];
    WorldPoint ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
    double d1 = dot(ab, ap), d2 = dot(ac, ap);
    WorldPoint closest;
    if (d1 <= 0 && d2 <= 0) {
        closest = a;
    } else {
        WorldPoint bp = sub(p, b);
        double d3 = dot(ab, bp), d4 = dot(ac, bp);
        WorldPoint cp = sub(p, c);
        double d5 = dot(ab, cp), d6 = dot(ac, cp);
        // Each product is the weight of one corner, scaled by a common factor; zero or less puts
        // the point on or beyond the opposite edge. For a (0,0,0), b (2,0,0), c (0,2,0) and p
        // (1,-1,0), vc is -8, d1 is 2 and d3 is -2, so the closest point lies 2/4 along ab, at
        // distance 1.
        double vc = d1 * d4 - d3 * d2;
        double vb = d5 * d2 - d1 * d6;
        double va = d3 * d6 - d5 * d4;
        if (d3 >= 0 && d4 <= d3) {
            closest = b;
        } else if (d6 >= 0 && d5 <= d6) {
            closest = c;
        } else if (vc <= 0 && d1 >= 0 && d3 <= 0) {
            closest = add(a, mul(ab, d1 / (d1 - d3)));
        } else if (vb <= 0 && d2 >= 0 && d6 <= 0) {
            closest = add(a, mul(ac, d2 / (d2 - d6)));
        } else if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
            closest = add(b, mul(sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
        } else {
            double denom = 1.0 / (va + vb + vc);
            closest = add(a, add(mul(ab, vb * denom), mul(ac, vc * denom)));
        }
    }
    WorldPoint d = sub(p, closest);
    return std::sqrt(dot(d, d));
}

bool triangleTouchesBox(const WorldTriangle& t, WorldPoint lo, WorldPoint hi) {
    // Clip the triangle against the six faces of the box; whatever is left
    // lies inside it.
    std::vector<WorldPoint> poly(t.p, t.p + 3);
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            auto value = [&](WorldPoint q) {
                double c = axis == 0 ? q.x : (axis == 1 ? q.y : q.z);
                double bound = side == 0 ? (axis == 0   ? lo.x
                                            : axis == 1 ? lo.y
                                                        : lo.z)
                                         : (axis == 0   ? hi.x
                                            : axis == 1 ? hi.y
                                                        : hi.z);
                // Positive inside this face, negative outside and zero on it, so a triangle that
                // just touches the box counts as inside.
                return side == 0 ? c - bound : bound - c;
            };
            std::vector<WorldPoint> out;
            for (size_t i = 0; i < poly.size(); ++i) {
                WorldPoint a = poly[i];
                WorldPoint b = poly[(i + 1) % poly.size()];
                double va = value(a), vb = value(b);
                if (va >= 0) {
                    out.push_back(a);
                }
                if ((va >= 0) != (vb >= 0)) {
                    // The ends lie on different sides, so va - vb cannot be zero. With va 1 and vb
                    // -3 the new corner sits a quarter of the way from a to b.
                    out.push_back(add(a, mul(sub(b, a), va / (va - vb))));
                }
            }
            poly = out;
            if (poly.empty()) {
                return false;
            }
        }
    }
    return true;
}
