// The wind: the global wind the first global emitter publishes, the radial
// push falling to nothing at the radius, the warm-up of a tree entering the
// radius, repeatable gusts for one seed, trees that can take no force, and
// the emitter's direction, box, mount and debug sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/engine/engineFunctions.h"
#include "core/stream/bitStream.h"
#include "forest/forestFixture.h"
#include "forest/forestWind.h"
#include "forest/forestWindEmitter.h"
#include "forest/forestWindMgr.h"
#include "qnr/fx/particleEmitter.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"

namespace
{
// The trees the tests offer to the wind in place of a real forest. They are global because the
// subscribed delegate is a free function without a fixture to reach.
std::vector<TreePlacementInfo> gWindTrees;

void handOverWindTrees(const Point3F&, float, std::vector<TreePlacementInfo>* out)
{
    // Appends to what is already in the list and ignores the position and radius asked for. Trees
    // outside an emitter's radius therefore reach the manager too, which the tests at the radius
    // rely on.
    out->insert(out->end(), gWindTrees.begin(), gWindTrees.end());
}

std::uint32_t fixedWindSeed()
{
    return 4242;
}

using TreeSignal = ForestWindMgr::TreeCollectionSignal;

// Runs the wind manager without any Forest object: trees come from the global list through the
// collection signal, gusts from a fixed seed. The emitters a test makes are tracked so that they
// can be deleted afterwards.
class ForestWindTest : public test::ForestTypeTest
{
protected:
    ForestWindTest() : ForestTypeTest("forestWindTree") {}
    void SetUp() override
    {
        ForestTypeTest::SetUp();
        // In place before a test makes its first emitter, so no emitter's wind starts from a
        // changing seed.
        ForestWind::setSeedSource(&fixedWindSeed);
        ForestWindMgr::treeCollectionSignal().subscribe(TreeSignal::DelegateSig(&handOverWindTrees), 0.5f);
        mSavedGlobalWind = globalParticleWind;
    }
    void TearDown() override
    {
        // Deletes whatever is still listed. A test that has deleted an emitter itself must take it
        // out of mEmitters, or it would be deleted twice here.
        for (ForestWindEmitter* emitter : mEmitters)
            if (emitter)
                emitter->deleteObject();
        ForestWindMgr::treeCollectionSignal().removeDelegate(TreeSignal::DelegateSig(&handOverWindTrees));
        ForestWind::setSeedSource(nullptr);
        gWindTrees.clear();
        globalParticleWind = mSavedGlobalWind;
        ForestTypeTest::TearDown();
    }
    /// A registered client emitter at the position.
    ForestWindEmitter* emitter(bool radial, float strength, float radius,
                               const Point3F& at = Point3F(0, 0, 0), bool client = true)
    {
        auto* e = new ForestWindEmitter;
        // The ghost flag has to be set before addToSim, so that the emitter registers as a client
        // object. Tests of mounting pass false to get a server one.
        if (client)
            e->setNetFlags(e->getNetFlags() | NetObject::ClientGhost);
        e->radialEmitter = radial;
        e->strength = strength;
        e->radius = radius;
        MatrixF place(true);
        place.setPosition(at);
        e->setTransform(place);
        EXPECT_TRUE(e->addToSim());
        mEmitters.push_back(e);
        return e;
    }
    std::uint32_t tree(const Point3F& at, float scale = 1.0f, ForestItemData* type = nullptr)
    {
        const std::uint32_t key = ForestItem::takeNextKey();
        // Without a type of its own the tree gets the fixture's. The key is returned because it is
        // the only way to look up the tree's wind state later.
        gWindTrees.push_back(TreePlacementInfo{scale, at, key, type ? type : mType});
        return key;
    }
    void tick()
    {
        // The camera stands at the origin, so the distances in the tests are measured from there.
        const Point3F camera(0, 0, 0);
        mWind.processWind(&camera);
    }

    ForestWindMgr mWind;
    test::SceneManagers mScenes;
    std::vector<ForestWindEmitter*> mEmitters;
    Point3F mSavedGlobalWind;
};
} // namespace

