// Easing formulas, evaluated in single precision.
#include "math/mEase.h"

#include <cmath>

namespace
{
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kDefaultOvershoot = 1.70158f;

float pow2(float x)
{
    return std::pow(2.0f, x);
}

float overshootOf(float s)
{
    // Zero is a valid overshoot and is kept; it turns the back curves into plain cubic ones.
    return s < 0.0f ? kDefaultOvershoot : s;
}

// The phase shift and amplitude shared by the elastic curves.
void elasticShape(float c, float& a, float p, float& s)
{
    // The shift s is chosen so that a * sin(s * 2 pi / p) equals c, which makes the wave meet the
    // curve's end value without a jump.
    if (std::fabs(c) <= a)
        s = std::asin(c / a) * p / kTwoPi;
    else
    {
        // An amplitude too small to reach c is replaced by c itself, sign included, so a falling
        // curve works too. The sine must then be 1, hence a quarter period: p 0.4 gives s 0.1.
        s = p / 4.0f;
        a = c;
    }
}
} // namespace

// Returns b at t 0 and b + c at t = d. As in the other curves t is not clamped, and d must not be
// zero.
float easeLinear(float t, float b, float c, float d)
{
    return c * t / d + b;
}

float easeInQuad(float t, float b, float c, float d)
{
    t /= d;
    return c * t * t + b;
}

float easeOutQuad(float t, float b, float c, float d)
{
    t /= d;
    // t * (t - 2) runs from 0 to -1, so subtracting it raises the value from b to b + c.
    return b - c * t * (t - 2.0f);
}

float easeInOutQuad(float t, float b, float c, float d)
{
    // h runs from 0 to 2 over the duration. Both halves give b + c / 2 at h 1, and at h 2 the
    // second gives b + 2 * c2 = b + c.
    const float h = t / (d / 2.0f), c2 = c / 2.0f;
    if (h < 1.0f)
        return c2 * h * h + b;
    return b - c2 * ((h - 1.0f) * (h - 3.0f) - 1.0f);
}

float easeInCubic(float t, float b, float c, float d)
{
    t /= d;
    return c * t * t * t + b;
}

float easeOutCubic(float t, float b, float c, float d)
{
    // Shifts t to the range -1 to 0, so that the curve is steep at the start and flat at the end.
    t = t / d - 1.0f;
    return c * (t * t * t + 1.0f) + b;
}

float easeInOutCubic(float t, float b, float c, float d)
{
    float h = t / (d / 2.0f);
    const float c2 = c / 2.0f;
    if (h < 1.0f)
        return c2 * h * h * h + b;
    // With h now from -1 to 0, h cubed + 2 runs from 1 to 2 and continues from the midpoint.
    h -= 2.0f;
    return c2 * (h * h * h + 2.0f) + b;
}

float easeInQuart(float t, float b, float c, float d)
{
    t /= d;
    return c * t * t * t * t + b;
}

float easeOutQuart(float t, float b, float c, float d)
{
    t = t / d - 1.0f;
    // An even power loses the sign of t, so the term is subtracted here, where the cubic and
    // quintic versions add it.
    return b - c * (t * t * t * t - 1.0f);
}

float easeInOutQuart(float t, float b, float c, float d)
{
    float h = t / (d / 2.0f);
    const float c2 = c / 2.0f;
    if (h < 1.0f)
        return c2 * h * h * h * h + b;
    h -= 2.0f;
    return b - c2 * (h * h * h * h - 2.0f);
}

float easeInQuint(float t, float b, float c, float d)
{
    t /= d;
    return c * t * t * t * t * t + b;
}

float easeOutQuint(float t, float b, float c, float d)
{
    t = t / d - 1.0f;
    return c * (t * t * t * t * t + 1.0f) + b;
}

float easeInOutQuint(float t, float b, float c, float d)
{
    float h = t / (d / 2.0f);
    const float c2 = c / 2.0f;
    if (h < 1.0f)
        return c2 * h * h * h * h * h + b;
    h -= 2.0f;
    return c2 * (h * h * h * h * h + 2.0f) + b;
}

float easeInSine(float t, float b, float c, float d)
{
    return c - c * std::cos(t / d * kHalfPi) + b;
}

