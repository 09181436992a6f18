// A four-float vector for the geometry of the terrain normals and the shadow
// volumes. Every operation works on x, y and z; w rides along (1 for points
// of a shadow volume, meaningless elsewhere) and only normalize and setLerp
// touch it.
#pragma once

struct Vector4 {
    float x;
    float y;
    float z;
    float w;

    // Where w is "not set" it is 0, so copies never carry garbage.
    Vector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    Vector4(float x, float y, float z) : x(x), y(y), z(z), w(0.0f) {}
    Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    void set(float newX, float newY, float newZ, float newW);

    // Component-wise on x, y, z; the result's w is 0.
    Vector4 operator-(Vector4 other) const;
    Vector4 operator+(Vector4 other) const;

    // this = a x b on x, y, z; w is kept.
    void setCross(Vector4 a, Vector4 b);
    // (y*y' + x*x') + z*z', summed in that order.
    float dot(Vector4 v) const;
    // sqrt(y*y + x*x + z*z), the sum rounded to float before the root.
    float length() const;
    // Divides all four components by the length of x, y, z; a zero vector
    // stays as it is. NOTE: w is scaled too.
    void normalize();
    // this = b + (a - b) * t on x, y, z, and w = a.w: t = 0 gives b, t = 1 a.
    void setLerp(Vector4 a, Vector4 b, float t);
};

static_assert(sizeof(Vector4) == 16, "Vector4 is four packed floats");
