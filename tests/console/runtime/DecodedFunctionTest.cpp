// Functions of numbers run from a decoded form: every result must be what
// the word-by-word run gives, bit for bit, and anything unusual (callees
// that change, calls nested too deep, trace, rewritten words) must leave the
// call to the interpreter with the usual output.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/decodedFunction.h"
#include "console/runtime/decodedStretch.h"
#include "console/runtime/scriptEvalState.h"
#include "support/logCapture.h"

namespace
{
/// The call of each function on each argument.
std::vector<std::string> callsOfEach(std::initializer_list<const char*> functions,
                                     std::initializer_list<const char*> arguments)
{
    std::vector<std::string> calls;
    for (const char* function : functions)
        for (const char* argument : arguments)
            calls.push_back(std::string(function) + "(" + argument + ")");
    return calls;
}

class FunctionDecoding : public ::testing::Test
{
protected:
    void SetUp() override { Con::initScriptEngine(); }
    void TearDown() override
    {
        DecodedFunctionCache::setEnabled(true);
        Con::shutdownScriptEngine();
    }

    static std::string eval(const std::string& text)
    {
        ScriptValueRef result = Con::evaluateText(text.c_str());
        return result.isNull() ? std::string("<null>") : std::string(result.getText());
    }

    static NamespaceEntry* functionEntry(const char* name)
    {
        return Namespace::global()->findEntry(StringTable::get().insert(name));
    }

    /// The decoded body of the global function, null when it runs word by word.
    static const DecodedFunction* decoded(const char* name)
    {
        NamespaceEntry* entry = functionEntry(name);
        if (!entry || !entry->mCode)
            return nullptr;
        return entry->mCode->decodedFunctions().find(*entry->mCode, entry->mFunctionOffset);
    }

    /// The text and the log lines of the script, run with decoding on or off.
    static std::string runLogged(const std::string& text, bool decoding)
    {
        DecodedFunctionCache::setEnabled(decoding);
        test::LogCapture log;
        std::string out = eval(text);
        for (const test::LoggedLine& line : log.lines())
            out += "\n" + line.text;
        DecodedFunctionCache::setEnabled(true);
        return out;
    }

    /// Each expression's text, int reading and float reading (1 / x tells
    /// -0 from 0), with the output, decoded (twice: decoding, then from the
    /// cache) and word by word; then, for runs that finish, the float
    /// reading decoded compared with the one word by word, which the text
    /// shows only to six digits.
    static void expectSameResults(const std::vector<std::string>& expressions)
    {
        for (const std::string& expression : expressions)
        {
            const std::string script = "return (" + expression + ") @ \" \" @ (" + expression +
                                       " | 0) @ \" \" @ (1 / (" + expression + "));";
            const std::string plain = runLogged(script, false);
            EXPECT_EQ(runLogged(script, true), plain) << expression;
            EXPECT_EQ(runLogged(script, true), plain) << expression << " (cached)";
            if (plain.rfind("<null>", 0) == 0)
                continue; // the run ended early (calls nested too deep)
            const test::LogCapture quiet;
            DecodedFunctionCache::setEnabled(false);
            eval("$dfExact = (" + expression + ") + 0;");
            DecodedFunctionCache::setEnabled(true);
            EXPECT_EQ(eval("%x = (" + expression +
                           ") + 0; return %x == $dfExact || (%x != %x && $dfExact != $dfExact);"),
                      "1")
                << expression;
        }
    }
};
} // namespace

