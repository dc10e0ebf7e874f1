// Loops whose bodies call natives of numbers run on register copies of their
// locals, calling the natives from there: every result, every text a native
// sees and every message must be what the words give one by one, also when
// a native runs script that reads or writes the loop's locals, redefines
// functions or ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/decodedStretch.h"
#include "console/runtime/scriptEvalState.h"
#include "executorRuns.h"
#include "support/logCapture.h"

namespace
{
/// Script the natives below run before they return (in the caller's frame).
std::string gScript;
/// What the natives saw: their name, then each argument's text.
std::string gSeen;

void runScript()
{
    if (!gScript.empty())
        Con::evaluateText(gScript.c_str());
}

float nilTwice(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    runScript();
    return argv[1].getFloat() * 2.0f;
}
float nilPair(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    return argv[1].getFloat() * 10.0f + argv[2].getFloat();
}
std::int32_t nilNext(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    return argv[1].getInt() + 1;
}
bool nilAbove(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    return argv[1].getFloat() > 2.0f;
}
std::int32_t nilCount(SimObject*, std::int32_t argc, ScriptValueRef*)
{
    return argc - 1;
}
float nilSee(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    for (std::int32_t i = 0; i < argc; ++i)
        gSeen += std::string(argv[i].getText()) + (i + 1 < argc ? "," : ";");
    return 1.0f;
}
const char* nilText(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    static std::string text;
    text = std::string("t") + argv[1].getText();
    return text.c_str();
}
void nilVoid(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    gSeen += std::string("v") + argv[1].getText();
}

// Natives that compute only numbers from their numbers: loops on registers
// call them without writing their locals out first.
float nilPureHalf(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    return argv[1].getFloat() * 0.5f;
}
float nilPureSum(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    float sum = 0.0f;
    for (std::int32_t i = 1; i < argc; ++i)
        sum += argv[i].getFloat();
    return sum;
}
std::int32_t nilPureCheck(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    const float v = argv[1].getFloat();
    if (v > 2.0f)
        Con::errorLine("nilPureCheck: %g is too large", static_cast<double>(v));
    return v > 2.0f ? -1 : static_cast<std::int32_t>(v);
}
const ConsoleFunctionHeader gNumbersOnly = {"F32", "( F32 v )", "", true};

/// Puts a native of numbers in the place of mAbs (no header: it has no
/// typed entry), in the middle of a loop calling mAbs through its own.
float nilRedefine(SimObject*, std::int32_t, ScriptValueRef*)
{
    Con::addCommand(nullptr, "mAbs", nilPureHalf, "(v)", 2, 2);
    return 0.0f;
}

/// Registers the maths native named source under the name target.
void putMathNative(const char* target, const char* source)
{
    for (const ConsoleConstructor* r = ConsoleConstructor::getFirst(); r; r = r->mNext)
        if (!r->mClassName && r->mFuncName && std::string(r->mFuncName) == source)
        {
            if (r->mFloatCallback)
                Con::addCommand(nullptr, target, r->mFloatCallback, r->mUsage, r->mMinArgs, r->mMaxArgs, false,
                                r->mHeader);
            else
                Con::addCommand(nullptr, target, r->mIntCallback, r->mUsage, r->mMinArgs, r->mMaxArgs, false,
                                r->mHeader);
            return;
        }
}

/// Puts mFloor's native (with its typed entry, of an int) in the place of
/// mAbs.
float nilRedefineTyped(SimObject*, std::int32_t, ScriptValueRef*)
{
    putMathNative("mAbs", "mFloor");
    return 0.0f;
}

/// Puts mAbs's native (with its typed entry, of a float) in the place of
/// mFloor.
float nilRedefineFloor(SimObject*, std::int32_t, ScriptValueRef*)
{
    putMathNative("mFloor", "mAbs");
    return 0.0f;
}

/// The maths natives with typed entries the cases call, registered anew
/// from their records (over what a case put in their place).
void restoreMathNatives()
{
    for (const char* name : {"mAbs", "mFloor", "mPow", "mSqrt"})
        putMathNative(name, name);
}

class NativeInLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Con::initScriptEngine();
        registerNatives();
    }
    void TearDown() override
    {
        gScript.clear();
        gSeen.clear();
        StretchCache::setEnabled(true);
        Con::shutdownScriptEngine();
    }

    static std::string eval(const char* text)
    {
        ScriptValueRef result = Con::evaluateText(text);
        return result.isNull() ? std::string("<null>") : std::string(result.getText());
    }

    /// The natives of these tests, registered anew (over script functions
    /// a case defined in their place).
    static void registerNatives()
    {
        Con::addCommand(nullptr, "nilTwice", nilTwice, "(v)", 2, 2);
        Con::addCommand(nullptr, "nilPair", nilPair, "(a, b)", 3, 3);
        Con::addCommand(nullptr, "nilNext", nilNext, "(v)", 2, 2);
        Con::addCommand(nullptr, "nilAbove", nilAbove, "(v)", 2, 2);
        Con::addCommand(nullptr, "nilCount", nilCount, "(...)", 1, 0);
        Con::addCommand(nullptr, "nilSee", nilSee, "(...)", 1, 0);
        Con::addCommand(nullptr, "nilText", nilText, "(v)", 2, 2);
        Con::addCommand(nullptr, "nilVoid", nilVoid, "(v)", 2, 2);
        Con::addCommand(nullptr, "nilTool", nilTwice, "(v)", 2, 2, true);
        Con::addCommand(nullptr, "nilPureHalf", nilPureHalf, "(v)", 2, 2, false, &gNumbersOnly);
        Con::addCommand(nullptr, "nilPureSum", nilPureSum, "(...)", 1, 4, false, &gNumbersOnly);
        Con::addCommand(nullptr, "nilPureCheck", nilPureCheck, "(v)", 2, 2, false, &gNumbersOnly);
        Con::addCommand(nullptr, "nilRedefine", nilRedefine, "(v)", 2, 2);
        Con::addCommand(nullptr, "nilRedefineTyped", nilRedefineTyped, "(v)", 2, 2);
        Con::addCommand(nullptr, "nilRedefineFloor", nilRedefineFloor, "(v)", 2, 2);
        restoreMathNatives();
    }

    /// The function's result and what its natives saw, one text; the
    /// messages it logged go to messages.
    static std::string observe(const std::string& call, std::string& messages)
    {
        gSeen.clear();
        test::LogCapture log;
        std::string out = eval(call.c_str()) + " | " + gSeen;
        messages.clear();
        for (const test::LoggedLine& line : log.lines())
            messages += line.text + "\n";
        return out;
    }

    static const DecodedStretch* stretchWithCall(const char* function)
    {
        for (const DecodedStretch* stretch : test::stretchesOfFunction(function))
            for (const StretchOp& op : stretch->ops)
                if (op.step == StretchStep::NativeCall)
                    return stretch;
        return nullptr;
    }
};
} // namespace

