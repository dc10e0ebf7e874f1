#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptValueStack.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"

namespace
{
// The stack is large; tests use their own instance.
ScriptValueStack& freshStack()
{
    static ScriptValueStack* stack = nullptr;
    delete stack;
    stack = new ScriptValueStack;
    return *stack;
}
} // namespace

TEST(ScriptValueStack, PushesFillTheStackAndTheNextIsRefused)
{
    ScriptValueStack& stack = freshStack();
    for (std::uint32_t i = 0; i < ScriptValueStack::MaxCells; ++i)
        ASSERT_NE(stack.pushInt(i), nullptr) << i;
    EXPECT_EQ(stack.pushInt(1), nullptr);
    EXPECT_EQ(stack.pushEmptyText(), nullptr);
    EXPECT_EQ(stack.getTop(), ScriptValueStack::MaxCells);
}

TEST(ScriptValueStack, CellsKeepTheirPlaceWhileTheStackGrows)
{
    ScriptValueStack& stack = freshStack();
    ScriptValue* first = stack.pushInt(7);
    ASSERT_NE(first, nullptr);
    for (std::uint32_t i = 1; i < 5 * ScriptValueStack::BlockCells; ++i)
        ASSERT_NE(stack.pushInt(i), nullptr) << i;
    EXPECT_EQ(first->getInt(), 7u);
    ASSERT_TRUE(stack.pushFrame());
    stack.pushInt(99);
    std::uint32_t argc = 0;
    ScriptValueRef* argv = nullptr;
    stack.getArgcArgv(StringTable::get().insert("f"), &argc, &argv);
    ASSERT_EQ(argc, 2u);
    EXPECT_EQ(argv[1].getInt(), 99u);
    // A copy of a cell above the top would read what the push overwrites.
    stack.popFrame();
    ScriptValue* freed = argv[1].getValue();
    EXPECT_EQ(stack.pushValue(*freed), nullptr);
    EXPECT_NE(stack.pushValue(*first), nullptr);
}

TEST(ScriptValueStack, EachPushKeepsItsKind)
{
    ScriptValueStack& stack = freshStack();
    scriptStringStack().init();
    scriptStringStack().setText("stacked");

    EXPECT_EQ(stack.pushInt(5)->getKind(), ScriptValue::KindInt);
    EXPECT_EQ(stack.pushFloat(1.5f)->getKind(), ScriptValue::KindFloat);
    ScriptValue* empty = stack.pushEmptyText();
    EXPECT_EQ(empty->getKind(), ScriptValue::KindText);
    EXPECT_STREQ(empty->getText(), "");
    static const char name[] = "interned";
    ScriptValue* referenced = stack.pushInternedText(name);
    EXPECT_EQ(referenced->getText(), name);
    ScriptValue* onStack = stack.pushStringStackOffset(0);
    EXPECT_EQ(onStack->getKind(), ScriptValue::KindStringStack);
    EXPECT_STREQ(onStack->getText(), "stacked");
    EXPECT_EQ(stack.getTop(), 5u);
}

TEST(ScriptValueStack, PushValueCopies)
{
    ScriptValueStack& stack = freshStack();
    ScriptValue source;

    source.setInt(7);
    ScriptValue* copy = stack.pushValue(source);
    EXPECT_EQ(copy->getKind(), ScriptValue::KindFloat);
    EXPECT_FLOAT_EQ(copy->getFloat(), 7.0f);

    source.setFloat(2.5f);
    EXPECT_FLOAT_EQ(stack.pushValue(source)->getFloat(), 2.5f);

    source.setStringStackText(12);
    copy = stack.pushValue(source);
    EXPECT_EQ(copy->getStackStringOffset(), 12);

    source.setText("owned");
    copy = stack.pushValue(source);
    EXPECT_EQ(copy->getKind(), ScriptValue::KindText);
    EXPECT_STREQ(copy->getText(), "owned");
    EXPECT_NE(copy->getText(), source.getText());
}

TEST(ScriptValueStack, ArgumentsAreTheCellsOfTheCurrentFrame)
{
    ScriptValueStack& stack = freshStack();
    stack.pushInt(99); // belongs to no frame
    ASSERT_TRUE(stack.pushFrame());
    for (std::uint32_t i = 0; i < 25; ++i)
        stack.pushInt(i);
    std::uint32_t argc = 0;
    ScriptValueRef* argv = nullptr;
    const InternedString name = StringTable::get().insert("callee");
    stack.getArgcArgv(name, &argc, &argv);
    EXPECT_EQ(argc, 20u);
    EXPECT_STREQ(argv[0]->getText(), "callee");
    for (std::uint32_t i = 1; i < argc; ++i)
        EXPECT_EQ(argv[i]->getInt(), i - 1);
    stack.popFrame();
    EXPECT_EQ(stack.getTop(), 1u);
}

