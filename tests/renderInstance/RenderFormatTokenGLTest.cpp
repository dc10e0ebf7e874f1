// The format token on the Direct3D 9 device over OpenGL (Mesa's llvmpipe
// through SDL's offscreen driver): its target cleared to magenta and
// published under its name. Skipped where no OpenGL context can be made.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/bitmap/gBitmap.h"
#include "materials/namedTexTarget.h"
#include "renderInstance/renderFormatToken.h"
#include "renderInstance/renderPassManager.h"
#include "renderInstance/renderPassStateToken.h"
#include "support/logCapture.h"

namespace
{
constexpr std::int32_t kFormatTokenSide = 32;

class RenderFormatTokenGLTest : public test::D3D9OnGLTest
{
protected:
    RenderFormatTokenGLTest() : test::D3D9OnGLTest(kFormatTokenSide, kFormatTokenSide) {}

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(RenderFormatTokenGLTest, TargetIsClearedToMagentaAndPublishedUnderTheTokenName)
{
    auto* pass = new RenderPassManager;
    ASSERT_TRUE(pass->addToSim());
    auto* token = new RenderFormatToken;
    token->setFormat(GFXFormatR8G8B8A8);
    token->setDepthFormat(GFXFormatD24S8);
    ASSERT_TRUE(token->addToSim("FmtTokGLTestTarget"));
    token->setEnabled(true);
    auto* on = new RenderPassStateBin;
    on->setRenderOrder(0.5f);
    on->setStateToken(token);
    auto* off = new RenderPassStateBin;
    off->setRenderOrder(0.6f);
    off->setStateToken(token);
    pass->addManager(on);
    pass->addManager(off);

    StrongRef<GFXWindowTarget> window = mDevice->allocWindowTarget(&mWindow);
    ASSERT_FALSE(window.isNull());
    mDevice->setActiveRenderTarget(window);
    pass->renderBins(nullptr);
    EXPECT_EQ(mDevice->getActiveRenderTarget(), window.getPointer());
    EXPECT_EQ(token->getState(), RenderFormatToken::TS_Waiting);
    EXPECT_EQ(token->getTargetSize(), window->getSize());

    NamedTexTarget* named = NamedTexTarget::lookup("FmtTokGLTestTarget");
    ASSERT_NE(named, nullptr);
    GFXTextureObject* texture = named->getTexture(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, token->getColorTexture());
    const auto width = static_cast<std::uint32_t>(texture->getWidth());
    const auto height = static_cast<std::uint32_t>(texture->getHeight());
    GBitmap bitmap(width, height, false, GFXFormatR8G8B8A8);
    ASSERT_TRUE(texture->copyToBitmap(&bitmap));
    std::int32_t wrong = 0;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            ColorI pixel;
            ASSERT_TRUE(bitmap.getPixel(x, y, pixel));
            wrong += pixel != ColorI(255, 0, 255, 255);
        }
    EXPECT_EQ(wrong, 0);

    pass->deleteObject();
    token->deleteObject();
    mDevice->setActiveRenderTarget(nullptr);
}

TEST_F(RenderFormatTokenGLTest, ScriptDefinedTokenWithAnImpossibleAALevelStillSwitches)
{
    StrongRef<GFXWindowTarget> window = mDevice->allocWindowTarget(&mWindow);
    ASSERT_FALSE(window.isNull());
    mDevice->setActiveRenderTarget(window);
    ASSERT_EQ(
        std::string(Con::evaluateText("new RenderFormatToken(FmtTokGLTestScript) { enabled = true; "
                                      "format = \"GFXFormatR8G8B8A8\"; depthFormat = \"GFXFormatD24S8\"; "
                                      "aaLevel = 99; }; return FmtTokGLTestScript.aaLevel;")
                        .getText()),
        "99");
    auto* token = dynamic_cast<RenderFormatToken*>(Sim::lookupObject("FmtTokGLTestScript"));
    ASSERT_NE(token, nullptr);
    RenderPassStateBin bin;
    test::LogCapture log;
    token->process(nullptr, &bin);
    token->process(nullptr, &bin);
    EXPECT_EQ(mDevice->getActiveRenderTarget(), window.getPointer());
    EXPECT_EQ(token->getState(), RenderFormatToken::TS_Complete);
    // The level is held to what the card has: the surfaces are made.
    ASSERT_NE(token->getDepthTexture(), nullptr);
    EXPECT_NE(static_cast<GFXD3D9TextureObject*>(token->getDepthTexture())->getSurface(), nullptr);
    for (const test::LoggedLine& line : log.lines())
        EXPECT_EQ(line.text.find("Failed to create"), std::string::npos) << line.text;
    token->deleteObject();
    mDevice->setActiveRenderTarget(nullptr);
}
