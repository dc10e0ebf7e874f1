// The 3D sound world with a test listener walking through box spaces: which
// spaces come into scope, the order of the ambient chain and the ambience
// stack, the exact shape test, re-evaluation, the listener record and the
// links the world keeps.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/module.h"
#include "qnr/level/portal.h"
#include "qnr/sound/sfx3DWorld.h"
#include "qnr/shapes/shapeBase.h"
#include "scene/sceneObject.h"
#include "sfx/sfxAmbience.h"
#include "sfx/sfxAmbientManager.h"
#include "sfx/sfxSystem.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// A client-side space with an ambience; its exact shape may refuse points.
class TestSpace : public SceneObject
{
public:
    TestSpace(const Box3F& box, SFXAmbience* ambienceOf) : ambience(ambienceOf)
    {
        // The ghost flag and the static type are both needed: the acceptance table further down
        // shows the world refusing a space that lacks either, even when it has an ambience.
        mNetFlags |= ClientGhost;
        setTypeMask(StaticObjectType);
        setObjBox(box);
    }
    SFXAmbience* getAmbience() const override { return ambience; }
    // The box stays a necessary condition. With shapeContains false every point is refused while
    // the object box is unchanged, so a test can hold a space in the ambient chain and still keep
    // its ambience off the stack.
    bool isPointInside(const Point3F& point) const override
    {
        return shapeContains && SceneObject::isPointInside(point);
    }

    void setFlag(std::uint32_t flag) { setSceneFlag(flag, true); }

    // Not owned. Nothing here tells the world about a new value, so a test that swaps the pointer
    // on a tracked space must call reevaluateObject() afterwards.
    SFXAmbience* ambience;
    bool shapeContains = true;
};

class TestListener : public SceneObject
{
public:
    explicit TestListener(const Point3F& at)
    {
        mNetFlags |= ClientGhost;
        setObjBox(Box3F(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f));
        moveTo(at);
    }
    // Moving through setTransform() is what the world reacts to: scope counts, the ambient chain
    // and the listener record are all checked right after a move, without update(). Only the
    // pushing of ambiences waits for update().
    void moveTo(const Point3F& at)
    {
        MatrixF transform(true);
        transform.setPosition(at);
        setTransform(transform);
    }
    // Moving does not derive a velocity. A test has to set the field before moveTo(), since the
    // move is when the listener record picks it up.
    Point3F getVelocity() const override { return velocity; }
    Point3F velocity{0.0f, 0.0f, 0.0f};
};

/// Counts the scope changes the tracker reports.
class CountingWorld : public SFX3DWorld
{
public:
    // The call is passed on so the base world still does its own handling; the count is only added
    // on top.
    void onScopeIn(SFX3DObject* object) override
    {
        ++scopeIns;
        SFX3DWorld::onScopeIn(object);
    }
    void onScopeOut(SFX3DObject* object) override
    {
        ++scopeOuts;
        SFX3DWorld::onScopeOut(object);
    }
    int scopeIns = 0;
    int scopeOuts = 0;
};

Box3F cube(float from, float to)
{
    return Box3F(from, from, from, to, to, to);
}

class SFX3DWorldTest : public ::testing::Test
{
protected:
    // The sound system has to exist before the world, which works on its listener and ambient
    // stack.
    SFX3DWorldTest()
    {
        SFXSystem::init();
        mWorld = std::make_unique<CountingWorld>();
    }
    ~SFX3DWorldTest() override
    {
        // Members are destroyed only after this body, so without the explicit reset the world
        // would outlive the sound system. Objects local to a test body are already gone by now.
        mWorld.reset();
        SFXSystem::destroy();
    }

    static SFXAmbientManager& stack() { return *SFXSystem::getSingleton()->getAmbientManager(); }
    /// The ambiences on the stack above the global one, bottom first.
    static std::vector<SFXAmbience*> stacked()
    {
        // Starting at index 1 skips the global entry and also yields an empty result for an empty
        // stack.
        std::vector<SFXAmbience*> result;
        for (std::uint32_t i = 1; i < stack().getStack().size(); ++i)
            result.push_back(stack().getStack()[i]->getAmbience());
        return result;
    }