TEST(ScriptValueStack, ArgumentsMayStraddleTwoBlocks)
{
    // Frames starting just before, at and just after a block's end, and one
    // whose arguments end with the block, the name taking the next one's first cell.
    for (const std::uint32_t before : {ScriptValueStack::BlockCells - 6, ScriptValueStack::BlockCells - 3,
                                       ScriptValueStack::BlockCells - 1, ScriptValueStack::BlockCells,
                                       ScriptValueStack::BlockCells + 1})
    {
        ScriptValueStack& stack = freshStack();
        for (std::uint32_t i = 0; i < before; ++i)
            stack.pushInt(1000 + i);
        // Twice: the second call finds the next block made already.
        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE(stack.pushFrame());
            for (std::uint32_t i = 0; i < 6; ++i)
                stack.pushInt(i);
            std::uint32_t argc = 0;
            ScriptValueRef* argv = nullptr;
            stack.getArgcArgv(StringTable::get().insert("callee"), &argc, &argv);
            ASSERT_EQ(argc, 7u) << before;
            EXPECT_STREQ(argv[0]->getText(), "callee") << before << " " << round;
            for (std::uint32_t i = 1; i < argc; ++i)
                EXPECT_EQ(argv[i]->getInt(), i - 1) << before << " " << round;
            stack.popFrame();
            EXPECT_EQ(stack.getTop(), before);
        }
    }
}

TEST(ScriptValueStack, NestedVectorsLeaveTheOuterOneAsItWas)
{
    ScriptValueStack& stack = freshStack();
    const InternedString outerName = StringTable::get().insert("outer");
    // Frames at every place in a block, so some vectors end at its last cells.
    for (std::uint32_t padding = 0; padding < ScriptValueStack::BlockCells + 8; padding += 7)
    {
        ASSERT_TRUE(stack.pushFrame());
        for (std::uint32_t i = 0; i < padding; ++i)
            stack.pushInt(i);
        ASSERT_TRUE(stack.pushFrame());
        for (std::uint32_t i = 0; i < ScriptValueStack::MaxArgs - 1; ++i)
            stack.pushInt(1000 + i);
        std::uint32_t argc = 0;
        ScriptValueRef* argv = nullptr;
        stack.getArgcArgv(outerName, &argc, &argv);
        ASSERT_EQ(argc, ScriptValueStack::MaxArgs);
        for (std::uint32_t depth = 0; depth < 3; ++depth)
        {
            ASSERT_TRUE(stack.pushFrame());
            for (std::uint32_t i = 0; i < 4; ++i)
                stack.pushInt(i);
            std::uint32_t innerArgc = 0;
            ScriptValueRef* inner = nullptr;
            stack.getArgcArgv(StringTable::get().insert("inner"), &innerArgc, &inner);
            EXPECT_EQ(innerArgc, 5u);
        }
        EXPECT_STREQ(argv[0].getText(), "outer");
        for (std::uint32_t i = 1; i < argc; ++i)
            EXPECT_EQ(argv[i].getInt(), 1000 + i - 1) << padding << " " << i;
        for (std::uint32_t depth = 0; depth < 5; ++depth)
            stack.popFrame();
        ASSERT_EQ(stack.getTop(), 0u);
    }
}

TEST(ScriptValueStack, PopWithoutFrameResetsTheTop)
{
    ScriptValueStack& stack = freshStack();
    stack.pushInt(1);
    stack.pushInt(2);
    stack.popFrame();
    EXPECT_EQ(stack.getTop(), 0u);
}

TEST(ScriptValueStack, ReserveRefusesToReachTheCapacity)
{
    ScriptValueStack& stack = freshStack();
    ScriptValueRef cells[4] = {};
    for (std::uint32_t i = 0; i < ScriptValueStack::MaxCells - 4; ++i)
        stack.pushInt(i);
    EXPECT_FALSE(stack.reserve(4, cells));
    EXPECT_EQ(stack.getTop(), ScriptValueStack::MaxCells - 4);
    EXPECT_TRUE(stack.reserve(3, cells));
    EXPECT_EQ(stack.getTop(), ScriptValueStack::MaxCells - 1);
    EXPECT_EQ(cells[2].getValue() - cells[0].getValue(), 2);
}

