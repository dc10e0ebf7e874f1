// The render-to-texture bin base on the recorded Direct3D 9 device: sizes
// following the window, the chain advancing per frame, publication through
// the named target, texture events and what leaves the bin not drawing.
#include <gtest/gtest.h>

#include <map>

#include "console/simTestSupport.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderPassManager.h"
#include "renderInstance/renderTexTargetBinManager.h"
#include "shadergen/conditionerFeature.h"

namespace
{
// Adds just a display name to the base, so that a test can build a conditioner with a chosen
// format and see whether the bin changes it.
class FormatConditioner : public ConditionerFeature
{
public:
    using ConditionerFeature::ConditionerFeature;
    String displayName() override { return "FormatConditioner"; }
};

// Drives a bin through whole frames by hand, without a scene. The recording device counts the
// textures and targets made and shows which target is bound.
class TexTargetBinTest : public ::testing::Test
{
protected:
    TexTargetBinTest()
    {
        mPass = new RenderPassManager;
        (void)mPass->addToSim();
        mBin = new RenderTexTargetBinManager();
        mPass->addManager(mBin);
        setWindow(800, 600);
    }
    // Runs before the members are destroyed, so the pass goes while the device, the kernel and the
    // script engine still exist. Those three must stay members of the fixture.
    ~TexTargetBinTest() override { mPass->deleteObject(); }

    void setWindow(std::int32_t width, std::int32_t height) { mDevice.screen->mSize.set(width, height); }
    // A running total since the device was made, so an unchanged number after a further frame
    // means that no texture was created in it.
    std::size_t texturesMade() const { return mDevice.api.countCalls("CreateTexture"); }
    /// One frame: start of frame, then the bracket when _beginRender allows.
    bool frame()
    {
        // The event advances the chain, so it must come before the bracket. When _beginRender
        // refuses, _endRender is not called and mDrawnInto keeps its earlier value.
        GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame);
        if (!mBin->_beginRender(nullptr, false))
            return false;
        // Read inside the bracket because _endRender puts the window's target back.
        mDrawnInto = mDevice.getActiveRenderTarget();
        mBin->_endRender();
        return true;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::TargetMakingDevice mDevice;
    RenderPassManager* mPass = nullptr;
    RenderTexTargetBinManager* mBin = nullptr;
    GFXTarget* mDrawnInto = nullptr;
};
} // namespace

TEST_F(TexTargetBinTest, ScriptDefaultsAndSamplerState)
{
    EXPECT_STREQ(mBin->getBinType(), "Mesh");
    EXPECT_EQ(mBin->getTargetFormat(), GFXFormatR8G8B8A8);
    EXPECT_EQ(mBin->getTargetChainLength(), 1u);
    EXPECT_EQ(mBin->getTargetSizeType(), RenderTexTargetBinManager::FixedSize);
    // Added: an empty chain at size 0.
    EXPECT_EQ(mBin->getTargetSize(), Point2I(0, 0));
    EXPECT_EQ(mBin->getNamedTarget().getSamplerState(), GFXSamplerStateSpec::clampPointModulate());
    EXPECT_STREQ(mBin->getClassName(), "RenderTexTargetBinManager");
}

