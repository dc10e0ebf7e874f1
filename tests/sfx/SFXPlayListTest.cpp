// Play lists - their defaults, validation, network form and client
// resolution - and the controllers that compile and run them, on the null
// device with sounds of files the tests write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "math/mRandom.h"
#include "platform/platformTime.h"
#include "sfx/sfxController.h"
#include "sfx/sfxPlayList.h"
#include "sfx/sfxSoundFixture.h"
#include "sfx/sfxState.h"
#include "support/logCapture.h"

namespace
{
using Op = SFXController::EOp;

class SFXPlayListTest : public test::SFXSoundFixture
{
protected:
    SFXPlayListTest()
    {
        writeWav("slot.wav", 4410); // 100 ms
        Con::evaluateText(
            "new SFXDescription(ListDesc); new SFXDescription(LoopDesc) { isLooping = true; };");
    }

    SFXPlayList* list(const std::string& name, const std::string& fields)
    {
        if (!Sim::lookupObject("SlotSound"))
            profile("SlotSound", "description = ListDesc; filename = \"sfxsounds:/slot\";");
        return test::scriptObject<SFXPlayList>(
            "new SFXPlayList(" + name + ") { description = ListDesc; " + fields + " };", name.c_str());
    }

    /// A controller of a new list on the null device, played and updated once.
    SFXController* playedOnce(const std::string& name, const std::string& fields)
    {
        if (!system().getDevice() && !system().createDevice("Null", "", false, 8))
            return nullptr;
        SFXPlayList* playList = list(name, fields);
        auto* controller = playList ? dynamic_cast<SFXController*>(system().createSource(playList)) : nullptr;
        if (!controller)
            return nullptr;
        controller->play(0.0f);
        controller->update();
        return controller;
    }

