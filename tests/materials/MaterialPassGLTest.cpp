// The material pass loop on the Direct3D 9 device over OpenGL (Mesa's
// llvmpipe): a quad drawn through a material instance and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

#include "console/runtime/consoleVariables.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "gfx/gfxDevice.h"
#include "lighting/lightManager.h"
#include "materialPassSupport.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialSceneData.h"
#include "materials/processedFFMaterial.h"
#include "math/lazyMatrixSet.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderGen.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"

namespace
{
// Fixture for drawing one quad with a material and reading the pixels back. SetUp builds the
// mounted folder, the material world, the shader generator and the quad in that order, and
// TearDown releases them by hand in an order that respects who depends on whom. drawQuad leaves
// its instance in mInstance, so a test can still question it after the picture is read.
class MaterialPassGLTest : public test::D3D9OnGLTest
{
protected:
    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        // When the base class skips or fails, the members stay null, and TearDown's resets do
        // nothing on null pointers.
        if (IsSkipped() || HasFatalFailure())
            return;
        mFolder = std::make_unique<test::MountedFolder>("mpgltest");
        mMaterials = std::make_unique<test::MaterialWorld>();
        mShaders = std::make_unique<test::ShaderGenScope>(*mFolder);

        // The elements must follow the fields of Vertex in order and size: 3, 3 and 2 floats make
        // 32 bytes, the stride handed to the buffer below.
        mLayout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        mLayout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
        mLayout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2);
        struct Vertex
        {
            float x, y, z, nx, ny, nz, u, v;
        };
        // Corners on pixel edges: half a pixel before Direct3D's centres.
        const float w = 1.0f / float(mWidth), h = 1.0f / float(mHeight);
        // Strip order: top left, top right, bottom left, bottom right, with v growing downwards.
        // One pixel spans 2 / mWidth of clip space, so w is half a pixel; on a target 64 wide the
        // left edge sits at -1 - 1/64. The depth of 0.5 lies inside Direct3D's range of 0 to 1.
        const Vertex quad[4] = {{-1 - w, 1 + h, 0.5f, 0, 0, -1, 0, 0},
                                {1 - w, 1 + h, 0.5f, 0, 0, -1, 1, 0},
                                {-1 - w, -1 + h, 0.5f, 0, 0, -1, 0, 1},
                                {1 - w, -1 + h, 0.5f, 0, 0, -1, 1, 1}};
        mQuadBuffer.set(mDevice, 4, &mLayout, sizeof(Vertex), StaticBuffer);
        ASSERT_FALSE(mQuadBuffer.isNull());
        void* bytes = mQuadBuffer->lock(0, 4);
        ASSERT_NE(bytes, nullptr);
        std::memcpy(bytes, quad, sizeof(quad));
        mQuadBuffer->unlock();
    }

    void TearDown() override
    {
        // The instance goes before the material world, since it takes itself off the material
        // manager's list when destroyed. The folder goes last because the shader scope was built
        // on it.
        mInstance.reset();
        mQuadBuffer = nullptr;
        mShaders.reset();
        mMaterials.reset();
        test::D3D9OnGLTest::TearDown();
        mFolder.reset();
    }

    /// Draws the quad through the material's pass loop and reads it back.
    std::unique_ptr<GBitmap> drawQuad(const char* material, const MaterialFeatureSet& features,
                                      MaterialSceneData data)
    {
        // A fresh instance for each call, so that init runs under the pixel shader version the
        // test has just set. The previous instance is destroyed by the assignment.
        mInstance = std::make_unique<MatInstance>(test::MaterialPassWorld::find(material));
        // The back buffer has no depth to test against.
        GFXStateBlockSpec plain;
        plain.setDepth(false, false);
        plain.setCulling(GFXCullNone);
        mInstance->addStateBlockDesc(plain);
        // EXPECT rather than ASSERT: the fatal macros return without a value, which a function
        // returning a picture cannot do.
        EXPECT_TRUE(mInstance->init(features, &mLayout)) << material;
        beginPlainDrawing();
        LazyMatrixSet matrices;
        // With identity matrices the corners stored in the buffer are already the clip
        // coordinates.
        const MatrixF identity(true);
        matrices.setObjectToWorld(identity);
        matrices.setWorldToCamera(identity);
        matrices.setCameraToScreen(identity);
        const MatrixF objectToWorld(true);
        // The scene data keeps only the address, so the matrix has to live until the pass loop
        // ends. The data came in by value, and the caller's own copy stays as it was.
        data.objectToWorld = &objectToWorld;
        data.visibility = 1.0f;
        GFXDevice* gfx = GFXDevice::get();
        gfx->setViewport(RectI(0, 0, mWidth, mHeight));
        std::uint32_t passes = 0;
        // nextPass has to come before each draw, the first included, and ends the loop by
        // returning false. Transforms, scene values and buffers are applied again for each pass,
        // and each pass draws the whole quad.
        while (mInstance->nextPass(nullptr, data))
        {
            mInstance->applyTransforms(matrices, nullptr);
            mInstance->applySceneInfo(nullptr, data);
            mInstance->applyBuffers(&mQuadBuffer, nullptr);
            gfx->drawPrimitive(GFXTriangleStrip, 0, 2);
            ++passes;
        }
        // Without a pass nothing is drawn; this tells that case apart from a wrong colour.
        EXPECT_GE(passes, 1u);
        return readBack();
    }

    static MaterialFeatureSet features(std::initializer_list<const MaterialFeatureType*> kinds)
    {
        MaterialFeatureSet set;
        for (const MaterialFeatureType* kind : kinds)
            set.setFeature(*kind, true);
        return set;
    }

    std::unique_ptr<test::MountedFolder> mFolder;
    std::unique_ptr<test::MaterialWorld> mMaterials;
    std::unique_ptr<test::ShaderGenScope> mShaders;
    GFXVertexLayout mLayout;
    GFXVertexBufferRef mQuadBuffer;
    std::unique_ptr<MatInstance> mInstance;
};
} // namespace

