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
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "gfx/bitmap/gBitmap.h"
#include "materials/materialManager.h"
#include "materials/namedTexTarget.h"
#include "postFx/postEffectManager.h"
#include "postFx/postFxTestSupport.h"
#include "renderInstance/renderFormatToken.h"
#include "renderInstance/renderPassManager.h"
#include "renderInstance/renderPassStateToken.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Side of the square window, given to the base fixture for both width and height. The post effect
// test reads its sample pixel at half of it, (16, 16), well inside the edges.
constexpr std::int32_t kFormatTokenSide = 32;

// Puts a script engine and a sim kernel on top of the device fixture. The base is built first and
// destroyed last, so the device is up before any script runs and still there while the kernel and
// then the engine go down.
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
    // Two bins share one token. The pass reaches the bin at order 0.5 first, which switches to the
    // token's target, and the bin at 0.6 next, which switches back. Bins that would draw into the
    // token's format need an order between the two.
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
    // The pass draws its bins and then empties them, which resets the token. That is why the state
    // checked below is TS_Waiting and not the TS_Complete that follows the second switch.
    pass->renderBins(nullptr);
    EXPECT_EQ(mDevice->getActiveRenderTarget(), window.getPointer());
    EXPECT_EQ(token->getState(), RenderFormatToken::TS_Waiting);
    EXPECT_EQ(token->getTargetSize(), window->getSize());

    // The target is published under the name the token was registered with, and it can still be
    // looked up after the switch back.
    NamedTexTarget* named = NamedTexTarget::lookup("FmtTokGLTestTarget");
    ASSERT_NE(named, nullptr);
    GFXTextureObject* texture = named->getTexture(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, token->getColorTexture());
    const auto width = static_cast<std::uint32_t>(texture->getWidth());
    const auto height = static_cast<std::uint32_t>(texture->getHeight());
    // Takes its size from the texture, not from the window, so the copy and the loops below cover
    // the whole target even if the two sizes differ.
    GBitmap bitmap(width, height, false, GFXFormatR8G8B8A8);
    ASSERT_TRUE(texture->copyToBitmap(&bitmap));
    std::int32_t wrong = 0;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            ColorI pixel;
            ASSERT_TRUE(bitmap.getPixel(x, y, pixel));
            // The comparison adds 0 or 1, so a bad clear gives one failure with a count. Checking
            // pixel by pixel could report 1024 failures on a 32 by 32 target.
            wrong += pixel != ColorI(255, 0, 255, 255);
        }
    EXPECT_EQ(wrong, 0);

    // The bins go with their pass, but they don't own the token, so it is deleted on its own.
    pass->deleteObject();
    token->deleteObject();
    mDevice->setActiveRenderTarget(nullptr);
}

TEST_F(RenderFormatTokenGLTest, ScriptDefinedTokenWithAnImpossibleAALevelStillSwitches)
{
    StrongRef<GFXWindowTarget> window = mDevice->allocWindowTarget(&mWindow);
    ASSERT_FALSE(window.isNull());
    mDevice->setActiveRenderTarget(window);
    // The level reads back as the 99 that was written. Whatever limit applies is applied when the
    // surfaces are made and does not alter the field.
    ASSERT_EQ(
        std::string(Con::evaluateText("new RenderFormatToken(FmtTokGLTestScript) { enabled = true; "
                                      "format = \"GFXFormatR8G8B8A8\"; depthFormat = \"GFXFormatD24S8\"; "
                                      "aaLevel = 99; }; return FmtTokGLTestScript.aaLevel;")
                        .getText()),
        "99");
    auto* token = dynamic_cast<RenderFormatToken*>(Sim::lookupObject("FmtTokGLTestScript"));
    ASSERT_NE(token, nullptr);
    // This bin belongs to no pass, so nothing resets the token after the two calls below and it
    // stays in TS_Complete.
    RenderPassStateBin bin;
    // Capturing starts after the script has run, so the lines searched below come from the two
    // switches alone.
    test::LogCapture log;
    token->process(nullptr, &bin);
    token->process(nullptr, &bin);
    EXPECT_EQ(mDevice->getActiveRenderTarget(), window.getPointer());
    EXPECT_EQ(token->getState(), RenderFormatToken::TS_Complete);
    // The level is held to what the card has: the surfaces are made.
    ASSERT_NE(token->getDepthTexture(), nullptr);
    // The cast is unchecked. It holds because the fixture's device is the Direct3D 9 one, whose
    // textures are of this class.
    EXPECT_NE(static_cast<GFXD3D9TextureObject*>(token->getDepthTexture())->getSurface(), nullptr);
    for (const test::LoggedLine& line : log.lines())
        EXPECT_EQ(line.text.find("Failed to create"), std::string::npos) << line.text;
    token->deleteObject();
    mDevice->setActiveRenderTarget(nullptr);
}

