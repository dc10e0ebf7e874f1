/*
 * Calls the C-style exports of SimSet and SimGroup by their binding names, as a host program
 * would, and compares the results with the C++ objects behind them. lookup resolves each name to a
 * callable, and EngineInitialized switches the state that guarded exports test before they run.
 * The tests cover exports that work before start-up, those that refuse until the engine is
 * initialised, and a native callback slot that takes over from the script callback. The group test
 * also checks the exported type and that a group deletes its members.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "console/simTestSupport.h"
#include "core/strings/unicode.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
// Resets the flag to false in its destructor, so a failed ASSERT that leaves the test early cannot
// carry the initialised state into the next test.
class EngineInitialized
{
public:
    explicit EngineInitialized(bool on) { EngineAPI::setEngineInitialized(on); }
    ~EngineInitialized() { EngineAPI::setEngineInitialized(false); }
};

template <class F>
F lookup(const char* binding)
{
    // Plain exports are function pointers and need a real symbol lookup. The record-based ones are
    // wrapper objects built from the name; applied to a pointer type, F(binding) would merely cast
    // the address of the name.
    if constexpr (std::is_pointer_v<F>)
        return test::exportedFunction<F>(binding);
    else
        return F(binding);
}

using Create = SimSet* (*)();
using AddRemove = void (*)(SimSet*, SimObject*);
using CountRecursive = std::uint32_t (*)(SimSet*);
using GetCount = std::int32_t (*)(SimSet*);
// The script methods' exports take their arguments in a record.
using GetObject = test::MethodExport<SimObject*(SimSet*, std::int32_t)>;
using ObjectTest = test::MethodExport<bool(SimSet*, SimObject*)>;
using ObjectIndex = test::MethodExport<std::int32_t(SimSet*, SimObject*)>;
using FindObject = test::MethodExport<SimObject*(SimSet*, const char16_t*)>;
using Slot = void (*)(SimSet*, SimObject*);
using SetSlot = void (*)(Slot);

// The slot takes a plain function pointer, which cannot capture anything, so the calls are
// collected in a global that the test clears first.
std::vector<std::pair<SimSet*, SimObject*>> gNativeAdds;
void nativeAdded(SimSet* set, SimObject* object)
{
    gNativeAdds.emplace_back(set, object);
}
} // namespace

TEST(SimSetExports, CallInsWorkBeforeStartUpAndGuardedExportsRunTheScriptMethods)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    auto create = lookup<Create>("fnSimSet_create");
    auto add = lookup<AddRemove>("fnSimSet_add");
    auto remove = lookup<AddRemove>("fnSimSet_remove");
    auto countRecursive = lookup<CountRecursive>("fnSimSet_getCountRecursive");
    auto getCount = lookup<GetCount>("fnSimSet_getCount");
    auto getObject = lookup<GetObject>("fnSimSet_getObject");
    auto isMember = lookup<ObjectTest>("fnSimSet_isMember");
    auto getObjectIndex = lookup<ObjectIndex>("fnSimSet_getObjectIndex");
    auto findObject = lookup<FindObject>("fnSimSet_findObject");
    ASSERT_TRUE(create && add && remove && countRecursive && getCount && getObject && isMember &&
                getObjectIndex && findObject);

    SimSet* set = create();
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->isProperlyAdded());
    EXPECT_EQ(set->getRefCount(), 1u);
    EXPECT_EQ(set->getType(), SimSet::staticGetType());
    SimSet* inner = create();
    SimObject* a = test::newRegisteredObject("ExportA");
    SimObject* b = test::newRegisteredObject();

    // The explicit call-ins need no initialised engine; null arguments are ignored.
    add(set, a);
    // The order of these calls fixes the indexes checked later: a is 0 and inner is 1.
    add(set, inner);
    add(inner, b);
    add(set, nullptr);
    add(nullptr, a);
    EXPECT_EQ(set->size(), 2u);
    // Three are counted: a, inner and, through inner, b. The null calls above added nothing.
    EXPECT_EQ(countRecursive(set), 3u);
    {
        test::LogCapture log;
        // The set has two members, but a guarded export returns its default and logs an error
        // until the engine is initialised.
        EXPECT_EQ(getCount(set), 0);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling SimSet::getCount"));
    }

    EngineInitialized initialized(true);
    EXPECT_EQ(getCount(set), 2);
    EXPECT_EQ(getObject(set, 1), inner);
    {
        test::LogCapture log;
        // Valid indexes are 0 and 1. One past the end and a negative index both give null.
        EXPECT_EQ(getObject(set, 2), nullptr);
        EXPECT_EQ(getObject(set, -1), nullptr);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Set::getObject - index out of range."));
    }
    EXPECT_TRUE(isMember(set, a));
    EXPECT_FALSE(isMember(set, b));
    // Null is answered like any object that is not a member: false here, and -1 from
    // getObjectIndex.
    EXPECT_FALSE(isMember(set, nullptr));
    EXPECT_EQ(getObjectIndex(set, inner), 1);
    EXPECT_EQ(getObjectIndex(set, nullptr), -1);
    EXPECT_EQ(findObject(set, u"ExportA"), a);
    EXPECT_EQ(findObject(set, u"NoSuchMember"), nullptr);

    remove(set, nullptr);
    remove(set, b); // not a member: nothing happens
    remove(set, a);
    EXPECT_EQ(set->size(), 1u);
    a->deleteObject();
    b->deleteObject();
    // inner is still a member when it is deleted, so it has to leave the set before the set itself
    // goes.
    inner->deleteObject();
    set->deleteObject();
}

TEST(SimSetExports, NativeSlotReplacesTheScriptCallbackUntilCleared)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    gNativeAdds.clear();
    auto setAdded = lookup<SetSlot>("set_cbSimSet_onObjectAdded");
    ASSERT_NE(setAdded, nullptr);
    ASSERT_NE(lookup<void*>("cbSimSet_onObjectAdded"), nullptr);
    ASSERT_NE(lookup<void*>("set_cbSimSet_onObjectRemoved"), nullptr);

    // The callback leaves the id of the added object in a global variable, which shows whether the
    // script ran and for which object.
    Con::evaluateText("function SimSet::onObjectAdded(%this, %obj) { $exportTestAdded = %obj; }");
    auto* set = new SimSet;
    ASSERT_TRUE(set->addToSim());
    SimObject* first = test::newRegisteredObject();
    SimObject* second = test::newRegisteredObject();
    SimObject* third = test::newRegisteredObject();

    set->addObject(first);
    EXPECT_EQ(Con::getVariableText("$exportTestAdded"), std::string(first->getIdString()));

    // While a native function is installed it runs instead of the script: the list gains one
    // entry, and the variable still holds the id of first.
    setAdded(&nativeAdded);
    set->addObject(second);
    ASSERT_EQ(gNativeAdds.size(), 1u);
    EXPECT_EQ(gNativeAdds[0].first, set);
    EXPECT_EQ(gNativeAdds[0].second, second);
    // The script did not run.
    EXPECT_EQ(Con::getVariableText("$exportTestAdded"), std::string(first->getIdString()));

    // Null clears the slot and brings the script callback back, so the variable moves on to third
    // while the native list stays at one entry.
    setAdded(nullptr);
    set->addObject(third);
    EXPECT_EQ(gNativeAdds.size(), 1u);
    EXPECT_EQ(Con::getVariableText("$exportTestAdded"), std::string(third->getIdString()));

    Con::setVariableText("$exportTestAdded", "");
    first->deleteObject();
    second->deleteObject();
    third->deleteObject();
    set->deleteObject();
}

TEST(SimSetExports, GroupCreateRegistersAGroupUnderTheSetType)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    auto create = lookup<SimGroup* (*)()>("fnSimGroup_create");
    auto getType = lookup<const EngineTypeInfo* (*)()>("fnSimGroup_staticGetType");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(getType, nullptr);
    const EngineTypeInfo* type = getType();
    ASSERT_EQ(type, SimGroup::staticGetType());
    EXPECT_STREQ(type->getExportName(), "SimGroup");
    // The exported type of a group derives from that of a set, matching the C++ classes.
    EXPECT_EQ(type->getSuperType(), SimSet::staticGetType());

    SimGroup* group = create();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isProperlyAdded());
    EXPECT_EQ(group->getRefCount(), 1u);
    EXPECT_EQ(group->getType(), type);
    // Deleting it deletes what it holds.
    SimObject* member = test::newRegisteredObject();
    // The id is copied beforehand because member is freed together with the group and can no
    // longer be asked for it.
    const SimObjectId memberId = member->getId();
    group->addObject(member);
    group->deleteObject();
    EXPECT_EQ(Sim::lookupObjectById(memberId), nullptr);
}