float easeOutSine(float t, float b, float c, float d)
{
    return c * std::sin(t / d * kHalfPi) + b;
}

float easeInOutSine(float t, float b, float c, float d)
{
    return b - c / 2.0f * (std::cos(kPi * t / d) - 1.0f);
}

float easeInExpo(float t, float b, float c, float d)
{
    // The power is 1 / 1024 at t 0, so the curve starts at b + c / 1024 and ends exactly at b + c.
    return c * pow2(10.0f * (t / d - 1.0f)) + b;
}

float easeOutExpo(float t, float b, float c, float d)
{
    // Mirrors easeInExpo: it starts exactly at b and ends at b + c * 1023 / 1024.
    return c * (1.0f - pow2(-10.0f * t / d)) + b;
}

float easeInOutExpo(float t, float b, float c, float d)
{
    const float h = t / (d / 2.0f), c2 = c / 2.0f;
    if (h < 1.0f)
        return c2 * pow2(10.0f * (h - 1.0f)) + b;
    return c2 * (2.0f - pow2(-10.0f * (h - 1.0f))) + b;
}

float easeInCirc(float t, float b, float c, float d)
{
    t /= d;
    // t must not exceed d: beyond it the root's argument is negative and the result is NaN.
    return b - c * (std::sqrt(1.0f - t * t) - 1.0f);
}

float easeOutCirc(float t, float b, float c, float d)
{
    t = t / d - 1.0f;
    return c * std::sqrt(1.0f - t * t) + b;
}

float easeInOutCirc(float t, float b, float c, float d)
{
    float h = t / (d / 2.0f);
    const float c2 = c / 2.0f;
    if (h < 1.0f)
        return b - c2 * (std::sqrt(1.0f - h * h) - 1.0f);
    h -= 2.0f;
    return c2 * (std::sqrt(1.0f - h * h) + 1.0f) + b;
}

float easeInElastic(float t, float b, float c, float d, float a, float p)
{
    // The end points are returned directly, because the decaying power never reaches 0 and would
    // leave a small remainder.
    if (t == 0.0f)
        return b;
    float T = t / d;
    if (T == 1.0f)
        return b + c;
    // The period is in the same units as t, so its default scales with the duration.
    if (p <= 0.0f)
        p = d * 0.3f;
    float s;
    elasticShape(c, a, p, s);
    T -= 1.0f;
    // T * d turns the fraction back into time, to match the units of s and p.
    return b - a * pow2(10.0f * T) * std::sin((T * d - s) * kTwoPi / p);
}

float easeOutElastic(float t, float b, float c, float d, float a, float p)
{
    if (t == 0.0f)
        return b;
    const float T = t / d;
    if (T == 1.0f)
        return b + c;
    if (p <= 0.0f)
        p = d * 0.3f;
    float s;
    elasticShape(c, a, p, s);
    return a * pow2(-10.0f * T) * std::sin((T * d - s) * kTwoPi / p) + c + b;
}

float easeInOutElastic(float t, float b, float c, float d, float a, float p)
{
    if (t == 0.0f)
        return b;
    float h = t / (d / 2.0f);
    if (h == 2.0f)
        return b + c;
    if (p <= 0.0f)
        p = d * (0.3f * 1.5f);
    float s;
    elasticShape(c, a, p, s);
    // Must be read before h is shifted to be centred on the midpoint. There the wave is -c / a,
    // and both branches give b + c / 2.
    const bool firstHalf = h < 1.0f;
    h -= 1.0f;
    const float wave = std::sin((h * d - s) * kTwoPi / p);
    if (firstHalf)
        return b - 0.5f * a * pow2(10.0f * h) * wave;
    return 0.5f * a * pow2(-10.0f * h) * wave + c + b;
}

float easeInBack(float t, float b, float c, float d, float s)
{
    s = overshootOf(s);
    t /= d;
    // Negative for small t, which pulls the value back behind b first. With the default overshoot
    // the dip is about a tenth of c, near t 0.42.
    return c * t * t * ((s + 1.0f) * t - s) + b;
}