// Each loop runs decoded (decoding, then from the cache) and word by word;
// all three give the same result, texts seen and messages.
TEST_F(NativeInLoop, LoopsGiveWhatTheWordsGive)
{
    struct Case
    {
        const char* body;
        /// Script the natives run, empty for none.
        const char* script;
        /// The result and the texts natives saw, and the lines logged.
        const char* expected;
        int messages = 0;
    };
    const Case cases[] = {
        // Natives of math: float, int and bool results, several arguments
        // in order, two calls a turn, results stored and dropped, float
        // arguments that are not whole.
        {"%n = 0; for (%i = 1; %i <= 50; %i++) %n += mAbs(-%i); return %n;", "", "1275 | "},
        {"%n = 0; for (%i = 1; %i <= 9; %i++) %n += mFloor(%i / 4) * 2 + mAbs(%i - 5); return %n;", "",
         "36 | "},
        {"%n = 0; for (%i = 0; %i < 6; %i++) %n += nilPair(%i, %i * 0.5) - nilNext(%i * 1.7); return %n;", "",
         "128.5 | "},
        {"%n = 0; for (%i = 0; %i < 6; %i++) %n += nilAbove(%i) + mSqrt(%i * 0.37); return %n;", "",
         "8.09877 | "},
        {"for (%i = 0; %i < 4; %i++) { %x = nilTwice(-%i * 0.25); nilTwice(%i); } return %x @ \" \" @ %i;",
         "", "-1.5 4 | "},
        {"%n = 0; for (%i = 0; %i < 5; %i++) %n += nilCount(%i, %i, -%i) * nilCount(); return %n;", "",
         "0 | "},
        // The texts a native sees for its name and number arguments.
        {"for (%i = 0; %i < 3; %i++) nilSee(%i * 0.5, -%i, %i * 1000000); return %i;", "",
         "3 | nilSee,0,-0,0;nilSee,0.5,-1,1e+06;nilSee,1,-2,2e+06;"},
        // Natives whose script reads and writes the loop's locals by name:
        // a number, a text, the counter, a new local.
        {"%n = 0; for (%i = 0; %i < 5; %i++) %n += nilTwice(%i); return %n;", "%n = %n + 100;", "520 | "},
        {"%n = 0; for (%i = 0; %i < 4; %i++) %n += nilTwice(%i); return %n;", "%n = \"x\" @ %i;", "6 | "},
        {"%n = 0; for (%i = 0; %i < 9; %i++) %n += nilTwice(%i); return %n @ \" \" @ %i;", "%i = %i + 2;",
         "18 9 | "},
        {"%n = 0; for (%i = 0; %i < 4; %i++) %n += nilTwice(%i); return %n @ \" \" @ %seen;",
         "%seen = %seen @ %i @ %n;", "12 00102236 | "},
        {"%n = 0; for (%i = 0; %i < 4; %i++) %n += nilTwice(%i); return %n @ \"|\";", "%n = \"\";", "6| | "},
        // A native whose script runs a loop of its own on the same locals,
        // calling a native from registers too.
        {"%n = 0; for (%i = 0; %i < 4; %i++) %n += nilTwice(%i); return %n @ \" \" @ %j;",
         "for (%j = 0; %j < 3; %j++) %n += mAbs(%j);", "24 3 | "},
        // Natives redefined by the script they run: the next turns call the
        // script function.
        {"%n = 0; for (%i = 0; %i < 4; %i++) %n += nilTwice(%i) + nilNext(%i); return %n;",
         "function nilNext(%v) { return 100; }", "313 | "},
        {"%n = 0; for (%i = 0; %i < 4; %i++) %n += nilTwice(%i); return %n;",
         "function nilTwice(%v) { return -1; }", "-3 | "},
        // Counts the native refuses, a tools-only native, and text and void
        // natives in the same loop: the words report and call.
        {"%n = 0; for (%i = 0; %i < 3; %i++) %n += nilPair(%i); return %n;", "", "0 | ", 6},
        {"%n = 0; for (%i = 0; %i < 3; %i++) %n += nilTool(%i); return %n;", "", "0 | ", 3},
        {"%n = 0; for (%i = 0; %i < 3; %i++) { %n += mAbs(%i); %n += nilText(%i); nilVoid(%i); } return %n;",
         "", "3 | v0v1v2"},
        // A native whose script ends the whole run (recursion past the
        // limit): the loop stops where the words stop.
        {"%n = 0; for (%i = 0; %i < 4; %i++) %n += nilTwice(%i); return %n;", "if (%i == 2) nilDeep(0);",
         "<null> | ", 1},
        // The same for a result stored into a variable: the store is never
        // made.
        {"$nilStop = \"\"; for (%i = 0; %i < 4; %i++) $nilStop = nilTwice(%i); return %i;",
         "if (%i == 2) nilDeep(0);", "<null> | ", 1},
        {"return $nilStop @ \"|\";", "", "2| | "},
        // Natives that compute only numbers, alone, several in a turn, with
        // a native whose script changes the locals between them, one that
        // logs errors, counts they refuse, and after an int store.
        {"%n = 0; for (%i = 1; %i <= 50; %i++) %n += nilPureHalf(-%i); return %n;", "", "-637.5 | "},
        {"%n = 0; for (%i = 0; %i < 5; %i++) %n += nilPureSum(%i, %n, 0.25) - nilPureSum(); return %n;", "",
         "33.75 | "},
        {"%n = 0; for (%i = 0; %i < 5; %i++) %n += nilPureHalf(%n) + nilTwice(%i) + nilPureHalf(%i); return "
         "%n;",
         "%n = %n + 100;", "2019.06 | "},
        {"%n = 0; for (%i = 0; %i < 4; %i++) %n += nilTwice(%i) + nilPureHalf(%n); return %n @ \"|\";",
         "%n = \"x\" @ %i;", "8.5| | "},
        {"%n = 0; for (%i = 0; %i < 5; %i++) %n += nilPureCheck(%i); return %n;", "", "1 | ", 2},
        {"%n = 0; for (%i = 0; %i < 3; %i++) %n += nilPureHalf(%i, 1); return %n;", "", "0 | ", 6},
        {"%n = 0; for (%i = 0; %i < 3; %i++) %n += nilPureSum(%i, 1, 2, 3, 4); return %n;", "", "0 | ", 6},
        {"%n = 0; for (%i = 0; %i < 6; %i++) %n = (%n + nilPureHalf(%i * 3)) % 5; return %n @ \" \" @ %i;",
         "", "1 6 | "},
        // Maths natives through their typed entries: every one of them, on
        // signed zeros, halves, NaN, infinities and the edges of the int
        // readings, on texts a local holds that read as numbers (or not),
        // and with counts they refuse or (no limit) accept.
        {"%n = 0; for (%i = -3; %i <= 3; %i++) %n += mFloor(%i * 0.5) * 1000 + mRound(%i * 0.5) * 100 + "
         "mCeil(%i / 4) * 10 + mIsPow2(%i + 4); return %n;",
         "", "-1767 | "},
        {"%n = 0; for (%i = 0; %i < 7; %i++) %n += mClamp(%i, 2, 5) * mLerp(1, 3, %i * 0.1) - getMax(%i, 3) "
         "+ "
         "getMin(-%i, 0) + mSaturate(%i * 0.3) + mFMod(%i, 3) + mPow(%i, 0.5); return %n;",
         "", "13.8318 | "},
        {"%n = 0; for (%i = 0; %i < 5; %i++) %n += mSin(%i) + mCos(%i) * mTan(%i * 0.1) + mAsin(%i * 0.2) + "
         "mAcos(%i * -0.2) + mAtan(%i, 2) + mRadToDeg(%i) + mDegToRad(%i) + mPi() + m2Pi() + mLog(%i + 1);"
         "return %n;",
         "", "641.126 | "},
        {"for (%i = 0; %i < 3; %i++) { %a = mSqrt(%i - 2); %b = mLog(%i * 0); %c = -mAbs(%i * 0);"
         "%d = mPow(%i + 10, 40); %e = mFloor(-%d); %f = mIsPow2(-%d); } return %a SPC %b SPC %c SPC %d SPC "
         "%e "
         "SPC %f;",
         "", "0 -inf -0 inf -2147483648 0 | "},
        {"for (%i = 0; %i < 3; %i++) { %a = mSqrt(%i - 3); %b = mFloor(%a); %c = getMax(%a, 1); %d = "
         "getMin(1, %a); %e = mClamp(%a, 0, 1); } return %a SPC %b SPC %c SPC %d SPC %e;",
         "", "nan 0 1 1 0 | "},
        {"%n = 0; %t = \"2.5\"; for (%i = 0; %i < 4; %i++) %n += mFloor(%t * %i) + mAbs(%t - %i); return %n;",
         "", "19 | "},
        {"%n = 0; %t = \" 3x\"; %u = \"abc\"; for (%i = 0; %i < 4; %i++) %n += mAbs(%t - %i) + mPow(%u + %i, "
         "2);"
         "return %n;",
         "", "20 | "},
        {"%n = 0; for (%i = 0; %i < 3; %i++) %n += mAbs(-%i, 1) + mPow(%i); return %n;", "", "0 | ", 33},
        {"%n = 0; for (%i = 0; %i < 3; %i++) %n += mPi(%i) + mSqrt(%i * 4); return %n;", "", "14.2532 | "},
        // A maths native redefined in the middle of the loop, by a script
        // function and by another native: the next turns call the new one.
        {"%n = 0; for (%i = 0; %i < 4; %i++) %n += mAbs(-%i) + nilTwice(%i); return %n;",
         "if (%i == 1) eval(\"function mAbs(%v) { return 100; }\");", "312 | "},
        {"%n = 0; for (%i = 1; %i < 4; %i++) { %n += mAbs(-%i) * 10; nilRedefine(%i); } return %n;", "",
         "-15 | "},
        // A negated local passed alone to a maths native, the result pushed
        // or added into a local (the steps a loop on registers takes as one
        // while it makes no other call): not-a-number, signed zeros,
        // infinities, values past the int readings and the single-precision
        // range, texts that read as numbers (or not), counts the native
        // accepts (no limit).
        {"for (%i = 1; %i <= 4; %i++) %x = mAbs(-%i) * %i; for (%i = 1; %i <= 4; %i++) %y = mFloor(-%i);"
         "return %x SPC %y;",
         "", "16 -4 | "},
        {"%z = 0; %q = %z / %z; for (%i = 0; %i < 3; %i++) %n += mAbs(-%q);"
         "for (%i = 0; %i < 3; %i++) %x = mAbs(-%q); return %n SPC %x;",
         "", "nan nan | "},
        {"%z = 0; %m = -%z; %n = -%z; for (%i = 0; %i < 3; %i++) %a = mSin(-%m);"
         "for (%i = 0; %i < 3; %i++) %b = mSin(-%z); for (%i = 0; %i < 3; %i++) %n += mSin(-%z);"
         "for (%i = 0; %i < 3; %i++) %c += mSin(-%z); return %a SPC %b SPC %n SPC %c;",
         "", "0 -0 -0 0 | "},
        {"%h = 3e38; %k = %h * 10; %g = 2147483648; for (%i = 0; %i < 3; %i++) %n += mAbs(-%h);"
         "for (%i = 0; %i < 3; %i++) %m += mFloor(-%k); for (%i = 0; %i < 3; %i++) %r += mAbs(-%k);"
         "for (%i = 0; %i < 3; %i++) %p = mFloor(-%g); return %n SPC %m SPC %r SPC %p;",
         "", "inf -6.44245e+09 inf -2147483648 | "},
        {"%h = 1e-45; for (%i = 1; %i <= 3; %i++) %n += mAbs(-%h); for (%i = 1; %i <= 3; %i++) %s += "
         "mSqrt(-%i);"
         "return %n SPC %s;",
         "", "4.2039e-45 nan | "},
        {"%t = \"2.5\"; %u = \" -3x\"; %v = \"abc\"; for (%i = 0; %i < 4; %i++) %n += mAbs(-%t);"
         "for (%i = 0; %i < 4; %i++) %m += mFloor(-%u); for (%i = 0; %i < 4; %i++) %w += mAbs(-%v);"
         "return %n SPC %m SPC %w;",
         "", "10 12 0 | "},
        {"for (%i = 1; %i <= 5; %i++) %n += mPi(-%i); return %n;", "", "15.708 | "},
        // ... the result operated into the local by each operation, added
        // in single precision only where it is a float itself (an int
        // result past 2^24 is not: -64 + 2147483647 rounds once, to
        // 2147483520); loops long enough to run on registers.
        {"%h = -3e9; %q = -64; for (%i = 0; %i < 20; %i++) { %q += mFloor(-%h); %q -= 2147483584; } %p = 1;"
         "for (%i = 1; %i <= 12; %i++) %p *= mAbs(-%i); for (%i = 1; %i <= 12; %i++) %p -= mAbs(-%i);"
         "%r = 1; for (%i = 1; %i <= 12; %i++) %r /= mAbs(-%i); return %q SPC %p SPC %r;",
         "", "-64 4.79002e+08 2.08768e-09 | "},
        // ... in counted loops of the usual form (a float constant added,
        // `<` or `<=` a constant) and of the forms beside it: a constant
        // that is no float, a count down, a subtraction.
        {"for (%i = 0; %i < 20; %i++) %n += mAbs(-%i); %a = %i; for (%i = 5; %i <= 19; %i += 0.5) %n += "
         "mAbs(-%i); %b = %i; for (%i = 0; %i < 3; %i += 0.1) %n += mAbs(-%i); %c = %i;"
         "for (%i = 20; %i > 0; %i--) %n += mAbs(-%i); %d = %i; for (%i = 0; %i <= 12; %i -= -1) %n += "
         "mAbs(-%i); for (%i = 1; %i < 2; %i++) %n += mAbs(-%i); return %n SPC %a SPC %b SPC %c SPC %d SPC "
         "%i;",
         "", "873.5 20 19.5 3.1 0 2 | "},
        // A call with a number result and the store of it into a local,
        // the arguments not a negated local alone (the steps a loop on
        // registers takes as one while it makes no other call): results
        // that are floats and one that is not, each operation, and the
        // native replaced in the middle of the loop.
        {"%g = 3e9; %q = -64; for (%i = 0; %i < 20; %i++) { %q += mFloor(%g * 1); %q -= 2147483584; }"
         "for (%i = 0; %i < 20; %i++) %s += mFloor(%i * 0.5); %p = 1; for (%i = 1; %i <= 12; %i++) %p *= "
         "mSqrt(%i * %i);"
         "for (%i = 0; %i < 20; %i++) %m -= getMax(%i * 1, %p * 0 + 5); for (%i = 1; %i <= 12; %i++) %r /= "
         "mAbs(%i - 20);"
         "return %q SPC %s SPC %p SPC %m SPC %r;",
         "", "-64 90 4.79002e+08 -205 0 | "},
        {"%n = 0; for (%i = 1; %i <= 20; %i++) { %n += mAbs(%i * -1); if (%i == 12) nilRedefineTyped(0); }"
         "return %n;",
         "", "-54 | "},
        // ... with the native replaced between runs of the loop: by a script
        // function, by a native without a typed entry, by one with another
        // typed entry; and in the middle of the loop.
        {"%n = 0; for (%j = 0; %j < 3; %j++) { for (%i = 1; %i <= 4; %i++) %n += mAbs(-%i);"
         "if (%j == 0) eval(\"function mAbs(%v) { return 100; }\"); } return %n;",
         "", "810 | "},
        {"%n = 0; for (%j = 0; %j < 3; %j++) { for (%i = 1; %i <= 4; %i++) %n += mAbs(-%i);"
         "if (%j == 0) nilRedefine(0); } return %n;",
         "", "0 | "},
        {"%n = 0; for (%j = 0; %j < 3; %j++) { for (%i = 1; %i <= 4; %i++) %n += mAbs(-%i * 1);"
         "for (%i = 1; %i <= 4; %i++) %n += mAbs(-%i); if (%j == 0) nilRedefineTyped(0); } return %n;",
         "", "-20 | "},
        {"%n = 0; for (%i = 1; %i <= 6; %i++) { %n += mAbs(-%i); if (%i == 3) nilRedefineTyped(0); } return "
         "%n;",
         "", "-9 | "},
        // A native of a float result stored as that float, and the natives
        // of an int result, replaced by one another in the middle of a loop;
        // float natives of none, two and three arguments; -0, NaN and
        // results beyond an int's range operated into a local.
        {"%n = 0; for (%i = 1; %i <= 6; %i++) { %n += mFloor(-%i); if (%i == 3) nilRedefineFloor(0); } return "
         "%n;",
         "", "9 | "},
        {"%n = 0; for (%i = 1; %i <= 6; %i++) { %n += mFloor(%i * -0.5); if (%i == 3) nilRedefineFloor(0); }"
         "return %n;",
         "", "3.5 | "},
        {"for (%i = 0; %i < 5; %i++) %a += mPi(); for (%i = 0; %i < 5; %i++) %b -= mPow(%i * 1, 0.5);"
         "for (%i = 0; %i < 5; %i++) %c += mClamp(%i * 1.5, 2, 5); return %a SPC %b SPC %c;",
         "", "15.708 -6.14626 16.5 | "},
        {"%m = -1; %z = 0; %q = %z / %z; %h = 3e38; for (%i = 0; %i < 3; %i++) %m *= mAbs(-%z);"
         "for (%i = 0; %i < 3; %i++) %p += mSqrt(%i - 5); for (%i = 0; %i < 3; %i++) %r += mAbs(-%h);"
         "for (%i = 0; %i < 3; %i++) %s += mAbs(-%q); for (%i = 0; %i < 3; %i++) %t -= mAbs(%i - %h);"
         "return %m SPC %p SPC %r SPC %s SPC %t;",
         "", "-0 nan inf nan -inf | "},
        // Several natives called each turn: two, six (more than are kept
        // ready), one of them replaced in the middle of the loop, by a
        // script function or by a native of another typed entry, and a
        // native without a typed entry between them.
        {"for (%i = 1; %i <= 8; %i++) { %a += mAbs(-%i); %b += mSqrt(%i * 4); } return %a SPC %b;", "",
         "36 32.612 | "},
        {"for (%i = 1; %i <= 8; %i++) { %a += mAbs(-%i); %b += mSqrt(%i * 4); %c += mFloor(%i * 0.3);"
         "%d += mSin(-%i); %e += mAbs(%i * 0.5); } return %a SPC %b SPC %c SPC %d SPC %e;",
         "", "36 32.612 7 -1.54309 18 | "},
        {"for (%i = 1; %i <= 8; %i++) { %a += mAbs(-%i); %b += mSqrt(%i * 4); %c += mFloor(%i * 0.3);"
         "%d += mSin(-%i); %e -= mPow(%i * 1, 2); %f += mClamp(%i * 1, 3, 6); %g += mAbs(-%i); }"
         "return %a SPC %b SPC %c SPC %d SPC %e SPC %f SPC %g;",
         "", "36 32.612 7 -1.54309 -204 36 36 | "},
        {"for (%i = 1; %i <= 8; %i++) { %a += mAbs(-%i); %b += mSqrt(%i); %c += mFloor(%i * 0.3); %d += mSin(-%i);"
         "%e -= mPow(%i, 2); %f += mClamp(%i, 3, 6); %g += mAbs(%i - 4); %h += mCos(%i); %j += mSqrt(-%i);"
         "%k += getMax(%i, 5); if (%i == 5) nilRedefineTyped(0); } return %a SPC %b SPC %c SPC %d SPC %e SPC %f "
         "SPC %g SPC %h SPC %j SPC %k;",
         "", "-6 16.306 7 -1.54309 -204 36 16 0.332754 nan 46 | "},
        {"for (%i = 1; %i <= 8; %i++) { %a += mAbs(-%i); %b += mFloor(%i * 0.5); if (%i == 4) nilRedefineFloor(0); "
         "%c += mFloor(%i * 0.5); if (%i == 6) nilRedefineTyped(0); } return %a SPC %b SPC %c;",
         "", "6 17 17 | "},
        {"for (%i = 1; %i <= 8; %i++) { %a += mAbs(-%i); %b += mSqrt(%i * 4); %c += nilPureHalf(%i * 1);"
         "%d += mSqrt(%i * 4); } return %a SPC %b SPC %c SPC %d;",
         "", "36 32.612 18 32.612 | "},
        {"for (%i = 1; %i <= 8; %i++) { %a += mAbs(-%i); %b += mSqrt(%i * 4); %c += nilTwice(%i); } return %a "
         "SPC %b SPC %c;",
         "if (%i == 3) eval(\"function mSqrt(%v) { return 1; }\");", "36 13.2925 72 | "},
        {"%n = 0; for (%i = 1; %i <= 6; %i++) { %n += mAbs(-%i); nilTwice(%i); } return %n;",
         "if (%i == 2) eval(\"function mAbs(%v) { return 0.25; }\");", "4 | "},
        // Results read as ints.
        {"%n = 0; for (%i = 1; %i < 9; %i++) %n += %i % mFloor(%i / 2 + 1); return %n;", "", "12 | "},
        // Int stores on registers around a call, and a local the native's
        // script gives a text between them.
        {"%n = 0; for (%i = 0; %i < 6; %i++) %n = (%n + nilTwice(%i)) % 7; return %n @ \" \" @ (%n | 0);", "",
         "2 2 | "},
        {"%n = 0; for (%i = 0; %i < 4; %i++) %n = (%n + nilTwice(%i)) | 0; return %n;", "%n = \"1\" @ %i;",
         "19 | "},
        // Array elements and natives in one loop, in loops one after
        // another, and elements a native's script writes and deletes.
        {"%n = 0; for (%i = 0; %i < 5; %i++) { $nilE[%i] = %i; %n += mAbs(-%i); } return %n @ \" \" @ "
         "$nilE4;",
         "", "10 4 | "},
        {"for (%i = 0; %i < 5; %i++) $nilF[%i] = %i; %s = 0; for (%i = 0; %i < 5; %i++) %s += $nilF[%i] + "
         "nilTwice(%i);"
         "return %s;",
         "", "30 | "},
        {"%n = 0; for (%i = 0; %i < 4; %i++) %n += mAbs(-%i); for (%i = 0; %i < 4; %i++) $nilG[%i] = %i; %s "
         "= 0;"
         "for (%i = 0; %i < 4; %i++) %s += $nilG[%i]; return %n @ \" \" @ %s;",
         "", "6 6 | "},
        {"for (%i = 0; %i < 6; %i++) $nilH[%i] = %i; %s = 0; for (%i = 0; %i < 6; %i++) { %s += $nilH[%i];"
         "%s += nilTwice(%i); } return %s @ \" \" @ $nilH3 @ \"|\" @ $nilH5;",
         "if (%i == 2) { $nilH3 = 100; deleteVariables(\"$nilH5\"); }", "137 100| | "},
        // Locals passed as their texts: whole numbers (a counter, an int a
        // store made, a copy), and numbers whose texts are not their own
        // (halves, a million and more, negatives of int stores, -0, NaN),
        // which the words pass as texts; texts, fields and globals beside
        // them; a constant beside a local; the result stored, operated
        // and dropped.
        {"for (%i = 0; %i < 9; %i++) { %s += mSqrt(%i); %x = mCos(%i) * 2; mAbs(%i); } return %s SPC %x;", "",
         "16.306 -0.291 | "},
        {"for (%i = 0; %i < 6; %i += 0.5) { %s += mSqrt(%i); %t -= mFloor(%i); } return %s SPC %t;", "",
         "18.2327 -30 | "},
        {"%i = 999990; for (%j = 0; %j < 20; %j++) { %s += mSqrt(%i) - 1000; %t += mFloor(%i) - 999990; %i++; }"
         "return %s SPC %t SPC %i;",
         "", "-0.00750732 185 1.00001e+06 | "},
        {"for (%i = 0; %i < 9; %i++) { %k = %i % 4 - 2; %s += mAbs(%k) + nilPureHalf(%k); } return %s;", "",
         "7 | "},
        {"%z = 0; %m = -%z; %q = %z / %z; %r = 1 / 3; for (%i = 0; %i < 5; %i++) { %a += mAbs(%m);"
         "%b += mAbs(%q); %c += mSqrt(%i); %d += mSqrt(%r) * 1000000 - 577349; } return %a SPC %b SPC %c SPC %d;",
         "", "0 nan 6.14626 4.80402 | "},
        {"%t = \"2.5\"; $nilW = 4; %o = new ScriptObject() { v = 9; }; for (%i = 0; %i < 5; %i++) { %s += "
         "mSqrt(%i) + mAbs(%t) + mSqrt($nilW) + mSqrt(%o.v) + mPow(%i, 2) + getMax(%i, 3) * mClamp(%i, 1, 3); }"
         "%o.delete(); return %s;",
         "", "106.646 | "},
        {"for (%i = 0; %i < 4; %i++) { %s += nilPureSum(%i, %s, %i); %p += nilPair(%i, %s); } return %s SPC %p;",
         "", "22 92 | "},
        // ... beside constants and expressions: ints below a million and
        // past it, fractions, and a local the frame itself stores.
        {"%r = 1 / 3; for (%i = 0; %i < 6; %i += 0.5) { %u += mPow(%r, 2) * 1000000 - 111111; %s += mClamp(%i,"
         "0.25, 3) + mPow(%i, 2000000 - 1999999) + getMax(%i * 2, %i) - mFloor(%i / 2) * mAtan(%i, 1); }"
         "return %s SPC %u;",
         "", "109.026 -1.42835 | "},
        {"%i = 999998; for (%j = 0; %j < 4; %j++) { %s += getMax(%i, 999999) - 999990; %i++; }"
         "for (%k = 0; %k < 4; %k++) %t += getMax(%k, %k = 3); for (%m = 0; %m < 4; %m++) { %h = 0; %u +="
         "getMin(%h = %h + 1 / 3, %h) * 1000000 - 333333; } return %s SPC %t SPC %k SPC %u;",
         "", "38 3 4 -0.0574417 | "},
        // ... to natives whose script writes the locals passed, or replaces
        // the native by a script function, a native of another typed entry
        // or one without, or activates a package over it.
        {"for (%i = 0; %i < 8; %i++) { %s += mSqrt(%i) + nilTwice(%i); } return %s SPC %i;", "%i = %i + 0.5;",
         "56.6062 9 | "},
        {"for (%i = 0; %i < 8; %i++) { %s += mSqrt(%i); %n += nilTwice(%i); } return %s SPC %n;",
         "if (%i == 3) eval(\"function mSqrt(%v) { return 100; }\");", "404.146 56 | "},
        {"for (%i = 1; %i < 8; %i++) { %s += mAbs(%i); if (%i == 3) nilRedefineTyped(0); %t += mFloor(%i);"
         "if (%i == 5) nilRedefineFloor(0); } return %s SPC %t;",
         "", "28 28 | "},
        {"for (%i = 1; %i < 8; %i++) { %s += mAbs(%i) * 10; if (%i == 4) nilRedefine(0); } return %s;", "", "190 | "},
        {"for (%i = 0; %i < 6; %i++) { %s += mSqrt(%i); %n += nilTwice(%i); } deactivatePackage(nilPack);"
         "return %s SPC %n;",
         "if (%i == 2) activatePackage(nilPack);", "-0.585786 30 | "},
        // ... and what a native that is not of numbers only sees of them.
        {"for (%i = 0; %i < 4; %i += 0.75) nilSee(%i, %i * 2); return %i;", "", "4.5 | nilSee,0,0;nilSee,0.75,1.5;nilSee,1.5,3;nilSee,2.25,4.5;nilSee,3,6;nilSee,3.75,7.5;"},
        // A loop whose last statement is a call on locals, and straight
        // code of such calls.
        {"%s = 0; for (%i = 0; %i < 5; %i++) %s += mSqrt(%i); return %s;", "", "6.14626 | "},
        {"%a = 4; %b = 2.25; %s = mSqrt(%a) + mSqrt(%b) * mAbs(%a); return %s;", "", "8 | "},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string name = "nilCase" + std::to_string(index++);
        gScript.clear();
        Con::evaluateText(("function " + name + "() { " + c.body + " }").c_str());
        const std::string call = "return " + name + "();";
        Con::evaluateText("function nilDeep(%d) { return nilDeep(%d + 1); }");
        Con::evaluateText("package nilPack { function mSqrt(%v) { return -1; } };");
        std::string wordMessages;
        StretchCache::setEnabled(false);
        gScript = c.script;
        EXPECT_EQ(observe(call, wordMessages), c.expected) << c.body << " (word by word)";
        EXPECT_EQ(std::count(wordMessages.begin(), wordMessages.end(), '\n'), c.messages) << wordMessages;
        registerNatives();
        for (int run = 0; run < 2; ++run)
        {
            StretchCache::setEnabled(true);
            std::string messages;
            EXPECT_EQ(observe(call, messages), c.expected) << c.body << " run " << run;
            EXPECT_EQ(messages, wordMessages) << c.body << " run " << run;
            registerNatives();
        }
    }
}

