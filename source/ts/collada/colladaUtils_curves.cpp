// Animation curves: which values of its target a channel drives, and their
// value at a time by the key's interpolation.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ts/collada/colladaUtils.h"

// ---- AnimCurve

void AnimCurve::parseTarget(const char* target, std::int32_t fullCount, const char* const* suffixes)
{
    valueCount = fullCount;
    valueOffset = 0;
    if (!target)
        return;

    if (const char* open = std::strchr(target, '('))
    {
        int row = 0;
        int column = 0;
        if (std::sscanf(open, "(%d)(%d)", &row, &column) == 2)
        {
            const std::int64_t offset = std::int64_t(row) * 4 + column;
            valueOffset = offset < INT32_MIN || offset > INT32_MAX ? -1 : std::int32_t(offset);
            valueCount = 1;
        }
        else if (std::sscanf(open, "(%d)", &row) == 1)
        {
            valueOffset = row;
            valueCount = 1;
        }
    }
    else if (const char* dot = std::strrchr(target, '.'))
    {
        for (std::int32_t k = 0; suffixes && suffixes[k] && suffixes[k][0]; ++k)
        {
            if (std::strcmp(dot, suffixes[k]) == 0)
            {
                valueOffset = k;
                valueCount = 1;
                break;
            }
        }
    }

    // The importer writes value valueOffset + j of the element: a range
    // outside it would write past the element's values.
    if (valueOffset < 0 || valueCount < 0 || std::int64_t(valueOffset) + valueCount > fullCount)
    {
        daeErrorHandler::get()->handleWarning(
            (std::string("Failed to resolve animation target: ") + target).c_str());
        valueOffset = 0;
        valueCount = 0;
    }
}

namespace
{
struct CurvePoint
{
    float x;
    float y;
};

/// The value of a cubic Bezier segment where its time coordinate is t:
/// bisection by de Casteljau subdivision of the time coordinates.
double colladaEvaluateBezier(const CurvePoint (&p)[4], float t)
{
    double u;
    if (double(t) - p[0].x < 1e-20)
        u = 0.0;
    else if (double(p[3].x) - t < 1e-20)
        u = 1.0;
    else
    {
        float p0 = p[0].x;
        float p1 = p[1].x;
        float p2 = p[2].x;
        float p3 = p[3].x;
        double lo = 0.0;
        double hi = 1.0;
        for (int round = 0; round < 100; ++round)
        {
            const float a = (p0 + p1) / 2.0f;
            const float b = (p1 + p2) / 2.0f;
            const float c = (p2 + p3) / 2.0f;
            const double ab = (double(a) + b) / 2.0;
            const double bc = (double(b) + c) / 2.0;
            const double m = (ab + bc) / 2.0;
            if (std::fabs(m - t) < 1e-9)
                break;
            if (t > m)
            {
                p0 = float(m);
                p1 = float(bc);
                p2 = c;
                lo = (lo + hi) / 2.0;
            }
            else
            {
                p3 = float(m);
                p2 = float(ab);
                p1 = a;
                hi = (lo + hi) / 2.0;
            }
        }
        u = std::clamp((lo + hi) / 2.0, 0.0, 1.0);
    }
    const double y0 = p[0].y;
    const double y1 = p[1].y;
    const double y2 = p[2].y;
    const double y3 = p[3].y;
    return ((((y3 - y0) - 3.0 * (y2 - y1)) * u + 3.0 * (y2 - y1) - 3.0 * (y1 - y0)) * u + 3.0 * (y1 - y0)) *
               u +
           y0;
}

/// Element e of a tangent item, or false when the item does not hold it.
bool colladaTangentAt(const ColladaSourceReader& tangents, const double* values, std::uint32_t e, float& out)
{
    if (!values || e >= std::uint32_t(std::max(tangents.stride(), 0)))
        return false;
    out = float(values[e]);
    return true;
}
} // namespace

const std::vector<float>& AnimCurve::segmentEnds(std::int32_t keys) const
{
    if (mSegmentSource == keyTimes.source() && mSegmentKeys == keys)
        return mSegmentEnds;
    mSegmentSource = keyTimes.source();
    mSegmentKeys = keys;
    mSegmentEnds.clear();
    mSegmentEnds.reserve(std::size_t(std::max(keys - 2, 0)));
    float latest = -std::numeric_limits<float>::infinity();
    for (std::int32_t k = 0; k <= keys - 3; ++k)
    {
        const float end = keyTimes.floatAt(k + 1);
        if (end > latest)
            latest = end;
        mSegmentEnds.push_back(latest);
    }
    return mSegmentEnds;
}

