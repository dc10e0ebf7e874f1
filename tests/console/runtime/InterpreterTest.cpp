// The bytecode interpreter through evaluated script text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/engine/consoleTypes.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/decodedFunction.h"
#include "console/runtime/scriptEvalState.h"
#include "support/logCapture.h"

namespace
{
// Runs script text in an engine that SetUp starts anew for each test, then reads the outcome from
// a global variable with global() or from the run's return value with eval(). Functions and
// globals stay from one evaluation to the next within a test, so a later text can call what an
// earlier one defined. Tests of messages construct their LogCapture before the run that logs them.
class Interpreter : public ::testing::Test
{
protected:
    void SetUp() override { Con::initScriptEngine(); }
    // Script functions hold their code blocks; dropping them frees the blocks.
    void TearDown() override { Con::shutdownScriptEngine(); }

    // The name includes its $ sign and is interned before the lookup. The text is copied, so it
    // stays valid after later runs change the variable. A variable that was never assigned reads
    // as empty, which the recursion test relies on for $after.
    static std::string global(const char* name)
    {
        return scriptEvalState().getGlobals().getVariableText(StringTable::get().insert(name));
    }
    // A run that yields no value gives "<null>", which keeps it apart from one that returns an
    // empty text. The copy is taken while result still holds the value.
    static std::string eval(const char* text)
    {
        ScriptValueRef result = Con::evaluateText(text);
        return result.isNull() ? std::string("<null>") : std::string(result.getText());
    }
};
} // namespace

TEST_F(Interpreter, FunctionCallReturnsValue)
{
    Con::evaluateText("function f(%a){ return %a*2; } $r = f(21);");
    EXPECT_EQ(global("$r"), "42");
}

TEST_F(Interpreter, Expressions)
{
    struct Case
    {
        const char* script;
        const char* expected;
    };
    // Comparisons joined with @ give one digit each: "1000" means that only the first of four is
    // true. The punctuation pair in the "001" row differs by the same bit as a letter's two cases,
    // yet must stay unequal. %v = 1234567 keeps all its digits as text, while 1234567.0 * 1 is a
    // float and prints as 1.23457e+06. 7 % 0 yields 0 instead of ending the run.
    const Case cases[] = {
        {"$x = 1 + 2 * 3;", "7"},
        {"$x = 7 % 3;", "1"},
        {"$x = 7 % 0;", "0"},
        {"$x = 10 / 4;", "2.5"},
        {"$x = \"ab\" @ \"cd\";", "abcd"},
        {"$x = \"ab\" SPC \"cd\";", "ab cd"},
        {"$x = \"ab\" TAB \"cd\";", "ab\tcd"},
        {"$x = \"ab\" NL \"cd\";", "ab\ncd"},
        {"$x = \"abc\" $= \"ABC\";", "1"},
        {"$x = \"abc\" !$= \"abd\";", "1"},
        // Texts compare without ASCII case only, whatever their length and
        // wherever they differ.
        {"$x = (\"\" $= \"\") @ (\"a\" $= \"\") @ (\"\" $= \"A\") @ (\"ab\" $= \"abc\");", "1000"},
        {"$x = (\"@[\" $= \"`{\") @ (\"\\xc3\\xa9\" $= \"\\xc3\\x89\") @ (\"Z_^\" $= \"z_^\");", "001"},
        {"$x = (\"0123456789abcdefG\" $= \"0123456789ABCDEFg\") @"
         " (\"0123456789abcdefG\" $= \"0123456789ABCDEFh\") @ (\"0123456789abcdef\" $= \"0123456789ABCDEFx\") @"
         " (\"0123456789abcdefghijKLMNOP\" $= \"0123456789ABCDEFGHIJklmnop\");", "1001"},
        {"$x = 3 > 2 && 2 > 3;", "0"},
        {"$x = 3 > 2 || 2 > 3;", "1"},
        {"$x = !0;", "1"},
        {"$x = ~0;", "-1"},
        {"$x = 1 << 4;", "16"},
        {"$x = -5;", "-5"},
        {"$x = \"12abc\" + 1;", "13"},
        {"$x = 16777217 + 0.0;", "1.67772e+07"},
        {"$x = 5 ^ 3;", "6"},
        {"$x = 6 & 3;", "2"},
        {"$x = 6 | 3;", "7"},
        {"$x = 2 == 2.0;", "1"},
        {"$x = 1 ? \"yes\" : \"no\";", "yes"},
        {"$y = 5; $y++; $x = $y;", "6"},
        {"$y = 5; $y += 3; $x = $y;", "8"},
        {"$a[1, 2] = 9; $x = $a1_2;", "9"},
        {"$x = \"a\\tb\";", "a\tb"},
        // Numbers printed as text: whole numbers take a fast path that must
        // print exactly what "%g" prints.
        {"$x = 999999 + 0.0;", "999999"},
        {"$x = 1000000 + 0.0;", "1e+06"},
        {"$x = -999999 - 0.0;", "-999999"},
        {"$x = 0.5 * 3;", "1.5"},
        {"$x = 0 * -1.0;", "-0"},
        {"$x = 2147483647 + 0;", "2.14748e+09"},
        {"%v = 12.0; $x = %v @ \"\";", "12"},
        {"%v = 1234567; $x = %v @ \"\";", "1234567"},
        {"%v = 1234567.0 * 1; $x = %v @ \"\";", "1.23457e+06"},
        {"%v = -3; $x = %v @ \"\";", "-3"},
    };
    // The rows share one engine, so $y and $a keep what earlier rows stored; a row that reads them
    // sets them first.
    for (const Case& c : cases)
    {
        Con::evaluateText(c.script);
        EXPECT_EQ(global("$x"), c.expected) << c.script;
    }
}

