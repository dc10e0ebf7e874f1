// Every executor of the interpreter (decoded functions, decoded stretches,
// the word-by-word handlers; from source and from ".dso") gives the plain
// interpreter's output for scripts that once told them apart.
#include <gtest/gtest.h>

#include <string>
#include <strings.h>

#include "console/runtime/consoleEval.h"
#include "console/runtime/scriptRunBudget.h"
#include "executorRuns.h"

TEST(ExecutorAgreement, ScriptsPrintThePlainResult)
{
    struct Case
    {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        // Global array elements filled and summed by loops, which keep a
        // new element's float in the numbered index until something needs
        // its entry, read every other way: by other spellings of their
        // names, with indices that do not name them ("01", negative and
        // fractional ones), deleted by pattern between and inside loops,
        // made again, exported.
        {"function eaElFill(%n) { for (%i = 0; %i < %n; %i++) $eaEl[%i] = %i; } eaElFill(600);"
         "$eaEl[\"01\"] = \"one\";"
         "echo($eaEl1 @ \"|\" @ $eaEl01 @ \"|\" @ $eaEl[\"01\"] @ \"|\" @ $EAEL[1] @ \"|\" @ $eaEl[599] @ "
         "\"|\""
         " @ $eaEl[600] @ \"|\");"
         "function eaElHalves() { for (%i = -2; %i <= 2; %i += 0.5) $eaEl[%i] = %i * 10; } eaElHalves();"
         "echo($eaEl[-2] @ \"|\" @ $eaEl[\"-1.5\"] @ \"|\" @ $eaEl[0.5] @ \"|\" @ $eaEl0 @ \"|\" @ $eaEl[1]"
         " @ \"|\" @ $eaEl[\"1.5\"] @ \"|\" @ $eaEl2 @ \"|\" @ $eaEl3);"
         "function eaElSum(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s += $eaEl[%i]; return %s; }"
         "echo(eaElSum(600));",
         "1|one|one|1|599||\n-20|-15|5|0|10|15|20|3\n179727\n"},
        {"function eaDelFill(%from, %to) { for (%i = %from; %i < %to; %i++) $eaDel[%i] = %i; }"
         "function eaDelSum(%from, %to) { %s = 0; for (%i = %from; %i < %to; %i++) %s += $eaDel[%i]; "
         "return %s; }"
         "eaDelFill(0, 1200); deleteVariables(\"$eaDel1*\");"
         "echo(eaDelSum(0, 1200) @ \" \" @ $eaDel1 @ \"|\" @ $eaDel15 @ \"|\" @ $eaDel1100 @ \"|\" @ "
         "$eaDel200);"
         "eaDelFill(1100, 1300); echo(eaDelSum(0, 1300) @ \" \" @ $eaDel1150 @ \" \" @ $eaDel150 @ \"|\");"
         "function eaDelMid(%n) { for (%i = 0; %i < %n; %i++) { $eaMid[%i] = %i;"
         "if (%i % 100 == 99) deleteVariables(\"$eaMid\" @ (%i - 50) @ \"*\"); } } eaDelMid(300);"
         "%t = \"\"; for (%i = 45; %i < 55; %i++) %t = %t @ $eaMid[%i] @ \",\"; echo(%t);"
         "%t = \"\"; for (%i = 245; %i < 255; %i++) %t = %t @ $eaMid[%i] @ \",\"; echo(%t);"
         "deleteVariables(\"$eaDel*\"); echo(eaDelSum(0, 1300) @ \" \" @ $eaDel5 @ \"|\");"
         "eaDelFill(0, 3); echo(eaDelSum(0, 3));",
         "484404 |||200\n724304 1150 |\n45,46,47,48,,50,51,52,53,54,\n245,246,247,248,,250,251,252,253,254,\n"
         "0 |\n3\n"},
        {"function eaExFill() { for (%i = 8; %i < 12; %i++) $EaExp[%i] = %i;"
         "for (%i = 0; %i < 2; %i++) $eaExpB[%i] = -%i; } eaExFill(); $eaexp9 = \"nine\"; "
         "export(\"$eaexp*\");"
         "function eaExHalf() { for (%i = 0; %i < 3; %i++) $eaExH[%i] = %i;"
         "for (%i = 0; %i < 3; %i++) $eaExH[%i] = %i / 4; } eaExHalf(); export(\"$eaExH*\");"
         "$eaExH1 = $eaExH1 @ \"x\"; %s = 0; for (%i = 0; %i < 3; %i++) %s += $eaExH[%i]; echo(%s);",
         "$EaExp10 = 10;\n$EaExp11 = 11;\n$EaExp8 = 8;\n$eaexp9 = \"nine\";\n$eaExpB0 = -0;\n$eaExpB1 = -1;\n"
         "$eaExH0 = 0;\n$eaExH1 = 0.25;\n$eaExH2 = 0.5;\n0.75\n"},
        // Stretches of turns end where the count leaves its shape: a bound
        // between whole numbers, a float index, one met before the loop.
        {"function eaRun(%from, %to) { for (%i = %from; %i < %to; %i++) $eaRun[%i] = %i;"
         "%s = 0; for (%i = %from; %i <= %to; %i++) %s += $eaRun[%i]; return %s; }"
         "echo(eaRun(0, 1000.5) SPC eaRun(0.5, 3) SPC eaRun(510, 515) SPC eaRun(7, 7) SPC $eaRun1000"
         " SPC $eaRun[\"2.5\"] SPC $eaRun1001 @ \"|\");",
         "500500 4.5 3075 7 1000 2.5 |\n"},
        // A copied local keeps its text.
        {"function eaCopy(%x) { %y = %x; return %y + 1; } echo(eaCopy(\"5\") + 0);", "6\n"},
        {"function eaCopyText(%x) { %y = %x; return %y; } echo(eaCopyText(\"5\") + 0);"
         "echo(eaCopyText(\"1.5e3\") * 2); echo(eaCopyText(\"abc\") + 0);",
         "5\n3000\n0\n"},
        {"function eaCopyLoop(%x) { for (%i = 0; %i < 3; %i++) %y = %x; return %y * 2; }"
         "echo(eaCopyLoop(\"21\"));",
         "42\n"},
        // Reading a local before any store warns in every executor.
        {"$Con::warnUndefinedVariables = true; function eaUndef(%a) { return %u + %a; }"
         "echo(eaUndef(1) + 0); $Con::warnUndefinedVariables = false;",
         "Variable referenced before assignment: %u\n1\n"},
        // The int reading of the smallest int held as a float.
        {"%x = -2147483648.0; echo(%x | 0);", "-2147483648\n"},
        {"function eaLowest() { %x = -2147483648.0; return %x | 0; } echo(eaLowest()); echo(eaLowest() + 0);",
         "-2147483648\n2.14748e+09\n"},
        {"function eaLowestLoop() { for (%i = 0; %i < 3; %i++) %x = -2147483648.0 + %i * 0; return %x | 0; }"
         "echo(eaLowestLoop());",
         "-2147483648\n"},
        // Not-a-number prints one way.
        {"%z = 0; %n = %z / %z; echo(%n); echo(-%n); echo(%n + 1);", "nan\nnan\nnan\n"},
        {"function eaNan(%z) { %n = %z / %z; return %n + 0; } echo(eaNan(0)); echo(-eaNan(0));",
         "nan\nnan\n"},
        {"function eaNanLoop(%z) { for (%i = 0; %i < 2; %i++) %n = %z / %z - %i; return %n; } "
         "echo(eaNanLoop(0));",
         "nan\n"},
        // Both by-name entries take one path.
        {"function eaByName(%x) { %y = %x; return %y; } echo(call(\"eaByName\", \"5\") + 1);"
         "echo(call(\"eaByName\", \"5\"));",
         "6\n5\n"},
    };
    for (const Case& c : cases)
        for (const test::Executors& executors : test::allExecutors())
            EXPECT_EQ(test::runUnder(executors, c.script), c.expected)
                << c.script << " (" << executors.describe() << ")";
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

TEST(ExecutorAgreement, CallsByNameFromEngineCodeAgreeWithCallFromScript)
{
    for (const test::Executors& executors : test::allExecutors())
    {
        if (executors.throughDso)
            continue;
        test::runUnder(executors, "function eaByNameText(%x) { %y = %x; return %y; }"
                                  "function eaByNameSum(%x) { %y = %x; return %y + 1; }");
        const test::ExecutorSwitches switches(executors);
        const char* copyText[] = {"eaByNameText", "5"};
        EXPECT_EQ(std::string(Con::executeFunctionTexts(2, copyText).getText()), "5") << executors.describe();
        const char* copySum[] = {"eaByNameSum", "5"};
        EXPECT_EQ(std::string(Con::executeFunctionTexts(2, copySum).getText()), "6") << executors.describe();
        EXPECT_EQ(std::string(Con::evaluateText("return call(\"eaByNameText\", \"5\");").getText()), "5")
            << executors.describe();
        // Argument cells beyond those kept inline come from the heap.
        Con::evaluateText(
            "function eaByNameMany(%a, %b, %c, %d, %e, %f, %g) { return %a @ %b @ %c @ %d @ %e @ %f @ "
            "%g; }");
        const char* many[] = {"eaByNameMany", "1", "2", "3", "4", "5", "6", "7"};
        EXPECT_EQ(std::string(Con::executeFunctionTexts(8, many).getText()), "1234567")
            << executors.describe();
        EXPECT_EQ(std::string(Con::executeFunctionTexts(6, many).getText()), "12345") << executors.describe();
    }
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

TEST(ExecutorAgreement, ABoundedRunEndsAtTheSameTurnUnderEveryExecutor)
{
    const char* const scripts[] = {
        "for (%i = 0; %i < 1e30; %i++) if (%i % 300 == 0) echo(%i);",
        "function eaSpin(%n) { %s = 0; while (1) %s = %s + %n; return %s; } echo(eaSpin(1));",
        "function eaFill() { for (%i = 0; %i < 1e30; %i++) $eaT[%i] = %i; } eaFill(); echo($eaT5);",
        "function eaSum() { for (%i = 0; %i < 1e30; %i++) %s += %i; return %s; } echo(eaSum());",
        // A float count stops growing at 2^24: the loop never ends.
        "function eaStall() { for (%i = 16777210; %i < 16777220; %i++) %s += 1; return %s; } "
        "echo(eaStall());",
        "function eaTwice(%n) { if (%n <= 0) return 1; return eaTwice(%n - 1) + eaTwice(%n - 1); }"
        "echo(eaTwice(6)); echo(eaTwice(40));",
        "function eaStep(%n) { return %n + 1; } for (%i = 0; %i < 1e30; %i = eaStep(%i)) if (%i % 250 == 0) "
        "echo(%i);",
    };
    const std::string ended =
        "CodeBlock::execute - the script run took more loop turns and calls than allowed; the "
        "script run ends\n";
    for (const char* script : scripts)
    {
        std::string plain;
        for (const test::Executors& executors : test::allExecutors())
        {
            ScriptRunBudget::setTurns(1000);
            const std::string output = test::runUnder(executors, script);
            ScriptRunBudget::setTurns(0);
            if (plain.empty())
            {
                plain = output;
                EXPECT_NE(plain.find(ended), std::string::npos) << script << "\n" << plain;
            }
            EXPECT_EQ(output, plain) << script << " (" << executors.describe() << ")";
        }
    }
    // Unbounded again, a run goes on as long as it needs.
    EXPECT_EQ(test::runUnder({}, "for (%i = 0; %i < 5000; %i++) %s += 1; echo(%s);"), "5000\n");
    Sim::shutdown();
    Con::shutdownScriptEngine();
}

TEST(ExecutorAgreement, AFilterOfNativesKeepsRunsToScriptUnderEveryExecutor)
{
    // Only echo and strlen pass: every other native gives the empty text
    // without running, a declaration makes no object (and gives 0, as one
    // that fails does), script functions run.
    auto filter = [](InternedString name)
    {
        return !name.isNull() &&
               (strcasecmp(name.c_str(), "echo") == 0 || strcasecmp(name.c_str(), "strlen") == 0);
    };
    const struct
    {
        const char* script;
        const char* printed;
    } cases[] = {
        {"function eaNf(%n) { if (%n < 2) return %n; return eaNf(%n - 1) + eaNf(%n - 2); } echo(eaNf(12));",
         "144\n"},
        {"for (%i = 0; %i < 3; %i++) %s = %s @ strlen(\"ab\") @ getWordCount(\"a b\"); echo(%s);", "222\n"},
        {"for (%i = 0; %i < 50; %i++) %s += mFloor(%i + 0.5) + strlen(\"abc\"); echo(%s);", "150\n"},
        {"%o = new ScriptObject(eaNfObject) { f = 1; }; echo(\"[\" @ %o @ \"]\" SPC isObject(eaNfObject));",
         "[0] \n"},
        {"echo(\"[\" @ call(\"strlen\", \"abcd\") @ eval(\"echo(1);\") @ \"]\");", "[]\n"},
    };
    for (const auto& c : cases)
    {
        for (const test::Executors& executors : test::allExecutors())
        {
            ScriptRunBudget::setNativeFilter(filter);
            const std::string output = test::runUnder(executors, c.script);
            ScriptRunBudget::setNativeFilter(nullptr);
            EXPECT_EQ(output, c.printed) << c.script << " (" << executors.describe() << ")";
        }
    }
    // Without a filter every native runs again.
    EXPECT_EQ(test::runUnder({}, "echo(getWordCount(\"a b c\"));"), "3\n");
    Sim::shutdown();
    Con::shutdownScriptEngine();
}
