/*
 * Runs ImposterCapture on a null graphics device whose render targets keep their pictures in plain
 * bitmaps, so that the composed images can be checked pixel by pixel. OnePixelShape queues one
 * mesh in the render pass; when the pass draws it, the material instance in use reports back
 * through the static gDrawingShape, and the shape paints one pixel in the active target. A clear
 * fills the picture and makes it unreadable until the target is resolved, which holds the capture
 * to the order clear, draw, resolve, read. The tests compare the clears, the material variants
 * drawn with, the resulting images and the render target left active afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "console/simTestSupport.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/baseMatInstance.h"
#include "materials/customMaterialDefinition.h"
#include "materials/material.h"
#include "materials/materialSceneData.h"
#include "math/lazyMatrixSet.h"
#include "renderInstance/renderMeshMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "ts/tsShapeInstance.h"
#include "util/imposterCapture.h"

namespace
{
using CapturedPixel = std::array<std::uint8_t, 4>;

// A render-target texture whose picture lives in its bitmap (three bytes a
// pixel) and reads back opaque, once its target has resolved what was
// drawn since the last clear.
class CaptureTexture : public GFXNullTextureObject
{
public:
    using GFXNullTextureObject::GFXNullTextureObject;
    // Fails on an unresolved picture, a missing bitmap or a difference in size; nothing is scaled.
    // The destination may have three or four bytes a pixel, and the fourth is set to 255, so
    // transparency can't be read from the target and must come from comparing pictures.
    bool copyToBitmap(GBitmap* bitmap) override
    {
        if (!resolved || !mBitmap || !bitmap || bitmap->getWidth() != mBitmap->getWidth() ||
            bitmap->getHeight() != mBitmap->getHeight())
            return false;
        const std::uint32_t bytes = bitmap->getBytesPerPixel();
        for (std::uint32_t y = 0; y < bitmap->getHeight(); ++y)
            for (std::uint32_t x = 0; x < bitmap->getWidth(); ++x)
            {
                const std::uint8_t* from = mBitmap->getAddress(std::int32_t(x), std::int32_t(y));
                std::uint8_t* to = bitmap->getAddress(std::int32_t(x), std::int32_t(y));
                std::copy(from, from + 3, to);
                if (bytes == 4)
                    to[3] = 255;
            }
        return true;
    }
    // Set by CaptureTarget::resolve and dropped by CaptureDevice::clear. Painting leaves it alone,
    // so a draw after a resolve would still be readable.
    bool resolved = false;
};

class CaptureTextureManager : public GFXNullTextureManager
{
protected:
    GFXTextureObject* createTextureObject(std::uint32_t height, std::uint32_t width, std::uint32_t depth,
                                          GFXFormat format, GFXTexProfile* profile, std::uint32_t mipLevels,
                                          bool forceMips, std::int32_t antialiasLevel,
                                          GFXTextureObject* existing) override
    {
        // A new object is made only when the caller brings none. Passing it on as the existing one
        // lets the base class set up this CaptureTexture instead of creating a texture of its own
        // type, which the casts to CaptureTexture would miss.
        if (!existing)
        {
            existing = new CaptureTexture(GFXDevice::get(), profile);
            existing->linkToDevice(GFXDevice::get());
        }
        return GFXNullTextureManager::createTextureObject(height, width, depth, format, profile, mipLevels,
                                                          forceMips, antialiasLevel, existing);
    }
};

// Holds its textures as plain pointers and owns neither. Whoever frees a texture has to detach it
// first, or the target is left with a dangling pointer; the last test checks this.
class CaptureTarget : public GFXTextureTarget
{
public:
    Point2I getSize() override
    {
        // Without a colour texture the size is 1 by 1, never zero.
        return color ? Point2I(color->mBitmapSize.x, color->mBitmapSize.y) : Point2I(1, 1);
    }
    // Any slot other than Color0 counts as depth. Attaching null detaches.
    void attachTexture(RenderSlot slot, GFXTextureObject* texture, std::uint32_t) override
    {
        (slot == Color0 ? color : depth) = texture;
    }
    void releaseForReset() override {}
    void resurrect() override {}
    void resolve() override
    {
        if (auto* texture = dynamic_cast<CaptureTexture*>(color))
            texture->resolved = true;
    }

    GFXTextureObject* color = nullptr;
    GFXTextureObject* depth = nullptr;
};

class CaptureDevice : public GFXNullDevice
{
public:
    CaptureDevice()
    {
        // The base constructor has already made a texture manager. It is deleted before being
        // replaced with the one that makes readable textures.
        delete mTextureManager;
        mTextureManager = new CaptureTextureManager();
    }
    // Tests clear makesTargets to make the allocation fail.
    GFXTextureTarget* allocTextureTarget() override { return makesTargets ? new CaptureTarget() : nullptr; }
    // Each clear is recorded whatever target is active, but only a CaptureTarget's picture is
    // filled and marked unresolved. The picture is filled without looking at the flags, so the
    // tests check those from the record.
    void clear(std::uint32_t flags, ColorI color, float z, std::uint32_t stencil) override
    {
        clears.push_back({flags, color, z, stencil});
        if (GBitmap* picture = colorBitmap())
            picture->fill(color);
        if (auto* target = dynamic_cast<CaptureTarget*>(getActiveRenderTarget()))
            if (auto* texture = dynamic_cast<CaptureTexture*>(target->color))
                texture->resolved = false;
    }
    /// Paints one pixel of the colour target, as a draw would.
    void paint(std::int32_t x, std::int32_t y, const std::array<std::uint8_t, 3>& rgb)
    {
        // Writes three bytes and does nothing without a picture. The position isn't checked, so it
        // must lie inside the bitmap.
        if (GBitmap* picture = colorBitmap())
            std::copy(rgb.begin(), rgb.end(), picture->getAddress(x, y));
    }

    std::vector<test::GFXRecordingDevice::Clear> clears;
    bool makesTargets = true;

private:
    // Null unless the active target is a CaptureTarget with a colour texture. The fixture's screen
    // is a RecordingTarget, so a draw that lands there paints nothing.
    GBitmap* colorBitmap()
    {
        auto* target = dynamic_cast<CaptureTarget*>(getActiveRenderTarget());
        return target && target->color ? target->color->mBitmap : nullptr;
    }
};

class FakeMatInstance;

class FakeMaterial : public Material
{
public:
    BaseMatInstance* createMatInstance() override;
    // The instances in the order they were asked for; the tests count on the diffuse variant at 0
    // and the normal variant at 1. The pointers are for looking only, as this class doesn't delete
    // them.
    std::vector<FakeMatInstance*> made;
};

class FakeCustomMaterial : public CustomMaterial
{
public:
    // Counts the request and makes nothing. The test expects the count to stay 0, so that even
    // asking a custom material for a variant is an error.
    BaseMatInstance* createMatInstance() override
    {
        ++made;
        return nullptr;
    }
    std::uint32_t made = 0;
};

class FakeMatInstance : public BaseMatInstance
{
public:
    explicit FakeMatInstance(BaseMaterialDefinition* material, const GFXVertexLayout* layout = nullptr)
        : mMaterial(material), mLayout(layout)
    {
    }
    BaseMaterialDefinition* getMaterial() override { return mMaterial; }
    bool init(const MaterialFeatureSet& features, const GFXVertexLayout* layout) override
    {
        // Kept so that a test can compare the features each variant was asked to be built with.
        mFeatures = features;
        mLayout = layout;
        return true;
    }
    const GFXVertexLayout* getVertexLayout() const override { return mLayout; }

    /// What the features delegate adds to a stage built for the features.
    MaterialFeatureSet modified(const MaterialFeatureSet& generating) const
    {
        MaterialFeatureData data;
        // Without a delegate the returned set is empty, which the tests would notice, as they
        // expect at least forward shading.
        if (featuresDelegate().isSet())
            featuresDelegate()(nullptr, 0, data, generating);
        return data.features;
    }

    /// One pass per loop; a draw reports to the shape being drawn.
    bool nextPass(SceneRenderState* state, const MaterialSceneData& sceneData) override;
    void applyTransforms(LazyMatrixSet& matrices, SceneRenderState* state) override;

    BaseMaterialDefinition* mMaterial;
    const GFXVertexLayout* mLayout;
    MaterialFeatureSet mFeatures;
    bool mPassOpen = false;
};

BaseMatInstance* FakeMaterial::createMatInstance()
{
    made.push_back(new FakeMatInstance(this));
    return made.back();
}

constexpr std::int32_t kCaptureDim = 16;
constexpr std::array<std::uint8_t, 3> kShapeColour = {200, 100, 50};
constexpr std::array<std::uint8_t, 3> kShapeNormal = {10, 20, 30};

// One mesh covering the middle pixel; the diffuse variant paints its
// colour, the normal variant its normal.
class OnePixelShape : public TSShapeInstance
{
public:
    OnePixelShape(CaptureDevice& device, BaseMatInstance* material) : mDevice(device), mMaterial(material) {}
    // Clears the static pointer only if it still names this shape, so that a later draw can't
    // report to a destroyed one and another shape's claim is left alone.
    ~OnePixelShape() override
    {
        if (gDrawingShape == this)
            gDrawingShape = nullptr;
    }

    // Only queues the mesh; nothing is painted until the pass is drawn and applyTransforms calls
    // drawn().
    void render(SceneRenderState* state, std::int32_t detailLevel) override
    {
        detailLevels.push_back(detailLevel);
        RenderPassManager* pass = state->getRenderPass();
        // The first manager of the pass must be the one for meshes, since the instance below is
        // queued as RIT_Mesh. On failure the assertion returns from render() with nothing queued.
        ASSERT_NE(dynamic_cast<RenderMeshMgr*>(pass->getManager(0)), nullptr);
        GeometryRenderInst* inst = pass->allocMeshInst();
        inst->setType(RenderPassManager::RIT_Mesh);
        inst->matInst = mMaterial;
        // Takes the world matrix in force at the time of queueing. It comes back in drawn(), where
        // the test can see how the capture centred the shape.
        inst->objectToWorld = pass->allocMatrix(GFXDevice::get()->getWorldMatrix());
        inst->prim = pass->allocInst<GFXPrimitiveRecord>();
        inst->prim->type = GFXTriangleList;
        inst->prim->numPrims = 1;
        // There is one pointer for all shapes, so the last one queued receives every report. The
        // tests therefore draw a single shape at a time.
        gDrawingShape = this;
        pass->addInst(inst);
    }

    /// A pass of material drew the mesh with that object transform.
    void drawn(BaseMatInstance* material, const MatrixF& objectToWorld)
    {
        drawnWith.push_back(material);
        auto* hook =
            static_cast<ImposterCaptureMaterialHook*>(mMaterial->getHook(ImposterCaptureMaterialHook::Type));
        // The hook sits on the mesh's own material, while the argument is the variant that drew.
        // Without a hook, or with any instance but the normal variant, the draw counts as diffuse.
        const bool normals = hook && material == hook->getNormalMat();
        mDevice.paint(kCaptureDim / 2, kCaptureDim / 2, normals ? kShapeNormal : kShapeColour);
        worlds.push_back(objectToWorld);
    }

    std::vector<std::int32_t> detailLevels;
    std::vector<BaseMatInstance*> drawnWith;
    std::vector<MatrixF> worlds;
    static inline OnePixelShape* gDrawingShape = nullptr;

private:
    CaptureDevice& mDevice;
    BaseMatInstance* mMaterial;
};

bool FakeMatInstance::nextPass(SceneRenderState*, const MaterialSceneData&)
{
    // Alternates between true and false: a loop over the passes runs once, and the false that ends
    // it leaves the flag ready for the next draw. A loop left early would make the next draw have
    // no pass.
    mPassOpen = !mPassOpen;
    return mPassOpen;
}

void FakeMatInstance::applyTransforms(LazyMatrixSet& matrices, SceneRenderState*)
{
    // Serves as the draw call of these tests: the transforms are applied once a pass, just when
    // the material and the object's matrix are both known.
    if (OnePixelShape::gDrawingShape)
        OnePixelShape::gDrawingShape->drawn(this, matrices.get(LazyMatrixSet::ObjectToWorld));
}

// The bitmap must have four bytes a pixel, as the fourth is read without a check.
CapturedPixel pixelAt(const GBitmap& bitmap, std::int32_t x, std::int32_t y)
{
    const std::uint8_t* p = bitmap.getAddress(x, y);
    return {p[0], p[1], p[2], p[3]};
}

class ImposterCaptures : public ::testing::Test
{
protected:
    ImposterCaptures()
    {
        mPrevious = gClientSceneGraph;
        // The capture takes its scene from this global, so the fixture puts its own there for the
        // length of a test.
        gClientSceneGraph = &mScene;
        mScreen = new test::RecordingTarget(Point2I(640, 480));
        // Gives begin() a target to push, and the tests something to find active again afterwards.
        mDevice.setActiveRenderTarget(mScreen);
    }
    // The destructor body runs before the members are destroyed, so the global never points at a
    // dead mScene.
    ~ImposterCaptures() override { gClientSceneGraph = mPrevious; }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CaptureDevice mDevice;
    SceneManager mScene{true};
    SceneManager* mPrevious = nullptr;
    StrongRef<test::RecordingTarget> mScreen;
};
} // namespace

TEST_F(ImposterCaptures, RendersEachViewOverBlackAndWhiteAndComposesTheImages)
{
    FakeMaterial material;
    FakeMatInstance meshMaterial(&material);
    OnePixelShape shape(mDevice, &meshMaterial);
    ImposterCapture capture;
    // Detail level 2, a 16 pixel image, a radius of 4 and a centre away from the origin; the
    // numbers below all follow from these.
    ASSERT_TRUE(capture.begin(&shape, 2, kCaptureDim, 4.0f, Point3F(1.0f, 2.0f, 3.0f)));

    float left, right, bottom, top, nearPlane, farPlane;
    bool ortho = false;
    mDevice.getFrustum(&left, &right, &bottom, &top, &nearPlane, &farPlane, &ortho);
    EXPECT_TRUE(ortho);
    // The view spans one radius to each side, so the bounding sphere just fills the image. With
    // the camera 40 away the sphere lies between depths 36 and 44, well inside the planes at 1 and
    // 80.
    EXPECT_FLOAT_EQ(left, -4.0f);
    EXPECT_FLOAT_EQ(right, 4.0f);
    EXPECT_FLOAT_EQ(bottom, -4.0f);
    EXPECT_FLOAT_EQ(top, 4.0f);
    EXPECT_FLOAT_EQ(nearPlane, 1.0f);
    EXPECT_FLOAT_EQ(farPlane, 80.0f);

    std::unique_ptr<GBitmap> image, normals;
    ASSERT_TRUE(capture.capture(MatrixF(true), image, normals));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(image->getWidth(), std::uint32_t(kCaptureDim));
    EXPECT_EQ(image->getFormat(), GFXFormatR8G8B8A8);
    EXPECT_EQ(normals->getFormat(), GFXFormatR8G8B8A8);
    EXPECT_EQ(mDevice.getViewport(), RectI(0, 0, kCaptureDim, kCaptureDim));

    // Black, white, then black for the normals; colour, depth and stencil.
    ASSERT_EQ(mDevice.clears.size(), 3u);
    const ColorI backgrounds[] = {ColorI(0, 0, 0, 0), ColorI(255, 255, 255, 255), ColorI(0, 0, 0, 0)};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(mDevice.clears[i].color, backgrounds[i]) << i;
        EXPECT_EQ(mDevice.clears[i].flags, 7u) << i;
        EXPECT_EQ(mDevice.clears[i].z, 1.0f) << i;
        EXPECT_EQ(mDevice.clears[i].stencil, 0u) << i;
    }

    // Every render drew with a generated variant, never the mesh's own.
    ASSERT_EQ(material.made.size(), 2u);
    FakeMatInstance* diffuse = material.made[0];
    FakeMatInstance* normal = material.made[1];
    // The diffuse variant draws twice, once for each background, and the normal variant once.
    EXPECT_EQ(shape.drawnWith, (std::vector<BaseMatInstance*>{diffuse, diffuse, normal}));
    EXPECT_EQ(shape.detailLevels, (std::vector<std::int32_t>{2, 2, 2}));
    // The world is centred on the bounds.
    ASSERT_EQ(shape.worlds.size(), 3u);
    // The world is moved by minus the centre, so (1, 2, 3) lands on the origin.
    EXPECT_EQ(shape.worlds[0].getPosition(), Point3F(-1.0f, -2.0f, -3.0f));

    // The shape's pixel is opaque; its neighbours are transparent in its
    // colour; pixels further than six away stay black.
    constexpr std::int32_t mid = kCaptureDim / 2;
    // The pixel looks the same over black and over white, so nothing shows through and its alpha
    // is 255. An untouched pixel changes by the full 255 between the two and gets alpha 0.
    EXPECT_EQ(pixelAt(*image, mid, mid), (CapturedPixel{200, 100, 50, 255}));
    EXPECT_EQ(pixelAt(*image, mid + 1, mid), (CapturedPixel{200, 100, 50, 0}));
    // Six away on both axes is still filled, while the corner at (0, 0) is eight away and is not.
    // Filling the neighbours keeps texture filtering from blending black into the shape's edge.
    EXPECT_EQ(pixelAt(*image, mid - 6, mid + 6), (CapturedPixel{200, 100, 50, 0}));
    EXPECT_EQ(pixelAt(*image, 0, 0), (CapturedPixel{0, 0, 0, 0}));
    // The camera stands 10 radii below the centred shape and looks up at
    // it, its right along -x and its up along y.
    MatrixF cameraToWorld = capture.getWorldToCamera();
    cameraToWorld.inverse();
    // Ten radii of 4 make 40.
    EXPECT_EQ(cameraToWorld.getPosition(), Point3F(0.0f, 0.0f, -40.0f));
    Point3F axes[3];
    for (std::int32_t i = 0; i < 3; ++i)
        cameraToWorld.getColumn(i, axes[i]);
    EXPECT_NEAR(axes[0].x, -1.0f, 1e-6f);
    EXPECT_NEAR(axes[1].z, 1.0f, 1e-6f);
    EXPECT_NEAR(axes[2].y, 1.0f, 1e-6f);
    // Each axis already has one component of size 1, so a sum of lengths of 3 means that the other
    // components are close to zero.
    EXPECT_NEAR(axes[0].length() + axes[1].length() + axes[2].length(), 3.0f, 1e-5f);
    // The normal map carries its blue channel in alpha.
    EXPECT_EQ(pixelAt(*normals, mid, mid), (CapturedPixel{10, 20, 0, 30}));
    EXPECT_EQ(pixelAt(*normals, 0, 0), (CapturedPixel{0, 0, 0, 0}));

    // A second view reuses the variants.
    ASSERT_TRUE(capture.capture(MatrixF(true), image, normals));
    EXPECT_EQ(material.made.size(), 2u);
    capture.end();
    EXPECT_EQ(mDevice.getActiveRenderTarget(), mScreen.getPointer());
    // After end() a capture fails, and it also empties the image pointer, which still held the
    // second view, so a caller can't mistake the old picture for a new one.
    EXPECT_FALSE(capture.capture(MatrixF(true), image, normals));
    EXPECT_EQ(image, nullptr);
}

TEST_F(ImposterCaptures, VariantsAskForTheirFeaturesAndCustomMaterialsGetNone)
{
    FakeMaterial material;
    int layoutTag = 0;
    // The layout is only a distinct address to compare; it is not a real layout, so nothing in
    // this test may read through it.
    const auto* layout = reinterpret_cast<const GFXVertexLayout*>(&layoutTag);
    FakeMatInstance meshMaterial(&material, layout);
    ImposterCaptureMaterialHook* hook = ImposterCaptureMaterialHook::getOrCreate(&meshMaterial);
    ASSERT_NE(hook, nullptr);
    // A second call finds the hook already on the instance, so the variants are not built again.
    EXPECT_EQ(ImposterCaptureMaterialHook::getOrCreate(&meshMaterial), hook);
    EXPECT_STREQ(ImposterCaptureMaterialHook::Type.getName(), "ImposterCapture");
    ASSERT_EQ(material.made.size(), 2u);

    const MaterialFeatureType* const diffuseFeatures[] = {
        &MFT_VertTransform, &MFT_DiffuseMap, &MFT_OverlayMap,   &MFT_DetailMap,
        &MFT_DiffuseColor,  &MFT_AlphaTest,  &MFT_IsTranslucent};
    const MaterialFeatureType* const normalOnly[] = {&MFT_IsDXTnm, &MFT_NormalMap, &MFT_NormalsOut,
                                                     &MFT_AccuMap};
    MaterialFeatureSet expectedDiffuse;
    for (const MaterialFeatureType* type : diffuseFeatures)
        expectedDiffuse.setFeature(*type, true);
    // The normal variant is asked for everything the diffuse one has and the normal map features
    // on top.
    MaterialFeatureSet expectedNormal = expectedDiffuse;
    for (const MaterialFeatureType* type : normalOnly)
        expectedNormal.setFeature(*type, true);
    EXPECT_EQ(material.made[0]->mFeatures.getDescription(), expectedDiffuse.getDescription());
    EXPECT_EQ(material.made[1]->mFeatures.getDescription(), expectedNormal.getDescription());
    EXPECT_EQ(hook->getDiffuseMat(), material.made[0]);
    EXPECT_EQ(hook->getNormalMat(), material.made[1]);
    for (FakeMatInstance* variant : material.made)
    {
        EXPECT_EQ(variant->getVertexLayout(), layout);
        MaterialFeatureSet plain;
        MaterialFeatureSet forward;
        forward.setFeature(MFT_ForwardShading, true);
        // The delegate adds forward shading even when the stage is built for no features. Normal
        // output is added only when the stage asks for it, as the second half shows.
        EXPECT_EQ(variant->modified(plain).getDescription(), forward.getDescription());
        MaterialFeatureSet withNormals;
        withNormals.setFeature(MFT_NormalsOut, true);
        forward.setFeature(MFT_NormalsOut, true);
        EXPECT_EQ(variant->modified(withNormals).getDescription(), forward.getDescription());
    }

    // A custom material is left alone: its meshes are not drawn.
    FakeCustomMaterial custom;
    FakeMatInstance customMaterial(&custom);
    OnePixelShape shape(mDevice, &customMaterial);
    ImposterCapture capture;
    ASSERT_TRUE(capture.begin(&shape, 0, kCaptureDim, 1.0f, Point3F(0.0f, 0.0f, 0.0f)));
    std::unique_ptr<GBitmap> image, normals;
    // The capture itself succeeds although the mesh is left out. The hook is still attached, with
    // no variants in it, and the image comes out empty.
    ASSERT_TRUE(capture.capture(MatrixF(true), image, normals));
    EXPECT_EQ(custom.made, 0u);
    EXPECT_TRUE(shape.drawnWith.empty());
    auto* customHook =
        static_cast<ImposterCaptureMaterialHook*>(customMaterial.getHook(ImposterCaptureMaterialHook::Type));
    ASSERT_NE(customHook, nullptr);
    EXPECT_EQ(customHook->getDiffuseMat(), nullptr);
    EXPECT_EQ(pixelAt(*image, 4, 4), (CapturedPixel{0, 0, 0, 0}));
}

TEST_F(ImposterCaptures, BeginRefusesWhatItCannotSetUp)
{
    FakeMaterial material;
    FakeMatInstance meshMaterial(&material);
    OnePixelShape shape(mDevice, &meshMaterial);
    struct Case
    {
        TSShapeInstance* shape;
        std::int32_t dim;
        float radius;
        const char* error;
    };
    // Each row has one bad argument and is otherwise valid, so a row fails only if that check is
    // missing. The size is bounded above as well as below.
    const Case cases[] = {
        {nullptr, 16, 1.0f, "ImposterCapture::begin - bad shape, size 16 or radius 1"},
        {&shape, 0, 1.0f, "ImposterCapture::begin - bad shape, size 0 or radius 1"},
        {&shape, -4, 1.0f, "ImposterCapture::begin - bad shape, size -4 or radius 1"},
        {&shape, 100000, 1.0f, "ImposterCapture::begin - bad shape, size 100000 or radius 1"},
        {&shape, 16, 0.0f, "ImposterCapture::begin - bad shape, size 16 or radius 0"},
    };
    ImposterCapture capture;
    for (const Case& c : cases)
    {
        // A fresh log for each row, so a message from an earlier row can't satisfy the check.
        test::LogCapture log;
        EXPECT_FALSE(capture.begin(c.shape, 0, c.dim, c.radius, Point3F(0.0f, 0.0f, 0.0f))) << c.error;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error)) << c.error;
        EXPECT_FALSE(capture.isCapturing());
    }

    {
        // This failure comes after the active target has been pushed, so begin() has to undo that
        // itself.
        mDevice.makesTargets = false;
        test::LogCapture log;
        EXPECT_FALSE(capture.begin(&shape, 0, 16, 1.0f, Point3F(0.0f, 0.0f, 0.0f)));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "ImposterCapture::begin - could not make the render targets"));
        // The pushed target came back.
        EXPECT_EQ(mDevice.getActiveRenderTarget(), mScreen.getPointer());
        mDevice.makesTargets = true;
    }
    {
        // The scene is missing here although the device is present; the same message serves for
        // either.
        gClientSceneGraph = nullptr;
        test::LogCapture log;
        EXPECT_FALSE(capture.begin(&shape, 0, 16, 1.0f, Point3F(0.0f, 0.0f, 0.0f)));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "ImposterCapture::begin - no graphics device or client scene"));
        gClientSceneGraph = &mScene;
    }
    std::unique_ptr<GBitmap> image, normals;
    // None of the refused begins may leave the object half started, so a capture still fails.
    EXPECT_FALSE(capture.capture(MatrixF(true), image, normals));
}

// Doesn't use the fixture, as that sets a screen target and this case needs the device to have
// none.
TEST(ImposterCapture, WithoutATargetToReturnToTheDeviceKeepsNoReleasedTexture)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CaptureDevice device; // nothing current: begin has no target to push
    SceneManager scene(true);
    SceneManager* previous = gClientSceneGraph;
    gClientSceneGraph = &scene;
    FakeMaterial material;
    FakeMatInstance meshMaterial(&material);
    OnePixelShape shape(device, &meshMaterial);
    {
        // There is no call to end(): leaving the scope destroys the capture, and the clean-up is
        // left to its destructor.
        ImposterCapture capture;
        ASSERT_TRUE(capture.begin(&shape, 0, kCaptureDim, 1.0f, Point3F(0.0f, 0.0f, 0.0f)));
        std::unique_ptr<GBitmap> image, normals;
        ASSERT_TRUE(capture.capture(MatrixF(true), image, normals));
        EXPECT_EQ(pixelAt(*image, kCaptureDim / 2, kCaptureDim / 2), (CapturedPixel{200, 100, 50, 255}));
    }
    // With nothing to go back to, the capture's own target stays active on the device. Its
    // textures are released by now, so both plain pointers must have been set to null.
    auto* current = dynamic_cast<CaptureTarget*>(device.getActiveRenderTarget());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->color, nullptr);
    EXPECT_EQ(current->depth, nullptr);
    gClientSceneGraph = previous;
}
