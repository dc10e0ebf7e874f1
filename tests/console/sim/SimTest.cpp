/*
 * Checks the object registry: what start-up creates, how text resolves to an object, how names are
 * made unique or refused, and what the script functions answer to the same questions. Every test
 * except the one on name syntax holds its own kernel, which brings up the root and the named
 * objects and takes them down at the end. Objects placed in a group below the root are left to
 * that shutdown, while loose ones are deleted by the test itself.
 */
#include <gtest/gtest.h>

#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"

TEST(Sim, InitBuildsTheRootAndTheNamedObjects)
{
    test::SimKernel kernel;
    SimGroup* root = Sim::getRootGroup();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getId(), 0xFFFFFFFFu);
    EXPECT_STREQ(root->getName().c_str(), "RootGroup");

    // A sample of ten of the built-in objects; the flag tells a SimGroup from a plain set. The ids
    // are fixed numbers, so adding or reordering built-in objects shifts them and breaks these
    // rows.
    const struct
    {
        const char* name;
        SimObjectId id;
        bool group;
    } expected[] = {
        {"ActiveActionMapSet", 16451, false},
        {"GhostAlwaysSet", 16452, false},
        {"MaterialSet", 16456, false},
        {"DataBlockSet", 16464, false},
        {"ActionMapGroup", 16465, true},
        {"GuiGroup", 16467, true},
        {"SFXParameterGroup", 16471, true},
        {"BehaviorSet", 16472, false},
        {"sgMissionLightingFilterSet", 16473, false},
        {"DataBlockGroup", 16474, true},
    };
    for (const auto& row : expected)
    {
        SimObject* object = Sim::lookupObject(row.name);
        ASSERT_NE(object, nullptr) << row.name;
        EXPECT_EQ(object->getId(), row.id) << row.name;
        EXPECT_EQ(object->getGroup(), root) << row.name;
        EXPECT_EQ(dynamic_cast<SimGroup*>(object) != nullptr, row.group) << row.name;
    }
    // The counts agree with the ids: 16451 to 16474 is 24 objects, and the next free id is 16475.
    EXPECT_EQ(root->size(), 24u);
    EXPECT_EQ(Sim::getDataBlockGroup(), Sim::lookupObject("DataBlockGroup"));
    EXPECT_EQ(Sim::getNextObjectId(), 16475u);
}

TEST(Sim, LookupFollowsTheTextForms)
{
    test::SimKernel kernel;
    auto* holder = new SimGroup;
    holder->assignName("Holder");
    EXPECT_TRUE(holder->addToSim());
    // The holder hangs under the root and the child under the holder, so paths from the root reach
    // both and neither needs deleting here.
    Sim::getRootGroup()->addObject(holder);
    SimObject* child = test::newRegisteredObject("child");
    holder->addObject(child);
    const String idText = String(holder->getIdString());

    // Leading digits are an id and must end at the text's end or a slash, so a trailing x finds
    // nothing. A leading slash starts at the root, and names ignore case. Ids too big for 32 bits
    // must fail instead of wrapping: 18446744073709551615 cut to 32 bits would be 4294967295, the
    // root's id. The row after it puts a 1 before the holder's id padded to ten digits, so 16475
    // would become 10000016475.
    const struct
    {
        String text;
        SimObject* expected;
    } rows[] = {
        {idText, holder},
        {idText + "/child", child},
        {idText + "x", nullptr},
        {"/Holder/child", child},
        {"/GuiGroup", Sim::lookupObject("GuiGroup")},
        {"holder", holder},
        {"Holder/child", child},
        {"Holder/nobody", nullptr},
        {"neverInternedName12345", nullptr},
        {"99999999", nullptr},
        {"4294967295", Sim::getRootGroup()},
        {"4294967295/GuiGroup", Sim::lookupObject("GuiGroup")},
        {"18446744073709551615", nullptr},
        {String("1") + String::format("%010u", holder->getId()), nullptr},
        {"%notAVariable", nullptr},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Sim::lookupObject(row.text.c_str()), row.expected) << row.text.c_str();
    EXPECT_EQ(Sim::lookupObject(static_cast<const char*>(nullptr)), nullptr);
}

TEST(Sim, PercentTextOutsideFunctionsIsAName)
{
    // No script function is running here, so there is no local variable for the percent sign to
    // refer to and the whole text is matched as a name.
    test::SimKernel kernel;
    SimObject* object = test::newRegisteredObject("%obj");
    EXPECT_EQ(Sim::lookupObject("%obj"), object);
    object->deleteObject();
}

TEST(Sim, SameNameInAnyCaseFindsTheNewest)
{
    test::SimKernel kernel;
    SimObject* first = test::newRegisteredObject("Foo");
    SimObject* second = test::newRegisteredObject("foo");
    EXPECT_EQ(Sim::lookupObject("FOO"), second);
    // Deleting the newer object uncovers the older one of the same name, so the order of the two
    // deletions matters to the checks.
    second->deleteObject();
    EXPECT_EQ(Sim::lookupObject("foo"), first);
    first->deleteObject();
    EXPECT_EQ(Sim::lookupObject("foo"), nullptr);
}

