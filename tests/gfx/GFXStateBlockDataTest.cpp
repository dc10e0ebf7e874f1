/*
 * Runs script text that creates sampler and state block objects, then inspects the C++
 * descriptions these objects hold. The fixture sets up a script engine and an object kernel, eval
 * runs the text, and find turns an object's name into a typed pointer. The last test passes such a
 * description on to a device to check that its cache compares descriptions in agreement with their
 * hash.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxStateBlockData.h"

namespace
{
class ScriptStateObjects : public ::testing::Test
{
protected:
    static std::string eval(const char* text) { return Con::evaluateText(text).getText(); }
    // Returns null for an object of another class, and equally when the lookup yields null, so a
    // test has to assert the result before using it.
    template <class T>
    static T* find(const char* name)
    {
        return dynamic_cast<T*>(EngineAPI::lookupScriptObject(name));
    }

    // Members are built in this order and destroyed in reverse, so the kernel goes before the
    // engine.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(ScriptStateObjects, SamplersAreCopiedWhenTheBlockIsAdded)
{
    // The sampler has to exist before the block that names it, because the block takes its copy
    // when it is added.
    eval("new GFXSamplerStateData(GFXStateBlockDataTestClamp) { addressModeU = GFXAddressClamp; "
         "magFilter = GFXTextureFilterPoint; };");
    eval("new GFXStateBlockData(GFXStateBlockDataTestBlock) { samplerStates[0] = GFXStateBlockDataTestClamp; "
         "samplerStates[2] = GFXStateBlockDataTestMissing; blendDefined = true; blendSrc = GFXBlendSrcAlpha; "
         "};");
    auto* block = find<GFXStateBlockData>("GFXStateBlockDataTestBlock");
    ASSERT_NE(block, nullptr);
    const GFXStateBlockSpec& state = block->getState();
    // Naming a sampler fills its slot but does not mark the sampler group as defined; a script has
    // to set that flag itself.
    EXPECT_FALSE(state.samplersDefined);
    EXPECT_EQ(state.samplers[0].addressModeU, GFXAddressClamp);
    EXPECT_EQ(state.samplers[0].magFilter, GFXTextureFilterPoint);
    // Slot 1 was not set and slot 2 names an object that does not exist; both end up as the
    // default sampler.
    EXPECT_EQ(state.samplers[1], GFXSamplerStateSpec());
    EXPECT_EQ(state.samplers[2], GFXSamplerStateSpec());
    EXPECT_TRUE(state.blendDefined);
    EXPECT_EQ(state.blendSrc, GFXBlendSrcAlpha);
    EXPECT_EQ(eval("return GFXStateBlockDataTestBlock.blendSrc;"), "GFXBlendSrcAlpha");

    // Later changes of the sampler do not reach the block.
    eval("GFXStateBlockDataTestClamp.addressModeU = GFXAddressMirror;");
    EXPECT_EQ(find<GFXSamplerStateData>("GFXStateBlockDataTestClamp")->getState().addressModeU,
              GFXAddressMirror);
    EXPECT_EQ(block->getState().samplers[0].addressModeU, GFXAddressClamp);
}

TEST_F(ScriptStateObjects, OtherClassesAndUnknownNamesLeaveDefaults)
{
    // An object that exists but is no sampler, to tell a wrong class apart from an unknown name.
    eval("new SimObject(GFXStateBlockDataTestPlain);");
    eval("new GFXStateBlockData(GFXStateBlockDataTestOther) { samplerStates[1] = GFXStateBlockDataTestPlain; "
         "blendSrc = NoSuchBlend; textureFactor = \"1 2 3 4\"; stencilMask = 255; };");
    auto* block = find<GFXStateBlockData>("GFXStateBlockDataTestOther");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->getState().samplers[1], GFXSamplerStateSpec());
    // The unknown name ends as GFXBlendZero, whereas a fresh GFXStateBlockSpec has GFXBlendOne
    // here.
    EXPECT_EQ(block->getState().blendSrc, GFXBlendZero);
    EXPECT_EQ(block->getState().textureFactor, ColorI(1, 2, 3, 4));
    EXPECT_EQ(block->getState().stencilMask, 255u);
    EXPECT_EQ(block->getState().zFunc, GFXCmpLessEqual);
}

// A description holding NaN equals itself, so the device's cache keeps one
// block for it however often it is asked.
TEST_F(ScriptStateObjects, ANanDescriptionIsCachedOnce)
{
    eval("new GFXSamplerStateData(GFXStateBlockDataTestNanSampler) { mipLODBias = \"nan\"; };");
    eval("new GFXStateBlockData(GFXStateBlockDataTestNan) { zDefined = true; zBias = \"nan\"; "
         "zSlopeBias = \"-nan\"; samplersDefined = true; samplerStates[1] = GFXStateBlockDataTestNanSampler; "
         "};");
    auto* block = find<GFXStateBlockData>("GFXStateBlockDataTestNan");
    ASSERT_NE(block, nullptr);
    const GFXStateBlockSpec& state = block->getState();
    ASSERT_TRUE(std::isnan(state.zBias));
    ASSERT_TRUE(std::isnan(state.samplers[1].mipLODBias));
    // NaN is unequal to itself in ordinary float comparison, so comparing the fields with plain
    // operators would make a description differ from its own copy.
    EXPECT_TRUE(state == GFXStateBlockSpec(state));
    EXPECT_TRUE(state.samplers[1] == GFXSamplerStateSpec(state.samplers[1]));

    GFXNullDevice device;
    const std::uint32_t before = device.getStateBlockCacheSize();
    GFXStateBlockRef first = device.acquireStateBlock(state);
    // If the comparison failed, each request would miss the cache and add another block, and the
    // size would grow by 1001 instead of 1.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(device.acquireStateBlock(state).getPointer(), first.getPointer());
    EXPECT_EQ(device.getStateBlockCacheSize(), before + 1);

    // Zero and negative zero hash apart, and so are apart.
    GFXStateBlockSpec zero, negativeZero;
    // Ordinary comparison calls 0.0 and -0.0 equal though their bits differ. Equal descriptions
    // with unequal hashes would break the cache's lookup, so the two must count as different and
    // get separate blocks.
    negativeZero.zBias = -0.0f;
    EXPECT_FALSE(zero == negativeZero);
    EXPECT_NE(device.acquireStateBlock(zero).getPointer(),
              device.acquireStateBlock(negativeZero).getPointer());
}