TEST_F(FunctionDecoding, ResultsAreThoseOfTheWords)
{
    struct Case
    {
        const char* definitions;
        const char* decodedName; ///< a function that must run decoded, or null
        std::vector<std::string> expressions;
    };
    const Case cases[] = {
        {"function dfFib(%n) { if (%n < 2) return %n; return dfFib(%n - 1) + dfFib(%n - 2); }",
         "dfFib",
         {"dfFib(0)", "dfFib(1)", "dfFib(17)", "dfFib(-3)", "dfFib(2.5)", "dfFib(0.1)", "dfFib(1e39)"}},
        {"function dfAck(%m, %n) { if (%m == 0) return %n + 1; if (%n == 0) return dfAck(%m - 1, 1);"
         "return dfAck(%m - 1, dfAck(%m, %n - 1)); }",
         "dfAck",
         {"dfAck(2, 3)", "dfAck(3, 3)", "dfAck(0, -1)"}},
        // Stores round to single precision; the text of a returned local is
        // what the caller reads.
        {"function dfInc(%x) { %y = %x + 1; return %y; }",
         "dfInc",
         {"dfInc(16777216)", "dfInc(0.1)", "dfInc(1e39)", "dfInc(-1)", "dfInc(1234566)", "dfInc(-2.5)",
          "dfInc(999999)", "dfInc(-1000001)", "dfInc(3e9)"}},
        {"function dfId(%x) { return %x; }",
         "dfId",
         {"dfId(1234567)",        "dfId(0.1)",       "dfId(-0)",
          "dfId(0 * -1)",         "dfId(7)",         "dfId(-7)",
          "dfId(1e39)",           "dfId(-1e39 * 0)", "dfId()",
          "dfId(5 | 0)",          "dfId(-5 | 0)",    "dfId(3000000000 | 0)",
          "dfId(2147483648 | 0)", "dfId(\"12abc\")", "dfId(\" 5\")",
          "dfId(\"1e3\")",        "dfId(\"0x10\")",  "dfId(\"abc\")",
          "dfId(\"-0\")",         "dfId(\"\")",      "dfId(dfId(1234567))",
          "dfId(dfId(0.5))",      "dfInc(\"4.5x\")", "dfInc(dfId(\"16777217\"))"}},
        {"function dfBig(%x) { return %x * 1e30 * 1e30; } function dfNeg(%x) { return -%x; }",
         "dfBig",
         {"dfBig(1)", "dfBig(-1)", "dfBig(0)", "dfNeg(0)", "dfNeg(dfBig(1))", "dfBig(dfNeg(1e-30))",
          "dfNeg(dfNeg(dfBig(-1)))", "dfNeg(\"inf\")", "dfNeg(\"nan\")"}},
        // A constant subtracted from a local (run as the addition of its
        // negation): the signs of zero, NaN and infinities, into an
        // operand, an argument and a result.
        {"function dfSubK(%x) { return %x - 0; } function dfSubArg(%x) { return dfId(%x - 0.1); }"
         "function dfSubF(%x) { %y = %x - 2.5; return %y * 1; }",
         "dfSubK",
         {"dfSubK(0 * -1)", "dfSubK(0)", "dfSubK(1e39)", "dfSubK(-1e39)", "dfSubK(\"nan\")", "dfSubArg(0.1)",
          "dfSubArg(-0.1)", "dfSubArg(1e39 * 0)", "dfSubF(2.5)", "dfSubF(-1e39)", "dfSubF(16777217)",
          "dfSubF(0 * -1)"}},
        // Callees whose first test returns a parameter (`if (%n < 2) return
        // %n;`), answered at the call: the parameter tested or another, a
        // text, NaN and -0 returned, a parameter left unbound, more
        // arguments than parameters, and the test failing into the body.
        {"function dfGuard(%a, %b) { if (%a > 3) return %b; return dfGuard(%a + 1, %b * 2) + 1; }"
         "function dfGuardEq(%a) { if (%a == 0) return %a; return dfGuardEq(%a - 1) * 2 + 1; }"
         "function dfGuardNe(%a, %b) { if (%a != 2) return %b; return 9; }"
         "function dfGuardCall(%x) { return dfGuard(%x | 0, %x - 0.5) + dfGuard(4, %x) + dfGuardNe(%x, %x) * 1000"
         " + dfGuard(%x | 0, \"7z\", 9) + dfGuardNe(%x) + dfGuardEq(%x * 0); }",
         "dfGuardCall",
         {"dfGuardCall(0)", "dfGuardCall(5)", "dfGuardCall(2)", "dfGuardCall(\"nan\")", "dfGuardCall(0 * -1)",
          "dfGuardCall(1234567)", "dfGuardCall(3.5)", "dfGuardCall(-6.25)", "dfGuardEq(3)", "dfGuardEq(0 * -1)",
          "dfGuard(0, 1e39)", "dfGuard(0, 0.1)", "dfGuardNe(\"nan\", 0 * -1)"}},
        // A test that returns the parameter it tests, given the float of an
        // argument of arithmetic: whole floats, fractions, -0, floats of a
        // million and more, NaN; and an argument cell that a local's text
        // or an int fills too.
        {"function dfLeaf(%n) { if (%n < 2) return %n; return 7; }"
         "function dfLeafArith(%x) { return dfLeaf(%x - 1) + dfLeaf(%x * -1) * 10 + dfLeaf(%x / 3) * 100; }"
         "function dfLeafMixed(%x, %t) { return dfLeaf(%x + 0.5) + dfLeaf(%t) * 10 + dfLeaf(%x | 0) * 100; }",
         "dfLeafArith",
         {"dfLeafArith(1)", "dfLeafArith(0)", "dfLeafArith(-3)", "dfLeafArith(-1e7)", "dfLeafArith(-999999)",
          "dfLeafArith(-1000000)", "dfLeafArith(0.25)", "dfLeafArith(1e39 * 0)", "dfLeafArith(-1e39)",
          "dfLeafArith(\"-4\")", "dfLeafMixed(-2, \"1.5x\")", "dfLeafMixed(-2.5, 0 * -1)",
          "dfLeafMixed(-3000000000, 1)", "dfLeafMixed(1, -1234567)"}},
        // Every comparison of such a first test, with constants between two
        // floats, at a float, beyond the largest and infinite, tried on the
        // floats beside them, infinities, NaN and -0; each digit of the
        // result tells one callee's answer.
        {"function dfGLt(%a, %r) { if (%a < 0.1) return %r; return 0; }"
         "function dfGLe(%a, %r) { if (%a <= 0.1) return %r; return 0; }"
         "function dfGGe(%a, %r) { if (%a >= 0.1) return %r; return 0; }"
         "function dfGGt(%a, %r) { if (%a > 0.5) return %r; return 0; }"
         "function dfGEq(%a, %r) { if (%a == 0.1) return %r; return 0; }"
         "function dfGNe(%a, %r) { if (%a != 0.5) return %r; return 0; }"
         "function dfGBig(%a, %r) { if (%a > 1e39) return %r; return 0; }"
         "function dfGInf(%a, %r) { if (%a < 1e999) return %r; return 0; }"
         "function dfGNotInf(%a, %r) { if (%a >= -1e999) return %r; return 0; }"
         "function dfGEqInf(%a, %r) { if (%a == 1e999) return %r; return 0; }"
         "function dfGAll(%x) { return dfGLt(%x, 1) + dfGLe(%x, 2) + dfGGe(%x, 4) + dfGGt(%x, 8)"
         " + dfGEq(%x, 16) + dfGNe(%x, 32) + dfGBig(%x, 64) + dfGInf(%x, 128) + dfGNotInf(%x, 256)"
         " + dfGEqInf(%x, 512); }"
         "function dfGAllNear(%x) { return dfGAll(%x * 1.0000001) * 10000 + dfGAll(%x * 0.9999999); }"
         // Results returned by the test that are no whole floats: an int
         // past 2^31, a fraction, a text, -0.
         "function dfGOther(%x) { return dfGLt(%x, 3000000000 | 0) + dfGLt(%x, %x * 0.5) * 3"
         " + dfGLt(%x, \"12abc\"); }"
         "function dfGSign(%x) { return 1 / dfGLt(%x, %x * 0); }",
         "dfGAll",
         {"dfGAll(0.1)", "dfGAll(0.5)", "dfGAllNear(0.1)", "dfGAllNear(0.5)", "dfGAll(0)", "dfGAll(0 * -1)",
          "dfGAll(1e39)", "dfGAll(-1e39)", "dfGAll(1e39 * 0)", "dfGAll(\"nan\")", "dfGAll(3.4e38)",
          "dfGAll(\"0.1\")", "dfGAll(-0.1)", "dfGOther(-1)", "dfGOther(-3)", "dfGOther(1)", "dfGSign(-1)",
          "dfGSign(1)"}},
        // NaN compares false, also stored and loaded again.
        {"function dfNan(%x) { %n = %x * 0; if (%n == %n) return 1; if (%n != %n) return 2; return 3; }",
         "dfNan",
         {"dfNan(1)", "dfNan(1e39)", "dfNan(-1e39)"}},
        // Every comparison with a constant as a jump, NaN and infinities too.
        {"function dfCmp(%x) { %r = 0; if (%x >= 2) %r += 1; if (%x != 3) %r += 10; if (%x <= 4) %r += 100;"
         "if (%x > 5) %r += 1000; if (%x == 6) %r += 10000; if (%x < 7) %r += 100000; return %r; }",
         "dfCmp",
         {"dfCmp(1)", "dfCmp(2)", "dfCmp(3)", "dfCmp(4.5)", "dfCmp(6)", "dfCmp(7)", "dfCmp(1e39)",
          "dfCmp(-1e39)", "dfCmp(\"nan\")", "dfCmp(1e39 * 0)"}},
        // Int operations and the conversions at their edges.
        {"function dfInts(%a, %b) { return (%a % %b) + (%a & %b) + (%a | %b) + (%a ^ %b) + (%a << 2) +"
         "(%a >> 1) + ~%a + !%a + (%a == 3 || %b > 2 && %a < 0); }",
         "dfInts",
         {"dfInts(7, 3)", "dfInts(-7, 3)", "dfInts(5, 0)", "dfInts(5, -1)", "dfInts(-2147483648, -1)",
          "dfInts(3000000000, 7)", "dfInts(1e10, 3)", "dfInts(2.9, -2.9)", "dfInts(1e39, 1)",
          "dfInts(-1e39 * 0, 2)", "dfInts(64, 65)"}},
        {"function dfToInt(%x) { %i = %x | 0; return %i; } function dfRetInt(%x) { return %x | 0; }",
         "dfToInt",
         {"dfToInt(-5)", "dfToInt(5.9)", "dfToInt(-2147483649)", "dfToInt(4294967295)", "dfToInt(1e39)",
          "dfRetInt(-5)", "dfRetInt(4294967295)", "dfRetInt(3e9)", "dfToInt(dfRetInt(-1))"}},
        // Fewer and more arguments than parameters; a parameter never bound
        // reads as 0 and returns the empty text.
        {"function dfTwo(%a, %b) { return %a - %b; } function dfSecond(%a, %b) { return %b; }",
         "dfTwo",
         {"dfTwo(5)", "dfTwo()", "dfTwo(5, 2, 9)", "dfSecond(1)", "dfSecond(1, 2, 3)"}},
        {"function dfUnset() { return %nothing; } function dfCopy(%x) { %y = %x; %z = %w; %v = %y;"
         "return %v * 2 + %z; } function dfCopyBack(%x) { %y = %x | 0; %z = %y; return %z; }",
         "dfCopy",
         {"dfUnset()", "dfCopy(3)", "dfCopy(0.1)", "dfCopyBack(-3)", "dfCopyBack(3)"}},
        // Loops, breaks and continues, with rounding in the sums.
        {"function dfSum(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s += %i; return %s; }"
         "function dfLoop(%n) { %s = 0; %i = 0; while (1) { %i++; if (%i > %n) break;"
         "if (%i % 3 == 0) continue; %s = %s * 1.5 + %i; } return %s; }",
         "dfLoop",
         {"dfSum(100)", "dfSum(6000)", "dfSum(-1)", "dfLoop(10)", "dfLoop(60)"}},
        // Call results stored, returned and passed on as texts; locals
        // passed on as texts.
        {"function dfHalf(%x) { return %x / 3; } function dfKeep(%x) { %r = dfHalf(%x); %q = dfId(%r);"
         "return %q * 3; } function dfPass(%x) { return dfId(%x); } function dfPassOn(%x) { return "
         "dfHalf(%x); }"
         "function dfStoreMissing(%x) { %r = dfUnset(); return %r + %x; }",
         "dfKeep",
         {"dfKeep(1)", "dfKeep(3)", "dfKeep(1234567)", "dfPass(0.1)", "dfPass(-0)", "dfPass(7)",
          "dfPassOn(1)", "dfPassOn(\"9\")", "dfStoreMissing(2)"}},
        // Functions of a namespace, called by their full names.
        {"function dfNs::twice(%x) { return %x * 2; } function dfNs::half(%x) { return dfNs::twice(%x) / 4; }"
         "function dfUsesNs(%x) { return dfNs::half(%x) + dfNs::twice(1); }",
         "dfUsesNs",
         {"dfUsesNs(3)", "dfNs::half(5)", "dfUsesNs(0.1)"}},
        // Calls inside arguments, results dropped, the ternary.
        {"function dfAdd(%a, %b) { return %a + %b; }"
         "function dfNest(%x) { dfAdd(1, 2); return dfAdd(dfAdd(%x, 1), dfAdd(2, %x)) * dfAdd(%x, -%x); }"
         "function dfAbs(%x) { return %x > 0 ? %x : -%x; }"
         "function dfMany(%a, %b, %c, %d, %e) { return %a * 10000 + %b * 1000 + %c * 100 + %d * 10 + %e; }"
         "function dfCallMany(%x) { return dfMany(%x, %x + 1, %x + 2, %x + 3, %x | 0); }",
         "dfNest",
         {"dfNest(3)", "dfNest(0.5)", "dfAbs(-4.5)", "dfAbs(0 * -1)", "dfCallMany(1)", "dfCallMany(1.5)"}},
        // Callees with more locals than parameters, called while arguments
        // of outer calls are still pending beside theirs, nested until the
        // arguments pending leave no room for the callee's locals; an
        // operation's result returned at once, of every operation.
        {"function dfLocals(%a, %b) { %c = %a * 2; %d = %b - %c; %e = %d / 4; return %c + %d * %e; }"
         "function dfOuter(%x) { return dfAdd(%x, dfLocals(%x + 1, dfLocals(%x, 2))) - dfAdd(dfLocals(1), "
         "%x); }"
         "function dfOps(%a, %b) { return dfAdd(%a, %b) - dfAdd(%b, 1); }"
         "function dfMul(%a, %b) { return dfOps(%a, %b) * dfOps(%b, %a); }"
         "function dfDiv(%a, %b) { return dfMul(%a, 1) / dfOps(%b, 0); }"
         "function dfPick(%a) { return %a > 1 ? dfOps(%a, 1) : dfOps(1, %a) * 2; }"
         "function dfWide(%a) { %b = %a + 1; %c = %b * 2; %d = %c - 3; %e = %d / 2; %f = %e + %a; %g = %f * "
         "%f;"
         "%h = %g - %b; %i = %h + %c; %j = %i - %d; %k = %j * 0.5; %l = %k + %e; %m = %l - %f; return %m + "
         "%g; }"
         "function dfDeep(%a) { return dfMany(%a, %a, %a, %a, dfMany(%a, %a, %a, %a, dfMany(%a, %a, %a, %a,"
         "dfWide(%a)))) + dfMany(%a, %a, %a, %a, dfLocals(%a, dfWide(%a))); }",
         "dfDeep",
         {"dfOuter(3)", "dfOuter(0.1)", "dfOuter(-2.5)", "dfLocals(7)", "dfMul(3, 4)", "dfDiv(3, 1)",
          "dfDiv(1, 1)", "dfDiv(0, 0)", "dfPick(2)", "dfPick(0.5)", "dfWide(2)", "dfDeep(1)", "dfDeep(0.3)"}},
        // Arguments of a local and a constant at the edges of floats (ties,
        // the largest, infinities, subnormals, NaN, -0), each kept whole by
        // its callee.
        {"function dfKeep(%y) { return %y * 1; }"
         "function dfArg1(%x) { return dfKeep(%x + 1) + 0; }"
         "function dfArg2(%x) { return dfKeep(%x - 0.1) + 0; }"
         "function dfArg3(%x) { return dfKeep(%x + 1e30) + 0; }"
         "function dfArg4(%x) { return dfKeep(%x + 1e-45) + 0; }"
         "function dfArg5(%x) { return dfKeep(%x - 0.5) + 0; }"
         "function dfArg6(%x) { return dfKeep(%x + 3e38) + 0; }",
         "dfArg2",
         callsOfEach({"dfArg1", "dfArg2", "dfArg3", "dfArg4", "dfArg5", "dfArg6"},
                     {"0.1", "16777217", "-16777219", "1e-45", "-1e-45", "3.4e38", "-3.4e38", "1e39",
                      "1e39 * 0", "0 * -1", "1234567.5", "0.75"})},
        // Sums of two calls' float results returned at once, at the edges of
        // floats (a tie, overflow to infinities, infinity less infinity, -0,
        // subnormals); and sums whose other operand is no call's result, or
        // reaches the sum by a jump (a double no float holds).
        {"function dfMul8(%x) { return %x * 8; } function dfNeg8(%x) { return %x * -8; }"
         "function dfNegZero(%x) { return %x * -0; } function dfTiny(%x) { return %x * 1e-45; }"
         "function dfSum2(%n) { return dfMul8(%n - 1) + dfMul8(%n + 0.5); }"
         "function dfSumInf(%n) { return dfMul8(%n - 1) + dfNeg8(%n + 1); }"
         "function dfSumZero(%n) { return dfNegZero(%n - 1) + dfNegZero(%n - 2); }"
         "function dfSumTiny(%n) { return dfTiny(%n - 1) + dfTiny(%n + 1); }"
         "function dfSumJoinLeft(%c, %x, %n) { return (%c ? %x * 0.1 : dfMul8(%x)) + dfMul8(%n - 1); }"
         "function dfSumJoinRight(%c, %x, %n) { return dfMul8(%n - 1) + (%c ? %x * 0.1 : dfMul8(%x)); }"
         "function dfSumOtherLeft(%x, %n) { return %x * 0.1 + dfMul8(%n - 1); }"
         "function dfSumOtherRight(%x, %n) { return dfMul8(%n - 1) + %x * 0.1; }",
         "dfSum2",
         {"dfSum2(2097152)",
          "dfSum2(2097151.5)",
          "dfSum2(1e38)",
          "dfSum2(-1e38)",
          "dfSum2(\"nan\")",
          "dfSum2(0.1)",
          "dfSum2(1234567.25)",
          "dfSumInf(1e38)",
          "dfSumInf(-1e38)",
          "dfSumInf(3)",
          "dfSumZero(5)",
          "dfSumZero(1)",
          "dfSumTiny(1)",
          "dfSumTiny(3)",
          "dfSumTiny(-1)",
          "dfSumJoinLeft(1, 28.88, 2)",
          "dfSumJoinLeft(1, 59.26, 4)",
          "dfSumJoinLeft(0, 28.88, 2)",
          "dfSumJoinRight(1, 28.88, 2)",
          "dfSumJoinRight(1, 59.26, 4)",
          "dfSumJoinRight(0, 28.88, 2)",
          "dfSumOtherLeft(28.88, 2)",
          "dfSumOtherLeft(89.12, 5)",
          "dfSumOtherRight(28.88, 2)",
          "dfSumOtherRight(89.12, 5)"}},
        // Call results returned by other operations than an addition.
        {"function dfCallOps(%n) { if (%n < 2) return %n;"
         " return dfCallOps(%n - 1) * dfCallOps(%n - 2) - dfCallOps(%n - 3); }",
         "dfCallOps",
         {"dfCallOps(7)", "dfCallOps(-2)", "dfCallOps(2.5)", "dfCallOps(12)"}},
    };
    // With decoded stretches off, a body's loop runs in its decoded steps
    // however long it turns (with them on, a long one goes to the words):
    // these are compared with the plain words.
    StretchCache::setEnabled(false);
    for (const Case& c : cases)
    {
        Con::evaluateText(c.definitions);
        if (c.decodedName)
        {
            EXPECT_NE(decoded(c.decodedName), nullptr) << c.decodedName;
        }
        expectSameResults(c.expressions);
    }
    StretchCache::setEnabled(true);
    EXPECT_NE(decoded("dfLoop"), nullptr);
    EXPECT_NE(decoded("dfSum"), nullptr);
    EXPECT_NE(decoded("dfFib"), nullptr);
}

