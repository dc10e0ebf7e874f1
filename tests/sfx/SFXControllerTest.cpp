// Controllers: play lists compiled into instructions and run on the null
// device with sounds of files the tests write - playing, pausing, seeking,
// states, a list that never waits and a seeded random order.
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
#include "sfx/sfxParameter.h"
#include "sfx/sfxPlayList.h"
#include "sfx/sfxSoundFixture.h"
#include "sfx/sfxState.h"
#include "support/logCapture.h"

namespace
{
using SFXControllerTest = test::SFXPlayListFixture;
using Op = SFXController::EOp;

// Each row turns field text into a play list and lets the controller's constructor compile it,
// then compares opcodes and arguments separately. The rows show the order within a slot: delay in,
// transition in, play, delay out, transition out.
TEST_F(SFXControllerTest, SlotsCompileToInstructions)
{
    const struct
    {
        const char* name;
        const char* fields;
        std::vector<Op> ops;
        // An argument's meaning depends on its opcode. In RepeatTwice the LoopBegin carries the
        // count 2, and the LoopEnd carries 1, the index of the Play just after the LoopBegin. In
        // LoopSingle the looping description makes the slot end in a Jump back to 0, and its
        // repeatCount of 3 produces no loop pair. A Delay keeps 0 here, so its time is not found
        // in this argument.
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

    // Slots without a track don't count towards numSlotsToPlay: of the filled slots 0, 3 and 7,
    // the limit of 2 keeps 0 and 3. With every transitionOut set to None a slot compiles to a lone
    // Play, so two instructions stand for two slots.
    SFXPlayList* two = list("TwoOfThree", "numSlotsToPlay = 2; track[0] = SlotSound; track[3] = SlotSound; "
                                          "track[7] = SlotSound; transitionOut[0] = None; transitionOut[3] = "
                                          "None; transitionOut[7] = None;");
    ASSERT_NE(two, nullptr);
    SFXController controller(two);
    ASSERT_EQ(controller.getInstructions().size(), 2u);
    EXPECT_EQ(controller.getInstructions()[0].mSlotIndex, 0u);
    EXPECT_EQ(controller.getInstructions()[1].mSlotIndex, 3u);
}

TEST_F(SFXControllerTest, AControllerPlaysItsSlotsAndStops)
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

    // The virtual clock must move before update(), since the controller waits on the sound of its
    // current slot. One step of 150 outlasts that sound, so the first update moves on to slot 1
    // and the second runs off the end of the list, which stops the controller and rewinds it to
    // instruction 0.
    Platform::advanceTime(150);
    controller->update();
    EXPECT_EQ(controller->getCurrentSlot(), 1u);
    Platform::advanceTime(150);
    controller->update();
    EXPECT_TRUE(controller->isStopped());
    EXPECT_EQ(controller->getIp(), 0u);

    // Seeking: a slot no instruction carries rewinds.
    controller->setCurrentSlot(1);
    // Each slot compiles to a Play and a WaitSingle, so slot 0 takes instructions 0 and 1, and
    // slot 1 begins at 2.
    EXPECT_EQ(controller->getIp(), 2u);
    controller->setCurrentSlot(9);
    EXPECT_EQ(controller->getIp(), 0u);
    // Moving to slot 1 first makes the rewind caused by -1 visible, as the controller already
    // stood at 0 after the failed seek to 9.
    controller->setCurrentSlot(1);
    controller->setCurrentSlot(-1);
    EXPECT_EQ(controller->getIp(), 0u);
    // The object's id serves as its script name, so the same seek and query are also checked
    // through the console methods.
    const std::string id = std::to_string(controller->getId());
    Con::evaluateText((id + ".setCurrentSlot(1);").c_str());
    EXPECT_EQ(Con::evaluateText(("return " + id + ".getCurrentSlot();").c_str()).getInt(), 1);
}

TEST_F(SFXControllerTest, AnInactiveStateSkipsItsSlotWhole)
{
    Con::evaluateText("new SFXState(SleepingState);");
    // The state is created but never activated. If only the Play were skipped, the delay of 5
    // would still hold the list at slot 0. The None on slot 1 lets the list end without waiting
    // for its sound, which is why the controller is already stopped while its source is still
    // listed.
    SFXController* controller =
        playedOnce("Gated", "track[0] = SlotSound; state[0] = SleepingState; delayTimeIn[0] = 5; "
                            "track[1] = SlotSound; transitionOut[1] = None;");
    ASSERT_NE(controller, nullptr);
    // The gated slot's delay did not wait: slot 1 played and the list ended.
    ASSERT_EQ(controller->getSources().size(), 1u);
    EXPECT_EQ(controller->getSources()[0].mSlotIndex, 1u);
    EXPECT_TRUE(controller->isStopped());
}

TEST_F(SFXControllerTest, ARunWithoutProgressStopsForTheUpdate)
{
    // Negative counts repeat without end, the lowest one too (it must not be
    // counted down past its range).
    const struct
    {
        const char* name;
        const char* count;
    } rows[] = {{"Spinning", "-1"}, {"SpinningFromTheBottom", "-2147483648"}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.count);
        // The capture must exist before playedOnce, or a warning logged while the controller
        // starts would be missed.
        test::LogCapture log;
        // Nothing in this list can wait: the transition out is None, and SkipIfPlaying passes over
        // the Play while the first sound is still running. That leaves an endless loop which makes
        // no progress.
        const std::string fields = std::string("track[0] = SlotSound; repeatCount[0] = ") + row.count +
                                   "; transitionOut[0] = None; replay[0] = SkipIfPlaying;";
        SFXController* controller = playedOnce(row.name, fields.c_str());
        ASSERT_NE(controller, nullptr);
        controller->update();
        int warnings = 0;
        for (const test::LoggedLine& line : log.lines())
            warnings += line.text.find("runs without waiting") != std::string::npos ? 1 : 0;
        // Exactly one warning may appear over the start and the extra update together. The
        // controller stays in the playing state with its single source, so giving up a spinning
        // run ends that update's work, not the playback.
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(controller->getSources().size(), 1u);
        EXPECT_TRUE(controller->isPlaying());
    }
}