TEST(ScriptValueStack, FrameOverflowIsRefused)
{
    ScriptValueStack& stack = freshStack();
    test::LogCapture log;
    for (std::uint32_t i = 0; i < ScriptValueStack::MaxFrames; ++i)
        ASSERT_TRUE(stack.pushFrame());
    EXPECT_FALSE(stack.pushFrame());
    EXPECT_EQ(stack.getFrameCount(), ScriptValueStack::MaxFrames);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ScriptValueStack::pushFrame - more than " +
                                                         std::to_string(ScriptValueStack::MaxFrames) +
                                                         " nested frames"));
}

TEST(ScriptValueRef, AssignmentStoresIntoTheCell)
{
    ScriptValue cell;
    ScriptValueRef ref(&cell);
    ref = "text";
    EXPECT_STREQ(cell.getText(), "text");
    ref = std::int32_t(-3);
    EXPECT_EQ(cell.getKind(), ScriptValue::KindFloat);
    EXPECT_STREQ(ref.getText(), "-3");
    ref = std::uint32_t(4);
    EXPECT_EQ(cell.getKind(), ScriptValue::KindInt);
    ref = 1.5f;
    EXPECT_FLOAT_EQ(ref.getFloat(), 1.5f);

    ScriptValue other;
    ScriptValueRef copy = ref;
    copy = ScriptValueRef(&other);
    EXPECT_EQ(ref.getValue(), &cell);
    EXPECT_EQ(copy.getValue(), &other);
    EXPECT_STREQ(ScriptValueRef().getText(), "");
}

// ---------------------------------------------------------------------------
// Native calls: the call sites that remember a native run it straight from
// the argument frame; every result and every argument the native sees must be
// what the general path (the lookup) gives.