// Bodies that reach outside their locals run word by word, and so do pure
// ones whose callees do.
TEST_F(FunctionDecoding, FunctionsThatReachOutsideRunAsBefore)
{
    Con::evaluateText("function dfGlobal(%x) { return %x + $dfOffset; }"
                      "function dfNative(%x) { return mAbs(%x); }"
                      "function dfText(%x) { return %x @ \"1\"; }"
                      "function dfCallsNative(%x) { return dfNative(%x) + 1; }"
                      "function dfCallsMissing(%x) { if (%x) return dfMissing(%x) + 1; return 2; }"
                      "function dfCallsMissingNs(%x) { return dfNoNs::gone(%x) + 1; }"
                      "function dfMethod(%x) { return %x.count() + 1; }");
    EXPECT_EQ(decoded("dfGlobal"), nullptr);
    EXPECT_EQ(decoded("dfText"), nullptr);
    EXPECT_EQ(decoded("dfMethod"), nullptr);
    Con::evaluateText("$dfOffset = 2.5;");
    expectSameResults({"dfGlobal(1)", "dfNative(-3)", "dfText(2)", "dfCallsNative(-4)", "dfCallsMissing(1)",
                       "dfCallsMissing(0)", "dfMethod(1)", "dfCallsMissingNs(1)"});
    // The missing function warns on every call, decoded or not.
    const std::string plain = runLogged("return dfCallsMissing(1) + dfCallsMissing(1);", false);
    EXPECT_NE(plain.find("Unable to find function dfMissing"), std::string::npos) << plain;
    EXPECT_EQ(runLogged("return dfCallsMissing(1) + dfCallsMissing(1);", true), plain);
}

