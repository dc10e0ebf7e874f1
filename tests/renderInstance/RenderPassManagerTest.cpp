// The render pass: bin order, routing by type and order value, clearing,
// subscriptions and the pass's matrices and depth texture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderMeshMgr.h"
#include "renderInstance/renderObjectMgr.h"
#include "renderInstance/renderOcclusionMgr.h"
#include "support/logCapture.h"

namespace
{
using Log = std::vector<std::string>;

// Starts with a pass that has no bins; a test adds the ones it needs. Logging bins write "name
// key" as soon as an instance reaches them and "name render" when the pass renders them, so the
// log shows both routing order and render order.
class RenderPassTest : public ::testing::Test
{
protected:
    /// An instance of the type with primary key key, routed through the pass.
    void submit(const char* type, std::uint32_t key)
    {
        // An object instance serves for whatever type is asked, because routing looks at the type
        // and the logging bins at the primary key. The delegate stays unbound.
        DelegateRenderInst* inst = mWorld.pass->allocObjectInst();
        inst->setType(RenderInstType(type));
        inst->primaryKey = key;
        mWorld.pass->addInst(inst);
    }

    test::RenderBinWorld mWorld;
};
} // namespace

TEST_F(RenderPassTest, BinsRenderAscendingInRenderOrderEqualOrdersInOrderOfAddition)
{
    RenderPassManager* pass = mWorld.pass;
    // The numbers are the render order and then the process-add order. Render orders 0.5, 0.2 and
    // 0.5 put the object bin first, and the tie keeps the mesh bin ahead of the occlusion bin
    // because it was added earlier.
    auto* mesh = new RenderMeshMgr(RenderPassManager::RIT_Mesh, 0.5f, 1.0f);
    auto* object = new RenderObjectMgr(RenderPassManager::RIT_Object, 0.2f, 1.0f);
    auto* occlusion = new RenderOcclusionMgr(RenderPassManager::RIT_Occluder, 0.5f, 1.0f);
    pass->addManager(mesh);
    pass->addManager(object);
    pass->addManager(occlusion);
    ASSERT_EQ(pass->getManagerCount(), 3);
    EXPECT_EQ(pass->getManager(0), object);
    EXPECT_EQ(pass->getManager(1), mesh);
    EXPECT_EQ(pass->getManager(2), occlusion);
    // An index outside the list, on either side, yields null.
    EXPECT_EQ(pass->getManager(-1), nullptr);
    EXPECT_EQ(pass->getManager(3), nullptr);
    // addManager registered the bins.
    EXPECT_TRUE(mesh->isProperlyAdded());

    // A bin not in the pass: removing it changes nothing.
    RenderObjectMgr outside;
    pass->removeManager(&outside);
    // Null is accepted by both removal and addition and leaves the list as it is.
    pass->removeManager(nullptr);
    pass->addManager(nullptr);
    EXPECT_EQ(pass->getManagerCount(), 3);
    EXPECT_EQ(pass->getManager(1), mesh);
}

