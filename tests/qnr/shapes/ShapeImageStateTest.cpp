// The image state machine on a server shape: mounting, entering states,
// timed updates, triggers and the deferred image change.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeImage.h"
#include "support/logCapture.h"

namespace
{
// Drives the image state machine of a server shape through mounting, time steps, triggers and a
// deferred change of image, and reads the outcome from state names, slot flags, dirty bits and a
// log that scripts append to. makeImage registers an image once a callback has filled in its
// states, and Carrier supplies a registered shape with its datablock. The engine and kernel are
// declared first in each test, so they outlive the carrier. Images are deleted by hand at the end,
// while the carrier still exists.
InternedString interned(const char* value)
{
    return StringTable::get().insert(value, true);
}

/// A registered image whose states the callback fills in.
ShapeBaseImageData* makeImage(SimObjectId id, const char* name,
                              const std::function<void(ShapeBaseImageData&)>& fill)
{
    auto* image = new ShapeBaseImageData();
    image->assignName(name);
    // The states are filled in before addToSim, so registration already sees the whole table.
    fill(*image);
    EXPECT_TRUE(image->addToSim(id));
    return image;
}

// The table is indexed by the kind of transition first and the state second. The target is given
// by name, so it may be a state that is named only later, as gunStates does with "Fire" and
// "Empty".
void transition(ShapeBaseImageData& image, std::int32_t state, ShapeBaseImageData::TransitionField field,
                const char* target)
{
    image.fieldTransition[field][state] = interned(target);
}

/// States "Ready" (trigger down -> Fire, not loaded -> Empty), "Fire"
/// (fires, 0.1 s, then Ready) and "Empty".
void gunStates(ShapeBaseImageData& image)
{
    image.fieldStateName[0] = interned("Ready");
    transition(image, 0, ShapeBaseImageData::OnTriggerDown, "Fire");
    transition(image, 0, ShapeBaseImageData::OnNotLoaded, "Empty");
    image.fieldStateName[1] = interned("Fire");
    image.fieldFire[1] = true;
    image.fieldTimeoutValue[1] = 0.1f;
    transition(image, 1, ShapeBaseImageData::OnTimeout, "Ready");
    image.fieldStateName[2] = interned("Empty");
}

/// A shape that empties slot 1 when an image there recoils.
class DroppingShape : public ShapeBase
{
public:
    // Empties the slot from inside the state change that reports the recoil, so the caller must
    // cope with its image being gone on return. Other slots are left alone.
    void imageRecoiled(std::int32_t slot, ShapeBaseImageData::StateData::RecoilState) override
    {
        if (slot == 1)
            unmountImage(slot);
    }
};

/// A shape that writes to the state log when its fade ends.
class LoggingFadeShape : public ShapeBase
{
public:
    // Goes through script so that the fade and the state scripts write to one log, where their
    // order can be compared.
    void onFadeComplete() override { Con::evaluateText("$sbStateLog = $sbStateLog @ \"fade \";"); }
};

// Owns the datablock and the shape. An object passed in must be new and not yet registered: the
// constructor registers it and the destructor deletes it.
struct Carrier
{
    ShapeBaseData* data = nullptr;
    ShapeBase* shape = nullptr;

    explicit Carrier(SimObjectId dataId, ShapeBase* object = nullptr)
    {
        data = new ShapeBaseData();
        EXPECT_TRUE(data->addToSim(dataId));
        shape = object ? object : new ShapeBase();
        EXPECT_TRUE(shape->setDataBlock(data));
        EXPECT_TRUE(shape->addToSim());
    }
    ~Carrier()
    {
        // The shape goes first, as it still uses the datablock.
        shape->deleteObject();
        data->deleteObject();
    }
};
} // namespace