void AnimCurve::evaluate(float time, std::uint32_t element, double& value) const
{
    // Only keys that have both a time and a value exist.
    const std::int32_t keys = std::min(keyTimes.size(), keyValues.size());
    const std::uint32_t valueStride = std::uint32_t(std::max(keyValues.stride(), 0));
    auto keyValue = [&](std::int32_t key) -> float
    {
        const double* values = keyValues.valuesAt(key);
        return values && element < valueStride ? float(values[element]) : 0.0f;
    };

    if (keys <= 0)
    {
        value = 0.0;
        return;
    }
    if (keys == 1)
    {
        value = keyValue(0);
        return;
    }

    float t = std::min(time, keyTimes.floatAt(keys - 1));
    t = std::max(t, keyTimes.floatAt(0));

    // The first segment k (of 0 to keys - 3) whose end key lies after t,
    // else the last one. A search from the first key at every time would
    // cost the keys times the samples.
    std::int32_t i = keys - 2;
    if (keys >= 3)
    {
        const std::vector<float>& ends = segmentEnds(keys);
        const auto after = std::upper_bound(ends.begin(), ends.end(), t);
        if (after != ends.end())
            i = std::int32_t(after - ends.begin());
    }

    const CurvePoint key0{keyTimes.floatAt(i), keyValue(i)};
    const CurvePoint key1{keyTimes.floatAt(i + 1), keyValue(i + 1)};
    const char* name = interpolationNames.stringAt(i);

    const bool spline = std::strcmp(name, "BEZIER") == 0 || std::strcmp(name, "HERMITE") == 0 ||
                        std::strcmp(name, "CARDINAL") == 0;
    if (spline)
    {
        const double* out = outTangents.valuesAt(i);
        const double* in = inTangents.valuesAt(i + 1);
        CurvePoint p[4] = {key0, {}, {}, key1};
        bool haveTangents = false;
        if (out && in && keyValues.stride() == inTangents.stride())
        {
            // One tangent value per output value: a slope over a third of the segment.
            float outY = 0.0f;
            float inY = 0.0f;
            haveTangents = colladaTangentAt(outTangents, out, element, outY) &&
                           colladaTangentAt(inTangents, in, element, inY);
            p[1] = {(2.0f * key0.x + key1.x) / 3.0f, key0.y + outY};
            p[2] = {(key0.x + 2.0f * key1.x) / 3.0f, key1.y - inY};
        }
        else if (out && in)
        {
            // (time, value) pairs.
            float outX = 0.0f, outY = 0.0f, inX = 0.0f, inY = 0.0f;
            haveTangents = colladaTangentAt(outTangents, out, 2 * element, outX) &&
                           colladaTangentAt(outTangents, out, 2 * element + 1, outY) &&
                           colladaTangentAt(inTangents, in, 2 * element, inX) &&
                           colladaTangentAt(inTangents, in, 2 * element + 1, inY);
            if (std::strcmp(name, "BEZIER") == 0)
            {
                p[1] = {outX, outY};
                p[2] = {inX, inY};
            }
            else
            {
                // Hermite-style directions at the two keys, a third of each
                // becoming the Bezier handle.
                p[1] = {key0.x + outX / 3.0f, key0.y + outY / 3.0f};
                p[2] = {key1.x - inX / 3.0f, key1.y - inY / 3.0f};
            }
        }
        if (haveTangents)
        {
            value = colladaEvaluateBezier(p, t);
            return;
        }
    }
    else if (std::strcmp(name, "STEP") == 0)
    {
        value = key0.y;
        return;
    }
    else if (std::strcmp(name, "BSPLINE") == 0)
    {
        CurvePoint p[4] = {{}, key0, key1, {}};
        p[0] = i == 0 ? CurvePoint{2.0f * key0.x - key1.x, 2.0f * key0.y - key1.y}
                      : CurvePoint{keyTimes.floatAt(i - 1), keyValue(i - 1)};
        p[3] = i == keys - 2 ? CurvePoint{2.0f * key1.x - key0.x, 2.0f * key1.y - key0.y}
                             : CurvePoint{keyTimes.floatAt(i + 2), keyValue(i + 2)};
        value = colladaEvaluateBezier(p, t);
        return;
    }

    float u = (t - key0.x) / (key1.x - key0.x);
    if (std::isnan(u))
        u = 0.0f;
    u = std::clamp(u, 0.0f, 1.0f);
    value = key0.y + u * (key1.y - key0.y);
}