TEST_F(ForestWindTest, TheFirstGlobalEmitterGivesTheGlobalWind)
{
    // A value no emitter here would produce, so that an untouched global wind can be told from one
    // set to zero.
    globalParticleWind = Point3F(7, 7, 7);
    mWind.processWind(nullptr);
    // No emitter: the tick does nothing at all.
    EXPECT_EQ(globalParticleWind, Point3F(7, 7, 7));

    // A radial emitter alone is enough for the tick to run, and as it gives no global wind, the
    // old value is replaced by zero.
    emitter(true, 2.0f, 10.0f);
    mWind.processWind(nullptr);
    EXPECT_EQ(globalParticleWind, Point3F(0, 0, 0));

    // A disabled global emitter still names the global wind but pushes no tree.
    ForestWindEmitter* global = emitter(false, 3.0f, 0.0f);
    global->windEnabled = false;
    // About 28 units out, well past the radial emitter's radius of 10. Any push on this tree could
    // only come from the disabled global one.
    const std::uint32_t key = tree(Point3F(20, 20, 0));
    tick();
    EXPECT_EQ(globalParticleWind, global->getWind()->getDirection() * 3.0f);
    EXPECT_NEAR(globalParticleWind.length(), 3.0f, 1e-5f);
    const TreeWindState* state = mWind.findTreeState(key);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->strength, 0.0f);
    EXPECT_EQ(state->displacement, Point2F(0, 0));
}

TEST_F(ForestWindTest, ARadialPushFallsToNothingAtTheRadius)
{
    emitter(true, 2.0f, 10.0f);
    struct Case
    {
        float x;
        // The push is strength x (1 - d² / r²). At 9.9 that leaves 2 x 0.0199, about 0.04, and at
        // 10 exactly nothing. Past the radius the formula would turn negative, but the tree must
        // not be pulled inwards.
        bool pushed;
    } cases[] = {{5.0f, true}, {9.9f, true}, {10.0f, false}, {11.0f, false}};
    std::vector<std::uint32_t> keys;
    for (const Case& c : cases)
        keys.push_back(tree(Point3F(c.x, 0, 0)));
    tick();
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        SCOPED_TRACE(cases[i].x);
        const TreeWindState* state = mWind.findTreeState(keys[i]);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->strength > 0.0f, cases[i].pushed);
        EXPECT_EQ(state->displacement.x > 0.0f, cases[i].pushed);
        // The trees stand on the x axis with the emitter at the origin, so the push has no
        // sideways part.
        EXPECT_FLOAT_EQ(state->displacement.y, 0.0f);
    }
}

TEST_F(ForestWindTest, ATreeEnteringTheRadiusHasTakenItsWarmUpSteps)
{
    emitter(true, 2.0f, 10.0f);
    const std::uint32_t key = tree(Point3F(5, 0, 0));
    tick();
    // The push there: 2 x (1 - 25 / 100), constant while the tree has not
    // bent sideways.
    float strength = 0.0f;
    // Each step adds the scaled push and then loses 2 percent: 0.04704 after the first step, about
    // 0.0931 after the second, closing in on 2.352. The order counts, since the loss also applies
    // to what was just added.
    for (std::uint32_t i = 0; i < ForestWindMgr::WarmUpSteps; ++i)
        strength = (1.5f * 0.032f + strength) * 0.98f;
    const TreeWindState* state = mWind.findTreeState(key);
    ASSERT_NE(state, nullptr);
    EXPECT_NEAR(state->strength, strength, 1e-4f);

    // Out of the set: gone one tick later.
    gWindTrees.clear();
    tick();
    EXPECT_EQ(mWind.findTreeState(key), nullptr);
}

TEST_F(ForestWindTest, OneSeedGivesTheSameSwayEveryTime)
{
    std::vector<TreeWindState> runs[2];
    for (std::vector<TreeWindState>& run : runs)
    {
        // A new emitter for each run starts its wind again from the fixed seed. The trees get new
        // keys in the second run, so equal results also show that the sway does not depend on the
        // key.
        ForestWindEmitter* global = emitter(false, 2.0f, 0.0f);
        global->gustFrequency = 0.0f;
        global->gustYawFrequency = 0.0f;
        gWindTrees.clear();
        const std::uint32_t a = tree(Point3F(3, 4, 0));
        const std::uint32_t b = tree(Point3F(-6, 2, 0), 2.0f);
        for (int i = 0; i < 20; ++i)
            tick();
        // Stores copies, because the manager's states may be gone once the trees are.
        run.push_back(*mWind.findTreeState(a));
        run.push_back(*mWind.findTreeState(b));
        global->deleteObject();
        // The emitter was just deleted by hand, so its pointer must not stay for TearDown.
        mEmitters.clear();
        gWindTrees.clear();
        tick();
    }
    for (std::size_t i = 0; i < runs[0].size(); ++i)
    {
        EXPECT_EQ(runs[0][i].strength, runs[1][i].strength);
        EXPECT_EQ(runs[0][i].displacement, runs[1][i].displacement);
        // Guards against an empty success: two runs in which nothing moved would be equal as well.
        EXPECT_GT(runs[0][i].strength, 0.0f);
    }
}