TEST_F(RenderFormatTokenGLTest, CopyEffectBringsTheBackBufferInAndResolveEffectTakesTheResult)
{
    // Declared before the other locals and so destroyed after them: the shader files stay on disk
    // for as long as anything in this test could read them.
    test::MountedFolder folder("fmttokpfx");
    folder.write("pfxV.hlsl", test::kPfxVertex);
    folder.write("pfxCopyP.hlsl", test::kPfxCopyPixel);
    D3DXLoader::loadD3DX();
    MaterialManager materials;
    PostEffectManager::create();
    StrongRef<GFXWindowTarget> window = mDevice->allocWindowTarget(&mWindow);
    ASSERT_FALSE(window.isNull());
    mDevice->setActiveRenderTarget(window);
    // The order inside the script matters: shader and state block come before the effects that
    // name them, and the effects before the token that refers to them. The plain ScriptObject at
    // the end serves as a wrong class of object further down.
    Con::evaluateText(
        ("new ShaderData(FmtTokPfxCopy) { DXVertexShaderFile = \"" + folder.path("pfxV.hlsl") +
         "\"; DXPixelShaderFile = \"" + folder.path("pfxCopyP.hlsl") +
         "\"; pixVersion = 2.0; samplerNames[0] = \"$inputTex\"; };"
         "new GFXStateBlockData(FmtTokPfxPlain) { zDefined = true; zEnable = false; "
         "zWriteEnable = false; cullDefined = true; cullMode = \"GFXCullNone\"; };"
         "new PostEffect(FmtTokPfxIn) { shader = FmtTokPfxCopy; stateBlock = FmtTokPfxPlain; "
         "texture[0] = \"$inTex\"; };"
         "new PostEffect(FmtTokPfxOut) { shader = FmtTokPfxCopy; stateBlock = FmtTokPfxPlain; "
         "texture[0] = \"$inTex\"; target = \"$outTex\"; };"
         "new RenderFormatToken(FmtTokPfxToken) { enabled = true; format = \"GFXFormatR8G8B8A8\"; "
         "copyEffect = FmtTokPfxIn; resolveEffect = FmtTokPfxOut; };"
         "new ScriptObject(FmtTokPfxOther);")
            .c_str());
    auto* token = dynamic_cast<RenderFormatToken*>(Sim::lookupObject("FmtTokPfxToken"));
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->getCopyEffect(), Sim::lookupObject("FmtTokPfxIn"));
    // The reference was written as a name but reads back as the object's id.
    EXPECT_EQ(std::string(Con::evaluateText("return FmtTokPfxToken.copyEffect;").getText()),
              std::to_string(token->getCopyEffect()->getId()));

    ASSERT_TRUE(mDevice->beginScene());
    // The three colour channels all differ, so a copy that swapped channels would fail as surely
    // as one that left the magenta clear in place.
    mDevice->clear(7, ColorI(20, 120, 200, 255), 1.0f, 0);
    RenderPassStateBin bin;
    // The first call switches in and draws the copy effect into the token's target; the second
    // switches back and lets the resolve effect read that target.
    token->process(nullptr, &bin);
    token->process(nullptr, &bin);
    mDevice->endScene();
    // The copy replaced the magenta clear with the back buffer's colour.
    GFXTextureObject* color = token->getColorTexture();
    ASSERT_NE(color, nullptr);
    GBitmap bitmap(static_cast<std::uint32_t>(color->getWidth()),
                   static_cast<std::uint32_t>(color->getHeight()), false, GFXFormatR8G8B8A8);
    ASSERT_TRUE(color->copyToBitmap(&bitmap));
    ColorI pixel;
    ASSERT_TRUE(bitmap.getPixel(kFormatTokenSide / 2, kFormatTokenSide / 2, pixel));
    EXPECT_EQ(pixel, ColorI(20, 120, 200, 255));
    auto* resolve = dynamic_cast<PostEffect*>(Sim::lookupObject("FmtTokPfxOut"));
    ASSERT_NE(resolve, nullptr);
    // The resolve effect's "$inTex" was bound to the token's own colour texture, the one the copy
    // had filled.
    EXPECT_EQ(resolve->getActiveTexture(0), color);

    // Anything but a post effect leaves the reference empty.
    Con::evaluateText("FmtTokPfxToken.copyEffect = FmtTokPfxOther; FmtTokPfxToken.resolveEffect = 12345678;");
    // Two ways to miss are covered: a name that finds an object of another class, and an id that
    // no object of this test was given. An empty reference reads back as "0".
    EXPECT_EQ(token->getCopyEffect(), nullptr);
    EXPECT_EQ(token->getResolveEffect(), nullptr);
    EXPECT_EQ(std::string(Con::evaluateText("return FmtTokPfxToken.copyEffect;").getText()), "0");

    // The root group is emptied first, so the objects made by the script go while the effect
    // manager and the D3DX loader are still up.
    Sim::getRootGroup()->clear();
    PostEffectManager::destroy();
    mDevice->setActiveRenderTarget(nullptr);
    D3DXLoader::unloadD3DX();
}
