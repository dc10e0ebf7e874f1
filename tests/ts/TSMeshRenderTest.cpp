// Meshes submitting themselves to a render pass on the recording device:
// the draws a mesh bin makes of them, the instanced material variants of
// small meshes, sorting, billboards, fading and lights.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "gfx/gfxDevice.h"
#include "gfx/gfxVertexLayout.h"
#include "lighting/lightManager.h"
#include "lighting/sceneLightQuery.h"
#include "materials/material.h"
#include "materials/materialFeatureTypes.h"
#include "math/mathUtils.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderMeshMgr.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "support/testLightManager.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

namespace
{
using Log = std::vector<std::string>;

/// The recording device as a real adapter, so meshes make buffers on it.
class MeshRecordingDevice : public test::GFXRecordingDevice
{
public:
    GFXAdapterType adapterType() override { return OpenGL; }
};

/// A logging material instance that belongs to a definition and whose
/// initialisation succeeds or fails as told.
class DefinedMatInstance : public test::LoggingMatInstance
{
public:
    DefinedMatInstance(Log& log, std::string name, BaseMaterialDefinition* definition,
                       bool initSucceeds = true)
        : LoggingMatInstance(log, std::move(name)), mDefinition(definition), mInitSucceeds(initSucceeds)
    {
    }
    BaseMaterialDefinition* getMaterial() override { return mDefinition; }
    // Keeps what it was asked for even when it reports failure, so a test can read mFeatures and
    // the layout of an instance either way.
    bool init(const MaterialFeatureSet& features, const GFXVertexLayout* layout) override
    {
        mFeatures = features;
        mLayout = layout;
        return mInitSucceeds;
    }
    const MaterialFeatureSet& getRequestedFeatures() const override { return mFeatures; }
    const GFXVertexLayout* getVertexLayout() const override { return mLayout; }
    // Follows from the features given to init: an instance that was never initialised has an empty
    // set and so counts as not forward lit. The light test relies on this for its "deferred"
    // material.
    bool isForwardLit() const override { return mFeatures.hasFeature(MFT_ForwardShading); }

    MaterialFeatureSet mFeatures;

private:
    BaseMaterialDefinition* mDefinition;
    bool mInitSucceeds;
    const GFXVertexLayout* mLayout = nullptr;
};

/// A material whose instances are DefinedMatInstances; variants it makes
/// initialise when variantsInit is set.
class VariantMaterial : public Material
{
public:
    explicit VariantMaterial(Log& log) : mLog(log) {}
    // Hands out a raw pointer that the caller takes over. The lastMade copy is just for looking at
    // the newest instance while its owner still keeps it, and made counts calls, including those
    // whose instance then fails to initialise.
    BaseMatInstance* createMatInstance() override
    {
        ++made;
        auto* instance = new DefinedMatInstance(mLog, "variant", this, variantsInit);
        lastMade = instance;
        return instance;
    }

    // Read when an instance is made, so a change affects instances created afterwards and not
    // those already handed out.
    bool variantsInit = true;
    std::uint32_t made = 0;
    DefinedMatInstance* lastMade = nullptr;

private:
    Log& mLog;
};

using test::KeepingBin;

SceneCameraView cameraAt(const Point3F& position)
{
    MatrixF transform(true);
    transform.setPosition(position);
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 100.0f, transform);
    // The frustum takes the camera's placement in the world while the view matrix is its inverse,
    // world to camera. inverse() works in place, hence the copy.
    MatrixF view = transform;
    view.inverse();
    return SceneCameraView(RectI(0, 0, 200, 100), frustum, view, MatrixF(true));
}

/// A mesh of count vertices with one primitive per (type, first index,
/// index count, material word) entry, its buffers made.
struct PrimitiveSpec
{
    // The type bits and the material share one word in the mesh; build ORs the two fields
    // together.
    std::uint32_t type;
    // A vertex number, not a place in the index list: build works out the list position itself. An
    // entry with first 70000 and six indices refers to vertices 70000 to 70005.
    std::uint32_t first;
    std::uint32_t indexCount;
    // An index into the lent material list, or the NoMaterial flag, alone or combined with an
    // index.
    std::uint32_t material;
};

