// Detail levels of shape instances: the choice from size on screen, screen
// error or directly, and drawing a level with its cross-fade into the next
// coarser one, on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gfxVertexLayout.h"
#include "renderInstance/renderBinTestSupport.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The recording device as a real adapter, so meshes make buffers on it.
class DetailRecordingDevice : public test::GFXRecordingDevice
{
public:
    GFXAdapterType adapterType() override { return OpenGL; }
};

/// A bin that keeps the instances it receives.
class KeptInstances : public RenderBinManager
{
public:
    explicit KeptInstances(const RenderInstType& type) : RenderBinManager(type, 1.0f, 1.0f) {}
    void addElement(RenderInst* inst) override { kept.push_back(static_cast<GeometryRenderInst*>(inst)); }
    void render(SceneRenderState*) override {}
    std::vector<GeometryRenderInst*> kept;
};

/// A material list lending an instance the test owns.
class LentMaterialList : public TSMaterialList
{
public:
    ~LentMaterialList() override { mInstances.clear(); }
    void lend(BaseMatInstance* instance) { mInstances.assign(mNames.size(), instance); }
};

/// The preferences the selection reads, restored afterwards.
struct DetailPreferences
{
    ~DetailPreferences()
    {
        TSShapeInstance::smNumSkipRenderDetails = 0;
        TSShapeInstance::smSmallestVisiblePixelSize = -1.0f;
        TSShapeInstance::smDetailAdjust = 1.0f;
        TSShapeInstance::smLastPixelSize = 0.0f;
    }
};

class TSShapeDetailTest : public ::testing::Test
{
protected:
    TSShapeDetailTest()
    {
        mPass = new RenderPassManager;
        (void)mPass->addToSim();
        mBin = new KeptInstances(RenderPassManager::RIT_Mesh);
        mPass->addManager(mBin);
        mLayout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        mDevice.setWorldMatrix(MatrixF(true));
        buildShape();
        mMaterials.push_back("plain", 0);
        mMaterials.lend(&mPlain);
    }
    ~TSShapeDetailTest() override { mPass->deleteObject(); }

    /// One sub-shape of an opaque object A and a translucent object B, each
    /// with a mesh per detail: detail 0 (size 64) and detail 1 (size 32).
    void buildShape()
    {
        mShape.names = {"A", "B", "d64", "d32"};
        mShape.nodes = {{0, -1}};
        mShape.defaultRotations = {Quat16()};
        mShape.defaultTranslations = {Point3F(0, 0, 0)};
        mShape.objects = {{0, 2, 0, 0}, {1, 2, 2, 0}};
        mShape.objectStates.assign(2, TSShape::ObjectState());
        mShape.subShapeFirstNode = {0};
        mShape.subShapeNumNodes = {1};
        mShape.subShapeFirstObject = {0};
        mShape.subShapeNumObjects = {2};
        mShape.subShapeFirstTranslucentObject = {1};
        for (std::int32_t i = 0; i < 4; ++i)
            mShape.meshes.push_back(makeMesh());
        TSShape::Detail detail;
        detail.nameIndex = 2;
        detail.size = 64.0f;
        mShape.details.push_back(detail);
        detail.nameIndex = 3;
        detail.objectDetailNum = 1;
        detail.size = 32.0f;
        mShape.details.push_back(detail);
        mShape.radius = 2.0f;
        mShape.updateDetailLookup();
        mShape.alphaIn = {0.15f, -1.0f};
        mShape.alphaOut = {0.15f, -1.0f};
    }

