// The type-independent half of a Catmull-Rom spline: the arc length of every
// segment, each node's normalised time along the whole length, and arc-length
// queries between two times. Typed splines supply the segment length.
//
// Contract: times run from 0 at the first node to 1 at the last; a spline
// whose segments all have length 0 has every time 0 and every length 0.
#pragma once

#include <cstdint>
#include <vector>

class CatmullRomBase
{
public:
    CatmullRomBase() = default;
    virtual ~CatmullRomBase() = default;
    CatmullRomBase(const CatmullRomBase&) = delete;
    CatmullRomBase& operator=(const CatmullRomBase&) = delete;

    virtual void clear();

    /// Measures every segment of count nodes.
    void initialize(std::uint32_t count);
    /// The arc length between two times (0 when t0 >= t1), both clamped to the spline.
    float getLength(float t0, float t1) const;
    float getLength() const { return mTotalLength; }
    /// The node's normalised time.
    float getTime(std::uint32_t index) const { return index < mCount ? mTimes[index] : 0.0f; }
    std::uint32_t getCount() const { return mCount; }

protected:
    /// The arc length of the segment from parameter start to end (0..1).
    virtual float getSegmentLength(std::uint32_t segment, float start, float end) const = 0;

private:
    /// The segment holding time t and t's parameter within it.
    void locate(float t, std::uint32_t& segment, float& parameter) const;

    std::vector<float> mTimes;
    std::vector<float> mLengths;
    float mTotalLength = 0.0f;
    std::uint32_t mCount = 0;
};