TEST_F(ForestWindTest, TreesThatCannotTakeAForceStayStillAndFinite)
{
    emitter(true, 2.0f, 10.0f, Point3F(1, 1, 1));
    emitter(false, 1.0f, 0.0f);
    test::BoxForestItemData* massless = test::registeredBoxType("forestWindMassless");
    ASSERT_NE(massless, nullptr);
    massless->mass = 0.0f;
    // Bending divides by mass times scale, which is 0 for the first two trees. The third has no
    // horizontal direction away from the radial emitter. The global one can still bend it, so only
    // its being finite is checked.
    const std::uint32_t keys[] = {
        tree(Point3F(4, 4, 0), 1.0f, massless),
        tree(Point3F(4, 4, 0), 0.0f),
        // The trunk stands through the radial emitter.
        tree(Point3F(1, 1, 0)),
    };
    // The first tick takes the warm-up path for new trees, the second updates states that already
    // exist, so both are covered.
    tick();
    tick();
    for (std::uint32_t key : keys)
    {
        const TreeWindState* state = mWind.findTreeState(key);
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(std::isfinite(state->strength));
        EXPECT_TRUE(std::isfinite(state->displacement.x) && std::isfinite(state->displacement.y));
    }
    EXPECT_EQ(mWind.findTreeState(keys[0])->displacement, Point2F(0, 0));
    EXPECT_EQ(mWind.findTreeState(keys[1])->displacement, Point2F(0, 0));
    massless->deleteObject();
}

TEST_F(ForestWindTest, AnEmittersDirectionFollowsItsRotation)
{
    ForestWindEmitter* e = emitter(false, 1.0f, 0.0f);
    EXPECT_EQ(e->getWindDirection(), Point3F(0, 1, 0));
    // A quarter turn about z.
    MatrixF turned(true);
    // The wind direction matches elements 4, 5 and 6 of the matrix: (0, 1, 0) when unturned and
    // (1, 0, 0) after this. The wind object follows setTransform at once, without a tick.
    turned[0] = 0.0f;
    turned[1] = -1.0f;
    turned[4] = 1.0f;
    turned[5] = 0.0f;
    e->setTransform(turned);
    EXPECT_NEAR(e->getWindDirection().x, 1.0f, 1e-6f);
    EXPECT_NEAR(e->getWindDirection().y, 0.0f, 1e-6f);
    EXPECT_EQ(e->getWind()->getDirection(), e->getWindDirection());
}

TEST_F(ForestWindTest, TheBoxIsTheRadiusOrTheWholeWorld)
{
    ForestWindEmitter* radial = emitter(true, 1.0f, 4.0f);
    // Has the same radius as the radial one, to show that a global emitter's box ignores it and
    // spans 10000 units each way.
    ForestWindEmitter* global = emitter(false, 1.0f, 4.0f);
    EXPECT_EQ(radial->getObjBox(), Box3F(-4, -4, -4, 4, 4, 4));
    EXPECT_EQ(global->getObjBox(), Box3F(-1e4f, -1e4f, -1e4f, 1e4f, 1e4f, 1e4f));
    // An unmounted emitter stays out of the scene while the editor is closed.
    EXPECT_FALSE(radial->isInScene());
}

TEST_F(ForestWindTest, DeletingTheMountDeletesTheEmitterAMillisecondLater)
{
    ForestWindEmitter* e = emitter(true, 1.0f, 3.0f, Point3F(0, 0, 0), false);
    // Becomes null when the emitter dies, while the raw pointer e would be left dangling. The
    // deletion is only scheduled when the mount goes, so the emitter is still alive until time
    // advances.
    SimObjectPtr<ForestWindEmitter> watched(e);
    {
        test::LogCapture log;
        EXPECT_FALSE(e->attachToObject(999999));
        EXPECT_TRUE(
            log.contains("ForestWindEmitter::attachToObject - failed to find object with ID: 999999"));
    }
    auto* mount = new SceneObject;
    ASSERT_TRUE(mount->addToSim());
    ASSERT_TRUE(e->attachToObject(mount->getId()));
    EXPECT_EQ(e->getAttachedObject(), mount);
    mount->deleteObject();
    ASSERT_FALSE(watched.isNull());
    Sim::advanceTime(1);
    EXPECT_TRUE(watched.isNull());
    // The emitter deleted itself together with its mount, so the list must not hand it to
    // TearDown.
    mEmitters.clear();
}