TEST_F(TexTargetBinTest, WindowSizeGrowsOnceAndKeepsItsTexturesWhenTheWindowShrinks)
{
    mBin->setTargetSizeType(RenderTexTargetBinManager::WindowSize);
    ASSERT_TRUE(frame());
    EXPECT_EQ(mBin->getTargetSize(), Point2I(800, 600));
    EXPECT_EQ(texturesMade(), 1u);
    EXPECT_EQ(mDevice.targetsMade, 1u);
    GFXTextureObject* texture = mBin->getTargetTexture(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), 800);
    EXPECT_EQ(mBin->getNamedTarget().getViewport(), RectI(0, 0, 800, 600));
    EXPECT_EQ(mDevice.getViewport(), RectI(0, 0, 800, 600));
    // The device drew into the chain entry and is back on the window.
    auto* target = static_cast<test::AttachingTarget*>(mBin->_getChainTarget(0).getPointer());
    EXPECT_EQ(mDrawnInto, target);
    EXPECT_EQ(mDevice.getActiveRenderTarget(), mDevice.screen.getPointer());
    EXPECT_EQ(target->attached[GFXTextureTarget::Color0], texture);
    // Depth is the default marker and not a texture of the bin's own, which is why a single
    // CreateTexture call is enough for the frame.
    EXPECT_EQ(target->attached[GFXTextureTarget::DepthStencil],
              GFXTextureTarget::defaultDepthStencilMarker());
    EXPECT_EQ(target->resolves, 1u);

    // Both sides fit within 800 x 600, so the texture is kept. The published viewport goes on
    // covering the whole texture, not the smaller window.
    setWindow(640, 480);
    ASSERT_TRUE(frame());
    EXPECT_EQ(texturesMade(), 1u);
    EXPECT_EQ(mBin->getTargetTexture(0), texture);
    EXPECT_EQ(mBin->getNamedTarget().getViewport(), RectI(0, 0, 800, 600));
}

TEST_F(TexTargetBinTest, ScaledWindowSizeTruncates)
{
    mBin->setTargetSizeType(RenderTexTargetBinManager::WindowSizeScaled);
    mBin->setTargetScale(0.5f, 0.5f);
    // Odd sides tell truncation from rounding up: 1023 * 0.5 = 511.5 gives 511, and 767 * 0.5 =
    // 383.5 gives 383.
    setWindow(1023, 767);
    ASSERT_TRUE(frame());
    EXPECT_EQ(mBin->getTargetSize(), Point2I(511, 383));
    EXPECT_EQ(mBin->getTargetTexture(0)->getHeight(), 383);
}

TEST_F(TexTargetBinTest, AChainOfTwoAlternatesAndPublishesTheEntryDrawnLast)
{
    mBin->setTargetChainLength(2);
    mBin->setTargetSizeType(RenderTexTargetBinManager::WindowSize);
    // The frame event moves the chain from 0 to 1 first; start at entry 0.
    GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame);
    ASSERT_EQ(mBin->getChainIndex(), 1u);

    ASSERT_TRUE(frame());
    // The start-of-frame event wraps the index from 1 back to 0 before anything is drawn.
    EXPECT_EQ(mBin->getChainIndex(), 0u);
    GFXTextureObject* first = mBin->getTargetTexture(0, 0);
    GFXTextureObject* second = mBin->getTargetTexture(0, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(mDrawnInto, mBin->_getChainTarget(0).getPointer());
    EXPECT_EQ(mBin->getNamedTarget().getTexture(0), first);
    // An index of -1 follows the published entry: the first texture here, the second after the
    // next frame. An index past the chain's end, such as 2, gives null.
    EXPECT_EQ(mBin->getTargetTexture(0, -1), first);

    ASSERT_TRUE(frame());
    EXPECT_EQ(mDrawnInto, mBin->_getChainTarget(1).getPointer());
    EXPECT_EQ(mBin->getNamedTarget().getTexture(0), second);
    EXPECT_EQ(mBin->getTargetTexture(0, -1), second);
    EXPECT_EQ(mBin->getTargetTexture(0, 2), nullptr);
    // Both entries got their texture in the first drawn frame, so alternating between them creates
    // nothing more.
    EXPECT_EQ(texturesMade(), 2u);
}

