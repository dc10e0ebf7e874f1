// A piecewise-linear curve of sorted (position, value) samples. Below the
// first sample it holds the first value, above the last the last value.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/log/log.h"
#include "core/util/tVector.h"

template <class T>
class ResponseCurve
{
public:
    struct Sample
    {
        float position;
        T value;
    };

    /// Inserts (position, value) before the first sample with a greater
    /// position. An equal position is refused with a warning and the curve is
    /// unchanged; so is a NaN position, which would break the ordering, and a
    /// number value that is not finite, which every reading would return.
    void addPoint(float position, T value)
    {
        if (std::isnan(position))
        {
            Log::warnLine("Warn: ResponseCurve<T>::AddPoint, NaN positions are not allowed.");
            return;
        }
        if constexpr (std::is_floating_point_v<T>)
            if (!std::isfinite(value))
            {
                Log::warnLine("Warn: ResponseCurve<T>::AddPoint, values that are not finite are not allowed.");
                return;
            }
        std::uint32_t at = 0;
        for (; at < mSamples.size(); ++at)
        {
            if (mSamples[at].position == position)
            {
                Log::warnLine("Warn: ResponseCurve<T>::AddPoint, Duplicate values are not allowed.");
                return;
            }
            if (mSamples[at].position > position)
                break;
        }
        mSamples.insert(at, Sample{position, value});
    }

    /// The value at t: 0 for an empty curve, never extrapolated.
    T getVal(float t) const
    {
        const std::uint32_t n = mSamples.size();
        if (n == 0)
            return T(0);
        if (n == 1 || mSamples[0].position >= t)
            return mSamples[0].value;
        if (t >= mSamples[n - 1].position)
            return mSamples[n - 1].value;
        std::uint32_t i = 1;
        while (i < n - 1 && t > mSamples[i].position)
            ++i;
        const Sample& a = mSamples[i - 1];
        const Sample& b = mSamples[i];
        return a.value + (t - a.position) / (b.position - a.position) * (b.value - a.value);
    }

    /// Drops every sample; the storage stays for reuse.
    void clear() { mSamples.setSize(0); }
    std::uint32_t getSampleCount() const { return mSamples.size(); }
    const Sample& getSample(std::uint32_t i) const { return mSamples[i]; }

private:
    Vector<Sample> mSamples;
};
