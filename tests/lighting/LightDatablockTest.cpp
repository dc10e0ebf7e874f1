// The light description and flare datablocks: script fields, references by
// id, light submission and their network forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "lighting/lightManager.h"
#include "qnr/lights/lightAnimData.h"
#include "qnr/lights/lightDescription.h"
#include "qnr/lights/lightFlareData.h"
#include "support/logCapture.h"
#include "support/testLightManager.h"

namespace
{
// Returns the full 4096-byte buffer and reports the bytes in use through size. Readers must limit
// their stream to size, or they would go on into the zeros behind the data.
std::vector<std::uint8_t> pack(SimDataBlock& block, std::uint32_t& size)
{
    std::vector<std::uint8_t> buffer(4096);
    BitStream out(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    block.packData(&out);
    size = out.getPosition();
    return buffer;
}

// Builds a fresh script engine and simulation for each test, then one animation, one flare and one
// description that refers to both by name.
class LightDatablockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The description comes last because its animationType and flareType name the two blocks
        // before it. elementDist[2] is left out on purpose: it keeps its default of -1 and so
        // creates a gap before element 3.
        Con::evaluateText(
            "datablock LightAnimData(LightDbTestAnim) { brightnessA = 0; brightnessZ = 1; brightnessPeriod = "
            "1; "
            "brightnessKeys = \"az\"; brightnessSmooth = true; };"
            "datablock LightFlareData(LightDbTestFlare) { overallScale = 2; occlusionRadius = 0.5; "
            "elementDist[0] = 0; elementDist[1] = 1; elementDist[3] = 0.5; elementScale[1] = 3; "
            "elementRect[1] = \"1 2 30 40\"; elementTint[1] = \"1 0.5 0 1\"; elementRotate[1] = true; };"
            "datablock LightDescription(LightDbTestDesc) { color = \"1 0 0 1\"; brightness = 2; range = 7; "
            "castShadows = true; animationType = LightDbTestAnim; flareType = LightDbTestFlare; "
            "animationPeriod = 2; animationPhase = 0; };");
        mAnim = dynamic_cast<LightAnimData*>(Sim::lookupObject("LightDbTestAnim"));
        mFlare = dynamic_cast<LightFlareData*>(Sim::lookupObject("LightDbTestFlare"));
        mDesc = dynamic_cast<LightDescription*>(Sim::lookupObject("LightDbTestDesc"));
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the
        // three pointers unchecked.
        ASSERT_NE(mAnim, nullptr);
        ASSERT_NE(mFlare, nullptr);
        ASSERT_NE(mDesc, nullptr);
    }

    // The engine is declared before the kernel, so it is built first and destroyed last.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    LightAnimData* mAnim = nullptr;
    LightFlareData* mFlare = nullptr;
    LightDescription* mDesc = nullptr;
};
} // namespace

TEST_F(LightDatablockTest, FlareElementsEndAtTheFirstMinusOne)
{
    // Elements 0 and 1 count. Element 2 is the gap at -1, so element 3 is ignored although its
    // distance of 0.5 was set.
    EXPECT_EQ(mFlare->getElementCount(), 2u);
    EXPECT_EQ(mFlare->mScale, 2.0f);
    // The rectangle "1 2 30 40" reads as the point (1, 2) followed by the extent (30, 40).
    EXPECT_EQ(mFlare->mElementRect[1].extent.y, 40.0f);
}

