// What the interpreter remembers between instructions and calls (local
// variable slots, call sites, number texts) must never change a result.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/compiler/codeInstructions.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptValueStack.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "support/logCapture.h"

namespace
{
class CompiledEval : public ::testing::Test
{
protected:
    void SetUp() override { Con::initScriptEngine(); }
    void TearDown() override { Con::shutdownScriptEngine(); }

    static std::string global(const char* name)
    {
        return scriptEvalState().getGlobals().getVariableText(StringTable::get().insert(name));
    }
    static std::string eval(const char* text)
    {
        ScriptValueRef result = Con::evaluateText(text);
        return result.isNull() ? std::string("<null>") : std::string(result.getText());
    }
};
} // namespace

TEST_F(CompiledEval, LocalsReachedByNameAndBySlotAreOneVariable)
{
    struct Case
    {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        // Written through eval (by name in the shared frame), read by slot.
        {"function cevA() { %a = 1; eval(\"%a = 7;\"); return %a; } $r = cevA();", "7"},
        // Made by eval before the first read by slot.
        {"function cevB() { eval(\"%b = 4;\"); return %b + 1; } $r = cevB();", "5"},
        // Array elements are names built from text; the same frame holds them.
        {"function cevC() { %v[2] = 3; %i = 2; %v3 = %v2 + %v[%i]; return %v[%i + 1]; } $r = cevC();", "6"},
        // Every call has its own locals, recursion included.
        {"function cevFib(%n) { if (%n < 2) return %n; return cevFib(%n - 1) + cevFib(%n - 2); }"
         "$r = cevFib(15);",
         "610"},
        // Parameters that the caller did not pass are absent, then created.
        {"function cevD(%p, %q) { %q = %q @ \"x\"; return %p @ %q; } $r = cevD(\"a\") @ cevD(\"b\", \"c\");",
         "axbcx"},
        // Top-level locals of one run, read again after a nested call.
        {"function cevE() { %t = 9; return %t; } %t = 2; %u = cevE(); $r = %t @ %u;", "29"},
        // Parameters are bound apart from the frame's names: eval finds them
        // by name, and what it stores there the body reads by slot.
        {"function cevF(%n) { return eval(\"return %n * 2;\"); } $r = cevF(21);", "42"},
        {"function cevG(%n) { eval(\"%n = %n + 1;\"); return %n; } $r = cevG(4);", "5"},
        // Only the innermost call makes locals by name, enough of them to
        // grow its table, which files its parameters among its names; the
        // calls around it never do. The second run opens plain frames at
        // the depths of the first run's named ones, and the other way round.
        {"function cevH(%n, %s) { if (%n == 0) { for (%i = 0; %i < 40; %i++) eval(\"%w\" @ %i @ \" = %i;\");"
         " eval(\"%made = %s @ \\\"!\\\" @ %w39;\"); return %made @ %s; }"
         " return cevH(%n - 1, %s @ %n) @ \"/\" @ %s; }"
         "$r = cevH(2, \"a\") @ \",\" @ cevH(3, \"c\") @ \",\" @ cevH(1, \"b\");",
         "a21!39a21/a2/a,c321!39c321/c32/c3/c,b1!39b1/b"},
        // A frame reopened after one with names of its own starts without them.
        {"function cevK(%s) { return eval(\"return %made @ %w39;\") @ %s; } $r = cevH(0, \"x\") @ cevK(\"k\");",
         "x!39xk"},
    };
    for (const Case& c : cases)
    {
        Con::evaluateText("$r = \"\";");
        Con::evaluateText(c.script);
        EXPECT_EQ(global("$r"), c.expected) << c.script;
    }
}

TEST_F(CompiledEval, MissingLocalIsReportedOnEveryRead)
{
    Con::evaluateText("function cevMissing() { for (%i = 0; %i < 3; %i++) $r = $r @ %never; return 1; }");
    Con::setVariable("$Con::warnUndefinedVariables", "1");
    test::LogCapture log;
    Con::evaluateText("$r = \"\"; cevMissing();");
    Con::setVariable("$Con::warnUndefinedVariables", "0");
    std::size_t reported = 0;
    for (const test::LoggedLine& line : log.lines())
        reported += line.text == "Variable referenced before assignment: %never";
    EXPECT_EQ(reported, 3u);
}

