// Products and sums are formed in double and rounded to float once, when the
// component is stored.
#include "math/vector_math.h"

#include <cmath>

void Vector4::set(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
}

Vector4 Vector4::operator-(Vector4 other) const {
    return Vector4(x - other.x, y - other.y, z - other.z);
}

Vector4 Vector4::operator+(Vector4 other) const {
    return Vector4(x + other.x, y + other.y, z + other.z);
}

void Vector4::setCross(Vector4 a, Vector4 b) {
    // a and b are copies, so this vector may be one of the operands although x is overwritten
    // first.
    x = static_cast<float>(static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y);
    y = static_cast<float>(static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z);
    z = static_cast<float>(static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x);
}

float Vector4::dot(Vector4 v) const {
    // A product of two floats is exact in double, so only the additions and the final cast round.
    const double sum = static_cast<double>(y) * v.y + static_cast<double>(x) * v.x;
    return static_cast<float>(sum + static_cast<double>(z) * v.z);
}

float Vector4::length() const {
    const double sum = static_cast<double>(y) * y + static_cast<double>(x) * x;
    // Components near 1e-23 square to about 1e-46, which becomes 0 as a float, so normalize leaves
    // such a vector unscaled.
    const float squared = static_cast<float>(sum + static_cast<double>(z) * z);
    return std::sqrt(squared);
}

void Vector4::normalize() {
    float len = length();
    if (len == 0.0f)
        len = 1.0f;  // NaN is kept: it compares unequal
    // (3, 4, 0, 1) has length 5 and becomes (0.6, 0.8, 0, 0.2).
    x /= len;
    y /= len;
    z /= len;
    w /= len;
}

void Vector4::setLerp(Vector4 a, Vector4 b, float t) {
    const Vector4 difference = a - b;
    // t is not clamped: with b.x = 2 and a.x = 6, 0.25 gives 3 and 2 gives 10.
    x = static_cast<float>(b.x + static_cast<double>(difference.x) * t);
    y = static_cast<float>(b.y + static_cast<double>(difference.y) * t);
    z = static_cast<float>(b.z + static_cast<double>(difference.z) * t);
    w = a.w;
}
