// Triggers on a local server: objects that offer themselves every tick,
// entering and leaving, the tick clock, the deferred enter command, the side
// rule, deletion while inside, the default box, the ray test and the ghost
// update of the commands and the datablock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "collision/abstractPolyList.h"
#include "collision/rayHitInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/level/trigger.h"
#include "qnr/level/triggerPolyhedron.h"
#include "qv/gameSystems.h"
#include "scene/sceneContainer.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"
#include "support/testPhysics.h"
#include "support/tsCollisionFixture.h"

namespace
{
/// A unit that offers itself to every trigger its box overlaps, as the
/// game's units do each tick; its collision polygons are its box.
class OfferingUnit : public GameBase
{
public:
    // Half a unit wide on each axis: a unit at x = 1.5 covers 1.25 to 1.75.
    OfferingUnit() { setObjBox(Box3F(-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f)); }

    bool addToPolyList(std::int32_t, AbstractPolyList* list, const Box3F&, const Sphere3F&) override
    {
        // The box is in object space, so the transform and scale must be set on the list before
        // addBox.
        list->setTransform(&getTransform(), getScale());
        list->setCurrentObject(this);
        list->addBox(getObjBox());
        return true;
    }

    // Triggers are collected first and offered to afterwards, so script raised by an enter does
    // not run in the middle of the container search. The search goes by world boxes only; the
    // trigger makes the final decision. The cast relies on TriggerObjectType being carried by
    // Trigger objects alone.
    void offer()
    {
        std::vector<SceneObject*> found;
        gServerContainer.findObjects(getWorldBox(), TriggerObjectType, &test::collectSceneObject, &found);
        for (SceneObject* object : found)
            static_cast<Trigger*>(object)->potentialEnterObject(this);
    }

    // Starts from an identity matrix, so any earlier rotation is dropped.
    void moveTo(const Point3F& position)
    {
        MatrixF transform(true);
        transform.setPosition(position);
        setTransform(transform);
    }
};

// Sets the protected net flag that marks a client ghost, so client behaviour can be tested without
// a connection. Call it before the copy is added or unpacked.
class CopyTrigger : public Trigger
{
public:
    void makeClientCopy() { mNetFlags |= ClientGhost; }
};

// Script callbacks and commands append to $tt::log, so one string comparison checks which of them
// ran, how often and in what order.
class TriggerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        // The callbacks below are defined in the namespace of this name, so each test has its own
        // set.
        mDataName = "TTData_" + test;
        mData = new TriggerData();
        mData->assignName(mDataName.c_str());
        ASSERT_TRUE(mData->addToSim());
        Con::setVariableText("$tt::log", "");
        // With gameplay running, enter commands execute at once; the deferral test sets this to 0.
        Con::setVariableText("Qel::GameRunning", "1");
        // Gameplay starts here without a save folder to write to.
        Con::setVariableText("Qel::NoAutoSave", "1");
        // For the first name this defines a function that appends "onEnterTrigger <id>;" to the
        // log, where <id> is the object's id.
        for (const char* callback : {"onEnterTrigger", "onLeaveTrigger"})
            Con::evaluateText(("function " + mDataName + "::" + callback +
                               "(%this, %trigger, %obj) { $tt::log = "
                               "$tt::log @ \"" +
                               callback + " \" @ %obj @ \";\"; }")
                                  .c_str());
        Con::evaluateText(("function " + mDataName +
                           "::onTickTrigger(%this, %trigger) { $tt::log = $tt::log @ \"tick;\"; }")
                              .c_str());
    }
    void TearDown() override
    {
        // Goes from newest to oldest. An entry whose object the test has already deleted reads as
        // null and is skipped. The datablock goes last, because the triggers use it.
        for (auto it = mMade.rbegin(); it != mMade.rend(); ++it)
            if (*it)
                (*it)->deleteObject();
        mData->deleteObject();
        Con::setVariableText("Qel::GameRunning", "");
        Con::setVariableText("Qel::NoAutoSave", "");
    }

    // The default text is a cube from -1 to 1 on every axis. Passing nullptr leaves the polyhedron
    // empty to get the default box. Datablock, shape and scale are all set before addToSim, so
    // they are in place when the trigger is registered.
    Trigger* trigger(const char* polyhedron = "-1 -1 -1 2 0 0 0 2 0 0 0 2",
                     const Point3F& scale = Point3F(1, 1, 1))
    {
        auto* made = new Trigger();
        EXPECT_TRUE(made->setDataBlock(mData));
        if (polyhedron)
        {
            EXPECT_TRUE(TriggerPolyhedron::parseText(polyhedron, made->mPolyhedron));
        }
        made->setScale(scale);
        EXPECT_TRUE(made->addToSim());
        mMade.push_back(made);
        return made;
    }

    OfferingUnit* unit(const Point3F& position)
    {
        auto* made = new OfferingUnit();
        EXPECT_TRUE(made->addToSim());
        // Moved before it enters the container, so it is filed at its final position.
        made->moveTo(position);
        EXPECT_TRUE(gServerContainer.addObject(made));
        mMade.push_back(made);
        return made;
    }

    /// One 32 ms server tick: units offer themselves, then the trigger ticks.
    void tick(Trigger* trigger, const std::vector<OfferingUnit*>& units)
    {
        // Offers come before the trigger's own tick, so an evaluation in this tick already sees
        // them.
        for (OfferingUnit* u : units)
            u->offer();
        trigger->processTick(nullptr);
    }

    static std::string log() { return Con::getVariableText("$tt::log"); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    CGC mController;
    std::string mDataName;
    TriggerData* mData = nullptr;
    // These pointers become null when their object is deleted, which lets tests delete objects
    // early.
    std::vector<SimObjectPtr<SimObject>> mMade;
};
} // namespace