TEST(ShapeImageState, MountEntersTheFirstStateAndRunsItsScriptBeforeOnMount)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    ShapeBaseImageData* gun = makeImage(150, "SbStateGun",
                                        [](ShapeBaseImageData& image)
                                        {
                                            gunStates(image);
                                            image.fieldScript[0] = interned("onReady");
                                        });
    Con::evaluateText("function SbStateGun::onReady(%this, %obj, %slot, %dt) { $sbStateLog = $sbStateLog @ "
                      "\"ready\" @ %slot @ \" \"; }"
                      "function SbStateGun::onMount(%this, %obj, %slot, %dt) { $sbStateLog = $sbStateLog @ "
                      "\"mount\" @ %slot @ \" \"; }");
    Con::setVariableText("$sbStateLog", "");
    Carrier carrier(151);
    ShapeBase* shape = carrier.shape;
    // The two answers differ on purpose: slot 4 is not a valid slot and gives "Error", while slot
    // 2 is valid but empty and gives an empty string.
    EXPECT_STREQ(shape->getImageState(4), "Error");
    EXPECT_STREQ(shape->getImageState(2), "");
    ASSERT_TRUE(shape->mountImage(gun, 2, true, NetStringRef()));
    EXPECT_STREQ(Con::getVariableText("$sbStateLog"), "ready2 mount2 ");
    EXPECT_STREQ(shape->getImageState(2), "Ready");

    // Trigger down: Fire at once, counted and marked; the same value again
    // changes nothing.
    shape->clearDirtyBits(0xffffffffu);
    shape->setImageTriggerState(2, true);
    EXPECT_STREQ(shape->getImageState(2), "Fire");
    EXPECT_TRUE(shape->isImageFiring(2));
    EXPECT_EQ(shape->getImageSlot(2).fireCount, 1);
    // Each slot has its own bit, here 0x80000 << 2 = 0x200000. Comparing the whole mask also shows
    // that nothing else was marked.
    EXPECT_EQ(shape->getDirtyMask(), std::uint32_t(0x80000) << 2);
    shape->clearDirtyBits(0xffffffffu);
    shape->setImageTriggerState(2, true);
    EXPECT_EQ(shape->getDirtyMask(), 0u);
    // The timeout leads back to Ready, whose trigger transition fires again;
    // eight shots wrap the counter.
    for (std::int32_t shot = 2; shot <= 9; ++shot)
    {
        // 0.1 s is the full timeout of Fire, so one call goes from Fire to Ready and, with the
        // trigger still down, on to Fire again. Shot 8 gives a count of 0 and shot 9 a count of 1.
        shape->tickImageState(2, 0.1f);
        EXPECT_EQ(shape->getImageSlot(2).fireCount, shot % 8) << shot;
    }
    // Not loaded wins over the trigger.
    shape->setImageLoadedState(2, false);
    shape->tickImageState(2, 0.1f);
    EXPECT_STREQ(shape->getImageState(2), "Empty");
    // The trigger flag is kept although the image could not fire.
    EXPECT_TRUE(shape->getImageTriggerState(2));
    gun->deleteObject();
}