TEST_F(CompiledEval, CallSitesFollowRedefinitionPackagesAndObjects)
{
    Con::evaluateText("function cevTarget() { return 1; } function cevCaller() { return cevTarget(); }");
    EXPECT_EQ(eval("return cevCaller();"), "1");
    Con::evaluateText("function cevTarget() { return 2; }");
    EXPECT_EQ(eval("return cevCaller();"), "2");
    Con::evaluateText("package CevPack { function cevTarget() { return 3; } };");
    Con::evaluateText("activatePackage(CevPack);");
    EXPECT_EQ(eval("return cevCaller();"), "3");
    Con::evaluateText("deactivatePackage(CevPack);");
    EXPECT_EQ(eval("return cevCaller();"), "2");

    // One method call site meets objects of two classes in turn.
    Con::evaluateText("function CevOne::who(%this) { return \"one\"; }"
                      "function CevTwo::who(%this) { return \"two\"; }"
                      "function cevAsk(%o) { return %o.who(); }"
                      "$cevA = new ScriptObject() { class = CevOne; };"
                      "$cevB = new ScriptObject() { class = CevTwo; };");
    EXPECT_EQ(eval("return cevAsk($cevA) @ cevAsk($cevB) @ cevAsk($cevA);"), "onetwoone");
    Con::evaluateText("$cevA.delete(); $cevB.delete();");
}

TEST_F(CompiledEval, ReturnedNumbersReadAsTheirTexts)
{
    // A returned number is text to its caller; read as a number it must give
    // exactly what reading that text gives.
    const char* values[] = {"3",        "-3",     "999999", "-999999", "1000000", "0.5",
                            "-0.25",    "0",      "-0",     "1e+07",   "123456789", "4294967295",
                            "(0 - 1) | 0", "7 | 8", "2147483647 | 0"};
    // Arguments are variables' texts; the functions return a float variable
    // and an int variable as text.
    Con::evaluateText("function cevId(%x) { return %x; }"
                      "function cevFloat(%x) { %y = %x + 0; return %y; }"
                      "function cevInt(%x) { %y = %x | 0; return %y; }");
    for (const char* function : {"cevId", "cevFloat", "cevInt"})
    {
        for (const char* value : values)
        {
            const std::string set = std::string("%v = ") + value + ";";
            const std::string call = std::string(function) + "(%v)";
            const std::string asText = "(" + call + " @ \"\")";
            const std::string read = eval((set + "return " + call + " * 1.5 + (" + call + " | 0);").c_str());
            const std::string readText =
                eval((set + "return " + asText + " * 1.5 + (" + asText + " | 0);").c_str());
            EXPECT_EQ(read, readText) << function << " " << value;
        }
    }
    for (const char* value : values)
    {
        const std::string set = std::string("%v = ") + value + ";";
        EXPECT_EQ(eval((set + "return cevId(%v);").c_str()), eval((set + "return %v @ \"\";").c_str())) << value;
    }
}

TEST_F(CompiledEval, PatchedBreakOpcodeRunsTheCoveredInstruction)
{
    Con::evaluateText("function cevPatched(%a) { %b = %a + 1;\n return %b * 2; }");
    NamespaceEntry* entry = Namespace::global()->findEntry(StringTable::get().insert("cevPatched"));
    ASSERT_TRUE(entry && entry->mCode);
    CodeBlock* block = entry->mCode;
    EXPECT_EQ(eval("return cevPatched(4);"), "10");

    // Every breakable line of the block, as a debugger's "break on next" does.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> saved;
    for (std::uint32_t i = 0; i < block->lineBreakPairCount; ++i)
    {
        const std::uint32_t ip = block->lineBreakPairs[2 * i + 1];
        saved.emplace_back(ip, block->code[ip]);
        block->patchOpcode(ip, OpBreakpoint);
        EXPECT_EQ(block->code[ip], static_cast<std::uint32_t>(OpBreakpoint));
    }
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(eval("return cevPatched(5);"), "12");
    for (const auto& [ip, opcode] : saved)
        block->patchOpcode(ip, opcode);
    EXPECT_EQ(eval("return cevPatched(6);"), "14");

    // Positions outside the code are ignored.
    block->patchOpcode(block->codeSize, OpBreakpoint);
    block->patchOpcode(0xFFFFFFFFu, OpBreakpoint);
    EXPECT_EQ(eval("return cevPatched(7);"), "16");
}

