// The object bin and the forced-material bin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "materials/material.h"
#include "renderInstance/forcedMaterialMeshMgr.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderObjectMgr.h"

namespace
{
using Log = std::vector<std::string>;

/// Logs "draw key override" for each call.
struct DrawingObject
{
    void draw(DelegateRenderInst* inst, SceneRenderState*, BaseMatInstance* overrideMat)
    {
        // The suffix brings its own leading space, so a call without an override ends at the
        // second key: keys 5 and 3 log "draw 5 3", and with an override "draw 5 3 override".
        log->push_back("draw " + std::to_string(inst->primaryKey) + " " + std::to_string(inst->secondaryKey) +
                       (overrideMat ? " override" : ""));
    }
    Log* log;
};

// A delegate made from a plain function has no object that could carry the log, so the function
// finds it here. The fixture sets the pointer in its constructor and resets it in its destructor,
// which keeps it from pointing at a destroyed world between tests.
Log* gFunctionOnlyLog = nullptr;
void drawWithoutObject(void*, DelegateRenderInst* inst, SceneRenderState*, BaseMatInstance*)
{
    gFunctionOnlyLog->push_back("function " + std::to_string(inst->primaryKey));
}

// Submits delegate instances to an object bin and reads the order of the calls from the world's
// log.
class RenderObjectTest : public ::testing::Test
{
protected:
    RenderObjectTest()
    {
        mBin = new RenderObjectMgr();
        mWorld.pass->addManager(mBin);
        gFunctionOnlyLog = &mWorld.log;
    }
    ~RenderObjectTest() override { gFunctionOnlyLog = nullptr; }

    // Takes the instance from the pass, fills in both sort keys and the delegate, and queues it.
    // The type must be set before addInst, because the pass picks the receiving bin by it.
    void submit(std::uint32_t key, std::uint32_t key2, const RenderDelegate& draw)
    {
        DelegateRenderInst* inst = mWorld.pass->allocObjectInst();
        inst->setType(RenderPassManager::RIT_Object);
        inst->primaryKey = key;
        inst->secondaryKey = key2;
        inst->renderDelegate = draw;
        mWorld.pass->addInst(inst);
    }

    test::RenderBinWorld mWorld;
    RenderObjectMgr* mBin = nullptr;
    // Takes the address of the log inside mWorld, so it has to stay declared after mWorld.
    DrawingObject mObject{&mWorld.log};
};

/// A material whose instances log into the world's log as "forced".
class LoggingMaterial : public Material
{
public:
    // Keeps a reference, so the log must outlive the material and the instances it creates.
    explicit LoggingMaterial(Log& log) : mLog(log) {}
    BaseMatInstance* createMatInstance() override { return new test::LoggingMatInstance(mLog, "forced"); }

private:
    Log& mLog;
};
} // namespace

TEST_F(RenderObjectTest, DelegatesAreCalledByKeyDescendingThenSecondKeyAscending)
{
    const RenderDelegate draw = RenderDelegate::fromMethod<&DrawingObject::draw>(&mObject);
    submit(5, 0, draw);
    submit(100, 0, draw);
    submit(0, 0, draw);
    submit(5, 9, draw);
    submit(5, 3, draw);
    // Unbound, and an object without a function: skipped.
    submit(50, 0, RenderDelegate());
    // What counts is the function, not the object: this delegate has an object but nothing to call
    // and is skipped, while the next one has a null object and a function and is called.
    submit(60, 0, RenderDelegate(&mObject, nullptr));
    submit(7, 0, RenderDelegate(nullptr, &drawWithoutObject));
    mWorld.pass->renderBins(nullptr);
    // Key 100 comes first, 60 and 50 are passed over, then 7. The three instances with key 5 were
    // queued with second keys 0, 9, 3 and come out as 0, 3, 9, and key 0 is last.
    EXPECT_EQ(mWorld.log, (Log{"draw 100 0", "function 7", "draw 5 0", "draw 5 3", "draw 5 9", "draw 0 0"}));
}

TEST_F(RenderObjectTest, EveryDelegateGetsTheOverrideMaterialUntilItIsCleared)
{
    test::LoggingMatInstance material(mWorld.log, "m");
    const RenderDelegate draw = RenderDelegate::fromMethod<&DrawingObject::draw>(&mObject);
    mBin->setOverrideMaterial(&material);
    submit(2, 0, draw);
    submit(1, 0, draw);
    mWorld.pass->renderBins(nullptr);
    // The first render has emptied the bin, so the instance queued next is the sole one drawn
    // without the override.
    mBin->setOverrideMaterial(nullptr);
    submit(1, 0, draw);
    mWorld.pass->renderBins(nullptr);
    EXPECT_EQ(mWorld.log, (Log{"draw 2 0 override", "draw 1 0 override", "draw 1 0"}));

    // An empty bin calls nothing.
    mWorld.log.clear();
    mWorld.pass->renderBins(nullptr);
    EXPECT_TRUE(mWorld.log.empty());
}

