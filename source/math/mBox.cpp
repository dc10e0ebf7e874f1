// Box and sphere tests.
#include "math/mBox.h"

#include <algorithm>
#include <cmath>

#include "math/mMatrix.h"

// Clips segments against boxes, measures and encloses boxes, and tests boxes and spheres for
// contact. The segment clip keeps a running interval of fractions along the segment, narrows it
// axis by axis and gives up once it is empty; the short overload passes null for both outputs. The
// diagonal length builds on the corner numbering, and the bounding sphere on that length. The box
// queries rely on min not exceeding max, and boxes that just touch count as overlapping.
bool Box3F::collideLine(const Point3F& start, const Point3F& end, float* t, Point3F* normal) const
{
    float tEnter = 0.0f, tExit = 1.0f;
    Point3F n(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
    {
        const float s = start[i], e = end[i], lo = minExtents[i], hi = maxExtents[i];
        float entry, exit;
        Point3F candidate(0.0f, 0.0f, 0.0f);
        // A segment that does not move on this axis lands here too. Once past the reject it lies
        // within the slab, so entry is 0 and exit 1 without a division by zero.
        if (e <= s)
        {
            if (e > hi || s < lo)
                return false;
            // With s 4, e 0 and hi 2 the entry is (2 - 4) / (0 - 4) = 0.5.
            entry = s <= hi ? 0.0f : (hi - s) / (e - s);
            candidate[i] = 1.0f;
            exit = e >= lo ? 1.0f : (lo - s) / (e - s);
        }
        else
        {
            if (s > hi || e < lo)
                return false;
            entry = s >= lo ? 0.0f : (lo - s) / (e - s);
            candidate[i] = -1.0f;
            exit = e <= hi ? 1.0f : (hi - s) / (e - s);
        }
        // Strictly greater, so on a tie the earlier axis keeps its normal, and a start on the
        // surface keeps the zero normal.
        if (entry > tEnter)
        {
            tEnter = entry;
            n = candidate;
        }
        tExit = std::min(tExit, exit);
        if (tExit < tEnter)
            return false;
    }
    if (t)
        *t = tEnter;
    if (normal)
        *normal = n;
    return true;
}

bool Box3F::collideLine(const Point3F& start, const Point3F& end) const
{
    return collideLine(start, end, nullptr, nullptr);
}

void Box3F::enclosePoints(const Point3F* points, std::uint32_t count)
{
    // Starts from the first point, so the box's old contents are dropped.
    minExtents = maxExtents = points[0];
    for (std::uint32_t i = 1; i < count; ++i)
    {
        for (int a = 0; a < 3; ++a)
        {
            minExtents[a] = std::min(minExtents[a], points[i][a]);
            maxExtents[a] = std::max(maxExtents[a], points[i][a]);
        }
    }
}

Point3F Box3F::getCorner(std::uint32_t i) const
{
    const Point3F& a = minExtents;
    const Point3F& b = maxExtents;
    // Corners 0 to 3 lie on the min y face, and i + 4 is the same corner on the max y face. The
    // pairs in getDiagonalLength depend on this order.
    switch (i)
    {
    case 0:
        return {b.x, a.y, a.z};
    case 1:
        return {b.x, a.y, b.z};
    case 2:
        return {a.x, a.y, b.z};
    case 3:
        return {a.x, a.y, a.z};
    case 4:
        return {b.x, b.y, a.z};
    case 5:
        return {b.x, b.y, b.z};
    case 6:
        return {a.x, b.y, b.z};
    case 7:
        return {a.x, b.y, a.z};
    default:
        return {0.0f, 0.0f, 0.0f};
    }
}

float Box3F::getDiagonalLength() const
{
    // The four main diagonals run between opposite corners.
    float best = 0.0f;
    const std::uint32_t pairs[4][2] = {{0, 6}, {1, 7}, {2, 4}, {3, 5}};
    for (const auto& p : pairs)
    {
        const Point3F d = getCorner(p[0]) - getCorner(p[1]);
        best = std::max(best, std::sqrt(d.lenSquared()));
    }
    return best;
}

Sphere3F Box3F::getBoundingSphere() const
{
    const float r = getDiagonalLength() * 0.5f;
    return Sphere3F(getCenter(), r < 0.0f ? 0.0f : r);
}

float Box3F::squaredDistanceTo(const Point3F& p) const
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // An axis on which p lies within the box adds nothing: for the box from 0 to 1, point (3,
        // 0.5, -1) gives 4 + 0 + 1 = 5.
        if (p[i] < minExtents[i])
            sum += (minExtents[i] - p[i]) * (minExtents[i] - p[i]);
        else if (p[i] > maxExtents[i])
            sum += (p[i] - maxExtents[i]) * (p[i] - maxExtents[i]);
    }
    return sum;
}

// Tries 15 axes: three world axes, the three columns of m and their nine cross products. One axis
// with a gap proves the boxes apart. The columns must be orthonormal, because h[j] is compared
// without scaling.
bool Box3F::overlapsOrientedBox(const Point3F& h, const MatrixF& m) const
{
    const Point3F c = getCenter();
    const Point3F a = getExtents() * 0.5f;
    const Point3F d = m.getPosition() - c;
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            r[i][j] = m(i, j);
            absR[i][j] = std::fabs(r[i][j]);
        }

    for (int i = 0; i < 3; ++i)
        if (a[i] + h[0] * absR[i][0] + h[1] * absR[i][1] + h[2] * absR[i][2] < std::fabs(d[i]))
            return false;
    for (int j = 0; j < 3; ++j)
    {
        const float ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
        const float proj = r[0][j] * d[0] + r[1][j] * d[1] + r[2][j] * d[2];
        if (ra + h[j] < std::fabs(proj))
            return false;
    }
    // Axis (world axis i) x (other box's axis j).
    for (int i = 0; i < 3; ++i)
    {
        // When the two edges are exactly parallel the axis is zero; both radii and the projection
        // are then 0, and the strict comparison reports no gap.
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
            const float rb = h[j1] * absR[i][j2] + h[j2] * absR[i][j1];
            const float proj = d[i2] * r[i1][j] - d[i1] * r[i2][j];
            if (ra + rb < std::fabs(proj))
                return false;
        }
    }
    return true;
}

// Solves for the distances at which the ray from start meets the sphere. The end gives only the
// direction, so a hit beyond it counts as well.
bool Sphere3F::intersectsLine(const Point3F& start, const Point3F& end) const
{
    Point3F dir = end - start;
    gMathFunctions.normalizePoint3F(dir);
    const Point3F s = start - center;
    const float b = 2.0f * mDot(s, dir);
    const float a = mDot(dir, dir);
    const float c = s.lenSquared() - radius * radius;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    const float q = b < 0.0f ? (-b - root) * 0.5f : (root - b) * 0.5f;
    const float t0 = q / a, t1 = c / q;
    return std::max(t0, t1) >= 0.0f;
}
