/*
 * Saves objects built by script text into a SimObjectMemento and checks what restoring gives back:
 * after the original is deleted, while it still holds its name, for a group with a member, for a
 * datablock, and when there is nothing to restore. Script creates the objects and Sim looks them
 * up by name, so both the fixture's engine and its kernel take part in every test. A restored
 * object is a new one with its own id, and it gets the saved name only when that name is free.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simObjectMemento.h"
#include "console/simTestSupport.h"

namespace
{
class Mementos : public ::testing::Test
{
protected:
    // Runs once the engine and kernel members exist, and gives every test the same starting value
    // for a variable that one test changes.
    void SetUp() override { Con::evaluateText("$Con::redefineBehavior = \"\";"); }
    // Copies the text into a std::string, so the result does not depend on the lifetime of the
    // returned script value.
    static std::string eval(const char* text) { return Con::evaluateText(text).getText(); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(Mementos, DeletedObjectComesBackWithNewIdSameNameAndFields)
{
    eval("$o = new ScriptObject(MemPlain) { tag = \"kept\"; internalName = \"inner\"; };");
    SimObject* original = Sim::lookupObject("MemPlain");
    ASSERT_NE(original, nullptr);
    // Read before the deletion, because the pointer must not be used afterwards.
    const SimObjectId oldId = original->getId();
    SimObjectMemento memento;
    memento.save(original);
    original->deleteObject();

    SimObject* restored = memento.restore();
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored->getId(), oldId);
    EXPECT_STREQ(restored->getName().c_str(), "MemPlain");
    EXPECT_EQ(eval("return MemPlain.tag @ \"/\" @ MemPlain.getInternalName();"), "kept/inner");
    restored->deleteObject();
}

TEST_F(Mementos, RestoreBesideTheOriginalTakesAUniqueNameAndKeepsTheVariable)
{
    struct Case
    {
        // Script run before each restore, to put the variable into the state that the restore must
        // leave behind.
        const char* setup;
        const char* expected;
    };
    const Case cases[] = {
        {"$Con::redefineBehavior = \"oldValue\";", "oldValue"},
        {"deleteVariables(\"$Con::redefineBehavior\");", ""},
    };
    eval("$o = new ScriptObject(MemTwin) { tag = \"first\"; };");
    SimObject* original = Sim::lookupObject("MemTwin");
    ASSERT_NE(original, nullptr);
    SimObjectMemento memento;
    memento.save(original);
    // One memento is restored twice. Deleting the copy at the end of each pass leaves the original
    // as the only twin for the next.
    for (const Case& c : cases)
    {
        eval(c.setup);
        SimObject* copy = memento.restore();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, original);
        EXPECT_STRNE(copy->getName().c_str(), "MemTwin");
        // Searching backwards from position 0 can match only at the start, so 0 means the unique
        // name begins with the original one.
        EXPECT_EQ(std::string(copy->getName().c_str()).rfind("MemTwin", 0), 0u);
        EXPECT_EQ(Sim::lookupObject("MemTwin"), original);
        EXPECT_EQ(std::string(Con::getVariableText("$Con::redefineBehavior")), c.expected);
        copy->deleteObject();
    }
    original->deleteObject();
}

TEST_F(Mementos, GroupComesBackWithItsMembers)
{
    eval("$g = new SimGroup(MemGroup) { new ScriptObject(MemMember) { tag = \"m\"; }; };");
    SimObjectMemento memento;
    memento.save(Sim::lookupObject("MemGroup"));
    eval("MemGroup.delete();");
    SimObject* restored = memento.restore();
    ASSERT_NE(restored, nullptr);
    // Three results joined: a member count of 1, the member's tag m, and 1 for the comparison of
    // the member's group with the restored group.
    EXPECT_EQ(
        eval("return MemGroup.getCount() @ MemMember.tag @ (MemMember.getGroup() == MemGroup.getId());"),
        "1m1");
    restored->deleteObject();
}

TEST_F(Mementos, DatablockWhoseNameIsTakenRestoresUnderAUniqueName)
{
    eval("datablock SimDataBlock(MemData) { tag = \"one\"; };");
    SimObject* original = Sim::lookupObject("MemData");
    ASSERT_NE(original, nullptr);
    SimObjectMemento memento;
    memento.save(original);
    // Changed after the save, so the snapshot and the live object differ: the name must still lead
    // to "changed" while the copy holds "one".
    eval("MemData.tag = \"changed\";");

    SimObject* copy = memento.restore();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(std::string(copy->getName().c_str()).rfind("MemData", 0), 0u);
    EXPECT_EQ(eval("return MemData.tag;"), "changed");
    // Read through the pointer, since the copy's generated name is not known here.
    EXPECT_EQ(std::string(copy->getDataField(StringTable::get().insert("tag"), nullptr)), "one");
}

TEST_F(Mementos, NothingSavedOrUnsavableRestoresNothing)
{
    SimObjectMemento empty;
    EXPECT_EQ(empty.restore(), nullptr);

    eval("$o = new ScriptObject(MemTransient) { canSave = false; };");
    SimObjectMemento memento;
    // Saving an object whose canSave is false is accepted without a result to check; the refusal
    // shows as a null restore.
    memento.save(Sim::lookupObject("MemTransient"));
    EXPECT_EQ(memento.restore(), nullptr);
    eval("$o.delete();");
}