/// A shape material list lending instances the test owns: it forgets them
/// before it would delete them.
class BorrowingMaterialList : public TSMaterialList
{
public:
    // Runs before the base class destructor, which then finds an empty list. The test's own
    // instances are locals and already gone by this point, so the pointers may be dropped but not
    // followed.
    ~BorrowingMaterialList() override { lend({}); }
    // Overwrites the stored pointers without deleting what they pointed to; ownership stays with
    // the test.
    void lend(std::initializer_list<BaseMatInstance*> instances) { mInstances.assign(instances); }
};

// Sets up a render pass with one bin for opaque and one for translucent instances, both keeping
// what they receive so a test can inspect it. Tests make a mesh with build, lend materials to
// mMaterials and call submit. The device, kernel and managers are members declared before the pass
// pointer, and the pass is deleted in the destructor body, so they are all still alive when it
// goes.
class TSMeshRenderTest : public ::testing::Test
{
protected:
    TSMeshRenderTest()
    {
        mPass = new RenderPassManager;
        (void)mPass->addToSim();
        mMeshes = new KeepingBin(RenderPassManager::RIT_Mesh);
        mTranslucent = new KeepingBin(RenderPassManager::RIT_Translucent);
        mPass->addManager(mMeshes);
        mPass->addManager(mTranslucent);
        mLayout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        // With an identity world matrix, object space and world space agree until a test sets a
        // matrix of its own.
        mDevice.setWorldMatrix(MatrixF(true));
    }
    ~TSMeshRenderTest() override { mPass->deleteObject(); }

    // Fills a one-frame mesh and makes its buffers. The mesh keeps a pointer to the fixture's
    // layout, so it must not outlive the fixture. The ASSERT at the end leaves this helper but not
    // the calling test, which would go on with a mesh that has no primitive buffer.
    void build(TSMesh& mesh, std::uint32_t vertices, const std::vector<PrimitiveSpec>& specs)
    {
        // Coordinates cycle through 0 to 6, 0 to 2 and 0 to 4, so from seven vertices on the
        // bounds are always (0,0,0) to (6,2,4). The expected sort distances depend on that box.
        for (std::uint32_t i = 0; i < vertices; ++i)
            mesh.positions.push_back(Point3F(float(i % 7), float(i % 3), float(i % 5)));
        mesh.normals.assign(vertices, Point3F(0, 0, 1));
        mesh.texCoords.assign(vertices, Point2F(0, 0));
        for (const PrimitiveSpec& spec : specs)
        {
            MeshPrimitive primitive;
            // Must be taken before the indices below are appended, since it is the current end of
            // the list: with six indices per entry the second primitive starts at 6.
            primitive.start = std::int32_t(mesh.indices.size());
            primitive.indexCount = std::int32_t(spec.indexCount);
            primitive.materialWord = spec.type | spec.material;
            mesh.primitives.push_back(primitive);
            for (std::uint32_t i = 0; i < spec.indexCount; ++i)
                mesh.indices.push_back(spec.first + i);
        }
        mesh.frameCount = mesh.matFrameCount = 1;
        mesh.frameVertexCount = std::int32_t(vertices);
        mesh.vertexLayout = &mLayout;
        mesh.updateBounds();
        // The vertex array has to exist before createBuffers, which makes the device buffers for
        // it.
        mesh.buildVertexArray();
        mesh.createBuffers(mesh.vertexBuffer, mesh.primitiveBuffer);
        ASSERT_FALSE(mesh.primitiveBuffer.isNull());
    }

