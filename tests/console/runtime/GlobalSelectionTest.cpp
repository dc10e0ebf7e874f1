// A selection of a global variable keeps the entry it found between runs of
// its code: every way a global goes away, comes back, is read before it is
// set, made constant or listened to, under every executor, gives what a
// lookup by name on each selection gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "executorRuns.h"

namespace
{
const char* const kGlobalSelectionReset = "deleteVariables(\"$gs*\");";

struct GlobalSelectionCase
{
    const char* script;
    const char* expected;
};

std::int32_t gGlobalSelectionChanges = 0;

void countGlobalSelectionChange()
{
    ++gGlobalSelectionChanges;
}
} // namespace

TEST(GlobalSelection, SitesSeeEveryRemovalAndRecreation)
{
    // Each function's selections run more than once: its first run finds the
    // entries, the runs after a removal must not use them. A variable made
    // right after a removal takes the removed entry's memory.
    const GlobalSelectionCase cases[] = {
        // Removed, its memory taken by another variable, read and written again.
        {"function gsSum(%n) { for (%i = 0; %i < %n; %i++) $gsA = $gsA + %i; return $gsA; }"
         "$gsA = 1; echo(gsSum(3)); deleteVariables(\"$gsA\"); $gsB = 100; echo(gsSum(3));"
         "echo($gsA SPC $gsB);",
         "4\n3\n3 100\n"},
        // The plain counter of a statement, outside any function.
        {"for (%t = 0; %t < 3; %t++) { $gsC++; if (%t == 1) { deleteVariables(\"$gsC\"); $gsD = 50; } }"
         "echo($gsC SPC $gsD);",
         "1 50\n"},
        // Removed by a pattern and made again in another order by eval of the same name.
        {"function gsEval() { %r = \"\"; for (%i = 0; %i < 3; %i++) { $gsE = %i * 10; $gsF = -1;"
         "eval(\"deleteVariables(\\\"$gsE*\\\"); deleteVariables(\\\"$gsF\\\"); $gsG\" @ %i @ \" = 7;"
         " $gsF = 8; $gsE = \" @ %i @ \" + 1;\"); %r = %r @ $gsE @ \",\" @ $gsF @ \";\"; $gsE += 100; }"
         "return %r @ $gsE; } echo(gsEval()); echo($gsG0 + $gsG1 + $gsG2);",
         "1,8;2,8;3,8;103\n21\n"},
        // Removed by the call it reads a value for, then read again.
        {"function gsDrop() { deleteVariables(\"$gsH\"); $gsI = 5; return 2; }"
         "function gsUse() { $gsH = 1; %r = $gsH; $gsH = $gsH + gsDrop(); return %r SPC $gsH SPC $gsI; }"
         "echo(gsUse()); echo(gsUse());",
         "1 2 5\n1 2 5\n"},
        // A global read before it exists warns on every such read, the sites
        // it is read at once again after its removal too.
        {"$Con::warnUndefinedVariables = true;"
         "function gsLate() { %r = \"\"; for (%i = 0; %i < 2; %i++) { %r = %r @ \"[\" @ $gsLate @ \"]\";"
         " $gsLate = %i; } return %r; }"
         "echo(gsLate()); deleteVariables(\"$gsLate\"); echo(gsLate()); $Con::warnUndefinedVariables = "
         "false;",
         "Variable referenced before assignment: $gsLate\n[][0]\n"
         "Variable referenced before assignment: $gsLate\n[][0]\n"},
        // Many globals made between runs grow the table; the sites keep theirs.
        {"function gsKeep() { $gsK = $gsK + 1; return $gsK; } echo(gsKeep());"
         "for (%i = 0; %i < 2000; %i++) $gsMany[%i] = %i; echo(gsKeep()); echo(getVariable(\"$gsK\"));"
         "deleteVariables(\"$gsMany*\"); echo(gsKeep() SPC $gsMany[5] @ \".\");",
         "1\n2\n2\n3 .\n"},
        // What the sites store, read by name and written out.
        {"function gsStore(%v) { $gsOut::a = %v; $gsOut::b = %v * 2; } gsStore(3); gsStore(4);"
         "echo(getVariable(\"$gsOut::a\") SPC getVariable(\"$gsOut::b\")); export(\"$gsOut::*\");"
         "deleteVariables(\"$gsOut::*\"); echo(getVariable(\"$gsOut::a\") @ \".\"); gsStore(5);"
         "echo($gsOut::a SPC $gsOut::b);",
         "4 8\n$gsOut::a = 4;\n$gsOut::b = 8;\n.\n5 10\n"},
    };
    const std::vector<test::Executors> executors = test::allExecutors();
    std::vector<std::string> scripts;
    for (const GlobalSelectionCase& c : cases)
        scripts.push_back(c.script);
    for (const test::Executors& e : executors)
    {
        const std::vector<std::string> outputs = test::runEachUnder(e, scripts, kGlobalSelectionReset);
        for (std::size_t i = 0; i < scripts.size(); ++i)
            EXPECT_EQ(outputs[i], cases[i].expected) << scripts[i] << " (" << e.describe() << ")";
    }
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

TEST(GlobalSelection, SitesSeeConstantsListenersAndRemovalFromTheEngine)
{
    // The engine changes a global between two runs of the same selections:
    // listened to, made a constant, removed and made again.
    for (const test::Executors& e : test::allExecutors())
    {
        test::restartScriptEngine();
        const test::ExecutorSwitches switches(e);
        // The function is defined once: every later run calls the same selections.
        const auto run = [&](const std::string& script)
        {
            test::LogCapture log;
            if (e.throughDso)
                test::runThroughDsoBytes("gsRun.cs", script);
            else
                Con::evaluateText(script.c_str(), false, "gsRun.cs");
            return test::joinedLines(log);
        };
        run("function gsSet(%v) { for (%i = 0; %i < 2; %i++) $gsW = %v + %i; return $gsW; }");
        EXPECT_EQ(run("echo(gsSet(1));"), "2\n") << e.describe();

        gGlobalSelectionChanges = 0;
        Con::addVariableNotify("$gsW", VariableNotify(countGlobalSelectionChange));
        EXPECT_EQ(run("echo(gsSet(5));"), "6\n") << e.describe();
        EXPECT_EQ(gGlobalSelectionChanges, 2) << e.describe();
        Con::removeVariableNotify("$gsW", VariableNotify(countGlobalSelectionChange));
        EXPECT_EQ(run("echo(gsSet(7));"), "8\n") << e.describe();
        EXPECT_EQ(gGlobalSelectionChanges, 2) << e.describe();

        static std::int32_t fixed = 0;
        fixed = 42;
        ASSERT_NE(Con::addConstant("$gsW", &fixed), nullptr);
        EXPECT_EQ(run("echo(gsSet(9));"),
                  "Cannot assign value to constant '$gsW'.\nCannot assign value to constant '$gsW'.\n42\n")
            << e.describe();
        EXPECT_EQ(fixed, 42) << e.describe();

        EXPECT_TRUE(Con::removeVariable("$gsW")) << e.describe();
        EXPECT_EQ(run("$gsX = 3; echo(gsSet(20) SPC $gsX);"), "21 3\n") << e.describe();
        EXPECT_EQ(fixed, 42) << e.describe();
    }
    Sim::shutdown();
    Con::shutdownScriptEngine();
}
