// Every executor of the interpreter (decoded functions, decoded stretches,
// the word-by-word handlers; from source and from ".dso") gives the plain
// interpreter's output for scripts that once told them apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <strings.h>
#include <vector>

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

TEST(ExecutorAgreement, CallsByNameReadTextArgumentsAsTheInterpreterDoes)
{
    // A decoded body called by name from engine code takes the readings of
    // the texts themselves; every text reads as a cell holding it reads, and
    // a body that returns a text, warns or is traced runs word by word.
    const std::string longDigits(300, '9');
    const char* const texts[] = {"",    "0",   "7",    "42",         "007", "-2.5",  " 3",
                                 "3 ",  "1e3", "0x10", "abc",        "12a", "-0",    "nan",
                                 "inf", ".5",  "99",   "2147483648", "100", nullptr, longDigits.c_str()};
    const char* const functions[] = {"eaTxtArith", "eaTxtInt", "eaTxtCopy", "eaTxtCompare", "eaTxtNested"};
    const char* const script =
        "function eaTxtArith(%a, %b) { return %a * 2 + %b; }"
        "function eaTxtInt(%a, %b) { return (%a | 0) % 7 + (%b | 0); }"
        "function eaTxtCopy(%a, %b) { %y = %a; return %y; }"
        "function eaTxtCompare(%a, %b) { if (%a < %b) return 1; return %a == %b; }"
        "function eaTxtNested(%a, %b) { return eaTxtArith(%b, %a) - eaTxtInt(%a, %a); }"
        "function eaTxtUndef(%a) { return %u + %a; }";
    auto callAll = [&]
    {
        std::string out;
        for (const char* function : functions)
            for (const char* text : texts)
                for (const char* other : {"3", text})
                {
                    const char* argv[] = {function, text, other};
                    const ScriptValueRef result = Con::executeFunctionTexts(3, argv);
                    out += std::string(function) + "(" + (text ? text : "<null>") + ", " +
                           (other ? other : "<null>") +
                           ") = " + (result.isNull() ? "<null>" : result.getText()) + "\n";
                }
        return out;
    };
    std::string plain;
    for (const test::Executors& executors : test::allExecutors())
    {
        test::runUnder(executors, script);
        const test::ExecutorSwitches switches(executors);
        std::string out = callAll();
        {
            test::LogCapture log;
            Con::evaluateText("$Con::warnUndefinedVariables = true;");
            const char* undef[] = {"eaTxtUndef", "4"};
            out += std::string(Con::executeFunctionTexts(2, undef).getText()) + "\n";
            Con::evaluateText("$Con::warnUndefinedVariables = false; trace(true);");
            const char* arith[] = {"eaTxtArith", "4", "1"};
            out += std::string(Con::executeFunctionTexts(3, arith).getText()) + "\n";
            Con::evaluateText("trace(false);");
            out += test::joinedLines(log);
        }
        if (plain.empty())
        {
            plain = out;
            EXPECT_NE(plain.find("eaTxtArith(42, 3) = 87\n"), std::string::npos);
            EXPECT_NE(plain.find("eaTxtCopy(-2.5, 3) = -2.5\n"), std::string::npos);
            EXPECT_NE(plain.find("Variable referenced before assignment: %u"), std::string::npos);
            EXPECT_NE(plain.find("Entering eaTxtArith"), std::string::npos) << plain;
            continue;
        }
        // The first line that differs, rather than every line.
        auto linesOf = [](const std::string& text)
        {
            std::vector<std::string> lines;
            for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
                 start = end + 1)
                lines.push_back(text.substr(start, end - start));
            return lines;
        };
        const std::vector<std::string> mine = linesOf(out);
        const std::vector<std::string> theirs = linesOf(plain);
        const auto [at, plainAt] = std::mismatch(mine.begin(), mine.end(), theirs.begin(), theirs.end());
        if (at != mine.end() || plainAt != theirs.end())
            ADD_FAILURE() << executors.describe() << ": " << (at != mine.end() ? *at : "<end>")
                          << " (plain: " << (plainAt != theirs.end() ? *plainAt : "<end>") << ")";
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