// The loop of a math native runs on registers: its frame, argument and call
// are steps there. A site that holds a script function when the loop is
// decoded leaves the call to the words.
TEST_F(NativeInLoop, NativeCallsAreStepsOnRegisters)
{
    // Separate blocks, each with its own stretches.
    Con::evaluateText(
        "function nilMath() { %n = 0; for (%i = 1; %i <= 20; %i++) %n += mAbs(-%i); return %n; }");
    Con::evaluateText("function nilScripted(%v) { return %v; }");
    Con::evaluateText(
        "function nilCalls() { %n = 0; for (%i = 1; %i <= 20; %i++) %n += nilScripted(-%i); return %n; }");
    EXPECT_EQ(eval("return nilMath();"), "210");
    EXPECT_EQ(eval("return nilCalls();"), "-210");
    const DecodedStretch* math = stretchWithCall("nilMath");
    ASSERT_NE(math, nullptr);
    EXPECT_EQ(math->registerSlots.size(), 2u);
    EXPECT_EQ(math->operandDepth, 1u);
    int onRegisters = 0;
    for (const StretchOp& op : math->ops)
        if (op.inRegisters && (op.step == StretchStep::ArgFrame || op.step == StretchStep::NativeCall))
            ++onRegisters;
    EXPECT_EQ(onRegisters, 2);
    // Its frame, argument, call and the sum's store are one step there.
    int joined = 0;
    for (const StretchOp& op : math->ops)
        joined += op.step == StretchStep::ArgFrame &&
                  op.registerDispatch == fusedRegisterDispatch(RegisterFusion::NegatedArgumentCallThenStore);
    EXPECT_EQ(joined, 1);
    // The script function's call is no step at all.
    EXPECT_EQ(stretchWithCall("nilCalls"), nullptr);

    // A loop that also works on ints: the call and the int steps are on
    // registers together.
    Con::evaluateText(
        "function nilMathInts() { %n = 0; for (%i = 1; %i <= 20; %i++) %n = (%n + mAbs(-%i)) % 7;"
        "return %n; }");
    EXPECT_EQ(eval("return nilMathInts();"), "0");
    const DecodedStretch* ints = stretchWithCall("nilMathInts");
    ASSERT_NE(ints, nullptr);
    int callAndInts = 0;
    for (const StretchOp& op : ints->ops)
        callAndInts +=
            op.inRegisters && (op.step == StretchStep::NativeCall || op.step == StretchStep::IntOperation);
    EXPECT_EQ(callAndInts, 2);

    // Locals passed as their texts: both calls are steps on registers, and
    // a constant operand of a result is a step there.
    Con::evaluateText("function nilPassed() { %s = 0; for (%i = 1; %i <= 20; %i++) { %s += mSqrt(%i);"
                      "%x = mCos(%i) * 2; } return %s SPC %x; }");
    EXPECT_EQ(eval("return nilPassed();"), "61.666 0.816164");
    int passed = 0;
    int pushed = 0;
    for (const DecodedStretch* stretch : test::stretchesOfFunction("nilPassed"))
        for (const StretchOp& op : stretch->ops)
        {
            passed += op.inRegisters && op.step == StretchStep::TextArgumentCall;
            pushed += op.inRegisters && op.step == StretchStep::PushFloat;
        }
    EXPECT_EQ(passed, 2);
    EXPECT_EQ(pushed, 1);

    // At file level too, the locals of the top scope.
    Con::evaluateText("%n = 0; for (%i = 1; %i <= 20; %i++) %n += mAbs(-%i); $nilTop = %n;");
    EXPECT_EQ(eval("return $nilTop;"), "210");
}