    /// The instances a submission of the mesh produced, then the frame is
    /// released.
    std::vector<GeometryRenderInst*> submit(TSMesh& mesh, ShapeRenderState& state)
    {
        // Forgets the previous submission, so the result holds what this call produced and nothing
        // older.
        mMeshes->kept.clear();
        mTranslucent->kept.clear();
        mesh.render(&mMaterials, state, false, {}, mOtherVertices, mOtherPrimitives);
        // Opaque instances come first and translucent ones after them, whatever the order of the
        // primitives in the mesh. Callers read the instances before they clear the pass's frame.
        std::vector<GeometryRenderInst*> all = mMeshes->kept;
        all.insert(all.end(), mTranslucent->kept.begin(), mTranslucent->kept.end());
        return all;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    MeshRecordingDevice mDevice;
    MaterialManager mManager;
    SceneManager mScene{true};
    RenderPassManager* mPass = nullptr;
    KeepingBin* mMeshes = nullptr;
    KeepingBin* mTranslucent = nullptr;
    GFXVertexLayout mLayout;
    BorrowingMaterialList mMaterials;
    // Empty buffers passed to render next to the mesh's own. The instances are expected to point
    // at the mesh's buffers and not at these.
    GFXVertexBufferRef mOtherVertices;
    GFXPrimitiveBufferRef mOtherPrimitives;
    Log mLog;
};
} // namespace

TEST_F(TSMeshRenderTest, AMeshBinDrawsEachPrimitiveFromItsRecord)
{
    // The keeping bin would only collect instances, so a real mesh bin takes its place. A removed
    // bin is no longer the pass's to delete, which is why the test deletes it here.
    mPass->removeManager(mMeshes);
    delete mMeshes;
    mMeshes = nullptr;
    mPass->addManager(new RenderMeshMgr());
    test::LoggingMatInstance plain(mLog, "plain");
    mMaterials.lend({&plain});
    TSMesh mesh;
    // Enough vertices for indices 70000 to 70005, which do not fit in 16 bits. The fourth
    // primitive has no material and must not lead to a draw.
    build(mesh, 70006,
          {{MeshPrimitive::Fan, 0, 6, 0},
           {MeshPrimitive::Strip, 0, 6, 0},
           {MeshPrimitive::Triangles, 70000, 6, 0},
           {MeshPrimitive::Triangles, 0, 6, MeshPrimitive::NoMaterial}});
    SceneRenderState scene(&mScene, SPT_Diffuse, cameraAt(Point3F(0, -10, 0)), mPass);
    ShapeRenderState state(&scene);
    mesh.render(&mMaterials, state, false, {}, mOtherVertices, mOtherPrimitives);
    // Drops anything recorded before the bins run, so the list compared below comes from
    // renderBins alone.
    mDevice.draws.clear();
    mPass->renderBins(&scene);

    std::vector<std::tuple<GFXPrimType, std::uint32_t, std::uint32_t>> draws;
    for (const test::GFXRecordingDevice::Draw& draw : mDevice.draws)
        draws.emplace_back(draw.type, draw.startVertex, draw.primitiveCount);
    // The order in which the bin draws is not part of what is tested, so both lists are sorted
    // before they are compared.
    std::sort(draws.begin(), draws.end());
    // Six indices make 6 / 3 = 2 triangles as a list and 6 - 2 = 4 as a strip or a fan. The list
    // at vertex 70000 is drawn from start vertex 65536, which leaves indices from 70000 - 65536 =
    // 4464 on, small enough for 16 bits.
    const std::vector<std::tuple<GFXPrimType, std::uint32_t, std::uint32_t>> expected = {
        {GFXTriangleList, 65536, 2}, {GFXTriangleStrip, 0, 4}, {GFXTriangleFan, 0, 4}};
    auto sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(draws, sortedExpected);
}