TEST_F(TriggerTest, AnObjectOfferedTwiceIsListedOnceAndEntersOnce)
{
    Trigger* t = trigger();
    // %obj stands for the entering object's id. $TriggerExecScript is logged from inside the
    // command to show that it is 1 during the run; it must be back at 0 afterwards.
    t->mEnterCommand = "$tt::log = $tt::log @ \"cmd \" @ %obj @ \" \" @ $TriggerExecScript @ \";\";";
    OfferingUnit* u = unit(Point3F(0, 0, 0));
    const std::string id = u->getIdString();
    u->offer();
    u->offer();
    EXPECT_EQ(t->getNumObjects(), 1);
    // The command comes before the callback, and the second offer adds nothing.
    EXPECT_EQ(log(), "cmd " + id + " 1;onEnterTrigger " + id + ";");
    EXPECT_EQ(Con::getVariableText("$TriggerExecScript"), std::string("0"));
    const std::string tid = t->getIdString();
    EXPECT_EQ(std::string(Con::evaluateText(("return " + tid + ".getObject(0);").c_str()).getText()), id);
    // From script, an index below zero or past the last object gives -1.
    EXPECT_EQ(std::string(Con::evaluateText(("return " + tid + ".getObject(-1);").c_str()).getText()), "-1");
    EXPECT_EQ(std::string(Con::evaluateText(("return " + tid + ".getObject(1);").c_str()).getText()), "-1");
    EXPECT_EQ(std::string(Con::evaluateText(("return " + tid + ".getNumObjects();").c_str()).getText()), "1");
}

TEST_F(TriggerTest, BeforeGameplayTheEnterCommandWaitsOnTheController)
{
    Con::setVariableText("Qel::GameRunning", "0");
    Trigger* t = trigger();
    t->mEnterCommand = "$tt::log = $tt::log @ \"cmd \" @ %obj @ \";\";";
    OfferingUnit* u = unit(Point3F(0, 0, 0));
    const std::string id = u->getIdString();
    u->offer();
    // Only the command waits; the callback is raised at once.
    EXPECT_EQ(log(), "onEnterTrigger " + id + ";");
    ASSERT_EQ(mController.getDeferredCommands().size(), 1u);
    // An empty command is not queued, so the size stays at 1.
    mController.add(String());
    EXPECT_EQ(mController.getDeferredCommands().size(), 1u);
    mController.startGameplay();
    // The order is the reverse of a normal enter, because the command runs only when gameplay
    // starts. It still names the object that entered.
    EXPECT_EQ(log(), "onEnterTrigger " + id + ";cmd " + id + ";");
    EXPECT_TRUE(Con::getVariableBool("Qel::GameRunning", false));
    EXPECT_TRUE(mController.getDeferredCommands().empty());
}

