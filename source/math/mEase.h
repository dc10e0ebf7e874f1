// Easing curves: a value that moves from b by c over a duration d, shaped by
// a curve family and a direction. EaseF names the curve; the standalone
// functions are the same formulas one family and direction each.
#pragma once

#include <cstdint>

struct EaseF
{
    enum Direction : std::int32_t
    {
        InOut = 0,
        In = 1,
        Out = 2,
    };
    enum Type : std::int32_t
    {
        Linear = 0,
        Quadratic = 1,
        Cubic = 2,
        Quartic = 3,
        Quintic = 4,
        Sinusoidal = 5,
        Exponential = 6,
        Circular = 7,
        Elastic = 8,
        Back = 9,
        Bounce = 10,
    };

    std::int32_t mDir = InOut;
    std::int32_t mType = Linear;
    /// Elastic amplitude or back overshoot (negative or, for elastic, below
    /// |c|: the built-in default) and elastic period (0 or less: default).
    float mParam[2] = {-1.0f, -1.0f};

    /// Names the preset of the second constructor.
    enum Preset
    {
        InCubicPreset,
    };

    constexpr EaseF() = default;
    /// Cubic in, the default parameters.
    constexpr explicit EaseF(Preset) : mDir(In), mType(Cubic) {}
    constexpr EaseF(std::int32_t dir, std::int32_t type, float param0 = -1.0f, float param1 = -1.0f)
        : mDir(dir), mType(type), mParam{param0, param1}
    {
    }
    constexpr bool operator==(const EaseF&) const = default;

    /// The value at time t of the curve from b changing by c over d; 0 for an
    /// unknown type or direction (linear ignores the direction).
    float getValue(float t, float b, float c, float d) const;
};

static_assert(sizeof(EaseF) == 16, "layout fixed by the script forms");

float easeLinear(float t, float b, float c, float d);
float easeInQuad(float t, float b, float c, float d);
float easeOutQuad(float t, float b, float c, float d);
float easeInOutQuad(float t, float b, float c, float d);
float easeInCubic(float t, float b, float c, float d);
float easeOutCubic(float t, float b, float c, float d);
float easeInOutCubic(float t, float b, float c, float d);
float easeInQuart(float t, float b, float c, float d);
float easeOutQuart(float t, float b, float c, float d);
float easeInOutQuart(float t, float b, float c, float d);
float easeInQuint(float t, float b, float c, float d);
float easeOutQuint(float t, float b, float c, float d);
float easeInOutQuint(float t, float b, float c, float d);
float easeInSine(float t, float b, float c, float d);
float easeOutSine(float t, float b, float c, float d);
float easeInOutSine(float t, float b, float c, float d);
float easeInExpo(float t, float b, float c, float d);
float easeOutExpo(float t, float b, float c, float d);
float easeInOutExpo(float t, float b, float c, float d);
float easeInCirc(float t, float b, float c, float d);
float easeOutCirc(float t, float b, float c, float d);
float easeInOutCirc(float t, float b, float c, float d);
float easeInElastic(float t, float b, float c, float d, float amplitude, float period);
float easeOutElastic(float t, float b, float c, float d, float amplitude, float period);
float easeInOutElastic(float t, float b, float c, float d, float amplitude, float period);
float easeInBack(float t, float b, float c, float d, float overshoot);
float easeOutBack(float t, float b, float c, float d, float overshoot);
float easeInOutBack(float t, float b, float c, float d, float overshoot);
float easeInBounce(float t, float b, float c, float d);
float easeOutBounce(float t, float b, float c, float d);
float easeInOutBounce(float t, float b, float c, float d);