TEST(ShapeImageState, TimedUpdatesWalkShortStatesOnlyWithTheRemainder)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    const auto chain = [](bool remainder)
    {
        // Captured by value, because the returned function is used after this call has ended.
        return [remainder](ShapeBaseImageData& image)
        {
            image.useRemainderDT = remainder;
            const char* names[] = {"A", "B", "C", "D", "E"};
            for (std::int32_t i = 0; i < 5; ++i)
            {
                image.fieldStateName[i] = interned(names[i]);
                image.fieldTimeoutValue[i] = 0.01f;
                // E is the last state and has no way out; the check also keeps names[i + 1] inside
                // the array.
                if (i < 4)
                    transition(image, i, ShapeBaseImageData::OnTimeout, names[i + 1]);
            }
        };
    };
    ShapeBaseImageData* with = makeImage(152, "SbStateChainWith", chain(true));
    ShapeBaseImageData* without = makeImage(153, "SbStateChainWithout", chain(false));
    Carrier carrier(154);
    ShapeBase* shape = carrier.shape;
    ASSERT_TRUE(shape->mountImage(with, 0, true, NetStringRef()));
    ASSERT_TRUE(shape->mountImage(without, 1, true, NetStringRef()));
    // With the remainder, 0.032 s pays for A, B and C at 0.01 s each and leaves 0.002 s, which is
    // too little to leave D. Without it, what is left after A is dropped and the step ends in B.
    shape->tickImageState(0, 0.032f);
    shape->tickImageState(1, 0.032f);
    EXPECT_STREQ(shape->getImageState(0), "D");
    EXPECT_STREQ(shape->getImageState(1), "B");

    // A waiting state with no time leaves on entry.
    ShapeBaseImageData* instant = makeImage(155, "SbStateInstant",
                                            [](ShapeBaseImageData& image)
                                            {
                                                image.fieldStateName[0] = interned("Start");
                                                transition(image, 0, ShapeBaseImageData::OnTimeout, "Idle");
                                                image.fieldStateName[1] = interned("Idle");
                                            });
    ASSERT_TRUE(shape->mountImage(instant, 3, true, NetStringRef()));
    EXPECT_STREQ(shape->getImageState(3), "Idle");
    for (ShapeBaseImageData* image : {with, without, instant})
        image->deleteObject();
}

TEST(ShapeImageState, AChangeWaitsForAStateThatAllowsIt)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    ShapeBaseImageData* busy = makeImage(156, "SbStateBusy",
                                         [](ShapeBaseImageData& image)
                                         {
                                             image.fieldStateName[0] = interned("Busy");
                                             image.fieldAllowImageChange[0] = false;
                                             image.fieldTimeoutValue[0] = 0.5f;
                                             transition(image, 0, ShapeBaseImageData::OnTimeout, "Free");
                                             image.fieldStateName[1] = interned("Free");
                                         });
    ShapeBaseImageData* gun = makeImage(157, "SbStateNext", gunStates);
    Carrier carrier(158);
    ShapeBase* shape = carrier.shape;
    ASSERT_TRUE(shape->mountImage(busy, 0, true, NetStringRef()));
    shape->setImageAmmoState(0, true);
    // This trigger is not set again after the remount below, while the ammo flag is; both must be
    // off once the gun is in.
    shape->setImageGenericTriggerState(0, 1, true);
    // True means that the request was accepted, not that the gun is mounted: Busy forbids the
    // change, so the gun is only pending.
    ASSERT_TRUE(shape->mountImage(gun, 0, true, NetStringRef()));
    EXPECT_EQ(shape->getMountedImage(0), busy);
    EXPECT_EQ(shape->getPendingImage(0), gun);
    // Mounting what is there cancels the wait.
    ASSERT_TRUE(shape->mountImage(busy, 0, true, NetStringRef()));
    EXPECT_EQ(shape->getPendingImage(0), nullptr);
    // This step reaches Free, where a pending gun would have been mounted. That busy is still
    // there shows the request was really dropped.
    shape->tickImageState(0, 0.5f);
    EXPECT_EQ(shape->getMountedImage(0), busy);
    EXPECT_STREQ(shape->getImageState(0), "Free");

    // Emptying the slot first lets the next mount start busy afresh in its first state, with the
    // whole 0.5 s ahead.
    shape->unmountImage(0);
    ASSERT_TRUE(shape->mountImage(busy, 0, true, NetStringRef()));
    shape->setImageAmmoState(0, true);
    ASSERT_TRUE(shape->mountImage(gun, 0, true, NetStringRef()));
    // One step ends Busy, reaches Free, which allows the change, and brings the gun into its own
    // first state.
    shape->tickImageState(0, 0.5f);
    EXPECT_EQ(shape->getMountedImage(0), gun);
    EXPECT_STREQ(shape->getImageState(0), "Ready");
    EXPECT_TRUE(shape->getImageSlot(0).loaded);
    // The ammo flag set for the old image does not carry over to the new one.
    EXPECT_FALSE(shape->getImageSlot(0).ammo);
    EXPECT_FALSE(shape->getImageSlot(0).genericTrigger[1]);
    busy->deleteObject();
    gun->deleteObject();
}

