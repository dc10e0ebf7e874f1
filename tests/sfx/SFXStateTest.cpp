// Sound states: the activation and disabling counts with their callbacks,
// inclusion and exclusion, the list of active states, the network form and
// client resolution, and deletion of an active state.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxState.h"
#include "sfxTestSupport.h"

namespace
{
class SFXStateTest : public ::testing::Test
{
protected:
    // The callbacks are defined for the class, so every state a test creates writes to the same
    // log: "+" and the name when it becomes active, "-" when it stops. mScript is already built
    // when this body runs, although it is declared last.
    SFXStateTest()
    {
        Con::evaluateText(
            "function SFXState::onActivate(%this) { $stateLog = $stateLog @ \"+\" @ %this.getName() @ "
            "\" \"; }"
            "function SFXState::onDeactivate(%this) { $stateLog = $stateLog @ \"-\" @ "
            "%this.getName() @ \" \"; }");
        Con::setVariable("$stateLog", "");
    }

    // Declares a named datablock and returns it. States that appear in fields are looked up by
    // name, so they have to be declared first.
    static SFXState* state(const char* name, const std::string& fields = "")
    {
        return test::scriptObject<SFXState>(
            std::string("datablock SFXState(") + name + ") { " + fields + " };", name);
    }
    /// The callbacks raised since the last call.
    static std::string takeLog()
    {
        // Copied before the variable is cleared, so the returned text does not depend on the
        // variable any more.
        std::string log = Con::getVariableText("$stateLog");
        Con::setVariable("$stateLog", "");
        return log;
    }
    // The names come back in list order with a space between them, so the comparisons below check
    // order as well as membership.
    static std::string activeStates() { return Con::evaluateText("return sfxGetActiveStates();").getText(); }

    test::SFXScriptFixture mScript;
};

// A state is active while its activation count is above zero and its disabling count is zero. A
// callback is raised when that result changes, not when a count does.
TEST_F(SFXStateTest, CountsDecideActivityAndEveryChangeRaisesOneCallback)
{
    SFXState* s = state("StateTestCounted");
    ASSERT_NE(s, nullptr);
    struct Step
    {
        const char* operation;
        std::uint32_t active;
        std::uint32_t disabled;
        bool isActive;
        const char* raised;
    };
    // Each row continues from the counts of the one before. Activating a disabled state counts to
    // 1 in silence, and the "+" comes with the enable that follows. Neither count drops below
    // zero: a further deactivate or enable changes nothing and raises nothing.
    const Step steps[] = {
        {"activate", 1, 0, true, "+StateTestCounted "},
        {"activate", 2, 0, true, ""},
        {"deactivate", 1, 0, true, ""},
        {"deactivate", 0, 0, false, "-StateTestCounted "},
        {"deactivate", 0, 0, false, ""},
        {"disable", 0, 1, false, ""},
        {"activate", 1, 1, false, ""},
        {"enable", 1, 0, true, "+StateTestCounted "},
        {"enable", 1, 0, true, ""},
        {"disable", 1, 1, false, "-StateTestCounted "},
        {"disable", 1, 2, false, ""},
        {"deactivate", 0, 2, false, ""},
        {"enable", 0, 1, false, ""},
        {"enable", 0, 0, false, ""},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.operation);
        Con::evaluateText((std::string("StateTestCounted.") + step.operation + "();").c_str());
        EXPECT_EQ(s->getActiveCount(), step.active);
        EXPECT_EQ(s->getDisableCount(), step.disabled);
        EXPECT_EQ(s->isActive(), step.isActive);
        // Asked through script as well, so the console method has to agree with the C++ one.
        EXPECT_EQ(Con::evaluateText("return StateTestCounted.isActive();").getBool(), step.isActive);
        EXPECT_EQ(s->isDisabled(), step.disabled != 0);
        EXPECT_EQ(takeLog(), step.raised);
    }
}

TEST_F(SFXStateTest, InclusionExclusionAndTheActiveList)
{
    state("StateTestB");
    state("StateTestC");
    // Included states are activated together with A and excluded ones are disabled. The excluded
    // state sits in slot 2 with empty slots before it, so gaps must not end the walk.
    SFXState* a = state("StateTestA", "includedStates[0] = StateTestB; excludedStates[2] = StateTestC;");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->getIncludedState(0), nullptr);

    // C has to be active beforehand, otherwise being disabled would raise no callback. Its own "+"
    // is thrown away by the next line.
    Con::evaluateText("StateTestC.activate();");
    takeLog();
    // A reports first, then the included B, then the excluded C. The list grows from C to C A B,
    // and removing C moves B to the front, which leaves B A.
    a->activate();
    EXPECT_EQ(takeLog(), "+StateTestA +StateTestB -StateTestC ");
    // C's entry went to the last one's place.
    EXPECT_EQ(activeStates(), "StateTestB StateTestA");

    // Releases in the same order. C was still activated while it was disabled, so lifting the
    // exclusion brings it back without a new activate().
    a->deactivate();
    EXPECT_EQ(takeLog(), "-StateTestA -StateTestB +StateTestC ");
    EXPECT_EQ(activeStates(), "StateTestC");

    // Something else holding B keeps it active.
    Con::evaluateText("StateTestB.activate();");
    // B now has two activations and keeps one after A lets go. The list runs C B, then C B A, then
    // A B once C is disabled. Removing A leaves B, and C is added again behind it.
    a->activate();
    a->deactivate();
    takeLog();
    EXPECT_TRUE(Sim::lookupObject("StateTestB") &&
                static_cast<SFXState*>(Sim::lookupObject("StateTestB"))->isActive());

    // Disabling takes a state out; enabling puts it at the end.
    EXPECT_EQ(activeStates(), "StateTestB StateTestC");
    Con::evaluateText("StateTestB.disable();");
    EXPECT_EQ(activeStates(), "StateTestC");
    Con::evaluateText("StateTestB.enable();");
    EXPECT_EQ(activeStates(), "StateTestC StateTestB");
}

