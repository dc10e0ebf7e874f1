// Evaluation of script text from engine code, calls by the console's
// helpers, and the script engine's start-up registration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptValueStack.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simObject.h"
#include "support/logCapture.h"

#include <atomic>
#include <thread>

namespace
{
// Every test runs between a full start-up and shutdown of the script engine and the simulation.
// Tests may therefore add commands and functions freely, but must delete the sim objects they
// create before the simulation goes down.
class Eval : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine starts before the simulation, and TearDown takes them down in the reverse
        // order, so the simulation lives entirely inside the engine's lifetime.
        Con::initScriptEngine();
        Sim::init();
    }
    void TearDown() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    // Reads the variable table directly, without running script text, so a check cannot disturb
    // the state it looks at. The name includes its `$`. A variable that was never set reads as "",
    // which is how the tests show that some text did not run.
    static std::string global(const char* name)
    {
        return scriptEvalState().getGlobals().getVariableText(StringTable::get().insert(name));
    }
};

// Slot 0 of argv holds the command's own name, so the script's first argument is argv[1]. Passing
// no file name to evaluateText is what lets the text see the calling function's locals.
const char* evalHere(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    ScriptValueRef result = Con::evaluateText(argv[1].getText());
    // The returned pointer has to outlive both the local result and this call, so the text is kept
    // in a static. The next call overwrites it, so a caller must take the text before calling
    // again.
    static std::string kept;
    kept = result.isNull() ? "" : result.getText();
    return kept.c_str();
}

// Returns an integer rather than text, so registering it picks the integer form of addCommand. The
// script can then do arithmetic on the result.
std::int32_t tripleNative(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    return static_cast<std::int32_t>(argv[1].getInt()) * 3;
}

void nothingNative(SimObject*, std::int32_t, ScriptValueRef*) {}
} // namespace

TEST_F(Eval, ReturnsTheScriptResult)
{
    ScriptValueRef result = Con::evaluateText("return 6 * 7;");
    // A null result means that no value was returned, which differs from an empty text. Empty
    // source and source holding only a comment both give null, so the assertion has to pass before
    // getText is used.
    ASSERT_FALSE(result.isNull());
    EXPECT_STREQ(result.getText(), "42");
    EXPECT_TRUE(Con::evaluateText("").isNull());
    EXPECT_TRUE(Con::evaluateText("// only a comment").isNull());
}

TEST_F(Eval, TextThatDoesNotParseRunsNothingAndKeepsNoCodeBlock)
{
    // Each text sets a global before its fault: nothing of it may run, and
    // the code block made for it goes (the leak checker sees the rest).
    const char* texts[] = {"$evalRan = 1; %x = ;",         "$evalRan = 1; }",
                           "$evalRan = 1; function (",     "$evalRan = 1; return ( 1 + );",
                           "$evalRan = 1; \"unterminated", "$evalRan = 1; new ScriptObject( { };"};
    const CodeBlock* listed = CodeBlock::getCodeBlockList();
    // Six texts, each tried without and with a file name, make twelve rounds. The list head must
    // be the same pointer after each one.
    for (const char* text : texts)
        for (const char* fileName : {static_cast<const char*>(nullptr), "tests/evalFault.cs"})
        {
            test::LogCapture capture;
            EXPECT_TRUE(Con::evaluateText(text, false, fileName).isNull()) << text;
            EXPECT_EQ(global("$evalRan"), "") << text;
            EXPECT_EQ(CodeBlock::getCodeBlockList(), listed) << text;
        }
    // Through eval from a running script too.
    Con::evaluateText("function evalFaultTry(%t) { eval(%t); return 7; }");
    // A fault in the inner text ends only that eval. evalFaultTry carries on to its own return, so
    // 7 comes back while $evalRan stays unset.
    EXPECT_STREQ(Con::evaluateText("return evalFaultTry(\"$evalRan = 1; %x = ;\");").getText(), "7");
    EXPECT_EQ(global("$evalRan"), "");
}

TEST_F(Eval, EchoPrintsPromptUnlessLocal)
{
    test::LogCapture log;
    Con::evaluateText("$e = 1;", true);
    Con::evaluateText("%e = 1;", true);
    // The prompt is "% ", the value start-up gives $Con::Prompt, so echoing "$e = 1;" prints "% $e
    // = 1;".
    EXPECT_TRUE(log.contains("% $e = 1;"));
    EXPECT_TRUE(log.contains("%e = 1;"));
}