    test::SimKernel mKernel;
    std::unique_ptr<CountingWorld> mWorld;
    // Fixture members outlive the local spaces of a test body, so a space's ambience pointer stays
    // valid for the whole test.
    SFXAmbience mOutside, mInside, mOther;
};

// The listener sits at x = 0, exactly on the low x face of both boxes. Adding a space while a
// listener is set counts the touching face as inside; setting the listener after the space was
// added does not.
TEST_F(SFX3DWorldTest, AFaceCountsWhenRegisteredButNotForTheReferenceWalk)
{
    TestListener listener(Point3F(0, 0, 0));
    mWorld->setListener(&listener);
    TestSpace onFace(Box3F(0, -1, -1, 2, 1, 1), &mInside);
    mWorld->addObject(&onFace);
    EXPECT_EQ(mWorld->getAmbientChain().size(), 1u);

    CountingWorld later;
    TestSpace walked(Box3F(0, -1, -1, 2, 1, 1), &mOther);
    later.addObject(&walked);
    later.setListener(&listener);
    EXPECT_TRUE(later.getAmbientChain().empty());
    listener.moveTo(Point3F(0.5f, 0, 0));
    EXPECT_EQ(later.getAmbientChain().size(), 1u);
    // One scope-in in total proves that setListener() reported none for the touching face and that
    // the move to x = 0.5 reported the entry.
    EXPECT_EQ(later.scopeIns, 1);
    later.removeObject(&walked);
    later.setListener(nullptr);
    mWorld->removeObject(&onFace);
}

// Going from (-5, -5, -5) to (1, 1, 1) crosses the low faces of all three axes in one move. It
// must be reported as one entry, not as one per axis.
TEST_F(SFX3DWorldTest, ADiagonalCornerEntryScopesInOnce)
{
    TestSpace space(cube(0, 2), &mInside);
    mWorld->addObject(&space);
    TestListener listener(Point3F(-5, -5, -5));
    mWorld->setListener(&listener);
    EXPECT_EQ(mWorld->scopeIns, 0);
    listener.moveTo(Point3F(1, 1, 1));
    EXPECT_EQ(mWorld->scopeIns, 1);
    EXPECT_EQ(mWorld->getAmbientChain().size(), 1u);
    // The first update pushes the ambience; the second shows that a space which stays in scope is
    // not pushed again.
    mWorld->update();
    mWorld->update();
    EXPECT_EQ(stacked(), std::vector<SFXAmbience*>{&mInside});

    // Out through the opposite corner, also in one move.
    listener.moveTo(Point3F(9, 9, 9));
    EXPECT_EQ(mWorld->scopeOuts, 1);
    EXPECT_TRUE(mWorld->getAmbientChain().empty());
    // No update() comes before this check: leaving scope takes the ambience off the stack at once,
    // while entering waits for the next update.
    EXPECT_TRUE(stacked().empty());
    mWorld->setListener(nullptr);
}

// The inner space is registered first, so registration order alone would put mInside at the
// bottom. The expected stack has the larger space (side 20) below the smaller one (side 2).
TEST_F(SFX3DWorldTest, NestedSpacesStackInsideAboveOutside)
{
    TestSpace inner(cube(-1, 1), &mInside);
    TestSpace outer(cube(-10, 10), &mOutside);
    mWorld->addObject(&inner);
    mWorld->addObject(&outer);
    TestListener listener(Point3F(-20, 0, 0));
    mWorld->setListener(&listener);

    listener.moveTo(Point3F(-5, 0, 0));
    mWorld->update();
    EXPECT_EQ(stacked(), std::vector<SFXAmbience*>{&mOutside});
    listener.moveTo(Point3F(0, 0, 0));
    mWorld->update();
    EXPECT_EQ(stacked(), (std::vector<SFXAmbience*>{&mOutside, &mInside}));
    // Leaving the inner space on its far side removes only its own entry; the outer ambience
    // remains.
    listener.moveTo(Point3F(5, 0, 0));
    mWorld->update();
    EXPECT_EQ(stacked(), std::vector<SFXAmbience*>{&mOutside});

    // Clearing the listener takes every space out of scope and off the stack.
    listener.moveTo(Point3F(0, 0, 0));
    mWorld->update();
    mWorld->setListener(nullptr);
    EXPECT_TRUE(mWorld->getAmbientChain().empty());
    EXPECT_TRUE(stacked().empty());
    EXPECT_EQ(mWorld->getListener(), nullptr);
}