TEST_F(SFXStateTest, ActiveStatesAreListedInTheOrderTheyBecameActive)
{
    state("StateTestFirst");
    state("StateTestSecond");
    EXPECT_EQ(activeStates(), "");
    Con::evaluateText("StateTestFirst.activate(); StateTestSecond.activate();");
    EXPECT_EQ(activeStates(), "StateTestFirst StateTestSecond");
    Con::evaluateText("StateTestFirst.deactivate();");
    EXPECT_EQ(activeStates(), "StateTestSecond");
}

TEST_F(SFXStateTest, StatesThatIncludeEachOtherHoldEachOther)
{
    state("StateTestX");
    SFXState* y = state("StateTestY", "includedStates[0] = StateTestX;");
    // Set after both exist, because X had to be declared before Y could name it.
    Con::evaluateText("StateTestX.includedStates[3] = StateTestY;");
    auto* x = static_cast<SFXState*>(Sim::lookupObject("StateTestX"));
    ASSERT_EQ(x->getIncludedState(3), y);
    // X activates Y, and Y activates X a second time. X is active already, so the round ends there
    // with a count of 2. The single deactivate brings it down to 1, and both remain active.
    x->activate();
    EXPECT_TRUE(x->isActive() && y->isActive());
    x->deactivate();
    EXPECT_TRUE(x->isActive() && y->isActive());
    EXPECT_EQ(activeStates(), "StateTestX StateTestY");
}

TEST_F(SFXStateTest, DeletingAnActiveStateLeavesTheListAndReleasesWhatItHolds)
{
    SFXState* b = state("StateTestHeld");
    SFXState* c = state("StateTestBarred");
    state("StateTestHolder", "includedStates[1] = StateTestHeld; excludedStates[0] = StateTestBarred;");
    Con::evaluateText("StateTestBarred.activate(); StateTestHolder.activate();");
    EXPECT_EQ(activeStates(), "StateTestHeld StateTestHolder");
    // Deleting has to undo what activating did: Held loses its one activation and Barred its one
    // disabling. Barred still has its own activation, so it returns to the list.
    Con::evaluateText("StateTestHolder.delete();");
    EXPECT_EQ(activeStates(), "StateTestBarred");
    EXPECT_FALSE(b->isActive());
    EXPECT_TRUE(c->isActive());
}

TEST_F(SFXStateTest, PackedReferencesFollowTheEntriesInOrder)
{
    // These states are never registered; setId() gives them the ids that packData() writes.
    SFXState first, third, sent;
    first.setId(5);
    third.setId(16386);
    sent.setIncludedState(0, &first);
    sent.setIncludedState(2, &third);
    std::uint8_t buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packData(&out);
    // An empty slot takes one bit. A filled one takes two flags and a 14-bit number, 16 bits in
    // all. Two filled slots and six empty ones make 2 * 16 + 6 = 38.
    EXPECT_EQ(out.getBitPosition(), 38);

    // The bits are read by hand instead of with unpackData(), so a mistake shared by packing and
    // unpacking cannot hide. Ids are sent less 3: 5 becomes 2, and 16386 becomes 16383, the
    // largest number that fits in 14 bits.
    BitStream in(buffer, sizeof(buffer));
    EXPECT_TRUE(in.readFlag());
    EXPECT_FALSE(in.readFlag());
    EXPECT_EQ(in.readInt(14), 2);
    EXPECT_FALSE(in.readFlag());
    EXPECT_TRUE(in.readFlag());
    EXPECT_FALSE(in.readFlag());
    EXPECT_EQ(in.readInt(14), 16383);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(in.readFlag());
}

TEST_F(SFXStateTest, ClientPreloadStopsAtTheFirstReferenceThatDoesNotResolve)
{
    auto* known = new SFXState;
    ASSERT_TRUE(known->addToSim(200));
    auto* description = new SFXDescription;
    ASSERT_TRUE(description->addToSim(201));

    // The first three only lend their ids to the packed data. Id 200 belongs to a registered
    // state, 201 to a registered object of another class, and 202 to nothing.
    SFXState named, wrongKind, unknownId, sent;
    named.setId(200);
    wrongKind.setId(201);
    unknownId.setId(202);
    sent.setIncludedState(0, &named);
    sent.setExcludedState(1, &wrongKind);
    sent.setExcludedState(3, &unknownId);
    std::uint8_t buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packData(&out);

    SFXState received;
    BitStream in(buffer, sizeof(buffer));
    received.unpackData(&in);
    String error;
    // With true, the server side, nothing is resolved and the call succeeds, so the slot is still
    // null.
    EXPECT_TRUE(received.preload(true, error));
    EXPECT_EQ(received.getIncludedState(0), nullptr);
    // Slot 0 resolves to the registered state before the walk fails. The error names 201 and not
    // 202, so the second bad reference was never reached.
    EXPECT_FALSE(received.preload(false, error));
    EXPECT_STREQ(error.c_str(), "sfxResolve - Could not resolve networked SFXState datalock with id '201'");
    EXPECT_EQ(received.getIncludedState(0), known);
    EXPECT_EQ(received.getExcludedState(1), nullptr);
}
} // namespace