TEST_F(Eval, FormattedTextIsEvaluated)
{
    // Both %d are format slots here, not script locals. They are filled before parsing, so the
    // script receives "$fmt = 40 + 2;" and does the addition itself.
    Con::evaluateFormatted("$fmt = %d + %d;", 40, 2);
    EXPECT_EQ(global("$fmt"), "42");
}

TEST_F(Eval, TextWithoutFileSeesTheCallersLocals)
{
    // The least and greatest argument counts include the command name, so 2 and 2 mean exactly one
    // script argument.
    Con::addCommand(nullptr, "evalHere", evalHere, "(text)", 2, 2);
    Con::evaluateText("function probe() { %secret = \"inside\"; return evalHere(\"return %secret;\"); }"
                      "$seen = probe();");
    // %secret exists only in probe's frame. Reading "inside" shows that the evaluated text shared
    // that frame instead of opening an empty one.
    EXPECT_EQ(global("$seen"), "inside");
}

TEST_F(Eval, NativeResultsStayTyped)
{
    Con::addCommand(nullptr, "triple", tripleNative, "(n)", 2, 2);
    Con::addCommand(nullptr, "nothing", nothingNative, "()", 1, 1);
    Con::evaluateText("$t = triple(5) + 1; $u = \"[\" @ triple(2) @ \"]\";");
    // triple(5) gives 15 and the addition makes 16. In the second statement, triple(2) gives 6,
    // which becomes text only when it is joined between the brackets.
    EXPECT_EQ(global("$t"), "16");
    EXPECT_EQ(global("$u"), "[6]");
    test::LogCapture log;
    // The first call stands as a statement and discards its result. The second assigns it, and
    // that use of a void result is what the warning reports; $v ends up empty.
    Con::evaluateText("nothing(); $v = nothing();");
    EXPECT_EQ(global("$v"), "");
    // Top-level code without a file has no name to show.
    EXPECT_TRUE(log.contains("<input> (1): Call to nothing in  uses result of void function call."));
}

TEST_F(Eval, FunctionExistsAndNamespaces)
{
    Con::evaluateText("function known() {}");
    EXPECT_TRUE(Con::functionExists("known"));
    // The spelling must not appear in any other script text or lookup, because the case under test
    // is a name the string table has never held.
    EXPECT_FALSE(Con::functionExists("neverInternedNameXyz"));
    EXPECT_EQ(Con::findNamespace(nullptr), Namespace::global());
    Namespace* ns = Con::findNamespace("EvalNs");
    ASSERT_NE(ns, nullptr);
    // Namespace names ignore case: both spellings lead to the same object, not to two namespaces.
    EXPECT_EQ(Con::findNamespace("evalns"), ns);
}

TEST_F(Eval, StartUpRegistersScriptFunctionsAndPrompt)
{
    EXPECT_EQ(global("$Con::Prompt"), "% ");
    EXPECT_TRUE(Con::functionExists("activatePackage"));
    Con::noteScriptCallback("EvalCb", "onPing", "", nullptr);
    // The repeated note is deliberate. Identical callbacks are not merged, so the count below must
    // be 2. Only entries of the callback kind are counted, whatever else the list holds.
    Con::noteScriptCallback("EvalCb", "onPing", "", nullptr);
    Vector<NamespaceEntry*> entries;
    Con::findNamespace("EvalCb")->getEntryList(&entries);
    std::uint32_t callbacks = 0;
    for (NamespaceEntry* entry : entries)
        if (entry->mType == NamespaceEntry::ScriptCallbackKind)
            ++callbacks;
    EXPECT_EQ(callbacks, 2u);
}

TEST_F(Eval, MethodsSeeThis)
{
    // A namespace function called with an explicit object argument.
    Con::evaluateText("function Thing::who(%this) { return \"me:\" @ %this; } $w = Thing::who(77);");
    // No object with id 77 is needed. With the namespace spelled out, the first argument simply
    // becomes %this.
    EXPECT_EQ(global("$w"), "me:77");
}

TEST_F(Eval, FrameGuardLeavesStacksBalanced)
{
    const std::uint32_t top = scriptValueStack().getTop();
    const std::uint32_t frames = scriptStringStack().getFrameCount();
    // The inner call runs while the outer call's argument is still being built, so frames nest:
    // "x" becomes "xx", then "xxxx".
    Con::evaluateText("function f(%a) { return %a @ %a; } $b = f(f(\"x\"));");
    EXPECT_EQ(global("$b"), "xxxx");
    EXPECT_EQ(scriptValueStack().getTop(), top);
    EXPECT_EQ(scriptStringStack().getFrameCount(), frames);
}

