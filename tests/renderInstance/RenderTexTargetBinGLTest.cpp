// The pre-pass and glow bins drawing real materials on the Direct3D 9 device
// over OpenGL (Mesa's llvmpipe): two quads at different distances packed
// into an RGBA "prepass" target, read back and unpacked, and by a post
// effect sampling "#prepass"; a glowing quad beside a plain one in
// "#glowbuffer", read by the glow effect. Skipped where no OpenGL context
// can be made (run with SDL_VIDEODRIVER=offscreen).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureProfile.h"
#include "materials/materialPassSupport.h"
#include "postFx/postEffect.h"
#include "postFx/postEffectManager.h"
#include "postFx/postFxTestSupport.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderGlowMgr.h"
#include "renderInstance/renderPrePassMgr.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderGen.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"

namespace
{
constexpr std::int32_t kPrePassSide = 32;
constexpr float kFar = 2.0f;

/// The depth an RGBA8 texel of the pre-pass holds, unpacked as the
/// conditioner's shader code does.
float unpackedDepth(IDirect3DTexture9* image, std::uint32_t x, std::uint32_t y)
{
    D3DLOCKED_RECT locked{};
    if (!image || image->LockRect(0, &locked, nullptr, 0) != S_OK)
        return -1.0f;
    const auto* p = static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4;
    // Blue, green, red, alpha in memory.
    const float rgba[4] = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
    image->UnlockRect(0);
    const float weights[4] = {1.0f, 1.0f / 255, 1.0f / (255.0f * 255), 1.0f / (255.0f * 255 * 255)};
    float depth = 0.0f;
    for (int i = 0; i < 4; ++i)
        depth += rgba[i] * (256.0f / 255) * weights[i];
    return depth;
}

class TexTargetBinGLTest : public test::D3D9OnGLTest
{
protected:
    TexTargetBinGLTest() : test::D3D9OnGLTest(kPrePassSide, kPrePassSide) {}

    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mFolder = std::make_unique<test::MountedFolder>("ppgltest");
        mMaterials = std::make_unique<test::MaterialWorld>();
        D3DXLoader::loadD3DX();
        for (const char* include : {"foliage.hlsl", "imposter.hlsl", "quenor.hlsl", "lighting.hlsl"})
            mFolder->write(std::string("shaders/common/") + include,
                           test::MaterialPassWorld::readFolderFile(std::string(test::dataFolder()) +
                                                                   "/shadergen/shaders/common/" + include));
        Con::setVariableText("$shaderGen::cachePath", "shadergen:");
        ShaderGenFeatureMgr::create();
        ShaderGen::create();
        ShaderGenHLSL::registerWith(ShaderGen::get());
        ShaderGen::get()->initShaderGen();
        mLayout = test::meshLayout(1);
        mPass = new RenderPassManager;
        ASSERT_TRUE(mPass->addToSim());
        mDepth = GFXTexHandle(kPrePassSide, kPrePassSide, GFXFormatD24S8, &GFXDefaultZTargetProfile, "depth");
        mPass->setDepthTargetTexture(mDepth);
        // The window the bin sizes its target after.
        mScreenColour = GFXTexHandle(kPrePassSide, kPrePassSide, GFXFormatR8G8B8A8,
                                     &GFXDefaultRenderTargetProfile, "screen");
        mScreen = mDevice->allocTextureTarget();
        mScreen->attachTexture(GFXTextureTarget::Color0, mScreenColour);
        mDevice->setActiveRenderTarget(mScreen);
        PostEffectManager::create();
        mFolder->write("pfxV.hlsl", test::kPfxVertex);
        mMaterials->eval("new GFXStateBlockData(PpgNoDepthTest) { zDefined = true; zEnable = false; "
                         "zWriteEnable = false; cullDefined = true; cullMode = \"GFXCullNone\"; };");
    }

    void TearDown() override
    {
        if (mMaterials)
        {
            mMaterials->eval("if (isObject(GlowPostFx)) GlowPostFx.delete();");
            PostEffectManager::destroy();
        }
        mShadowed.clear();
        if (mPass)
            mPass->deleteObject();
        mPass = nullptr;
        mQuads.clear();
        mDepth = nullptr;
        mScreen = nullptr;
        mScreenColour = nullptr;
        if (ShaderGen::get())
        {
            ShaderGen::destroy();
            ShaderGenFeatureMgr::destroy();
            LangElement::deleteAllElements();
            Con::setVariableText("$shaderGen::cachePath", "");
            D3DXLoader::unloadD3DX();
        }
        mMaterials.reset();
        test::D3D9OnGLTest::TearDown();
        mFolder.reset();
    }

