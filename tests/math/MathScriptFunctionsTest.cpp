/*
 * Exercises the math functions registered for scripts by finding their registration records and
 * invoking the stored callbacks directly, without parsing a script. Argument texts go into cells,
 * the matching callback is run, and its result comes back as text, a number or a bool that is
 * compared with worked values. Later tests compare those callbacks with their typed number entries
 * and run functions from evaluated script text. The random seed, the engine-initialized flag, the
 * journal and the script engine are process-wide state, so tests that switch one of the last three
 * on switch it off again before they end. Tests that depend on random draws set a seed first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptValue.h"
#include "core/util/journal/journal.h"
#include "math/mRandom.h"
#include "math/mathTypes.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

// These two exports have C linkage and are called directly with a 32-bit integer, so neither cells
// nor text conversion stand between the test and the seed.
extern "C" void fnsetRandomSeed(std::int32_t seed);
extern "C" std::int32_t fngetRandomSeed();

namespace
{
// Walks the linked list of registration records from its head and returns the first global
// function with this exact, case-sensitive name. Records that carry a class name are skipped, so a
// class method with the same name is not picked up.
const ConsoleConstructor* findRecord(const char* name)
{
    // The list is linear, so a lookup costs one pass over the registrations. The check on
    // mFuncName comes before strcmp because strcmp must not be given a null pointer.
    for (const ConsoleConstructor* record = ConsoleConstructor::getFirst(); record; record = record->mNext)
        if (record->mClassName == nullptr && record->mFuncName && std::strcmp(record->mFuncName, name) == 0)
            return record;
    // Null means that no global function has the name, and callers test for it before using the
    // record.
    return nullptr;
}

/// Calls a registered global function the way the interpreter does: argument
/// 0 is the name, the rest are texts.
class Call
{
public:
    // Copies the name and the argument texts into cells, then builds the reference array the
    // callbacks take. A missing record is reported but does not stop the constructor, so the name
    // has to be registered before a result method is called.
    Call(const char* name, std::vector<const char*> args) : mRecord(findRecord(name))
    {
        EXPECT_NE(mRecord, nullptr) << name;
        // The cells are allocated once at their final size because mRefs stores their addresses. A
        // container that grew while being filled could move them and leave the references
        // dangling.
        mCells = std::make_unique<ScriptValue[]>(args.size() + 1);
        mCells[0].setText(name);
        for (std::size_t i = 0; i < args.size(); ++i)
            mCells[i + 1].setText(args[i]);
        // The bound is inclusive because there is one more cell than there are arguments. For two
        // arguments the loop runs over 0, 1 and 2, the name and both texts.
        for (std::size_t i = 0; i <= args.size(); ++i)
            mRefs.emplace_back(&mCells[i]);
    }

    // Counts the name as well: VectorAdd with two vectors gives 3, the same way of counting that
    // the minimum and maximum in its record use.
    std::int32_t argc() const { return static_cast<std::int32_t>(mRefs.size()); }
    const ConsoleConstructor& record() const { return *mRecord; }

    // Runs the string callback. The result is returned as a std::string, so it stays valid after
    // this Call and its cells are destroyed. The object argument is null here and in the other
    // result methods because these are global functions without an instance.
    std::string text()
    {
        EXPECT_NE(mRecord->mStringCallback, nullptr);
        return mRecord->mStringCallback(nullptr, argc(), mRefs.data());
    }
    // A record holds its callback under the kind of its result, so calling the wrong method for a
    // function, such as this one for mFloor, fails the check on the null callback pointer.
    float number()
    {
        EXPECT_NE(mRecord->mFloatCallback, nullptr);
        return mRecord->mFloatCallback(nullptr, argc(), mRefs.data());
    }
    std::int32_t integer()
    {
        EXPECT_NE(mRecord->mIntCallback, nullptr);
        return mRecord->mIntCallback(nullptr, argc(), mRefs.data());
    }
    bool boolean()
    {
        EXPECT_NE(mRecord->mBoolCallback, nullptr);
        return mRecord->mBoolCallback(nullptr, argc(), mRefs.data());
    }
    void run()
    {
        EXPECT_NE(mRecord->mVoidCallback, nullptr);
        mRecord->mVoidCallback(nullptr, argc(), mRefs.data());
    }

private:
    // The record is borrowed from the registration list, while the cells belong to this object.
    // mRefs points into mCells, so both have to live until the callback returns.
    const ConsoleConstructor* mRecord;
    std::unique_ptr<ScriptValue[]> mCells;
    std::vector<ScriptValueRef> mRefs;
};

// The temporary Call lives until the end of the return expression, which is long enough because
// the returned string owns its characters.
std::string text(const char* name, std::vector<const char*> args)
{
    return Call(name, std::move(args)).text();
}

float number(const char* name, std::vector<const char*> args)
{
    return Call(name, std::move(args)).number();
}

// Splits a result text into floats. strtof skips leading blanks and sets end to the start position
// when it can convert nothing, which ends the loop at the end of the text or at the first word.
// For "0 1 5" it yields 0, 1 and 5.
std::vector<float> numbers(const std::string& text)
{
    std::vector<float> out;
    const char* p = text.c_str();
    char* end = nullptr;
    for (float v = std::strtof(p, &end); end != p; v = std::strtof(p, &end))
    {
        out.push_back(v);
        p = end;
    }
    return out;
}

// Compares a result text number by number with a tolerance, for results where rounding makes the
// exact text unpredictable. The size check returns from this helper on a mismatch, which keeps the
// loop from indexing past the shorter list, but the calling test goes on.
void expectNumbers(const std::string& text, std::vector<float> expected, float eps)
{
    const std::vector<float> got = numbers(text);
    ASSERT_EQ(got.size(), expected.size()) << text;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], eps) << text << " number " << i;
}
} // namespace

// Pins the registration data of the functions listed below: argument counts, the result type,
// argument and default texts, and the end of the usage text. Changing a signature or a
// documentation group makes a row here fail.
TEST(MathScriptFunctions, RegistrationRecords)
{
    struct Row
    {
        const char* name;
        // Both counts include the function name, so getRandom with 1 to 3 accepts zero, one or two
        // arguments. Functions declared with no parameters, such as mPi and getRandomSeed, are
        // recorded as 0 and 0 instead.
        std::int32_t min, max;
        const char* result;
        const char* arguments;
        const char* defaults;
        const char* group; // the usage text's last line, or null
    };
    const Row rows[] = {
        {"VectorAdd", 3, 3, "VectorF", "( VectorF a, VectorF b )", "", "@ingroup Vectors"},
        {"VectorSub", 3, 3, "VectorF", "( VectorF a, VectorF b )", "", "@ingroup Vectors"},
        {"VectorScale", 3, 3, "VectorF", "( VectorF a, F32 scalar )", "", "@ingroup Vectors"},
        {"VectorNormalize", 2, 2, "VectorF", "( VectorF v )", "", "@ingroup Vectors"},
        {"VectorDot", 3, 3, "F32", "( VectorF a, VectorF b )", "", "@ingroup Vectors"},
        {"VectorCross", 3, 3, "VectorF", "( VectorF a, VectorF b )", "", "@ingroup Vectors"},
        {"VectorDist", 3, 3, "F32", "( VectorF a, VectorF b )", "", "@ingroup Vectors"},
        {"VectorLen", 2, 2, "F32", "( VectorF v )", "", "@ingroup Vectors"},
        {"VectorOrthoBasis", 2, 2, "MatrixF", "( AngAxisF aa )", "", "@ingroup Vectors"},
        {"VectorRot", 3, 3, "const char*", "(Point3F v, F32 angle)", "", nullptr},
        {"VectorLerp", 4, 4, "VectorF", "( VectorF a, VectorF b, F32 t )", "", "@ingroup Vectors"},
        {"MatrixCreate", 3, 3, "TransformF", "( VectorF position, AngAxisF orientation )", "",
         "@ingroup Matrices"},
        {"MatrixCreateFromEuler", 2, 2, "TransformF", "( Point3F angles )", "", "@ingroup Matrices"},
        {"MatrixMultiply", 3, 3, "TransformF", "( TransformF left, TransformF right )", "",
         "@ingroup Matrices"},
        {"MatrixMulVector", 3, 3, "VectorF", "( TransformF transform, VectorF vector )", "",
         "@ingroup Matrices"},
        {"MatrixMulPoint", 3, 3, "Point3F", "( TransformF transform, Point3F point )", "",
         "@ingroup Matrices"},
        {"getBoxCenter", 2, 2, "Point3F", "( Box3F box )", "", "@ingroup Math"},
        {"setRandomSeed", 1, 2, "void", "( S32 seed )", "( -1 )", "@ingroup Random"},
        {"getRandomSeed", 0, 0, "S32", "()", "", "@ingroup Random"},
        {"getRandom", 1, 3, "F32", "(S32 a, S32 b)", "(S32_MAX, S32_MAX)", "@ingroup Random"},
        {"mSolveQuadratic", 4, 4, "const char*", "( F32 a, F32 b, F32 c )", "", "@ingroup Math"},
        {"mSolveCubic", 5, 5, "const char*", "( F32 a, F32 b, F32 c, F32 d )", "", "@ingroup Math"},
        {"mSolveQuartic", 6, 6, "const char*", "( F32 a, F32 b, F32 c, F32 d, F32 e )", "", "@ingroup Math"},
        {"mFloor", 2, 2, "S32", "( F32 v )", "", "@ingroup Math"},
        {"mRound", 2, 2, "S32", "( F32 v )", "", "@ingroup Math"},
        {"mCeil", 2, 2, "S32", "( F32 v )", "", "@ingroup Math"},
        {"mFloatLength", 3, 3, "const char*", "( F32 v, U32 precision )", "", "@ingroup Math"},
        {"mAbs", 2, 2, "F32", "( F32 v )", "", "@ingroup Math"},
        {"mFMod", 3, 3, "F32", "( F32 v, F32 d )", "", "@ingroup Math"},
        {"mSqrt", 2, 2, "F32", "( F32 v )", "", "@ingroup Math"},
        {"mPow", 3, 3, "F32", "( F32 v, F32 p )", "", "@ingroup Math"},
        {"mLog", 2, 2, "F32", "( F32 v )", "", "@ingroup Math"},
        {"mSin", 2, 2, "F32", "( F32 v )", "", "@ingroup Math"},
        {"mCos", 2, 2, "F32", "( F32 v )", "", "@ingroup Math"},
        {"mTan", 2, 2, "F32", "( F32 v )", "", "@ingroup Math"},
        {"mAsin", 2, 2, "F32", "( F32 v )", "", "@ingroup Math"},
        {"mAcos", 2, 2, "F32", "( F32 v )", "", "@ingroup Math"},
        {"mAtan", 3, 3, "F32", "( F32 rise, F32 run )", "", "@ingroup Math"},
        {"mRadToDeg", 2, 2, "F32", "( F32 radians )", "", "@ingroup Math"},
        {"mDegToRad", 2, 2, "F32", "( F32 degrees )", "", "@ingroup Math"},
        {"mClamp", 4, 4, "F32", "( F32 v, F32 min, F32 max )", "", "@ingroup Math"},
        {"mSaturate", 2, 2, "F32", "( F32 v )", "", "@ingroup Math"},
        {"getMax", 3, 3, "F32", "( F32 v1, F32 v2 )", "", "@ingroup Math"},
        {"getMin", 3, 3, "F32", "( F32 v1, F32 v2 )", "", "@ingroup Math"},
        {"mLerp", 4, 4, "F32", "( F32 v1, F32 v2, F32 time )", "", "@ingroup Math"},
        {"mPi", 0, 0, "F32", "()", "", "@ingroup Math"},
        {"m2Pi", 0, 0, "F32", "()", "", "@ingroup Math"},
        {"mIsPow2", 2, 2, "bool", "( S32 v )", "", "@ingroup Math"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The record is asserted rather than expected because its fields are read next. In this
        // loop a missing name ends the whole test, and the trace names the row.
        const ConsoleConstructor* record = findRecord(row.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mMinArgs, row.min);
        EXPECT_EQ(record->mMaxArgs, row.max);
        ASSERT_NE(record->mHeader, nullptr);
        EXPECT_STREQ(record->mHeader->mReturnType, row.result);
        EXPECT_STREQ(record->mHeader->mArguments, row.arguments);
        EXPECT_STREQ(record->mHeader->mDefaultArgs, row.defaults);
        const std::string usage = record->mUsage;
        if (row.group)
        {
            // The length is checked first because the subtraction below is unsigned. A usage text
            // shorter than the group would wrap to a huge offset and make substr throw.
            ASSERT_GE(usage.size(), std::strlen(row.group));
            EXPECT_EQ(usage.substr(usage.size() - std::strlen(row.group)), row.group);
        }
        else
            EXPECT_EQ(usage, "(Vector3F, float) rotate a vector in 2d");
    }
    // Result kinds follow the result types.
    EXPECT_NE(findRecord("getRandomSeed")->mIntCallback, nullptr);
    // A record's result kind shows in which callback pointer is set. The void kind matters here
    // because setRandomSeed has no value to return, while the rows above prove only the type name.
    EXPECT_NE(findRecord("setRandomSeed")->mVoidCallback, nullptr);
    EXPECT_NE(findRecord("VectorDot")->mFloatCallback, nullptr);
    EXPECT_NE(findRecord("mIsPow2")->mBoolCallback, nullptr);
    EXPECT_NE(findRecord("mFloor")->mIntCallback, nullptr);
    EXPECT_NE(findRecord("VectorRot")->mStringCallback, nullptr);
}

// Checks the vector functions that return text character by character, which also pins the number
// formatting, and then the ones that return a float.
TEST(MathScriptFunctions, VectorTexts)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> args;
        const char* expected;
    };
    // The cross product of (1, 1, 0) and (2, 0, 1) is (1*1 - 0*0, 0*2 - 1*1, 1*0 - 1*2), that is 1
    // -1 -2. The blend factor is not clamped: at 2 the x component is 1 + (2 - 1) * 2 = 3. A very
    // short vector such as 0.005 0 0 comes back from VectorNormalize unscaled, and so does the
    // zero vector, which avoids a division by zero. A product beyond the float range prints as
    // inf.
    const Case cases[] = {
        {"VectorAdd", {"1 0 0", "0 1 0"}, "1 1 0"},
        {"VectorSub", {"1 0 0", "0 1 0"}, "1 -1 0"},
        {"VectorScale", {"1 -2 0.5", "2"}, "2 -4 1"},
        {"VectorCross", {"1 1 0", "2 0 1"}, "1 -1 -2"},
        {"VectorNormalize", {"3 4 0"}, "0.6 0.8 0"},
        {"VectorNormalize", {"0.005 0 0"}, "0.005 0 0"},
        {"VectorNormalize", {"0 0 0"}, "0 0 0"},
        {"VectorLerp", {"1 1 0", "2 0 1", "0.25"}, "1.25 0.75 0.25"},
        {"VectorLerp", {"1 1 0", "2 0 1", "2"}, "3 -1 2"},
        {"VectorRot", {"1 2 3", "0"}, "1 2 3"},
        {"VectorOrthoBasis", {"0 0 1 0"}, "1 0 0 0 1 0 0 0 1"},
        {"getBoxCenter", {"0 0 0 2 4 6"}, "1 2 3"},
        // Components a text does not give are 0; nothing is read beyond it.
        {"VectorAdd", {"1", ""}, "1 0 0"},
        {"VectorAdd", {"x y z", "1 2 3"}, "1 2 3"},
        {"getBoxCenter", {"2 2"}, "1 1 0"},
        {"VectorScale", {"1e30 1 1", "1e30"}, "inf 1e+30 1e+30"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(c.name, c.args), c.expected);
    }
    EXPECT_EQ(number("VectorDot", {"1 1 0", "2 0 1"}), 2.0f);
    // The difference is (-1, 1, -1), so the squared length is 3. The root is not exact in binary,
    // hence the comparison within a few rounding steps.
    EXPECT_FLOAT_EQ(number("VectorDist", {"1 1 0", "2 0 1"}), std::sqrt(3.0f));
    EXPECT_EQ(number("VectorLen", {"3 4 0"}), 5.0f);
    EXPECT_FLOAT_EQ(number("VectorLen", {"0.005 0 0"}), 0.005f);
    // The angle is in radians and the turn is in the xy plane, so z stays 5. Here x turns towards
    // +y, the opposite sense to the quarter turn about z in the matrix functions. A tolerance is
    // needed because the cosine of the rounded angle is not exactly 0.
    expectNumbers(text("VectorRot", {"1 0 5", "1.5707964"}), {0, 1, 5}, 1e-6f);
}

// Rotation follows the math library's convention in every matrix function
// below (the same as MatrixF and the Euler matrices), rather than any other
// handedness a caller might expect from a script example.
TEST(MathScriptFunctions, MatrixTexts)
{
    // The angle goes in as degrees and comes out as radians: 90 becomes 1.5708 at six significant
    // digits. Transform texts passed to the other matrix functions therefore carry radians.
    EXPECT_EQ(text("MatrixCreate", {"1 2 3", "0 0 1 90"}), "1 2 3 0 0 1 1.5708");
    // Orientations turn as the Euler matrices do: a quarter turn about z
    // takes x to -y.
    expectNumbers(text("MatrixMulPoint", {"1 2 3 0 0 1 1.5708", "1 0 0"}), {1, 1, 3}, 1e-5f);
    // The same transform and input separate the two functions. A vector is a direction and ignores
    // the position, while a point is moved by it, so 1 2 3 becomes 6 7 8.
    EXPECT_EQ(text("MatrixMulVector", {"5 5 5 0 0 1 0", "1 2 3"}), "1 2 3");
    EXPECT_EQ(text("MatrixMulPoint", {"5 5 5 0 0 1 0", "1 2 3"}), "6 7 8");
    // Neither side rotates, so the positions add up to 1 2 0. The product's orientation is worked
    // out anew, and a zero rotation prints with axis 1 0 0 whatever axis the inputs named.
    EXPECT_EQ(text("MatrixMultiply", {"1 0 0 0 0 1 0", "0 2 0 0 0 1 0"}), "1 2 0 1 0 0 0");
    EXPECT_EQ(text("MatrixCreateFromEuler", {"0 0 0"}), "0 0 0 1 0 0 0");
    expectNumbers(text("MatrixCreateFromEuler", {"0 0 1.5707964"}), {0, 0, 0, 0, 0, 1, 1.5707964f}, 1e-5f);

    // The right transform applies first: rotate a quarter turn about z, then move.
    expectNumbers(text("MatrixMultiply", {"10 0 0 0 0 1 0", "0 0 0 0 0 1 1.5707964"}),
                  {10, 0, 0, 0, 0, 1, 1.5707964f}, 1e-5f);
    // A transform text with only a position keeps the identity orientation.
    EXPECT_EQ(text("MatrixMulPoint", {"1 1 1", "1 2 3"}), "2 3 4");
}

// Covers the seed through its three ways in, the script function, the C++ function and the
// exports, and then the ranges of the draws. The sections run in order and share one global seed.
TEST(MathScriptFunctions, RandomSeedAndDraws)
{
    Call("setRandomSeed", {"42"}).run();
    EXPECT_EQ(Call("getRandomSeed", {}).integer(), 42);
    const float first = Call("getRandom", {}).number();
    // Reading the seed does not advance it, but a draw does: it becomes 42 * 16807 = 705894. The
    // product fits in 31 bits, so it can be written here without any reduction.
    EXPECT_EQ(Call("getRandomSeed", {}).integer(), 42 * 16807);
    // The result is the new seed scaled by 2 to the power -31, here about 0.00033. The value
    // follows the advance, so it reflects 705894 and not 42.
    EXPECT_FLOAT_EQ(first, float(42 * 16807) * (1.0f / 2147483648.0f));

    // Setting the same seed again repeats the same first draw exactly, which is why plain equality
    // is used.
    Call("setRandomSeed", {"42"}).run();
    EXPECT_EQ(Call("getRandom", {}).number(), first);

    // The argument passes through its float reading.
    Call("setRandomSeed", {"16777217"}).run();
    // A float has 24 significant bits, so 16777217, which is 2 to the power 24 plus 1, rounds to
    // 16777216 before it becomes the seed.
    EXPECT_EQ(Call("getRandomSeed", {}).integer(), 16777216);
    EXPECT_EQ(getGlobalRandomSeed(), 16777216);

    // The exports refuse until the engine is up; the seed export takes its
    // integer whole, where a script's argument went through its float reading.
    {
        test::LogCapture log;
        fnsetRandomSeed(5);
        // A refused export answers 0 and logs an error. The 0 also shows that the 5 handed over
        // just before did not come back.
        EXPECT_EQ(fngetRandomSeed(), 0);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling setRandomSeed"));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling getRandomSeed"));
    }
    // The flag is global, so it is set just for the export calls below and cleared again right
    // after them.
    EngineAPI::setEngineInitialized(true);
    fnsetRandomSeed(16777217);
    EXPECT_EQ(fngetRandomSeed(), 16777217);
    fnsetRandomSeed(1234567);
    EXPECT_EQ(fngetRandomSeed(), 1234567);
    EngineAPI::setEngineInitialized(false);
    // The script function sees the seed set through the export, since both work on the one global
    // generator.
    EXPECT_EQ(Call("getRandomSeed", {}).integer(), 1234567);

    // Without an argument (or with -1) the seed comes from the clock.
    Call("setRandomSeed", {}).run();
    Call("setRandomSeed", {"-1"}).run();
    // -1 is the marker for an absent argument and must not be stored as a seed. The clock's value
    // cannot be predicted, so that is as much as can be checked.
    EXPECT_NE(getGlobalRandomSeed(), -1);

    struct Range
    {
        std::vector<const char*> args;
        float lo, hi;
    };
    // The ends may come in either order, and equal ends give that one value. A single argument is
    // the upper end of a range from 0, and one below 0 gives 0. Fractions are cut off, so 2.9
    // draws from 0 to 2.
    const Range ranges[] = {
        {{"5", "2"}, 2, 5}, {{"2", "5"}, 2, 5}, {{"3", "3"}, 3, 3},
        {{"-4"}, 0, 0},     {{"2.9"}, 0, 2},    {{"-7", "-5"}, -7, -5},
    };
    // A fixed seed makes the 200 draws per range repeatable, so the check that every value turns
    // up cannot fail by chance from run to run.
    Call("setRandomSeed", {"7"}).run();
    for (const Range& range : ranges)
    {
        std::set<float> seen;
        for (int i = 0; i < 200; ++i)
        {
            const float v = Call("getRandom", range.args).number();
            EXPECT_GE(v, range.lo);
            EXPECT_LE(v, range.hi);
            EXPECT_EQ(v, std::floor(v));
            seen.insert(v);
        }
        // The draws are whole numbers within the ends, so hi - lo + 1 distinct values means that
        // the whole range was hit, both ends included. For 2 to 5 that is 4.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(range.hi - range.lo + 1));
    }
    for (int i = 0; i < 100; ++i)
    {
        const float v = Call("getRandom", {}).number();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    // The widest range whose ends are not the absent marker.
    const float wide = Call("getRandom", {"-2147483648", "2147483646"}).number();
    // The width of this range, 4294967294, does not fit in a signed 32-bit integer, so the range
    // arithmetic has to be done in something wider.
    EXPECT_GE(wide, -2147483648.0f);
}

// Checks the functions that work on plain numbers, grouped by result kind because each kind is
// reached through a different callback.
TEST(MathScriptFunctions, ScalarResults)
{
    struct IntCase
    {
        const char* name;
        const char* arg;
        std::int32_t expected;
    };
    // Halves round upwards, so 2.5 gives 3 but -2.5 gives -2. Values outside the 32-bit range stop
    // at its nearest end and not-a-number gives 0. The text 1e39 is already beyond a float, yet
    // ends at the same maximum as 1e20.
    const IntCase ints[] = {
        {"mRound", "2.5", 3},           {"mRound", "-2.5", -2}, {"mFloor", "-0.5", -1},
        {"mCeil", "-0.5", 0},           {"mFloor", "7.9", 7},   {"mCeil", "1e20", INT32_MAX},
        {"mFloor", "-1e20", INT32_MIN}, {"mRound", "nan", 0},   {"mRound", "1e39", INT32_MAX},
    };
    for (const IntCase& c : ints)
    {
        SCOPED_TRACE(std::string(c.name) + "(" + c.arg + ")");
        EXPECT_EQ(Call(c.name, {c.arg}).integer(), c.expected);
    }

    struct FloatCase
    {
        const char* name;
        std::vector<const char*> args;
        float expected;
    };
    // With the limits reversed, mClamp of 0.5 between 1 and 0 answers the stated minimum, 1. mFMod
    // keeps the sign of the dividend: -7 less two times -3 is -1. mAtan takes rise before run, so
    // 1 and 0 give a quarter turn. mLerp does not clamp its factor: 2 + (4 - 2) * 2 = 6.
    const FloatCase floats[] = {
        {"mClamp", {"5", "0", "1"}, 1.0f},
        {"mClamp", {"0.5", "1", "0"}, 1.0f},
        {"mClamp", {"-5", "0", "1"}, 0.0f},
        {"mSaturate", {"-3"}, 0.0f},
        {"mSaturate", {"3"}, 1.0f},
        {"mSaturate", {"0.25"}, 0.25f},
        {"mSaturate", {"nan"}, 0.0f},
        {"mAbs", {"-2.5"}, 2.5f},
        {"mFMod", {"-7", "3"}, -1.0f},
        {"mSqrt", {"16"}, 4.0f},
        {"mPow", {"2", "10"}, 1024.0f},
        {"mLog", {"1"}, 0.0f},
        {"mSin", {"0"}, 0.0f},
        {"mCos", {"0"}, 1.0f},
        {"mTan", {"0"}, 0.0f},
        {"mAsin", {"1"}, std::asin(1.0f)},
        {"mAcos", {"-1"}, std::acos(-1.0f)},
        {"mAtan", {"1", "0"}, std::atan2(1.0f, 0.0f)},
        {"mRadToDeg", {"3.1415927"}, 180.0f},
        {"mDegToRad", {"180"}, 3.1415927f},
        {"mLerp", {"2", "4", "0.5"}, 3.0f},
        {"mLerp", {"2", "4", "2"}, 6.0f},
        {"mPi", {}, 3.1415927f},
        {"m2Pi", {}, 6.2831855f},
        {"getMax", {"1", "2"}, 2.0f},
        {"getMin", {"1", "2"}, 1.0f},
    };
    for (const FloatCase& c : floats)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(Call(c.name, c.args).number(), c.expected);
    }
    // On equal values getMax answers its second argument and getMin its first.
    EXPECT_TRUE(std::signbit(Call("getMax", {"0", "-0"}).number()));
    // An equality test cannot tell 0 from -0, so the sign bit shows which of the two arguments
    // came back.
    EXPECT_FALSE(std::signbit(Call("getMin", {"0", "-0"}).number()));

    struct BoolCase
    {
        const char* arg;
        bool expected;
    };
    // Zero is excluded although it has no second bit set. -2147483648 counts as a power because
    // its 32-bit pattern has a single bit set, while -4 has many.
    const BoolCase pow2[] = {{"0", false}, {"1", true},           {"1024", true},
                             {"6", false}, {"-2147483648", true}, {"-4", false}};
    for (const BoolCase& c : pow2)
    {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(Call("mIsPow2", {c.arg}).boolean(), c.expected);
    }

    EXPECT_EQ(text("mFloatLength", {"3.14159", "2"}), "3.14");
    EXPECT_EQ(text("mFloatLength", {"3.14159", "0"}), "3");
    // Precisions of 12 and -1 both end up at nine decimals. The digits past 3.14159 belong to the
    // nearest float and not to the text that was passed in.
    EXPECT_EQ(text("mFloatLength", {"3.14159", "12"}), "3.141590118");
    EXPECT_EQ(text("mFloatLength", {"3.14159", "-1"}), "3.141590118");
    // This is the longest kind of result: a sign, 39 digits, a point and nine decimals make 50
    // characters. Any buffer for it needs room for a terminator as well.
    EXPECT_EQ(text("mFloatLength", {"-3.4e38", "9"}).size(), 50u);
}

// A result text is the number of distinct real roots followed by one slot for each possible root,
// in ascending order, with 0 in unused slots. The count has to be read first, since a 0 in a slot
// may also be a real root.
TEST(MathScriptFunctions, PolynomialRoots)
{
    EXPECT_EQ(text("mSolveQuadratic", {"1", "-3", "2"}), "2 1 2");
    // (x + 1) squared has a double root at -1, which is counted once and leaves the second slot at
    // 0.
    EXPECT_EQ(text("mSolveQuadratic", {"1", "2", "1"}), "1 -1 0");
    // With a leading 0 the solver falls back to the lower degree: 2x - 4 = 0 gives the one root 2.
    // When the linear term is 0 too, as in the next case, there are no roots to report.
    EXPECT_EQ(text("mSolveQuadratic", {"0", "2", "-4"}), "1 2 0");
    EXPECT_EQ(text("mSolveQuadratic", {"0", "0", "5"}), "0 0 0");
    EXPECT_EQ(text("mSolveQuadratic", {"1", "0", "1"}), "0 0 0");
    expectNumbers(text("mSolveCubic", {"1", "-6", "11", "-6"}), {3, 1, 2, 3}, 1e-3f);
    expectNumbers(text("mSolveCubic", {"1", "0", "0", "-8"}), {1, 2, 0, 0}, 1e-4f);
    expectNumbers(text("mSolveCubic", {"0", "1", "-3", "2"}), {2, 1, 2, 0}, 1e-5f);
    // A double root and a single one.
    expectNumbers(text("mSolveCubic", {"1", "-4", "5", "-2"}), {2, 1, 2, 0}, 1e-2f);
    expectNumbers(text("mSolveQuartic", {"1", "0", "-5", "0", "4"}), {4, -2, -1, 1, 2}, 1e-3f);
    // This is the previous quartic multiplied by 2. The roots must not change, which checks that
    // the coefficients are divided by the leading one.
    expectNumbers(text("mSolveQuartic", {"2", "0", "-10", "0", "8"}), {4, -2, -1, 1, 2}, 1e-3f);
    // x^4 + x^2 + 1 is positive for each real x, so the count is 0. The zero tolerance demands
    // that unused slots hold exactly 0.
    expectNumbers(text("mSolveQuartic", {"1", "0", "1", "0", "1"}), {0, 0, 0, 0, 0}, 0.0f);
    // A root at 0 (r near zero): x^4 - 2x^3 - x^2 + 2x = x (x + 1)(x - 1)(x - 2).
    expectNumbers(text("mSolveQuartic", {"1", "-2", "-1", "2", "0"}), {4, -1, 0, 1, 2}, 1e-3f);
    // A leading 0 hands the work to the cubic, but the text keeps the quartic's four slots, so a 0
    // trails the three roots.
    expectNumbers(text("mSolveQuartic", {"0", "1", "-6", "11", "-6"}), {3, 1, 2, 3, 0}, 1e-3f);

    float roots[4];
    // The array starts uninitialized, so the count is asserted before its entries are read. The
    // polynomial is (x - 1)(x - 2)(x - 3)(x - 4), hence roots[i] is i + 1.
    ASSERT_EQ(solveQuartic(1, -10, 35, -50, 24, roots), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(roots[i], float(i + 1), 1e-2f);
}

// Runs the same functions from script source, which adds what direct callbacks leave out: parsing,
// conversion of arguments and results, and the interpreter's check of the argument count.
TEST(MathScriptFunctions, CalledFromScript)
{
    Con::initScriptEngine();
    // Runs a script and then reads the global $r as text. The variable persists between calls, so
    // a script that did not assign it would show the previous result.
    const auto eval = [](const char* script)
    {
        Con::evaluateText(script);
        return std::string(scriptEvalState().getGlobals().getVariableText(StringTable::get().insert("$r")));
    };
    EXPECT_EQ(eval("$r = VectorAdd(\"1 0 0\", \"0 1 0\");"), "1 1 0");
    EXPECT_EQ(eval("$r = VectorDot(\"1 1 0\", \"2 0 1\") + 1;"), "3");
    // The multiplication binds tighter than the @ join, so the second argument becomes "0 0 1 90".
    EXPECT_EQ(eval("$r = MatrixCreate(\"1 2 3\", \"0 0 1 \" @ 45 * 2);"), "1 2 3 0 0 1 1.5708");
    EXPECT_EQ(eval("$r = mSolveQuadratic(1, -3, 2);"), "2 1 2");
    EXPECT_EQ(eval("$r = mFloatLength(mPi(), 3);"), "3.142");
    EXPECT_EQ(eval("$r = mIsPow2(1024) && !mIsPow2(6);"), "1");
    EXPECT_EQ(eval("setRandomSeed(42); $r = getRandomSeed();"), "42");
    EXPECT_EQ(eval("$r = getRandom(3, 3);"), "3");

    {
        test::LogCapture log;
        // The interpreter refuses a wrong count before the body runs.
        EXPECT_EQ(eval("$r = VectorAdd(\"1 0 0\");"), "");
        // The lines must not be empty before the first one is read below. Before this call $r held
        // 3, so the empty result shows that a refused call still assigns an empty value.
        ASSERT_FALSE(log.lines().empty());
        EXPECT_NE(log.lines()[0].text.find("VectorAdd - wrong number of arguments"), std::string::npos)
            << log.lines()[0].text;
    }
    // Pairs with the start at the top of the test, so that the engine does not stay up for tests
    // that run later in the process.
    Con::shutdownScriptEngine();
}

// The natives that compute only numbers have a typed entry, which loops on
// registers call on their float values in place of the body: for every
// input it gives the very number (bit for bit, so also the text it prints
// as) the body gives for the same floats in cells, as the interpreter's
// number call reads it (an int or bool result as a double of it).
TEST(MathScriptFunctions, TypedEntriesGiveWhatTheirBodiesGive)
{
    const char* const marked[] = {"mFloor", "mRound", "mCeil",     "mAbs",      "mFMod",  "mSqrt",
                                  "mPow",   "mLog",   "mSin",      "mCos",      "mTan",   "mAsin",
                                  "mAcos",  "mAtan",  "mRadToDeg", "mDegToRad", "mClamp", "mSaturate",
                                  "getMax", "getMin", "mLerp",     "mPi",       "m2Pi",   "mIsPow2"};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Signed zeros, halves, whole numbers at the edges of float and of the
    // int readings, the smallest float, infinities and both NaNs.
    const float edges[] = {0.0f,           -0.0f,         1.0f,
                           -1.0f,          0.5f,          -0.5f,
                           2.5f,           -2.5f,         0.1f,
                           1e-45f,         3.1415927f,    16777216.0f,
                           2147483520.0f,  2147483648.0f, -2147483648.0f,
                           -2147483904.0f, 4294967296.0f, 1e20f,
                           -1e20f,         3.4e38f,       inf,
                           -inf,           nan,           -nan};
    // There are 24 values, so a function of three arguments such as mClamp is tried with 24 * 24 *
    // 24 = 13824 combinations.
    constexpr std::size_t kEdges = sizeof(edges) / sizeof(edges[0]);
    // Copies the double's bytes into an integer. Comparing doubles with == would accept 0 for -0,
    // a difference this test has to notice.
    const auto bits = [](double v)
    {
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    // The text a float cell holding the result prints as.
    const auto printed = [](double v)
    {
        ScriptValue cell;
        cell.setFloat(static_cast<float>(v));
        return std::string(cell.getText());
    };
    for (const char* name : marked)
    {
        SCOPED_TRACE(name);
        const ConsoleConstructor* record = findRecord(name);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->mHeader, nullptr);
        ASSERT_TRUE(record->mHeader->mNumbersOnly);
        const NumberEntry entry = record->mHeader->mNumberEntry;
        ASSERT_NE(entry, nullptr);
        // The recorded minimum includes the name, so one is taken off. mPi and m2Pi record 0, and
        // subtracting from that would wrap around to a huge unsigned count.
        const std::uint32_t count =
            record->mMinArgs > 0 ? static_cast<std::uint32_t>(record->mMinArgs) - 1 : 0;
        // The arrays below have room for three arguments plus the name, so a larger count must
        // stop the test here.
        ASSERT_LE(count, 3u);
        // Starting from 1 lets a function without arguments run exactly once.
        std::size_t combinations = 1;
        for (std::uint32_t i = 0; i < count; ++i)
            combinations *= kEdges;
        for (std::size_t combination = 0; combination < combinations; ++combination)
        {
            float arguments[3] = {};
            ScriptValue cells[4];
            cells[0].setText(name);
            std::vector<ScriptValueRef> argv{ScriptValueRef(&cells[0])};
            std::string shown;
            // Reads the combination as a number in base 24 whose digits pick the edge values,
            // lowest digit first. Combination 26 gives 26 % 24 = 2 for the first argument, 1.0,
            // then 26 / 24 = 1 for the second, -0.0, and 0 for a third, 0.0.
            for (std::size_t i = 0, rest = combination; i < count; ++i, rest /= kEdges)
            {
                arguments[i] = edges[rest % kEdges];
                // The cell gets the float itself and not a text of it, because a printed number
                // could lose digits and both sides must start from the same value.
                cells[i + 1].setFloat(arguments[i]);
                argv.emplace_back(&cells[i + 1]);
                shown += std::to_string(arguments[i]) + " ";
            }
            const std::int32_t argc = static_cast<std::int32_t>(argv.size());
            // A double holds each float and each 32-bit integer exactly, so widening the body's
            // result for the comparison loses nothing.
            double body = 0.0;
            if (record->mFloatCallback)
                body = record->mFloatCallback(nullptr, argc, argv.data());
            else if (record->mIntCallback)
                body = record->mIntCallback(nullptr, argc, argv.data());
            else
            {
                ASSERT_NE(record->mBoolCallback, nullptr);
                body = record->mBoolCallback(nullptr, argc, argv.data()) ? 1.0 : 0.0;
            }
            const double typed = entry(arguments, count);
            // Which operand's NaN a sum or product passes on is the compiler's
            // choice (it may swap the operands), so two NaNs match whatever
            // their signs; every other result matches to the bit.
            if (!std::isnan(typed) || !std::isnan(body))
            {
                EXPECT_EQ(bits(typed), bits(body)) << shown << typed << " " << body;
            }
            // Runs for pairs of NaNs too, which the bit comparison above leaves out, so they still
            // have to print alike.
            EXPECT_EQ(printed(typed), printed(body)) << shown;
        }
    }
}

TEST(MathScriptFunctions, AJournalRecordsTheSeedsAndItsReplayTakesThem)
{
    // The folder object has to outlive both the recording and the replay, since the journal file
    // lies inside it.
    test::MountedFolder folder("seedjournal");
    const std::string path = folder.path("seeds.jrn");
    Journal::undoDisableForTests();
    Journal::Record(path.c_str());
    ASSERT_TRUE(Journal::IsRecording());
    // Two seeds are recorded through different routes, the script function and the C++ function.
    // The replay below makes the same two calls in the same order, because it hands the recorded
    // values out in sequence.
    Call("setRandomSeed", {"77"}).run();
    setGlobalRandomSeed(78);
    Journal::Stop();

    Journal::Play(path.c_str());
    ASSERT_TRUE(Journal::IsPlaying());
    // During the replay the 5 asked for is replaced by the recorded 77, and in the same way the 6
    // below by 78.
    Call("setRandomSeed", {"5"}).run();
    EXPECT_EQ(Call("getRandomSeed", {}).integer(), 77);
    setGlobalRandomSeed(6);
    EXPECT_EQ(getGlobalRandomSeed(), 78);
    // Ends the replay, so that the seed set next is no longer taken from the file.
    Journal::Stop();

    // Without a journal the seed asked for is the one set.
    setGlobalRandomSeed(9);
    EXPECT_EQ(getGlobalRandomSeed(), 9);
}
