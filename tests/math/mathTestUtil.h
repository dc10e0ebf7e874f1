// Comparisons shared by the math tests.
#pragma once

#include <gtest/gtest.h>

#include "math/mMatrix.h"
#include "math/mPoint3.h"

namespace test
{
inline void expectNear(const Point3F& a, const Point3F& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

inline void expectNear(const MatrixF& a, const MatrixF& b, float eps = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], eps) << "element " << i;
}

// Takes values row by row, the order in which the matrix is indexed. Values left out keep those of
// the identity; more than 16 would write past the end.
inline MatrixF rows(std::initializer_list<float> values)
{
    MatrixF m(true);
    int i = 0;
    for (float v : values)
        m[i++] = v;
    return m;
}
} // namespace test
