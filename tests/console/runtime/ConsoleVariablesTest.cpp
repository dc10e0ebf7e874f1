/*
 * Exercises the Con:: functions that read and write console variables by name, including object
 * field paths, script locals, typed values and tab completion. A value usually goes in through one
 * setter and is read back as text, through a getter of another type, or from the C++ memory behind
 * it. Tests begin with initConsoleState, because globals, namespaces and class fields sit in
 * registries that the whole process shares. Variables are mostly left behind when a test ends, so
 * a new test needs names of its own. The notify counter is shared as well and must be zeroed
 * before it is used.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/decodedFunction.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/simObject.h"
#include "support/logCapture.h"

namespace
{
// The table ignores case, so spellings that differ only in case give the same interned string;
// SettingByInternedName relies on this when it compares two of them.
InternedString varIntern(const char* text)
{
    return StringTable::get().insert(text);
}

// A SimObject with one integer and one string field, so that a write to a path such as
// MyObject.count can be checked in the C++ member itself.
class VarThing : public SimObject
{
public:
    using Parent = SimObject;
    static ConcreteClassRep<VarThing> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    static void registerFields()
    {
        addTypedField("count", TypeS32, fieldOffset(&VarThing::mCount));
        addTypedField("label", TypeRealString, fieldOffset(&VarThing::mLabel));
        Parent::registerFields();
    }

    std::int32_t mCount = 0;
    String mLabel;
};
ConcreteClassRep<VarThing> VarThing::sClassRep("VarThing", "TypeVarThing", &SimObject::sClassRep);

// Does nothing: the commands that use it exist only so that tab completion can find their names.
const char* methodBody(SimObject*, std::int32_t, ScriptValueRef*)
{
    return "";
}

// The registry as the console's start-up finishes it; again after any test
// that shut the script engine down.
void initConsoleState()
{
    // The class's namespace marks a finished start-up. Every test can therefore call this
    // function, and the steps below run only when that namespace is not there.
    if (VarThing::sClassRep.getNamespace())
        return;
    ConsoleBaseType::initialize();
    Namespace::init();
    AbstractClassRep::initializeAll();
    // The instant group tests depend on this step: they expect $instantGroup and its usage text
    // without adding the variable themselves.
    Con::initInstantGroup();
}

int gNotifyCount = 0;
void countChange()
{
    ++gNotifyCount;
}
} // namespace

TEST(ConsoleVariables, NamesGetTheirDollarAndIgnoreCase)
{
    initConsoleState();
    Con::setVariableText("cvPlain", "5");
    // Set without a dollar, read with one and in capitals: both reach the entry named $cvPlain,
    // which keeps the spelling it was set with.
    EXPECT_STREQ(Con::getVariableText("$CVPLAIN"), "5");
    EXPECT_STREQ(Con::getVariableText("cvplain"), "5");
    ASSERT_NE(Con::findGlobalVariable("cvPlain"), nullptr);
    EXPECT_STREQ(Con::findGlobalVariable("cvPlain")->mName.c_str(), "$cvPlain");
    EXPECT_STREQ(Con::getVariableText("cvAbsent"), "");
    // Null text is stored as empty text. An absent variable also reads as empty, so only
    // findGlobalVariable can tell the two apart.
    Con::setVariableText("cvNull", nullptr);
    EXPECT_STREQ(Con::getVariableText("cvNull"), "");
    EXPECT_NE(Con::findOrAddGlobalVariable("cvMadeEmpty"), nullptr);
    EXPECT_STREQ(Con::getVariableText("$cvMadeEmpty"), "");

    EXPECT_STREQ(Con::prependDollar("$x"), "$x");
    EXPECT_STREQ(Con::prependDollar("x"), "$x");
    EXPECT_STREQ(Con::prependPercent("x"), "%x");
    EXPECT_STREQ(Con::prependPercent("%x"), "%x");
}

TEST(ConsoleVariables, TypedReadingsAndDefaults)
{
    initConsoleState();
    struct Case
    {
        const char* text;
        bool expected;
    };
    // Words count only when they spell true, in either case shown; other text goes by its number,
    // so "0.0" and "abc" are false and "2" is true.
    const Case bools[] = {{"TRUE", true}, {"true", true}, {"0.0", false}, {"abc", false}, {"2", true}};
    for (const Case& c : bools)
    {
        Con::setVariableText("cvBool", c.text);
        // The default passed is the opposite of the expected value, so a getter that wrongly fell
        // back to it would fail. For "0.0" the default is true and the answer must still be false.
        EXPECT_EQ(Con::getVariableBool("cvBool", !c.expected), c.expected) << c.text;
    }
    // A variable that exists but holds empty text gives the default, just as an absent one does.
    Con::setVariableText("cvBool", "");
    EXPECT_TRUE(Con::getVariableBool("cvBool", true));
    EXPECT_FALSE(Con::getVariableBool("cvBoolAbsent", false));
    EXPECT_TRUE(Con::getVariableBool("cvBoolAbsent", true));

    EXPECT_EQ(Con::getVariableInt("cvIntAbsent", 77), 77);
    Con::setVariableText("cvInt", "12abc");
    EXPECT_EQ(Con::getVariableInt("cvInt", 0), 12);
    Con::setVariableInt("cvInt", -3);
    EXPECT_EQ(Con::getVariableInt("cvInt", 0), -3);
    Con::setVariableFloat("cvFloat", 2.5f);
    EXPECT_FLOAT_EQ(Con::getVariableFloat("cvFloat", 0.0f), 2.5f);
    EXPECT_STREQ(Con::getVariableText("cvFloat"), "2.5");
    EXPECT_FLOAT_EQ(Con::getVariableFloat("cvFloatAbsent", 4.0f), 4.0f);
    Con::setVariableBool("cvBool", true);
    EXPECT_STREQ(Con::getVariableText("cvBool"), "1");
}

TEST(ConsoleVariables, ObjectFieldPaths)
{
    initConsoleState();
    VarThing thing;
    // Paths find the object by its name, so it must be registered and named before the first one
    // is used.
    ASSERT_TRUE(thing.addToSim());
    ASSERT_TRUE(thing.assignName("MyObject"));

    Con::setVariableInt("MyObject.count", 3);
    EXPECT_EQ(thing.mCount, 3);
    EXPECT_STREQ(Con::getVariableText("myobject.count"), "3");
    EXPECT_EQ(Con::getVariableInt("MyObject.count", 9), 3);
    Con::setVariableText("MyObject.label", "hello");
    EXPECT_EQ(thing.mLabel, String("hello"));
    // The value is converted to the field's type on the way in: 7.0 arrives in the integer field
    // as 7, and false below as 0.
    Con::setVariableFloat("MyObject.count", 7.0f);
    EXPECT_EQ(thing.mCount, 7);
    Con::setVariableBool("MyObject.count", false);
    EXPECT_FALSE(Con::getVariableBool("MyObject.count", true));
    // An empty field text reads as the default.
    Con::setVariableText("MyObject.label", "");
    EXPECT_EQ(Con::getVariableInt("MyObject.label", 5), 5);

    SimObject* object = nullptr;
    InternedString field;
    EXPECT_TRUE(Con::resolveObjectFieldPath("MyObject.count", object, field));
    EXPECT_EQ(object, &thing);
    EXPECT_EQ(field, varIntern("count"));
    // Three forms are no field path: nothing after the dot, a leading dollar, and no dot at all.
    EXPECT_FALSE(Con::resolveObjectFieldPath("MyObject.", object, field));
    EXPECT_FALSE(Con::resolveObjectFieldPath("$MyObject.count", object, field));
    EXPECT_FALSE(Con::resolveObjectFieldPath("MyObject", object, field));
    // Null means the text is no path, while empty text means it has the form of a path but its
    // object or field was not found.
    EXPECT_EQ(Con::getObjectFieldPathText("NoDotHere"), nullptr);
    EXPECT_STREQ(Con::getObjectFieldPathText("NoSuchObject.count"), "");
    EXPECT_STREQ(Con::getObjectFieldPathText("MyObject.missingField"), "");

    // Without such an object the path is an ordinary global name.
    Con::setVariableInt("NoSuchObject.count", 4);
    ASSERT_NE(Con::findGlobalVariable("$NoSuchObject.count"), nullptr);
    EXPECT_STREQ(Con::findGlobalVariable("$NoSuchObject.count")->mValue.getText(), "4");
}

TEST(ConsoleVariables, ConstantsRefuseAssignment)
{
    initConsoleState();
    test::LogCapture log;
    // Static because the constant is registered by address and is still registered when the test
    // returns.
    static const std::int32_t answer = 42;
    ASSERT_NE(Con::addConstant("$cvConstant", &answer, "The answer."), nullptr);
    Con::setVariableText("cvConstant", "7");
    Con::setVariableInt("cvConstant", 8);
    Con::setVariableFloat("cvConstant", 9.0f);
    EXPECT_EQ(answer, 42);
    EXPECT_STREQ(Con::getVariableText("cvConstant"), "42");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Cannot assign value to constant '$cvConstant'."));
    // Exactly one line for each of the three refused setters, and nothing else logged.
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST(ConsoleVariables, SettingByInternedName)
{
    initConsoleState();
    test::LogCapture log;
    gNotifyCount = 0;
    Con::setVariableInt(Con::internedGlobal<"$cvInterned::Value">(), 11);
    EXPECT_EQ(Con::internedGlobal<"$cvInterned::Value">(), varIntern("$CVINTERNED::value"));
    EXPECT_EQ(Con::getVariableInt("$cvinterned::value", 0), 11);
    // Added after 11 was written, so only the write of -12 is counted.
    Con::addVariableNotify("$cvInterned::Value", VariableNotify(countChange));
    Con::setVariableInt(Con::internedGlobal<"$cvInterned::Value">(), -12);
    EXPECT_STREQ(Con::getVariableText("$cvInterned::Value"), "-12");
    EXPECT_EQ(gNotifyCount, 1);
    Con::removeVariableNotify("$cvInterned::Value", VariableNotify(countChange));

    static const std::int32_t fixed = 5;
    ASSERT_NE(Con::addConstant("$cvInternedConstant", &fixed), nullptr);
    Con::setVariableInt(Con::internedGlobal<"$cvInternedConstant">(), 6);
    EXPECT_EQ(fixed, 5);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "Cannot assign value to constant '$cvInternedConstant'."));
    // A null name must be tolerated; no expectation follows because returning normally is the
    // whole check.
    Con::setVariableInt(InternedString(), 1);
}

TEST(ConsoleVariables, BoundVariablesAndRemoval)
{
    initConsoleState();
    static float bound = 1.0f;
    ASSERT_NE(Con::addVariable("$cvBound", TypeF32, &bound, "A bound float."), nullptr);
    Con::setVariableText("cvBound", "3.25");
    EXPECT_FLOAT_EQ(bound, 3.25f);
    // Changed from C++ without telling the console: the next read must come from the bound memory,
    // not from text kept since the last set.
    bound = 0.5f;
    EXPECT_STREQ(Con::getVariableText("$cvBound"), "0.5");
    Con::setVariableInt("cvBound", 6);
    EXPECT_FLOAT_EQ(bound, 6.0f);

    Con::setVariableText("cvRemoved", "x");
    EXPECT_TRUE(Con::removeVariable("cvRemoved"));
    EXPECT_EQ(Con::findGlobalVariable("cvRemoved"), nullptr);
    EXPECT_FALSE(Con::removeVariable("cvRemoved"));
    EXPECT_FALSE(Con::removeVariable("cvNeverEverUsedName"));
    // Trying to remove an unknown name must not intern it. This holds only while nothing else in
    // the process uses that name.
    EXPECT_TRUE(StringTable::get().lookup("$cvNeverEverUsedName").isNull());
}

TEST(ConsoleVariables, ChangeSignals)
{
    initConsoleState();
    gNotifyCount = 0;
    // A name without a variable is accepted here; it is never set, so it adds nothing to the
    // count.
    Con::addVariableNotify("$cvWatchedMissing", VariableNotify(countChange));
    Con::setVariableText("cvWatched", "1");
    Con::addVariableNotify("$cvWatched", VariableNotify(countChange));
    // The first write came before the callback was added. From here there is one write through
    // each of the four setters, which makes the count 4.
    Con::setVariableText("cvWatched", "2");
    Con::setVariableInt("cvWatched", 3);
    Con::setVariableFloat("cvWatched", 4.0f);
    Con::setVariableBool("cvWatched", true);
    EXPECT_EQ(gNotifyCount, 4);
    // A newly built VariableNotify removes the earlier one, so callbacks are matched by the
    // function they hold, not by instance.
    Con::removeVariableNotify("$cvWatched", VariableNotify(countChange));
    Con::setVariableText("cvWatched", "5");
    EXPECT_EQ(gNotifyCount, 4);
    Con::removeVariableNotify("$cvNothingHere", VariableNotify(countChange));
}

TEST(ConsoleVariables, LocalsOfTheRunningFunction)
{
    initConsoleState();
    test::LogCapture log;
    // Outside any function there are no locals.
    Con::setLocalVariable("lonely", "1");
    EXPECT_STREQ(Con::getLocalVariable("lonely"), "");

    // Locals belong to the top frame, so this push must be matched by the popFrame below or later
    // tests would run inside someFunction.
    scriptEvalState().pushFrame(varIntern("someFunction"), nullptr);
    Con::setLocalVariable("a", "10");
    EXPECT_STREQ(Con::getLocalVariable("%A"), "10");
    // The local %a does not show up as the global $a.
    EXPECT_STREQ(Con::getVariableText("a"), "");
    const bool warn = gWarnUndefinedScriptVariables;
    // The flag is global, so its old value is put back afterwards; noteCallWatchers follows both
    // changes and should stay paired with them.
    gWarnUndefinedScriptVariables = true;
    DecodedFunctions::noteCallWatchers();
    EXPECT_STREQ(Con::getLocalVariable("undefinedLocal"), "");
    gWarnUndefinedScriptVariables = warn;
    DecodedFunctions::noteCallWatchers();
    scriptEvalState().popFrame();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, " *** Accessed undefined variable '%undefinedLocal'"));
}

TEST(ConsoleVariables, TypedValuesByElement)
{
    initConsoleState();
    std::int32_t values[4] = {};
    const char* seven[] = {"7"};
    // The 2 is an element index, not a byte offset, and the 1 is the number of texts in the array.
    Con::setTypedValue(TypeS32, values, 2, 1, seven);
    EXPECT_EQ(values[2], 7);
    EXPECT_STREQ(Con::getTypedValueText(TypeS32, values, 2), "7");
    EXPECT_STREQ(Con::getTypedValueText(TypeS32, values, 0), "0");

    test::LogCapture log;
    Con::setTypedValue(-1, values, 0, 1, seven);
    // One type id below the valid range and one above it; both must leave the values untouched.
    Con::setTypedValue(ConsoleBaseType::getTypeCount() + 5, values, 0, 1, seven);
    EXPECT_STREQ(Con::getTypedValueText(-1, values, 0), "");
    EXPECT_EQ(values[0], 0);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Con::setTypedValue - unknown console type -1"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Con::getTypedValueText - unknown console type -1"));
}

TEST(ConsoleVariables, FormattedTypedText)
{
    initConsoleState();
    // The text is read as the type and written back, so "1.50" becomes "1.5" and "12abc" becomes
    // "12".
    EXPECT_STREQ(Con::getFormattedTypedText(TypeF32, "1.50"), "1.5");
    EXPECT_STREQ(Con::getFormattedTypedText(TypeS32, "12abc"), "12");
    Con::setVariableText("cvFormatted", "3.0");
    // Text that starts with a dollar names a variable, whose text comes back as stored: "3.0" is
    // not shortened to "3".
    EXPECT_STREQ(Con::getFormattedTypedText(TypeF32, "$cvFormatted"), "3.0");
    test::LogCapture log;
    EXPECT_STREQ(Con::getFormattedTypedText(-1, "raw"), "raw");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Con::getFormattedTypedText - unknown console type -1"));
}

TEST(ConsoleVariables, StripColorChars)
{
    // The literal is broken before "end" because a hex escape takes every hex digit after it, and
    // the e would become part of \x12.
    char line[] = "\x01"
                  "red\x07\x08\t\n\x0b\x0c\r\x0e\x11\x12"
                  "end";
    Con::stripColorChars(line);
    // The line is edited in place. Codes 1, 7, 11, 12, 14 and 17 are gone, while backspace, tab,
    // newline, carriage return and 18 stay.
    EXPECT_STREQ(line, "red\x08\t\n\r\x12"
                       "end");
}

TEST(ConsoleVariables, TheInstantGroupIsDocumented)
{
    initConsoleState();
    const VariableEntry* entry = Con::findGlobalVariable("$instantGroup");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->getUsage(),
                 "The group that objects will be added to when they are created.\n@ingroup Console\n");
}

TEST(ConsoleVariables, InstantGroupStack)
{
    initConsoleState();
    // A pop with nothing pushed is allowed and leaves the group empty.
    Con::popInstantGroup();
    EXPECT_STREQ(Con::getVariableText("$instantGroup"), "");
    Con::setVariableText("$instantGroup", "Outer");
    // Each push saves the current value, here Outer, before setting the new one; a push without an
    // argument sets empty text. The pops then bring back Inner and Outer, and the last one finds
    // nothing saved and clears the variable.
    Con::pushInstantGroup(String("Inner"));
    EXPECT_STREQ(Con::getVariableText("$instantGroup"), "Inner");
    Con::pushInstantGroup();
    EXPECT_STREQ(Con::getVariableText("$instantGroup"), "");
    Con::popInstantGroup();
    EXPECT_STREQ(Con::getVariableText("$instantGroup"), "Inner");
    Con::popInstantGroup();
    EXPECT_STREQ(Con::getVariableText("$instantGroup"), "Outer");
    Con::popInstantGroup();
    EXPECT_STREQ(Con::getVariableText("$instantGroup"), "");
}

TEST(ConsoleVariables, TabCompletion)
{
    // Only this test's own methods: no native method is registered.
    Con::shutdownScriptEngine();
    initConsoleState();
    Con::setVariableText("$pref::Video::width", "800");
    Con::setVariableText("$pref::Video::height", "600");
    Con::setVariableText("$other", "1");

    // Completion writes into this buffer, which therefore has room to spare. Only the word after
    // the parenthesis is completed and "echo(" is kept.
    char line[64] = "echo($pref::Vid";
    std::uint32_t cursor =
        Con::tabComplete(line, static_cast<std::uint32_t>(std::strlen(line)), sizeof(line), true);
    // Candidates come in name order, not in the order they were set: height precedes width.
    EXPECT_STREQ(line, "echo($pref::Video::height");
    EXPECT_EQ(cursor, std::strlen(line));
    // Passing back the returned cursor with the completed line moves on to the next candidate;
    // false as the last argument steps back.
    cursor = Con::tabComplete(line, cursor, sizeof(line), true);
    EXPECT_STREQ(line, "echo($pref::Video::width");
    cursor = Con::tabComplete(line, cursor, sizeof(line), false);
    EXPECT_STREQ(line, "echo($pref::Video::height");

    Namespace* ns = VarThing::sClassRep.getNamespace();
    ASSERT_NE(ns, nullptr);
    // The commands go on the class's namespace, and completion reaches them through the object
    // called obj.
    ns->addCommand(varIntern("getCount"), methodBody, "", 0, 0);
    ns->addCommand(varIntern("getLabel"), methodBody, "", 0, 0);
    VarThing thing;
    ASSERT_TRUE(thing.addToSim());
    ASSERT_TRUE(thing.assignName("obj"));
    char method[64] = "obj.get";
    cursor = Con::tabComplete(method, 7, sizeof(method), true);
    EXPECT_STREQ(method, "obj.getCount");
    cursor = Con::tabComplete(method, cursor, sizeof(method), true);
    EXPECT_STREQ(method, "obj.getLabel");

    Namespace::global()->addCommand(varIntern("cvGlobalFunction"), methodBody, "", 0, 0);
    char global[64] = "cvGlob";
    cursor = Con::tabComplete(global, 6, sizeof(global), true);
    EXPECT_STREQ(global, "cvGlobalFunction");

    // Unknown objects, empty lines and cut results.
    char unknown[64] = "nobody.get";
    // With no such object the line stays as it is and the cursor comes back unchanged, at 10.
    EXPECT_EQ(Con::tabComplete(unknown, 10, sizeof(unknown), true), 10u);
    EXPECT_STREQ(unknown, "nobody.get");
    char empty[4] = "";
    EXPECT_EQ(Con::tabComplete(empty, 0, sizeof(empty), true), 0u);
    char small[32] = "cvGlob";
    // The limit given is 10 although the array holds 32, so the result is cut to nine characters
    // and the terminator.
    cursor = Con::tabComplete(small, 6, 10, true);
    EXPECT_STREQ(small, "cvGlobalF");
    EXPECT_EQ(cursor, 9u);
}