TEST_F(Interpreter, ControlFlow)
{
    // continue still has to run %i++, and break leaves before 8 is added: 0+1+2+3+4+6+7 = 23.
    Con::evaluateText(
        "$s = 0; for (%i = 0; %i < 10; %i++) { if (%i == 5) continue; if (%i == 8) break; $s += %i; }");
    EXPECT_EQ(global("$s"), "23");
    // @ joins texts, so the starting 0 stays in front: 0, 00, 001, 0012, 00123.
    Con::evaluateText("$s = 0; %i = 0; while (%i < 4) { $s = $s @ %i; %i++; }");
    EXPECT_EQ(global("$s"), "00123");
    // A matching case does not fall through; if it did, default would overwrite "two".
    Con::evaluateText(
        "switch (2) { case 1: $s = \"one\"; case 2 or 3: $s = \"two\"; default: $s = \"none\"; }");
    EXPECT_EQ(global("$s"), "two");
    // switch$ compares without case, so "B" picks the second case.
    Con::evaluateText(
        "switch$ (\"B\") { case \"a\": $s = \"A\"; case \"b\": $s = \"b\"; default: $s = \"-\"; }");
    EXPECT_EQ(global("$s"), "b");
    Con::evaluateText("switch (9) { case 1: $s = \"one\"; default: $s = \"none\"; }");
    EXPECT_EQ(global("$s"), "none");
}

TEST_F(Interpreter, ForEachWords)
{
    // Two spaces in a row enclose an empty word, so the body runs three times.
    Con::evaluateText("$s = \"\"; foreach$ (%w in \"a  b\") $s = $s @ \"[\" @ %w @ \"]\";");
    EXPECT_EQ(global("$s"), "[a][][b]");
    // An empty list runs the body zero times and leaves $s alone.
    Con::evaluateText("$s = \"x\"; foreach$ (%w in \"\") $s = \"ran\";");
    EXPECT_EQ(global("$s"), "x");
    // A leading space gives an empty first word, while a trailing one adds no word at the end.
    Con::evaluateText("$s = \"\"; foreach$ (%w in \" a b \") $s = $s @ \"[\" @ %w @ \"]\";");
    EXPECT_EQ(global("$s"), "[][a][b]");
}

TEST_F(Interpreter, ReturnFromNestedIterations)
{
    // The return leaves two running foreach$ loops at once, so both iterations must be dropped
    // before the caller goes on. The "!" joined after the third call would show anything left
    // behind. No pair of letters equals "q", so the second call runs both loops out and reaches
    // "none".
    Con::evaluateText(
        "function find(%list, %want) {"
        "  foreach$ (%a in %list) foreach$ (%b in %list) if (%a @ %b $= %want) return %a @ \"+\" @ %b;"
        "  return \"none\"; }"
        "$r1 = find(\"x y z\", \"zy\"); $r2 = find(\"x y\", \"q\"); $r3 = find(\"p q\", \"qp\") @ \"!\";");
    EXPECT_EQ(global("$r1"), "z+y");
    EXPECT_EQ(global("$r2"), "none");
    EXPECT_EQ(global("$r3"), "q+p!");
}