// Callees are found again whenever functions change.
TEST_F(FunctionDecoding, RedefinedCalleesAreFoundAgain)
{
    Con::evaluateText("function dfK() { return 1; } function dfCallsK(%x) { return dfK() + %x; }");
    ASSERT_NE(decoded("dfCallsK"), nullptr);
    EXPECT_EQ(eval("return dfCallsK(1) + 0;"), "2");
    Con::evaluateText("function dfK() { return 5; }");
    EXPECT_EQ(eval("return dfCallsK(1) + 0;"), "6");
    // A callee that stops qualifying, then qualifies again.
    Con::evaluateText("function dfK() { return $dfK; }");
    Con::evaluateText("$dfK = 7;");
    EXPECT_EQ(eval("return dfCallsK(1) + 0;"), "8");
    Con::evaluateText("function dfK() { return 9; }");
    EXPECT_EQ(eval("return dfCallsK(1) + 0;"), "10");
    // The caller itself redefined and compiled again.
    Con::evaluateText("function dfCallsK(%x) { return dfK() - %x; }");
    EXPECT_EQ(eval("return dfCallsK(1) + 0;"), "8");
    // A package's function in front of the global one, and gone again.
    Con::evaluateText("package dfPack { function dfK() { return 100; } };");
    EXPECT_EQ(eval("return dfCallsK(1) + 0;"), "8");
    Namespace::activatePackage(StringTable::get().insert("dfPack"));
    EXPECT_EQ(eval("return dfCallsK(1) + 0;"), "99");
    Namespace::deactivatePackage(StringTable::get().insert("dfPack"));
    EXPECT_EQ(eval("return dfCallsK(1) + 0;"), "8");
    // A callee answered at its call by its first test, redefined with
    // another test, then with none, then put behind a package's.
    Con::evaluateText("function dfG(%n) { if (%n < 2) return %n; return 50; }"
                      "function dfCallsG(%x) { return dfG(%x) + dfG(%x + 5); }");
    ASSERT_NE(decoded("dfCallsG"), nullptr);
    EXPECT_EQ(eval("return dfCallsG(1) + 0;"), "51");
    Con::evaluateText("function dfG(%n) { if (%n > 2) return %n; return 50; }");
    EXPECT_EQ(eval("return dfCallsG(1) + 0;"), "56");
    Con::evaluateText("function dfG(%n) { return %n * 10; }");
    EXPECT_EQ(eval("return dfCallsG(1) + 0;"), "70");
    Con::evaluateText("package dfPackG { function dfG(%n) { if (%n == 1) return %n; return 3; } };");
    Namespace::activatePackage(StringTable::get().insert("dfPackG"));
    EXPECT_EQ(eval("return dfCallsG(1) + 0;"), "4");
    Namespace::deactivatePackage(StringTable::get().insert("dfPackG"));
    EXPECT_EQ(eval("return dfCallsG(1) + 0;"), "70");
    // A test that returns the float argument it tests, redefined to return
    // another parameter, then to test that one; a recursive callee whose
    // first test jumps to a call, redefined with a test that jumps
    // elsewhere, with no test, and as a call of another: each call starts
    // the callee where its body now starts.
    struct Redefinition
    {
        const char* definitions;
        const char* script;
        const char* result;
    };
    const Redefinition redefinitions[] = {
        {"function dfR(%a, %b) { if (%a < 2) return %a; return 5; }"
         "function dfCallsR(%x) { return dfR(%x - 1, %x * 0.5) + 0; }",
         "return dfCallsR(1);", "0"},
        {"function dfR(%a, %b) { if (%a < 2) return %b; return 5; }", "return dfCallsR(1);", "0.5"},
        {"", "return dfCallsR(3);", "5"},
        {"function dfR(%a, %b) { if (%b < 2) return %b; return 5; }", "return dfCallsR(3);", "1.5"},
        {"function dfS(%n) { if (%n < 1) return %n; return dfS(%n - 1) + 2; }"
         "function dfCallsS(%x) { return dfS(%x) + dfS(%x - 1); }",
         "return dfCallsS(3) + 0;", "10"},
        {"function dfS(%n) { if (%n < 1) return %n; %m = %n * 3; return %m; }", "return dfCallsS(3) + 0;",
         "15"},
        {"function dfS(%n) { return dfT(%n - 1) + 1; } function dfT(%n) { return %n * 2; }",
         "return dfCallsS(3) + 0;", "8"},
        {"function dfT(%n) { if (%n > 0) return dfT(%n - 1) + 1; return 0.5; }", "return dfCallsS(3) + 0;",
         "6"},
    };
    for (const Redefinition& step : redefinitions)
    {
        Con::evaluateText(step.definitions);
        EXPECT_EQ(eval(step.script), step.result) << step.definitions;
    }
    EXPECT_NE(decoded("dfCallsR"), nullptr);
    EXPECT_NE(decoded("dfCallsS"), nullptr);
}