// Loops of natives and loops of array elements in one function each keep
// their locals in registers; a loop holding both leaves its calls to the
// words (its elements' pages and index kinds are checked only as it
// starts, and a native's script may change them).
TEST_F(NativeInLoop, NativeAndElementLoopsOnRegisters)
{
    Con::evaluateText("function nilApart() { %n = 0; for (%i = 1; %i <= 20; %i++) %n += mAbs(-%i);"
                      "for (%i = 0; %i < 20; %i++) $nilM[%i] = %i; %s = 0;"
                      "for (%i = 0; %i < 20; %i++) %s += $nilM[%i]; return %n @ \" \" @ %s; }");
    Con::evaluateText("function nilTogether() { %s = 0;"
                      "for (%i = 0; %i < 20; %i++) { $nilN[%i] = %i; %s += mAbs(-%i); }"
                      "return %s @ \" \" @ $nilN19; }");
    EXPECT_EQ(eval("return nilApart();"), "210 190");
    EXPECT_EQ(eval("return nilTogether();"), "190 19");
    // Counts the steps on registers of every stretch of a function's block.
    auto countOnRegisters = [](const char* function, StretchStep step)
    {
        std::size_t found = 0;
        for (const DecodedStretch* stretch : test::stretchesOfFunction(function))
            for (const StretchOp& op : stretch->ops)
                found += op.inRegisters && op.step == step;
        return found;
    };
    EXPECT_GE(countOnRegisters("nilApart", StretchStep::NativeCall), 1u);
    EXPECT_GE(countOnRegisters("nilApart", StretchStep::SelectElement), 1u);
    EXPECT_GE(countOnRegisters("nilApart", StretchStep::ElementThenOperateStore), 1u);
    EXPECT_EQ(countOnRegisters("nilTogether", StretchStep::NativeCall), 0u);
    EXPECT_EQ(eval("return nilApart() @ \" \" @ nilTogether();"), "210 190 190 19");
    Con::evaluateText("deleteVariables(\"$nilM*\"); deleteVariables(\"$nilN*\");");
}
