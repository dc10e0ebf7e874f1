// Camera shakes and the manager that combines them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math/mRandom.h"
#include "qnr/camera/cameraFXMgr.h"

namespace
{
/// A shake on the x axis only: one oscillation per second, amplitude 1.
CameraShake makeShake(float duration, float frequencyX = 1.0f)
{
    // Amplitude is 1 on all axes, but y and z have zero frequency and zero phase, so their sine
    // stays 0. The phase of 0.1 on x keeps the shake away from zero at time 0.
    CameraShake shake;
    shake.setDuration(duration);
    shake.setFrequency(Point3F(frequencyX, 0.0f, 0.0f));
    shake.setAmplitude(Point3F(1.0f, 1.0f, 1.0f));
    shake.setPhaseOffset(Point3F(0.1f, 0.0f, 0.0f));
    return shake;
}

// The manager is one shared instance, so effects or a transform left by one test would show in the
// next. The update after clear in TearDown is needed because clear alone keeps the last combined
// transform.
class CameraShakes : public ::testing::Test
{
protected:
    void SetUp() override { manager().update(0.0f); }
    void TearDown() override
    {
        manager().clear();
        manager().update(0.0f);
    }
    static CameraEffectsManager& manager() { return CameraEffectsManager::get(); }
};
} // namespace

TEST_F(CameraShakes, NoEffectLeavesTheViewAlone)
{
    manager().update(0.1f);
    EXPECT_TRUE(manager().combinedTransform().isIdentity());
}

TEST_F(CameraShakes, AShakeContributesUpToItsLastFrameThenRetires)
{
    manager().addEffect(new CameraShake(makeShake(0.5f)));
    manager().update(0.25f);
    EXPECT_FALSE(manager().combinedTransform().isIdentity());
    EXPECT_EQ(manager().getEffectCount(), 1u);
    // This brings the elapsed time to exactly the duration of 0.5. The shake still enters this
    // frame's transform and is removed afterwards, so the count is already 0 while the view is
    // still shaken.
    manager().update(0.25f);
    EXPECT_FALSE(manager().combinedTransform().isIdentity());
    EXPECT_EQ(manager().getEffectCount(), 0u);
    manager().update(0.25f);
    EXPECT_TRUE(manager().combinedTransform().isIdentity());
}

TEST_F(CameraShakes, TwoShakesMultiplyInTheOrderAdded)
{
    CameraShake first = makeShake(2.0f, 1.0f);
    CameraShake second = makeShake(2.0f, 3.0f);
    // The second shake moves on y and z, the first on x, so the two products differ. The assertion
    // on reversed guards that, as the order could not be tested otherwise.
    second.setFrequency(Point3F(0.0f, 3.0f, 0.7f));
    second.setPhaseOffset(Point3F(0.0f, 0.05f, 0.2f));
    // The manager gets copies, leaving the local shakes to be advanced by the same 0.3 to compute
    // the expected product.
    manager().addEffect(new CameraShake(first));
    manager().addEffect(new CameraShake(second));
    manager().update(0.3f);
    first.update(0.3f);
    second.update(0.3f);
    MatrixF expected = first.getTransform();
    expected.mul(second.getTransform());
    MatrixF reversed = second.getTransform();
    reversed.mul(first.getTransform());
    ASSERT_FALSE(expected == reversed);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(manager().combinedTransform()[i], expected[i], 1e-6f) << i;
}