namespace
{
/// What the natives below saw, one line per call: name and each argument
/// as text, float and int reading.
std::string gNativeSeen;

void noteCall(std::int32_t argc, ScriptValueRef* argv)
{
    gNativeSeen += argv[0].getText();
    for (std::int32_t i = 1; i < argc; ++i)
    {
        char reading[96];
        std::snprintf(reading, sizeof(reading), " [%s|%a|%u]", argv[i].getText(),
                      static_cast<double>(argv[i].getFloat()), argv[i].getInt());
        gNativeSeen += reading;
    }
    gNativeSeen += "\n";
}

const char* nativeText(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    noteCall(argc, argv);
    static std::string text;
    text = std::string("s:") + argv[1].getText();
    return text.c_str();
}
std::int32_t nativeInt(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    noteCall(argc, argv);
    return argc * 100 + static_cast<std::int32_t>(argv[1].getFloat());
}
float nativeFloat(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    noteCall(argc, argv);
    return argv[1].getFloat() / 4.0f;
}
bool nativeBool(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    noteCall(argc, argv);
    return Sim::lookupObject(argv[1].getText()) != nullptr || argv[1].getFloat() > 1.0f;
}
void nativeVoid(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    noteCall(argc, argv);
}

/// Runs script that makes calls of its own, then reads its arguments again.
const char* reenteringNative(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    std::string before;
    for (std::int32_t i = 0; i < argc; ++i)
        before += std::string(argv[i].getText()) + ",";
    Con::evaluateText("ntvVoid(5, 6, 7, 8); ntvText(\"a\", \"b\", \"c\");");
    std::string after;
    for (std::int32_t i = 0; i < argc; ++i)
        after += std::string(argv[i].getText()) + ",";
    static std::string text;
    text = before == after ? after : before + "|" + after;
    return text.c_str();
}

/// Takes its arguments' texts as plain pointers, runs the script function
/// the first names (which may grow the string stack many times over), and
/// reads them after: the texts it took, whatever the stack did.
const char* holdingNative(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    std::vector<const char*> held;
    std::string before;
    for (std::int32_t i = 1; i < argc; ++i)
    {
        held.push_back(argv[i].getText());
        before += std::string(held.back()) + ",";
    }
    const char* call[] = {held[0]};
    (void)Con::executeFunctionTexts(1, call);
    std::string after;
    for (const char* text : held)
        after += std::string(text) + ",";
    static std::string text;
    text = before == after ? after : before + "|" + after;
    return text.c_str();
}

/// Defines a script function of its own name while it runs.
float replaceNumberNative(SimObject*, std::int32_t, ScriptValueRef*)
{
    Con::evaluateText("function ntvReplaceNumber(%v) { return \"n\" @ %v; }");
    return 1.5f;
}
const char* replaceTextNative(SimObject*, std::int32_t, ScriptValueRef*)
{
    Con::evaluateText("function ntvReplaceText(%v) { return \"t\" @ %v; }");
    return "first";
}

class NativeCall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNativeSeen.clear();
        Con::addCommand(nullptr, "ntvText", nativeText, "(a, ...)", 2, 4);
        Con::addCommand(nullptr, "ntvInt", nativeInt, "(a, b)", 3, 3);
        Con::addCommand(nullptr, "ntvFloat", nativeFloat, "(a)", 2, 2);
        Con::addCommand(nullptr, "ntvBool", nativeBool, "(a)", 2, 2);
        Con::addCommand(nullptr, "ntvVoid", nativeVoid, "(...)", 1, 0);
    }
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(NativeCall, RememberedNativesSeeAndGiveWhatTheLookupDoes)
{
    // Every kind of native, with arguments of every form: numbers computed,
    // float and int variables, texts, object ids, negated and scaled
    // variables; results used as texts, as numbers and as conditions.
    Con::evaluateText(
        "function ntvRun(%x, %obj)\n"
        "{\n"
        "   %half = %x / 2; %twice = %x * 2; %text = \"t\" @ %x; %n = 0;\n"
        "   %r = ntvText(%x, %text, %obj) @ \";\" @ ntvInt(-%x, %twice) @ \";\" @ ntvFloat(%half);\n"
        "   %r = %r @ \";\" @ ntvBool(%obj) @ \";\" @ ntvText(%half) @ \";\" @ ntvInt(%obj, %twice);\n"
        "   ntvVoid(%twice, 7, \"x\", %obj);\n"
        "   %n += ntvInt(%x * 3, 1) + ntvFloat(%twice) * 2 + ntvFloat(-%half) + ntvInt(%half, %x);\n"
        "   %n += ntvFloat(%x);\n"
        "   if (ntvBool(%x)) %r = %r @ \";yes\";\n"
        "   if (ntvBool(%twice - 4)) %r = %r @ \";twice\";\n"
        "   return %r @ \";\" @ %n @ \";\" @ ntvFloat(3) @ ntvInt(2, 0.5);\n"
        "}");
    SimObject* object = test::newRegisteredObject("ntvObject");
    ASSERT_NE(object, nullptr);
    const std::string id = std::to_string(object->getId());
    const char* values[] = {"0", "3", "-2.5", "1234567", "999999", "0.1", "abc", "", "1e3", "-0"};
    for (const char* value : values)
    {
        for (const std::string& obj : {id, std::string("ntvObject")})
        {
            // A changed function table sends every site through the lookup
            // first; the second call runs what the sites remember.
            Namespace::trashCache();
            gNativeSeen.clear();
            const std::string looked = test::call({"ntvRun", value, obj});
            const std::string lookedSeen = gNativeSeen;
            gNativeSeen.clear();
            const std::string remembered = test::call({"ntvRun", value, obj});
            EXPECT_EQ(remembered, looked) << value << " " << obj;
            EXPECT_EQ(gNativeSeen, lookedSeen) << value << " " << obj;
            EXPECT_NE(looked.find("s:"), std::string::npos) << looked;
        }
    }
    // One row checked in full: what the natives give for x = 3.
    EXPECT_EQ(test::call({"ntvRun", "3", id}), "s:3;297;0.375;1;s:1.5;" + std::to_string(300 + object->getId()) +
                                                    ";yes;twice;" + "613.375;0.75302");
    object->deleteObject();
}

TEST_F(NativeCall, NumberVariablesReachNativesAsTheirTexts)
{
    // A variable passed as it is and as its text: the native reads the same
    // text, float and int from both, whatever the variable's kind.
    Con::evaluateText("function ntvBoth(%v) { %a = %v; %f = %v * 1; %i = %v | 0; ntvVoid(%a, %f, %i);"
                      " ntvVoid(\"\" @ %a, \"\" @ %f, \"\" @ %i); }");
    const char* values[] = {"7",       "-999999", "999999", "1000000", "7000007", "3.5",
                            "-0.0001", "0",       "-0",     "1e-5",    "abc",     "4294967295"};
    for (const char* value : values)
    {
        gNativeSeen.clear();
        test::call({"ntvBoth", value});
        const std::size_t split = gNativeSeen.find('\n');
        ASSERT_NE(split, std::string::npos) << value;
        EXPECT_EQ(gNativeSeen.substr(0, split + 1), gNativeSeen.substr(split + 1)) << value;
    }
}

