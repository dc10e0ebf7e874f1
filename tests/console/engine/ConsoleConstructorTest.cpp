/*
 * Checks the records that console function declarations add to one process-wide linked list. The
 * records at the top are built during static initialisation, one for each kind of declaration, and
 * the tests compare their fields with the arguments they were built from. Records with a variable
 * are reached directly, while those from the ConsoleFunction macro or from the engine are found by
 * name through getFirst and mNext. Callbacks are called straight through their pointers, so no
 * script engine has to be running.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "console/engine/consoleConstructor.h"

namespace
{
// The return type of a body decides which callback slot its record fills, so there is one body for
// each of text, int, float and bool. They ignore the object and the argument values, which lets
// the tests pass null for both.
const char* textBody(SimObject*, std::int32_t, ScriptValueRef*)
{
    return "text";
}
// Gives back argc, so that a test can see the count it passed arrive in the body.
std::int32_t intBody(SimObject*, std::int32_t argc, ScriptValueRef*)
{
    return argc;
}
float floatBody(SimObject*, std::int32_t, ScriptValueRef*)
{
    return 2.5f;
}
bool boolBody(SimObject*, std::int32_t, ScriptValueRef*)
{
    return true;
}

// Records keep the address of their header and the tests compare addresses, so every use has to
// name this one object and not an equal copy.
const ConsoleFunctionHeader kScaleHeader{"F32", "( F32 v, S32 times )", "( 2 )"};

// Made in this order during static initialisation, so the list holds them
// newest first.
ConsoleConstructor gTextRecord(nullptr, "testText", textBody, "()Returns text.", 1, 1);
ConsoleConstructor gIntRecord("TestClass", "testInt", intBody, "(int a)", 2, 3, true);
ConsoleConstructor gFloatRecord(nullptr, "testFloat", floatBody, "", 2, 3, false, &kScaleHeader);
ConsoleConstructor gBoolRecord(nullptr, "testBool", boolBody, "", 0, 0);
ConsoleConstructor gGroupRecord("TestClass", "Things", "Things the class does.");
ConsoleConstructor gCallbackRecord("TestClass", "onThing", "( int n )", &kScaleHeader);
ConsoleConstructor gUsageRecord("TestClass", "A class for tests.");
} // namespace

ConsoleFunction(testMacroVoid, void, 1, 2, "([x])Does nothing.") {}

// The macro supplies the parameter list, which is where the body gets argc from. There is no
// variable for the record it makes, so the test has to look it up by name.
ConsoleFunction(testMacroInt, std::int32_t, 2, 2, "(n)Counts.", false, &kScaleHeader)
{
    return argc + 40;
}

namespace
{
// Compares function names only and ignores the class, so a method of the same name would match
// too. With duplicates the newest record wins, as the walk starts there. Records without a
// function name are skipped before strcmp, which must not be given null.
const ConsoleConstructor* findRecord(const char* name)
{
    for (const ConsoleConstructor* record = ConsoleConstructor::getFirst(); record; record = record->mNext)
        if (record->mFuncName != nullptr && std::strcmp(record->mFuncName, name) == 0)
            return record;
    return nullptr;
}

// Counts steps from the newest record, which is at 0, and compares addresses rather than names.
// The answer is -1 for a record that is not linked in.
int positionOf(const ConsoleConstructor* wanted)
{
    int position = 0;
    for (const ConsoleConstructor* record = ConsoleConstructor::getFirst(); record; record = record->mNext)
    {
        if (record == wanted)
            return position;
        ++position;
    }
    return -1;
}

// Each comparison is a bool that adds as 0 or 1, so the sum is the number of filled slots.
int callbacksSet(const ConsoleConstructor& record)
{
    return (record.mStringCallback != nullptr) + (record.mIntCallback != nullptr) +
           (record.mFloatCallback != nullptr) + (record.mVoidCallback != nullptr) +
           (record.mBoolCallback != nullptr);
}
} // namespace

TEST(ConsoleConstructor, ListRunsNewestFirst)
{
    const ConsoleConstructor* records[] = {&gTextRecord,  &gIntRecord,      &gFloatRecord, &gBoolRecord,
                                           &gGroupRecord, &gCallbackRecord, &gUsageRecord};
    // Starts at 1 because each record is compared with the one made before it. Should the first
    // record be absent, its position of -1 fails the comparison at i = 1, since no position is
    // lower.
    for (std::size_t i = 1; i < std::size(records); ++i)
    {
        ASSERT_NE(positionOf(records[i]), -1);
        // Only relative order is checked, so records from the macros or from other source files
        // may lie in between.
        EXPECT_LT(positionOf(records[i]), positionOf(records[i - 1])) << i;
    }
}

TEST(ConsoleConstructor, NativeFunctionRecordsHoldOneCallbackOfTheirKind)
{
    struct Row
    {
        const ConsoleConstructor* record;
        const char* className;
        const char* usage;
        std::int32_t minArgs, maxArgs;
        bool toolOnly;
        const ConsoleFunctionHeader* header;
    };
    const Row rows[] = {
        {&gTextRecord, nullptr, "()Returns text.", 1, 1, false, nullptr},
        {&gIntRecord, "TestClass", "(int a)", 2, 3, true, nullptr},
        {&gFloatRecord, nullptr, "", 2, 3, false, &kScaleHeader},
        {&gBoolRecord, nullptr, "", 0, 0, false, nullptr},
    };
    for (const Row& row : rows)
    {
        const ConsoleConstructor& record = *row.record;
        SCOPED_TRACE(record.mFuncName);
        EXPECT_EQ(callbacksSet(record), 1);
        EXPECT_FALSE(record.mGroup);
        EXPECT_FALSE(record.mNamespaceUsage);
        EXPECT_FALSE(record.mScriptCallback);
        EXPECT_EQ(record.mClassName, row.className);
        EXPECT_STREQ(record.mUsage, row.usage);
        EXPECT_EQ(record.mMinArgs, row.minArgs);
        EXPECT_EQ(record.mMaxArgs, row.maxArgs);
        EXPECT_EQ(record.mToolOnly, row.toolOnly);
        EXPECT_EQ(record.mHeader, row.header);
    }
    EXPECT_STREQ(gTextRecord.mStringCallback(nullptr, 1, nullptr), "text");
    EXPECT_EQ(gIntRecord.mIntCallback(nullptr, 3, nullptr), 3);
    EXPECT_EQ(gFloatRecord.mFloatCallback(nullptr, 2, nullptr), 2.5f);
    EXPECT_TRUE(gBoolRecord.mBoolCallback(nullptr, 1, nullptr));
}

TEST(ConsoleConstructor, MarkerSlotAndUsageRecordsCarryTheirFlagsAndBounds)
{
    EXPECT_EQ(callbacksSet(gGroupRecord), 0);
    EXPECT_TRUE(gGroupRecord.mGroup);
    EXPECT_FALSE(gGroupRecord.mScriptCallback);
    EXPECT_FALSE(gGroupRecord.mNamespaceUsage);
    EXPECT_STREQ(gGroupRecord.mFuncName, "Things");
    EXPECT_STREQ(gGroupRecord.mUsage, "Things the class does.");
    // Both bounds are negative here, so they cannot be mistaken for argument counts. The pair also
    // differs by kind: -1 and -2 for a group marker, -2 and -3 for a script callback.
    EXPECT_EQ(gGroupRecord.mMinArgs, -1);
    EXPECT_EQ(gGroupRecord.mMaxArgs, -2);

    EXPECT_EQ(callbacksSet(gCallbackRecord), 0);
    EXPECT_TRUE(gCallbackRecord.mScriptCallback);
    // A callback record sets the usage flag as well. Code that sorts records by flag must
    // therefore look at mScriptCallback first, or it takes this one for a plain usage record.
    EXPECT_TRUE(gCallbackRecord.mNamespaceUsage);
    EXPECT_FALSE(gCallbackRecord.mGroup);
    EXPECT_STREQ(gCallbackRecord.mFuncName, "onThing");
    EXPECT_EQ(gCallbackRecord.mHeader, &kScaleHeader);
    EXPECT_EQ(gCallbackRecord.mMinArgs, -2);
    EXPECT_EQ(gCallbackRecord.mMaxArgs, -3);

    EXPECT_EQ(callbacksSet(gUsageRecord), 0);
    EXPECT_TRUE(gUsageRecord.mNamespaceUsage);
    EXPECT_FALSE(gUsageRecord.mGroup);
    EXPECT_FALSE(gUsageRecord.mScriptCallback);
    EXPECT_STREQ(gUsageRecord.mClassName, "TestClass");
    EXPECT_STREQ(gUsageRecord.mUsage, "A class for tests.");
}

TEST(ConsoleConstructor, OneLineDeclarationMakesAGlobalFunctionRecord)
{
    const ConsoleConstructor* voidRecord = findRecord("testMacroVoid");
    ASSERT_NE(voidRecord, nullptr);
    EXPECT_NE(voidRecord->mVoidCallback, nullptr);
    EXPECT_EQ(callbacksSet(*voidRecord), 1);
    EXPECT_EQ(voidRecord->mClassName, nullptr);
    EXPECT_EQ(voidRecord->mMinArgs, 1);
    EXPECT_EQ(voidRecord->mMaxArgs, 2);
    EXPECT_STREQ(voidRecord->mUsage, "([x])Does nothing.");
    EXPECT_EQ(voidRecord->mHeader, nullptr);

    const ConsoleConstructor* intRecord = findRecord("testMacroInt");
    ASSERT_NE(intRecord, nullptr);
    // Has to stop the test when it fails, because the next line calls through the pointer.
    ASSERT_NE(intRecord->mIntCallback, nullptr);
    EXPECT_EQ(intRecord->mIntCallback(nullptr, 2, nullptr), 42);
    EXPECT_EQ(intRecord->mHeader, &kScaleHeader);
}

TEST(ConsoleConstructor, ClsIsRegistered)
{
    const ConsoleConstructor* cls = findRecord("cls");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->mClassName, nullptr);
    EXPECT_NE(cls->mVoidCallback, nullptr);
    EXPECT_EQ(callbacksSet(*cls), 1);
    EXPECT_EQ(cls->mMinArgs, 0);
    EXPECT_EQ(cls->mMaxArgs, 0);
    EXPECT_STREQ(cls->mUsage, "()@brief Clears the console output.\n\n@ingroup Console");
    // The body returns nothing to compare; the call shows that it runs with neither an object nor
    // arguments.
    cls->mVoidCallback(nullptr, 1, nullptr);
}

TEST(ConsoleConstructor, TheScriptEnginesFunctionsCarryTheirArgumentCounts)
{
    // 0 and 0: no check at all; otherwise the counts include the name.
    const struct
    {
        const char* name;
        // With the name counted in, setClipboard's 2 and 2 mean exactly one argument, and
        // dbgSetParameters' 3 and 4 mean two or three.
        std::int32_t min;
        std::int32_t max;
    } cases[] = {
        {"cls", 0, 0},
        {"getPackageList", 0, 0},
        {"dumpNetStats", 0, 0},
        {"dbgIsConnected", 0, 0},
        {"dbgDisconnect", 0, 0},
        {"exportEngineAPIToXML", 0, 0},
        {"getClipboard", 0, 0},
        {"getUserPath", 0, 0},
        {"backtrace", 0, 0},
        {"loadClientPrefs", 1, 1},
        {"saveClientPrefs", 1, 1},
        {"loadUserBindings", 1, 1},
        {"getStockColorCount", 1, 1},
        {"dumpConsoleClasses", 1, 3},
        {"enumerateConsoleClasses", 1, 2},
        {"setClipboard", 2, 2},
        {"dbgSetParameters", 3, 4},
        {"telnetSetParameters", 4, 5},
    };
    for (const auto& c : cases)
    {
        const ConsoleConstructor* record = findRecord(c.name);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->mMinArgs, c.min) << c.name;
        EXPECT_EQ(record->mMaxArgs, c.max) << c.name;
    }
}