    struct Quad
    {
        GFXVertexBufferRef vertices;
        GFXPrimitiveBufferRef indices;
        GFXPrimitiveRecord record{GFXTriangleList, 0, 0, 0, 2, 4};
    };

    /// A quad from x0 to x1 across the whole height, y metres ahead.
    void submitQuad(BaseMatInstance* material, float x0, float x1, float y)
    {
        struct Vertex
        {
            float x, y, z, nx, ny, nz, u, v;
        };
        const Vertex corners[4] = {{x0, y, 1.0f, 0, -1, 0, 0, 0},
                                   {x1, y, 1.0f, 0, -1, 0, 1, 0},
                                   {x0, y, -1.0f, 0, -1, 0, 0, 1},
                                   {x1, y, -1.0f, 0, -1, 0, 1, 1}};
        const std::uint16_t order[6] = {0, 1, 2, 2, 1, 3};
        auto quad = std::make_unique<Quad>();
        quad->vertices.set(mDevice, 4, &mLayout, sizeof(Vertex), StaticBuffer);
        std::memcpy(quad->vertices->lock(0, 4), corners, sizeof(corners));
        quad->vertices->unlock();
        quad->indices.set(mDevice, 6, 1, StaticBuffer);
        std::memcpy(quad->indices->lock(0, 6), order, sizeof(order));
        quad->indices->unlock();

        GeometryRenderInst* inst = mPass->allocMeshInst();
        inst->setType(RenderPassManager::RIT_Mesh);
        inst->matInst = material;
        inst->objectToWorld = mPass->allocMatrix(MatrixF(true));
        inst->vertBuff = &quad->vertices;
        inst->primBuff = &quad->indices;
        inst->prim = &quad->record;
        inst->sortDistSquared = y * y;
        mPass->addInst(inst);
        mQuads.push_back(std::move(quad));
    }

    BaseMatInstance* material(const char* name)
    {
        auto instance = std::make_unique<MatInstance>(test::MaterialPassWorld::find(name));
        EXPECT_TRUE(instance->init(test::allFeatures(), &mLayout)) << name;
        mShadowed.push_back(std::move(instance));
        return mShadowed.back().get();
    }

    /// The pre-pass bin with an RGBA target, drawing the two quads.
    RenderPrePassMgr* drawTwoQuads(const char* left, const char* right)
    {
        auto* bin = new RenderPrePassMgr();
        mPass->addManager(bin);
        // No textures exist yet to remake: the format is kept for the first frame.
        (void)bin->setTargetFormat(GFXFormatR8G8B8A8);
        EXPECT_EQ(bin->getConditioner()->getBufferFormat(), GFXFormatR8G8B8A8);
        drawQuads(left, right);
        return bin;
    }

    /// A quad of the left material on the left half 0.2 m ahead and one of
    /// the right material on the right half 0.6 m ahead, drawn by the bins
    /// of the pass in one frame of a camera at the origin looking along +y;
    /// then the effect named, when given, draws into a texture of its own.
    GFXTexHandle drawQuads(const char* left, const char* right, const char* effectName = nullptr)
    {
        submitQuad(material(right), 0.0f, 1.0f, 0.6f);
        submitQuad(material(left), -1.0f, 0.0f, 0.2f);

        // The state sets the scene matrices, so the view comes after: it
        // puts world y into clip depth.
        test::RenderState render(SPT_Diffuse, mPass, kFar);
        MatrixF view(true);
        view(1, 1) = 0.0f;
        view(1, 2) = 1.0f;
        view(2, 2) = 0.0f;
        view(2, 1) = 1.0f;
        mPass->setMatrix(RenderPassManager::View, view);
        mPass->setMatrix(RenderPassManager::Projection, MatrixF(true));
        mDevice->setViewport(RectI(0, 0, kPrePassSide, kPrePassSide));
        // Draws count only inside a scene.
        EXPECT_EQ(api()->BeginScene(), S_OK);
        // The bins that do not clear depth test against the pass's.
        mScreen->attachTexture(GFXTextureTarget::DepthStencil, mDepth);
        mDevice->setActiveRenderTarget(mScreen);
        mDevice->clear(2 | 4, ColorI(0, 0, 0, 255), 1.0f, 0);
        mPass->renderBins(&render.state);
        GFXTexHandle output;
        if (PostEffect* effect = effectName ? test::MaterialWorld::find<PostEffect>(effectName) : nullptr)
        {
            effect->renderEffect(&render.state, output);
            EXPECT_TRUE(effect->isValid()) << effectName;
        }
        api()->EndScene();
        return output;
    }