TEST_F(SFXControllerTest, ASeededRandomOrderAndItsTraceRepeat)
{
    SFXPlayList* playList =
        list("Shuffled", "random = OrderedRandom; trace = true; track[0] = SlotSound; "
                         "track[1] = SlotSound; track[2] = SlotSound; track[3] = SlotSound; "
                         "delayTimeIn[2] = 0.25;");
    ASSERT_NE(playList, nullptr);
    // The order is drawn while the controller is constructed, so the global generator is seeded
    // just before that. Nothing is played: both the trace lines and the instructions come from
    // construction alone.
    const auto run = [&]
    {
        globalRandom.setSeed(4242);
        test::LogCapture log;
        SFXController controller(playList);
        std::vector<std::string> lines;
        for (const test::LoggedLine& line : log.lines())
            lines.push_back(line.text);
        std::vector<std::uint32_t> order;
        // Only Play instructions are collected, because a slot compiles to several instructions
        // and would otherwise appear in the order more than once.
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
    // A search backwards from position 0 can match only at the start, so this tests the prefix.
    // The slot number after it depends on the shuffle and is left open.
    EXPECT_EQ(lines[0].rfind("[SFXController] ip=0: slot=", 0), 0u) << lines[0];
}
TEST_F(SFXControllerTest, ACursorParameterSeeksToTheSlotItsValueNames)
{
    SFXPlayList* playList =
        list("Cursored", "track[0] = SlotSound; track[1] = SlotSound; track[2] = SlotSound;");
    ASSERT_NE(playList, nullptr);
    SFXController controller(playList);
    ASSERT_EQ(controller.getInstructions().size(), 6u);
    EXPECT_EQ(controller.getCurrentSlot(), 0u);
    // The default of 1 differs from the slot 0 the controller starts on, so attaching the
    // parameter has a visible effect.
    Con::evaluateText("new SFXParameter(CursorSlotParam) { internalName = \"CursorSlotParam\"; "
                      "channel = \"Cursor\"; defaultValue = 1; };");
    auto* cursor = dynamic_cast<SFXParameter*>(Sim::lookupObject("CursorSlotParam"));
    ASSERT_NE(cursor, nullptr);
    // Attaching applies the current value at once.
    controller.addParameter(cursor);
    EXPECT_EQ(controller.getCurrentSlot(), 1u);
    EXPECT_EQ(controller.getIp(), 2u);
    // The value's fraction is dropped, not rounded: 2.7 gives slot 2, whose first instruction is 2
    // * 2 = 4. A value of 9 names no slot and rewinds to 0, and the last row shows that the cursor
    // still works after that.
    const struct
    {
        float value;
        std::uint32_t slot;
        std::uint32_t ip;
    } moves[] = {{2.7f, 2, 4}, {2.2f, 2, 4}, {0.0f, 0, 0}, {9.0f, 0, 0}, {1.0f, 1, 2}};
    for (const auto& m : moves)
    {
        // No update() follows the change, so the parameter has to move the controller from within
        // setValue.
        cursor->setValue(m.value);
        EXPECT_EQ(controller.getCurrentSlot(), m.slot) << m.value;
        EXPECT_EQ(controller.getIp(), m.ip) << m.value;
    }
    // The controller is a local that outlives the parameter, so the two are separated before the
    // parameter is deleted.
    controller.removeParameter(cursor);
    cursor->deleteObject();
}

} // namespace
