/*
 * Exercises the script methods of SimObject by calling them with text arguments, as script would,
 * and by calling the exported engine functions directly. The fixture registers one named object
 * per test and deletes it afterwards, unless the test has handed it over and cleared the pointer.
 * Log captures are opened just before the call under test, so that they hold only its messages.
 * Later tests cover the edges: objects never registered, exports called before the engine is
 * initialized, and ids too large for a float.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleNamespace.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "console/simTestSupport.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
class SimObjectScript : public ::testing::Test
{
protected:
    void SetUp() override { mObject = test::newRegisteredObject("ScriptedObject"); }
    // A null mObject means the test has already disposed of the object. This runs before the
    // fixture's members are destroyed, so the kernel is still there for the deletion.
    void TearDown() override
    {
        if (mObject)
            mObject->deleteObject();
    }
    // The first text is the method name and the rest are its arguments; the result comes back as
    // text.
    std::string call(std::vector<std::string> texts) { return test::callMethod(mObject, std::move(texts)); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    SimObject* mObject = nullptr;
};

// Counts the onSelected notifications, so a test can tell a real change of selection from a
// repeated request.
class CountingObject : public SimObject
{
public:
    void onSelected() override { ++selections; }
    int selections = 0;
};
} // namespace

TEST_F(SimObjectScript, ArgumentCountsAsRegistered)
{
    struct Case
    {
        const char* name;
        std::int32_t min;
        std::int32_t max;
    };
    // The counts include the method name and the object, so getId, which takes no arguments, is
    // registered as 2, 2. A maximum of 0 sets no upper limit: call and schedule pass on however
    // many arguments they are given.
    const Case cases[] = {
        {"getId", 2, 2},
        {"isMethod", 3, 3},
        {"setIsSelected", 2, 3},
        {"setHidden", 2, 3},
        {"dump", 2, 3},
        {"getFieldValue", 3, 4},
        {"setFieldValue", 4, 5},
        {"setFieldType", 4, 4},
        {"save", 3, 5},
        {"call", 3, 0},
        {"schedule", 4, 0},
        {"delete", 2, 2},
        {"getDynamicField", 3, 3},
    };
    Namespace* ns = Namespace::find(StringTable::get().insert("SimObject"));
    ASSERT_NE(ns, nullptr);
    for (const Case& c : cases)
    {
        // Looked up in the class namespace, without an object. A missing entry ends the test,
        // because the checks below read through the pointer.
        NamespaceEntry* entry = ns->findEntry(StringTable::get().insert(c.name));
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->mMinArgs, c.min) << c.name;
        EXPECT_EQ(entry->mMaxArgs, c.max) << c.name;
    }
}

TEST_F(SimObjectScript, NamesIdsAndGroups)
{
    EXPECT_EQ(call({"getName"}), "ScriptedObject");
    EXPECT_EQ(call({"getId"}), mObject->getIdString());
    EXPECT_EQ(call({"getClassName"}), "SimObject");
    EXPECT_EQ(call({"getGroup"}), "");
    call({"setInternalName", "inside"});
    EXPECT_EQ(call({"getInternalName"}), "inside");
    call({"setName", "Renamed"});
    EXPECT_EQ(Sim::lookupObject("Renamed"), mObject);

    auto* group = new SimGroup;
    ASSERT_TRUE(group->addToSim());
    group->addObject(mObject);
    EXPECT_EQ(call({"getGroup"}), group->getIdString());
    EXPECT_EQ(call({"isChildOfGroup", group->getIdString()}), "1");
    // A group name that cannot be found answers "0", the same as a group the object is not in.
    EXPECT_EQ(call({"isChildOfGroup", "NoSuchGroup"}), "0");
    // Deleting the group also deletes its members, so the pointer is cleared first to keep
    // TearDown from deleting the object again.
    mObject = nullptr;
    group->deleteObject();
}

TEST_F(SimObjectScript, FieldValuesWithIndexSuffixes)
{
    // An index may be given as a suffix or as a separate argument: "points[2]" is stored as
    // points2, and "points" with "5" as points5.
    call({"setFieldValue", "points[2]", "two"});
    call({"setFieldValue", "points", "five", "5"});
    EXPECT_EQ(call({"getFieldValue", "points[2]"}), "two");
    // With both forms present the separate argument wins: "points[2]" with "5" reads points5, not
    // points2.
    EXPECT_EQ(call({"getFieldValue", "points[2]", "5"}), "five");
    EXPECT_EQ(call({"getFieldValue", "points", "2"}), "two");
    EXPECT_EQ(call({"isField", "points2"}), "1");
    // Only points2 and points5 were created, and reading added none.
    EXPECT_EQ(call({"getDynamicFieldCount"}), "2");
    // The same method also reads a static field.
    EXPECT_EQ(call({"getFieldValue", "canSave"}), "1");
}

TEST_F(SimObjectScript, DynamicFieldPositionOutOfRangeWarns)
{
    call({"setFieldValue", "only", "value"});
    // Name and value come back in one text, separated by a tab.
    EXPECT_EQ(call({"getDynamicField", "0"}), "only\tvalue");
    test::LogCapture log;
    // With a single dynamic field, position 0 is the last valid one and 1 is the first out of
    // range.
    EXPECT_EQ(call({"getDynamicField", "1"}), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Invalid dynamic field index passed to SimObject::getDynamicField!"));
}

TEST_F(SimObjectScript, StaticFieldsByPosition)
{
    const std::int32_t count = std::stoi(call({"getFieldCount"}));
    EXPECT_GT(count, 0);
    bool sawCanSave = false;
    // Once the name has been found, the short circuit skips the remaining lookups.
    for (std::int32_t i = 0; i < count; ++i)
        sawCanSave = sawCanSave || call({"getField", std::to_string(i)}) == "canSave";
    EXPECT_TRUE(sawCanSave);
    // Valid positions run from 0 to count - 1, so count itself must give an empty answer.
    EXPECT_EQ(call({"getField", std::to_string(count)}), "");
}

TEST_F(SimObjectScript, SetIsSelectedDefaultsToTrueAndCallsOnSelectedOnce)
{
    auto* object = new CountingObject;
    ASSERT_TRUE(object->addToSim());
    test::callMethod(object, {"setIsSelected"});
    // The object is already selected, so this second call must not notify again; the counter stays
    // at 1.
    test::callMethod(object, {"setIsSelected"});
    EXPECT_TRUE(object->isSelected());
    EXPECT_EQ(object->selections, 1);
    test::callMethod(object, {"setIsSelected", "false"});
    EXPECT_EQ(test::callMethod(object, {"isSelected"}), "0");
    object->deleteObject();
}

TEST_F(SimObjectScript, CallAndSchedule)
{
    // The first argument of call names the method to run, and any others are passed on to it.
    EXPECT_EQ(call({"call", "getId"}), mObject->getIdString());
    EXPECT_EQ(call({"call", "getFieldValue", "canSave"}), "1");

    // The delay loses its fraction: 10.9 becomes 10, which is what the time left shows. The
    // returned id is nonzero when the event was queued.
    const std::string id = call({"schedule", "10.9", "setFieldValue", "late", "yes"});
    ASSERT_NE(id, "0");
    const auto eventId = static_cast<std::uint32_t>(std::stoul(id));
    EXPECT_EQ(Sim::getEventTimeLeft(eventId), 10);
    // Advancing by exactly the remaining time is enough to run the event.
    Sim::advanceTime(10);
    EXPECT_EQ(call({"getFieldValue", "late"}), "yes");
}

TEST_F(SimObjectScript, DumpPrintsClassFieldsAndMethods)
{
    // A value with quotes in it gives the dynamic fields section something to print that needs
    // care.
    call({"setFieldValue", "note", "say \"hi\""});
    test::LogCapture log;
    call({"dump"});
    EXPECT_TRUE(log.contains("Class: SimObject"));
    EXPECT_TRUE(log.contains("Static Fields:"));
    EXPECT_TRUE(log.contains("Dynamic Fields:"));
    EXPECT_TRUE(log.contains("Methods:"));
    bool sawGetId = false;
    // Looks for a line that begins with the return type and method name in their columns; position
    // 0 rules out a match further along.
    for (const test::LoggedLine& line : log.lines())
        sawGetId = sawGetId || line.text.rfind("  int     getId", 0) == 0;
    EXPECT_TRUE(sawGetId);
}

TEST_F(SimObjectScript, DumpOfAnUnregisteredObjectStillListsItsSections)
{
    // Never registered, so without a namespace: the methods section is empty.
    // Only the engine interface reaches such an object.
    SimObject loose;
    ASSERT_EQ(loose.getNamespace(), nullptr);
    const test::MethodExport<void(SimObject*, bool)> dump("fnSimObject_dump");
    ASSERT_TRUE(dump);
    // Exported functions do nothing until the engine is marked as initialized, so this has to be
    // in place before dump is called.
    const test::EngineInitialized initialized(true);
    test::LogCapture log;
    dump(&loose, false);
    std::vector<std::string> sections;
    for (const test::LoggedLine& line : log.lines())
        if (!line.text.empty() && line.text.back() == ':')
            sections.push_back(line.text);
    const std::vector<std::string> expected = {"Static Fields:", "Dynamic Fields:", "Methods:"};
    // Comparing whole vectors checks the order of the headings too, and that no other line ends in
    // a colon.
    EXPECT_EQ(sections, expected);
}

TEST_F(SimObjectScript, ExportsRefuseBeforeStartUpWithoutTouchingTheObject)
{
    // Each export is looked up by its symbol name and called with the signature given here, so the
    // two must agree.
    const test::MethodExport<std::int32_t(SimObject*)> getId("fnSimObject_getId");
    const test::MethodExport<const char16_t*(SimObject*)> getName("fnSimObject_getName");
    const test::MethodExport<void(SimObject*, const char16_t*)> setName("fnSimObject_setName");
    ASSERT_TRUE(getId);
    ASSERT_TRUE(getName);
    ASSERT_TRUE(setName);
    {
        test::LogCapture log;
        EXPECT_EQ(getId(mObject), 0);
        // The refused call still returns a readable empty string rather than null, so callers can
        // look at the first character.
        EXPECT_EQ(getName(mObject)[0], u'\0');
        setName(mObject, u"OtherScriptedObject");
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling SimObject::getId"));
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling SimObject::setName"));
        // The refused setName has left the name as it was.
        EXPECT_STREQ(mObject->getName().c_str(), "ScriptedObject");
    }
    EngineAPI::setEngineInitialized(true);
    EXPECT_EQ(getId(mObject), static_cast<std::int32_t>(mObject->getId()));
    setName(mObject, u"OtherScriptedObject");
    EXPECT_STREQ(mObject->getName().c_str(), "OtherScriptedObject");
    // The flag is shared by the whole process, so it is switched back for the tests that follow.
    EngineAPI::setEngineInitialized(false);
}

TEST_F(SimObjectScript, ThisNamesTheObjectForEveryId)
{
    // The method is found through each object's own name's namespace.
    Con::evaluateText("function RootGroup::sosWhoAmI(%this) { return %this.getName(); }"
                      "function SosFarObject::sosWhoAmI(%this) { return %this.getName(); }"
                      "function ScriptedObject::sosWhoAmI(%this) { return %this.getName(); }");
    // Registered under the id 16777217, which a float would turn into 16777216. The name is
    // assigned first, so that it is there when registration links the namespace.
    auto* far = new SimObject;
    far->assignName("SosFarObject");
    // One past what a float holds exactly: it would read back as its neighbour.
    ASSERT_TRUE(far->addToSim(SimObjectId{(1u << 24) + 1}));

    struct Case
    {
        SimObject* object;
        const char* name;
    };
    const Case cases[] = {
        {Sim::getRootGroup(), "RootGroup"},
        {far, "SosFarObject"},
        {mObject, "ScriptedObject"},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        EXPECT_EQ(test::callMethod(c.object, {"sosWhoAmI"}), c.name) << c.name;
        // An empty log shows that the object was found without any warning on the way.
        EXPECT_TRUE(log.lines().empty()) << c.name;
    }
    far->deleteObject();
}

TEST_F(SimObjectScript, ACallOnAnObjectWithoutNamespaceWarnsAndAnswersNothing)
{
    // Never registered, so no namespace was linked to it.
    SimObject loose;
    ASSERT_EQ(loose.getNamespace(), nullptr);
    // Even an unregistered object has an id to report, so the message is built from the object
    // itself.
    const String expected = String::format("Con::execute - %d has no namespace: sosNowhere",
                                           static_cast<std::int32_t>(loose.getId()));
    // The flag must make no difference here: both settings warn once and return a null value.
    for (const bool thisCallOnly : {true, false})
    {
        test::LogCapture log;
        ScriptValue cells[2];
        // The first cell holds the method name, and the second takes the place of the object
        // argument, which makes the count of 2 passed below.
        cells[0].setText("sosNowhere");
        cells[1].setText("0");
        ScriptValueRef refs[2] = {ScriptValueRef(&cells[0]), ScriptValueRef(&cells[1])};
        const ScriptValueRef result = Con::execute(&loose, 2, refs, thisCallOnly);
        EXPECT_TRUE(result.isNull()) << thisCallOnly;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, expected.c_str())) << thisCallOnly;
        // Exactly one line means that the failure is reported once and nothing else is logged.
        EXPECT_EQ(log.lines().size(), 1u) << thisCallOnly;
    }
}