// The texture has one colour throughout, so filtering and texture coordinates cannot change the
// result: 200 x 0.5 = 100, 100 x 1 = 100 and 60 x 0.5 = 30. The points near two corners show that
// the quad fills the target.
TEST_F(MaterialPassGLTest, TexturedQuadIsTexelTimesDiffuseColour)
{
    ASSERT_TRUE(test::writePng(mFolder->path("mpgTexel.png"), 4, 4, ColorI(200, 100, 60, 255)));
    test::MaterialWorld::eval("new Material(mpgTextured) { diffuseMap[0] = \"mpgTexel.png\"; diffuseColor[0] "
                              "= \"0.5 1 0.5 1\"; };");
    const std::unique_ptr<GBitmap> shot =
        drawQuad("mpgTextured", features({&MFT_VertTransform, &MFT_DiffuseMap, &MFT_DiffuseColor}), {});
    ASSERT_NE(shot, nullptr);
    for (const Point2I& at : {Point2I(1, 1), Point2I(32, 32), Point2I(62, 62)})
        expectNear(*shot, at.x, at.y, ColorI(100, 100, 30), "texel x diffuseColor");
}

TEST_F(MaterialPassGLTest, FixedFunctionQuadTakesTheColourOfOneDirectionalLight)
{
    // Set before drawQuad builds the instance, because the version decides that a
    // ProcessedFFMaterial is made, which the cast below checks.
    mDevice->setPixelShaderVersion(0.0f);
    test::MaterialWorld::eval("new Material(mpgFixed);");
    LightInfo light;
    light.setType(LightInfo::Vector);
    light.setColor(ColorF(0.8f, 0.4f, 0.2f, 1.0f));
    // Shining into the screen, onto the quad's normal towards the viewer.
    light.setDirection(Point3F(0.0f, 0.0f, 1.0f));
    MaterialSceneData data;
    // Only the pointer is stored, so the light must outlive the drawQuad call.
    data.lights[0] = &light;
    const std::unique_ptr<GBitmap> shot = drawQuad("mpgFixed", features({&MFT_DiffuseMap}), data);
    ASSERT_NE(shot, nullptr);
    EXPECT_NE(dynamic_cast<ProcessedFFMaterial*>(mInstance->getProcessedMaterial()), nullptr);
    // The light meets the surface head on, so its colour arrives in full: 0.8, 0.4 and 0.2 of 255
    // are 204, 102 and 51.
    expectNear(*shot, 32, 32, ColorI(204, 102, 51), "one directional light");
    mDevice->setPixelShaderVersion(3.0f);
}