TEST_F(RenderPassTest, InstancesReachTheBinsOfTheirTypeInProcessAddOrder)
{
    RenderPassManager* pass = mWorld.pass;
    Log& log = mWorld.log;
    // The last number is the process-add order, the one before it the render order. With 0.3
    // against 0.1, "late" receives instances after "early" although it is added first; their
    // render orders are equal, so it still renders first.
    pass->addManager(new test::LoggingBin(log, "late", RenderPassManager::RIT_Mesh, 1.0f, 0.3f));
    pass->addManager(new test::LoggingBin(log, "early", RenderPassManager::RIT_Mesh, 1.0f, 0.1f));
    pass->addManager(new test::LoggingBin(log, "tieA", RenderPassManager::RIT_Object, 1.0f, 0.5f));
    pass->addManager(new test::LoggingBin(log, "tieB", RenderPassManager::RIT_Object, 1.0f, 0.5f));

    test::LogCapture console;
    submit("Mesh", 1);
    // Type names are compared without regard to case, so "mesh" reaches the same two bins as
    // "Mesh".
    submit("mesh", 2);
    submit("Object", 3);
    submit("Water", 4);
    EXPECT_EQ(log, (Log{"early 1", "late 1", "early 2", "late 2", "tieA 3", "tieB 3"}));
    // A type no bin takes is named once, however often it comes; a type
    // without a name of the pass's own by its hash.
    submit("Water", 5);
    submit("Snowflake", 6);
    submit("Snowflake", 7);
    // Four instances had no bin, two of each type, but one warning per type is expected.
    // "Snowflake" is not among the pass's own types, so its message has a hash instead of a name.
    ASSERT_EQ(console.lines().size(), 2u);
    EXPECT_EQ(console.lines()[0].level, ConsoleLogEntry::Warning);
    EXPECT_NE(console.lines()[0].text.find("has no bin for instances of type \"Water\"; they are not drawn"),
              std::string::npos)
        << console.lines()[0].text;
    EXPECT_NE(console.lines()[1].text.find("has no bin for instances of type 0x"), std::string::npos)
        << console.lines()[1].text;

    // Every bin is empty after rendering, those that drew nothing too.
    log.clear();
    pass->renderBins(nullptr);
    EXPECT_EQ(log, (Log{"late render", "early render", "tieA render", "tieB render"}));
    for (std::int32_t i = 0; i < pass->getManagerCount(); ++i)
        EXPECT_EQ(pass->getManager(i)->getElementCount(), 0u);
    EXPECT_EQ(pass->getFrameBlockCount(), 1u);
}

TEST_F(RenderPassTest, ReAddedBinsSubscribeOnceAndDeletedBinsLeaveEverySignal)
{
    RenderPassManager* pass = mWorld.pass;
    Log& log = mWorld.log;
    auto* bin = new test::LoggingBin(log, "bin", RenderPassManager::RIT_Mesh, 1.0f, 1.0f);
    // Added while the bin is outside the pass; the subscription for the second type follows when
    // the bin is added.
    bin->addExtraType(RenderPassManager::RIT_Decal);
    pass->addManager(bin);
    pass->removeManager(bin);
    // Adding a bin twice lists it once.
    pass->addManager(bin);
    pass->addManager(bin);
    EXPECT_EQ(pass->getManagerCount(), 1);
    submit("Mesh", 1);
    submit("Decal", 2);
    // After one removal and three additions, "bin" appears once per instance: no subscription was
    // left behind or doubled.
    EXPECT_EQ(log, (Log{"bin 1", "bin 2"}));

    log.clear();
    // Deleting the bin takes it out of the pass and out of the signals of both its types, without
    // a call to removeManager(). Later submissions and renders must not reach the deleted object.
    bin->deleteObject();
    EXPECT_EQ(pass->getManagerCount(), 0);
    submit("Mesh", 3);
    submit("Decal", 4);
    EXPECT_TRUE(log.empty());
    pass->renderBins(nullptr);
}

TEST_F(RenderPassTest, ExtraTypesIgnoreTheEmptyTheOwnAndRepeatedTypes)
{
    RenderPassManager* pass = mWorld.pass;
    Log& log = mWorld.log;
    auto* bin = new test::LoggingBin(log, "bin", RenderPassManager::RIT_Mesh, 1.0f, 1.0f);
    // The bin is in the pass before its extra types are given, so addExtraType() has to subscribe
    // it on the spot.
    pass->addManager(bin);
    bin->addExtraType(RenderInstType::Invalid);
    // The bin's own type in other letter case. Subscribing it again would deliver a mesh instance
    // twice, and the repeated "sky" below would do the same for sky instances.
    bin->addExtraType(RenderInstType("MESH"));
    bin->addExtraType(RenderPassManager::RIT_Sky);
    bin->addExtraType(RenderInstType("sky"));
    submit("Mesh", 1);
    submit("Sky", 2);
    submit("", 3);
    EXPECT_EQ(log, (Log{"bin 1", "bin 2"}));
    pass->renderBins(nullptr);
}