// A selection runs its load, a float operation on the loaded value and the
// jump or store after it as one step; every shape must give what the
// instructions give one by one.
TEST_F(CompiledEval, ChainedVariableOperationsKeepTheirResults)
{
    struct Case
    {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        // Comparisons with each jump sense, and as values.
        {"%a = 3; %r = \"\"; if (%a < 4) %r = %r @ \"lt\"; if (%a > 4) %r = %r @ \"gt\";"
         "if (%a <= 3) %r = %r @ \"le\"; if (%a >= 3.5) %r = %r @ \"ge\"; if (%a == 3) %r = %r @ \"eq\";"
         "if (%a != 3) %r = %r @ \"ne\"; return %r;",
         "ltleeq"},
        {"%a = 3; return (%a < 4) @ (%a > 4) @ (%a == 3) @ (%a != 3) @ (%a <= 2) @ (%a >= 3);", "101001"},
        {"%n = 0; while (%n < 5) %n++; while (%n > 2) %n--; return %n;", "2"},
        // Not a number compares unequal to everything.
        {"%x = \"nan\"; return (%x == %x) @ (%x != %x) @ (%x < 1) @ (%x >= 1);", "0100"},
        // Arithmetic stored and dropped, and arithmetic used as a value.
        {"%s = 10; %i = 4; %s += %i; %s -= %i * 2; %s *= %i; %s /= 8; return %s;", "3"},
        {"%a = 7; %b = 2; return (%a - %b) @ \" \" @ (%a / %b) @ \" \" @ (%b - %a);", "5 3.5 -5"},
        {"%a = 7; %c = %b = %a * 2; return %c @ %b;", "1414"},
        // Single precision is what a variable keeps.
        {"%s = 16777216; %s += 1; return %s;", "1.67772e+07"},
        // Missing variables read as 0; a missing target is created by the store.
        {"%q = %missing + 2; return %q @ (%alsoMissing < 1);", "21"},
        {"for (%i = 0; %i < 10; %i++) %t += %i; return %t;", "45"},
        // Arithmetic passed on as an argument.
        {"function cevPair(%x, %y) { return %x @ \",\" @ %y; } %a = 7; %b = 2; return cevPair(%a - %b, %a / %b);",
         "5,3.5"},
        // A global target.
        {"$cevChain = 1; for (%i = 0; %i < 4; %i++) $cevChain *= 2; return $cevChain;", "16"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.script), c.expected) << c.script;
    Con::evaluateText("$cevChain = \"\";");
}

// Assigning to a constant inside a chained store is refused as it is alone,
// and a listener of the stored variable hears every store.
TEST_F(CompiledEval, ChainedStoresRefuseConstantsAndNotify)
{
    Con::evaluateText("$cevConst = 5;");
    VariableEntry* entry = scriptEvalState().getGlobals().find(StringTable::get().insert("$cevConst"));
    ASSERT_NE(entry, nullptr);
    scriptEvalState().getGlobals().setConstant(entry, true);
    {
        test::LogCapture log;
        EXPECT_EQ(eval("$cevConst += 1; return $cevConst;"), "5");
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines()[0].text, "Cannot assign value to constant '$cevConst'.");
    }
    scriptEvalState().getGlobals().setConstant(entry, false);
    Con::evaluateText("$cevConst = \"\";");
}

// The chained steps meet line starts the debugger patched: every one runs the
// covered instruction, and the loop still counts right.
TEST_F(CompiledEval, PatchedLineStartsInsideChainedLoops)
{
    Con::evaluateText("function cevLoop(%n)\n{\n   %s = 0;\n   for (%i = 0;\n        %i < %n;\n        %i++)\n"
                      "      %s += %i;\n   %k = %n;\n   while (%k > 0)\n      %k -= 1;\n   return %s - %k;\n}");
    NamespaceEntry* entry = Namespace::global()->findEntry(StringTable::get().insert("cevLoop"));
    ASSERT_TRUE(entry && entry->mCode);
    CodeBlock* block = entry->mCode;
    EXPECT_EQ(eval("return cevLoop(10);"), "45");
    std::vector<std::pair<std::uint32_t, std::uint32_t>> saved;
    for (std::uint32_t i = 0; i < block->lineBreakPairCount; ++i)
    {
        const std::uint32_t ip = block->lineBreakPairs[2 * i + 1];
        saved.emplace_back(ip, block->code[ip]);
        block->patchOpcode(ip, OpBreakpoint);
    }
    ASSERT_GT(saved.size(), 4u);
    EXPECT_EQ(eval("return cevLoop(10);"), "45");
    for (const auto& [ip, opcode] : saved)
        block->patchOpcode(ip, opcode);
    EXPECT_EQ(eval("return cevLoop(12);"), "66");
}

