// Shapes' script threads, sound slots and skins, and their ticking on both
// sides of a local connection.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/staticShape.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxTrack.h"
#include "sim/netStringTable.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The sample shape with its sequence that does not loop named second,
/// "run" before "Walk" when swapped, and no "run" at all when absent.
std::string threadShapeBytes(bool swapped, bool withRun = true)
{
    // In the sample shape sequence 0 is "Walk" and sequence 1 is the one renamed here. Swapping
    // puts "run" at 0 and "Walk" at 1. Both edits must come before the shape is written, since the
    // tests load it from the bytes.
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    shape->names[12] = withRun ? "run" : "jump";
    if (swapped)
        std::swap(shape->sequences[0], shape->sequences[1]);
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

/// A shape that can be made the client's copy.
class ThreadShape : public ShapeBase
{
public:
    // Call it before the datablock is given, so that the shape is set up as a client object.
    void makeGhost() { mNetFlags |= ClientGhost; }
};

// Registers and preloads a datablock for the given file. The caller deletes it, after every shape
// that uses it. EXPECT is used because a function that returns a value cannot contain ASSERT. The
// name is more than a label: script callbacks are declared under it.
template <class Data = ShapeBaseData>
Data* threadData(SimObjectId id, const char* name, const std::string& file)
{
    auto* data = new Data();
    data->assignName(name);
    data->shapeName = StringTable::get().insert(file.c_str());
    EXPECT_TRUE(data->addToSim(id));
    String error;
    EXPECT_TRUE(data->preload(true, error)) << error.c_str();
    return data;
}
} // namespace