TEST_F(NativeCall, TextsANativeTookStayReadableWhileTheScriptItRunsGrowsTheStack)
{
    // The script the native runs nests deep with long texts, so the string
    // stack grows (and moves) several times under the native's pointers:
    // from its first size, whatever runs before grew it to.
    scriptStringStack().init();
    Con::addCommand(nullptr, "ntvHold", holdingNative, "(function, ...)", 2, 0);
    Con::evaluateText("function ntvGrow(%n, %t) { if (%n <= 0) return strlen(%t);"
                      " return ntvGrow(%n - 1, %t @ \"0123456789abcdef\"); }"
                      "function ntvDeep() { $ntvGrown = ntvGrow(400, \"\"); }"
                      "function ntvHolds(%x) { return ntvHold(\"ntvDeep\", %x @ \"!\", \"lit\", %x * 2); }");
    const std::uint32_t sizeBefore = scriptStringStack().getBufferSize();
    EXPECT_EQ(test::call({"ntvHolds", "21"}), "ntvDeep,21!,lit,42,");
    EXPECT_EQ(Con::getVariableText("$ntvGrown"), std::string("6400"));
    EXPECT_GT(scriptStringStack().getBufferSize(), sizeBefore);
    // The blocks the stack grew out of go when the next run starts.
    EXPECT_GT(scriptStringStack().getRetiredBlockCount(), 0u);
    Con::evaluateText("$ntvAfter = 1;");
    EXPECT_EQ(scriptStringStack().getRetiredBlockCount(), 0u);
}

TEST_F(NativeCall, ArgumentsStayTheNativesOwnWhileItRunsScript)
{
    Con::addCommand(nullptr, "ntvReenter", reenteringNative, "(...)", 1, 0);
    Con::evaluateText("function ntvReenterTwice(%x) { return ntvReenter(%x, \"t\", 3, 4) @ \"/\" @ "
                      "ntvReenter(ntvReenter(%x), %x + 1); }");
    EXPECT_EQ(test::call({"ntvReenterTwice", "q"}), "ntvReenter,q,t,3,4,/ntvReenter,ntvReenter,q,,1,");
}

TEST_F(NativeCall, RefusedArgumentCountsWarnOnEveryCall)
{
    test::LogCapture log;
    Con::evaluateText("function ntvWrong(%x) { for (%i = 0; %i < 3; %i++) $ntvWrong[%i] = ntvInt(%x) @ \"!\" @ "
                      "ntvFloat(%x, %x) @ \"!\" @ ntvInt(%x, %x); }");
    test::call({"ntvWrong", "2"});
    for (const char* element : {"$ntvWrong0", "$ntvWrong1", "$ntvWrong2"})
        EXPECT_EQ(Con::getVariableText(element), std::string("!!302")) << element;
    std::size_t tooFew = 0;
    std::size_t tooMany = 0;
    std::size_t usage = 0;
    for (const test::LoggedLine& line : log.lines())
    {
        tooFew += line.text.ends_with(": ::ntvInt - wrong number of arguments (got 2, expected min 3 and max 3).");
        tooMany +=
            line.text.ends_with(": ::ntvFloat - wrong number of arguments (got 3, expected min 2 and max 2).");
        usage += line.text.ends_with(": usage: (a, b)") || line.text.ends_with(": usage: (a)");
    }
    EXPECT_EQ(tooFew, 3u);
    EXPECT_EQ(tooMany, 3u);
    EXPECT_EQ(usage, 6u);
    Con::evaluateText("deleteVariables(\"$ntvWrong*\");");
}

TEST_F(NativeCall, NativeThatRedefinesItselfRunsOnceThenTheScriptFunction)
{
    Con::addCommand(nullptr, "ntvReplaceNumber", replaceNumberNative, "(v)", 2, 2);
    Con::addCommand(nullptr, "ntvReplaceText", replaceTextNative, "(v)", 2, 2);
    Con::evaluateText("function ntvReplaceAll()\n"
                      "{\n"
                      "   %r = \"\";\n"
                      "   for (%i = 0; %i < 3; %i++) %r = %r @ ntvReplaceNumber(-%i) @ \",\" @ ntvReplaceText(%i) @ \",\";\n"
                      "   return %r;\n"
                      "}");
    EXPECT_EQ(test::call({"ntvReplaceAll"}), "1.5,first,n-1,t1,n-2,t2,");
    EXPECT_EQ(test::call({"ntvReplaceAll"}), "n-0,t0,n-1,t1,n-2,t2,");
}