    /// A post effect of the name drawing the pixel shader over texture 0
    /// (a named target) into a texture of its own.
    void postEffect(const char* name, const char* texture, const std::string& pixelShader)
    {
        mFolder->write(std::string(name) + "P.hlsl", pixelShader);
        mMaterials->eval(std::string("new ShaderData(") + name + "Shader) { DXVertexShaderFile = \"" +
                         mFolder->path("pfxV.hlsl") + "\"; DXPixelShaderFile = \"" +
                         mFolder->path(std::string(name) + "P.hlsl") +
                         "\"; pixVersion = 2.0; samplerNames[0] = \"$inputTex\"; };" + "new PostEffect(" +
                         name + ") { shader = " + name +
                         "Shader; stateBlock = PpgNoDepthTest; target = \"$outTex\"; " + "texture[0] = \"" +
                         texture + "\"; };");
    }

    /// The colour of an output pixel on the middle row.
    static ColorI pixelAt(GFXTextureObject* texture, std::uint32_t x)
    {
        ColorI pixel(1, 2, 3, 4);
        if (!texture)
            return pixel;
        GBitmap bitmap(static_cast<std::uint32_t>(texture->getWidth()),
                       static_cast<std::uint32_t>(texture->getHeight()), false, GFXFormatR8G8B8A8);
        if (texture->copyToBitmap(&bitmap))
            (void)bitmap.getPixel(x, bitmap.getHeight() / 2, pixel);
        return pixel;
    }

    std::unique_ptr<test::MountedFolder> mFolder;
    std::unique_ptr<test::MaterialWorld> mMaterials;
    GFXVertexLayout mLayout;
    RenderPassManager* mPass = nullptr;
    GFXTexHandle mDepth;
    GFXTexHandle mScreenColour;
    StrongRef<GFXTextureTarget> mScreen;
    std::vector<std::unique_ptr<Quad>> mQuads;
    std::vector<std::unique_ptr<MatInstance>> mShadowed;
};
} // namespace

TEST_F(TexTargetBinGLTest, TwoMeshesPackTheirLinearDepth)
{
    mMaterials->eval("new Material(ppgNear) { diffuseColor[0] = \"1 0 0 1\"; doubleSided = true; };"
                     "new Material(ppgFar) { diffuseColor[0] = \"0 1 0 1\"; doubleSided = true; };");
    RenderPrePassMgr* bin = drawTwoQuads("ppgNear", "ppgFar");
    auto* target = dynamic_cast<GFXD3D9TextureObject*>(bin->getNamedTarget().getTexture(0));
    ASSERT_NE(target, nullptr);
    IDirect3DTexture9* image = target->get2DTex();
    // Linear eye depth over the far distance; the clear value (all bytes
    // 255) elsewhere would unpack above 1.
    EXPECT_NEAR(unpackedDepth(image, kPrePassSide / 4, kPrePassSide / 2), 0.2f / kFar, 0.01f);
    EXPECT_NEAR(unpackedDepth(image, 3 * kPrePassSide / 4, kPrePassSide / 2), 0.6f / kFar, 0.01f);
}

TEST_F(TexTargetBinGLTest, APostEffectSamplingThePrePassReadsEachMeshsDepth)
{
    mMaterials->eval("new Material(ppgNear) { diffuseColor[0] = \"1 0 0 1\"; doubleSided = true; };"
                     "new Material(ppgFar) { diffuseColor[0] = \"0 1 0 1\"; doubleSided = true; };");
    // Unpacks the conditioner's four channels and shows the depth in red.
    postEffect("PpgDepthReader", "#prepass", R"(float4 main(float2 uv : TEXCOORD0,
            uniform sampler2D inputTex : register(S0)) : COLOR0
{
   float4 packed = tex2D(inputTex, uv);
   float depth = dot(packed, float4(1, 1.0 / 255, 1.0 / 65025, 1.0 / 16581375)) * (256.0 / 255);
   return float4(depth, 0, 0, 1);
}
)");
    auto* bin = new RenderPrePassMgr();
    mPass->addManager(bin);
    (void)bin->setTargetFormat(GFXFormatR8G8B8A8);
    const GFXTexHandle output = drawQuads("ppgNear", "ppgFar", "PpgDepthReader");
    PostEffect* reader = test::MaterialWorld::find<PostEffect>("PpgDepthReader");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->getActiveTexture(0), bin->getNamedTarget().getTexture(0));
    ASSERT_FALSE(output.isNull());
    EXPECT_NEAR(pixelAt(output, kPrePassSide / 4).red / 255.0f, 0.2f / kFar, 2.0f / 255);
    EXPECT_NEAR(pixelAt(output, 3 * kPrePassSide / 4).red / 255.0f, 0.6f / kFar, 2.0f / 255);
}