TEST_F(SFX3DWorldTest, EqualSizesKeepTheirArrivalOrder)
{
    TestSpace first(Box3F(0, 0, 0, 4, 4, 4), &mInside);
    TestSpace second(Box3F(2, 0, 0, 6, 4, 4), &mOther);
    mWorld->addObject(&first);
    mWorld->addObject(&second);
    TestListener listener(Point3F(-1, 1, 1));
    mWorld->setListener(&listener);
    // Both boxes have side 4 and overlap for x from 2 to 4. At x = 1 only the first contains the
    // listener, at x = 3 both do. No update runs in between, so the order must come from the moves
    // and not from the pushes.
    listener.moveTo(Point3F(1, 1, 1));
    listener.moveTo(Point3F(3, 1, 1));
    mWorld->update();
    EXPECT_EQ(stacked(), (std::vector<SFXAmbience*>{&mInside, &mOther}));
    mWorld->setListener(nullptr);
}

TEST_F(SFX3DWorldTest, TheExactShapeDecidesMembership)
{
    TestSpace space(cube(-2, 2), &mInside);
    space.shapeContains = false;
    mWorld->addObject(&space);
    TestListener listener(Point3F(5, 5, 5));
    mWorld->setListener(&listener);
    listener.moveTo(Point3F(0, 0, 0));
    mWorld->update();
    // The chain is built from the boxes alone, so the space is in it although its shape refuses
    // the point. The exact test is applied when update() builds the stack.
    EXPECT_EQ(mWorld->getAmbientChain().size(), 1u);
    EXPECT_TRUE(stacked().empty());
    // The listener stands still from here on, so each update() has to ask the shape again instead
    // of relying on a scope change.
    space.shapeContains = true;
    mWorld->update();
    EXPECT_EQ(stacked(), std::vector<SFXAmbience*>{&mInside});
    space.shapeContains = false;
    mWorld->update();
    EXPECT_TRUE(stacked().empty());
    mWorld->setListener(nullptr);
}

TEST_F(SFX3DWorldTest, ReevaluationReplacesTheAmbienceInPlaceOrTracksAndDrops)
{
    TestSpace space(cube(-2, 2), nullptr);
    mWorld->addObject(&space); // without an ambience: not tracked
    EXPECT_EQ(mWorld->findTrackingLink(&space), nullptr);
    // The listener is already inside the box before the space is tracked, so the later
    // reevaluation must bring it into scope without any movement.
    TestListener listener(Point3F(0, 0, 0));
    mWorld->setListener(&listener);

    space.ambience = &mInside;
    mWorld->reevaluateObject(&space);
    ASSERT_NE(mWorld->findTrackingLink(&space), nullptr);
    mWorld->update();
    ASSERT_EQ(stacked(), std::vector<SFXAmbience*>{&mInside});
    // The entry is remembered to compare identities after the swap. Updating the stack first
    // settles the fresh push, so the dirty bit read below can be put down to the replacement.
    SFXAmbienceStackEntry* entry = stack().getStack()[1];
    stack().update();

    space.ambience = &mOther;
    mWorld->reevaluateObject(&space);
    // The same entry object shows the ambience was exchanged in place. A pop and push would risk
    // losing its position among other entries.
    EXPECT_EQ(stack().getStack()[1], entry);
    EXPECT_EQ(entry->getAmbience(), &mOther);
    EXPECT_EQ(entry->dirty, 1u);

    space.ambience = nullptr;
    mWorld->reevaluateObject(&space);
    EXPECT_EQ(mWorld->findTrackingLink(&space), nullptr);
    EXPECT_TRUE(stacked().empty());
    mWorld->setListener(nullptr);
}