TEST_F(TSMeshRenderTest, SmallMeshesTakeTheInstancedVariantWhenItBuilds)
{
    VariantMaterial definition(mLog);
    DefinedMatInstance plain(mLog, "plain", &definition);
    MaterialFeatureSet asked;
    asked.insert(MFT_DiffuseMap);
    // The variant is later expected to have this feature too, so the plain instance must have been
    // initialised with it before the first submission.
    ASSERT_TRUE(plain.init(asked, &mLayout));
    mMaterials.lend({&plain});
    SceneRenderState scene(&mScene, SPT_Diffuse, cameraAt(Point3F(0, -10, 0)), mPass);
    ShapeRenderState state(&scene);

    struct Case
    {
        const char* name;
        std::uint32_t vertices;
        bool skinned;
        bool variantsInit;
        bool instanced;
    };
    const Case cases[] = {
        {"150 vertices", 150, false, true, true},
        {"200 vertices", 200, false, true, false},
        {"skinned", 150, true, true, false},
        // A variant that cannot be built leaves the plain material drawing.
        {"variant fails", 150, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops the variant remembered from the case before. Otherwise the last case would find
        // the working variant of an earlier one and never reach the failing initialisation.
        plain.deleteAllHooks();
        definition.made = 0;
        definition.variantsInit = c.variantsInit;
        TSMesh mesh;
        build(mesh, c.vertices, {{MeshPrimitive::Triangles, 0, 6, 0}});
        if (c.skinned)
            mesh.typeAndFlags = TSMesh::SkinMeshType;
        // The second round submits the same mesh again, to show that a variant, or the failure to
        // make one, is remembered and not tried anew each frame.
        for (int round = 0; round < 2; ++round)
        {
            const std::vector<GeometryRenderInst*> submitted = submit(mesh, state);
            ASSERT_EQ(submitted.size(), 1u);
            if (c.instanced)
            {
                ASSERT_NE(definition.lastMade, nullptr);
                EXPECT_EQ(submitted[0]->matInst, definition.lastMade);
                // The variant is asked for the plain material's own features plus instancing, on
                // the same vertex layout.
                EXPECT_TRUE(definition.lastMade->mFeatures.hasFeature(MFT_UseInstancing));
                EXPECT_TRUE(definition.lastMade->mFeatures.hasFeature(MFT_DiffuseMap));
                EXPECT_EQ(definition.lastMade->getVertexLayout(), &mLayout);
            }
            else
                EXPECT_EQ(submitted[0]->matInst, &plain);
            mPass->clearFrame();
        }
        // The variant is built once and remembered, also when it failed.
        EXPECT_EQ(definition.made, c.instanced || !c.variantsInit ? 1u : 0u);
    }
    plain.deleteAllHooks();
}

TEST_F(TSMeshRenderTest, InstancesCarryTheMeshAndTheRenderState)
{
    VariantMaterial translucentDefinition(mLog);
    translucentDefinition.mTranslucent = true;
    test::LoggingMatInstance opaque(mLog, "opaque");
    DefinedMatInstance translucent(mLog, "translucent", &translucentDefinition);
    test::LoggingMatInstance replacement(mLog, "replacement");
    // Material 2 is past the list of instances.
    mMaterials.lend({&opaque, &translucent});
    TSMesh mesh;
    // With 300 vertices the mesh is too large for the instanced variant, so the instances carry
    // the lent materials themselves. Two of the four primitives drop out: the third names a
    // material past the list, and the fourth has the NoMaterial flag, which outweighs its
    // otherwise valid index 0.
    build(mesh, 300,
          {{MeshPrimitive::Triangles, 0, 6, 0},
           {MeshPrimitive::Triangles, 6, 6, 1},
           {MeshPrimitive::Triangles, 12, 6, 2},
           {MeshPrimitive::Triangles, 18, 6, 0 | MeshPrimitive::NoMaterial}});
    SceneRenderState scene(&mScene, SPT_Diffuse, cameraAt(Point3F(0, -10, 0)), mPass);
    ShapeRenderState state(&scene);
    state.fade = 0.5f;
    StrongRef<test::RecordingTexture> accumulation = new test::RecordingTexture();
    state.accumulationTexture = accumulation;
    int hint = 0;
    state.materialHint = &hint;
    // Multiplies with the state's fade: 0.5 * 0.5 gives the visibility of 0.25 checked below.
    mesh.fade = 0.5f;
    MatrixF world(true);
    world.setPosition(Point3F(-10, 0, 0));
    mDevice.setWorldMatrix(world);

    std::vector<GeometryRenderInst*> submitted = submit(mesh, state);
    ASSERT_EQ(submitted.size(), 2u);
    const GeometryRenderInst* first = submitted[0];
    const GeometryRenderInst* second = submitted[1];
    EXPECT_EQ(first->typeHash, RenderPassManager::RIT_Mesh.getHash());
    EXPECT_FALSE(first->isTranslucent);
    EXPECT_EQ(first->matInst, &opaque);
    EXPECT_EQ(first->primBuffIndex, 0u);
    // Instances sort by material first, through the hash of its sort text, and then by vertex
    // buffer.
    EXPECT_EQ(first->primaryKey, opaque.getSortText().getHashCaseSensitive());
    EXPECT_EQ(second->typeHash, RenderPassManager::RIT_Translucent.getHash());
    EXPECT_TRUE(second->isTranslucent);
    EXPECT_EQ(second->matInst, &translucent);
    EXPECT_EQ(second->primBuffIndex, 1u);
    for (const GeometryRenderInst* inst : submitted)
    {
        EXPECT_EQ(inst->vertBuff, &mesh.vertexBuffer);
        EXPECT_EQ(inst->primBuff, &mesh.primitiveBuffer);
        EXPECT_EQ(inst->prim, nullptr);
        // The key has 32 bits, so on a 64-bit platform it is the low half of the buffer's address.
        EXPECT_EQ(inst->secondaryKey,
                  std::uint32_t(reinterpret_cast<std::uintptr_t>(mesh.vertexBuffer.getPointer())));
        EXPECT_FLOAT_EQ(inst->visibility, 0.25f);
        EXPECT_EQ(inst->accuTex, accumulation.getPointer());
        // The hint travels as an address, so the int it points to must live as long as the
        // instances are in use.
        EXPECT_EQ(inst->userData, reinterpret_cast<std::uintptr_t>(&hint));
        EXPECT_EQ(inst->objectToWorld->getPosition(), Point3F(-10, 0, 0));
        EXPECT_EQ(inst->worldToCamera, mPass->getMatrix(RenderPassManager::View));
        EXPECT_EQ(inst->projection, mPass->getMatrix(RenderPassManager::Projection));
        // Squared distance from the camera to the moved box, x -10 to -4
        // and y 0 to 2.
        EXPECT_FLOAT_EQ(inst->sortDistSquared, 116.0f);
    }
    mPass->clearFrame();

    state.useOriginSort = true;
    submitted = submit(mesh, state);
    ASSERT_FALSE(submitted.empty());
    // Measured to the mesh's origin at (-10,0,0) instead of the box: 10 * 10 + 10 * 10 = 200.
    EXPECT_FLOAT_EQ(submitted[0]->sortDistSquared, 200.0f);
    mPass->clearFrame();

    // The scene's material override replaces every material.
    scene.getMaterialDelegate() = SceneRenderState::MatDelegate(
        static_cast<BaseMatInstance*>(&replacement),
        +[](void* target, BaseMatInstance*) -> BaseMatInstance*
        { return static_cast<BaseMatInstance*>(target); });
    submitted = submit(mesh, state);
    // Still two: the override replaces materials that were found, but does not bring back the
    // primitives that have none.
    ASSERT_EQ(submitted.size(), 2u);
    EXPECT_EQ(submitted[0]->matInst, &replacement);
    EXPECT_EQ(submitted[1]->matInst, &replacement);
    mPass->clearFrame();
}

TEST_F(TSMeshRenderTest, NothingIsSubmittedFadedOutOrWithoutBuffers)
{
    test::LoggingMatInstance plain(mLog, "plain");
    mMaterials.lend({&plain});
    SceneRenderState scene(&mScene, SPT_Diffuse, cameraAt(Point3F(0, -10, 0)), mPass);
    ShapeRenderState state(&scene);
    TSMesh mesh;
    build(mesh, 10, {{MeshPrimitive::Triangles, 0, 6, 0}});
    // Not zero, but close enough to it to count as fully faded out.
    mesh.fade = 0.00005f;
    EXPECT_TRUE(submit(mesh, state).empty());
    mesh.fade = 1.0f;
    // The same mesh does submit when opaque, so the empty result above came from the fade and not
    // from the setup.
    ASSERT_EQ(submit(mesh, state).size(), 1u);
    mPass->clearFrame();
    // A material instance that did not initialise draws nothing.
    plain.setValid(false);
    EXPECT_TRUE(submit(mesh, state).empty());
    plain.setValid(true);
    // The cast picks the assignment from a buffer pointer. The mesh keeps its vertices and
    // primitives and lacks only the primitive buffer.
    mesh.primitiveBuffer = static_cast<GFXPrimitiveBuffer*>(nullptr);
    EXPECT_TRUE(submit(mesh, state).empty());
    TSMesh empty;
    EXPECT_TRUE(submit(empty, state).empty());
}

TEST_F(TSMeshRenderTest, ABillboardFacesTheCameraAndKeepsItsScale)
{
    test::LoggingMatInstance plain(mLog, "plain");
    mMaterials.lend({&plain});
    SceneRenderState scene(&mScene, SPT_Diffuse, cameraAt(Point3F(3, 4, 50)), mPass);
    ShapeRenderState state(&scene);
    TSMesh mesh;
    build(mesh, 10, {{MeshPrimitive::Triangles, 0, 6, 0}});
    MatrixF world(true);
    // A uniform scale of 2 that the billboard rotation has to preserve; the loop below checks it
    // again as the length of a column.
    world.scale(Point3F(2, 2, 2));
    world.setPosition(Point3F(0, 0, 1));
    mDevice.setWorldMatrix(world);

    struct Case
    {
        std::uint32_t flags;
        Point3F facing;
    };
    // From the object at (0,0,1) the camera at (3,4,50) lies in direction (3,4,49). The upright
    // billboard ignores the height, leaving (3,4,0) / 5 = (0.6, 0.8, 0), while the free one uses
    // the whole direction.
    const Case cases[] = {
        {TSMesh::Billboard | TSMesh::BillboardZAxis, Point3F(0.6f, 0.8f, 0.0f)},
        {TSMesh::Billboard, Point3F(3, 4, 49) * (1.0f / Point3F(3, 4, 49).length())},
    };
    for (const Case& c : cases)
    {
        mesh.typeAndFlags = TSMesh::StandardMeshType | c.flags;
        const std::vector<GeometryRenderInst*> submitted = submit(mesh, state);
        ASSERT_EQ(submitted.size(), 1u);
        const MatrixF& placed = *submitted[0]->objectToWorld;
        MatrixF expected(true);
        MathUtils::orientationFromDirection(expected, c.facing);
        expected.setPosition(Point3F(0, 0, 1));
        expected.scale(Point3F(2, 2, 2));
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(placed[i], expected[i], 1e-4f) << i;
        // Column 1 is the facing axis. A length of 1 here would mean that the object's scale was
        // lost when the axes were rebuilt.
        EXPECT_NEAR(placed.getColumn3F(1).length(), 2.0f, 1e-4f);
        mPass->clearFrame();
    }

    // From straight above an upright billboard keeps the object's own
    // horizontal facing instead of collapsing.
    SceneRenderState above(&mScene, SPT_Diffuse, cameraAt(Point3F(0, 0, 50)), mPass);
    ShapeRenderState aboveState(&above);
    // The direction to the camera is (0,0,49), and without its height nothing is left to
    // normalise. The expected facing is the object's y axis, (0,1,0), since its world matrix has
    // no rotation.
    for (const Case& c : {Case{TSMesh::Billboard | TSMesh::BillboardZAxis, Point3F(0, 1, 0)}})
    {
        mesh.typeAndFlags = TSMesh::StandardMeshType | c.flags;
        const std::vector<GeometryRenderInst*> submitted = submit(mesh, aboveState);
        ASSERT_EQ(submitted.size(), 1u);
        const MatrixF& placed = *submitted[0]->objectToWorld;
        MatrixF expected(true);
        MathUtils::orientationFromDirection(expected, c.facing);
        expected.setPosition(Point3F(0, 0, 1));
        expected.scale(Point3F(2, 2, 2));
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(placed[i], expected[i], 1e-4f) << i;
        EXPECT_NEAR(placed.getColumn3F(1).length(), 2.0f, 1e-4f);
        mPass->clearFrame();
    }
}

namespace
{
class SunLightManager : public test::TestLightManager
{
public:
    SunLightManager() : test::TestLightManager("TSMeshRenderTestLM", "TSMRT") {}
};
} // namespace

TEST_F(TSMeshRenderTest, ForwardLitMaterialsGetTheQueriedLights)
{
    VariantMaterial definition(mLog);
    DefinedMatInstance forward(mLog, "forward", &definition);
    MaterialFeatureSet features;
    features.insert(MFT_ForwardShading);
    ASSERT_TRUE(forward.init(features, &mLayout));
    // Never initialised, so its feature set is empty and it is not forward lit.
    DefinedMatInstance deferred(mLog, "deferred", &definition);
    mMaterials.lend({&deferred, &forward});
    TSMesh mesh;
    // 300 vertices keep the instanced variant out of play, so the two lent materials reach the
    // instances unchanged.
    build(mesh, 300, {{MeshPrimitive::Triangles, 0, 6, 0}, {MeshPrimitive::Triangles, 6, 6, 1}});
    SceneRenderState scene(&mScene, SPT_Diffuse, cameraAt(Point3F(0, -10, 0)), mPass);
    ShapeRenderState state(&scene);

    // Without an active light manager the query hands out nothing.
    SceneLightQuery query;
    state.lightQuery = &query;
    std::vector<GeometryRenderInst*> submitted = submit(mesh, state);
    ASSERT_EQ(submitted.size(), 2u);
    EXPECT_EQ(submitted[1]->lights[0], nullptr);
    mPass->clearFrame();

    SunLightManager lights;
    lights.activate(&mScene);
    LightInfo sunLight;
    LightInfo* sun = &sunLight;
    lights.setSpecialLight(LightManager::slSunLightType, sun);
    // Run after the sun is set and the manager is active, because the query must gather its lights
    // again to see them.
    query.initFromBox(mesh.bounds);
    submitted = submit(mesh, state);
    ASSERT_EQ(submitted.size(), 2u);
    // The first primitive's material is not forward lit: the lights are
    // taken for the second and only it carries them.
    EXPECT_EQ(submitted[0]->lights[0], nullptr);
    EXPECT_EQ(submitted[1]->lights[0], sun);
    // The sun is the one light there is, so the next entry is null.
    EXPECT_EQ(submitted[1]->lights[1], nullptr);
    mPass->clearFrame();

    // A query of at most no lights hands out none; the entries stay.
    SceneLightQuery none(0);
    // A null and a non-null entry, so that either kind of unwanted write by the empty query would
    // show.
    LightInfo* out[2] = {nullptr, sun};
    none.copyLights(out, 2);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(out[1], sun);
    // The limit of one entry is enough for the sun, which replaces the null in out[0].
    query.copyLights(out, 1);
    EXPECT_EQ(out[0], sun);
    // Done while both the scene and the light manager still exist.
    lights.deactivate();
}
