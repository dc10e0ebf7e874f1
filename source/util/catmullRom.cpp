// Segment lengths and normalised node times of a spline.
#include "util/catmullRom.h"

#include <algorithm>

void CatmullRomBase::clear()
{
    mTimes.clear();
    mLengths.clear();
    mTotalLength = 0.0f;
    mCount = 0;
}

void CatmullRomBase::initialize(std::uint32_t count)
{
    // Only the base's arrays: a typed spline's values are already in place.
    CatmullRomBase::clear();
    // Set before the loop, because getSegmentLength reads the count and returns 0 for a segment
    // beyond it.
    mCount = count;
    mTimes.assign(count, 0.0f);
    mLengths.assign(count > 0 ? count - 1 : 0, 0.0f);
    for (std::uint32_t i = 0; i + 1 < count; ++i)
    {
        mLengths[i] = getSegmentLength(i, 0.0f, 1.0f);
        mTotalLength += mLengths[i];
    }
    // Leaves the times at 0 instead of dividing by a total of nearly nothing.
    if (mTotalLength > -0.000001f && mTotalLength < 0.000001f)
        return;
    float before = 0.0f;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Segments of length 1 and 3 give times 0, 0.25 and 1.
        mTimes[i] = before / mTotalLength;
        if (i < mLengths.size())
            before += mLengths[i];
    }
}

void CatmullRomBase::locate(float t, std::uint32_t& segment, float& parameter) const
{
    segment = 0;
    // Stops at the last segment, and a t exactly on an interior node stays in the segment ending
    // there. Needs at least two nodes, which getLength checks first.
    while (segment + 2 < mCount && t > mTimes[segment + 1])
        ++segment;
    const float span = mTimes[segment + 1] - mTimes[segment];
    // A segment of no length has nothing to measure along it.
    parameter = span > 0.0f ? std::clamp((t - mTimes[segment]) / span, 0.0f, 1.0f) : 0.0f;
}

float CatmullRomBase::getLength(float t0, float t1) const
{
    if (t0 >= t1 || mCount < 2)
        return 0.0f;
    t0 = std::clamp(t0, mTimes.front(), mTimes.back());
    t1 = std::clamp(t1, mTimes.front(), mTimes.back());
    if (t0 >= t1)
        return 0.0f;

    std::uint32_t first = 0, last = 0;
    float u0 = 0.0f, u1 = 0.0f;
    locate(t0, first, u0);
    locate(t1, last, u1);
    if (first == last)
        return getSegmentLength(first, u0, u1);
    // Adds part of the first segment, the stored lengths of the whole ones between, and part of
    // the last.
    float length = getSegmentLength(first, u0, 1.0f);
    for (std::uint32_t i = first + 1; i < last; ++i)
        length += mLengths[i];
    return length + getSegmentLength(last, 0.0f, u1);
}
