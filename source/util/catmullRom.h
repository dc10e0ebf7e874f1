// Catmull-Rom splines parametrised by arc length. The type-independent half
// keeps the arc length of every segment, each node's normalised time along
// the whole length, and answers arc-length queries between two times; the
// typed half (CatmullRom<T>) holds the control values, evaluates the curve
// and measures one segment.
//
// Contract: times run from 0 at the first node to 1 at the last; a spline
// whose segments all have length 0 has every time 0 and every length 0.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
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

/// A uniform Catmull-Rom curve (tension one half) through count control
/// values of T. T is a plain record of 32-bit floats whose first three are a
/// position: every float is interpolated with the same weights, lengths use
/// the position alone. Built on the stack for one geometry build.
template <class T>
class CatmullRom : public CatmullRomBase
{
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(float) == 0 &&
                      sizeof(T) >= 3 * sizeof(float),
                  "a spline value is a record of at least three floats");
    static constexpr std::uint32_t kFloats = sizeof(T) / sizeof(float);

public:
    ~CatmullRom() override = default;

    void clear() override
    {
        mValues.clear();
        CatmullRomBase::clear();
    }

    /// Copies count values and times them by arc length.
    void initialize(std::uint32_t count, const T* values)
    {
        clear();
        mValues.assign(values, values + count);
        CatmullRomBase::initialize(count);
    }

    /// The value at global time t; times outside the curve give its ends.
    T evaluate(float t) const
    {
        const std::uint32_t count = getCount();
        if (count == 0)
            return T{};
        if (t <= getTime(0))
            return mValues.front();
        if (t >= getTime(count - 1))
            return mValues.back();
        // A time exactly on an interior knot belongs to the segment ending there.
        std::uint32_t s = 0;
        while (s + 2 < count && t > getTime(s + 1))
            ++s;
        const float span = getTime(s + 1) - getTime(s);
        const float u = span > 0.0f ? (t - getTime(s)) / span : 0.0f;
        float p[4][kFloats];
        controls(s, p);
        float out[kFloats];
        for (std::uint32_t k = 0; k < kFloats; ++k)
        {
            const float a = -p[0][k] + 3.0f * p[1][k] - 3.0f * p[2][k] + p[3][k];
            const float b = 2.0f * p[0][k] - 5.0f * p[1][k] + 4.0f * p[2][k] - p[3][k];
            out[k] = p[1][k] + (u / 2.0f) * ((p[2][k] - p[0][k]) + (a * u + b) * u);
        }
        T value;
        std::memcpy(&value, out, sizeof(T));
        return value;
    }

    /// The length of segment s between its local parameters a and b (0 when
    /// a >= b), by five-point Gauss-Legendre quadrature. The end segments
    /// integrate |A x + B / 2|, not the curve's speed, so they do not measure
    /// their true arc length; node times depend on that.
    float getSegmentLength(std::uint32_t s, float a, float b) const override
    {
        if (a >= b || s + 1 >= getCount())
            return 0.0f;
        const float lo = std::max(a, 0.0f);
        const float hi = std::min(b, 1.0f);
        float p[4][kFloats];
        controls(s, p);
        float A[3], B[3], C[3];
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            A[k] = -p[0][k] + 3.0f * p[1][k] - 3.0f * p[2][k] + p[3][k];
            B[k] = 2.0f * p[0][k] - 5.0f * p[1][k] + 4.0f * p[2][k] - p[3][k];
            C[k] = p[2][k] - p[0][k];
        }
        const bool interior = s > 0 && s + 2 < getCount();
        static constexpr float kNodes[5] = {0.0f, -0.5384693f, 0.5384693f, -0.90617985f, 0.90617985f};
        static constexpr float kWeights[5] = {0.5688889f, 0.47862867f, 0.47862867f, 0.23692688f, 0.23692688f};
        float sum = 0.0f;
        for (std::uint32_t i = 0; i < 5; ++i)
        {
            const float x = ((hi - lo) * kNodes[i] + hi + lo) / 2.0f;
            float squared = 0.0f;
            for (std::uint32_t k = 0; k < 3; ++k)
            {
                const float d =
                    interior ? 1.5f * A[k] * x * x + B[k] * x + 0.5f * C[k] : A[k] * x + 0.5f * B[k];
                squared += d * d;
            }
            sum += kWeights[i] * std::sqrt(squared);
        }
        return (hi - lo) / 2.0f * sum;
    }

    const std::vector<T>& getValues() const { return mValues; }

private:
    /// The four control values of segment s as floats, clamped at the ends.
    void controls(std::uint32_t s, float (&p)[4][kFloats]) const
    {
        const std::uint32_t last = getCount() - 1;
        const std::uint32_t index[4] = {s > 0 ? s - 1 : 0, s, s + 1, s + 2 <= last ? s + 2 : last};
        for (std::uint32_t i = 0; i < 4; ++i)
            std::memcpy(p[i], &mValues[index[i]], sizeof(T));
    }

    std::vector<T> mValues;
};