// A call site of the words that found its callee unable to run decoded
// (no body, fields read, a text returned, a run that gave up) stops
// asking until a definition changes; every result stays the callee's now.
TEST_F(FunctionDecoding, SitesThatFoundNoDecodedRunAskAgainAfterADefinition)
{
    // Each use of the result at its own site: a store, a number read, an
    // argument, a return. The caller reads a global, so it runs word by word.
    Con::evaluateText("function dfUse(%x) { return %x; }"
                      "function dfSites(%n) {"
                      "  %sum = 0; %all = \"\";"
                      "  for (%i = 0; %i < %n; %i++) {"
                      "    %s = dfC(%i); %sum += dfC(%i) + $dfBias;"
                      "    %all = %all @ dfUse(dfC(%i)) @ %s @ \",\"; }"
                      "  return %sum SPC %all SPC dfLast(); }"
                      "function dfLast() { return dfC(1); }"
                      "new ScriptObject(DfHolder) { v = 4; };");
    Con::evaluateText("$dfBias = 0;");
    struct Definition
    {
        const char* definition;
        const char* result;
    };
    const Definition definitions[] = {
        {"function dfC(%x) { return %x * 2; }", "6 00,22,44, 2"},
        {"function dfC(%x) { return %x + DfHolder.v; }", "15 44,55,66, 5"},
        {"function dfC(%x) { return %x @ \"t\"; }", "3 0t0t,1t1t,2t2t, 1t"},
        {"function dfC(%x) { return %x - 1; }", "0 -1-1,00,11, 0"},
        {"function dfC(%x) { if (%x > 1) return %x @ \"u\"; return %x; }", "3 00,11,2u2u, 1"},
        {"function dfC(%x) { return %x * 3; }", "9 00,33,66, 3"},
    };
    for (const Definition& step : definitions)
    {
        Con::evaluateText(step.definition);
        for (int decoding = 1; decoding >= 0; --decoding)
        {
            DecodedFunctionCache::setEnabled(decoding == 1);
            // Twice: the second run meets what the sites learnt in the first.
            EXPECT_EQ(eval("return dfSites(3);"), step.result) << step.definition << " decoding " << decoding;
            EXPECT_EQ(eval("return dfSites(3);"), step.result) << step.definition << " decoding " << decoding;
        }
        DecodedFunctionCache::setEnabled(true);
    }
    Con::evaluateText("DfHolder.delete();");
}