// Pairs the forced-material bin with a registered material whose instances write "forced" into the
// log, so a test can tell them from an instance's own material.
class ForcedMaterialTest : public ::testing::Test
{
protected:
    ForcedMaterialTest()
    {
        mBin = new ForcedMaterialMeshMgr();
        mWorld.pass->addManager(mBin);
        mMaterial = new LoggingMaterial(mWorld.log);
        // The name is what the material field is given in the tests below, so it must match the
        // string used there.
        mMaterial->assignName("ForcedBinTestMaterial");
        (void)mMaterial->addToSim();
    }
    // Runs before the members are destroyed, so the log the material refers to still exists while
    // the material is deleted.
    ~ForcedMaterialTest() override { mMaterial->deleteObject(); }

    std::size_t render() { return mWorld.renderPass(); }

    test::RenderBinWorld mWorld;
    ForcedMaterialMeshMgr* mBin = nullptr;
    LoggingMaterial* mMaterial = nullptr;
};

TEST_F(ForcedMaterialTest, WithoutAMaterialTheBinTakesInstancesButDrawsNothing)
{
    test::LoggingMatInstance own(mWorld.log, "own");
    mWorld.pass->addInst(mWorld.mesh(&own));
    // The instance is accepted at submission even though no material is set; the lack of one shows
    // at render time, where nothing is drawn and the instance's own material is not used instead.
    EXPECT_EQ(mBin->getElementCount(), 1u);
    EXPECT_EQ(render(), 0u);
    EXPECT_TRUE(mWorld.log.empty());
    EXPECT_STREQ(mBin->getDataField(StringTable::get().insert("material"), nullptr), "0");
}

TEST_F(ForcedMaterialTest, TheMaterialFieldSetsReadsBackAndClears)
{
    const InternedString field = StringTable::get().insert("material");
    mBin->setDataField(field, nullptr, "ForcedBinTestMaterial");
    EXPECT_EQ(mBin->getMaterial(), mMaterial);
    // The field was written as a name but reads back as the object's id. Writing that id back, as
    // done further down, selects the same material, so a value that was read can be stored again.
    EXPECT_STREQ(mBin->getDataField(field, nullptr), mMaterial->getIdString());
    // A name that finds no material drops the one set before rather than keeping it, and the field
    // then reads "0".
    mBin->setDataField(field, nullptr, "NoSuchForcedBinMaterial");
    EXPECT_EQ(mBin->getMaterial(), nullptr);
    EXPECT_STREQ(mBin->getDataField(field, nullptr), "0");
    mBin->setDataField(field, nullptr, mMaterial->getIdString());
    EXPECT_EQ(mBin->getMaterial(), mMaterial);
    mBin->setDataField(field, nullptr, "");
    EXPECT_STREQ(mBin->getDataField(field, nullptr), "0");
}

TEST_F(ForcedMaterialTest, EveryMeshDrawsWithTheForcedMaterialEmptyOrMissingDrawCallsSkipped)
{
    mBin->setMaterial(mMaterial);
    test::LoggingMatInstance own(mWorld.log, "own");
    mWorld.pass->addInst(mWorld.mesh(&own, 1.0f));
    // A record of no primitives is skipped.
    GeometryRenderInst* empty = mWorld.mesh(&own, 2.0f);
    empty->prim = mWorld.pass->allocInst<GFXPrimitiveRecord>();
    mWorld.pass->addInst(empty);
    // An index beyond its buffer's list is skipped.
    GeometryRenderInst* beyond = mWorld.mesh(&own, 3.0f);
    beyond->prim = nullptr;
    beyond->primBuffIndex = 9;
    mWorld.pass->addInst(beyond);
    mWorld.pass->addInst(mWorld.mesh(&own, 4.0f));
    GeometryRenderInst* translucent = mWorld.mesh(&own, 5.0f);
    translucent->isTranslucent = true;
    // The translucent instance is left out as in the mesh bin, so of the five submitted only the
    // first and the fourth reach a draw.
    mWorld.pass->addInst(translucent);

    EXPECT_EQ(render(), 2u);
    // Both draws share one "forced pass": the skipped instances between them do not force a new
    // one. "own" is absent from the log, so the instances' materials play no part.
    EXPECT_EQ(mWorld.log, (Log{"forced pass", "forced transforms 1", "forced buffers", "forced transforms 4",
                               "forced buffers"}));
    ASSERT_EQ(mWorld.device.draws.size(), 2u);
    EXPECT_EQ(mWorld.device.draws[0].primitiveCount, 2u);
    // The instance built for the draw outlives the render. Setting the material drops it even when
    // the pointer is the same, as checked next.
    EXPECT_NE(mBin->getForcedInstance(), nullptr);

    // Writing the material again builds a new instance at the next draw.
    mBin->setMaterial(mMaterial);
    EXPECT_EQ(mBin->getForcedInstance(), nullptr);
}
