// A loop whose body calls methods on locals (`%v = %o.step(%v);`, chains,
// dropped results) runs those calls as steps of its decoded stretch and
// stays there from turn to turn: every result, message and trace line must
// be what the words give, also when the object, its name, the method or
// the run's state change in the middle of the loop and a call goes back to
// the words for a while.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/decodedFunction.h"
#include "console/runtime/decodedStretch.h"
#include "console/runtime/scriptDebugHook.h"
#include "console/runtime/scriptRunBudget.h"
#include "executorRuns.h"

namespace
{
// Methods that run decoded (numbers and fields), and McsiP::poke, which
// calls natives and so runs word by word: a case's changes happen there.
constexpr const char* kMcsiMethods = "function McsiE::step(%this, %x) { return %x + 1; }\n"
                                 "function McsiE::flip(%this) { %this.state = !%this.state; return %this; }\n"
                                 "function McsiE::state(%this) { return %this.state; }\n"
                                 "function McsiE::bump(%this, %x) { %this.n = %this.n + %x; }\n"
                                 "function McsiF::step(%this, %x) { return %x + 100; }\n";

/// A debugger whose client comes and goes with mcsiAttach: it counts the
/// frames reported, prints where a breakpoint stopped the run and clears a
/// breakpoint after its second stop.
class CountingDebugger : public ScriptDebugHook
{
public:
    virtual ~CountingDebugger() = default;
    // Gives the natives and the tests a way to set the client's presence. Frames are counted while
    // it is on, but a breakpoint still stops the run while it is off, as the expected texts with a
    // stop after 0 frames show.
    void attach(bool on) { setAttached(on); }
    void codeBlockAdded(CodeBlock*) override {}
    void codeBlockFreed(CodeBlock*) override {}
    // The count goes into the text that executionStopped prints, so an executor that reports one
    // frame more or less than the words do gives a different output and fails the comparison.
    void frameOpened() override { ++mFrames; }
    // Kept apart from the printed count. The test of a client coming and going reads it and zeroes
    // it first; the reset lambdas of the breakpoint tests leave it as it is.
    void frameClosed() override { ++mClosed; }
    // Runs in the middle of the script's loop. Clearing the breakpoint from here lets one run
    // cover both states: turns that stop, then turns that go on without stopping.
    void executionStopped(CodeBlock* code, std::uint32_t line) override
    {
        // Printed through the console, so the stop lands in the captured log in order with the
        // script's own lines and is compared along with them.
        Con::printLine("stopped at line %u after %u frames", line, mFrames);
        // The increment comes first, so stop 1 leaves the breakpoint set and stop 2 clears it.
        // This counts on mStops being even when a run starts, which is why the reset lambdas put
        // it back to 0.
        if (++mStops % 2 == 0)
            code->clearBreakpoint(line);
    }