TEST_F(TriggerTest, TheTickClockEvaluatesEveryPeriod)
{
    const struct
    {
        std::int32_t period;
        // The numbers fit a clock that checks whether its time is strictly above the period before
        // adding 32 ms, and restarts at zero on an evaluation. For 100 it holds 96 at the fourth
        // tick and 128 at the fifth, so it fires on the fifth. A period of 0 fires every second
        // tick, and 32 every third, since 32 is not above 32.
        std::vector<std::int32_t> evaluations;
    } cases[] = {{100, {5, 10, 15}}, {0, {2, 4, 6, 8, 10, 12, 14, 16}}, {32, {3, 6, 9, 12, 15}}};
    for (const auto& c : cases)
    {
        mData->tickPeriodMS = c.period;
        // A new trigger for each period, so no clock time is carried over from the case before.
        Trigger* t = trigger();
        t->mTickCommand = "$tt::ticks = $tt::ticks + 1;";
        Con::setVariableText("$tt::ticks", "0");
        OfferingUnit* u = unit(Point3F(0, 0, 0));
        std::vector<std::int32_t> seen;
        for (std::int32_t n = 1; n <= 16; ++n)
        {
            const std::int32_t before = Con::getVariableInt("$tt::ticks", 0);
            tick(t, {u});
            if (Con::getVariableInt("$tt::ticks", 0) != before)
                seen.push_back(n);
        }
        EXPECT_EQ(seen, c.evaluations) << c.period;
        t->deleteObject();
        u->deleteObject();
    }
}

TEST_F(TriggerTest, ALeaverIsNoticedAtTheNextEvaluationCommandFirst)
{
    Trigger* t = trigger();
    t->mLeaveCommand = "$tt::log = $tt::log @ \"leaveCmd \" @ %obj @ \";\";";
    OfferingUnit* stays = unit(Point3F(0.5f, 0, 0));
    OfferingUnit* goes = unit(Point3F(0, 0, 0));
    const std::string goesId = goes->getIdString();
    // Five ticks at the datablock's default period end exactly on an evaluation, so the clock
    // restarts from zero before the unit moves.
    for (std::int32_t n = 0; n < 5; ++n)
        tick(t, {stays, goes});
    EXPECT_EQ(t->getNumObjects(), 2);
    Con::setVariableText("$tt::log", "");
    goes->moveTo(Point3F(50, 0, 0));
    // The unit is already 50 units away, but it stays listed for the four ticks without an
    // evaluation. The fifth drops it.
    for (std::int32_t n = 0; n < 4; ++n)
    {
        tick(t, {stays, goes});
        EXPECT_EQ(t->getNumObjects(), 2) << n;
    }
    tick(t, {stays, goes});
    EXPECT_EQ(t->getNumObjects(), 1);
    EXPECT_EQ(t->getObject(0), stays);
    // One evaluation handles leavers first, command before callback, and then raises the tick
    // callback.
    EXPECT_EQ(log(), "leaveCmd " + goesId + ";onLeaveTrigger " + goesId + ";tick;");
}

TEST_F(TriggerTest, AClientSideDatablockMakesTheServerObjectIgnoreOffers)
{
    mData->isClientSide = true;
    Trigger* t = trigger();
    t->mTickCommand = "$tt::log = $tt::log @ \"tickCmd;\";";
    OfferingUnit* u = unit(Point3F(0, 0, 0));
    // Ten ticks span two default periods, so a missing tick command is not just a clock that has
    // yet to fire.
    for (std::int32_t n = 0; n < 10; ++n)
        tick(t, {u});
    EXPECT_EQ(t->getNumObjects(), 0);
    EXPECT_EQ(log(), "");

    // Its client copy runs the logic, but none of a remote server's script.
    auto* copy = new CopyTrigger();
    copy->makeClientCopy();
    ASSERT_TRUE(copy->setDataBlock(mData));
    ASSERT_TRUE(TriggerPolyhedron::parseText("-1 -1 -1 2 0 0 0 2 0 0 0 2", copy->mPolyhedron));
    copy->mEnterCommand = "$tt::log = $tt::log @ \"enterCmd;\";";
    ASSERT_TRUE(copy->addToSim());
    // Called directly, because offer() searches the server container.
    copy->potentialEnterObject(u);
    EXPECT_EQ(copy->getNumObjects(), 1);
    // The callback is raised but the enter command is not, although the copy has one set.
    EXPECT_EQ(log(), "onEnterTrigger " + std::string(u->getIdString()) + ";");
    // Not made through trigger(), so TearDown does not know about it.
    copy->deleteObject();
}

TEST_F(TriggerTest, DeletingAnObjectInsideRaisesOnlyTheLeaveCallback)
{
    Trigger* t = trigger();
    t->mLeaveCommand = "$tt::log = $tt::log @ \"leaveCmd;\";";
    OfferingUnit* u = unit(Point3F(0, 0, 0));
    // The id is saved now because the object is gone when the log is compared.
    const std::string id = u->getIdString();
    u->offer();
    Con::setVariableText("$tt::log", "");
    u->deleteObject();
    // No tick has passed: deletion removes the object from the list at once, without waiting for
    // an evaluation.
    EXPECT_EQ(t->getNumObjects(), 0);
    EXPECT_EQ(t->getObjectId(0), -1);
    EXPECT_EQ(log(), "onLeaveTrigger " + id + ";");
}