// Recursion past the depth limit gives the same error, result and state as
// the word-by-word run, and the next run goes on as usual.
TEST_F(FunctionDecoding, DepthLimitAsBefore)
{
    Con::evaluateText("function dfDeep(%n) { if (%n <= 0) return 0; return dfDeep(%n - 1) + 1; }"
                      "function dfFromFrames(%n, %m) { if (%n <= 0) return dfDeep(%m); "
                      "%r = dfFromFrames(%n - 1, %m); return %r; }"
                      "function dfDeepSum(%n) { if (%n < 1) return %n;"
                      " return dfDeepSum(%n - 1) + dfDeepSum(%n - 1e9); }");
    ASSERT_NE(decoded("dfDeep"), nullptr);
    for (const char* script :
         {"return dfDeep(500) + 0;", "return dfDeep(998) + 0;", "return dfDeep(999) + 0;",
          "return dfDeep(1000) + 0;", "return dfDeep(5000) + 0;", "return dfFromFrames(10, 988) + 0;",
          "return dfFromFrames(10, 989) + 0;", "return dfFromFrames(10, 990) + 0;", "return dfDeep(20) + 0;",
          "return dfDeepSum(998) + 0;", "return dfDeepSum(999) + 0;", "return dfDeepSum(1000) + 0;",
          "return dfDeepSum(30) + 0;"})
    {
        const std::string plain = runLogged(script, false);
        EXPECT_EQ(runLogged(script, true), plain) << script;
    }
    EXPECT_EQ(eval("return dfDeep(20) + 0;"), "20");
}