TEST_F(RenderPassTest, ChangedOrdersApplyOnlyWhenTheBinIsAddedAgain)
{
    RenderPassManager* pass = mWorld.pass;
    Log& log = mWorld.log;
    auto* first = new test::LoggingBin(log, "first", RenderPassManager::RIT_Mesh, 1.0f, 1.0f);
    auto* second = new test::LoggingBin(log, "second", RenderPassManager::RIT_Mesh, 2.0f, 2.0f);
    pass->addManager(first);
    pass->addManager(second);
    // The setters change the stored numbers alone. The pass placed the bin when it was added and
    // does not sort again, so both orders stay as they were until the bin is removed and added.
    second->setRenderOrder(0.0f);
    second->setProcessAddOrder(0.0f);
    submit("Mesh", 1);
    EXPECT_EQ(pass->getManager(0), first);
    EXPECT_EQ(log, (Log{"first 1", "second 1"}));

    log.clear();
    pass->removeManager(second);
    pass->addManager(second);
    submit("Mesh", 2);
    EXPECT_EQ(pass->getManager(0), second);
    EXPECT_EQ(log, (Log{"second 2", "first 2"}));
    pass->renderBins(nullptr);
}

TEST_F(RenderPassTest, TheBinSignalFramesEachBin)
{
    RenderPassManager* pass = mWorld.pass;
    Log& log = mWorld.log;
    pass->addManager(new test::LoggingBin(log, "a", RenderPassManager::RIT_Mesh, 1.0f, 1.0f));
    pass->addManager(new test::LoggingBin(log, "b", RenderPassManager::RIT_Mesh, 2.0f, 1.0f));
    // The callback is passed as a plain function pointer, which rules out a capturing lambda, so
    // it reaches the log through this static.
    static Log* sLog = nullptr;
    sLog = &log;
    auto onBin = [](RenderBinManager* bin, const SceneRenderState*, bool begin)
    {
        // The cast holds because this test adds logging bins alone. The bins are told apart by
        // their render order, 1 for "a" and 2 for "b".
        const std::string name = static_cast<test::LoggingBin*>(bin)->getRenderOrder() == 1.0f ? "a" : "b";
        sLog->push_back(std::string(begin ? "begin " : "end ") + name);
    };
    using Sig = RenderPassManager::RenderBinSignal::DelegateSig;
    RenderPassManager::binSignal().subscribe(Sig(+onBin));
    pass->renderBins(nullptr);
    // The signal is static and outlives the test, so the callback must be removed before the log
    // pointer is reset; otherwise a later render would call it with a null log. The unary plus
    // yields the same function pointer both times, which lets the removal find the entry.
    RenderPassManager::binSignal().removeDelegate(Sig(+onBin));
    sLog = nullptr;
    EXPECT_EQ(log, (Log{"begin a", "a render", "end a", "begin b", "b render", "end b"}));
    // The device's world stack is back where it was.
    EXPECT_EQ(mWorld.device.getWorldStackDepth(), 0);
}

TEST_F(RenderPassTest, TheFrameMemoryKeepsOneBlockBetweenFrames)
{
    RenderPassManager* pass = mWorld.pass;
    // The first frame outgrows one block; the block kept then holds a frame.
    for (int frame = 0; frame < 3; ++frame)
    {
        for (int i = 0; i < 2000; ++i)
            (void)pass->allocMeshInst();
        // True for the first frame alone. Rendering reduces the memory to one block, and that
        // block must hold 2000 instances by itself in the second and third frames.
        EXPECT_EQ(pass->getFrameBlockCount() > 1u, frame == 0) << frame;
        pass->renderBins(nullptr);
        EXPECT_EQ(pass->getFrameBlockCount(), 1u);
    }
    // Comes from memory that earlier frames have used, so the default values below show that an
    // instance is initialised anew rather than carrying old contents.
    GeometryRenderInst* inst = pass->allocMeshInst();
    EXPECT_EQ(inst->visibility, 1.0f);
    EXPECT_EQ(inst->matInst, nullptr);
    EXPECT_EQ(inst->typeHash, 0u);
    DelegateRenderInst* object = pass->allocObjectInst();
    EXPECT_FALSE(object->renderDelegate.isSet());
    pass->clearFrame();
}