float easeOutBack(float t, float b, float c, float d, float s)
{
    s = overshootOf(s);
    t = t / d - 1.0f;
    return c * (t * t * ((s + 1.0f) * t + s) + 1.0f) + b;
}

float easeInOutBack(float t, float b, float c, float d, float s)
{
    // The factor is applied after the default is filled in, so a caller's own overshoot is scaled
    // as well.
    s = overshootOf(s) * 1.525f;
    float h = t / (d / 2.0f);
    const float c2 = c / 2.0f;
    if (h < 1.0f)
        return c2 * h * h * ((s + 1.0f) * h - s) + b;
    h -= 2.0f;
    return c2 * (h * h * ((s + 1.0f) * h + s) + 2.0f) + b;
}

float easeOutBounce(float t, float b, float c, float d)
{
    // Four parabolas with the same curvature, which meet at the full value c. T 0.5 falls in the
    // second: 7.5625 * 0.04545 squared + 0.75 = 0.7656.
    float T = t / d;
    if (T < 0.36363637f)
        return c * (7.5625f * T * T) + b;
    if (double(T) < 2.0 / 2.75)
    {
        T -= 0.54545456f;
        return c * (7.5625f * T * T + 0.75f) + b;
    }
    if (double(T) < 2.5 / 2.75)
    {
        T -= 0.8181818f;
        return c * (7.5625f * T * T + 0.9375f) + b;
    }
    T -= 0.95454544f;
    return c * (7.5625f * T * T + 0.984375f) + b;
}

float easeInBounce(float t, float b, float c, float d)
{
    // Runs the out curve backwards in time and value. It is called with base 0 so that b is added
    // once, at the end.
    return c - easeOutBounce(d - t, 0.0f, c, d) + b;
}

float easeInOutBounce(float t, float b, float c, float d)
{
    // Each half plays a whole bounce at double speed and half height; the halves meet at b + c /
    // 2.
    if (t < d / 2.0f)
        return (c - easeOutBounce(d - 2.0f * t, 0.0f, c, d)) * 0.5f + b;
    return easeOutBounce(2.0f * t - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
}

float EaseF::getValue(float t, float b, float c, float d) const
{
    // Checked before the direction, which linear ignores.
    if (mType == Linear)
        return easeLinear(t, b, c, d);
    // Also keeps mDir a valid column of the table below.
    if (mDir < InOut || mDir > Out)
        return 0.0f;

    using Curve = float (*)(float, float, float, float);
    // Rows by type, columns by direction (in-out, in, out).
    static constexpr Curve curves[][3] = {
        {easeInOutQuad, easeInQuad, easeOutQuad},    {easeInOutCubic, easeInCubic, easeOutCubic},
        {easeInOutQuart, easeInQuart, easeOutQuart}, {easeInOutQuint, easeInQuint, easeOutQuint},
        {easeInOutSine, easeInSine, easeOutSine},    {easeInOutExpo, easeInExpo, easeOutExpo},
        {easeInOutCirc, easeInCirc, easeOutCirc},
    };
    switch (mType)
    {
    case Quadratic:
    case Cubic:
    case Quartic:
    case Quintic:
    case Sinusoidal:
    case Exponential:
    case Circular:
        // Relies on the seven types from Quadratic to Circular being consecutive and in the
        // table's row order; a new type in between needs a row at the same place.
        return curves[mType - Quadratic][mDir](t, b, c, d);
    case Elastic:
        if (mDir == In)
            return easeInElastic(t, b, c, d, mParam[0], mParam[1]);
        if (mDir == Out)
            return easeOutElastic(t, b, c, d, mParam[0], mParam[1]);
        return easeInOutElastic(t, b, c, d, mParam[0], mParam[1]);
    case Back:
        if (mDir == In)
            return easeInBack(t, b, c, d, mParam[0]);
        if (mDir == Out)
            return easeOutBack(t, b, c, d, mParam[0]);
        return easeInOutBack(t, b, c, d, mParam[0]);
    case Bounce:
        if (mDir == In)
            return easeInBounce(t, b, c, d);
        if (mDir == Out)
            return easeOutBounce(t, b, c, d);
        return easeInOutBounce(t, b, c, d);
    // The result is 0, not b, for an unknown type.
    default:
        return 0.0f;
    }
}