// Trace prints every call's entry and exit: traced calls run word by word.
TEST_F(FunctionDecoding, TracedCallsPrintAsBefore)
{
    Con::evaluateText("function dfT(%n) { if (%n < 1) return 0; return dfT(%n - 1) + %n; }");
    ASSERT_NE(decoded("dfT"), nullptr);
    const std::string script = "trace(1); %r = dfT(3) + 0; trace(0); return %r;";
    const std::string plain = runLogged(script, false);
    EXPECT_NE(plain.find("dfT"), std::string::npos) << plain;
    EXPECT_EQ(runLogged(script, true), plain);
}

// A rewritten code word (a breakpoint) drops the decoded body; the words
// put back are decoded again.
TEST_F(FunctionDecoding, RewrittenWordsDropTheDecodedBody)
{
    Con::evaluateText("function dfPatched(%x)\n{\n   %y = %x * 2;\n   return %y + 1;\n}");
    NamespaceEntry* entry = functionEntry("dfPatched");
    ASSERT_NE(entry, nullptr);
    CodeBlock* block = entry->mCode;
    ASSERT_NE(decoded("dfPatched"), nullptr);
    EXPECT_EQ(eval("return dfPatched(3) + 0;"), "7");
    EXPECT_TRUE(block->setBreakpoint(3));
    EXPECT_EQ(decoded("dfPatched"), nullptr);
    EXPECT_EQ(eval("return dfPatched(3) + 0;"), "7");
    block->clearBreakpoint(3);
    EXPECT_NE(decoded("dfPatched"), nullptr);
    EXPECT_EQ(eval("return dfPatched(4) + 0;"), "9");
}