TEST_F(TriggerTest, WithoutAPolyhedronTheTriggerIsItsScaledUnitBox)
{
    Trigger* t = trigger(nullptr, Point3F(4, 4, 4));
    // The object box stays unscaled. In the world a scale of 4 stretches it to -2 to 2, so the
    // unit at 1.5 (1.25 to 1.75) is inside and the one at 3 (2.75 to 3.25) is outside.
    EXPECT_EQ(t->getObjBox().minExtents, Point3F(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(t->getPolyhedron().getNumPlanes(), 6u);
    OfferingUnit* inside = unit(Point3F(1.5f, 0, 0));
    OfferingUnit* outside = unit(Point3F(3, 0, 0));
    inside->offer();
    outside->offer();
    EXPECT_EQ(t->getNumObjects(), 1);
    EXPECT_EQ(t->getObject(0), inside);
    // Past the end the C++ call returns null, where the script call gives -1.
    EXPECT_EQ(t->getObject(1), nullptr);
}

TEST_F(TriggerTest, WithAPhysicsPluginTheTriggerIsAStaticBoxOnItsOrigin)
{
    // Without a plug-in there is no body to make.
    Trigger* plain = trigger(nullptr, Point3F(4, 4, 4));
    (void)plain;

    // Active from here to the end of the test. The trigger made earlier has no body, so exactly
    // one is expected below.
    test::ActiveTestPhysics physics("trTestPhysics");
    // A different scale on each axis shows up any swapped axis: half of (2, 4, 6) is (1, 2, 3),
    // and the lift along z is 3.
    Trigger* t = trigger(nullptr, Point3F(2, 4, 6));
    std::vector<test::TestPhysicsBody*>& bodies = physics.world("server").bodies;
    ASSERT_EQ(bodies.size(), 1u);
    test::TestPhysicsBody* body = bodies[0];
    EXPECT_EQ(body->owner, t);
    // Zero mass makes the body static.
    EXPECT_FLOAT_EQ(body->mass, 0.0f);
    EXPECT_EQ(body->flags, 3u);
    auto* shape = dynamic_cast<test::RecordingCollision*>(body->collision.getPointer());
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->parts.size(), 1u);
    EXPECT_EQ(shape->parts[0].kind, "box");
    // Half the unit box times the scale, raised by half its scaled height.
    EXPECT_EQ(shape->parts[0].halfExtents, Point3F(1, 2, 3));
    EXPECT_EQ(shape->parts[0].transform.getPosition(), Point3F(0, 0, 3));

    MatrixF moved(true);
    moved.setPosition(Point3F(5, 6, 7));
    t->setTransform(moved);
    EXPECT_EQ(body->transform.getPosition(), Point3F(5, 6, 7));

    // A new shape makes a new body; removal takes it out of the world.
    ASSERT_TRUE(TriggerPolyhedron::parseText("-1 -1 -1 2 0 0 0 2 0 0 0 2", t->mPolyhedron));
    // The polyhedron was edited in place, so this call is what rebuilds the body. The old body
    // must leave the world, or the count would be 2. The test then reads bodies[0], since the
    // earlier pointer may refer to a body that is gone.
    t->inspectPostApply();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]->transform.getPosition(), Point3F(5, 6, 7));
    // Deleted here and not in TearDown, because the physics object is local to the test and is
    // gone by then.
    t->deleteObject();
    EXPECT_TRUE(bodies.empty());
}

TEST_F(TriggerTest, TheUnitCornerShapeAdmitsObjects)
{
    // This cube runs from 0 to 1, so the trigger's origin is a corner and not its centre.
    Trigger* t = trigger("0 0 0 1 0 0 0 1 0 0 0 1");
    OfferingUnit* u = unit(Point3F(0.5f, 0.5f, 0.5f));
    u->offer();
    EXPECT_EQ(t->getNumObjects(), 1);
}