TEST(ShapeThreads, ThreadOperationsFollowTheirStatesAndEnds)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("sbthreads");
    folder.write("a.dts", threadShapeBytes(false));
    ShapeBaseData* data = threadData(70, "SbThreadData", folder.path("a.dts"));
    // Adds "slot:name " for each call, so the variable shows the order of the ends and would also
    // show one reported twice.
    Con::evaluateText("function SbThreadData::onEndSequence(%this, %obj, %slot, %name)"
                      "{ $sbEnds = $sbEnds @ %slot @ \":\" @ %name @ \" \"; }");
    Con::setVariableText("$sbEnds", "");
    auto* shape = new ThreadShape();
    ASSERT_TRUE(shape->setDataBlock(data));
    ASSERT_TRUE(shape->addToSim());

    // Slots without sequence refuse every change.
    EXPECT_FALSE(shape->playScriptThread(0));
    EXPECT_FALSE(shape->setScriptThreadPosition(0, 0.5f));
    // An index past the last sequence is refused, while -1 just below is accepted and means no
    // sequence.
    EXPECT_FALSE(shape->setScriptThreadSequence(0, 2147483646, true));
    EXPECT_FALSE(shape->setScriptThreadSequenceByName(0, "nosuch"));
    EXPECT_TRUE(shape->setScriptThreadSequence(0, -1, true));
    EXPECT_EQ(shape->getScriptThreadSequenceName(0), String());

    // Playing the same sequence again changes and sends nothing.
    ASSERT_TRUE(shape->setScriptThreadSequenceByName(1, "run"));
    EXPECT_EQ(shape->getScriptThreadSequenceName(1), String("run"));
    shape->clearDirtyBits(0xffffffffu);
    // Index 1 is "run", which this slot already plays. The bits were cleared just before, so the
    // thread's bit can only come from this call.
    EXPECT_TRUE(shape->setScriptThreadSequence(1, 1, true));
    EXPECT_EQ(shape->getDirtyMask() & (ShapeBase::ThreadBit << 1), 0u);
    EXPECT_FALSE(shape->playScriptThread(1));

    // Stopped, a thread waits at its end in its playing direction.
    TSThread* thread = shape->getScriptThread(1).thread;
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(shape->stopScriptThread(1));
    EXPECT_NE(shape->getDirtyMask() & (ShapeBase::ThreadBit << 1), 0u);
    // Forward playback stops at position 1, and after the turn below backward playback stops at 0.
    // A stopped thread stands still because its time scale is 0.
    EXPECT_FLOAT_EQ(thread->getPos(), 1.0f);
    EXPECT_EQ(thread->getTimeScale(), 0.0f);
    EXPECT_TRUE(shape->setScriptThreadDir(1, false));
    EXPECT_TRUE(shape->playScriptThread(1));
    EXPECT_TRUE(shape->stopScriptThread(1));
    EXPECT_FLOAT_EQ(thread->getPos(), 0.0f);
    // A time scale of 0 has no sign to tell the direction. Since it counts as forward, the request
    // for forward below changes nothing and raises no bit.
    EXPECT_TRUE(shape->setScriptThreadTimeScale(1, 0.0f));
    shape->clearDirtyBits(0xffffffffu);
    EXPECT_TRUE(shape->setScriptThreadDir(1, true)); // 0 counts as forward
    EXPECT_EQ(shape->getDirtyMask(), 0u);

    // A sequence that does not loop ends once on the server: 0.5 s is 16 ticks.
    ASSERT_TRUE(shape->setScriptThreadSequence(2, 1, true));
    ASSERT_TRUE(shape->setScriptThreadSequence(3, 0, true)); // "Walk" loops
    // 40 ticks of 32 ms make 1.28 s, more than twice the length of the sequence, so a second
    // report of the same end would show up.
    for (int i = 0; i < 40; ++i)
        shape->processTick(nullptr);
    // Thread 1, stopped at its start going backwards, is at its end too.
    EXPECT_STREQ(Con::getVariableText("$sbEnds"), "1:run 2:run ");
    EXPECT_EQ(shape->getScriptThread(2).state, ShapeBase::ScriptThread::Stop);
    EXPECT_TRUE(shape->getScriptThread(2).atEnd);

    // A thread destroyed once it ended leaves the slot empty.
    ASSERT_TRUE(shape->setScriptThreadSequence(0, 1, true));
    Con::setVariableText("$sbEnds", "");
    // 20 ticks are 0.64 s, enough for a sequence of 0.5 s. The thread is destroyed right after the
    // tick that reported its end, and the loop stops there.
    for (int i = 0; i < 20; ++i)
    {
        shape->processTick(nullptr);
        if (*Con::getVariableText("$sbEnds"))
        {
            EXPECT_TRUE(shape->destroyScriptThread(0));
            break;
        }
    }
    // Also fails if the end was never reported, since the thread would then still exist.
    EXPECT_EQ(shape->getScriptThread(0).thread, nullptr);
    EXPECT_EQ(shape->getScriptThread(0).sequence, -1);

    // A client copy never raises the callback.
    ThreadShape client;
    client.makeGhost();
    ASSERT_TRUE(client.onNewDataBlock(data, false));
    ASSERT_TRUE(client.setScriptThreadSequence(1, 1, true));
    Con::setVariableText("$sbEnds", "");
    // Moves the client by frame time instead of ticks: 40 steps of 0.032 s are again 1.28 s, well
    // past the end.
    for (int i = 0; i < 40; ++i)
        client.advanceTime(0.032f);
    EXPECT_STREQ(Con::getVariableText("$sbEnds"), "");
    // Shows that the sequence did finish, so the empty variable means that the callback was held
    // back and not that it was not yet due.
    EXPECT_TRUE(client.getScriptThread(1).atEnd);
    shape->deleteObject();
    data->deleteObject();
}

TEST(ShapeThreads, ANewDatablockFindsEachThreadsSequenceByName)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("sbrebind");
    folder.write("a.dts", threadShapeBytes(false));
    folder.write("b.dts", threadShapeBytes(true));
    folder.write("c.dts", threadShapeBytes(false, false));
    // Three versions of one shape: "run" at index 1, at index 0, and not present.
    ShapeBaseData* first = threadData(71, "SbRebindA", folder.path("a.dts"));
    ShapeBaseData* swapped = threadData(72, "SbRebindB", folder.path("b.dts"));
    ShapeBaseData* without = threadData(73, "SbRebindC", folder.path("c.dts"));
    auto* shape = new ShapeBase();
    ASSERT_TRUE(shape->setDataBlock(first));
    ASSERT_TRUE(shape->addToSim());
    ASSERT_TRUE(shape->setScriptThreadSequenceByName(1, "run"));
    ASSERT_EQ(shape->getScriptThread(1).sequence, 1);

    ASSERT_TRUE(shape->setDataBlock(swapped));
    // The index follows the name: "run" was 1 in the first shape and is 0 in this one. Keeping the
    // old number would have switched the slot to "Walk".
    EXPECT_EQ(shape->getScriptThread(1).sequence, 0);
    EXPECT_EQ(shape->getScriptThreadSequenceName(1), String("run"));
    ASSERT_NE(shape->getScriptThread(1).thread, nullptr);
    // The thread belongs to the new shape instance, so the instance is asked which sequence it
    // really plays, besides the number stored in the slot.
    EXPECT_EQ(shape->getShapeInstance()->getSequence(shape->getScriptThread(1).thread), 0);

    ASSERT_TRUE(shape->setDataBlock(without));
    // With no sequence of that name the slot is emptied; it does not fall back to another
    // sequence.
    EXPECT_EQ(shape->getScriptThread(1).sequence, -1);
    EXPECT_EQ(shape->getScriptThread(1).thread, nullptr);
    shape->deleteObject();
    for (ShapeBaseData* data : {first, swapped, without})
        data->deleteObject();
}

