/*
 * Samples the easing curves at their ends and at chosen times, and compares them with exact values
 * or with the free easing functions. In getValue the arguments are time, start value, change and
 * duration, so a curve is expected to run from b to b + c as time goes from 0 to d.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/mEase.h"

// The loops count through the type and direction constants, so a curve numbered outside Linear to
// Bounce is not covered.
TEST(EaseF, EveryCurveRunsFromStartToEnd)
{
    const float b = 10.0f, c = 5.0f, d = 2.0f;
    for (std::int32_t type = EaseF::Linear; type <= EaseF::Bounce; ++type)
    {
        // Its ends miss by up to 5 / 1024, about 0.005, far more than the tolerance of 1e-4; the
        // next test covers it.
        if (type == EaseF::Exponential)
            continue;
        for (std::int32_t dir = EaseF::InOut; dir <= EaseF::Out; ++dir)
        {
            const EaseF ease(dir, type);
            EXPECT_NEAR(ease.getValue(0.0f, b, c, d), b, 1e-4f) << type << "/" << dir;
            EXPECT_NEAR(ease.getValue(d, b, c, d), b + c, 1e-4f) << type << "/" << dir;
        }
    }
}

TEST(EaseF, ExponentialEndsFallShortByTwoToMinusTen)
{
    const float b = 10.0f, c = 5.0f, d = 2.0f, e = std::pow(2.0f, -10.0f);
    struct Case
    {
        std::int32_t dir;
        float atStart, atEnd;
    };
    // In misses at the start and Out at the end, by c * e. InOut joins two halves that each cover
    // c / 2, so it misses at both ends by half as much.
    const Case cases[] = {
        {EaseF::In, b + c * e, b + c},
        {EaseF::Out, b, b + c - c * e},
        {EaseF::InOut, b + c / 2 * e, b + c - c / 2 * e},
    };
    for (const Case& k : cases)
    {
        const EaseF ease(k.dir, EaseF::Exponential);
        EXPECT_FLOAT_EQ(ease.getValue(0.0f, b, c, d), k.atStart) << k.dir;
        EXPECT_FLOAT_EQ(ease.getValue(d, b, c, d), k.atEnd) << k.dir;
    }
}

TEST(EaseF, UnknownTypeOrDirectionGivesZero)
{
    // Linear ignores the direction, so even 7 gives 2 + 4 * 1 / 2 = 4.
    EXPECT_FLOAT_EQ(EaseF(7, EaseF::Linear).getValue(1.0f, 2.0f, 4.0f, 2.0f), 4.0f);
    // For other curves an unknown direction or type gives 0, not the start value 2.
    EXPECT_EQ(EaseF(3, EaseF::Quadratic).getValue(1.0f, 2.0f, 4.0f, 2.0f), 0.0f);
    EXPECT_EQ(EaseF(EaseF::In, 11).getValue(1.0f, 2.0f, 4.0f, 2.0f), 0.0f);
    EXPECT_EQ(EaseF(-1, EaseF::Cubic).getValue(1.0f, 2.0f, 4.0f, 2.0f), 0.0f);
}

TEST(EaseF, DefaultsAndKnownValues)
{
    const EaseF plain;
    EXPECT_EQ(plain, EaseF(EaseF::InOut, EaseF::Linear, -1.0f, -1.0f));
    EXPECT_EQ(EaseF(EaseF::InCubicPreset), EaseF(EaseF::In, EaseF::Cubic, -1.0f, -1.0f));

    // Halfway through, In gives 0.5 squared = 0.25 and Out mirrors it as 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(EaseF(EaseF::In, EaseF::Quadratic).getValue(1, 0, 1, 2), 0.25f);
    EXPECT_FLOAT_EQ(EaseF(EaseF::Out, EaseF::Quadratic).getValue(1, 0, 1, 2), 0.75f);
    EXPECT_FLOAT_EQ(EaseF(EaseF::InOut, EaseF::Cubic).getValue(1, 0, 1, 2), 0.5f);
    EXPECT_FLOAT_EQ(EaseF(EaseF::In, EaseF::Sinusoidal).getValue(1, 0, 1, 1), 1.0f);
    EXPECT_NEAR(EaseF(EaseF::Out, EaseF::Bounce).getValue(0.5f, 0, 1, 1), 0.765625f, 1e-5f);

    // Back-in dips below its start before rising.
    const EaseF back(EaseF::In, EaseF::Back);
    EXPECT_LT(back.getValue(0.2f, 0, 1, 1), 0.0f);
    // The default overshoot is 1.70158: 0.04 * (2.70158 * 0.2 - 1.70158) is about -0.046.
    EXPECT_FLOAT_EQ(back.getValue(0.2f, 0, 1, 1), easeInBack(0.2f, 0, 1, 1, 1.70158f));

    // Elastic defaults: amplitude c and period 0.3 d (0.45 d in-out).
    const float t = 0.37f, d = 2.0f, c = 3.0f;
    // With d = 2 and c = 3 the defaults are amplitude 3 and period 0.6. They depend on the
    // arguments of the call, so they cannot be fixed when the curve is built.
    EXPECT_FLOAT_EQ(EaseF(EaseF::Out, EaseF::Elastic).getValue(t, 1, c, d),
                    easeOutElastic(t, 1, c, d, c, 0.3f * d));
    EXPECT_FLOAT_EQ(EaseF(EaseF::InOut, EaseF::Elastic).getValue(t, 1, c, d),
                    easeInOutElastic(t, 1, c, d, c, 0.45000002f * d));
    // Explicit amplitude and period replace both defaults.
    EXPECT_FLOAT_EQ(EaseF(EaseF::In, EaseF::Elastic, 5.0f, 0.5f).getValue(t, 1, c, d),
                    easeInElastic(t, 1, c, d, 5.0f, 0.5f));
}