TEST_F(SFX3DWorldTest, LinksAreUniqueAndAcceptanceFollowsSideTypeAndKind)
{
    TestSpace space(cube(-2, 2), &mInside);
    mWorld->addObject(&space);
    // Adding the same object twice must leave one link; a second would make the space count twice.
    mWorld->addObject(&space);
    int links = 0;
    for (SceneObjectLink* link = space.getTrackerLinks(); link; link = link->getNextLink())
        ++links;
    EXPECT_EQ(links, 1);

    // Each refused row differs in one respect that matters: the server side, a type that is not
    // tracked, or a missing ambience. The water row is accepted without an ambience, with a scene
    // flag set.
    struct Case
    {
        bool client;
        std::uint32_t type;
        bool ambience;
        std::uint32_t sceneFlags;
        bool accepted;
    } cases[] = {
        {true, StaticObjectType, true, 0, true},   {false, StaticObjectType, true, 0, false},
        {true, PlayerObjectType, true, 0, false},  {true, WaterObjectType, false, 0x20, true},
        {true, StaticObjectType, false, 0, false},
    };
    for (const Case& c : cases)
    {
        TestSpace probe(cube(0, 1), c.ambience ? &mOther : nullptr);
        // The TestSpace constructor always sets the ghost flag, so the server row has to take it
        // away again.
        if (!c.client)
            probe.setNetFlags(probe.getNetFlags() & ~NetObject::ClientGhost);
        probe.setTypeMask(c.type);
        if (c.sceneFlags)
            probe.setFlag(c.sceneFlags);
        EXPECT_EQ(mWorld->acceptsObject(&probe), c.accepted) << c.type;
    }
    // A portal is tracked without an ambience; a plain zone is not.
    Portal portal;
    Zone zone;
    // Both probes get the same flags and type and neither is given an ambience, so only their
    // class can explain the different answers.
    for (SceneObject* probe : {static_cast<SceneObject*>(&portal), static_cast<SceneObject*>(&zone)})
    {
        probe->setNetFlags(probe->getNetFlags() | NetObject::ClientGhost);
        probe->setTypeMask(StaticObjectType);
    }
    EXPECT_TRUE(mWorld->acceptsObject(&portal));
    EXPECT_FALSE(mWorld->acceptsObject(&zone));

    // Removed from the scene: out of the chain and off the stack.
    TestListener listener(Point3F(0, 0, 0));
    mWorld->setListener(&listener);
    mWorld->update();
    EXPECT_EQ(stacked().size(), 1u);
    mWorld->removeObject(&space);
    EXPECT_TRUE(stacked().empty());
    EXPECT_EQ(space.getTrackerLinks(), nullptr);
    // Removing the listener object itself also clears the world's listener, so no
    // setListener(nullptr) is needed here.
    mWorld->removeObject(&listener);
    EXPECT_EQ(mWorld->getListener(), nullptr);
}

TEST_F(SFX3DWorldTest, ListenerZeroFollowsTheObject)
{
    TestListener listener(Point3F(1, 2, 3));
    mWorld->setListener(&listener);
    listener.velocity = Point3F(0, 4, 0);
    listener.moveTo(Point3F(7, 8, 9));
    const MatrixF& ear = SFXSystem::getSingleton()->getListenerTransform();
    EXPECT_EQ(ear.getPosition(), Point3F(7, 8, 9));
    EXPECT_EQ(SFXSystem::getSingleton()->getListeners()[0].velocity, Point3F(0, 4, 0));

    // A new listener object replaces the old; the old one no longer moves it.
    TestListener other(Point3F(-1, -1, -1));
    mWorld->setListener(&other);
    EXPECT_EQ(mWorld->getListener(), &other);
    listener.moveTo(Point3F(0, 0, 0));
    // The record still holds the old position, neither (0, 0, 0) nor (-1, -1, -1): setting a
    // listener does not write its position, only a later move of the current listener does.
    EXPECT_EQ(SFXSystem::getSingleton()->getListenerTransform().getPosition(), Point3F(7, 8, 9));
    mWorld->setListener(nullptr);
}