    TSMesh* makeMesh()
    {
        auto* mesh = new TSMesh;
        mesh->positions = {Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0)};
        mesh->normals.assign(3, Point3F(0, 0, 1));
        mesh->texCoords.assign(3, Point2F(0, 0));
        mesh->indices = {0, 1, 2};
        mesh->primitives.push_back({0, 3, 0});
        mesh->frameCount = mesh->matFrameCount = 1;
        mesh->frameVertexCount = 3;
        mesh->vertexLayout = &mLayout;
        mesh->updateBounds();
        mesh->buildVertexArray();
        mesh->createBuffers(mesh->vertexBuffer, mesh->primitiveBuffer);
        return mesh;
    }

    /// "mesh@visibility" for every instance the draw submitted, in order.
    std::vector<std::string> drawn(TSShapeInstance& instance, ShapeRenderState& state)
    {
        mBin->kept.clear();
        instance.drawCurrentDetail(state);
        std::vector<std::string> out;
        for (const GeometryRenderInst* inst : mBin->kept)
        {
            std::int32_t mesh = -1;
            for (std::size_t i = 0; i < mShape.meshes.size(); ++i)
                if (inst->vertBuff == &mShape.meshes[i]->vertexBuffer)
                    mesh = std::int32_t(i);
            char text[32];
            std::snprintf(text, sizeof(text), "m%d@%.2f", mesh, inst->visibility);
            out.emplace_back(text);
        }
        mPass->clearFrame();
        return out;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    DetailRecordingDevice mDevice;
    MaterialManager mManager;
    SceneManager mScene{true};
    RenderPassManager* mPass = nullptr;
    KeptInstances* mBin = nullptr;
    GFXVertexLayout mLayout;
    std::vector<std::string> mLog;
    test::LoggingMatInstance mPlain{mLog, "plain"};
    LentMaterialList mMaterials;
    TSShape mShape;
    DetailPreferences mPreferences;
};

SceneCameraView cameraView()
{
    ViewFrustum frustum;
    frustum.setFromFov(false, 1.5707963f, 1.0f, 0.5f, 100.0f, MatrixF(true));
    return SceneCameraView(RectI(0, 0, 300, 300), frustum, MatrixF(true), MatrixF(true));
}
} // namespace

