/*
 * Tests two ways of holding on to simulation objects. The reference type is driven through its
 * console type's setData and getData, which accept an id or a name and look the object up when
 * read, so a reference can be set before its object exists and turns empty after deletion.
 * SimMemberList is checked for unique membership, kept order and sorting, by id and by a
 * script-callable comparison.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console/engine/dynamicTypes.h"
#include "console/runtime/consoleNamespace.h"
#include "console/sim/sim.h"
#include "console/sim/simObjectRef.h"
#include "console/simTestSupport.h"

namespace
{
// Comparison callback for sortByScript. argv[0] is the function name, so the two ids are argv[1]
// and argv[2]; a negative result puts the first object earlier, which yields ascending ids.
std::int32_t differenceOfIds(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    return static_cast<std::int32_t>(std::strtol(argv[1].getText(), nullptr, 10) -
                                     std::strtol(argv[2].getText(), nullptr, 10));
}
} // namespace

TEST(SimObjectRef, ResolvesOnReadAndAgainAfterDeletion)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    ConsoleBaseType* type = ConsoleBaseType::getType(TypeSimObjectRef);
    ASSERT_NE(type, nullptr);
    void* value = type->newNativeValue();
    SimObject* unnamed = test::newRegisteredObject();

    const char* idText[] = {unnamed->getIdString()};
    type->setData(value, 1, idText, nullptr, 0);
    EXPECT_STREQ(type->getData(value, nullptr, 0), unnamed->getIdString());
    // The reference was set by id, yet reading it now gives the name: getData prefers a name and
    // falls back to the id text.
    unnamed->assignName("NowNamed");
    EXPECT_STREQ(type->getData(value, nullptr, 0), "NowNamed");

    const char* missing[] = {"NotYetThere"};
    // A name that matches nothing is stored all the same; it reads as empty until an object with
    // that name is registered.
    type->setData(value, 1, missing, nullptr, 0);
    EXPECT_STREQ(type->getData(value, nullptr, 0), "");
    SimObject* later = test::newRegisteredObject("NotYetThere");
    EXPECT_STREQ(type->getData(value, nullptr, 0), "NotYetThere");
    later->deleteObject();
    EXPECT_STREQ(type->getData(value, nullptr, 0), "") << "a deleted object is not read through the cache";

    const char* two[] = {"a", "b"};
    // Two values at once are not accepted for a single reference, so the name stored earlier must
    // remain.
    type->setData(value, 2, two, nullptr, 0);
    EXPECT_EQ(static_cast<SimObjectRef*>(value)->name, StringTable::get().insert("NotYetThere"));
    type->deleteNativeValue(value);
    unnamed->deleteObject();
}

TEST(SimMemberList, AppendMoveAndRemove)
{
    test::SimKernel kernel;
    SimObject* a = test::newRegisteredObject();
    SimObject* b = test::newRegisteredObject();
    SimObject* c = test::newRegisteredObject();
    SimMemberList list;
    EXPECT_TRUE(list.append(a));
    EXPECT_TRUE(list.append(b));
    EXPECT_TRUE(list.append(c));
    EXPECT_FALSE(list.append(a));
    // Returns false because a was already a member, but still moves it: a, b, c becomes b, c, a.
    EXPECT_FALSE(list.appendOrMoveToEnd(a));
    EXPECT_EQ(std::vector<SimObject*>(list.begin(), list.end()), (std::vector<SimObject*>{b, c, a}));
    EXPECT_TRUE(list.removeKeepingOrder(c));
    EXPECT_FALSE(list.removeKeepingOrder(c));
    EXPECT_EQ(std::vector<SimObject*>(list.begin(), list.end()), (std::vector<SimObject*>{b, a}));
    // Ids grow in order of registration, so a sorts before b again.
    list.sortById();
    EXPECT_EQ(std::vector<SimObject*>(list.begin(), list.end()), (std::vector<SimObject*>{a, b}));
    for (SimObject* each : {a, b, c})
        each->deleteObject();
}

TEST(SimMemberList, SortByScriptFunction)
{
    test::SimKernel kernel;
    // The argument count of exactly 3 includes the function name besides the two ids.
    Namespace::global()->addCommand(StringTable::get().insert("simRefDifference"), differenceOfIds, "", 3, 3);
    std::vector<SimObject*> objects;
    SimMemberList list;
    for (int i = 0; i < 5; ++i)
        objects.push_back(test::newRegisteredObject());
    // Appended out of order, so that only a working sort can bring back the creation order held in
    // objects.
    for (int i : {3, 0, 4, 1, 2})
        list.append(objects[i]);
    list.sortByScript("simRefDifference");
    EXPECT_EQ(std::vector<SimObject*>(list.begin(), list.end()), objects);
    for (SimObject* each : objects)
        each->deleteObject();
}