TEST(ShapeThreads, AClientCopyStartsTheDatablocksStartAnimationOnThreadZero)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("sbstart");
    folder.write("a.dts", threadShapeBytes(false));
    ShapeBaseData* data = threadData(77, "SbStartData", folder.path("a.dts"));
    // With the random start off, the thread must begin at exactly 0, which is checked below.
    data->startAnimRand = false;
    struct Case
    {
        const char* startAnim;
        std::int32_t sequence;
    };
    // An empty name and an unknown one both leave thread 0 without a sequence, and the shape is
    // still added.
    for (const Case& c : {Case{"run", 1}, Case{"", -1}, Case{"nosuch", -1}})
    {
        // Set before the client is created, because the animation is started while the shape takes
        // its datablock and is added. Each case therefore needs a new shape.
        data->startAnim = StringTable::get().insert(c.startAnim);
        auto* client = new ThreadShape();
        client->makeGhost();
        ASSERT_TRUE(client->onNewDataBlock(data, false));
        ASSERT_TRUE(client->addToSim());
        EXPECT_EQ(client->getScriptThread(0).sequence, c.sequence) << c.startAnim;
        if (c.sequence >= 0)
        {
            ASSERT_NE(client->getScriptThread(0).thread, nullptr);
            EXPECT_EQ(client->getScriptThread(0).thread->getPos(), 0.0f);
        }
        client->deleteObject();
    }
    // The server copy leaves the threads to scripts.
    data->startAnim = StringTable::get().insert("run");
    auto* server = new ShapeBase();
    ASSERT_TRUE(server->setDataBlock(data));
    ASSERT_TRUE(server->addToSim());
    // The start animation is set to a valid name here, so -1 shows that the server ignored it.
    EXPECT_EQ(server->getScriptThread(0).sequence, -1);
    server->deleteObject();
    data->deleteObject();
}

TEST(ShapeThreads, TheServerForgetsASoundThatDoesNotLoopAfterHalfASecond)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    auto* once = new SFXDescription();
    auto* looping = new SFXDescription();
    // Set before the sound is played, since it decides whether the slot gets an end time.
    looping->mIsLooping = true;
    ASSERT_TRUE(once->addToSim());
    ASSERT_TRUE(looping->addToSim());
    SFXTrack shot(once);
    SFXTrack engineHum(looping);
    auto* data = new ShapeBaseData();
    ASSERT_TRUE(data->addToSim(74));
    auto* shape = new ShapeBase();
    ASSERT_TRUE(shape->setDataBlock(data));
    ASSERT_TRUE(shape->addToSim());

    shape->playSlotSound(0, &shot);
    shape->playSlotSound(1, &engineHum);
    EXPECT_TRUE(shape->getSoundSlot(0).play);
    // The end time is the current time plus 500 ms. The looping sound gets 0, which means that it
    // has none.
    EXPECT_EQ(shape->getSoundSlot(0).timeout, Sim::getCurrentTime() + 500);
    EXPECT_EQ(shape->getSoundSlot(1).timeout, 0u);
    shape->clearDirtyBits(0xffffffffu);
    shape->playSlotSound(0, &shot); // already playing
    EXPECT_EQ(shape->getDirtyMask(), 0u);

    // Raised by hand so that the check below can see it being cleared: when the sound runs out, a
    // start that is still waiting to be sent is dropped with it.
    shape->markDirtyBits(ShapeBase::SoundBit);
    // At exactly 500 ms the sound still counts as playing. The next 32 ms bring the clock to 532
    // past the start, and the following tick drops it.
    Sim::advanceTime(500);
    shape->processTick(nullptr);
    EXPECT_TRUE(shape->getSoundSlot(0).play);
    Sim::advanceTime(32);
    shape->processTick(nullptr);
    EXPECT_FALSE(shape->getSoundSlot(0).play);
    EXPECT_EQ(shape->getDirtyMask() & ShapeBase::SoundBit, 0u);
    // Long after the start the looping sound still plays, so an end time of 0 is not taken for one
    // that has passed.
    Sim::advanceTime(10000);
    shape->processTick(nullptr);
    EXPECT_TRUE(shape->getSoundSlot(1).play);

    shape->stopSlotSound(1);
    EXPECT_FALSE(shape->getSoundSlot(1).play);
    // An explicit stop has to reach the clients, so it raises the slot's bit, unlike the quiet end
    // of a sound that ran out. Each slot has its own bit, here SoundBit shifted by 1.
    EXPECT_NE(shape->getDirtyMask() & (ShapeBase::SoundBit << 1), 0u);
    shape->deleteObject();
    data->deleteObject();
    once->deleteObject();
    looping->deleteObject();
}