// An element selected by a local's number ($a[%i]) runs as one step from its
// name on; a line starting with one that the debugger patched runs it the
// same way, and the words of a patched run give what they gave unpatched.
TEST_F(CompiledEval, PatchedLineStartsAtElementSelections)
{
    Con::evaluateText("function cevElems(%n)\n{\n   %s = \"\";\n   for (%i = 0; %i < %n; %i++)\n"
                      "      $cevElem[%i] = %i * 2;\n   for (%i = 0; %i < %n; %i++)\n"
                      "      %s = $cevElem[%i] @ \" \" @ %s;\n   return %s @ $cevElem3;\n}");
    NamespaceEntry* entry = Namespace::global()->findEntry(StringTable::get().insert("cevElems"));
    ASSERT_TRUE(entry && entry->mCode);
    CodeBlock* block = entry->mCode;
    EXPECT_EQ(eval("return cevElems(5);"), "8 6 4 2 0 6");
    // Name, join, index, its text, rewind, selection by the joined text.
    auto startsSelection = [&](std::uint32_t ip)
    {
        const std::uint32_t* word = block->code + ip;
        return ip + 9 < block->codeSize && word[0] == OpLoadName && word[3] == OpTextAdvance &&
               word[4] == OpSelectVariable && word[7] == OpLoadVariableText && word[8] == OpTextRewind &&
               (word[9] == OpSelectVariableByText || word[9] == OpSelectVariableByTextCreate);
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> saved;
    bool patchedSelection = false;
    for (std::uint32_t i = 0; i < block->lineBreakPairCount; ++i)
    {
        const std::uint32_t ip = block->lineBreakPairs[2 * i + 1];
        patchedSelection = patchedSelection || startsSelection(ip);
        saved.emplace_back(ip, block->code[ip]);
        block->patchOpcode(ip, OpBreakpoint);
    }
    EXPECT_TRUE(patchedSelection);
    EXPECT_EQ(eval("return cevElems(6);"), "10 8 6 4 2 0 6");
    for (const auto& [ip, opcode] : saved)
        block->patchOpcode(ip, opcode);
    EXPECT_EQ(eval("return cevElems(3);"), "4 2 0 6");
    Con::evaluateText("deleteVariables(\"$cevElem*\");");
}

namespace
{
int gLoopStores = 0;
void countLoopStore()
{
    ++gLoopStores;
}
} // namespace

// A loop's next turn runs its numeric shapes (constant, selection, load,
// operation, store, drop; comparison and jump) as one stretch, leaving at the
// first other instruction: every turn must give what the instructions give
// one by one.
TEST_F(CompiledEval, LoopTurnsKeepTheirResults)
{
    struct Case
    {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"%s = 0; for (%i = 0; %i <= 99; %i++) %s += %i; return %s;", "4950"},
        {"%n = 0; for (%i = 10; %i > 0; %i -= 3) %n++; return %n @ \" \" @ %i;", "4 -2"},
        {"%n = 0; for (%i = 0; %i != 6; %i += 2) %n++; return %n;", "3"},
        {"%n = 0; for (%i = 0; %i < 5; %i++) { %x = 2.5; %y = %x * %i; %n += %y; } return %n;", "25"},
        // A text step in the body leaves the stretch, and the next turn comes back.
        {"%t = \"\"; for (%i = 0; %i < 4; %i++) { %t = %t @ %i; %u -= 1; } return %t @ %u;", "0123-4"},
        {"%n = 0; for (%i = 0; %i < 5; %i++) %n = %n + (%i % 2); return %n;", "2"},
        {"$cevOuter = 0; for (%i = 0; %i < 3; %i++) for (%j = 0; %j < 4; %j++) $cevOuter += %i * %j;"
         "return $cevOuter;",
         "18"},
        {"for (%i = 0; %i < 3; %i++) %v = 1.5 + %i; return %v;", "3.5"},
        {"%s = 16777216; for (%i = 0; %i < 3; %i++) %s += 1; return %s;", "1.67772e+07"},
        {"%k = 3; %n = 0; while (%k) { %k -= 1; %n++; } return %n;", "3"},
        {"%n = 0; for (%i = 0; %i < 3; %i++) %n += -%i; return %n;", "-3"},
        // Negated loads passed on as arguments, alone and in arithmetic.
        {"function cevNeg(%x) { return %x; } %s = \"\"; for (%i = 1; %i <= 3; %i++)"
         "%s = %s @ cevNeg(-%i) @ mAbs(-%i - 0.5); return %s;",
         "-11.5-22.5-33.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.script), c.expected) << c.script;
    Con::evaluateText("$cevOuter = \"\";");
}

namespace
{
/// Runs watched with a listener on the global name counting its stores,
/// expecting its result and count; then, the global made a constant of 5,
/// runs refused, expecting its result and count of refusal messages.
void expectListenedAndRefused(const char* name, const char* watched, const char* watchedResult, int stores,
                              const char* refused, const char* refusedResult, std::uint32_t refusals)
{
    gLoopStores = 0;
    Con::evaluateText((std::string(name) + " = 0;").c_str());
    Con::addVariableNotify(name, VariableNotify(countLoopStore));
    ScriptValueRef result = Con::evaluateText(watched);
    EXPECT_EQ(result.isNull() ? std::string("<null>") : std::string(result.getText()), watchedResult)
        << watched;
    EXPECT_EQ(gLoopStores, stores) << watched;
    Con::removeVariableNotify(name, VariableNotify(countLoopStore));

    Con::evaluateText((std::string(name) + " = 5;").c_str());
    VariableEntry* entry = scriptEvalState().getGlobals().find(StringTable::get().insert(name));
    ASSERT_NE(entry, nullptr);
    scriptEvalState().getGlobals().setConstant(entry, true);
    {
        test::LogCapture log;
        result = Con::evaluateText(refused);
        EXPECT_EQ(result.isNull() ? std::string("<null>") : std::string(result.getText()), refusedResult)
            << refused;
        const std::string message = std::string("Cannot assign value to constant '") + name + "'.";
        std::uint32_t count = 0;
        for (const auto& line : log.lines())
            count += line.text == message ? 1u : 0u;
        EXPECT_EQ(count, refusals) << refused;
    }
    scriptEvalState().getGlobals().setConstant(entry, false);
    Con::evaluateText((std::string(name) + " = \"\";").c_str());
}
} // namespace

// Stores inside a loop's stretch tell listeners every time and refuse
// constants every time, as stores alone do.
TEST_F(CompiledEval, LoopStoresNotifyAndRefuseConstantsEveryTurn)
{
    expectListenedAndRefused(
        "$cevLoopWatched", "for (%i = 0; %i < 5; %i++) $cevLoopWatched += %i; return $cevLoopWatched;", "10",
        5, "for (%i = 0; %i < 3; %i++) $cevLoopWatched += 1; return $cevLoopWatched @ \" \" @ %i;", "5 3", 3);
}

// A native's number result stored into a variable ("%v = mAbs(%x);") tells
// the variable's listener once per store, is refused by a constant with
// its message, and reads back as the result's text, whole or not.
TEST_F(CompiledEval, NativeResultsStoredNotifyAndRefuseConstants)
{
    expectListenedAndRefused(
        "$cevNativeWatched",
        "for (%i = 0; %i < 4; %i++) { $cevNativeWatched = mAbs(%i - 2); %t = %t @ $cevNativeWatched @ \",\"; "
        "}"
        "$cevNativeWatched = mSqrt(2); return %t @ $cevNativeWatched;",
        "2,1,0,1,1.41421", 5,
        "$cevNativeWatched = mAbs(-7); $cevNativeWatched = strlen(\"ab\"); return $cevNativeWatched;", "5",
        2);
}

TEST_F(CompiledEval, ObjectTextsSelectTheObjectsTheirLookupNames)
{
    Con::evaluateText("function CevSel::tag(%this) { return %this.val; }"
                      "$cevSel = new ScriptObject(CevSelected) { class = CevSel; val = 7; };");
    const std::string id = global("$cevSel");
    struct Case
    {
        std::string text;
        const char* field;  // "%t.val"
        const char* method; // "%t.tag()"
    };
    const Case cases[] = {
        {id, "7", "7"},
        {"00" + id, "7", "7"},
        {"CevSelected", "7", "7"},
        {"cevselected", "7", "7"},
        {id + " ", "", ""},
        {id + "x", "", ""},
        {"4294967296", "", ""},
        {"99999999999999", "", ""},
        {"", "", ""},
        {"-" + id, "", ""},
    };
    for (const Case& c : cases)
    {
        Con::setVariable("$cevText", c.text.c_str());
        EXPECT_EQ(eval("%t = $cevText; return %t.val;"), c.field) << "[" << c.text << "]";
        EXPECT_EQ(eval("%t = $cevText; return %t.tag();"), c.method) << "[" << c.text << "]";
    }
    Con::evaluateText("$cevSel.delete();");
}

TEST_F(CompiledEval, RememberedObjectIdsFollowRenumberingAndDeletion)
{
    Con::evaluateText("$cevA = new ScriptObject() { val = 1; };");
    const std::string first = global("$cevA");
    const std::string read = "return " + first + ".val;";
    EXPECT_EQ(eval(read.c_str()), "1");
    EXPECT_EQ(eval(read.c_str()), "1");

    // Renumbered: the old id finds nothing, the new one finds the object.
    SimObject* a = Sim::lookupObjectById(static_cast<SimObjectId>(std::stoul(first)));
    ASSERT_NE(a, nullptr);
    const SimObjectId moved = a->getId() + 5000;
    a->setId(moved);
    EXPECT_EQ(eval(read.c_str()), "");
    const std::string movedRead = "return " + std::to_string(moved) + ".val;";
    EXPECT_EQ(eval(movedRead.c_str()), "1");

    // Deleted: nothing is found (and nothing freed is touched).
    a->deleteObject();
    EXPECT_EQ(eval(movedRead.c_str()), "");

    // Another object under the remembered id is the one found.
    Con::evaluateText("$cevB = new ScriptObject() { val = 2; };");
    SimObject* b = Sim::lookupObject(global("$cevB").c_str());
    ASSERT_NE(b, nullptr);
    b->setId(moved);
    EXPECT_EQ(eval(movedRead.c_str()), "2");
    b->deleteObject();
}

TEST_F(CompiledEval, ClosedFramesLeaveNoLocalsForTheNextCall)
{
    // Frames are reused by depth; a frame grown by many locals must come back
    // empty, whatever buckets its locals were spread over.
    Con::evaluateText("function cevFill(%n) { for (%i = 0; %i < %n; %i++) %v[%i] = %i + 1; return %v[5] @ \",\" @ %v[%n - 1]; }"
                      "function cevPeek() { return %v[5] @ \"|\" @ %v[299] @ \"|\" @ %n @ \"|\" @ %i; }");
    const char* counts[] = {"300", "3", "40", "300", "1"};
    const char* expected[] = {"6,300", ",3", "6,40", "6,300", ",1"};
    for (std::size_t i = 0; i < std::size(counts); ++i)
    {
        EXPECT_EQ(eval((std::string("return cevFill(") + counts[i] + ");").c_str()), expected[i]) << counts[i];
        EXPECT_EQ(eval("return cevPeek();"), "|||") << counts[i];
    }
}

TEST_F(CompiledEval, EngineCallsByNameFollowRedefinitionPackagesAndRestarts)
{
    auto call = [](const char* name)
    {
        const char* argv[2] = {name, "4"};
        ScriptValueRef result = Con::executeFunctionTexts(2, argv);
        return result.isNull() ? std::string("<null>") : std::string(result.getText());
    };
    Con::evaluateText("function cevByName(%a) { return %a + 1; } function cevOther(%a) { return %a - 1; }");
    EXPECT_EQ(call("cevByName"), "5");
    EXPECT_EQ(call("cevByName"), "5");
    EXPECT_EQ(call("cevOther"), "3");
    EXPECT_EQ(call("cevByName"), "5");
    Con::evaluateText("function cevByName(%a) { return %a * 10; }");
    EXPECT_EQ(call("cevByName"), "40");
    Con::evaluateText("package CevByNamePack { function cevByName(%a) { return %a * 100; } };"
                      "activatePackage(CevByNamePack);");
    EXPECT_EQ(call("cevByName"), "400");
    Con::evaluateText("deactivatePackage(CevByNamePack);");
    EXPECT_EQ(call("cevByName"), "40");

    // After a restart the old function is gone: the call finds nothing.
    Con::shutdownScriptEngine();
    Con::initScriptEngine();
    {
        test::LogCapture log;
        EXPECT_EQ(call("cevByName"), "<null>");
    }
    Con::evaluateText("function cevByName(%a) { return %a - 4; }");
    EXPECT_EQ(call("cevByName"), "0");
}

namespace
{
float cevHalf(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    return argv[1].getFloat() / 2.0f;
}
std::int32_t cevCount(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    return argc - 1;
}
bool cevIsThis(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    return object && object->getId() == argv[1].getInt();
}
const char* cevName(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    // The name the call passes first, then its one argument as text.
    static std::string text;
    text = std::string(argv[0].getText()) + ":" + argv[1].getText();
    return text.c_str();
}
} // namespace

TEST_F(CompiledEval, NativeCallSitesFollowPackagesCountsAndResultUses)
{
    Con::addCommand(nullptr, "cevHalf", cevHalf, "(v)", 2, 2);
    Con::addCommand(nullptr, "cevCount", cevCount, "(...)", 1, 0);
    Con::addCommand(nullptr, "cevIsThis", cevIsThis, "(id)", 2, 2);
    Con::addCommand(nullptr, "cevName", cevName, "(v)", 2, 2);

    // Every call site runs several turns, so later turns use what the site
    // remembers; each use of the result reads what the first turn read.
    Con::evaluateText(
        "function cevUses() {"
        "  %t = \"\";"
        "  for (%i = 0; %i < 3; %i++) {"
        "    %n += cevHalf(-%i - 0.5);"
        "    %t = %t @ cevHalf(%i) @ \",\" @ cevCount(%i, 2, \"x\") @ \",\" @ cevName(%i * 1.5) @ \";\";"
        "    %b += cevIsThis(0) + (cevCount() == 0);"
        "    %k = %k + (cevHalf(5) | 0);"
        "    cevHalf(1);"
        "  }"
        "  return %n SPC %t SPC %b SPC %k;"
        "}");
    const std::string uses = "-2.25 0,3,cevName:0;0.5,3,cevName:1.5;1,3,cevName:3; 3 6";
    EXPECT_EQ(eval("return cevUses();"), uses);
    EXPECT_EQ(eval("return cevUses();"), uses);

    // A plain call inside a method passes the method's object.
    Con::evaluateText("function CevNative::check(%this) { return cevIsThis(%this.getId()) @ cevIsThis(0); }"
                      "$cevObject = new ScriptObject() { class = CevNative; };");
    EXPECT_EQ(eval("return $cevObject.check() @ $cevObject.check();"), "1010");
    Con::evaluateText("$cevObject.delete();");

    // A package's script function takes over the remembered native and gives
    // it back; so does a script function defined over it.
    Con::evaluateText("function cevAsk(%v) { return cevHalf(%v) @ cevName(%v); }"
                      "package CevNativePack { function cevHalf(%v) { return \"pack\" @ %v; }"
                      "                        function cevName(%v) { return \"!\"; } };");
    EXPECT_EQ(eval("return cevAsk(3) @ cevAsk(3);"), "1.5cevName:31.5cevName:3");
    Con::evaluateText("activatePackage(CevNativePack);");
    EXPECT_EQ(eval("return cevAsk(3) @ cevAsk(3);"), "pack3!pack3!");
    Con::evaluateText("deactivatePackage(CevNativePack);");
    EXPECT_EQ(eval("return cevAsk(4) @ cevAsk(4);"), "2cevName:42cevName:4");

    // A site whose argument count the native refuses reports it every time.
    {
        test::LogCapture log;
        Con::evaluateText(
            "function cevWrong() { for (%i = 0; %i < 2; %i++) $cevWrong[%i] = cevHalf(1, 2) @ \"!\"; }"
            "cevWrong();");
        EXPECT_EQ(global("$cevWrong0"), "!");
        EXPECT_EQ(global("$cevWrong1"), "!");
        std::size_t reports = 0;
        for (const test::LoggedLine& line : log.lines())
            reports += line.text.find("wrong number of arguments") != std::string::npos ? 1 : 0;
        EXPECT_EQ(reports, 2u);
    }

    Con::evaluateText("function cevHalf(%v) { return \"script\" @ %v; }"
                      "function cevName(%v) { return \"?\"; }");
    EXPECT_EQ(eval("return cevAsk(5);"), "script5?");
}

TEST_F(CompiledEval, OperandStacksGrowUnderDeepCallsAndKeepTheirValues)
{
    // Each level holds three numbers on the float stack across its call (the
    // right operand is evaluated first), so 900 levels outgrow the stack's
    // first cells more than once; every held value must survive each growth.
    Con::evaluateText("function cevDeep(%n) { if (%n <= 0) return 0; return (cevDeep(%n - 1) + 2) * 1 - 1; }");
    const char* depths[] = {"900", "5", "900"};
    for (const char* depth : depths)
        EXPECT_EQ(eval((std::string("return cevDeep(") + depth + ");").c_str()), depth) << depth;
    EXPECT_EQ(eval("return 1 + 2 * 3;"), "7");
}

TEST_F(CompiledEval, ResultsPassThroughNestedCallsUnchanged)
{
    // Each case reads a result that crossed several calls: as text, as a
    // number, as an argument, as an object id, and through methods whose
    // Parent:: calls go on to the class they derive from.
    Con::evaluateText("function cevL3(%x) { return %x; }"
                      "function cevL2(%x) { return cevL3(%x); }"
                      "function cevL1(%x) { return cevL2(%x); }"
                      "function cevNum3(%x) { return %x * 2; }"
                      "function cevNum2(%x) { return cevNum3(%x) + 0; }"
                      "function cevNum1(%x) { return cevNum2(%x); }"
                      "function cevNone() { }"
                      "function cevNone2() { return cevNone(); }"
                      "function CevMid::step(%this, %n) { return \"mid\" @ %n; }"
                      "function CevTop::step(%this, %n) { return \"top:\" @ Parent::step(%this, %n + 1); }"
                      "function CevMid::count(%this, %n) { return %this.count(%n - 1) + 1; }"
                      "function CevTop::count(%this, %n) { if (%n <= 0) return 0; return Parent::count(%this, %n); }"
                      "function CevTop::around(%this, %other) { %x = %other.step(1); return %this.getName() @ \":\" @ %x; }"
                      "$cevHeld = new ScriptObject(CevHeld) { class = CevTop; superClass = CevMid; };"
                      "$cevMate = new ScriptObject(CevMate) { class = CevTop; superClass = CevMid; };");
    const std::pair<const char*, const char*> cases[] = {
        {"return cevL1(\"a b\") @ \"|\";", "a b|"},
        {"return cevL1(1.5) + 1;", "2.5"},
        {"return cevL1(\"\") @ \"|\";", "|"},
        {"return cevNum1(0.25);", "0.5"},
        {"return cevNum1(-3) @ \"\";", "-6"},
        {"return cevNum1(1234567);", "2.46913e+06"},
        {"return (cevNum1(3) | 0) + 1;", "7"},
        {"return cevNone2() @ \"x\";", "x"},
        {"return cevL1(cevL1(7) + 1) * 2;", "16"},
        {"return cevL1(cevNum1(2)) @ cevNum1(cevL1(2));", "44"},
        {"return cevL1($cevHeld).getName();", "CevHeld"},
        {"return cevL1($cevHeld) == $cevHeld.getId();", "1"},
        {"return cevL1(cevL1($cevHeld).getId()).getName();", "CevHeld"},
        {"return $cevHeld.step(1);", "top:mid2"},
        {"return $cevHeld.count(5);", "5"},
        {"return $cevHeld.around($cevMate) @ \"|\" @ $cevMate.around($cevHeld);",
         "CevHeld:top:mid2|CevMate:top:mid2"},
        {"return CevTop::step($cevMate, 7) @ \"|\" @ CevMid::step($cevMate, 7);", "top:mid8|mid7"},
    };
    for (const auto& [script, expected] : cases)
        EXPECT_EQ(eval(script), expected) << script;
    Con::evaluateText("$cevHeld.delete(); $cevMate.delete();");
}

TEST_F(CompiledEval, EngineCallsRunScriptThatCallsScript)
{
    // From C++ into script, which calls script, which goes through a native
    // back into script: every level returns to the one that called it.
    Con::evaluateText("function cevTwice(%x) { return %x * 2; }"
                      "function cevAdd(%a, %b) { return cevTwice(%a) + %b; }"
                      "function cevByCall(%a, %b) { return call(\"cevAdd\", %a, %b) @ \"/\" @ cevAdd(%b, %a); }");
    const char* add[] = {"cevAdd", "4", "3"};
    ScriptValueRef result = Con::executeFunctionTexts(3, add);
    ASSERT_FALSE(result.isNull());
    EXPECT_STREQ(result.getText(), "11");
    const char* byCall[] = {"cevByCall", "4", "3"};
    result = Con::executeFunctionTexts(3, byCall);
    ASSERT_FALSE(result.isNull());
    EXPECT_STREQ(result.getText(), "11/10");
    EXPECT_EQ(scriptEvalState().getStackDepth(), 0u);
}

TEST_F(CompiledEval, RunEndingInsideNestedCallsPutsTheStacksBack)
{
    // A run started from C++ that nests too deep, through a native that runs
    // script again, ends as a whole with one error line; every stack is back
    // where it stood before the run, and the next run computes normally.
    Con::evaluateText("function cevSink(%n) { return cevSink(%n + 1) + 1; }"
                      "function cevVia(%n) { %t = \"held\"; return %t @ call(\"cevSink\", %n) @ \"tail\"; }"
                      "function cevSum(%a, %b) { return %a + %b; }");
    const std::uint32_t frames = scriptEvalState().getStackDepth();
    const std::uint32_t valueTop = scriptValueStack().getTop();
    const std::uint32_t valueFrames = scriptValueStack().getFrameCount();
    const ScriptStringStack::Mark stringMark = scriptStringStack().mark();
    for (int round = 0; round < 2; ++round)
    {
        test::LogCapture log;
        const char* via[] = {"cevVia", "0"};
        ScriptValueRef result = Con::executeFunctionTexts(2, via);
        EXPECT_TRUE(result.isNull() || std::string(result.getText()).empty());
        EXPECT_TRUE(
            log.contains("CodeBlock::execute - cevSink: script calls nested deeper than 1000; the script run ends"));
        EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                                [](const test::LoggedLine& line)
                                { return line.text.find("nested deeper") != std::string::npos; }),
                  1);
        EXPECT_EQ(scriptEvalState().getStackDepth(), frames);
        EXPECT_EQ(scriptValueStack().getTop(), valueTop);
        EXPECT_EQ(scriptValueStack().getFrameCount(), valueFrames);
        const ScriptStringStack::Mark after = scriptStringStack().mark();
        EXPECT_EQ(after.frameCount, stringMark.frameCount);
        EXPECT_EQ(after.startStackSize, stringMark.startStackSize);
        EXPECT_EQ(after.start, stringMark.start);
        const char* sum[] = {"cevSum", "2", "5"};
        result = Con::executeFunctionTexts(3, sum);
        ASSERT_FALSE(result.isNull());
        EXPECT_STREQ(result.getText(), "7");
    }
}