TEST_F(SFX3DWorldTest, NonFiniteBoxesNeitherCrashNorHang)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Comparisons with NaN are false, so a sorted order or a walk that relies on them could break
    // or never end. Infinite bounds are mixed in on other sides of the same box.
    TestSpace odd(Box3F(nan, -inf, 0, inf, nan, 1), &mInside);
    TestSpace plain(cube(-1, 1), &mOther);
    mWorld->addObject(&odd);
    mWorld->addObject(&plain);
    TestListener listener(Point3F(0, 0, 0));
    mWorld->setListener(&listener);
    listener.moveTo(Point3F(nan, inf, -inf));
    listener.moveTo(Point3F(0, 0, 0.5f));
    mWorld->update();
    // Only a non-empty stack is required after the return to a finite point inside the plain cube;
    // whether the odd box counts as entered is left open.
    EXPECT_FALSE(stacked().empty());
    mWorld->setListener(nullptr);
    mWorld->removeObject(&odd);
}
} // namespace

namespace
{
TEST(SFX3DWorldModule, NoSFXWorldBuildsNone)
{
    test::SimKernel kernel;
    Module* module = EngineModuleManager::findModule("SFX3D");
    ASSERT_NE(module, nullptr);
    for (const bool noWorld : {true, false})
    {
        // The variable must be set before initialize(), which decides there whether to build the
        // world. The shutdown in each pass gives the next one a null pointer to start from.
        Con::setVariableBool("$SFX::noSFXWorld", noWorld);
        module->initialize();
        EXPECT_EQ(gSFX3DWorld == nullptr, noWorld);
        module->shutdown();
        EXPECT_EQ(gSFX3DWorld, nullptr);
    }
    Con::setVariableBool("$SFX::noSFXWorld", false);
}
} // namespace

namespace
{
/// The sample shape with node 0 named "ear" and node 1 "eye".
std::string earShapeBytes()
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    shape->names[1] = "eye";
    shape->names[0] = "ear";
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    // Building the string from iterators keeps zero bytes, which a conversion from a C string
    // would cut off at.
    return std::string(bytes.begin(), bytes.end());
}

TEST(SFX3DWorldEar, AShapeHearsAtItsEarNode)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    SFXSystem::init();
    test::MountedFolder folder("sfxworldear");
    folder.write("ear.dts", earShapeBytes());
    auto* data = new ShapeBaseData();
    data->shapeName = StringTable::get().insert(folder.path("ear.dts").c_str());
    ASSERT_TRUE(data->addToSim(60));
    String error;
    ASSERT_TRUE(data->preload(true, error)) << error.c_str();
    // If both names resolved to one node, the position check at the end could not tell hearing at
    // the ear from hearing at the eye.
    ASSERT_NE(data->earNode, data->eyeNode);
    auto* shape = new ShapeBase();
    ASSERT_TRUE(shape->setDataBlock(data));
    ASSERT_TRUE(shape->addToSim());
    ASSERT_NE(shape->getShapeInstance(), nullptr);
    {
        // The inner scope ends the world before the shape is deleted and the sound system
        // destroyed.
        SFX3DWorld world;
        world.setListener(shape);
        auto& nodes = shape->getShapeInstance()->getNodeTransforms();
        ASSERT_GT(nodes.size(), static_cast<std::size_t>(data->earNode));
        // setPosition() changes only the translation, so the node is reset first to drop any
        // rotation from the loaded pose.
        nodes[data->earNode].identity();
        nodes[data->earNode].setPosition(Point3F(0, 0, 1.5f)); // the ear above the origin
        MatrixF placed(true);
        placed.setPosition(Point3F(10, 20, 30));
        // The node must be in place before this move, because the move writes the listener record:
        // (10, 20, 30) plus the ear offset (0, 0, 1.5) gives (10, 20, 31.5).
        shape->setTransform(placed);
        EXPECT_EQ(SFXSystem::getSingleton()->getListenerTransform().getPosition(), Point3F(10, 20, 31.5f));
        world.setListener(nullptr);
    }
    shape->deleteObject();
    SFXSystem::destroy();
}
} // namespace