// The mount is reached from script by an unsigned object id, an omitted one
// counting as 0, which names no object.
TEST_F(ForestWindTest, AttachToObjectTakesAnUnsignedIdFromScript)
{
    const EngineFunctionInfo* info = EngineFunctionInfo::findFunction("fnForestWindEmitter_attachToObject");
    ASSERT_NE(info, nullptr);
    // Scripts get no result, whereas the C++ method returns a bool. From script a failed attach
    // shows in the log and in the unchanged mount.
    EXPECT_STREQ(info->getPrototypeString(), "virtual void attachToObject( U32 objectID )");

    ForestWindEmitter* e = emitter(true, 1.0f, 3.0f, Point3F(0, 0, 0), false);
    auto* mount = new SceneObject;
    ASSERT_TRUE(mount->addToSim());
    {
        test::LogCapture log;
        Con::evaluateText((std::to_string(e->getId()) + ".attachToObject();").c_str());
        EXPECT_TRUE(log.contains("ForestWindEmitter::attachToObject - failed to find object with ID: 0"));
    }
    EXPECT_EQ(e->getAttachedObject(), nullptr);
    Con::evaluateText(
        (std::to_string(e->getId()) + ".attachToObject(" + std::to_string(mount->getId()) + ");").c_str());
    EXPECT_EQ(e->getAttachedObject(), mount);
    mount->deleteObject();
    Sim::advanceTime(1);
    mEmitters.clear();
}

TEST_F(ForestWindTest, TheRadiusSphereIsDrawnInWholeUnits)
{
    ForestWindEmitter* e = emitter(true, 1.0f, 3.7f);
    // The smaller of the radius and the camera's distance, cut to a whole number: 3.7 gives 3
    // without a camera, a camera 2.5 away gives 2, and one 8 away is outside and leaves 3.
    EXPECT_EQ(e->getDebugSphereRadius(nullptr), 3.0f);
    const Point3F inside(2.5f, 0, 0);
    EXPECT_EQ(e->getDebugSphereRadius(&inside), 2.0f);
    const Point3F outside(8, 0, 0);
    EXPECT_EQ(e->getDebugSphereRadius(&outside), 3.0f);
}

TEST_F(ForestWindTest, TheGhostTakesTheSettingsAndItsDirectionFromTheRotation)
{
    ForestWindEmitter* server = emitter(true, 2.5f, 7.0f, Point3F(4, 5, 6), false);
    server->gustStrength = 0.75f;
    server->turbulenceFrequency = 5.0f;
    server->hasMount = true;
    server->windEnabled = false;
    MatrixF turned(true);
    turned[0] = 0.0f;
    turned[1] = -1.0f;
    turned[4] = 1.0f;
    turned[5] = 0.0f;
    // setTransform replaces the whole matrix, so the position has to be put in again or the
    // emitter would move to the origin.
    turned.setPosition(Point3F(4, 5, 6));
    server->setTransform(turned);

    std::uint8_t bytes[512] = {};
    {
        BitStream out(bytes, sizeof(bytes));
        (void)server->packUpdate(nullptr, 0xFFFFFFFFu, &out);
    }
    auto* ghost = new ForestWindEmitter;
    ghost->setNetFlags(ghost->getNetFlags() | NetObject::ClientGhost);
    {
        // A second stream over the same bytes, so reading begins at the front and not where
        // writing stopped.
        BitStream in(bytes, sizeof(bytes));
        ghost->unpackUpdate(nullptr, &in);
    }
    // Registered only after unpacking, so the box, the wind and the place in the scene are set up
    // from the received values.
    ASSERT_TRUE(ghost->addToSim());
    mEmitters.push_back(ghost);
    EXPECT_EQ(ghost->getPosition(), Point3F(4, 5, 6));
    EXPECT_FLOAT_EQ(ghost->strength, 2.5f);
    EXPECT_FLOAT_EQ(ghost->radius, 7.0f);
    EXPECT_TRUE(ghost->radialEmitter);
    EXPECT_FLOAT_EQ(ghost->gustStrength, 0.75f);
    EXPECT_FLOAT_EQ(ghost->turbulenceFrequency, 5.0f);
    EXPECT_TRUE(ghost->hasMount);
    EXPECT_FALSE(ghost->windEnabled);
    EXPECT_EQ(ghost->getObjBox(), Box3F(-7, -7, -7, 7, 7, 7));
    // The ghost has a wind object with the full strength of 2.5 although windEnabled arrived as
    // false. Disabled means that the wind pushes no tree, not that it is absent.
    ASSERT_NE(ghost->getWind(), nullptr);
    EXPECT_NEAR(ghost->getWindDirection().x, 1.0f, 1e-6f);
    EXPECT_NEAR(ghost->getWind()->getStrength(), 2.5f, 1e-6f);
    // Mounted emitters stay in the scene for the manager to move.
    EXPECT_TRUE(ghost->isInScene());
}