TEST_F(Interpreter, PackagesOverrideAndRestore)
{
    // Declaring a package's function leaves the active greet alone until the package is activated.
    Con::evaluateText("function greet() { return \"base\"; }"
                      "package Loud { function greet() { return \"loud:\" @ Parent::greet(); } };");
    Con::evaluateText("$g = greet();");
    EXPECT_EQ(global("$g"), "base");
    // Parent::greet() inside the package reaches the function it overrides, giving "loud:" joined
    // with "base".
    Con::evaluateText("activatePackage(Loud); $g = greet();");
    EXPECT_EQ(global("$g"), "loud:base");
    Con::evaluateText("deactivatePackage(Loud); $g = greet();");
    EXPECT_EQ(global("$g"), "base");
}

// A documentation comment naming a class documents that class's namespace
// when a method of it is declared next; the words outlive the code that
// held them, whose block goes once the method is defined again elsewhere.
TEST_F(Interpreter, ClassDocumentationOutlivesItsCodeBlock)
{
    Con::evaluateText("/// @class DocFoo The namespace's own words.\n"
                      "function DocFoo::bar() { return 1; }");
    Namespace* ns = Namespace::find(StringTable::get().insert("DocFoo"));
    ASSERT_NE(ns->getUsage(), nullptr);
    EXPECT_STREQ(ns->getUsage(), "The namespace's own words.\n");
    EXPECT_TRUE(ns->mCleanUpUsage);

    // Defining bar again releases the first definition, and the runs after it allocate enough to
    // make reuse of freed memory likely. Words that still pointed into the old block would then
    // probably read differently.
    Con::evaluateText("function DocFoo::bar() { return 2; }");
    for (int i = 0; i < 32; ++i)
        Con::evaluateText("$docFooFiller = \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\";");
    EXPECT_STREQ(ns->getUsage(), "The namespace's own words.\n");
    EXPECT_EQ(eval("return DocFoo::bar();"), "2");

    // Another class's comment leaves this namespace as it is.
    Con::evaluateText("/// @class DocOther Not for DocFoo.\nfunction DocFoo::baz() { }");
    EXPECT_STREQ(ns->getUsage(), "The namespace's own words.\n");
}

TEST_F(Interpreter, UnknownFunctionWarnsAndYieldsEmpty)
{
    test::LogCapture log;
    // $u starts as "set" so that an empty value proves the failed call's result was stored, not
    // that the assignment was skipped.
    Con::evaluateText("$u = \"set\"; $u = nosuchfunction(1);");
    EXPECT_EQ(global("$u"), "");
    EXPECT_TRUE(log.contains("<input> (1): Unable to find function nosuchfunction"));
}

TEST_F(Interpreter, RecursionBeyondTheLimitEndsTheRun)
{
    test::LogCapture log;
    Con::evaluateText("$d = \"unset\";");
    // down has no end case, so only the depth limit stops it. The whole run ends there, not just
    // the call: $d keeps "unset" and $after is never assigned.
    Con::evaluateText("function down(%n) { return down(%n + 1); } $d = down(0) @ \"end\"; $after = 1;");
    EXPECT_EQ(global("$d"), "unset");
    EXPECT_EQ(global("$after"), "");
    EXPECT_TRUE(
        log.contains("CodeBlock::execute - down: script calls nested deeper than 1000; the script run ends"));
    // The run unwinds through about a thousand nested calls, yet the message must appear once and
    // not once per level.
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const test::LoggedLine& line)
                            { return line.text.find("nested deeper") != std::string::npos; }),
              1);
    // The stacks are back where they were: the next run computes normally.
    Con::evaluateText("$d = strlen(\"abc\") @ \"end\";");
    EXPECT_EQ(global("$d"), "3end");
}

TEST_F(Interpreter, FibonacciAndStringsMatch)
{
    // Each level keeps one call's result while the other recursion runs, so a callee that
    // disturbed its caller's values would change the sum.
    Con::evaluateText(
        "function fib(%n) { if (%n < 2) return %n; return fib(%n - 1) + fib(%n - 2); } $f = fib(15);");
    EXPECT_EQ(global("$f"), "610");
}