TEST_F(LightDatablockTest, FlareStreamRoundTripsAndClampsItsElementCount)
{
    std::uint32_t size = 0;
    std::vector<std::uint8_t> bytes = pack(*mFlare, size);
    LightFlareData copy;
    BitStream in(bytes.data(), static_cast<std::int32_t>(size));
    copy.unpackData(&in);
    EXPECT_EQ(copy.getElementCount(), 2u);
    EXPECT_EQ(copy.mOcclusionRadius, 0.5f);
    EXPECT_EQ(copy.mElementScale[1], 3.0f);
    EXPECT_EQ(copy.mElementRect[1].point.x, 1.0f);
    EXPECT_TRUE(copy.mElementRotate[1]);
    // The tint is sent as bytes, so 0.5 comes back as 128/255 and not exactly.
    EXPECT_EQ(copy.mElementTint[1], ColorF(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    String error;
    ASSERT_TRUE(copy.preload(false, error));
    // Preparing the copy must arrive at the same element count that the stream delivered.
    EXPECT_EQ(copy.getElementCount(), 2u);

    // A count of 21 or 2^31 from a server is clamped to 20 and read within
    // the stream; cut short, nothing changes.
    for (const std::uint32_t count : {21u, 0x80000000u})
    {
        std::vector<std::uint8_t> buffer(4096);
        BitStream out(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        // Writes the stream by hand, as packData would not produce such a count. The order must
        // match what unpackData reads, so a change to the format has to be repeated here.
        out.writeFlag(true);
        out.writeString("");
        out.write(1.0f);
        out.write(0.0f);
        out.writeFlag(true);
        out.write(count);
        // 25 elements are more than the 20 the reader may take, so the result comes from the clamp
        // and not from running out of data.
        for (std::uint32_t i = 0; i < 25; ++i)
        {
            for (int f = 0; f < 6; ++f)
                out.write(0.5f);
            out.writeColorF(ColorF(1, 1, 1, 1));
            out.writeFlag(false);
            out.writeFlag(false);
        }
        LightFlareData flare;
        BitStream read(buffer.data(), static_cast<std::int32_t>(out.getPosition()));
        flare.unpackData(&read);
        EXPECT_EQ(flare.getElementCount(), LightFlareData::MaxElements) << count;
    }
    // Tries every shorter length. The count of 0 and the default scale of 1 show that the fields
    // are taken over together or not at all, even when the cut falls in the last element.
    for (std::uint32_t cut = 0; cut < size; ++cut)
    {
        LightFlareData partial;
        BitStream part(bytes.data(), static_cast<std::int32_t>(cut));
        partial.unpackData(&part);
        EXPECT_EQ(partial.getElementCount(), 0u) << cut;
        EXPECT_EQ(partial.mScale, 1.0f) << cut;
    }
}

TEST_F(LightDatablockTest, DescriptionFillsAndAnimatesTheLight)
{
    test::TestLightManager manager("Description Test Lighting", "DTL");
    LightInfo light;
    // Differs from the description's own brightness of 2, so the check below can tell which of the
    // two was used.
    light.setBrightness(0.25f);
    DescribedLightState state;
    state.lightInfo = &light;
    MatrixF at(true);
    at.setPosition(Point3F(1, 2, 3));

    // Without an animation the brightness is the owner's.
    LightAnimData* anim = mDesc->mAnimationData;
    mDesc->mAnimationData = nullptr;
    mDesc->submitToLightManager(&state, at, &manager, nullptr);
    EXPECT_EQ(light.getBrightness(), 0.25f);
    EXPECT_EQ(light.getRange(), Point3F(7, 7, 7));
    EXPECT_EQ(light.getColor(), ColorF(1, 0, 0, 1));
    EXPECT_TRUE(light.getCastShadows());
    EXPECT_EQ(light.getPosition(), Point3F(1, 2, 3));
    // The list is not cleared between the calls, so each submission adds an entry, even for the
    // same light.
    ASSERT_EQ(manager.getFrameLights().size(), 1u);

    mDesc->mAnimationData = anim;
    mDesc->submitToLightManager(&state, at, &manager, nullptr);
    EXPECT_EQ(state.animationState.brightness, 2.0f);
    EXPECT_EQ(state.animationState.animationPeriod, 2.0f);
    // The test does not set the animation time, so it can check just the bounds: keys from 0 to 1
    // scaled by the description's brightness of 2.
    EXPECT_GE(light.getBrightness(), 0.0f);
    EXPECT_LE(light.getBrightness(), 2.0f);
    EXPECT_EQ(manager.getFrameLights().size(), 2u);

    // A period of 0 plays no animation: the full brightness, no NaN.
    mDesc->mAnimationPeriod = 0.0f;
    mDesc->submitToLightManager(&state, at, &manager, nullptr);
    EXPECT_EQ(light.getBrightness(), 2.0f);
}

TEST_F(LightDatablockTest, DescriptionReferencesTravelAsIds)
{
    std::uint32_t size = 0;
    std::vector<std::uint8_t> bytes = pack(*mDesc, size);
    LightDescription copy;
    BitStream in(bytes.data(), static_cast<std::int32_t>(size));
    copy.unpackData(&in);
    // After unpacking, the references are known by id; the pointers are checked after preload,
    // which looks the ids up. The originals are registered in this same simulation, so the copy
    // must find those very objects.
    EXPECT_EQ(copy.mAnimationDataId, static_cast<std::int32_t>(mAnim->getId()));
    EXPECT_EQ(copy.mFlareDataId, static_cast<std::int32_t>(mFlare->getId()));
    EXPECT_EQ(copy.mRange, 7.0f);
    EXPECT_TRUE(copy.mCastShadows);
    String error;
    ASSERT_TRUE(copy.preload(false, error));
    EXPECT_EQ(copy.mAnimationData, mAnim);
    EXPECT_EQ(copy.mFlareData, mFlare);

    // The server copy, set by name with ids 0, keeps its references.
    Con::evaluateText("LightDbTestDesc.apply();");
    EXPECT_EQ(mDesc->mAnimationData, mAnim);
    EXPECT_EQ(mDesc->mFlareData, mFlare);

    // Ids of another class are logged and leave the references null.
    test::LogCapture log;
    LightDescription bad;
    // The two ids are swapped. Both belong to existing objects, so a lookup succeeds and the class
    // check alone can reject them.
    bad.mAnimationDataId = static_cast<std::int32_t>(mFlare->getId());
    bad.mFlareDataId = static_cast<std::int32_t>(mAnim->getId());
    // A bad reference is not fatal: preload still reports success, and the description goes on
    // without animation and flare.
    ASSERT_TRUE(bad.preload(false, error));
    EXPECT_EQ(bad.mAnimationData, nullptr);
    EXPECT_EQ(bad.mFlareData, nullptr);
    EXPECT_TRUE(log.contains(String::format("LightDescription::onAdd: Invalid packet, bad "
                                            "datablockId(animationData): %d",
                                            static_cast<std::int32_t>(mFlare->getId()))
                                 .c_str()));
    EXPECT_TRUE(
        log.contains(String::format("LightDescription::onAdd: Invalid packet, bad datablockId(flareData): %d",
                                    static_cast<std::int32_t>(mAnim->getId()))
                         .c_str()));

    // Cut short: never read past the end, nothing changes.
    for (std::uint32_t cut = 0; cut + 1 < size; ++cut)
    {
        LightDescription partial;
        BitStream part(bytes.data(), static_cast<std::int32_t>(cut));
        partial.unpackData(&part);
        EXPECT_EQ(partial.mAnimationDataId, 0) << cut;
        EXPECT_EQ(partial.mFlareDataId, 0) << cut;
    }
}