    // Frames opened while a client was there, since the last reset. It keeps its value when the
    // client goes, so a later stop still prints the old count.
    std::uint32_t mFrames = 0;
    std::uint32_t mClosed = 0;
    // Its parity decides whether a stop clears the breakpoint, so a value left over from another
    // run would shift which stop does so.
    std::uint32_t mStops = 0;
};

// One global object, because the natives and the reset lambdas are plain functions that carry no
// state of their own. Its counts and its attached state outlive a run and a test, so whoever
// relies on them has to reset them first.
CountingDebugger gDebugger;

// Called from a script method, so the client comes or goes while the loop's call to that method is
// still open. The first script argument is argv[1], as argv[0] is the function's name.
void mcsiAttach(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    gDebugger.attach(argv[1].getInt() != 0);
}

/// Sets a breakpoint at a line of the named function's block.
void mcsiBreak(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    // The lookup is in the global namespace, so the name has to be that of a plain function such
    // as mcsiI and not of a method. The string table gives the interned name that findEntry takes.
    // A name without an entry, or an entry without script code, leaves everything as it was.
    NamespaceEntry* entry = Namespace::global()->findEntry(StringTable::get().insert(argv[1].getText()));
    if (entry && entry->mCode)
        (void)entry->mCode->setBreakpoint(static_cast<std::uint32_t>(argv[2].getInt()));
}

/// Turns decoded functions off (0) for a while, and back to how they were (1).
void mcsiDecoding(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    // Static, so that the call with 1 finds what the earlier call with 0 stored. If a 1 came
    // first, it would turn decoded functions on.
    static bool wasEnabled = true;
    if (argv[1].getInt() == 0)
    {
        // The running executor may have decoded functions off already. Storing what is found here,
        // and not assuming true, keeps the call with 1 from switching them on in such a run. The
        // calls have to come in pairs: a second 0 before the 1 would store false.
        wasEnabled = DecodedFunctionCache::isEnabled();
        DecodedFunctionCache::setEnabled(false);
    }
    else
        DecodedFunctionCache::setEnabled(wasEnabled);
}

// Has to follow each start of the script engine and come before the script that uses the natives,
// since runWithNatives builds a new engine for every run.
void registerNatives()
{
    // The two numbers are the least and the greatest argument count with the function's name
    // included, so 2, 2 means exactly one script argument and 3, 3 means two.
    Con::addCommand(nullptr, "mcsiAttach", mcsiAttach, "(on)", 2, 2);
    Con::addCommand(nullptr, "mcsiDecoding", mcsiDecoding, "(on)", 2, 2);
    Con::addCommand(nullptr, "mcsiBreak", mcsiBreak, "(function, line)", 3, 3);
}

/// The lines the script prints (after the methods) under the executors,
/// from a fresh engine with this file's natives; reset runs first.
std::string runWithNatives(const test::Executors& executors, const std::string& script, std::uint64_t turns,
                           void (*reset)())
{
    // Everything is taken down, the engine that SetUp started included, so that methods redefined,
    // packages activated and objects left behind by one run can't change the next. The simulation
    // goes before the engine and comes back after it.
    Sim::shutdown();
    Con::shutdownScriptEngine();
    Con::initScriptEngine();
    Sim::init();
    // Registered on the engine just built; the earlier registrations belonged to the engine that
    // was shut down.
    registerNatives();
    // Called for each executor and before any script text runs, so counts that end up in the
    // output start from the same values every time. The script can then change them freely.
    if (reset)
        reset();
    // A named object, so its switches stay in force to the end of the function, through the run
    // and the reading of its result. An unnamed temporary would be gone at the end of this
    // statement.
    const test::ExecutorSwitches switches(executors);
    // The methods take five lines, so a script's first line is the sixth of the block. Messages
    // and breakpoints count that way: the fourth line of a case shows up as "mcsi.cs (9)".
    const std::string text = std::string(kMcsiMethods) + script;
    // Begun after the engine and the natives are set up, so that the text compared is what the
    // script's run prints.
    test::LogCapture log;
    // 0 stands for a run without a bound, which is what all the cases but the bounded one use.
    ScriptRunBudget::setTurns(turns);
    // Both ways run the same text under the same file name. The name is part of the messages, so a
    // different one would make a run through ".dso" bytes differ from a run from source.
    const ScriptValueRef result = executors.throughDso ? test::runThroughDsoBytes("mcsi.cs", text)
                                                       : Con::evaluateText(text.c_str(), false, "mcsi.cs");
    // The budget is set through a static call and outlives this run, so the bound is taken off
    // again before anything else evaluates script text.
    ScriptRunBudget::setTurns(0);
    // The value of the whole text is joined on after the printed lines, so a wrong last value
    // shows even if nothing printed it. A case ending in an echo gives an empty value, hence "=> "
    // with nothing after it, while a null result reads "<null>" and can't be mistaken for an empty
    // text.
    return test::joinedLines(log) + "=> " + (result.isNull() ? "<null>" : result.getText());
}

/// The script's output under every executor, each checked against the
/// plain interpreter's; the plain output.
std::string expectSameUnderEveryExecutor(const std::string& script, std::uint64_t turns = 0,
                                         void (*reset)() = nullptr)
{
    // Holds the output of the first executor. This relies on test::allExecutors() listing the
    // plain interpreter first; with another order the reference would be some other executor's
    // output.
    std::string plain;
    bool first = true;
    for (const test::Executors& executors : test::allExecutors())
    {
        // Each executor gets its own engine, so nothing decoded or remembered at the call sites
        // under one is there for the next.
        const std::string output = runWithNatives(executors, script, turns, reset);
        // The first output is stored and not compared. The others are checked with EXPECT, so one
        // that differs doesn't end the loop and every differing executor is named with the script
        // it ran.
        if (first)
            plain = output;
        else
            EXPECT_EQ(output, plain) << executors.describe() << "\n" << script;
        first = false;
    }
    // The caller gets the reference to check against its own expected text. Two separate questions
    // are answered that way: whether the executors agree, and whether what they agree on is right.
    return plain;
}

// Brings up the script engine alone. A test that evaluates text directly and creates objects calls
// Sim::init itself, while runWithNatives restarts both for its own runs.
class MethodCallStep : public ::testing::Test
{
protected:
    void SetUp() override { Con::initScriptEngine(); }
    // Runs after a failed ASSERT too, so a debugger hooked up in the middle of a test doesn't stay
    // for the next one.
    void TearDown() override
    {
        // The hook and the client are taken away before the simulation and the engine go down.
        // Both reach beyond one test: the hook is set through a static call and gDebugger is a
        // global.
        ScriptDebug::setHook(nullptr);
        gDebugger.attach(false);
        // Also reached after a test that didn't call Sim::init, such as the one with the client
        // coming and going. The order is the same as in runWithNatives: the simulation first, then
        // the engine.
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
};
} // namespace

// The loop's count and test turn back to the call steps, which go on to the
// count: nothing of the loop is left to the words, and the last call runs
// the count without a dispatch between.
TEST_F(MethodCallStep, LoopOfCallsStaysInTheStretch)
{
    // The functions below create SimObjects, and SetUp starts only the script engine.
    Sim::init();
    Con::evaluateText(kMcsiMethods);
    Con::evaluateText("function mcsiOne(%n) { %o = new SimObject() { class = McsiE; }; %v = 0;"
                      "  for (%i = 0; %i < %n; %i++) %v = %o.step(%v); %o.delete(); return %v; }");
    // In a block of its own: the stretches are found by block.
    Con::evaluateText("function mcsiChain(%n) { %o = new SimObject() { class = McsiE; }; %v = 0;"
                      "  for (%i = 1; %i <= %n; %i++) { %v = %o.flip().state(); %o.bump(%i); }"
                      "  %s = %o.n; %o.delete(); return %v @ \",\" @ %s; }");
    // Running the functions comes before looking at their stretches, and shows that the loop gives
    // the right values. Twenty steps from 0 give 20. In the chain, five flips of an empty state
    // end at 1, and bump adds 1 + 2 + 3 + 4 + 5 = 15.
    EXPECT_STREQ(Con::evaluateText("return mcsiOne(20);").getText(), "20");
    EXPECT_STREQ(Con::evaluateText("return mcsiChain(5);").getText(), "1,15");

    // What the loop of each function should look like once decoded: one entry for each call step,
    // so the length of the list is also the number of steps the walk below takes before it has to
    // be back at the count.
    struct Expected
    {
        const char* function;
        std::vector<std::uint8_t> chained; ///< per call step of the body, in order
    };
    // mcsiOne has one plain call. In mcsiChain, flip().state() is a single step although it makes
    // two calls, and bump is the second step, so the list is 1, 0.
    for (const Expected& expected : {Expected{"mcsiOne", {0}}, Expected{"mcsiChain", {1, 0}}})
    {
        // Stays null if no stretch begins with the joined count and compare, which would mean the
        // loop wasn't decoded in the form this test describes.
        const DecodedStretch* loop = nullptr;
        // A function can have several stretches. The loop's is told by its first op, the count
        // with the test behind it; the check for empty comes first because ops[0] needs an
        // element.
        for (const DecodedStretch* stretch : test::stretchesOfFunction(expected.function))
            if (!stretch->ops.empty() && stretch->ops[0].step == StretchStep::CountThenCompareLocalJump)
                loop = stretch;
        // ASSERT and not EXPECT: the lines below read through the pointer.
        ASSERT_NE(loop, nullptr) << expected.function;
        // A stretch that hands back would leave part of the loop to the words, and that is what
        // this test rules out.
        EXPECT_FALSE(loop->handBack);
        // Held by reference because its address matters: the walk compares op pointers with it to
        // see that the loop closes on this very op.
        const StretchOp& count = loop->ops[0];
        // The count and the test are one op with a second half. That half holds the jump's target,
        // so it is needed before the body can be found.
        ASSERT_NE(count.secondOp, nullptr);
        // The jump taken while the test holds leads to the body, so the walk starts at the body's
        // first call.
        const StretchOp* op = count.secondOp->targetOp;
        for (const std::uint8_t chained : expected.chained)
        {
            // ASSERT, since the checks below read fields that describe a method call and would say
            // nothing about an op of another kind.
            ASSERT_EQ(op->step, StretchStep::MethodCall) << expected.function;
            // For a method call step, create tells whether it is a chain: true for flip().state(),
            // false for step and bump.
            EXPECT_EQ(op->create, chained != 0) << expected.function;
            EXPECT_FALSE(op->inRegisters);
            // The last call runs the count and test right after it.
            EXPECT_EQ(op->countsNext, op->nextOp == &count) << expected.function;
            // Each call holds its locals' slots (the object, and one more
            // for step and bump), its calls and the stored local (none for
            // a drop; a chain's apart).
            const bool stores = std::string(expected.function) == "mcsiOne" || chained;
            // The slots are the locals read by the step: %o alone for the chain, %o and %v for
            // step, %o and %i for bump.
            EXPECT_EQ(op->shape.count, chained ? 1 : 2) << expected.function;
            // One link for each method called, so flip().state() has two and a plain call has one.
            EXPECT_EQ(op->shape.linkCount, chained ? 2 : 1) << expected.function;
            EXPECT_EQ(op->shape.framesLeftShut, chained != 0) << expected.function;
            // Slot 0 stands for no target. In mcsiOne the step stores into %v and has one; bump's
            // result is dropped and it has none; the chain has none here either, because its
            // target is kept in chainTargetSlot.
            EXPECT_EQ(op->shape.targetSlot != 0, stores && !chained) << expected.function;
            // The counterpart of the check above: set for the chain that stores into %v, and zero
            // for both plain calls.
            EXPECT_EQ(op->shape.chainTargetSlot != 0, stores && chained) << expected.function;
            // Follows the order the ops run in, so an op of any other kind between two calls would
            // fail the ASSERT at the top of the next turn.
            op = op->nextOp;
        }
        // After the listed calls the next op has to be the count itself. An extra step at the end
        // of the body, or a way out of the loop, would show here.
        EXPECT_EQ(op, &count) << expected.function;
    }
}

// Each script runs under every executor, from source and from ".dso", with
// the same output as the plain interpreter, which prints what the case
// expects.
TEST_F(MethodCallStep, LoopsOfCallsAgreeWithTheWords)
{
    // One script with its whole expected output. The script is put behind the shared methods and
    // runs from a fresh engine, so cases may reuse function and object names: mcsiN, for one, is
    // defined by several of them.
    struct Case
    {
        // Shown when the expected text isn't met, to tell the cases apart.
        const char* name;
        // Changes in the middle of a loop go through McsiP::poke(%i), which a case defines for
        // itself. It runs at the end of a turn, so a change made at %i == 1 is first seen by the
        // call in turn 2.
        const char* script;
        // Compared in full: messages with their position, echoed lines, then "=> " and the value
        // of the whole text.
        const char* expected;
    };
    // The values tell in which turn a change took hold. For the renamed object, step adds 1 in
    // turns 0 and 1, then the name belongs to the McsiF object and 100 is added twice: 202. For
    // the redefined method, 1 and 2 are followed by "slow 2" and "slow 12", giving 12 and 22, then
    // two turns of 100 end at 222. For the package, 2 grows by 1000 twice and by 1 twice: 2004.
    // One turn too early or too late would change each of these sums.
    const Case cases[] = {
        {"numbers stored, results dropped, chains",
         "function mcsiA(%n) { %o = new SimObject() { class = McsiE; }; %v = 0; %w = 0;\n"
         "  for (%i = 0; %i < %n; %i++) { %v = %o.step(%v); %o.bump(%v); %w = %o.flip().state(); }\n"
         "  %r = %v @ \",\" @ %o.n @ \",\" @ %w; %o.delete(); return %r; }\n"
         "echo(mcsiA(7));",
         "7,28,1\n=> "},
        {"results dropped at the top level, where the text stays",
         "%o = new SimObject() { class = McsiE; }; for (%i = 0; %i < 4; %i++) %o.bump(%i);\n"
         "echo(%o.n); for (%i = 0; %i < 3; %i++) %o.step(%i);",
         "6\n=> 3"},
        {"a text result stored, and a chain ending in a native method",
         "function McsiE::tag(%this, %x) { return \"t\" @ %x; }\n"
         "function mcsiB() { %o = new SimObject(McsiNamedB) { class = McsiE; }; %r = \"\";\n"
         "  %p = new SimObject() { class = McsiE; }; %p.setName(\"+12x\"); %q = \"+12x\";\n"
         "  for (%i = 0; %i < 3; %i++) { %t = %o.tag(%i); %n = %o.flip().getName(); %m = %q.flip().getId();\n"
         "  %r = %r @ %t @ %n @ (%m == %p); }\n"
         "  %o.delete(); %p.delete(); return %r; }\n"
         "echo(mcsiB());",
         "t0McsiNamedB1t1McsiNamedB1t2McsiNamedB1\n=> "},
        {"object named by text deleted in the loop",
         "function McsiP::poke(%this, %i) { if (%i == 1) McsiNamedC.delete(); }\n"
         "function mcsiC() { new SimObject(McsiNamedC) { class = McsiE; }; %o = \"McsiNamedC\";\n"
         "  %p = new SimObject() { class = McsiP; }; %v = 0;\n"
         "  for (%i = 0; %i < 4; %i++) { %v = %o.step(%v); %p.poke(%i); }\n"
         "  %p.delete(); return %v @ \".\"; }\n"
         "echo(mcsiC());",
         "mcsi.cs (9): Unable to find object: 'McsiNamedC' attempting to call function 'step'\n"
         "mcsi.cs (9): Unable to find object: 'McsiNamedC' attempting to call function 'step'\n"
         ".\n=> "},
        {"object renamed in the loop, another given its name",
         "function McsiP::poke(%this, %i) { if (%i == 1) { %this.a.setName(\"McsiOtherD\");\n"
         "  %this.b.setName(\"McsiNamedD\"); } }\n"
         "function mcsiD() { %a = new SimObject(McsiNamedD) { class = McsiE; };\n"
         "  %b = new SimObject() { class = McsiF; }; %p = new SimObject() { class = McsiP; a = %a; b = %b; "
         "};\n"
         "  %o = \"McsiNamedD\"; %v = 0; for (%i = 0; %i < 4; %i++) { %v = %o.step(%v); %p.poke(%i); }\n"
         "  %a.delete(); %b.delete(); %p.delete(); return %v; }\n"
         "echo(mcsiD());",
         "202\n=> "},
        {"method redefined in the loop: words for a while, then direct again",
         "function McsiP::poke(%this, %i) {\n"
         "  if (%i == 1) eval(\"function McsiE::step(%this, %x) { echo(\\\"slow\\\" SPC %x); return %x + 10; "
         "}\");\n"
         "  if (%i == 3) eval(\"function McsiE::step(%this, %x) { return %x + 100; }\"); }\n"
         "function mcsiE() { %o = new SimObject() { class = McsiE; }; %p = new SimObject() { class = McsiP; "
         "};\n"
         "  %v = 0; for (%i = 0; %i < 6; %i++) { %v = %o.step(%v); %p.poke(%i); }\n"
         "  %o.delete(); %p.delete(); return %v; }\n"
         "echo(mcsiE());",
         "slow 2\nslow 12\n222\n=> "},
        {"a call that does not run directly for a few turns, then does for hundreds",
         "function McsiP::poke(%this, %i) {\n"
         "  if (%i == 1) eval(\"function McsiE::step(%this, %x) { return %x + strlen(\\\"ab\\\"); }\");\n"
         "  if (%i == 3) eval(\"function McsiE::step(%this, %x) { return %x + 1; }\"); }\n"
         "function mcsiK() { %o = new SimObject() { class = McsiE; }; %p = new SimObject() { class = McsiP; "
         "};\n"
         "  %v = 0; for (%i = 0; %i < 600; %i++) { %v = %o.step(%v); %p.poke(%i); }\n"
         "  %o.delete(); %p.delete(); return %v; }\n"
         "echo(mcsiK());",
         "602\n=> "},
        {"a Parent:: callee redefined in the loop to one that runs word by word, after the caller changed "
         "a field",
         "function McsiB::mcsiCount(%this, %x) { return %x + 1; }\n"
         "function McsiE::mcsiCount(%this, %x) { %this.n = %this.n + 1; %y = Parent::mcsiCount(%this, %x);\n"
         "  return %y + 1; }\n"
         "function McsiP::poke(%this, %i) { if (%i == 2) eval(\"function McsiB::mcsiCount(%this, %x) {\"\n"
         "  @ \"echo(\\\"base\\\" SPC %x); return %x + 2; }\"); }\n"
         "function mcsiN() { %o = new SimObject() { class = McsiE; superClass = McsiB; };\n"
         "  %p = new SimObject() { class = McsiP; };\n"
         "  %v = 0; for (%i = 0; %i < 5; %i++) { %v = %o.mcsiCount(%v); %p.poke(%i); }\n"
         "  %r = %v SPC %o.n; %o.delete(); %p.delete(); return %r; }\n"
         "echo(mcsiN());",
         "base 6\nbase 9\n12 5\n=> "},
        {"package activated and deactivated in the loop",
         "package McsiPack { function McsiE::step(%this, %x) { return %x + 1000; } };\n"
         "function McsiP::poke(%this, %i) { if (%i == 1) activatePackage(McsiPack);\n"
         "  if (%i == 3) deactivatePackage(McsiPack); }\n"
         "function mcsiF() { %o = new SimObject() { class = McsiE; }; %p = new SimObject() { class = McsiP; "
         "};\n"
         "  %v = 0; for (%i = 0; %i < 6; %i++) { %v = %o.step(%v); %p.poke(%i); }\n"
         "  %o.delete(); %p.delete(); return %v; }\n"
         "echo(mcsiF());",
         "2004\n=> "},
        {"calls traced for a few turns",
         "function McsiP::poke(%this, %i) { if (%i == 1) trace(true); if (%i == 2) trace(false); }\n"
         "function mcsiG() { new SimObject(McsiNamedG) { class = McsiE; }; %o = \"McsiNamedG\";\n"
         "  new SimObject(McsiPokeG) { class = McsiP; }; %p = \"McsiPokeG\";\n"
         "  %v = 0; for (%i = 0; %i < 4; %i++) { %v = %o.step(%v); %p.poke(%i); }\n"
         "  McsiNamedG.delete(); McsiPokeG.delete(); return %v; }\n"
         "echo(mcsiG());",
         "         Console trace enabled.\n"
         "      Leaving McsiP::poke() - return \n"
         "      Entering McsiE::step(McsiNamedG, 2)\n"
         "      Leaving McsiE::step() - return 3\n"
         "      Entering McsiP::poke(McsiPokeG, 2)\n"
         "Console trace disabled.\n"
         "4\n=> "},
        {"results stored into the loop's count and into a global",
         "function mcsiL() { %o = new SimObject() { class = McsiE; }; %v = 0; %t = 0;\n"
         "  for (%i = 0; %i < 20; %i++) { %i = %o.step(%i); $mcsiL = %o.step(%v); %v = $mcsiL; %t++; }\n"
         "  %o.delete(); return %i @ \",\" @ %v @ \",\" @ %t @ \",\" @ $mcsiL; }\n"
         "echo(mcsiL());",
         "20,10,10,10\n=> "},
        {"one call a turn, the count and test right after it: the bound and the count stored by the "
         "call, a text bound and count, counts up to a constant and down",
         "function McsiE::less(%this, %x) { return %x - 1; }\n"
         "function mcsiM() { %o = new SimObject() { class = McsiE; }; %n = 20; %v = 0;\n"
         "  for (%i = 0; %i < %n; %i++) %n = %o.less(%n);\n"
         "  for (%j = 1; %j <= 40; %j++) %j = %o.step(%j);\n"
         "  %t = \"1\" @ \"2\"; for (%k = \"3\"; %k < %t; %k++) %v = %o.step(%v);\n"
         "  for (%m = 10; %m > 0; %m--) %v = %o.step(%v);\n"
         "  %o.delete(); return %i @ \",\" @ %n @ \",\" @ %j @ \",\" @ %k @ \",\" @ %m @ \",\" @ %v; }\n"
         "echo(mcsiM());",
         "10,10,41,12,0,19\n=> "},
        {"the object's local given another object, a name, an id as a float, a name of nothing, and "
         "back",
         "function mcsiN() { %a = new SimObject(McsiNamedN) { class = McsiE; };\n"
         "  %b = new SimObject() { class = McsiF; }; %o = %a; %v = 0;\n"
         "  for (%i = 0; %i < 12; %i++) { %v = %o.step(%v); if (%i == 2) %o = %b;\n"
         "  if (%i == 4) %o = \"McsiNamedN\"; if (%i == 6) %o = %b.getId() * 1.0;\n"
         "  if (%i == 8) %o = \"McsiNowhereN\"; if (%i == 10) %o = %a; }\n"
         "  %a.delete(); %b.delete(); return %v; }\n"
         "echo(mcsiN());",
         "mcsi.cs (8): Unable to find object: 'McsiNowhereN' attempting to call function 'step'\n"
         "mcsi.cs (8): Unable to find object: 'McsiNowhereN' attempting to call function 'step'\n"
         "1\n=> "},
        {"calls passing no local, one, three and seven besides the object, and eight (more than go "
         "directly)",
         "function McsiE::none(%this) { return 7; }\n"
         "function McsiE::three(%this, %a, %b, %c) { return %a * 100 + %b * 10 + %c; }\n"
         "function McsiE::seven(%this, %a, %b, %c, %d, %e, %f, %g) { return %a - %b + %c - %d + %e - %f + "
         "%g; "
         "}\n"
         "function McsiE::eight(%this, %a, %b, %c, %d, %e, %f, %g, %h) { return %a + %b + %c + %d + %e + %f "
         "+ %g + %h; }\n"
         "function mcsiO() { %o = new SimObject() { class = McsiE; }; %s = 0; %x = 1; %y = 2; %z = 3;\n"
         "  for (%i = 0; %i < 5; %i++) { %n = %o.none(); %t = %o.three(%i, %x, %z);\n"
         "  %s = %o.seven(%i, %x, %y, %z, %n, %t, %s); %e = %o.eight(%i, %x, %y, %z, %n, %t, %s, %i); }\n"
         "  %o.delete(); return %n @ \",\" @ %t @ \",\" @ %s @ \",\" @ %e; }\n"
         "echo(mcsiO());",
         "7,413,-1030,-596\n=> "},
        {"a local passed and the local stored first met in the loop, with and without the warning",
         "function mcsiP() { %o = new SimObject() { class = McsiE; };\n"
         "  for (%i = 0; %i < 5; %i++) { %w = %o.step(%u); %u = %w + %i; }\n"
         "  %o.delete(); return %u @ \",\" @ %w; }\n"
         "echo(mcsiP()); $Con::warnUndefinedVariables = true; echo(mcsiP());\n"
         "$Con::warnUndefinedVariables = false;",
         "15,11\nVariable referenced before assignment: %u\n15,11\n=> "},
        {"the result stored into the object's own local, the object named by an id and by a name",
         "function McsiE::self(%this) { %this.n = %this.n + 1; return %this; }\n"
         "function mcsiQ() { %o = new SimObject() { class = McsiE; }; %k = %o;\n"
         "  for (%i = 0; %i < 5; %i++) %o = %o.self();\n"
         "  %r = (%o == %k) @ \",\" @ %o.n; new SimObject(McsiNamedQ) { class = McsiE; };\n"
         "  %o = \"McsiNamedQ\"; for (%i = 0; %i < 5; %i++) %o = %o.self();\n"
         "  %r = %r @ \",\" @ %o @ \",\" @ McsiNamedQ.n; %k.delete(); McsiNamedQ.delete(); return %r; }\n"
         "echo(mcsiQ());",
         "1,5,McsiNamedQ,5\n=> "},
        {"chains whose first call returns an object's id, another's, a number naming nothing, a fraction, "
         "a negative one, and a field naming nothing, naming an object and naming it by id",
         "function McsiE::num(%this, %x) { return %x + 0; }\n"
         "function McsiE::pick(%this) { return %this.next; }\n"
         "function McsiF::state(%this) { return 40; }\n"
         "function McsiP::nextX(%this, %i) { %k = %i % 10; if (%k == 1) return 100000 + %i;\n"
         "  if (%k == 2) return %i + 0.5; if (%k == 3) return %this.other; if (%k == 4) return -%i;\n"
         "  if (%k == 5) %this.o.next = \"McsiNowhere\" @ %i; if (%k == 6) %this.o.next = \"McsiNamedR\";\n"
         "  if (%k == 7) %this.o.next = %this.o.getId(); if (%k == 0 || %k >= 8) %this.o.next = \"McsiGone\" "
         "@ "
         "%i;\n"
         "  return %this.o; }\n"
         "function mcsiR() { %o = new SimObject() { class = McsiE; state = 3; next = \"McsiNamedR\"; };\n"
         "  %p = new SimObject() { class = McsiP; o = %o; other = new SimObject(McsiNamedR) { class = McsiF; "
         "}; };\n"
         "  %x = %o;\n"
         "  for (%i = 0; %i < 30; %i++) { %v = %o.num(%x).state(); %w = %o.pick().state(); %o.bump(%v);\n"
         "  %o.bump(%w); %x = %p.nextX(%i); }\n"
         "  %r = %o.n; %p.other.delete(); %o.delete(); %p.delete(); return %r; }\n"
         "echo(mcsiR());",
         "mcsi.cs (17): Unable to find object: 'McsiGone0' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: '100001' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone0' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: '2.5' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone0' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone0' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: '-4' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone0' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiNowhere5' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone8' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone9' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone10' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: '100011' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone10' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: '12.5' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone10' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone10' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: '-14' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone10' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiNowhere15' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone18' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone19' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone20' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: '100021' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone20' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: '22.5' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone20' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone20' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: '-24' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone20' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiNowhere25' attempting to call function 'state'\n"
         "mcsi.cs (17): Unable to find object: 'McsiGone28' attempting to call function 'state'\n"
         "343\n"
         "=> "},
        {"the second method of a chain redefined to one calling a native and back, and a native one "
         "replaced by a package's script method and back",
         "package McsiPackS { function McsiE::getClassName(%this) { return %this.state + 5; } };\n"
         "function McsiP::poke(%this, %i) {\n"
         "  if (%i == 100) eval(\"function McsiE::state(%this) { return strlen(\\\"abc\\\") + %this.state; "
         "}\");\n"
         "  if (%i == 300) eval(\"function McsiE::state(%this) { return %this.state + 10; }\");\n"
         "  if (%i == 200) activatePackage(McsiPackS); if (%i == 400) deactivatePackage(McsiPackS); }\n"
         "function mcsiS() { %o = new SimObject() { class = McsiE; }; %p = new SimObject() { class = McsiP; "
         "};\n"
         "  for (%i = 0; %i < 500; %i++) { %v = %o.flip().state(); %w = %o.flip().getClassName();\n"
         "  %o.bump(%v); %o.bump(%w); %p.poke(%i); }\n"
         "  %r = %o.n; %o.delete(); %p.delete(); return %r; }\n"
         "echo(mcsiS());",
         "4090\n"
         "=> "},
        {"chains of three calls and of four, stored and dropped, and a first call that does not run "
         "directly and deletes its object",
         "function McsiE::kill(%this) { %n = %this.getName(); %this.delete(); return %n; }\n"
         "function McsiE::make(%this, %i) { return new SimObject(McsiKillT) { class = McsiE; state = %i; }; "
         "}\n"
         "function McsiE::three(%this) { %this.state = %this.state + 3; return %this; }\n"
         "function mcsiT() { %o = new SimObject() { class = McsiE; };\n"
         "  for (%i = 0; %i < 50; %i++) { %v = %o.three().three().state(); %o.three().flip().three();\n"
         "  %w = %o.flip().flip().flip().state(); %o.bump(%v); %o.bump(%w); }\n"
         "  %r = %o.n @ \",\" @ %o.state;\n"
         "  for (%i = 0; %i < 3; %i++) { %k = %o.make(%i); %u = %k.kill().state(); %r = %r @ \",\" @ %u; }\n"
         "  %o.delete(); return %r; }\n"
         "echo(mcsiT());",
         "mcsi.cs (13): Unable to find object: 'McsiKillT' attempting to call function 'state'\n"
         "mcsi.cs (13): Unable to find object: 'McsiKillT' attempting to call function 'state'\n"
         "mcsi.cs (13): Unable to find object: 'McsiKillT' attempting to call function 'state'\n"
         "300,0,,,\n"
         "=> "},
        {"chains on an object named by a text, and on through a method that returns another object",
         "function McsiE::other(%this) { return %this.next; }\n"
         "function mcsiN() { %o = new SimObject(McsiNamedN) { class = McsiE; };\n"
         "  %p = new SimObject() { class = McsiE; state = 5; }; %o.next = %p; %q = \"McsiNamedN\"; %r = \"\";\n"
         "  for (%i = 0; %i < 40; %i++) { %v = %q.flip().state(); %w = %q.flip().flip().state();\n"
         "  %u = %o.flip().other().flip().state(); %r = %r @ %v @ %w @ %u; }\n"
         "  %o.delete(); %p.delete(); return %r; }\n"
         "echo(mcsiN());",
         "110111110111110111110111110111110111110111110111110111110111"
         "110111110111110111110111110111110111110111110111110111110111\n=> "},
        {"chains whose calls read and write fields between selections of fields with an index, in a "
         "function and at the top level, stored and joined",
         "function McsiE::twice(%this) { %this.n = %this.n + 2; return %this; }\n"
         "function mcsiU() { %o = new SimObject() { class = McsiE; n = 0; }; %o.tab[3] = 5; %r = \"\";\n"
         "  for (%i = 0; %i < 5; %i++) { %x = %o.tab[3]; %w = %o.flip().twice().state();\n"
         "  %r = %r @ %o.twice().flip().state() @ %o.tab[%i + 1]; %o.tab[%i] = %w; }\n"
         "  %r = %r @ \",\" @ %o.n @ \",\" @ %x @ %o.tab[2]; %o.delete(); return %r; }\n"
         "echo(mcsiU());\n"
         "%o = new SimObject() { class = McsiE; n = 1; }; %o.tab[1] = 4;\n"
         "for (%i = 0; %i < 3; %i++) { %w = %o.twice().flip().state(); %t = %o.tab[%i] @ %o.flip().state(); }\n"
         "echo(%w SPC %t SPC %o.n); %o.delete();",
         "000500,20,11\n1 0 7\n=> "},
        {"break and continue around the calls",
         "function mcsiH() { %o = new SimObject() { class = McsiE; }; %v = 0; %s = 0;\n"
         "  for (%i = 0; %i < 100; %i++) { %v = %o.step(%v); if (%v % 2) continue; %o.bump(%v);\n"
         "  if (%v >= 10) break; } %s = %o.n; %o.delete(); return %v @ \",\" @ %s @ \",\" @ %i; }\n"
         "echo(mcsiH());",
         "10,30,9\n=> "},
    };
    // The call compares the executors with each other, and the EXPECT_EQ compares the plain output
    // with the case. A failure of the second alone means that all of them agree on something other
    // than the expected text.
    for (const Case& c : cases)
        EXPECT_EQ(expectSameUnderEveryExecutor(c.script), c.expected) << c.name;
}

// A method whose body is one return of a parameter and a constant is run
// straight from the call: every kind of argument, a missing one, each
// operation, and what watches calls or changes the method in the middle of
// the loop give what the words give.
TEST_F(MethodCallStep, OneReturnMethodsAgreeWithTheWords)
{
    // Goes in front of each script of this test. One turn from %start = 1 reads: step gives 2,
    // mcsiSub -0.5, mcsiMul -1.5 and mcsiDiv -inf. mcsiSecond without its second argument gives 1
    // and with -0.5 gives 0.5, so their sum is 1.5. step without an argument gives 1. The turn is
    // printed as "2 -0.5 -1.5 -inf 1.5 1,". All six values are printed each turn, so a wrong one
    // can be traced to its call.
    constexpr const char* kOneReturn =
        "function McsiE::mcsiSub(%this, %x) { return %x - 2.5; }\n"
        "function McsiE::mcsiMul(%this, %x) { return %x * 3; }\n"
        "function McsiE::mcsiDiv(%this, %x) { return %x / 0; }\n"
        "function McsiE::mcsiSecond(%this, %a, %b) { return %b + 1; }\n"
        "function mcsiTurns(%o, %start, %n) { %v = %start; %r = \"\";\n"
        "  %p = new SimObject() { class = McsiP; o = %o; }; for (%i = 0; %i < %n; %i++) {\n"
        "  %v = %o.step(%v); %w = %o.mcsiSub(%v); %x = %o.mcsiMul(%w); %y = %o.mcsiDiv(%x);\n"
        "  %z = %o.mcsiSecond(%v) + %o.mcsiSecond(%v, %w); %u = %o.step(); %p.poke(%i);\n"
        "  %r = %r @ %v SPC %w SPC %x SPC %y SPC %z SPC %u @ \",\"; } %p.delete(); return %r; }\n";
    // Unlike the cases of the test before, these give a part of the output and not all of it,
    // since the starts and the traced turns print a lot.
    struct Case
    {
        const char* name;
        // Defines McsiP::poke, which mcsiTurns calls at the end of every turn; a case that changes
        // nothing still needs an empty one.
        const char* script;
        /// A line the output holds.
        const char* shows;
    };
    // In the case that redefines methods, each turn shows the next change. With %v = 3, mcsiSub
    // gives 3 * 2 - 2.5 = 3.5; with 4 it gives 4 / 4 = 1. Then mcsiSecond returns its first
    // parameter plus 1, so with 5 the sum is 6 + 6 = 12. Last, step returns its missing second
    // parameter plus 1, so %v falls to 1. In the case that changes the class, McsiF has step
    // alone: 4 becomes 104, the other calls give empty texts and their sum is 0.
    const Case cases[] = {
        {"arguments of every kind",
         "function McsiP::poke(%this, %i) {}\n"
         "%o = new SimObject() { class = McsiE; };\n"
         "foreach$ (%start in \"5 abc 2.5 16777217 4294967295 -0 0x10 1e40 -2147483648\")\n"
         "  echo(mcsiTurns(%o, %start, 3));\n"
         "echo(mcsiTurns(%o, \"\", 2) @ mcsiTurns(%o, 0.1, 2)); %o.delete();",
         "\n1.67772e+07 1.67772e+07 5.03316e+07 inf 1.67772e+07 1,1.67772e+07 1.67772e+07 5.03316e+07 inf "
         "1.67772e+07 1,1.67772e+07 1.67772e+07 5.03316e+07 inf 1.67772e+07 1,\n"
         "4.29497e+09 4.29497e+09 1.28849e+10 inf 4.29497e+09 1,4.29497e+09 4.29497e+09 1.28849e+10 inf "
         "4.29497e+09 1,4.29497e+09 4.29497e+09 1.28849e+10 inf 4.29497e+09 1,\n1 -1.5 -4.5 -inf 0.5 1,2 "
         "-0.5 "
         "-1.5 -inf 1.5 1,3 0.5 1.5 inf 2.5 1,\n17 14.5 43.5 inf 16.5 1,18 15.5 46.5 inf 17.5 1,19 16.5 49.5 "
         "inf "
         "18.5 1,\ninf inf inf inf inf 1,inf inf inf inf inf 1,inf inf inf inf inf 1,\n"
         "-2.14748e+09 -2.14748e+09 -6.44244e+09 -inf -2.14748e+09 1,-2.14748e+09 -2.14748e+09 -6.44244e+09 "
         "-inf -2.14748e+09 1,-2.14748e+09 -2.14748e+09 -6.44244e+09 -inf -2.14748e+09 1,\n"
         "1 -1.5 -4.5 -inf 0.5 1,2 -0.5 -1.5 -inf 1.5 1,1.1 -1.4 -4.2 -inf 0.6 1,2.1 -0.4 -1.2 -inf 1.6 "
         "1,\n"},
        {"undefined variables warned of for a few turns",
         "function McsiP::poke(%this, %i) { $Con::warnUndefinedVariables = %i == 1; }\n"
         "%o = new SimObject() { class = McsiE; }; echo(mcsiTurns(%o, 1, 4)); %o.delete();",
         "Variable referenced before assignment: %b\nVariable referenced before assignment: %x\n"
         "2 -0.5 -1.5 -inf 1.5 1,3 0.5 1.5 inf 2.5 1,4 1.5 4.5 inf 3.5 1,5 2.5 7.5 inf 4.5 1,\n"},
        {"traced for a few turns",
         "function McsiP::poke(%this, %i) { if (%i == 1) trace(true); if (%i == 2) trace(false); }\n"
         "%o = new SimObject() { class = McsiE; }; echo(mcsiTurns(%o, 1, 4)); %o.delete();",
         "      Leaving McsiE::mcsiDiv() - return inf\n      Entering McsiE::mcsiSecond("},
        {"decoded functions turned off for a few turns",
         "function McsiP::poke(%this, %i) { if (%i == 1) mcsiDecoding(0); if (%i == 3) mcsiDecoding(1); }\n"
         "%o = new SimObject() { class = McsiE; }; echo(mcsiTurns(%o, 1, 5)); %o.delete();",
         "2 -0.5 -1.5 -inf 1.5 1,3 0.5 1.5 inf 2.5 1,4 1.5 4.5 inf 3.5 1,5 2.5 7.5 inf 4.5 1,"
         "6 3.5 10.5 inf 5.5 1,\n"},
        {"a method redefined to more steps, to another operation, to another parameter",
         "function McsiP::poke(%this, %i) {\n"
         "  if (%i == 0) eval(\"function McsiE::mcsiSub(%this, %x) { %y = %x * 2; return %y - 2.5; }\");\n"
         "  if (%i == 1) eval(\"function McsiE::mcsiSub(%this, %x) { return %x / 4; }\");\n"
         "  if (%i == 2) eval(\"function McsiE::mcsiSecond(%this, %a, %b) { return %a + 1; }\");\n"
         "  if (%i == 3) eval(\"function McsiE::step(%this, %x, %y) { return %y + 1; }\"); }\n"
         "%o = new SimObject() { class = McsiE; }; echo(mcsiTurns(%o, 1, 5)); %o.delete();",
         "2 -0.5 -1.5 -inf 1.5 1,3 3.5 10.5 inf 5.5 1,4 1 3 inf 3 1,5 1.25 3.75 inf 12 1,1 0.25 0.75 inf 4 "
         "1,\n"},
        {"the object's class and namespace changed, a package activated",
         "package McsiPackR { function McsiE::mcsiMul(%this, %x) { return %x * 5; } };\n"
         "function McsiP::poke(%this, %i) { if (%i == 0) activatePackage(McsiPackR);\n"
         "  if (%i == 1) deactivatePackage(McsiPackR); if (%i == 2) %this.o.class = \"McsiF\";\n"
         "  if (%i == 3) %this.o.delete(); }\n"
         "%o = new SimObject() { class = McsiE; }; echo(mcsiTurns(%o, 1, 5));",
         "\n2 -0.5 -1.5 -inf 1.5 1,3 0.5 2.5 inf 2.5 1,4 1.5 4.5 inf 3.5 1,104    0 100,    0 ,\n"},
    };
    for (const Case& c : cases)
    {
        // The whole output is compared between the executors here, so the search below for one
        // part doesn't loosen that check.
        const std::string plain = expectSameUnderEveryExecutor(std::string(kOneReturn) + c.script);
        // Ensures that the case really shows what it is about. Without it, executors that all
        // failed in the same way, for example with an empty output, would pass.
        EXPECT_NE(plain.find(c.shows), std::string::npos) << c.name << "\n" << plain;
    }
}

// A bounded run does not call directly: it ends at the same turn under
// every executor.
TEST_F(MethodCallStep, ABoundedRunEndsAtTheSameTurn)
{
    // The loop can't reach its own bound of 1e30, so the budget of 1000 turns is what ends it. The
    // run has to stop under each executor with the same output, which a call that wasn't counted
    // against the budget could change.
    const std::string plain = expectSameUnderEveryExecutor(
        "function mcsiSpin() { %o = new SimObject() { class = McsiE; }; %v = 0;\n"
        "  for (%i = 0; %i < 1e30; %i++) %v = %o.step(%v); return %v; }\n"
        "echo(mcsiSpin());",
        1000);
    // Shows that the budget ended the run; equal outputs alone wouldn't prove that.
    EXPECT_NE(plain.find("the script run ends"), std::string::npos) << plain;
}

// A debugger attached in the middle of the loop sees every frame; a
// breakpoint set on the loop's body stops there, and once cleared the
// calls go on directly.
TEST_F(MethodCallStep, DebuggerAttachedAndBreakpointsSetInTheLoop)
{
    // Set once for all the runs below. The restarts in runWithNatives come after it, and the stops
    // they report show that the hook stays in place through them.
    ScriptDebug::setHook(&gDebugger);
    // The body's call is on line 12 (the methods take five lines).
    const std::string plain = expectSameUnderEveryExecutor(
        "function McsiP::poke(%this, %i) { if (%i == 1) mcsiAttach(1); if (%i == 2) mcsiAttach(0);\n"
        "  if (%i == 4) mcsiBreak(\"mcsiI\", 12); }\n"
        "function mcsiI() { %o = new SimObject() { class = McsiE; };\n"
        "  %p = new SimObject() { class = McsiP; }; %v = 0;\n"
        "  for (%i = 0; %i < 8; %i++)\n"
        "  {\n"
        "    %v = %o.step(%v);\n"
        "    %p.poke(%i);\n"
        "  }\n"
        "  %o.delete(); %p.delete(); return %v; }\n"
        "echo(mcsiI());",
        0,
        []
        {
            // Run before each executor's script, so that each run starts without a client,
            // whatever the run before left behind.
            gDebugger.attach(false);
            // The frame count is printed with each stop, and the parity of mStops picks the stop
            // that clears the breakpoint; values carried over would make the runs differ.
            gDebugger.mFrames = gDebugger.mStops = 0;
        });
    // The client comes in turn 1 and goes in the poke of turn 2, so it sees that turn's step and
    // poke: 2 frames. The breakpoint is set in turn 4 and stops turns 5 and 6, with no client
    // there, so the count is still 2. The second stop clears it, and eight steps give 8.
    EXPECT_EQ(plain, "stopped at line 12 after 2 frames\nstopped at line 12 after 2 frames\n8\n=> ");

    // Calls whose words the call sites remember, broken over lines (a
    // breakpoint stops only where a statement starts): a breakpoint set
    // after they ran directly a few times, and cleared again, leaves them
    // as the words give.
    std::string stops;
    // These are the four lines that the two broken statements cover. 12 and 14 start a statement;
    // 13 and 15 are continuations, where setting the breakpoint should change nothing.
    for (const char* line : {"12", "13", "14", "15"})
        stops += expectSameUnderEveryExecutor(
            std::string("function McsiP::poke(%this, %i) { if (%i == 1) mcsiAttach(1);\n"
                        "  if (%i == 3) mcsiBreak(\"mcsiJ\", ") +
                line +
                "); }\n"
                "function mcsiJ() { %o = new SimObject() { class = McsiE; };\n"
                "  %p = new SimObject() { class = McsiP; }; %v = 0; %s = 0;\n"
                "  for (%i = 0; %i < 8; %i++)\n"
                "  {\n"
                "    %v\n"
                "      = %o.step(%v);\n"
                "    %s = %o.flip()\n"
                "      .state();\n"
                "    %p.poke(%i);\n"
                "  }\n"
                "  %o.delete(); %p.delete(); return %v @ \" \" @ %s; }\n"
                "echo(mcsiJ());",
            0,
            []
            {
                // This script attaches the client and doesn't detach it, so without this the next
                // run would start attached and count the frames of its first two turns too.
                gDebugger.attach(false);
                gDebugger.mFrames = gDebugger.mStops = 0;
            });
    // Each turn opens four frames: step, flip, state and poke. The client comes in turn 1, so
    // turns 2 and 3 make 8 before the stop in turn 4, and 12 before the one in turn 5. The stop at
    // the second statement comes after step has opened, hence 9 and 13. The breakpoints on 13 and
    // 15 add just the result, "8 0": eight steps, and a state flipped eight times.
    EXPECT_EQ(stops,
              "stopped at line 12 after 8 frames\nstopped at line 12 after 12 frames\n8 0\n=> 8 0\n=> "
              "stopped at line 14 after 9 frames\nstopped at line 14 after 13 frames\n8 0\n=> 8 0\n=> ");
}

// A client that comes in the middle of a run hears of every frame that
// closes while it is there, also of the frames opened before it came, and of
// none once it has gone.
TEST_F(MethodCallStep, AClientComingAndGoingInARunHearsTheFramesThatCloseMeanwhile)
{
    // This test evaluates its text directly on the engine from SetUp and not through
    // runWithNatives, so it has to register mcsiAttach itself.
    registerNatives();
    ScriptDebug::setHook(&gDebugger);
    // Zeroed here because gDebugger is shared with the other tests, and mClosed isn't zeroed by
    // their reset lambdas.
    gDebugger.mFrames = gDebugger.mClosed = 0;
    // mcsiOuter and the first mcsiInner open before the client comes, so neither opening is
    // counted. The client arrives inside the first mcsiInner and hears it close, then hears the
    // second one open. It goes inside that one, so the closing of the second mcsiInner and of
    // mcsiOuter passes unheard: one opened, one closed.
    Con::evaluateText("function mcsiInner(%on) { mcsiAttach(%on); return 1; }\n"
                      "function mcsiOuter() { %n = mcsiInner(1); %n = %n + mcsiInner(0); return %n; }\n"
                      "$mcsiSum = mcsiOuter();");
    EXPECT_EQ(gDebugger.mFrames, 1u) << "the second mcsiInner opens while the client is there";
    EXPECT_EQ(gDebugger.mClosed, 1u) << "the first mcsiInner's frame; the second closes after it went";
}

// A breakpoint set between runs of a loop whose one statement is a call
// stops on that line; once cleared the loop turns from call to count
// without the words again.
TEST_F(MethodCallStep, BreakpointOnALoopOfOneCall)
{
    // The hook alone is enough for this test: the script doesn't attach a client, and the
    // breakpoint still reports its stops.
    ScriptDebug::setHook(&gDebugger);
    // The inner loop is line 9 (the methods take five lines).
    const std::string plain =
        expectSameUnderEveryExecutor("function mcsiJ() { %o = new SimObject() { class = McsiE; }; %v = 0;\n"
                                     "  for (%j = 0; %j < 3; %j++)\n"
                                     "  {\n"
                                     "    for (%i = 0; %i < 5; %i++) %v = %o.step(%v);\n"
                                     "    mcsiBreak(\"mcsiJ\", 9);\n"
                                     "  }\n"
                                     "  %o.delete(); return %v; }\n"
                                     "echo(mcsiJ());",
                                     0,
                                     []
                                     {
                                         // Keeps the client away, so the frame count printed with
                                         // each stop has to be 0 under every executor.
                                         gDebugger.attach(false);
                                         gDebugger.mFrames = gDebugger.mStops = 0;
                                     });
    // The breakpoint is first set after the inner loop has run once, by the last statement of the
    // outer turn. Its later runs bring the two stops, and the second of them clears the
    // breakpoint. Three times five steps give 15, so a stop neither repeats nor skips a call.
    EXPECT_EQ(plain, "stopped at line 9 after 0 frames\nstopped at line 9 after 0 frames\n15\n=> ");
}