TEST_F(TSShapeDetailTest, DetailSelection)
{
    // A lookup table of ten entries: entry p selects level p with intra p.
    mShape.detailLevelLookup.assign(10, TSShape::DetailLookup());
    for (std::int32_t p = 0; p < 10; ++p)
        mShape.detailLevelLookup[std::size_t(p)] = {std::int8_t(p), std::uint8_t(p * 10)};
    TSShapeInstance instance(&mShape, false);

    // Either a level is set directly (chosen >= 0) or chosen by distance.
    struct Case
    {
        const char* what;
        std::int32_t smallestVisibleDL;
        float smallestVisibleSize;
        std::int32_t skipRender;
        float smallestPixels;
        float radius;
        std::int32_t chosen;
        float distance;
        std::int32_t detail;
        float intra;
    };
    const Case cases[] = {
        {"skip 2, chosen 0", 9, 0.0f, 2, -1.0f, 1.0f, 0, 0.0f, 2, 1.0f},
        {"skip 2, chosen 1", 9, 0.0f, 2, -1.0f, 1.0f, 1, 0.0f, 2, 1.0f},
        {"skip 2, smallest visible 1", 1, 0.0f, 2, -1.0f, 1.0f, 0, 0.0f, 1, 1.0f},
        {"skip 2, chosen 5 stays", 9, 0.0f, 2, -1.0f, 1.0f, 5, 0.0f, 5, 0.5f},
        {"chosen beyond the smallest visible", 3, 0.0f, 0, -1.0f, 1.0f, 7, 0.0f, 3, 0.5f},
        {"pixel size 3.7 reads entry 3", 9, 0.0f, 0, -1.0f, 3.7f, -1, 1.0f, 3, 30.0f / 255.0f},
        {"past the table the last entry", 9, 0.0f, 0, -1.0f, 50.0f, -1, 1.0f, 9, 90.0f / 255.0f},
        {"smallest visible pixels 10, size 9", 9, 0.0f, 0, 10.0f, 9.0f, -1, 1.0f, -1, 0.5f},
        {"size 0.5 raised to 4.01", 9, 4.0f, 0, -1.0f, 0.5f, -1, 1.0f, 4, 40.0f / 255.0f},
        {"distance 0 takes entry 0", 9, 0.0f, 0, -1.0f, 50.0f, -1, 0.0f, 0, 0.0f},
        {"skip 2 applies to a chosen distance", 9, 0.0f, 2, -1.0f, 1.5f, -1, 1.0f, 2, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mShape.smallestVisibleDL = c.smallestVisibleDL;
        mShape.smallestVisibleSize = c.smallestVisibleSize;
        mShape.radius = c.radius;
        TSShapeInstance::smNumSkipRenderDetails = 0;
        instance.setCurrentDetail(9, 0.5f);
        TSShapeInstance::smNumSkipRenderDetails = c.skipRender;
        TSShapeInstance::smSmallestVisiblePixelSize = c.smallestPixels;
        if (c.chosen >= 0)
            instance.setCurrentDetail(c.chosen, 0.5f);
        else
            EXPECT_EQ(instance.chooseDetailForDistance(nullptr, c.distance), c.detail);
        EXPECT_EQ(instance.getCurrentDetail(), c.detail);
        EXPECT_NEAR(instance.getCurrentIntraDetail(), c.intra, 1e-5f);
    }
    mShape.smallestVisibleDL = 9;
    mShape.smallestVisibleSize = 4.0f;
    mShape.radius = 0.5f;
    TSShapeInstance::smNumSkipRenderDetails = 0;
    TSShapeInstance::smSmallestVisiblePixelSize = -1.0f;
    instance.chooseDetailForDistance(nullptr, 1.0f);
    EXPECT_FLOAT_EQ(TSShapeInstance::smLastPixelSize, 4.01f);

    // The viewport and the world-to-screen scale of a render state count:
    // a 300-pixel viewport keeps the pixel scale at 1.
    SceneRenderState scene(&mScene, SPT_Diffuse, cameraView(), mPass);
    mShape.radius = 3.7f;
    mShape.smallestVisibleSize = 0.0f;
    const float screenScale = scene.getWorldToScreenScale().y;
    ASSERT_GT(screenScale, 0.0f);
    EXPECT_EQ(instance.chooseDetailForDistance(&scene, screenScale), 3);
    // By position: the distance from the camera over the largest scale.
    EXPECT_EQ(instance.chooseDetailForPosition(&scene, Point3F(0.0f, 2.0f * screenScale, 0.0f),
                                               Point3F(1.0f, 2.0f, 0.5f)),
              3);
    EXPECT_EQ(instance.chooseDetailForPosition(&scene, Point3F(0.0f, 2.0f * screenScale, 0.0f),
                                               Point3F(1.0f, 1.0f, 1.0f)),
              1);
}

TEST_F(TSShapeDetailTest, ScreenErrorSelection)
{
    mShape.details[0].averageError = 0.5f;
    mShape.details[1].averageError = 0.5f;
    mShape.smallestVisibleDL = 1;
    TSShapeInstance instance(&mShape, false);

    // Beyond the coarsest detail's allowance: the coarsest, intra 0.
    EXPECT_EQ(instance.chooseDetailForScreenError(200.0f), 1);
    EXPECT_EQ(instance.getCurrentIntraDetail(), 0.0f);
    // Between: detail 1 blends by how far the tolerance is past its error.
    EXPECT_EQ(instance.chooseDetailForScreenError(55.0f), 1);
    EXPECT_NEAR(instance.getCurrentIntraDetail(), 1.0f - 50.0f / 95.0f, 1e-5f);
    // Detail 0 with the same error as detail 1 leaves nothing to blend.
    mShape.details[0].averageError = 0.5f;
    mShape.details[1].averageError = 0.5f;
    EXPECT_EQ(instance.chooseDetailForScreenError(4.0f), 0);
    EXPECT_EQ(instance.getCurrentIntraDetail(), 1.0f);
    mShape.details[1].averageError = 0.2f;
    EXPECT_EQ(instance.chooseDetailForScreenError(3.0f), 1);
    EXPECT_FALSE(std::isnan(instance.getCurrentIntraDetail()));
}

TEST_F(TSShapeDetailTest, CrossFadesIntoTheNextDetail)
{
    TSShapeInstance instance(&mShape, false);
    instance.setMaterialList(&mMaterials);
    SceneRenderState scene(&mScene, SPT_Diffuse, cameraView(), mPass);
    ShapeRenderState state(&scene);

    struct Case
    {
        float intra;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {1.0f, {"m0@1.00", "m2@1.00"}},
        // At 0 the finer detail is fully faded out.
        {0.0f, {"m1@1.00", "m3@1.00"}},
        {0.075f, {"m1@1.00", "m3@1.00", "m0@0.50", "m2@0.50"}},
        {0.15f, {"m1@1.00", "m3@1.00", "m0@1.00", "m2@1.00"}},
        // Between B and A + B the coarser detail fades out as intra grows.
        {0.2f, {"m1@0.67", "m3@0.67", "m0@1.00", "m2@1.00"}},
        {0.3f, {"m0@1.00", "m2@1.00"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.intra);
        instance.setCurrentDetail(0, c.intra);
        EXPECT_EQ(drawn(instance, state), c.expected);
        EXPECT_FALSE(instance.mAlphaAlways);
    }

    // Excluding translucent objects stops at the first translucent object;
    // excluding opaque ones starts there.
    instance.setCurrentDetail(0, 1.0f);
    state.noRenderTranslucent = true;
    EXPECT_EQ(drawn(instance, state), (std::vector<std::string>{"m0@1.00"}));
    state.noRenderTranslucent = false;
    state.noRenderNonTranslucent = true;
    EXPECT_EQ(drawn(instance, state), (std::vector<std::string>{"m2@1.00"}));
    state.noRenderNonTranslucent = false;

    // Detail -1 draws nothing.
    instance.setCurrentDetail(-1, 1.0f);
    EXPECT_TRUE(drawn(instance, state).empty());
}

// Meshes read while no real device existed have no buffers; the first draw
// on a device makes them, once.
TEST_F(TSShapeDetailTest, MeshesReadBeforeTheDeviceGetTheirBuffersWhenFirstDrawn)
{
    for (TSMesh* mesh : mShape.meshes)
    {
        mesh->vertexBuffer = static_cast<GFXVertexBuffer*>(nullptr);
        mesh->primitiveBuffer = static_cast<GFXPrimitiveBuffer*>(nullptr);
    }
    TSShapeInstance instance(&mShape, false);
    instance.setMaterialList(&mMaterials);
    SceneRenderState scene(&mScene, SPT_Diffuse, cameraView(), mPass);
    ShapeRenderState state(&scene);
    instance.setCurrentDetail(0, 1.0f);
    EXPECT_EQ(drawn(instance, state), (std::vector<std::string>{"m0@1.00", "m2@1.00"}));
    ASSERT_FALSE(mShape.meshes[0]->vertexBuffer.isNull());
    const GFXVertexBuffer* made = mShape.meshes[0]->vertexBuffer.getPointer();
    EXPECT_EQ(drawn(instance, state), (std::vector<std::string>{"m0@1.00", "m2@1.00"}));
    EXPECT_EQ(mShape.meshes[0]->vertexBuffer.getPointer(), made) << "made once";
    EXPECT_TRUE(mShape.meshes[1]->vertexBuffer.isNull()) << "a detail not drawn makes none";
}

TEST_F(TSShapeDetailTest, BoundsAndSkins)
{
    TSShapeInstance instance(&mShape, false);
    Box3F box;
    instance.computeBounds(0, box);
    EXPECT_EQ(box.minExtents, Point3F(0, 0, 0));
    EXPECT_EQ(box.maxExtents, Point3F(1, 1, 0));
    Box3F untouched(Point3F(5, 5, 5), Point3F(6, 6, 6));
    instance.computeBounds(-1, untouched);
    EXPECT_EQ(untouched.minExtents, Point3F(5, 5, 5));

    instance.mMeshObjects[0].mLastTime = 10;
    instance.mMeshObjects[1].mLastTime = 0;
    instance.setCurrentDetail(0, 1.0f);
    instance.markSkinsDirty();
    EXPECT_EQ(instance.mMeshObjects[0].mLastTime, 9u);
    EXPECT_EQ(instance.mMeshObjects[1].mLastTime, 0u);
}

TEST_F(TSShapeDetailTest, NormalsDrawOneLineBatchPerMesh)
{
    TSShapeInstance instance(&mShape, false);
    mDevice.draws.clear();
    instance.drawNormals(0.5f, -1);
    EXPECT_TRUE(mDevice.draws.empty());
    // Every mesh of both objects, three lines each.
    instance.drawNormals(0.5f, 0);
    ASSERT_EQ(mDevice.draws.size(), 4u);
    for (const auto& draw : mDevice.draws)
    {
        EXPECT_EQ(draw.type, GFXLineList);
        EXPECT_EQ(draw.primitiveCount, 3u);
    }
}