TEST_F(TriggerTest, TheRayTestReportsTheEntryFraction)
{
    Trigger* t = trigger();
    // The cube spans -1 to 1. A ray from x = -3 to 3 is 6 long and meets the face after 2, hence
    // one third. A ray that starts inside reports 0, and the diagonal one enters through an edge,
    // also at one third.
    const struct
    {
        Point3F start, end;
        bool hit;
        float fraction;
    } cases[] = {
        {{-3, 0, 0}, {3, 0, 0}, true, 1.0f / 3.0f},  {{3, 0, 0}, {-3, 0, 0}, true, 1.0f / 3.0f},
        {{0, 0, 0}, {5, 0, 0}, true, 0.0f},          {{-3, 5, 0}, {3, 5, 0}, false, 0.0f},
        {{-3, -3, 0}, {3, 3, 0}, true, 1.0f / 3.0f},
    };
    for (const auto& c : cases)
    {
        RayHitInfo info;
        ASSERT_EQ(t->intersectRay(c.start, c.end, &info), c.hit);
        // After a miss there is no hit information to check.
        if (!c.hit)
            continue;
        EXPECT_FLOAT_EQ(info.t, c.fraction);
        EXPECT_EQ(info.object, t);
        const Point3F expected = c.start + (c.end - c.start) * c.fraction;
        EXPECT_NEAR(info.point.x, expected.x, 1e-5f);
        EXPECT_NEAR(info.point.y, expected.y, 1e-5f);
    }
}

TEST_F(TriggerTest, GhostUpdatesCutLongCommandsAndRefuseLongLengths)
{
    Trigger* t = trigger();
    t->mEnterCommand = std::string(1500, 'a').c_str();
    t->mLeaveCommand = "leave();";
    std::vector<std::uint8_t> buffer(8192);
    BitStream out(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    (void)t->packUpdate(nullptr, Trigger::PolyMask | Trigger::EnterCmdMask | Trigger::LeaveCmdMask, &out);
    const std::int32_t bits = out.getBitPosition();

    CopyTrigger copy;
    copy.makeClientCopy();
    BitStream in(buffer.data(), (bits + 7) / 8);
    copy.unpackUpdate(nullptr, &in);
    EXPECT_FALSE(in.hasError());
    // 1023 characters is the longest command sent, and the reader below refuses 1024, so the two
    // limits meet without a gap.
    EXPECT_EQ(copy.mEnterCommand.length(), 1023u);
    EXPECT_STREQ(copy.mLeaveCommand.c_str(), "leave();");
    EXPECT_EQ(copy.getPolyhedron().getNumPoints(), 8u);

    // A length of 1024 fails the stream.
    std::vector<std::uint8_t> bad(8192);
    BitStream badOut(bad.data(), static_cast<std::int32_t>(bad.size()));
    // An empty command writes no characters after its length, which puts the length at the very
    // end of the stream.
    t->mEnterCommand = "";
    (void)t->packUpdate(nullptr, Trigger::EnterCmdMask, &badOut);
    // The enter command's length sits in the last 32 bits written.
    const std::int32_t end = badOut.getBitPosition();
    badOut.setBitPosition(end - 32);
    badOut.write(std::uint32_t(1024));
    // The 1100 extra bytes could hold 1024 characters, so the refusal must come from the length
    // limit and not from running out of data.
    std::vector<std::uint8_t> padded(bad.begin(), bad.begin() + (end + 7) / 8 + 1100);
    BitStream badIn(padded.data(), static_cast<std::int32_t>(padded.size()));
    CopyTrigger other;
    other.makeClientCopy();
    other.unpackUpdate(nullptr, &badIn);
    EXPECT_TRUE(badIn.hasError() || badIn.getStatus() == Stream::IOError);
    // The refused command leaves the field empty, with no partial text.
    EXPECT_TRUE(other.mEnterCommand.isEmpty());
}

TEST_F(TriggerTest, TheDatablockTravelsAndKeepsClientSideWhenItsByteIsMissing)
{
    mData->tickPeriodMS = 250;
    mData->isClientSide = true;
    std::uint8_t buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    mData->packData(&out);
    const std::int32_t bits = out.getBitPosition();

    TriggerData whole;
    BitStream in(buffer, (bits + 7) / 8);
    whole.unpackData(&in);
    EXPECT_EQ(whole.tickPeriodMS, 250);
    EXPECT_TRUE(whole.isClientSide);

    TriggerData cut;
    // Set to true beforehand, so a kept value can be told from one reset to false.
    cut.isClientSide = true;
    // One byte shorter than the full block: 40 bits would give 4 bytes instead of 5. The period
    // comes earlier in the block and still arrives.
    BitStream shortIn(buffer, (bits - 8 + 7) / 8);
    cut.unpackData(&shortIn);
    EXPECT_EQ(cut.tickPeriodMS, 250);
    EXPECT_TRUE(cut.isClientSide);

    test::LogCapture log;
    auto* negative = new TriggerData();
    negative->tickPeriodMS = -5;
    ASSERT_TRUE(negative->addToSim());
    // The negative period is corrected when the datablock is added. Zero is a valid period and
    // evaluates every second tick.
    EXPECT_EQ(negative->tickPeriodMS, 0);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "TriggerData::onAdd - tickPeriodMS -5 is negative; using 0"));
    negative->deleteObject();
}