TEST(Sim, UniqueNames)
{
    test::SimKernel kernel;
    SimObject* box = test::newRegisteredObject("Box");
    SimObject* box2 = test::newRegisteredObject("Box2");
    // Box and Box2 are both taken, so the count goes on to Box3. A free name comes back unchanged,
    // even with a number at its end, as Box7 does.
    EXPECT_STREQ(Sim::getUniqueName("Box").c_str(), "Box3");
    EXPECT_STREQ(Sim::getUniqueName("Crate").c_str(), "Crate");
    EXPECT_STREQ(Sim::getUniqueName("").c_str(), "");
    EXPECT_STREQ(Sim::getUniqueName("Box7").c_str(), "Box7");
    // The suffix is the largest signed 32-bit number, so the next one, 2147483648, comes out right
    // only if the counting does not overflow.
    SimObject* extreme = test::newRegisteredObject("Box2147483647");
    EXPECT_STREQ(Sim::getUniqueName("Box2147483647").c_str(), "Box2147483648");
    extreme->deleteObject();
    box->deleteObject();
    box2->deleteObject();

    auto* set = new SimSet;
    EXPECT_TRUE(set->addToSim());
    SimObject* member = test::newRegisteredObject();
    member->setInternalName("Box");
    set->addObject(member);
    // Internal names are compared with those of the set's members, and their numbering starts at
    // 0, unlike object names, where the first suffix is 2.
    EXPECT_STREQ(Sim::getUniqueInternalName("Box", set, false).c_str(), "Box0");
    EXPECT_STREQ(Sim::getUniqueInternalName("Lid", set, false).c_str(), "Lid");
    // Deleting a plain set leaves its members alive, so the member is deleted separately.
    set->deleteObject();
    member->deleteObject();
}

TEST(Sim, ValidObjectNames)
{
    // A name starts with a letter or an underscore, and spaces and hyphens are refused. Empty and
    // null both count as valid, since an object may go unnamed.
    const struct
    {
        const char* name;
        bool valid;
    } rows[] = {{"", true}, {"_a1", true}, {"Box", true}, {"1box", false}, {"a b", false}, {"a-b", false}};
    for (const auto& row : rows)
        EXPECT_EQ(Sim::isValidObjectName(row.name), row.valid) << row.name;
    EXPECT_TRUE(Sim::isValidObjectName(nullptr));
}

TEST(Sim, NamedSetsRefuseRenaming)
{
    test::SimKernel kernel;
    test::LogCapture log;
    SimObject* materials = Sim::lookupObject("MaterialSet");
    materials->assignName("Other");
    EXPECT_STREQ(materials->getName().c_str(), "MaterialSet");
    EXPECT_TRUE(log.contains("SimObject::assignName - not allowed to change name of object 'MaterialSet'"));

    // The refusal does not extend to the data block group, which takes the new name and is found
    // by it.
    Sim::getDataBlockGroup()->assignName("Renamed");
    EXPECT_EQ(Sim::lookupObject("Renamed"), Sim::getDataBlockGroup());
}

TEST(Sim, FindObjectByDeclaration)
{
    test::SimKernel kernel;
    SimObject* object = test::newRegisteredObject();
    object->setFilename("scripts/main.cs");
    object->setDeclarationLine(12);
    // Membership in GuiGroup puts the object one level below the root, where the search must find
    // it, and leaves its deletion to the kernel.
    Sim::lookupObject("GuiGroup") ? static_cast<SimGroup*>(Sim::lookupObject("GuiGroup"))->addObject(object)
                                  : void();
    EXPECT_EQ(Sim::findObjectByDeclaration("scripts/main.cs", 12), object);
    EXPECT_EQ(Sim::findObjectByDeclaration("scripts/main.cs", 13), nullptr);
    EXPECT_EQ(Sim::findObjectByDeclaration(nullptr, 12), nullptr);
    EXPECT_EQ(Sim::findObjectByDeclaration("scripts/main.cs", -1), nullptr);
}

TEST(Sim, ScriptFunctions)
{
    test::SimKernel kernel;
    test::LogCapture log;
    // Declared last and so destroyed first: the script engine shuts down while the kernel and the
    // log capture still exist.
    test::ScriptEngine engine;
    SimObject* named = test::newRegisteredObject("Scripted");
    const struct
    {
        std::vector<std::string> call;
        std::string result;
    } rows[] = {
        {{"nameToID", "Scripted"}, named->getIdString()},
        {{"nameToID", "nothingCalledThis"}, "-1"},
        {{"isObject", "Scripted"}, "1"},
        {{"isObject", "0"}, "0"},
        {{"isObject", ""}, "0"},
        {{"isObject", "/GuiGroup"}, "1"},
        {{"getUniqueName", "Scripted"}, "Scripted2"},
        {{"isValidObjectName", "9lives"}, "0"},
        {{"getUniqueInternalName", "Box", "nothingCalledThis", "0"}, ""},
    };
    // The failure message reads the first argument, so each row needs at least one after the
    // function name.
    for (const auto& row : rows)
        EXPECT_EQ(test::call(row.call), row.result) << row.call[0] << " " << row.call[1];
    // Logged by the table's last row, whose set name resolves to nothing and whose result is empty
    // text.
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "getUniqueInternalName() - invalid parameter for SimSet."));
    named->deleteObject();
}