TEST_F(CameraShakes, OffsetAndRotationFollowTheSine)
{
    CameraShake shake = makeShake(10.0f, 1.0f);
    // Without falloff the amplitude stays 1, so the offset is the bare sine: sin(2 * pi * 0.15),
    // about 0.809.
    shake.setFalloff(0.0f);
    shake.update(0.05f);
    const MatrixF& m = shake.getTransform();
    const float offset = float(std::sin(2.0 * std::numbers::pi * (0.05 + 0.1)));
    EXPECT_NEAR(m(0, 3), offset, 1e-6f);
    // Zero frequency on y and z: no offset and no rotation on those axes.
    EXPECT_EQ(m(1, 3), 0.0f);
    EXPECT_EQ(m(2, 3), 0.0f);
    // The rotation uses the same sine scaled to 10 degrees, here about 8.09 degrees, turned into
    // radians.
    MatrixF rotationOnly(Point3F(offset * 10.0f * std::numbers::pi_v<float> / 180.0f, 0.0f, 0.0f));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(m(row, col), rotationOnly(row, col), 1e-6f);
}

TEST_F(CameraShakes, AmplitudeFadesWithTheFalloff)
{
    struct Case
    {
        float elapsed;
        float expected;
    };
    // The values fit 1 / (1 + 10 * t)^2, with t the elapsed share of the duration: 0.5 gives 1/36
    // and 1 gives 1/121. At 3 seconds t is held at 1, so the amplitude falls no further.
    for (const Case c : {Case{0.5f, 1.0f / 36.0f}, Case{1.0f, 1.0f / 121.0f}, Case{3.0f, 1.0f / 121.0f}})
    {
        CameraShake shake = makeShake(1.0f);
        shake.update(c.elapsed);
        EXPECT_NEAR(shake.getAmplitude().x, c.expected, 1e-7f) << c.elapsed;
    }
}

TEST_F(CameraShakes, AHeldShakeKeepsItsAmplitudeAndNeverExpires)
{
    CameraShake shake = makeShake(0.5f);
    shake.setHeldAtFullAmplitude(true);
    shake.update(5.0f);
    EXPECT_EQ(shake.getAmplitude().x, 1.0f);
    EXPECT_FALSE(shake.isExpired());
    // Time kept counting while the shake was held, so with 5 seconds elapsed against 0.5 it is
    // over the moment it is released.
    shake.setHeldAtFullAmplitude(false);
    EXPECT_TRUE(shake.isExpired());
}

TEST_F(CameraShakes, AShakeWithoutDurationIsOverAndStaysFinite)
{
    // With no positive duration there is no share of it to compute, so the shake counts as
    // finished: amplitude 1/121 and no infinite or NaN entry in the matrix.
    for (float duration : {0.0f, -1.0f})
    {
        CameraShake shake = makeShake(duration);
        shake.update(0.0f);
        EXPECT_TRUE(shake.isExpired());
        EXPECT_NEAR(shake.getAmplitude().x, 1.0f / 121.0f, 1e-7f);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(shake.getTransform()[i]));
    }
}

TEST_F(CameraShakes, ClearKeepsTheLastCombinedTransformUntilTheNextUpdate)
{
    manager().addEffect(new CameraShake(makeShake(2.0f)));
    manager().update(0.2f);
    // Taken by value, so it can be compared with the manager's transform after the clear.
    const MatrixF last = manager().combinedTransform();
    ASSERT_FALSE(last.isIdentity());
    manager().clear();
    EXPECT_EQ(manager().getEffectCount(), 0u);
    EXPECT_TRUE(manager().combinedTransform() == last);
    manager().update(0.2f);
    EXPECT_TRUE(manager().combinedTransform().isIdentity());
}

TEST_F(CameraShakes, RandomPhaseDrawsTwiceFromTheGlobalGenerator)
{
    const std::int32_t seed = globalRandom.getSeed();
    // A second generator with the same seed foretells the two draws. They must land in y and then
    // z, with x left at 0.
    MRandomLCG copy(seed);
    const float r1 = copy.nextFloat();
    const float r2 = copy.nextFloat();
    CameraShake shake;
    shake.randomizePhase();
    EXPECT_EQ(shake.getPhaseOffset(), Point3F(0.0f, r1, r2));
    // Puts the global generator back, so the draws made here do not shift the sequence for other
    // tests.
    globalRandom.setSeed(seed);
}