    static std::vector<Op> ops(const SFXController& controller)
    {
        std::vector<Op> result;
        for (const SFXController::Insn& insn : controller.getInstructions())
            result.push_back(insn.mOpcode);
        return result;
    }
};

TEST_F(SFXPlayListTest, DefaultsAndValidation)
{
    SFXPlayList* fresh = list("Fresh", "");
    ASSERT_NE(fresh, nullptr);
    const SFXPlayList::SlotData& slots = fresh->getSlots();
    EXPECT_EQ(fresh->getNumSlotsToPlay(), 48u);
    EXPECT_EQ(fresh->getRandomMode(), SFXPlayList::RANDOM_NotRandom);
    EXPECT_EQ(fresh->getLoopMode(), SFXPlayList::LOOP_All);
    for (std::uint32_t i = 0; i < SFXPlayList::NUM_SLOTS; ++i)
    {
        EXPECT_EQ(slots.mTransitionOut[i], SFXPlayList::TRANSITION_Wait);
        EXPECT_EQ(slots.mTransitionIn[i], SFXPlayList::TRANSITION_None);
        EXPECT_EQ(slots.mFadeTimeIn.mValue[i], -1.0f);
        EXPECT_EQ(slots.mFadeTimeOut.mValue[i], -1.0f);
        EXPECT_EQ(slots.mVolumeScale.mValue[i], 1.0f);
        EXPECT_EQ(slots.mPitchScale.mValue[i], 1.0f);
        EXPECT_EQ(slots.mMinDistance.mValue[i], -1.0f);
        EXPECT_EQ(slots.mMaxDistance.mValue[i], -1.0f);
        EXPECT_EQ(slots.mDelayTimeIn.mValue[i], 0.0f);
        EXPECT_EQ(slots.mRepeatCount[i], 0);
        EXPECT_EQ(slots.mTrack[i].getPointer(), nullptr);
    }

    for (const char* count : {"60", "-1"})
    {
        SCOPED_TRACE(count);
        SFXPlayList* big = list(std::string("Big") + (count[0] == '-' ? "Negative" : "Sixty"),
                                std::string("numSlotsToPlay = ") + count +
                                    "; fadeTimeInVariance[0] = \"0.5 0.2\"; pitchScaleVariance[3] = \"0.5 "
                                    "0.2\"; maxDistanceVariance[0] = \"0.5 0.2\";");
        ASSERT_NE(big, nullptr);
        big->validate();
        EXPECT_EQ(big->getNumSlotsToPlay(), 48u);
        EXPECT_EQ(big->getSlots().mFadeTimeIn.mVariance[0], Point2F(0.2f, 0.2f));
        EXPECT_EQ(big->getSlots().mPitchScale.mVariance[3], Point2F(0.2f, 0.2f));
        EXPECT_EQ(big->getSlots().mMaxDistance.mVariance[0], Point2F(0.5f, 0.2f));
    }
}

TEST_F(SFXPlayListTest, TheNetworkFormAndClientResolution)
{
    // A datablock travels by id, an object made with new by name.
    Con::evaluateText("new SFXState(ListState); datablock SFXProfile(NetSlotSound) { description = ListDesc; "
                      "filename = \"sfxsounds:/slot\"; };");
    ASSERT_NE(Sim::lookupObject("NetSlotSound"), nullptr);
    SFXPlayList* sent =
        list("Sent", "random = OrderedRandom; loopMode = Single; numSlotsToPlay = 48; "
                     "track[0] = NetSlotSound; state[0] = ListState; replay[1] = KeepPlaying; "
                     "repeatCount[2] = -3; delayTimeIn[5] = 1.5; delayTimeInVariance[5] = \"0 "
                     "0.5\"; referenceDistance[0] = 5; maxDistance[0] = 10;");
    ASSERT_NE(sent, nullptr);
    std::vector<std::uint8_t> bytes(16384);
    BitStream out(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    sent->packData(&out);

    BitStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    SFXPlayList received;
    received.unpackData(&in);
    String error;
    ASSERT_TRUE(received.preload(false, error)) << error.c_str();
    EXPECT_EQ(received.getRandomMode(), SFXPlayList::RANDOM_OrderedRandom);
    EXPECT_EQ(received.getLoopMode(), SFXPlayList::LOOP_Single);
    EXPECT_EQ(received.getNumSlotsToPlay(), 48u);
    const SFXPlayList::SlotData& slots = received.getSlots();
    EXPECT_EQ(slots.mTrack[0].getPointer(), Sim::lookupObject("NetSlotSound"));
    EXPECT_EQ(slots.mState[0].getPointer(), Sim::lookupObject("ListState"));
    EXPECT_EQ(slots.mReplayMode[1], SFXPlayList::REPLAY_KeepPlaying);
    EXPECT_EQ(slots.mRepeatCount[2], -3);
    EXPECT_EQ(slots.mDelayTimeIn.mValue[5], 1.5f);
    EXPECT_EQ(slots.mDelayTimeIn.mVariance[5], Point2F(0.0f, 0.5f));
    // Distances are not sent: the client keeps the tracks' own.
    EXPECT_EQ(slots.mMinDistance.mValue[0], -1.0f);
    EXPECT_EQ(slots.mMaxDistance.mValue[0], -1.0f);

    // A track id that names nothing on the client.
    const SimObjectId id = sent->getSlots().mTrack[0].getPointer()->getId();
    Sim::lookupObject("NetSlotSound")->deleteObject();
    BitStream again(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    SFXPlayList orphan;
    orphan.unpackData(&again);
    error = String();
    EXPECT_FALSE(orphan.preload(false, error));
    EXPECT_NE(std::string(error.c_str()).find("sfxResolve - Could not resolve networked SFXTrack"),
              std::string::npos)
        << error.c_str();
    EXPECT_NE(std::string(error.c_str()).find(std::to_string(id)), std::string::npos) << error.c_str();
    EXPECT_EQ(orphan.getSlots().mTrack[0].getPointer(), nullptr);
}

TEST_F(SFXPlayListTest, ModesOutsideTheirTablesTakeTheDefaults)
{
    // Bits as a peer may send them: random 3, replay 5 to 7, stateMode 3.
    SFXPlayList* sent = list("Odd", "");
    ASSERT_NE(sent, nullptr);
    std::vector<std::uint8_t> bytes(16384);
    BitStream out(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    static_cast<SFXTrack*>(sent)->packData(&out);
    out.writeInt(3, 2);
    out.writeInt(1, 1);
    out.writeInt(63, 6);
    for (std::uint32_t i = 0; i < 48; ++i)
        out.writeInt(5 + i % 3, 3);
    for (std::uint32_t i = 0; i < 96; ++i)
        out.writeInt(7, 3);
    for (std::uint32_t i = 0; i < 48; ++i)
        out.writeInt(3, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::uint32_t i = 0; i < 6 * 3 * 48; ++i)
        out.write(nan);
    for (std::uint32_t i = 0; i < 48; ++i)
        out.write(std::int32_t(0));
    for (std::uint32_t i = 0; i < 96; ++i)
        out.writeFlag(false);

    BitStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    SFXPlayList received;
    received.unpackData(&in);
    EXPECT_EQ(received.getRandomMode(), SFXPlayList::RANDOM_NotRandom);
    EXPECT_EQ(received.getNumSlotsToPlay(), 48u);
    for (std::uint32_t i = 0; i < 48; ++i)
    {
        EXPECT_EQ(received.getSlots().mReplayMode[i], SFXPlayList::REPLAY_IgnorePlaying);
        EXPECT_EQ(received.getSlots().mTransitionIn[i], SFXPlayList::TRANSITION_None);
        EXPECT_EQ(received.getSlots().mTransitionOut[i], SFXPlayList::TRANSITION_Wait);
        EXPECT_EQ(received.getSlots().mStateMode[i], SFXPlayList::STATE_StopWhenDeactivated);
        EXPECT_EQ(received.getSlots().mVolumeScale.mValue[i], 1.0f);
        EXPECT_EQ(received.getSlots().mFadeTimeIn.mValue[i], -1.0f);
        EXPECT_EQ(received.getSlots().mPitchScale.mVariance[i], Point2F(0.0f, 0.0f));
    }
}

TEST_F(SFXPlayListTest, SlotsCompileToInstructions)
{
    const struct
    {
        const char* name;
        const char* fields;
        std::vector<Op> ops;
        std::vector<std::int32_t> args;
    } cases[] = {
        {"OneSlot", "track[0] = SlotSound;", {SFXController::OP_Play, SFXController::OP_WaitSingle}, {0, 0}},
        {"LoopSingle",
         "description = LoopDesc; loopMode = Single; track[0] = SlotSound; repeatCount[0] = 3;",
         {SFXController::OP_Play, SFXController::OP_WaitSingle, SFXController::OP_Jump},
         {0, 0, 0}},
        {"RepeatTwice",
         "track[0] = SlotSound; repeatCount[0] = 2;",
         {SFXController::OP_LoopBegin, SFXController::OP_Play, SFXController::OP_WaitSingle,
          SFXController::OP_LoopEnd},
         {2, 0, 0, 1}},
        {"AllStages",
         "track[0] = SlotSound; delayTimeIn[0] = 1; transitionIn[0] = StopAll; delayTimeOut[0] = 2; "
         "transitionOut[0] = WaitAll;",
         {SFXController::OP_Delay, SFXController::OP_StopAll, SFXController::OP_Play, SFXController::OP_Delay,
          SFXController::OP_WaitAll},
         {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SFXPlayList* playList = list(c.name, c.fields);
        ASSERT_NE(playList, nullptr);
        SFXController controller(playList);
        EXPECT_EQ(ops(controller), c.ops);
        std::vector<std::int32_t> args;
        for (const SFXController::Insn& insn : controller.getInstructions())
            args.push_back(insn.mArg);
        EXPECT_EQ(args, c.args);
    }

    SFXPlayList* two = list("TwoOfThree", "numSlotsToPlay = 2; track[0] = SlotSound; track[3] = SlotSound; "
                                          "track[7] = SlotSound; transitionOut[0] = None; transitionOut[3] = "
                                          "None; transitionOut[7] = None;");
    ASSERT_NE(two, nullptr);
    SFXController controller(two);
    ASSERT_EQ(controller.getInstructions().size(), 2u);
    EXPECT_EQ(controller.getInstructions()[0].mSlotIndex, 0u);
    EXPECT_EQ(controller.getInstructions()[1].mSlotIndex, 3u);
}

TEST_F(SFXPlayListTest, AControllerPlaysItsSlotsAndStops)
{
    SFXController* controller = playedOnce("Played", "track[0] = SlotSound; track[1] = SlotSound;");
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->getSources().size(), 1u);
    SFXSource* first = controller->getSources()[0].mPtr.getPointer();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_EQ(controller->getCurrentSlot(), 0u);

    // Pausing the controller pauses its sound; playing resumes it.
    controller->pause(0.0f);
    EXPECT_TRUE(first->isPaused());
    controller->play(0.0f);
    EXPECT_TRUE(first->isPlaying());

    Platform::advanceTime(150);
    controller->update();
    EXPECT_EQ(controller->getCurrentSlot(), 1u);
    Platform::advanceTime(150);
    controller->update();
    EXPECT_TRUE(controller->isStopped());
    EXPECT_EQ(controller->getIp(), 0u);

    // Seeking: a slot no instruction carries rewinds.
    controller->setCurrentSlot(1);
    EXPECT_EQ(controller->getIp(), 2u);
    controller->setCurrentSlot(9);
    EXPECT_EQ(controller->getIp(), 0u);
    controller->setCurrentSlot(1);
    controller->setCurrentSlot(-1);
    EXPECT_EQ(controller->getIp(), 0u);
    const std::string id = std::to_string(controller->getId());
    Con::evaluateText((id + ".setCurrentSlot(1);").c_str());
    EXPECT_EQ(Con::evaluateText(("return " + id + ".getCurrentSlot();").c_str()).getInt(), 1);
}

TEST_F(SFXPlayListTest, AnInactiveStateSkipsItsSlotWhole)
{
    Con::evaluateText("new SFXState(SleepingState);");
    SFXController* controller =
        playedOnce("Gated", "track[0] = SlotSound; state[0] = SleepingState; delayTimeIn[0] = 5; "
                            "track[1] = SlotSound; transitionOut[1] = None;");
    ASSERT_NE(controller, nullptr);
    // The gated slot's delay did not wait: slot 1 played and the list ended.
    ASSERT_EQ(controller->getSources().size(), 1u);
    EXPECT_EQ(controller->getSources()[0].mSlotIndex, 1u);
    EXPECT_TRUE(controller->isStopped());
}

TEST_F(SFXPlayListTest, ARunWithoutProgressStopsForTheUpdate)
{
    test::LogCapture log;
    SFXController* controller = playedOnce("Spinning", "track[0] = SlotSound; repeatCount[0] = -1; "
                                                       "transitionOut[0] = None; replay[0] = SkipIfPlaying;");
    ASSERT_NE(controller, nullptr);
    controller->update();
    int warnings = 0;
    for (const test::LoggedLine& line : log.lines())
        warnings += line.text.find("runs without waiting") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(controller->getSources().size(), 1u);
    EXPECT_TRUE(controller->isPlaying());
}

TEST_F(SFXPlayListTest, ASeededRandomOrderAndItsTraceRepeat)
{
    SFXPlayList* playList =
        list("Shuffled", "random = OrderedRandom; trace = true; track[0] = SlotSound; "
                         "track[1] = SlotSound; track[2] = SlotSound; track[3] = SlotSound; "
                         "delayTimeIn[2] = 0.25;");
    ASSERT_NE(playList, nullptr);
    const auto run = [&]
    {
        globalRandom.setSeed(4242);
        test::LogCapture log;
        SFXController controller(playList);
        std::vector<std::string> lines;
        for (const test::LoggedLine& line : log.lines())
            lines.push_back(line.text);
        std::vector<std::uint32_t> order;
        for (const SFXController::Insn& insn : controller.getInstructions())
            if (insn.mOpcode == SFXController::OP_Play)
                order.push_back(insn.mSlotIndex);
        return std::pair{order, lines};
    };
    const auto [order, lines] = run();
    const auto [again, linesAgain] = run();
    EXPECT_EQ(order, again);
    EXPECT_EQ(lines, linesAgain);
    ASSERT_EQ(order.size(), 4u);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("[SFXController] ip=0: slot=", 0), 0u) << lines[0];
}
} // namespace
