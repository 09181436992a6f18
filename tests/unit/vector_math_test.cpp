/*
 * Checks the arithmetic of Vector4, above all what becomes of w: normalize scales it, setCross
 * leaves it alone, setLerp takes it from the first argument, and sums and differences return it as
 * 0. The tests share no state, so they can run in any order. Component checks go through one
 * helper with gtest's float tolerance.
 */
#include "math/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectVector(const Vector4& v, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

}  // namespace

TEST(Vector4, NormalizeScalesAllFourAndKeepsZeroVectors) {
    struct Case {
        Vector4 in;
        float x, y, z, w;
    } cases[] = {
        {{0, 0, 0, 5}, 0, 0, 0, 5},         // zero length: divided by 1
        {{3, 0, 4, 10}, 0.6f, 0, 0.8f, 2},  // w is scaled with the rest
        {{0, -2, 0, 1}, 0, -1, 0, 0.5f},
    };
    for (Case c : cases) {
        c.in.normalize();
        expectVector(c.in, c.x, c.y, c.z, c.w);
    }
}

TEST(Vector4, NormalizeKeepsNotANumber) {
    Vector4 v(NAN, 1, 1, 1);
    v.normalize();
    // A NaN component makes the length NaN, and dividing by that spreads it to all four, w
    // included.
    EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z) && std::isnan(v.w));
}

TEST(Vector4, CrossOfUnitAxesAndKeepsW) {
    struct Case {
        Vector4 a, b;
        float x, y, z;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 0, 0, 1},
        {{0, 1, 0}, {1, 0, 0}, 0, 0, -1},
        {{0, 1, 0}, {0, 0, 1}, 1, 0, 0},
        {{2, 3, 4}, {5, 6, 7}, -3, 6, -3},
    };
    for (const Case& c : cases) {
        // The nines must be overwritten, while 42 must survive.
        Vector4 v(9, 9, 9, 42);
        v.setCross(c.a, c.b);
        expectVector(v, c.x, c.y, c.z, 42);
    }
}

TEST(Vector4, LerpRunsFromSecondToFirstAndTakesTheFirstW) {
    Vector4 v;
    // The factor is not clamped to 0..1: y = 2 + 20 * (1 - 2) = -18.
    v.setLerp(Vector4(1, 1, 1, 1), Vector4(0, 2, 0, 7), 20);
    expectVector(v, 20, -18, 20, 1);
    v.setLerp(Vector4(1, 1, 1, 1), Vector4(0, 2, 0, 7), 0);
    expectVector(v, 0, 2, 0, 1);
    v.setLerp(Vector4(1, 1, 1, 3), Vector4(0, 2, 0, 7), 1);
    expectVector(v, 1, 1, 1, 3);
}

TEST(Vector4, DotLengthAndArithmeticIgnoreW) {
    const Vector4 a(1, 2, 3, 100);
    const Vector4 b(4, -5, 6, -100);
    EXPECT_FLOAT_EQ(a.dot(b), 12);
    EXPECT_FLOAT_EQ(Vector4(3, 4, 12, 99).length(), 13);
    expectVector(a + b, 5, -3, 9, 0);
    // Subtracting w as well would give 100 - (-100) = 200 instead of 0.
    expectVector(a - b, -3, 7, -3, 0);
    Vector4 fresh;
    expectVector(fresh, 0, 0, 0, 0);
    fresh.set(1, 2, 3, 4);
    expectVector(fresh, 1, 2, 3, 4);
}

TEST(Vector4, LengthRoundsTheSumToFloatBeforeTheRoot) {
    // 1 + 2^-30 is 1 in float, so the length is exactly 1.
    const float tiny = std::ldexp(1.0f, -15);
    // EXPECT_FLOAT_EQ would convert the result to float first and so hide a remainder of about
    // 2^-31.
    EXPECT_EQ(Vector4(1, tiny, 0).length(), 1.0f);
}
