// Post effects drawn by the Direct3D 9 device over OpenGL (Mesa's llvmpipe
// through SDL's offscreen driver): a chain through a named target, and the
// random normal map written and read back. Skipped where no OpenGL context
// can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/fileStream.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "materials/materialPassSupport.h"
#include "postFx/postEffect.h"
#include "postFx/postEffectManager.h"
#include "postFxTestSupport.h"
#include "support/mountedFolder.h"

namespace
{
// Renders small effects through a live device and reads their pixels back, so the tests judge
// colours and not recorded calls. SetUp fills a mounted folder with shader sources, creates the
// effect manager and makes a window target active; TearDown undoes this in an order that keeps
// what the effects use alive until they are gone. The drawing tests define shaders and effects by
// script, call renderEffect inside a scene and take an unnamed output from the chain handle. The
// side of 16 serves both the window and the ramp image, so texels and pixels match one to one.
constexpr std::int32_t kPfxGLSide = 16;

class PostEffectGLTest : public test::D3D9OnGLTest
{
protected:
    PostEffectGLTest() : test::D3D9OnGLTest(kPfxGLSide, kPfxGLSide) {}

    // A fatal failure or a skip in the base SetUp only returns from that function, so the state is
    // checked here before the device is used. Returning early leaves mFolder null, which TearDown
    // reads as "nothing of ours was set up".
    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        D3DXLoader::loadD3DX();
        mFolder = std::make_unique<test::MountedFolder>("pfxgltest");
        mFolder->write("pfxV.hlsl", test::kPfxVertex);
        mFolder->write("pfxInvertP.hlsl", test::kPfxInvertPixel);
        mFolder->write("pfxCopyP.hlsl", test::kPfxCopyPixel);
        PostEffectManager::create();
        mWindowTarget = mDevice->allocWindowTarget(&mWindow);
        ASSERT_FALSE(mWindowTarget.isNull());
        mDevice->setActiveRenderTarget(mWindowTarget);
    }

    void TearDown() override
    {
        if (mFolder)
        {
            // The script objects go first, while the manager, the device and the folder they work
            // with still exist.
            Sim::getRootGroup()->clear();
            PostEffectManager::destroy();
            // The device lets go of the target before the fixture drops its own reference, and
            // both happen before the base TearDown.
            mDevice->setActiveRenderTarget(nullptr);
            mWindowTarget = nullptr;
            mFolder.reset();
            D3DXLoader::unloadD3DX();
        }
        test::D3D9OnGLTest::TearDown();
    }

    // Defines a ShaderData that shares the one vertex shader and names sampler 0 "$inputTex". The
    // pixel file must already be in the folder when an effect first builds the shader.
    void shader(const std::string& name, const std::string& pixelFile)
    {
        test::MaterialWorld::eval("new ShaderData(" + name + ") { DXVertexShaderFile = \"" +
                                  mFolder->path("pfxV.hlsl") + "\"; DXPixelShaderFile = \"" +
                                  mFolder->path(pixelFile) +
                                  "\"; pixVersion = 2.0; samplerNames[0] = \"$inputTex\"; };");
    }

    // Reads the middle texel: (4, 4) of an 8 x 8 texture, (8, 8) of a 16 x 16 one. If the copy
    // fails the answer is (0, 0, 0, 0), which cannot pass for an expected colour, as those have
    // alpha 255.
    static ColorI centre(GFXTextureObject* texture)
    {
        GBitmap bitmap(static_cast<std::uint32_t>(texture->getWidth()),
                       static_cast<std::uint32_t>(texture->getHeight()), false, GFXFormatR8G8B8A8);
        ColorI pixel(0, 0, 0, 0);
        if (texture->copyToBitmap(&bitmap))
            (void)bitmap.getPixel(bitmap.getWidth() / 2, bitmap.getHeight() / 2, pixel);
        return pixel;
    }

    // Members are destroyed in reverse order, so the materials go before the kernel, and the
    // script engine goes last.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    MaterialManager mMaterials;
    std::unique_ptr<test::MountedFolder> mFolder;
    StrongRef<GFXWindowTarget> mWindowTarget;
};
} // namespace

