// Item types: lookup by internal and object name, the set they join, the
// network form, script declaration, and the process's first item key.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "console/engine/consoleObject.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "forest/forestFixture.h"
#include "forest/forestItem.h"

namespace
{
// Exercises item types as simulation objects that are found by name, packed into a bit stream and
// declared from script. The fixture builds the script engine before the simulation kernel, and
// members are destroyed in reverse order, so the kernel goes first. Types registered in a test are
// deleted by that test with deleteObject, while packed copies live on the stack and never join the
// simulation. The tests of keys and class registration stand outside the fixture and set up just
// what they need.
class ForestItemTest : public testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

/// The item type as a client reads it from the server's pack.
void packedCopy(ForestItemData& from, ForestItemData& to)
{
    // Both streams work on this one buffer: the writer fills it from the start and a second stream
    // reads it from the start again. The vector must therefore outlive both.
    std::vector<std::uint8_t> bytes(512, 0);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    from.packData(&out);
    BitStream in(bytes.data(), std::int32_t(bytes.size()));
    to.unpackData(&in);
    EXPECT_FALSE(in.hasError());
}
} // namespace

TEST_F(ForestItemTest, FindByNameTriesTheInternalNameFirst)
{
    test::BoxForestItemData* named = test::registeredBoxType("forestItemOak");
    test::BoxForestItemData* other = test::registeredBoxType("forestItemBirch");
    ASSERT_NE(named, nullptr);
    ASSERT_NE(other, nullptr);
    // The internal name follows the object name...
    EXPECT_STREQ(named->getInternalName().c_str(), "forestItemOak");
    // ...until it is set apart: then the birch answers to "forestItemOak" first.
    other->setInternalName("forestItemOak");
    // From here "forestItemOak" is the object name of one type and the internal name of the other,
    // which is the clash the lookups below depend on.
    named->setInternalName("forestItemOakInner");
    EXPECT_EQ(ForestItemData::findByName("forestItemOakInner"), named);
    EXPECT_EQ(ForestItemData::findByName("forestItemOak"), other);
    // No type has this internal name any more, so the lookup falls back to the object name.
    EXPECT_EQ(ForestItemData::findByName("forestItemBirch"), other);
    // An object id written as text is accepted as well.
    EXPECT_EQ(ForestItemData::findByName(std::to_string(named->getId()).c_str()), named);
    EXPECT_EQ(ForestItemData::findByName("forestItemNone"), nullptr);
    // A set member of another class is never an item type.
    EXPECT_EQ(ForestItemData::findByName("ForestItemDataSet"), nullptr);
    named->deleteObject();
    other->deleteObject();
}

TEST_F(ForestItemTest, TheSetIsMadeAgainAfterItWasDeleted)
{
    SimSet* set = ForestItemData::getItemDataSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Sim::lookupObject("ForestItemDataSet"), set);
    // The pointer in set dangles after this call. The accessor must notice the deletion and build
    // a new set instead of handing out the old address.
    set->deleteObject();
    SimSet* again = ForestItemData::getItemDataSet();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Sim::lookupObject("ForestItemDataSet"), again);
    test::BoxForestItemData* type = test::registeredBoxType("forestItemSetMember");
    // Types registered later must join the new set, since lookups by name would otherwise miss
    // them.
    EXPECT_TRUE(again->isMember(type));
    type->deleteObject();
}

TEST_F(ForestItemTest, ThePackCarriesTheNameAndEveryField)
{
    test::BoxForestItemData* server = test::registeredBoxType("forestItemPacked");
    ASSERT_NE(server, nullptr);
    server->shapeFile = StringTable::get().insert("art/trees/oak.dts");
    server->collidable = false;
    server->radius = 3.0f;
    // The numbers chosen here, 0.25 included, are exact in binary floating point, so the client's
    // values can be compared for equality.
    server->mass = 6.0f;
    server->windScale = 0.25f;
    server->detailFreq = 9.0f;
    // The receiver is a plain ForestItemData although the sender is a box type, so the pack must
    // be readable by the base class alone.
    ForestItemData client;
    packedCopy(*server, client);
    EXPECT_STREQ(client.getInternalName().c_str(), "forestItemPacked");
    EXPECT_STREQ(client.shapeFile.c_str(), "art/trees/oak.dts");
    EXPECT_FALSE(client.collidable);
    EXPECT_EQ(client.radius, 3.0f);
    EXPECT_EQ(client.mass, 6.0f);
    EXPECT_EQ(client.windScale, 0.25f);
    EXPECT_EQ(client.detailFreq, 9.0f);
    // The test sets rigidity on neither side, so this checks a field that was left alone.
    EXPECT_EQ(client.rigidity, 10.0f);

    // Without an internal name the object name is packed.
    server->setInternalName("");
    // A fresh receiver is used because the first one already holds the expected name and would
    // hide a pack that lost it.
    ForestItemData second;
    packedCopy(*server, second);
    EXPECT_STREQ(second.getInternalName().c_str(), "forestItemPacked");
    server->deleteObject();
}