// A method remembered at its call holds while the call generation stays:
// everything it rests on moves the generation on, and a run that changes
// none of it leaves the generation as it was.
TEST_F(FunctionDecoding, EveryChangeAMethodRestsOnMovesTheCallGeneration)
{
    Con::evaluateText("function DfGen::m(%this)\n{\n   %y = 1;\n   return %y;\n}"
                      "package dfGenPack { function DfGen::m(%this) { return 2; } };"
                      "function dfGenCount(%n) { %s = 0; for (%i = 0; %i < %n; %i++) %s += %i; return %s; }");
    // A call from one file's function into another's names the running
    // file twice: not something a remembered method rests on.
    Con::evaluateText("function dfGenThere(%n) { return %n + 1; }", false, "dfGenThere.cs");
    Con::evaluateText("function dfGenHere(%n) { return dfGenThere(%n) * 2; }", false, "dfGenHere.cs");
    auto name = [](const char* text) { return StringTable::get().insert(text); };
    CodeBlock* const block = Namespace::find(name("DfGen"))->findEntry(name("m"))->mCode;
    ASSERT_NE(block, nullptr);
    struct Change
    {
        const char* what;
        std::function<void()> make;
        bool moves;
    };
    const Change changes[] = {
        {"calls that change nothing",
         []
         {
             const char* argv[] = {"dfGenCount", "3"};
             Con::executeFunctionTexts(2, argv);
             Con::executeFunctionTexts(2, argv);
         },
         false},
        {"a call into another file and back",
         []
         {
             const char* argv[] = {"dfGenHere", "3"};
             EXPECT_STREQ(Con::executeFunctionTexts(2, argv).getText(), "8");
         },
         false},
        {"a definition", [] { Con::evaluateText("function DfGen::m(%this) { return 3; }"); }, true},
        {"a package activated", [&] { Namespace::activatePackage(name("dfGenPack")); }, true},
        {"a package deactivated", [&] { Namespace::deactivatePackage(name("dfGenPack")); }, true},
        {"a namespace linked",
         [&]
         { EXPECT_TRUE(Namespace::find(name("DfGenKin"))->linkToParent(Namespace::find(name("DfGen")))); },
         true},
        {"a namespace unlinked",
         [&] { EXPECT_TRUE(Namespace::find(name("DfGenKin"))->unlinkClass(Namespace::find(name("DfGen")))); },
         true},
        {"a block's words rewritten", [&] { block->setBreakpoint(3); }, true},
        {"a block's words restored", [&] { block->clearBreakpoint(3); }, true},
        {"trace on", [] { Con::evaluateText("trace(true);"); }, true},
        {"trace off", [] { Con::evaluateText("trace(false);"); }, true},
    };
    for (const Change& change : changes)
    {
        const std::uint32_t before = Namespace::getCallGeneration();
        change.make();
        EXPECT_EQ(Namespace::getCallGeneration() != before, change.moves) << change.what;
    }
}

// Engine code calling a formula by name gets the cell the word-by-word run
// returns.
TEST_F(FunctionDecoding, CallsByNameReturnTheSameCells)
{
    Con::evaluateText("function dfFormula(%a, %b) { return %a + %b; }"
                      "function dfWhole(%a) { %r = %a * 2; return %r; }"
                      "function dfInt(%a) { return %a | 0; }"
                      "function dfOdd(%a) { %r = %a / 3; return %r; }");
    ASSERT_NE(decoded("dfFormula"), nullptr);
    struct Case
    {
        const char* name;
        float first;
        std::int32_t second;
    };
    const Case cases[] = {
        {"dfFormula", 2.5f, 7}, {"dfFormula", 16777216.0f, 1}, {"dfWhole", 21.0f, 0},
        {"dfWhole", 0.3f, 0},   {"dfInt", -3.5f, 0},           {"dfOdd", 1.0f, 0},
    };
    for (const Case& c : cases)
    {
        std::string results[2];
        for (int decoding = 0; decoding < 2; ++decoding)
        {
            DecodedFunctionCache::setEnabled(decoding == 1);
            for (int call = 0; call < 2; ++call)
            {
                ScriptValue cells[3];
                ScriptValueRef refs[3] = {&cells[0], &cells[1], &cells[2]};
                cells[0].setInternedText(StringTable::get().insert(c.name));
                refs[1] = c.first;
                refs[2] = c.second;
                ScriptValueRef result = Con::executeFunction(3, refs);
                ASSERT_FALSE(result.isNull()) << c.name;
                results[decoding] += std::to_string(result->getKind()) + " " + result.getText() + " " +
                                     std::to_string(result.getInt()) + ";";
            }
            VariableEntry* file =
                scriptEvalState().getGlobals().find(StringTable::get().insert("$Con::File"));
            results[decoding] += file ? file->mValue.getText() : "<none>";
        }
        EXPECT_EQ(results[1], results[0]) << c.name;
    }
}