TEST_F(TexTargetBinTest, ATextureReleaseAndRestoreLeaveAnEmptyChainRebuiltNextFrame)
{
    mBin->setTargetSizeType(RenderTexTargetBinManager::WindowSize);
    ASSERT_TRUE(frame());
    // The release must also clear the named target, or effects reading it would keep hold of the
    // old texture.
    GFXTextureManager::getEventSignal().notify(GFXTextureManager::GFXZombify);
    EXPECT_EQ(mBin->getTargetTexture(0), nullptr);
    EXPECT_EQ(mBin->getNamedTarget().getTexture(0), nullptr);
    EXPECT_TRUE(mBin->_getChainTarget(0).isNull());
    GFXTextureManager::getEventSignal().notify(GFXTextureManager::GFXResurrect);
    // Restoring makes no textures by itself. The size falls back to 0 x 0, and the next frame
    // builds the chain again from the window's size.
    EXPECT_EQ(mBin->getTargetSize(), Point2I(0, 0));
    EXPECT_EQ(mBin->getTargetTexture(0), nullptr);

    ASSERT_TRUE(frame());
    EXPECT_NE(mBin->getTargetTexture(0), nullptr);
    EXPECT_EQ(mDevice.targetsMade, 2u);
}

TEST_F(TexTargetBinTest, TheCurrentFormatLeavesTheConditionerAlone)
{
    // Starts with a format other than the bin's, so that an unwanted write of R8G8B8A8 would show.
    FormatConditioner conditioner(GFXFormatR16F);
    mBin->getNamedTarget().setConditioner(&conditioner);
    // Asking for the format already set counts as success but changes nothing, neither the
    // conditioner nor the textures.
    EXPECT_TRUE(mBin->setTargetFormat(GFXFormatR8G8B8A8));
    EXPECT_EQ(conditioner.getBufferFormat(), GFXFormatR16F);
    EXPECT_EQ(texturesMade(), 0u);

    mBin->setTargetSizeType(RenderTexTargetBinManager::WindowSize);
    ASSERT_TRUE(frame());
    // With a live chain a new format takes effect at once: the texture is already R32F without
    // another frame.
    EXPECT_TRUE(mBin->setTargetFormat(GFXFormatR32F));
    EXPECT_EQ(conditioner.getBufferFormat(), GFXFormatR32F);
    EXPECT_EQ(mBin->getTargetTexture(0)->getFormat(), GFXFormatR32F);
    // The conditioner is a local and the bin outlives it, so it must be detached before the test
    // returns.
    mBin->getNamedTarget().setConditioner(nullptr);
}

TEST_F(TexTargetBinTest, UnusableSizesAndRefusedTexturesDrawNothing)
{
    struct Case
    {
        const char* name;
        Point2I window;
        float scale;
        bool refuse;
    };
    // The first three cases fail on the size alone: an empty window, 800 * 0 = 0, and a width of
    // 70000. The last has a usable size but its texture creation fails.
    const Case cases[] = {
        {"minimised", {0, 0}, 1.0f, false},
        {"scale 0", {800, 600}, 0.0f, false},
        {"too large", {70000, 600}, 1.0f, false},
        {"refused", {800, 600}, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Going through length 0 drops whatever the previous case left, so that each case starts
        // from an empty chain.
        mBin->setTargetChainLength(0);
        mBin->setTargetChainLength(1);
        mBin->setTargetSizeType(RenderTexTargetBinManager::WindowSizeScaled);
        mBin->setTargetScale(c.scale, c.scale);
        setWindow(c.window.x, c.window.y);
        if (c.refuse)
            mDevice.api.scriptResult("CreateTexture", D3DERR_INVALIDCALL);
        EXPECT_FALSE(frame());
        // No _endRender ran after the refusal, so _beginRender itself must have left the window's
        // target bound.
        EXPECT_EQ(mDevice.getActiveRenderTarget(), mDevice.screen.getPointer());
        EXPECT_EQ(mBin->getNamedTarget().getTexture(0), nullptr);
    }

    // A refused texture stays missing until the chain is rebuilt. Outside a
    // pass there is nothing to draw for.
    mBin->setTargetChainLength(0);
    mBin->setTargetChainLength(1);
    setWindow(800, 600);
    mBin->setTargetScale(1.0f, 1.0f);
    // Size and scale are usable now, so the missing pass is the one reason for the refusal.
    // Removing the manager does not delete the bin, which is added back and draws.
    mPass->removeManager(mBin);
    EXPECT_FALSE(frame());
    mPass->addManager(mBin);
    EXPECT_TRUE(frame());
}