TEST_F(Interpreter, TraceShowsEntryAndExit)
{
    Con::evaluateText("function Tr::add(%a, %b) { return %a + %b; }");
    test::LogCapture log;
    // The flag is written directly, so noteCallWatchers() follows each change to it, both on and
    // off.
    scriptEvalState().mTraceOn = true;
    DecodedFunctions::noteCallWatchers();
    // The function takes two parameters: 99 is dropped, so it is missing from the traced arguments
    // and the sum is 1 + 2 = 3.
    Con::evaluateText("$t = Tr::add(1, 2, 99);");
    scriptEvalState().mTraceOn = false;
    DecodedFunctions::noteCallWatchers();
    EXPECT_EQ(global("$t"), "3");
    // Set in by three spaces per active frame: the caller's frame for the
    // entry and exit lines.
    EXPECT_TRUE(log.contains("   Entering Tr::add(1, 2)"));
    EXPECT_TRUE(log.contains("   Leaving Tr::add() - return 3"));
}

TEST_F(Interpreter, MissingParametersAreAbsent)
{
    // %b gets no argument and reads as empty text, so the second pair of brackets has nothing
    // between.
    Con::evaluateText(
        "function probe(%a, %b) { return \"[\" @ %a @ \"][\" @ %b @ \"]\"; } $p = probe(\"x\");");
    EXPECT_EQ(global("$p"), "[x][]");
}

TEST_F(Interpreter, ConstantsRefuseStores)
{
    // addConstant() gets the address, and the engine is shut down in TearDown, after this body has
    // returned. Static storage keeps the address valid until then.
    static const std::int32_t fixed = 5;
    Con::addConstant("$FixedFive", &fixed);
    test::LogCapture log;
    Con::evaluateText("$FixedFive = 6;");
    EXPECT_EQ(global("$FixedFive"), "5");
    EXPECT_TRUE(log.contains("Cannot assign value to constant '$FixedFive'."));
}

TEST_F(Interpreter, RunningFileIsPublished)
{
    Con::evaluateText("function whereAmI() { return $Con::File; }", false, "mods/where.cs");
    // whereAmI() sees the file that defined it, and the caller's name must be back once it
    // returns, since $Con::File is read again in the same expression.
    Con::evaluateText("$w = whereAmI() @ \"|\" @ $Con::File @ \"|\" @ $Con::Root;", false, "other/caller.cs");
    EXPECT_EQ(global("$w"), "mods/where.cs|other/caller.cs|other");
}

// Both are the engine's own documented strings, and what a script or the
// engine stores there lasts until the next file starts or ends.
TEST_F(Interpreter, RunningFileVariablesAreBoundStrings)
{
    struct Row
    {
        const char* name;
        const char* usage;
    };
    const Row rows[] = {
        {"$Con::File", "The currently executing script file.\n@ingroup FileSystem\n"},
        {"$Con::Root", "The mod folder for the currently executing script file.\n@ingroup FileSystem\n"},
    };
    for (const Row& row : rows)
    {
        const VariableEntry* entry = scriptEvalState().getGlobals().find(StringTable::get().insert(row.name));
        ASSERT_NE(entry, nullptr) << row.name;
        EXPECT_EQ(entry->mValue.getKind(), TypeString) << row.name;
        EXPECT_STREQ(entry->getUsage(), row.usage) << row.name;
        // No named file has run yet, so both are empty.
        EXPECT_EQ(global(row.name), "") << row.name;
    }
    Con::setVariableText("$Con::File", "kept.cs");
    EXPECT_EQ(global("$Con::File"), "kept.cs");
    // Starting the run replaces "kept.cs" with its own file name, while the script's store to
    // $Con::Root lasts beyond the end of the run.
    Con::evaluateText("$inner = $Con::File; $Con::Root = \"set\";", false, "mods/inner.cs");
    EXPECT_EQ(global("$inner"), "mods/inner.cs");
    // The run came from engine code, not a block, so its names stay.
    EXPECT_EQ(global("$Con::File"), "mods/inner.cs");
    EXPECT_EQ(global("$Con::Root"), "set");
}