TEST_F(PostEffectGLTest, ANamedTargetFeedsItsMemberAndAnotherEffect)
{
    // A flat colour, so filtering cannot alter the centre. The 8 x 8 size differs from the 16 x 16
    // window, which shows later where the target took its size from.
    ASSERT_TRUE(test::writePng(mFolder->path("source.png"), 8, 8, ColorI(200, 40, 10, 255)));
    shader("PfxGLCopy", "pfxCopyP.hlsl");
    shader("PfxGLInvert", "pfxInvertP.hlsl");
    // The nested effect reads its parent through "$inTex", while PfxGLReader stands apart and
    // reaches the same output by its name. Both write to "$outTex", so their results come back in
    // the chain.
    test::MaterialWorld::eval("new PostEffect(PfxGLBlurA) { shader = PfxGLCopy; target = \"#blurA\"; "
                              "texture[0] = \"" +
                              mFolder->path("source.png") +
                              "\"; new PostEffect(PfxGLBlurAKid) { shader = PfxGLInvert; "
                              "target = \"$outTex\"; texture[0] = \"$inTex\"; }; };"
                              "new GFXStateBlockData(PfxGLPlain) { zDefined = true; zEnable = false; "
                              "zWriteEnable = false; cullDefined = true; cullMode = \"GFXCullNone\"; };"
                              "new PostEffect(PfxGLReader) { shader = PfxGLInvert; stateBlock = PfxGLPlain; "
                              "target = \"$outTex\"; texture[0] = \"#blurA\"; };");
    PostEffect* parent = test::PostFxWorld::effect("PfxGLBlurA");
    PostEffect* reader = test::PostFxWorld::effect("PfxGLReader");
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(reader, nullptr);

    ASSERT_TRUE(mDevice->beginScene());
    mDevice->clear(7, ColorI(0, 0, 0, 255), 1.0f, 0);
    GFXTexHandle chain;
    // One call on the parent also draws its member. The null argument means that there is no scene
    // render state.
    parent->renderEffect(nullptr, chain);
    ASSERT_TRUE(parent->isValid());
    ASSERT_NE(parent->getTargetTexture(), nullptr);
    // 8 is the size of the input texture; a target sized from the window would be 16 wide.
    EXPECT_EQ(parent->getTargetTexture()->getWidth(), 8);
    EXPECT_EQ(centre(parent->getTargetTexture()), ColorI(200, 40, 10, 255));
    // The member drew its parent's output, inverted, into a texture of its own.
    ASSERT_FALSE(chain.isNull());
    EXPECT_NE(chain.getPointer(), parent->getTargetTexture());
    // Each colour channel is 255 minus the source: 255 - 200 = 55, 255 - 40 = 215, 255 - 10 = 245.
    EXPECT_EQ(centre(chain), ColorI(55, 215, 245, 255));
    // The handle is emptied so that the null check after the next render speaks for the reader
    // alone.
    chain.free();

    // A second effect samples "#blurA".
    reader->renderEffect(nullptr, chain);
    ASSERT_TRUE(reader->isValid());
    // The reader is given the parent's texture itself, not a copy of it.
    EXPECT_EQ(reader->getActiveTexture(0), parent->getTargetTexture());
    ASSERT_FALSE(chain.isNull());
    EXPECT_EQ(centre(chain), ColorI(55, 215, 245, 255));
    chain.free();
    mDevice->endScene();
}