TEST_F(Eval, CallsByNameWithTextsFollowTheCurrentDefinition)
{
    // The same call made again and again finds the function it names now:
    // redefined, overridden by a package and back, or never defined. Every
    // call leaves the stacks where they stood, whatever its argument count.
    const std::uint32_t top = scriptValueStack().getTop();
    const std::uint32_t valueFrames = scriptValueStack().getFrameCount();
    const std::uint32_t stringFrames = scriptStringStack().getFrameCount();
    // Checks all three stack measures after each call. A null result becomes "<null>", so an
    // unknown function can be told from one that returned empty text.
    auto call = [&](std::int32_t argc, const char** argv)
    {
        const ScriptValueRef result = Con::executeFunctionTexts(argc, argv);
        EXPECT_EQ(scriptValueStack().getTop(), top);
        EXPECT_EQ(scriptValueStack().getFrameCount(), valueFrames);
        EXPECT_EQ(scriptStringStack().getFrameCount(), stringFrames);
        return result.isNull() ? std::string("<null>") : std::string(result.getText());
    };
    const char* add[] = {"evByNameAdd", "2", "3"};
    {
        test::LogCapture log;
        EXPECT_EQ(call(3, add), "<null>");
        EXPECT_TRUE(log.contains("evByNameAdd: Unknown command."));
    }
    Con::evaluateText("function evByNameAdd(%a, %b) { return %a + %b; }");
    EXPECT_EQ(call(3, add), "5");
    EXPECT_EQ(call(3, add), "5");
    // The name as another text of the same spelling, and texts that are no
    // plain numbers.
    char spelled[] = "evByNameAdd";
    const char* again[] = {spelled, "01", "-2.5"};
    // spelled is a separate array, so the function must be found by its characters and not by the
    // address of the name. The texts convert to 1 and -2.5, which sum to -1.5.
    EXPECT_EQ(call(3, again), "-1.5");
    const char* words[] = {"evByNameAdd", "x", nullptr};
    // Text that is not a number counts as 0, and a null pointer arrives as an empty argument that
    // also counts as 0.
    EXPECT_EQ(call(3, words), "0");
    Con::evaluateText("function evByNameAdd(%a, %b) { return %a @ \"+\" @ %b; }");
    EXPECT_EQ(call(3, add), "2+3");
    Con::evaluateText("package evByNamePackage { function evByNameAdd(%a, %b) { return %a * %b; } };"
                      "activatePackage(evByNamePackage);");
    EXPECT_EQ(call(3, add), "6");
    Con::evaluateText("deactivatePackage(evByNamePackage);");
    // Deactivating the package brings back the joining version that was current before it, not the
    // first adding version, which would give 5.
    EXPECT_EQ(call(3, add), "2+3");
    // More arguments than a short call holds, and a call made from inside one.
    Con::evaluateText("function evByNameJoin(%a, %b, %c, %d, %e, %f, %g, %h, %i, %j)"
                      "{ return %a @ %b @ %c @ %d @ %e @ %f @ %g @ %h @ %i @ %j; }"
                      "function evByNameNested(%x) { return call(\"evByNameAdd\", %x, %x) @ \"!\"; }");
    const char* join[] = {"evByNameJoin", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    EXPECT_EQ(call(11, join), "0123456789");
    // A count of 8 covers the name and seven arguments. %h, %i and %j receive nothing and add
    // empty text.
    EXPECT_EQ(call(8, join), "0123456");
    const char* nested[] = {"evByNameNested", "4"};
    EXPECT_EQ(call(2, nested), "4+4!");
    const char* nameOnly[] = {"evByNameJoin"};
    // The function exists and runs with every parameter empty, so the answer is "" and not
    // "<null>".
    EXPECT_EQ(call(1, nameOnly), "");
}

TEST_F(Eval, WorkerThreadCallWaitsForTheMainThread)
{
    Con::evaluateText("function twice(%a) { return %a * 2; }");
    std::atomic<bool> done{false};
    std::string result;
    std::thread worker(
        [&]
        {
            const char* argv[] = {"twice", "21"};
            ScriptValueRef value = Con::executeFunctionTexts(2, argv);
            // The text is stored before done is set and is read only after the join, so the string
            // itself needs no lock.
            result = value.isNull() ? "<null>" : value.getText();
            done = true;
        });
    // The worker cannot finish before the main thread has run its event.
    while (!done)
    {
        // Advancing the simulation is what runs the worker's queued call. Joining before this loop
        // would leave both threads waiting for each other.
        Sim::advanceTime(1);
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(result, "42");
}

TEST_F(Eval, MethodCallsFromEngineSeeThisAsId)
{
    Con::evaluateText("function SimObject::whoAmI(%this, %x) { return %this @ \"/\" @ %x; }");
    SimObject* object = new SimObject();
    ASSERT_TRUE(object->addToSim());
    // Slot 1 is left empty for the object. The call fills it with the object's id, so "arg"
    // arrives as %x and not as %this.
    const char* argv[] = {"whoAmI", "", "arg"};
    ScriptValueRef result = Con::executeTexts(object, 3, argv);
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(std::string(result.getText()), std::string(object->getIdString()) + "/arg");
    object->deleteObject();
}

TEST_F(Eval, CallbacksPassTheirArguments)
{
    Con::evaluateText(
        "function onPing(%v) { $pinged = %v; } function SimObject::onPoke(%this, %t) { $poked = %t; }");
    ScriptCallbackCall ping(nullptr, StringTable::get().insert("onPing"));
    ping.invokeWithInt(7);
    EXPECT_EQ(global("$pinged"), "7");
    // With no object, only the function name stays in the block after a call. An object call keeps
    // a slot for the object as well, hence the 2 in the next test.
    EXPECT_EQ(ping.getArgumentCount(), 1);

    SimObject* object = new SimObject();
    ScriptCallbackCall poke(object, StringTable::get().insert("onPoke"));
    poke.invokeWithText("early");
    // An object that is not yet in the simulation gets no callback: the call is dropped, not
    // stored. The same call block works once the object has been added.
    EXPECT_EQ(global("$poked"), "");
    ASSERT_TRUE(object->addToSim());
    poke.invokeWithText("late");
    EXPECT_EQ(global("$poked"), "late");
    object->deleteObject();
}

TEST_F(Eval, CallbacksWithSeveralTextsGiveBackTheResult)
{
    Con::evaluateText("function SimObject::onJoin(%this, %a, %b, %c) { return %a @ \"+\" @ %b @ \"+\" @ %c; }"
                      "function onCount(%a, %b) { return %a + %b; }");
    ScriptCallbackCall count(nullptr, StringTable::get().insert("onCount"));
    EXPECT_EQ(std::string(count.invokeWithTexts({"2", "40"}).c_str()), "42");

    SimObject* object = new SimObject();
    ASSERT_TRUE(object->addToSim());
    ScriptCallbackCall join(object, StringTable::get().insert("onJoin"));
    // The null text keeps its place as an empty %b, so both plus signs remain and "c" does not
    // move forward.
    EXPECT_EQ(std::string(join.invokeWithTexts({"a", nullptr, "c"}).c_str()), "a++c");
    EXPECT_EQ(join.getArgumentCount(), 2) << "the block is ready for the next call";
    // More arguments than the block holds: refused, nothing runs.
    EXPECT_TRUE(join.invokeWithTexts({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}).isEmpty());
    object->deleteObject();
}

TEST_F(Eval, ValueMarshalling)
{
    ScriptValue value;
    value.setText("3.9");
    // Conversion drops the fraction towards zero: 3.9 gives 3 and -2.5 gives -2, neither rounded
    // nor floored. A null reference reads as 0 or as empty text.
    EXPECT_EQ(consoleValueToInt(ScriptValueRef(&value)), 3);
    value.setText("-2.5");
    EXPECT_EQ(consoleValueToInt(ScriptValueRef(&value)), -2);
    EXPECT_EQ(consoleValueToInt(ScriptValueRef()), 0);
    EXPECT_STREQ(consoleValueToText(ScriptValueRef()), "");
    EXPECT_STREQ(consoleValueToText(ScriptValueRef(&value)), "-2.5");
}

namespace
{
void evalNative(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    Con::evaluateText(argv[1].getText());
}
} // namespace

TEST_F(Eval, ConsoleInputRunsOnTheMainThreadsQueue)
{
    Con::addCommand(nullptr, "eval", evalNative, "(text)", 2, 2);
    const char line[] = "$fromConsole = 5;";
    char* owned = new char[sizeof(line)];
    std::memcpy(owned, line, sizeof(line));
    // The array holds 18 bytes with its terminator, but the length passed is 17, the visible
    // characters only. The last argument hands the array over to data.
    RawData data(owned, sizeof(line) - 1, true);
    triggerConsoleInput(data);
    // The trigger takes the buffer out of data, so this scope no longer owns it. The text has not
    // run yet; that waits for the next advance of simulation time.
    EXPECT_EQ(data.data, nullptr);
    EXPECT_EQ(global("$fromConsole"), "");
    Sim::advanceTime(1);
    EXPECT_EQ(global("$fromConsole"), "5");
}