TEST_F(RenderPassTest, SettingTheSameViewPointerRecomputesNothing)
{
    LazyMatrixSet& set = mWorld.pass->getMatrixSet();
    MatrixF view(true);
    view.setPosition(Point3F(1.0f, 0.0f, 0.0f));
    // The set remembers the address it was given and compares that, not the contents, to decide
    // whether its products are out of date. A caller that changes a matrix in place keeps getting
    // the old product.
    set.setWorldToCamera(view);
    EXPECT_EQ(set.get(LazyMatrixSet::WorldToScreen).getPosition().x, 1.0f);
    // Same pointer, new values: nothing is copied, the product stays.
    view.setPosition(Point3F(5.0f, 0.0f, 0.0f));
    set.setWorldToCamera(view);
    EXPECT_EQ(set.get(LazyMatrixSet::WorldToScreen).getPosition().x, 1.0f);
    // Another pointer with those values re-arms the products.
    const MatrixF copy = view;
    set.setWorldToCamera(copy);
    EXPECT_EQ(set.get(LazyMatrixSet::WorldToScreen).getPosition().x, 5.0f);

    // setMatrix makes the matrix the scene's view, whatever came before.
    MatrixF sceneView(true);
    sceneView.setPosition(Point3F(7.0f, 0.0f, 0.0f));
    mWorld.pass->setMatrix(RenderPassManager::View, sceneView);
    EXPECT_EQ(mWorld.pass->getMatrix(RenderPassManager::View)->getPosition().x, 7.0f);
    // Replaces the working view for a while, from 7 to 5. Restoring brings back the view given to
    // setMatrix(), not the one set just before.
    set.setWorldToCamera(copy);
    set.restoreSceneMatrices();
    EXPECT_EQ(mWorld.pass->getWorldToCamera().getPosition().x, 7.0f);
}

TEST_F(RenderPassTest, OffOpenGLTheDepthTextureIsTheDefaultMarkerUnlessOneWasSet)
{
    RenderPassManager* pass = mWorld.pass;
    EXPECT_EQ(pass->getDepthTargetTexture().getPointer(), GFXTextureTarget::defaultDepthStencilMarker());
    StrongRef<test::RecordingTexture> texture = new test::RecordingTexture();
    pass->setDepthTargetTexture(texture);
    // Setting the same texture twice must leave it in place.
    pass->setDepthTargetTexture(texture);
    EXPECT_EQ(pass->getDepthTargetTexture().getPointer(), texture.getPointer());
    // Null does not store an empty texture but returns the pass to the default marker.
    pass->setDepthTargetTexture(nullptr);
    EXPECT_EQ(pass->getDepthTargetTexture().getPointer(), GFXTextureTarget::defaultDepthStencilMarker());
}

TEST_F(RenderPassTest, MeshLikeInstancesNameTheirMaterialOthersNone)
{
    test::LoggingMatInstance material(mWorld.log, "m");
    GeometryRenderInst* inst = mWorld.mesh(&material);
    for (const RenderInstType* type :
         {&RenderPassManager::RIT_Mesh, &RenderPassManager::RIT_Decal, &RenderPassManager::RIT_Translucent})
    {
        // The same instance is relabelled in turn, so the type alone decides the answer while its
        // material pointer stays the same.
        inst->setType(*type);
        EXPECT_EQ(getRenderInstMaterial(inst), &material) << type->getName().c_str();
    }
    inst->setType(RenderPassManager::RIT_Object);
    // The instance still holds its material, but an object instance is not read as a mesh, so none
    // is reported.
    EXPECT_EQ(getRenderInstMaterial(inst), nullptr);
    EXPECT_EQ(getRenderInstMaterial(nullptr), nullptr);
    mWorld.pass->clearFrame();
}

TEST_F(RenderPassTest, ABinAddedToAnotherPassLeavesTheFirst)
{
    Log& log = mWorld.log;
    auto* bin = new test::LoggingBin(log, "bin", RenderPassManager::RIT_Mesh, 1.0f, 1.0f);
    mWorld.pass->addManager(bin);
    auto* other = new RenderPassManager;
    ASSERT_TRUE(other->addToSim());
    // Adding the bin here takes it out of the first pass without an explicit removal: the first
    // pass no longer lists it and no longer sends it instances.
    other->addManager(bin);
    EXPECT_EQ(mWorld.pass->getManagerCount(), 0);
    EXPECT_EQ(other->getManagerCount(), 1);
    EXPECT_EQ(bin->getRenderPass(), other);
    submit("Mesh", 1);
    EXPECT_TRUE(log.empty());
    // Deleting the pass deletes the bins it holds.
    SimObjectPtr<RenderBinManager> watch(bin);
    other->deleteObject();
    EXPECT_TRUE(watch.isNull());
}