TEST(ShapeThreads, TheSkinIsSetOnTheServerByTextOrTag)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    auto* data = new ShapeBaseData();
    ASSERT_TRUE(data->addToSim(75));
    auto* shape = new ShapeBase();
    ASSERT_TRUE(shape->setDataBlock(data));
    ASSERT_TRUE(shape->addToSim());
    // Puts the id in a local variable and assigns the field through it, so the skin passes through
    // the script field and not through setSkinName called from here.
    Con::evaluateText(("%s = " + std::to_string(shape->getId()) + "; %s.skin = \"base=red\";").c_str());
    EXPECT_STREQ(shape->getSkinName(), "base=red");
    EXPECT_NE(shape->getDirtyMask() & ShapeBase::SkinBit, 0u);
    EXPECT_STREQ(Con::evaluateText(("return " + std::to_string(shape->getId()) + ".skin;").c_str()).getText(),
                 "base=red");

    const NetStringRef tagged("blue");
    // Byte 1 followed by the index in digits marks a tagged string: index 5 would give that byte
    // and then "5". The shape must store the text "blue" and not the tag.
    const std::string tag = "\x01" + std::to_string(tagged.getIndex());
    shape->setSkinName(tag.c_str());
    EXPECT_STREQ(shape->getSkinName(), "blue");
    shape->setSkinName("");
    EXPECT_STREQ(shape->getSkinName(), "");

    ThreadShape client;
    client.makeGhost();
    client.setSkinName("green");
    // On a client copy the setter has no effect, so the skin stays empty.
    EXPECT_STREQ(client.getSkinName(), "");
    shape->deleteObject();
    data->deleteObject();
}

TEST(ShapeThreads, AShapeTicksEvery32MsOnBothSidesOfALocalConnection)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("sbpair");
    folder.write("a.dts", threadShapeBytes(false));
    auto* data = threadData<StaticShapeData>(76, "SbPairData", folder.path("a.dts"));
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    auto* shape = new StaticShape();
    ASSERT_TRUE(shape->setDataBlock(data));
    ASSERT_TRUE(shape->addToSim());
    pair.server->activateGhosting();
    // Leaves time for the shape to be ghosted, without which the index below would be -1.
    pair.step(8);
    const std::int32_t index = pair.server->getGhostIndexOf(shape);
    ASSERT_NE(index, -1);
    // The ghost index is the link between the two sides: the server knows it for its object, and
    // the client finds its own copy under it.
    auto* ghost = dynamic_cast<StaticShape*>(pair.client->localGhostAt(index));
    ASSERT_NE(ghost, nullptr);
    // Both ends run in one process here, so the copy refers to the very same datablock object.
    EXPECT_EQ(ghost->getShapeBaseData(), data);

    // White-out decays once per tick: ten steps of 32 ms are ten ticks.
    shape->setWhiteOut(1.0f);
    // Both sides are set by hand, so each result depends on that side's own ticks.
    ghost->setWhiteOut(1.0f);
    pair.step(10);
    // Ten ticks take off 0.07 and leave 0.93. The tolerance is far below the 0.007 of one tick, so
    // nine ticks (0.937) or eleven (0.923) would fail.
    EXPECT_NEAR(shape->getWhiteOut(), 1.0f - 10 * 0.007f, 1e-4f);
    EXPECT_NEAR(ghost->getWhiteOut(), 1.0f - 10 * 0.007f, 1e-4f);
    shape->deleteObject();
    // Lets the client drop its copy, which still refers to the datablock, before the datablock is
    // deleted.
    pair.step(2);
    data->deleteObject();
}