TEST_F(PostEffectGLTest, RandomNormalMapsGoToNewFiles)
{
    // The dump command takes no path and writes to the working folder, so that folder is switched
    // for the call. It is put back before the assertions below, as a failing one would leave the
    // test at once.
    const Quenor::Path cwd = Quenor::FS::getCwd();
    ASSERT_TRUE(Quenor::FS::setCwd(Quenor::Path(String(mFolder->path("").c_str()))));
    test::MaterialWorld::eval("dumpRandomNormalMap(); dumpRandomNormalMap();");
    (void)Quenor::FS::setCwd(cwd);
    // Two dumps in a row must leave two files: the second takes a numbered name and does not
    // overwrite the first.
    for (const char* file : {"randNormTex.png", "randNormTex2.png"})
    {
        ASSERT_TRUE(std::filesystem::exists(mFolder->native(file))) << file;
        std::unique_ptr<FileStream> stream(
            FileStream::createAndOpen(String(mFolder->path(file).c_str()), Quenor::FS::AccessMode::Read));
        ASSERT_TRUE(stream);
        GBitmap bitmap;
        ASSERT_TRUE(bitmap.readBitmap(String("png"), *stream)) << file;
        EXPECT_EQ(bitmap.getWidth(), 64u);
        EXPECT_EQ(bitmap.getHeight(), 64u);
        std::uint32_t opaque = 0;
        bool reds[256] = {};
        for (std::uint32_t y = 0; y < 64; ++y)
            for (std::uint32_t x = 0; x < 64; ++x)
            {
                ColorI pixel;
                // Counts a texel only if it could be read and is fully opaque, so the total of
                // 4096 checks both.
                opaque += bitmap.getPixel(x, y, pixel) && pixel.alpha == 255;
                // One flag for each possible red value; counting the set flags gives the number of
                // distinct reds.
                reds[pixel.red] = true;
            }
        EXPECT_EQ(opaque, 64u * 64u) << file;
        // Noise: the texels take many values.
        EXPECT_GT(std::count(std::begin(reds), std::end(reds), true), 100) << file;
    }
}

TEST_F(PostEffectGLTest, RtParamsHalfTexelMeetsTheTexelCentres)
{
    // Every texel its own colour: a blend of two neighbours shows.
    GBitmap source(kPfxGLSide, kPfxGLSide, false, GFXFormatR8G8B8A8);
    // Steps of 16 run from 0 to 240 and fit a byte. Red tells the column and green the row, so a
    // shift along either axis shows.
    for (std::uint32_t y = 0; y < kPfxGLSide; ++y)
        for (std::uint32_t x = 0; x < kPfxGLSide; ++x)
            ASSERT_TRUE(source.setPixel(
                x, y, ColorI(static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16), 0, 255)));
    {
        // The inner scope closes the file before the effect loads it.
        std::unique_ptr<FileStream> stream(FileStream::createAndOpen(
            String(mFolder->path("ramp.png").c_str()), Quenor::FS::AccessMode::Write));
        ASSERT_TRUE(stream && source.writeBitmap(String("png"), *stream));
    }
    // Adds the first two parts of rtParams0 to the coordinate. For a 16-texel input half a texel
    // is 0.5 / 16 = 0.03125.
    mFolder->write("pfxCentreP.hlsl", R"(float4 main(float2 uv : TEXCOORD0,
            uniform sampler2D inputTex : register(S0),
            uniform float4 rtParams0) : COLOR0
{
   return tex2D(inputTex, uv + rtParams0.xy);
}
)");
    shader("PfxGLCentre", "pfxCentreP.hlsl");
    test::MaterialWorld::eval("new PostEffect(PfxGLCentred) { shader = PfxGLCentre; target = \"$outTex\"; "
                              "texture[0] = \"" +
                              mFolder->path("ramp.png") + "\"; };");
    PostEffect* effect = test::PostFxWorld::effect("PfxGLCentred");
    ASSERT_TRUE(mDevice->beginScene());
    GFXTexHandle chain;
    effect->renderEffect(nullptr, chain);
    mDevice->endScene();
    ASSERT_TRUE(effect->isValid());
    ASSERT_FALSE(chain.isNull());
    GBitmap out(kPfxGLSide, kPfxGLSide, false, GFXFormatR8G8B8A8);
    ASSERT_TRUE(chain->copyToBitmap(&out));
    // Every row and column is covered, the top one included. The back end
    // stops its half-pixel shift 1/128 of a pixel short, so the last texel of
    // a wrapping ramp takes 1/128 of the first: 2 levels at most, where a
    // missed texel centre would be 8.
    std::int32_t wrong = 0;
    for (std::uint32_t y = 0; y < kPfxGLSide; ++y)
        for (std::uint32_t x = 0; x < kPfxGLSide; ++x)
        {
            ColorI got;
            ColorI want;
            ASSERT_TRUE(out.getPixel(x, y, got));
            ASSERT_TRUE(source.getPixel(x, y, want));
            // In the last column 240 * 127 / 128 is about 238.1, within the allowed 2; a
            // half-texel miss between neighbours would be off by 8. Blue and alpha are constant
            // and need no check.
            wrong += std::abs(got.red - want.red) > 2 || std::abs(got.green - want.green) > 2;
        }
    EXPECT_EQ(wrong, 0);
}