TEST_F(ForestItemTest, AScriptDeclarationRegistersTheFields)
{
    Con::evaluateText("datablock ForestItemData(forestItemScripted) { radius = 4; windScale = 0.5; "
                      "collidable = false; shapeFile = \"trees/pine.dts\"; };");
    // The cast gives null both when the name is unknown and when the object has another class, so
    // the assertion below covers both failures.
    auto* data = dynamic_cast<ForestItemData*>(Sim::lookupObject("forestItemScripted"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->radius, 4.0f);
    EXPECT_EQ(data->windScale, 0.5f);
    EXPECT_FALSE(data->collidable);
    EXPECT_EQ(ForestItemData::findByName("forestItemScripted"), data);
    // The base type has no bounds and draws nothing.
    EXPECT_GT(data->getObjectBox().minExtents.x, data->getObjectBox().maxExtents.x);
    EXPECT_EQ(data->createBatch(), nullptr);
    // The invalid item has no type, so the call has to answer without reading one. It gets a null
    // first argument too.
    EXPECT_FALSE(ForestItem::Invalid.isImposterAt(nullptr, 1.0f));
    data->deleteObject();
}

TEST(ForestItemKeys, TheFirstKeyOfAProcessIsOne)
{
    // A process of its own, so that no other test has taken keys yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test binary afresh for the child, so its key counter does
    // not carry over from this process. The && chain runs left to right, which makes the first
    // takeNextKey call return 1 and the second 2. The child reports through its exit code: 0 if
    // all of it held, 1 otherwise.
    EXPECT_EXIT(
        {
            const ForestItem invalid;
            const bool ok = invalid.key == 0 && !invalid.isValid() && invalid.dataBlock == nullptr &&
                            ForestItem::takeNextKey() == 1 && ForestItem::takeNextKey() == 2;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ForestItemRegistration, TheSimulationObjectsFieldsComeFirst)
{
    test::ScriptEngine engine;
    struct Row
    {
        const char* className;
        const char* ownField;
    };
    for (const Row& row : {Row{"ForestItemData", "shapeFile"}, Row{"ForestBrushElement", "forestItemData"}})
    {
        SCOPED_TRACE(row.className);
        AbstractClassRep* rep = AbstractClassRep::lookupClass(row.className);
        ASSERT_NE(rep, nullptr);
        // -1 means not found. The two ASSERT_GE checks below matter because a missing
        // internalName, at -1, would otherwise count as coming before any field that was found.
        std::int32_t inherited = -1;
        std::int32_t own = -1;
        std::int32_t index = 0;
        for (const AbstractClassRep::Field& field : rep->getFieldList())
        {
            if (std::strcmp(field.name.c_str(), "internalName") == 0)
                inherited = index;
            // The class's own field is matched without regard to case, while internalName must
            // match exactly.
            if (strcasecmp(field.name.c_str(), row.ownField) == 0)
                own = index;
            ++index;
        }
        ASSERT_GE(inherited, 0);
        ASSERT_GE(own, 0);
        EXPECT_LT(inherited, own);
    }
}

TEST(ForestItemRegistration, EachItemTypeClassIsNamedAndSavedByItsOwnName)
{
    test::ScriptEngine engine;
    for (const char* name : {"ForestItemData", "TSForestItemData"})
    {
        AbstractClassRep* rep = AbstractClassRep::lookupClass(name);
        ASSERT_NE(rep, nullptr) << name;
        // The class is created through its registration entry, the way code that knows only a name
        // would do it.
        ConsoleObject* made = rep->create();
        ASSERT_NE(made, nullptr) << name;
        // The saved declaration names the class it reads back as.
        EXPECT_STREQ(made->getClassName(), name);
        EXPECT_EQ(made->getClassRep(), rep);
        // The object was never added to the simulation, so a plain delete ends it, unlike the
        // registered types above that go through deleteObject.
        delete made;
    }
}