TEST_F(TexTargetBinGLTest, TheGlowBufferHoldsTheGlowingColourAndBlackElsewhere)
{
    // Unlit, so that its colour shows without lights.
    mMaterials->eval(
        "function GlowPostFx::onEnabled(%this) { return true; }"
        "new Material(ppgGlowing) { diffuseColor[0] = \"1 0.5 0 1\"; glow[0] = true; emissive[0] = true;"
        " doubleSided = true; };"
        "new Material(ppgDull) { diffuseColor[0] = \"0 1 0 1\"; doubleSided = true; };");
    postEffect("GlowPostFx", "#glowbuffer", test::kPfxCopyPixel);
    PostEffect* glow = test::MaterialWorld::find<PostEffect>("GlowPostFx");
    ASSERT_NE(glow, nullptr);
    glow->enable();
    glow->mSkip = true;
    auto* bin = new RenderGlowMgr();
    mPass->addManager(bin);
    ASSERT_EQ(bin->getGlowEffect(), glow);

    const GFXTexHandle output = drawQuads("ppgGlowing", "ppgDull", "GlowPostFx");
    EXPECT_FALSE(glow->mSkip);
    EXPECT_EQ(glow->getActiveTexture(0), bin->getNamedTarget().getTexture(0));
    ASSERT_FALSE(output.isNull());
    const ColorI glowing = pixelAt(output, kPrePassSide / 4);
    const ColorI dull = pixelAt(output, 3 * kPrePassSide / 4);
    EXPECT_NEAR(glowing.red, 255, 2);
    EXPECT_NEAR(glowing.green, 128, 2);
    EXPECT_NEAR(glowing.blue, 0, 2);
    EXPECT_EQ(dull, ColorI(0, 0, 0, 255));
}

TEST_F(TexTargetBinGLTest, LitSurfacesWriteStencilTwoPlainOnesOne)
{
    mMaterials->eval("new Material(ppgLit) { diffuseColor[0] = \"1 0 0 1\"; vertLit[0] = true;"
                     " doubleSided = true; };"
                     "new Material(ppgPlain) { diffuseColor[0] = \"0 1 0 1\"; doubleSided = true; };");
    (void)drawTwoQuads("ppgLit", "ppgPlain");

    // A white quad drawn where the pre-pass depth-stencil holds each value.
    IDirect3DPixelShader9* white =
        pixelShader("float4 main(float2 uv : TEXCOORD0) : COLOR0 { return float4(1, 1, 1, 1); }");
    for (const std::uint32_t reference : {2u, 1u})
    {
        GFXTexHandle colour(kPrePassSide, kPrePassSide, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile,
                            "marks");
        StrongRef<GFXTextureTarget> marks = mDevice->allocTextureTarget();
        marks->attachTexture(GFXTextureTarget::Color0, colour);
        marks->attachTexture(GFXTextureTarget::DepthStencil, mDepth);
        mDevice->setActiveRenderTarget(marks);
        mDevice->clear(1, ColorI(0, 0, 0, 255), 1.0f, 0);
        ASSERT_EQ(api()->BeginScene(), S_OK);
        for (const auto& [state, value] : {std::pair<D3DRENDERSTATETYPE, DWORD>{D3DRS_ZENABLE, 0},
                                           {D3DRS_ALPHABLENDENABLE, 0},
                                           {D3DRS_CULLMODE, 1},
                                           {D3DRS_STENCILENABLE, 1},
                                           {D3DRS_STENCILFUNC, 3},
                                           {D3DRS_STENCILREF, reference},
                                           {D3DRS_STENCILMASK, 3},
                                           {D3DRS_STENCILWRITEMASK, 0}})
            api()->SetRenderState(state, value);
        D3DMATRIX identity{};
        for (int i = 0; i < 4; ++i)
            identity.m[i][i] = 1.0f;
        for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
            api()->SetTransform(t, &identity);
        api()->SetVertexShader(nullptr);
        api()->SetPixelShader(white);
        drawWholeQuad();
        api()->SetPixelShader(nullptr);
        api()->EndScene();
        marks->resolve();

        auto* texture = dynamic_cast<GFXD3D9TextureObject*>(colour.getPointer());
        ASSERT_NE(texture, nullptr);
        IDirect3DTexture9* image = texture->get2DTex();
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(image->LockRect(0, &locked, nullptr, 0), S_OK);
        auto redAt = [&](std::uint32_t x) {
            return static_cast<const std::uint8_t*>(
                locked.pBits)[(kPrePassSide / 2) * locked.Pitch + x * 4 + 2];
        };
        const bool left = redAt(kPrePassSide / 4) > 128;
        const bool right = redAt(3 * kPrePassSide / 4) > 128;
        image->UnlockRect(0);
        // The vertex-lit quad holds 2, the plain one 1.
        EXPECT_EQ(left, reference == 2) << reference;
        EXPECT_EQ(right, reference == 1) << reference;
    }
}