TEST(ShapeImageState, LoopsAreCutAndScriptsMayEmptyTheSlot)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;
    // Two states that lead into each other without waiting.
    ShapeBaseImageData* loop = makeImage(159, "SbStateLoop",
                                         [](ShapeBaseImageData& image)
                                         {
                                             image.fieldStateName[0] = interned("Ping");
                                             transition(image, 0, ShapeBaseImageData::OnTimeout, "Pong");
                                             image.fieldStateName[1] = interned("Pong");
                                             transition(image, 1, ShapeBaseImageData::OnTimeout, "Ping");
                                         });
    ShapeBaseImageData* drop = makeImage(160, "SbStateDrop",
                                         [](ShapeBaseImageData& image)
                                         {
                                             gunStates(image);
                                             image.fieldRecoil[1] =
                                                 ShapeBaseImageData::StateData::LightRecoil;
                                             // Replaces the 0.1 s from gunStates. With no time to
                                             // wait, Fire would go straight on to Ready and, with
                                             // the trigger down, back to Fire, so the state change
                                             // has to notice that the recoil emptied the slot.
                                             image.fieldTimeoutValue[1] = 0.0f;
                                         });
    Carrier carrier(161, new DroppingShape());
    ShapeBase* shape = carrier.shape;
    // The loop starts during the mount itself, so this call returns only because the walk is cut
    // off.
    ASSERT_TRUE(shape->mountImage(loop, 0, true, NetStringRef()));
    bool reported = false;
    // Only the image's name is looked for, so the wording of the message may change.
    for (const test::LoggedLine& line : log.lines())
        reported = reported || line.text.find("SbStateLoop") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_EQ(shape->getMountedImage(0), loop);

    ASSERT_TRUE(shape->mountImage(drop, 1, true, NetStringRef()));
    shape->setImageTriggerState(1, true);
    EXPECT_EQ(shape->getMountedImage(1), nullptr);
    EXPECT_STREQ(shape->getImageState(1), "");
    loop->deleteObject();
    drop->deleteObject();
}

TEST(ShapeImageState, AServerTickEndsTheFadeBeforeItStepsTheImages)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    // The ids 160 and 161 were used in the test before; they can be used again because each test
    // has its own kernel and deletes its objects.
    ShapeBaseImageData* image = makeImage(160, "SbStateAfterFade",
                                          [](ShapeBaseImageData& data)
                                          {
                                              data.fieldStateName[0] = interned("Wait");
                                              data.fieldTimeoutValue[0] = 0.01f;
                                              transition(data, 0, ShapeBaseImageData::OnTimeout, "Done");
                                              data.fieldStateName[1] = interned("Done");
                                              data.fieldScript[1] = interned("onDone");
                                          });
    Con::evaluateText("function SbStateAfterFade::onDone(%this, %obj, %slot, %dt) { $sbStateLog = "
                      "$sbStateLog @ \"state \"; }");
    Carrier carrier(161, new LoggingFadeShape());
    ASSERT_TRUE(carrier.shape->mountImage(image, 0, true, NetStringRef()));
    // Cleared after the mount, so the log holds only what the tick writes.
    Con::setVariableText("$sbStateLog", "");
    // Both times are 0, so the fade is over on the first tick, the same one that takes Wait past
    // its 0.01 s.
    carrier.shape->startFade(0.0f, 0.0f, true);
    carrier.shape->processTick(nullptr);
    EXPECT_STREQ(Con::getVariableText("$sbStateLog"), "fade state ");
    image->deleteObject();
}