TEST_F(MaterialPassGLTest, AlphaTestDropsTexelsBelowTheReference)
{
    ASSERT_TRUE(test::writePng(mFolder->path("mpgFaint.png"), 4, 4, ColorI(200, 100, 60, 100)));
    ASSERT_TRUE(test::writePng(mFolder->path("mpgSolid.png"), 4, 4, ColorI(200, 100, 60, 200)));
    test::MaterialWorld::eval("new Material(mpgFaint) { diffuseMap[0] = \"mpgFaint.png\"; alphaTest = true; "
                              "alphaRef = 128; };"
                              "new Material(mpgSolid) { diffuseMap[0] = \"mpgSolid.png\"; alphaTest = true; "
                              "alphaRef = 128; };");
    // In the shader on pixel shader 3.0, by the device's alpha test below.
    for (const float version : {3.0f, 2.0f})
    {
        mDevice->setPixelShaderVersion(version);
        const MaterialFeatureSet asked = features({&MFT_VertTransform, &MFT_DiffuseMap, &MFT_AlphaTest});
        const std::unique_ptr<GBitmap> faint = drawQuad("mpgFaint", asked, {});
        ASSERT_NE(faint, nullptr);
        // A dropped texel leaves the black of the target. The solid quad below must keep its exact
        // colour, which also rules out blending by its alpha of 200.
        expectNear(*faint, 32, 32, ColorI(0, 0, 0), "alpha 100 under reference 128");
        const std::unique_ptr<GBitmap> solid = drawQuad("mpgSolid", asked, {});
        ASSERT_NE(solid, nullptr);
        expectNear(*solid, 32, 32, ColorI(200, 100, 60), "alpha 200 over reference 128");
    }
    mDevice->setPixelShaderVersion(3.0f);
}

TEST_F(MaterialPassGLTest, InstancedQuadsLandWhereTheirTransformsPutThem)
{
    test::MaterialWorld::eval("new Material(mpgInstanced) { diffuseColor[0] = \"0 1 0 1\"; };");
    mInstance = std::make_unique<MatInstance>(test::MaterialPassWorld::find("mpgInstanced"));
    GFXStateBlockSpec plain;
    plain.setDepth(false, false);
    plain.setCulling(GFXCullNone);
    mInstance->addStateBlockDesc(plain);
    ASSERT_TRUE(
        mInstance->init(features({&MFT_VertTransform, &MFT_DiffuseColor, &MFT_UseInstancing}), &mLayout));
    ASSERT_TRUE(mInstance->isInstanced());
    beginPlainDrawing();
    GFXDevice::get()->setViewport(RectI(0, 0, mWidth, mHeight));
    LazyMatrixSet matrices;
    const MatrixF identity(true);
    matrices.setWorldToCamera(identity);
    matrices.setCameraToScreen(identity);
    MaterialSceneData data;
    data.objectToWorld = &identity;
    data.visibility = 1.0f;
    // Three quads an eighth of the target wide, left, middle and right.
    const float centres[3] = {-0.75f, 0.0f, 0.75f};
    // One pass serves all three quads: the loop below only gathers their transforms, and the
    // single draw call after it puts them on the target.
    ASSERT_TRUE(mInstance->nextPass(nullptr, data));
    for (float x : centres)
    {
        MatrixF transform(true);
        // The quad is 2 wide in clip space, so 0.125 makes it 0.25. On a target 64 wide the
        // centres -0.75, 0 and 0.75 give columns 4 to 12, 28 to 36 and 52 to 60; the test reads 8,
        // 32 and 56 inside them, and 18 and 46 in the gaps.
        transform(0, 0) = transform(1, 1) = 0.125f;
        transform.setPosition(Point3F(x, 0.0f, 0.0f));
        matrices.setObjectToWorld(transform);
        mInstance->applyTransforms(matrices, nullptr);
        mInstance->applySceneInfo(nullptr, data);
        // Closes the current instance, so its transform and scene values must have been applied
        // before.
        ASSERT_TRUE(mInstance->advanceInstance());
    }
    // Instancing draws indexed, as Direct3D 9 does.
    GFXPrimitiveBufferRef indices;
    indices.set(GFXDevice::get(), 6, 2, StaticBuffer);
    ASSERT_FALSE(indices.isNull());
    // The same two triangles as the strip, sharing the edge between corners 1 and 2.
    const std::uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(indices->lock(0, 6), quad, sizeof(quad));
    indices->unlock();
    // Bound after the instances are gathered and before the draw, which names only the 4 vertices
    // and 2 triangles of one quad.
    mInstance->applyBuffers(&mQuadBuffer, &indices);
    GFXDevice::get()->drawIndexedPrimitive(GFXTriangleList, 0, 0, 4, 0, 2);
    EXPECT_FALSE(mInstance->nextPass(nullptr, data));
    const std::unique_ptr<GBitmap> shot = readBack();
    ASSERT_NE(shot, nullptr);
    for (std::uint32_t x : {8u, 32u, 56u})
        expectNear(*shot, x, 32, ColorI(0, 255, 0), "an instance");
    for (std::uint32_t x : {18u, 46u})
        expectNear(*shot, x, 32, ColorI(0, 0, 0), "between instances");
}
