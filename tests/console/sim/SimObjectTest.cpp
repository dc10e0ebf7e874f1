/*
 * Exercises the base simulation object from registration to destruction: ids, names, deletion
 * notices, references, dynamic fields and group membership. Tests that look objects up start a
 * test::SimKernel first, and it stays alive for the whole test body. After a deletion the checks
 * go through Sim lookups or compare addresses, since a raw pointer to a freed object must not be
 * dereferenced. Watcher records deletion notices, while LifetimeObject counts destructions and
 * onRemove calls, so the later tests can tell removal from the simulation apart from the freeing
 * of memory.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "console/sim/simObjectRef.h"
#include "console/sim/simPersistID.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"

namespace
{
// Stores the address from each notice in order of arrival, duplicates included. The addresses are
// kept for comparison only, as the objects behind them may already be freed when a test reads the
// list.
class Watcher : public SimObject
{
public:
    void onDeleteNotify(SimObject* object) override { told.push_back(object); }
    std::vector<SimObject*> told;
};
} // namespace

TEST(SimObject, RegistrationAssignsIds)
{
    test::SimKernel kernel;
    // Reading the next id does not use it up: the object registered below receives exactly this
    // value.
    const SimObjectId next = Sim::getNextObjectId();
    SimObject* object = test::newRegisteredObject();
    EXPECT_EQ(object->getId(), next);
    EXPECT_EQ(String(object->getIdString()), String::format("%u", next));
    EXPECT_TRUE(object->isProperlyAdded());
    EXPECT_EQ(Sim::lookupObjectById(next), object);

    // An id set before addToSim is kept. The counter has moved by one for the first object only,
    // so it stands at next + 1 after this registration too.
    auto* preset = new SimObject;
    preset->setId(20000);
    EXPECT_TRUE(preset->addToSim());
    EXPECT_EQ(preset->getId(), 20000u);
    EXPECT_EQ(Sim::getNextObjectId(), next + 1) << "a preset id leaves the counter alone";

    // A forced id serves one registration. The object after it falls back to the counter and gets
    // next + 1, not 30001.
    Sim::setForcedId(30000);
    SimObject* forced = test::newRegisteredObject();
    EXPECT_EQ(forced->getId(), 30000u);
    SimObject* after = test::newRegisteredObject();
    EXPECT_EQ(after->getId(), next + 1);

    for (SimObject* each : {object, preset, forced, after})
        each->deleteObject();
    EXPECT_EQ(Sim::lookupObjectById(next), nullptr);
}

TEST(SimObject, SetIdMovesARegisteredObject)
{
    test::SimKernel kernel;
    SimObject* object = test::newRegisteredObject();
    const SimObjectId old = object->getId();
    // On a registered object setId must also move the entry in the id table and rebuild the cached
    // text. Otherwise the old id would still find the object, or getIdString would disagree with
    // getId.
    object->setId(25000);
    EXPECT_EQ(Sim::lookupObjectById(old), nullptr);
    EXPECT_EQ(Sim::lookupObjectById(25000), object);
    EXPECT_STREQ(object->getIdString(), "25000");
    object->deleteObject();
}

TEST(SimObject, IdTextsAreTheDecimalsOfEveryIdLength)
{
    // Every count of digits, both sides of each power of ten.
    const SimObjectId ids[] = {1,         9,          10,          99,          100,
                               999,       1000,       12345,       99999,       100000,
                               999999,    1000000,    9999999,     10000000,    99999999,
                               100000000, 999999999u, 1000000000u, 4294967294u, 4294967295u};
    for (SimObjectId id : ids)
    {
        // No kernel is needed here, because the object is never registered. The list ends at
        // 4294967295, the largest 32-bit value, so the longest text has ten digits.
        SimObject object;
        object.setId(id);
        EXPECT_EQ(String(object.getIdString()), String::format("%u", id)) << id;
    }
}

TEST(SimObject, RenamingUpdatesEveryTable)
{
    test::SimKernel kernel;
    auto* group = static_cast<SimGroup*>(Sim::lookupObject("GuiGroup"));
    SimObject* object = test::newRegisteredObject("First");
    // Membership makes the object reachable by path as well as by its bare name, so a rename has
    // two lookups to keep in step: the global one and the one inside the group.
    group->addObject(object);
    EXPECT_EQ(Sim::lookupObject("/GuiGroup/First"), object);

    object->assignName("Second");
    EXPECT_EQ(Sim::lookupObject("First"), nullptr);
    EXPECT_EQ(Sim::lookupObject("Second"), object);
    EXPECT_EQ(Sim::lookupObject("/GuiGroup/Second"), object);

    // An empty name removes the name altogether: getName turns null, and neither the global nor
    // the path lookup finds the object under its previous name.
    object->assignName("");
    EXPECT_TRUE(object->getName().isNull());
    EXPECT_EQ(Sim::lookupObject("Second"), nullptr);
    EXPECT_EQ(Sim::lookupObject("/GuiGroup/Second"), nullptr);
}

TEST(SimObject, NameLockOnlyGuardsAnExistingName)
{
    test::SimKernel kernel;
    test::LogCapture log;
    SimObject* object = test::newRegisteredObject();
    // The lock is set while the object has no name, so the first assignment still passes. From
    // then on there is a name to guard, and the second assignment is refused with an error that
    // quotes the current name.
    object->setNameChangeAllowed(false);
    object->assignName("Given");
    EXPECT_STREQ(object->getName().c_str(), "Given");
    object->assignName("Other");
    EXPECT_STREQ(object->getName().c_str(), "Given");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "SimObject::assignName - not allowed to change name of object 'Given'"));
    object->deleteObject();
}

TEST(SimObject, WatchersAreToldOnce)
{
    test::SimKernel kernel;
    auto* first = new Watcher;
    EXPECT_TRUE(first->addToSim());
    auto* second = new Watcher;
    EXPECT_TRUE(second->addToSim());
    SimObject* watched = test::newRegisteredObject();
    first->notifyOnDeletionOf(watched);
    second->notifyOnDeletionOf(watched);
    second->cancelDeletionNotice(first); // no such watch: nothing happens

    watched->deleteObject();
    // Comparing whole vectors checks both the address and the count: a second notice for the same
    // deletion would make the list longer and fail.
    EXPECT_EQ(first->told, std::vector<SimObject*>{watched});
    EXPECT_EQ(second->told, std::vector<SimObject*>{watched});

    // Nothing refers to the gone object any more: deleting the watchers is clean.
    first->deleteObject();
    second->deleteObject();
}

TEST(SimObject, CancelledWatchIsNotTold)
{
    test::SimKernel kernel;
    auto* watcher = new Watcher;
    EXPECT_TRUE(watcher->addToSim());
    SimObject* watched = test::newRegisteredObject();
    watcher->notifyOnDeletionOf(watched);
    watcher->cancelDeletionNotice(watched);
    watched->deleteObject();
    EXPECT_TRUE(watcher->told.empty());
    watcher->deleteObject();
}

TEST(SimObject, ReferencesAreClearedAndCanDeleteTheObject)
{
    test::SimKernel kernel;
    SimObject* object = test::newRegisteredObject();
    SimObject* slot = object;
    // The object remembers the address of slot, not its value, and writes null through it on
    // deletion. The variable therefore has to outlive the registration.
    object->registerReference(&slot);
    object->deleteObject();
    EXPECT_EQ(slot, nullptr);

    SimObject* autoDeleted = test::newRegisteredObject("Transient");
    // With auto-delete on, the object lives as long as it has registered references. Two are
    // registered: dropping the first leaves one and the object stays, dropping the second deletes
    // it.
    autoDeleted->setAutoDelete(true);
    SimObject* first = autoDeleted;
    SimObject* second = autoDeleted;
    autoDeleted->registerReference(&first);
    autoDeleted->registerReference(&second);
    autoDeleted->unregisterReference(&first);
    EXPECT_EQ(Sim::lookupObject("Transient"), autoDeleted);
    autoDeleted->unregisterReference(&second);
    // The check goes by name because autoDeleted now points to a deleted object.
    EXPECT_EQ(Sim::lookupObject("Transient"), nullptr);
}

TEST(SimObject, CopySourceReleasedWithTheCopy)
{
    test::SimKernel kernel;
    SimObject* source = test::newRegisteredObject("Source");
    source->setAutoDelete(true);
    SimObject* copy = test::newRegisteredObject();
    // The copy counts as a reference to its source. It is the only one here, so deleting the copy
    // drops the last reference and the auto-delete source goes with it.
    copy->setCopySource(source);
    EXPECT_EQ(copy->getCopySource(), source);
    copy->deleteObject();
    EXPECT_EQ(Sim::lookupObject("Source"), nullptr);

    SimObject* kept = test::newRegisteredObject("Kept");
    SimObject* other = test::newRegisteredObject();
    other->setCopySource(kept);
    // The opposite order: the source goes first, and the copy's pointer to it is cleared instead
    // of being left dangling.
    kept->deleteObject();
    EXPECT_EQ(other->getCopySource(), nullptr);
    other->deleteObject();
}

TEST(SimObject, HandlesReadNullAndDeleteUnreferencedObjects)
{
    test::SimKernel kernel;
    SimObject* object = test::newRegisteredObject("Handled");
    SimObjectHandle handle(object);
    EXPECT_EQ(handle.getObject(), object);
    object->deleteObject();
    EXPECT_EQ(handle.getObject(), nullptr);
    // The handle was already cleared by the deletion, so this assignment must not try to release
    // the object a second time.
    handle = nullptr;

    SimObject* transient = test::newRegisteredObject("Transient");
    transient->setAutoDelete(true);
    SimObjectHandle first(transient);
    SimObjectHandle second(transient);
    first = transient; // the same object: nothing changes
    // The self-assignment above must leave the count at two. If it had dropped a reference, this
    // line would delete the object while second still refers to it.
    first = nullptr;
    EXPECT_EQ(Sim::lookupObject("Transient"), transient);
    second = nullptr;
    EXPECT_EQ(Sim::lookupObject("Transient"), nullptr);
}

TEST(SimObject, GroupMembershipQueries)
{
    test::SimKernel kernel;
    auto* gui = static_cast<SimGroup*>(Sim::lookupObject("GuiGroup"));
    SimObject* object = test::newRegisteredObject();
    gui->addObject(object);
    EXPECT_TRUE(object->isChildOfGroup(gui));
    // Membership is followed upwards through the parents: the object is in GuiGroup, which in turn
    // is under the root group. A group also counts as a child of itself, and a null group gives
    // false.
    EXPECT_TRUE(object->isChildOfGroup(Sim::getRootGroup()));
    EXPECT_TRUE(gui->isChildOfGroup(gui));
    EXPECT_FALSE(object->isChildOfGroup(nullptr));

    EXPECT_FALSE(object->isSelectedInHierarchy());
    // Only the group is selected, not the object, so the answer has to come from walking up the
    // parents.
    gui->setSelected(true);
    EXPECT_TRUE(object->isSelectedInHierarchy());
}

TEST(SimObject, DynamicFieldsFollowTheModificationFlag)
{
    test::SimKernel kernel;
    SimObject* object = test::newRegisteredObject();
    const InternedString points = StringTable::get().insert("points");
    // The array index is appended to the field name: "points" with index "2" is stored as
    // "points2". Reading that joined name with a null index reaches the same value.
    object->setDataField(points, "2", "1 2 3");
    EXPECT_STREQ(object->getDataField(StringTable::get().insert("points2"), nullptr), "1 2 3");
    EXPECT_STREQ(object->getDataField(points, "2"), "1 2 3");

    // Turning the flag off stops reads as well as writes. The new "x" is not stored, and the
    // earlier "1 2 3" reads as an empty text although nothing removed it.
    object->setModDynamicFields(false);
    object->setDataField(points, nullptr, "x");
    EXPECT_STREQ(object->getDataField(points, nullptr), "");
    EXPECT_STREQ(object->getDataField(points, "2"), "");
    object->deleteObject();
}

TEST(SimObject, DescribeTextOfAPlainObject)
{
    test::SimKernel kernel;
    SimObject* object = test::newRegisteredObject();
    const String text = object->describeClass();
    EXPECT_NE(text.find(String::format("|id: %u", object->getId()).c_str()), String::NPos) << text.c_str();
    // Parts without a value are left out instead of being written empty: this object has no name,
    // group or persistent id, so none of those labels may appear.
    EXPECT_EQ(text.find("|name:"), String::NPos);
    EXPECT_EQ(text.find("|group:"), String::NPos);
    EXPECT_TRUE(text.startsWith("class: "));
    EXPECT_EQ(text.find("|pid:"), String::NPos);
    // A persistent id comes last.
    SimPersistID* pid = object->getOrCreatePersistentId();
    ASSERT_NE(pid, nullptr);
    const String withPid = object->describeClass();
    const String tail = String::format("|pid: %s", pid->getUUID().toString().c_str());
    EXPECT_TRUE(withPid.endsWith(tail.c_str())) << withPid.c_str();
    EXPECT_STREQ(
        SimObject::staticGetType()->getDocString(),
        "@brief Base class for almost all objects involved in the simulation.\n\n@ingroup Console\n");
    object->deleteObject();
}

TEST(SimObject, ScheduledDeleteRunsOneMillisecondLater)
{
    test::SimKernel kernel;
    SimObject* object = test::newRegisteredObject("Doomed");
    // The deletion is due one millisecond after the current time. Advancing by 0 does not reach
    // it, so the object survives the first step and goes in the second.
    object->scheduleDelete();
    Sim::advanceTime(0);
    EXPECT_EQ(Sim::lookupObject("Doomed"), object);
    Sim::advanceTime(1);
    EXPECT_EQ(Sim::lookupObject("Doomed"), nullptr);
}

TEST(SimObject, DeletingAnUnregisteredObjectDetachesIt)
{
    test::SimKernel kernel;
    auto* watcher = new Watcher;
    EXPECT_TRUE(watcher->addToSim());
    // This object never goes through addToSim, yet deleteObject still has to tell its watchers,
    // clear its references and take it out of its group. A shortcut for unregistered objects would
    // leave the group holding a freed pointer.
    auto* loose = new SimObject;
    watcher->notifyOnDeletionOf(loose);
    SimObject* slot = loose;
    loose->registerReference(&slot);
    auto* gui = static_cast<SimGroup*>(Sim::lookupObject("GuiGroup"));
    const std::uint32_t before = gui->size();
    gui->addObject(loose);

    loose->deleteObject();
    EXPECT_EQ(watcher->told, std::vector<SimObject*>{loose});
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(gui->size(), before);
    watcher->deleteObject();
}

namespace
{
// Counts destructions, and deletes itself again from onRemove or onAdd when asked.
std::uint32_t gLifetimeDestroyed = 0;

// A test sets the two flags before addToSim to make the object delete itself from inside a
// callback. The destruction counter is global because it must be readable after the object is
// gone; each test resets it to 0.
class LifetimeObject : public SimObject
{
public:
    ~LifetimeObject() override { ++gLifetimeDestroyed; }
    bool onAdd() override
    {
        if (!SimObject::onAdd())
            return false;
        // The base onAdd has already succeeded and true is still returned below, so a refusal by
        // addToSim can only come from this deletion.
        if (deleteInOnAdd)
            deleteObject();
        return true;
    }
    void onRemove() override
    {
        // Counted before the nested delete, so that a re-entered onRemove would show up as 2.
        ++removes;
        if (deleteInOnRemove)
            deleteObject();
        SimObject::onRemove();
    }
    bool deleteInOnAdd = false;
    bool deleteInOnRemove = false;
    std::uint32_t removes = 0;
};
} // namespace

// Deleting an object that engine code holds takes it out of the simulation at
// once (ids, names, groups, watchers, weak references) and frees it when the
// last hold ends; a second delete meanwhile does nothing.
TEST(SimObject, DeletingAHeldObjectFreesItWhenTheLastHoldEnds)
{
    test::SimKernel kernel;
    gLifetimeDestroyed = 0;
    auto* object = new LifetimeObject;
    object->assignName("HeldLifetimeObject");
    ASSERT_TRUE(object->addToSim());
    Sim::getRootGroup()->addObject(object);
    const SimObjectId id = object->getId();
    auto* watcher = new Watcher;
    ASSERT_TRUE(watcher->addToSim());
    watcher->notifyOnDeletionOf(object);
    const WeakRefPtr<SimObject> weak(object);
    // Neither of these two references keeps the object alive. Both read null as soon as it is
    // deleted, even while holds keep its memory.
    const SimObjectPtr<SimObject> safe(object);

    // Two holds need two releases. The memory stays valid until the second, which is why the test
    // may still call methods on object after deleting it.
    object->holdForCall();
    object->holdForCall();
    object->deleteObject();
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    EXPECT_EQ(Sim::lookupObject("HeldLifetimeObject"), nullptr);
    EXPECT_EQ(object->getGroup(), nullptr);
    EXPECT_EQ(watcher->told, (std::vector<SimObject*>{object}));
    EXPECT_TRUE(weak.isNull());
    EXPECT_TRUE(safe.isNull());
    EXPECT_TRUE(object->isDeletePending());
    EXPECT_TRUE(SimObjectPtr<SimObject>(object).isNull()) << "a reference taken now reads null too";
    // The name is free for another object at once.
    SimObject* other = test::newRegisteredObject("HeldLifetimeObject");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Sim::lookupObject("HeldLifetimeObject"), other);

    // The deletion is already pending, so this call must not run onRemove again or use up a hold:
    // removes stays at 1 and both releases below are still needed.
    object->deleteObject();
    EXPECT_EQ(object->removes, 1u);
    object->releaseFromCall();
    EXPECT_EQ(gLifetimeDestroyed, 0u);
    object->releaseFromCall();
    EXPECT_EQ(gLifetimeDestroyed, 1u);
    EXPECT_EQ(Sim::lookupObject("HeldLifetimeObject"), other) << "freeing the first keeps the second's name";
    other->deleteObject();
    watcher->deleteObject();

    // Without a hold the object goes at once.
    auto* plain = new LifetimeObject;
    ASSERT_TRUE(plain->addToSim());
    {
        // A call hold built from null holds nothing, so plain is freed inside the block: the
        // counter goes from 1 to 2.
        SimObjectCallHold hold(nullptr);
        plain->deleteObject();
    }
    EXPECT_EQ(gLifetimeDestroyed, 2u);
}

// An onRemove that deletes its own object again is ignored, and an object
// its own onAdd deletes is refused and left to its creator, as any refused one.
TEST(SimObject, DeletionsFromItsOwnOnAddOrOnRemoveRunOnce)
{
    test::SimKernel kernel;
    gLifetimeDestroyed = 0;
    auto* removing = new LifetimeObject;
    removing->deleteInOnRemove = true;
    ASSERT_TRUE(removing->addToSim());
    const SimObjectId removingId = removing->getId();
    removing->deleteObject();
    EXPECT_EQ(gLifetimeDestroyed, 1u);
    EXPECT_EQ(Sim::lookupObjectById(removingId), nullptr);

    auto* adding = new LifetimeObject;
    adding->deleteInOnAdd = true;
    EXPECT_FALSE(adding->addToSim());
    EXPECT_EQ(gLifetimeDestroyed, 1u) << "the creator still holds it";
    EXPECT_FALSE(adding->isProperlyAdded());
    EXPECT_EQ(Sim::lookupObjectById(adding->getId()), nullptr);
    // The deletion from within onAdd did run onRemove once, but did not free the memory. The
    // creator's own deleteObject below frees it and takes the counter from 1 to 2.
    EXPECT_EQ(adding->removes, 1u);
    adding->deleteObject();
    EXPECT_EQ(gLifetimeDestroyed, 2u);
}