TEST_F(NativeCall, NativeAtTheDeepestStringNestingRunsOrEndsTheRunCleanly)
{
    // Fill the string stack's frames to the last one, then give back a few
    // at a time: each run either calls the native with its arguments intact
    // or ends with the string stack's refusal, never anything else.
    std::uint32_t opened = 0;
    {
        test::LogCapture quiet;
        while (scriptStringStack().pushFrame())
            ++opened;
    }
    ASSERT_GT(opened, 16u);
    bool ran = false;
    bool refused = false;
    for (std::uint32_t given = 0; given < 16 && !ran; ++given)
    {
        if (given)
        {
            scriptStringStack().popFrame();
            --opened;
        }
        Con::setVariable("$ntvDeep", "unset");
        gNativeSeen.clear();
        test::LogCapture log;
        Con::evaluateText("$ntvDeep = ntvText(\"a\" @ 1, -7) @ ntvInt(ntvFloat(8), 2);");
        const std::string result = Con::getVariableText("$ntvDeep");
        if (result == "s:a1302")
        {
            ran = true;
            EXPECT_EQ(gNativeSeen, "ntvText [a1|0x0p+0|0] [-7|-0x1.cp+2|4294967289]\nntvFloat [8|0x1p+3|8]\n"
                                   "ntvInt [2|0x1p+1|2] [2|0x1p+1|2]\n");
        }
        else
        {
            refused = true;
            EXPECT_EQ(result, "unset");
            ASSERT_FALSE(log.lines().empty());
            for (const test::LoggedLine& line : log.lines())
                EXPECT_TRUE(line.text.find("exhausted") != std::string::npos ||
                            line.text.find("nested frames") != std::string::npos ||
                            line.text.find("nesting deeper") != std::string::npos)
                    << line.text;
        }
    }
    EXPECT_TRUE(ran);
    EXPECT_TRUE(refused);
    while (opened--)
        scriptStringStack().popFrame();
    EXPECT_EQ(test::call({"ntvText", "after"}), "s:after");
}

TEST_F(NativeCall, NumberCallFramesSeeTextArgumentsCountsAndRedefinitions)
{
    // Argument frames whose words push only numbers up to a plain call are
    // marked when the code loads and run their natives without a string-stack
    // frame; a later text argument that is not a number at run time, a wrong
    // argument count and a native redefined as a script function after the
    // mark must all give what the general path gives.
    Con::evaluateText("function ntvMarked(%x, %t)\n"
                      "{\n"
                      "   %r = \"\";\n"
                      "   for (%i = 0; %i < 3; %i++)\n"
                      "      %r = %r @ ntvInt(-%x, %t) @ \",\" @ ntvFloat(%x * 2) @ \",\" @ ntvInt(-%x) @ \";\";\n"
                      "   return %r;\n"
                      "}");
    for (const char* x : {"3", "-2.5", "abc", "1e3"})
    {
        for (const char* t : {"7", "abc", "", "0.5", "-0"})
        {
            // The first call looks every function up, the second runs what
            // the sites remember; each warns once a turn for the short call.
            Namespace::trashCache();
            std::string seen[2];
            std::string results[2];
            for (int run = 0; run < 2; ++run)
            {
                gNativeSeen.clear();
                test::LogCapture log;
                results[run] = test::call({"ntvMarked", x, t});
                seen[run] = gNativeSeen;
                std::size_t warnings = 0;
                for (const test::LoggedLine& line : log.lines())
                    warnings += line.text.ends_with(
                        ": ::ntvInt - wrong number of arguments (got 2, expected min 3 and max 3).");
                EXPECT_EQ(warnings, 3u) << x << " " << t << " run " << run;
            }
            EXPECT_EQ(results[1], results[0]) << x << " " << t;
            EXPECT_EQ(seen[1], seen[0]) << x << " " << t;
        }
    }
    EXPECT_EQ(test::call({"ntvMarked", "3", "x"}), "297,1.5,;297,1.5,;297,1.5,;");
    Con::evaluateText("function ntvFloat(%v) { return \"f\" @ %v; }");
    gNativeSeen.clear();
    EXPECT_EQ(test::call({"ntvMarked", "3", "x"}), "297,f6,;297,f6,;297,f6,;");
    EXPECT_EQ(test::call({"ntvMarked", "3", "x"}), "297,f6,;297,f6,;297,f6,;");
    EXPECT_EQ(gNativeSeen.find("ntvFloat"), std::string::npos);
}
