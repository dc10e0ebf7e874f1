/*
 * Checks how a set of simulation objects keeps its members: adding, ordering, removal, deletion of
 * members, the script methods, tree walks and the set's lock. Nearly every test first builds a
 * kernel, and those that run script build an engine too; each makes its objects, acts on the set
 * and compares member lists with literal vectors. Changes are observed by two routes, virtual
 * callbacks on a derived set and a signal subscriber, because the two fire under different
 * conditions. Script callbacks are collected in one global list, which a test must clear before
 * use. A plain set does not delete its members when it goes, so tests delete them one by one,
 * whereas members of a group go with the group.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "console/simTestSupport.h"
#include "krn_common/gameMap.h"
#include "scene/sceneObject.h"
#include "support/logCapture.h"

namespace
{
// One signal as received. The defaulted comparison covers both fields, so whole vectors of changes
// can be compared in order by a single EXPECT_EQ.
struct Change
{
    SimSet::SetModification kind;
    SimObject* object;
    bool operator==(const Change&) const = default;
};

// The overrides do not call the base versions, so on this set a callback does nothing but append
// to its list. Tests clear or ignore the part of a list that their setup filled.
class RecordingSet : public SimSet
{
public:
    void onObjectAdded(SimObject* object) override { added.push_back(object); }
    void onObjectRemoved(SimObject* object) override { removed.push_back(object); }
    std::vector<SimObject*> added;
    std::vector<SimObject*> removed;
};

// The signal holds a delegate bound to this object's address, so a recorder must stay where it was
// built and outlive the last change made to the set. Changes made before it is constructed are not
// seen, which tests use to leave their setup out of the record.
struct SignalRecorder
{
    explicit SignalRecorder(SimSet* set) : mSet(set)
    {
        set->getSetModificationSignal().subscribe(
            SimSet::SetModificationSignal::DelegateSig::fromMethod<&SignalRecorder::onChange>(this));
    }
    // The set argument is dropped: each recorder subscribes to one set, so the sender is already
    // known.
    void onChange(SimSet::SetModification kind, SimSet*, SimObject* object)
    {
        changes.push_back({kind, object});
    }
    SimSet* mSet;
    std::vector<Change> changes;
};

// Returns a copy in list order, so the result is unaffected by later changes to the set. The
// pointers in it are compared, not followed.
std::vector<SimObject*> setMembers(SimSet* set)
{
    return std::vector<SimObject*>(set->begin(), set->end());
}
} // namespace

TEST(SimSet, AddingRaisesSignalAndCallbackOnce)
{
    test::SimKernel kernel;
    auto* set = new RecordingSet;
    EXPECT_TRUE(set->addToSim());
    SignalRecorder recorder(set);
    SimObject* a = test::newRegisteredObject();
    // Left out of the simulation on purpose: it separates the signal, which fires for any new
    // member, from the callback, which needs a registered one.
    auto* unregistered = new SimObject;

    set->addObject(a);
    // The second add of a member and the add of the set to itself must change nothing: four calls
    // give two members, two signals and one callback.
    set->addObject(a);
    set->addObject(unregistered);
    set->addObject(set);
    EXPECT_EQ(setMembers(set), (std::vector<SimObject*>{a, unregistered}));
    EXPECT_EQ(set->added, std::vector<SimObject*>{a}) << "callbacks only for registered members";
    EXPECT_EQ(recorder.changes,
              (std::vector<Change>{{SimSet::SetObjectAdded, a}, {SimSet::SetObjectAdded, unregistered}}));
    // Taken out before it is freed, so the set is not left listing it. As it was never registered,
    // it is released with plain delete rather than deleteObject.
    set->removeObject(unregistered);
    delete unregistered;
    set->deleteObject();
    a->deleteObject();
}

TEST(SimSet, AppendMovesAMemberToTheEndSilently)
{
    test::SimKernel kernel;
    auto* set = new RecordingSet;
    EXPECT_TRUE(set->addToSim());
    SimObject* a = test::newRegisteredObject();
    SimObject* b = test::newRegisteredObject();
    set->addObject(a);
    set->addObject(b);
    // Forgets the two adds of the setup, so that anything found in the list afterwards could come
    // only from appendObject.
    set->added.clear();
    set->appendObject(a);
    EXPECT_EQ(setMembers(set), (std::vector<SimObject*>{b, a}));
    EXPECT_TRUE(set->added.empty());
    set->deleteObject();
    a->deleteObject();
    b->deleteObject();
}

TEST(SimSet, InsertAndReorder)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    auto* set = new SimSet;
    EXPECT_TRUE(set->addToSim());
    SimObject* a = test::newRegisteredObject();
    SimObject* b = test::newRegisteredObject();
    SimObject* c = test::newRegisteredObject();
    SimObject* d = test::newRegisteredObject();
    SimObject* outsider = test::newRegisteredObject();
    set->addObject(a);
    set->addObject(b);
    // Position 0 puts the new member ahead of the present first: a, b becomes c, a, b.
    set->insertObject(c, 0);
    EXPECT_EQ(setMembers(set), (std::vector<SimObject*>{c, a, b}));
    // A position past the end is no error: with three members, 99 places d last.
    set->insertObject(d, 99);
    EXPECT_EQ(setMembers(set), (std::vector<SimObject*>{c, a, b, d}));
    // A negative position clamps to the first, also from script.
    set->removeObject(d);
    set->insertObject(d, -1);
    EXPECT_EQ(setMembers(set), (std::vector<SimObject*>{d, c, a, b}));
    set->removeObject(d);
    // The same clamp reached through the script method, with both objects addressed by id.
    Con::evaluateFormatted("%u.insert(%u, -1);", set->getId(), d->getId());
    EXPECT_EQ(setMembers(set), (std::vector<SimObject*>{d, c, a, b}));
    // Puts d back at the end, so the reorder checks start from c, a, b, d.
    set->removeObject(d);
    set->addObject(d);

    // Reordering fails if either the object or the target is not a member, and the order is left
    // as it was.
    EXPECT_FALSE(set->reorder(outsider, a));
    EXPECT_FALSE(set->reorder(a, outsider));
    // Moving a member before itself succeeds and changes nothing.
    EXPECT_TRUE(set->reorder(a, a));
    // A null target means the end: c, a, b, d becomes a, b, d, c.
    EXPECT_TRUE(set->reorder(c, nullptr));
    EXPECT_EQ(setMembers(set), (std::vector<SimObject*>{a, b, d, c}));
    // The object lands directly before its target, so d moves ahead of a and the others keep their
    // order.
    EXPECT_TRUE(set->reorder(d, a));
    EXPECT_EQ(setMembers(set), (std::vector<SimObject*>{d, a, b, c}));
    EXPECT_EQ(set->getObjectIndex(b), 2);
    EXPECT_EQ(set->getObjectIndex(outsider), -1);
    // Null is answered like any object that is not listed, with -1.
    EXPECT_EQ(set->getObjectIndex(nullptr), -1);

    set->deleteObject();
    for (SimObject* each : {a, b, c, d, outsider})
        each->deleteObject();
}

TEST(SimSet, DeletedMemberLeavesEverySet)
{
    test::SimKernel kernel;
    auto* first = new RecordingSet;
    EXPECT_TRUE(first->addToSim());
    auto* second = new RecordingSet;
    EXPECT_TRUE(second->addToSim());
    SimObject* member = test::newRegisteredObject();
    first->addObject(member);
    second->addObject(member);
    // Subscribed after the adds, so the only change each recorder can hold is the removal caused
    // by the deletion.
    SignalRecorder firstSignal(first);
    SignalRecorder secondSignal(second);
    member->deleteObject();
    EXPECT_TRUE(first->empty());
    EXPECT_TRUE(second->empty());
    EXPECT_EQ(firstSignal.changes, (std::vector<Change>{{SimSet::SetObjectRemoved, member}}));
    EXPECT_EQ(secondSignal.changes, (std::vector<Change>{{SimSet::SetObjectRemoved, member}}));
    // The member has left the simulation by then: no script callback for it.
    EXPECT_TRUE(first->removed.empty());
    first->deleteObject();
    second->deleteObject();
}

TEST(SimSet, ClearRemovesLastFirstThenSignalsCleared)
{
    test::SimKernel kernel;
    auto* set = new RecordingSet;
    EXPECT_TRUE(set->addToSim());
    SimObject* a = test::newRegisteredObject();
    SimObject* b = test::newRegisteredObject();
    set->addObject(a);
    set->addObject(b);
    SignalRecorder recorder(set);
    // Members leave from the back, so b goes before a, each with its own signal and callback. The
    // closing SetCleared signal has no object and comes once the members are out.
    set->clear();
    EXPECT_EQ(set->removed, (std::vector<SimObject*>{b, a}));
    EXPECT_EQ(recorder.changes, (std::vector<Change>{{SimSet::SetObjectRemoved, b},
                                                     {SimSet::SetObjectRemoved, a},
                                                     {SimSet::SetCleared, nullptr}}));
    // The watches went with the members: deleting them tells nobody.
    a->deleteObject();
    b->deleteObject();
    set->deleteObject();
}

TEST(SimSet, RemovedSetListsMembersByIdAndStopsWatching)
{
    test::SimKernel kernel;
    auto* set = new SimSet;
    EXPECT_TRUE(set->addToSim());
    SimObject* high = test::newRegisteredObject();
    SimObject* low = test::newRegisteredObject();
    // The object made later gets the smaller id, so order of adding (high, low) and order by id
    // (low, high) differ and the sort can be told from the order of adding.
    low->setId(high->getId() - 100);
    set->addObject(high);
    set->addObject(low);
    set->removeFromSim();
    EXPECT_EQ(setMembers(set), (std::vector<SimObject*>{low, high}));
    high->deleteObject();
    // Only the count is read from here on: the set still lists high, but that pointer no longer
    // leads to a live object.
    EXPECT_EQ(set->size(), 2u) << "no watch is left to take the member out";
    low->deleteObject();
    set->deleteObject();
}

TEST(SimSet, PathsInternalNamesAndCounts)
{
    test::SimKernel kernel;
    auto* outer = new SimSet;
    EXPECT_TRUE(outer->addToSim());
    auto* inner = new SimSet;
    inner->assignName("inner");
    EXPECT_TRUE(inner->addToSim());
    SimObject* leaf = test::newRegisteredObject("leaf");
    leaf->setInternalName("tag");
    outer->addObject(inner);
    inner->addObject(leaf);

    EXPECT_EQ(outer->findChildByPath("inner/leaf"), leaf);
    EXPECT_EQ(outer->findChildByPath("inner/none"), nullptr);
    const InternedString tag = StringTable::get().insert("tag");
    // Without recursion only direct members are searched, here just inner; leaf is one level down
    // and is found when the flag is true.
    EXPECT_EQ(outer->findObjectByInternalName(tag, false), nullptr);
    EXPECT_EQ(outer->findObjectByInternalName(tag, true), leaf);
    // Counts members at every level but not the set asked: inner and leaf make 2.
    EXPECT_EQ(outer->sizeRecursive(), 2u);

    std::vector<SimObject*> walked;
    // The walk yields a set before that set's own members, and does not yield the root it started
    // from.
    for (SimSetTreeIterator it(outer); !it.atEnd(); ++it)
        walked.push_back(*it);
    EXPECT_EQ(walked, (std::vector<SimObject*>{inner, leaf}));

    outer->deleteObject();
    inner->deleteObject();
    leaf->deleteObject();
}

TEST(SimSet, CyclesAreRefused)
{
    test::SimKernel kernel;
    test::LogCapture log;
    auto* a = new SimSet;
    EXPECT_TRUE(a->addToSim());
    auto* b = new SimSet;
    EXPECT_TRUE(b->addToSim());
    a->addObject(b);
    // The set b is already in a, so this add would close a loop; it is refused with an error in
    // the log and b stays empty.
    b->addObject(a);
    EXPECT_FALSE(b->isMember(a));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             String::format("SimSet::addObject - (%u) can't add (%u): it contains this set",
                                            b->getId(), a->getId())
                                 .c_str()));
    EXPECT_EQ(a->sizeRecursive(), 1u);
    a->deleteObject();
    b->deleteObject();
}

TEST(SimSet, DeleteAllObjectsDeletesMembers)
{
    test::SimKernel kernel;
    auto* set = new RecordingSet;
    EXPECT_TRUE(set->addToSim());
    // No pointers are kept, since deleteAllObjects destroys the members; the names are what the
    // test uses afterwards to ask whether they still exist. Contrast clear, which leaves members
    // alive.
    set->addObject(test::newRegisteredObject("gone1"));
    set->addObject(test::newRegisteredObject("gone2"));
    set->deleteAllObjects();
    EXPECT_TRUE(set->empty());
    EXPECT_EQ(Sim::lookupObject("gone1"), nullptr);
    EXPECT_EQ(Sim::lookupObject("gone2"), nullptr);
    set->deleteObject();
}

namespace
{
/// A registered set whose namespace chain reaches the "SimSet" methods.
SimSet* newScriptSet(const char* name)
{
    auto* set = new SimSet;
    set->assignName(name);
    set->setClassNamespace("SimSet");
    // EXPECT rather than ASSERT, because a fatal gtest assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(set->addToSim());
    return set;
}

// At namespace scope because recordCallback is a plain function with no object to store into. It
// keeps its contents from one test to the next, so each user clears it first.
std::vector<std::string> gCallbackCalls;

// Joins the arguments with single spaces, the method name first and the object's id second: a call
// of ping with the argument x is stored as "ping", the id and "x" in one string.
void recordCallback(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    std::string text = argv[0].getText();
    for (std::int32_t i = 1; i < argc; ++i)
        text += std::string(" ") + argv[i].getText();
    gCallbackCalls.push_back(text);
}
} // namespace

TEST(SimSet, ScriptMethodsReachTheSet)
{
    test::SimKernel kernel;
    test::LogCapture log;
    test::ScriptEngine engine;
    SimSet* set = newScriptSet("ScriptSet");
    SimObject* a = test::newRegisteredObject("memberA");
    SimObject* b = test::newRegisteredObject("memberB");

    // A name that resolves to no object is reported in the log, and the two members named before
    // it are still added, hence the count of 2.
    test::callMethod(set, {"add", "memberA", "memberB", "nobody"});
    EXPECT_TRUE(log.contains("Set::add: Object \"nobody\" doesn't exist"));
    EXPECT_EQ(test::callMethod(set, {"getCount"}), "2");
    EXPECT_EQ(test::callMethod(set, {"getObject", "1"}), b->getIdString());
    // Unlike insert, getObject does not clamp: a negative index logs an error and returns an empty
    // string.
    EXPECT_EQ(test::callMethod(set, {"getObject", "-1"}), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Set::getObject - index out of range."));
    EXPECT_EQ(test::callMethod(set, {"getObjectIndex", "memberB"}), "1");
    EXPECT_EQ(test::callMethod(set, {"isMember", "memberA"}), "1");
    EXPECT_EQ(test::callMethod(set, {"findObject", "memberB"}), b->getIdString());
    EXPECT_EQ(test::callMethod(set, {"findObject", "memberC"}), "");

    // The three script moves are checked by position: a, b becomes b, a, then a, b again, then b,
    // a, as reorderChild puts its first argument before its second.
    test::callMethod(set, {"bringToFront", "memberB"});
    EXPECT_EQ(setMembers(set), (std::vector<SimObject*>{b, a}));
    test::callMethod(set, {"pushToBack", "memberB"});
    EXPECT_EQ(setMembers(set), (std::vector<SimObject*>{a, b}));
    test::callMethod(set, {"reorderChild", "memberB", "memberA"});
    EXPECT_EQ(setMembers(set), (std::vector<SimObject*>{b, a}));

    // The set is not a member of itself, so its own name draws the message while memberA is
    // removed as asked.
    test::callMethod(set, {"remove", "memberA", "ScriptSet"});
    EXPECT_TRUE(log.contains("Set::remove: Object \"ScriptSet\" does not exist in set"));
    EXPECT_EQ(setMembers(set), std::vector<SimObject*>{b});
    // With one member left the random choice has a single outcome, so it can be compared exactly.
    // On the empty set below, the result is an empty string.
    EXPECT_EQ(test::callMethod(set, {"getRandom"}), b->getIdString());
    test::callMethod(set, {"clear"});
    EXPECT_TRUE(set->empty());
    EXPECT_EQ(test::callMethod(set, {"getRandom"}), "");

    set->deleteObject();
    a->deleteObject();
    b->deleteObject();
}

TEST(SimSet, ScriptCallbacksOnRegisteredSets)
{
    test::SimKernel kernel;
    StringTable& names = StringTable::get();
    Namespace* ns = Namespace::find(names.insert("CallbackSet"));
    // The counts include the method name: name, set id and member id make exactly 3. The namespace
    // is the set's own object name, which is how the callbacks are found.
    ns->addCommand(names.insert("onObjectAdded"), recordCallback, "", 3, 3);
    ns->addCommand(names.insert("onObjectRemoved"), recordCallback, "", 3, 3);
    gCallbackCalls.clear();

    auto* set = new SimSet;
    set->assignName("CallbackSet");
    EXPECT_TRUE(set->addToSim());
    SimObject* member = test::newRegisteredObject();
    set->addObject(member);
    set->removeObject(member);
    const std::string ids = std::string(set->getIdString()) + " " + member->getIdString();
    EXPECT_EQ(gCallbackCalls, (std::vector<std::string>{"onObjectAdded " + ids, "onObjectRemoved " + ids}));

    // The set is already empty here, and member is still registered, so the silence that follows
    // is due to the set alone.
    set->removeFromSim();
    gCallbackCalls.clear();
    set->addObject(member);
    EXPECT_TRUE(gCallbackCalls.empty()) << "an unregistered set raises no script callback";
    set->deleteObject();
    member->deleteObject();
}

TEST(SimSet, CallOnChildrenRecursesIntoMemberSets)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    StringTable& names = StringTable::get();
    // The least count is 2, the name and the object's id. The maximum of 0 does not forbid more:
    // the first call below passes a third argument, x.
    Namespace::find(names.insert("Caller"))->addCommand(names.insert("ping"), recordCallback, "", 2, 0);
    gCallbackCalls.clear();

    SimSet* outer = newScriptSet("OuterSet");
    auto* inner = new SimSet;
    EXPECT_TRUE(inner->addToSim());
    auto* direct = new SimObject;
    direct->setClassNamespace("Caller");
    EXPECT_TRUE(direct->addToSim());
    auto* nested = new SimObject;
    nested->setClassNamespace("Caller");
    EXPECT_TRUE(nested->addToSim());
    outer->addObject(direct);
    outer->addObject(inner);
    inner->addObject(nested);

    // Calls go in member order, descending into inner when it is reached, so direct answers before
    // nested. The set inner has no ping of its own and leaves no entry.
    test::callMethod(outer, {"callOnChildren", "ping", "x"});
    EXPECT_EQ(gCallbackCalls,
              (std::vector<std::string>{std::string("ping ") + direct->getIdString() + " x",
                                        std::string("ping ") + nested->getIdString() + " x"}));
    gCallbackCalls.clear();
    test::callMethod(outer, {"callOnChildrenNoRecurse", "ping"});
    EXPECT_EQ(gCallbackCalls, std::vector<std::string>{std::string("ping ") + direct->getIdString()});

    // The vector type is spelled out because the pointers are of two types, SimSet and SimObject,
    // from which a bare braced list could not deduce one.
    for (SimObject* each : std::vector<SimObject*>{outer, inner, direct, nested})
        each->deleteObject();
}

TEST(SimSet, CallOnChildrenFromScriptReachesNestedSetsAfterMethodsMakeCalls)
{
    // The method makes calls of its own: the members of the nested set are
    // still called with the method and arguments the script passed.
    test::SimKernel kernel;
    test::ScriptEngine engine;
    Con::evaluateText("function SimSetTestTagged::hit(%this, %a, %b)"
                      "{ $simSetTestLog = $simSetTestLog @ %this.tag @ %a @ %b @ getSubStr(\"abcdef\", 1, 2) @ \" \"; }"
                      "$simSetTestLog = \"\";"
                      "$simSetTestOuter = new SimSet(); $simSetTestInner = new SimSet();"
                      "$simSetTestOuter.add(new ScriptObject() { class = SimSetTestTagged; tag = \"x\"; });"
                      "$simSetTestOuter.add($simSetTestInner);"
                      "$simSetTestInner.add(new ScriptObject() { class = SimSetTestTagged; tag = \"y\"; });"
                      "$simSetTestInner.add(new ScriptObject() { class = SimSetTestTagged; tag = \"z\"; });"
                      "$simSetTestOuter.callOnChildren(\"hit\", 1, \"q\");");
    // Each entry is the tag, then 1, then q, then the two characters from index 1 of "abcdef",
    // which are bc, then a space. For tag x that gives "x1qbc "; y and z follow from the nested
    // set.
    EXPECT_EQ(std::string(Con::getVariableText("$simSetTestLog")), "x1qbc y1qbc z1qbc ");
}

TEST(SimSet, GroupTreeIteratorSkipsPlainSets)
{
    test::SimKernel kernel;
    auto* top = new SimGroup;
    EXPECT_TRUE(top->addToSim());
    auto* set = new SimSet;
    EXPECT_TRUE(set->addToSim());
    auto* group = new SimGroup;
    EXPECT_TRUE(group->addToSim());
    SimObject* inSet = test::newRegisteredObject();
    SimObject* inGroup = test::newRegisteredObject();
    top->addObject(set);
    top->addObject(group);
    set->addObject(inSet);
    group->addObject(inGroup);

    std::vector<SimObject*> walked;
    for (SimGroupTreeIterator it(top); !it.atEnd(); ++it)
        walked.push_back(*it);
    // The plain set is itself listed as a member of top, but the iterator does not go into it, so
    // inSet is missing while inGroup, inside a group, appears.
    EXPECT_EQ(walked, (std::vector<SimObject*>{set, group, inGroup}));
    // The plain set would not delete inSet, so it is removed and deleted by hand. Deleting top
    // then takes set, group and inGroup with it.
    set->removeObject(inSet);
    inSet->deleteObject();
    top->deleteObject();
}

TEST(SimSet, HideAndShowSceneObjects)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    test::LogCapture log;
    auto* unnamed = new SimSet;
    EXPECT_TRUE(unnamed->addToSim());
    auto* scene = new SceneObject;
    EXPECT_TRUE(scene->addToSim());
    SimObject* plain = test::newRegisteredObject();
    unnamed->addObject(scene);
    unnamed->addObject(plain);

    // Both kinds of member are in the set, and only the scene object has rendering to switch off.
    // The missing name costs a warning but does not stop the hiding.
    test::callMethod(unnamed, {"hideObjects"});
    EXPECT_FALSE(scene->isRenderEnabled());
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     String::format("Warning: SimSet::hideObjects - object %u of class SimSet has no name.",
                                    unnamed->getId())
                         .c_str()));

    auto* named = new SimGroup;
    named->assignName("VisibleGroup");
    EXPECT_TRUE(named->addToSim());
    named->addObject(scene);
    test::callMethod(named, {"hideObjects"});
    // Visibility is kept under the group's name, and the lookup ignores case: the group was named
    // "VisibleGroup".
    EXPECT_FALSE(CGameMap::getObjectVisibility("visiblegroup"));
    test::callMethod(named, {"showObjects"});
    EXPECT_TRUE(scene->isRenderEnabled());
    EXPECT_TRUE(CGameMap::getObjectVisibility("VisibleGroup"));

    unnamed->deleteObject();
    // Scene is a member of this group and goes with it, so it gets no deletion of its own; plain
    // was only in the set and does.
    named->deleteObject();
    plain->deleteObject();
}

TEST(SimSet, VrixChildrenAreTheMembers)
{
    test::SimKernel kernel;
    auto* set = new SimSet;
    EXPECT_TRUE(set->addToSim());
    SimObject* member = test::newRegisteredObject();
    // The set converts implicitly to this interface, so children added through it are ordinary
    // members. An index past the end gives null, and a plain SimObject does not implement the
    // interface at all.
    VrixChildren* children = set;
    children->addVrixChild(member);
    EXPECT_EQ(children->getVrixChildCount(), 1u);
    EXPECT_EQ(children->getVrixChildAt(0), member);
    EXPECT_EQ(children->getVrixChildAt(1), nullptr);
    EXPECT_EQ(dynamic_cast<VrixChildren*>(static_cast<SimObject*>(member)), nullptr);
    set->deleteObject();
    member->deleteObject();
}

// A set's lock is the owner's to take again, and another thread waits for
// the last of the owner's unlocks; an unlock by a thread that does not hold
// it changes nothing. Two threads that take it in turn never overlap.
TEST(SimSet, LockIsRecursiveAndMakesOtherThreadsWait)
{
    SimSetLock lock;
    // Taken twice by this thread, so two unlocks by this thread are needed before another can
    // enter.
    lock.lock();
    lock.lock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        lock.unlock(); // not the holder's: nothing
        lock.lock();
        entered.store(true);
        lock.unlock();
    });
    // Brings the holder's count from 2 to 1, so the other thread must still wait.
    lock.unlock();
    // Gives the other thread time to enter if the lock would let it. Yielding proves nothing about
    // scheduling: a broken lock might pass unnoticed, but a working one cannot fail here.
    for (int i = 0; i < 2000; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(entered.load()) << "entered while the owner still held the lock once";
    lock.unlock();
    other.join();
    EXPECT_TRUE(entered.load());

    // Plain integers on purpose: the lock is all that orders access to them, and they are read
    // after both threads have joined.
    int inside = 0;
    int overlaps = 0;
    long total = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i)
        {
            lock.lock();
            lock.lock();
            // With exclusion the counter goes from 0 to 1 and back within one turn; any other
            // value here means a second thread was inside too.
            if (++inside != 1)
                ++overlaps;
            ++total;
            --inside;
            lock.unlock();
            lock.unlock();
        }
    };
    std::thread first(work);
    std::thread second(work);
    // The test's own thread is the third worker, so the total is 3 times 20000, or 60000, if no
    // increment is lost.
    work();
    first.join();
    second.join();
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(total, 60000);
}
