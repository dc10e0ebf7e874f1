// SimSet: membership, ordering, lookups and the depth-first walk.
#include "console/sim/simSet.h"

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObjectTextForm.h"
#include "core/strings/stringTable.h"
#include "core/util/lastTypeCast.h"
#include "math/mRandom.h"
#include "scene/sceneObject.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Keeps an ordered list of object references under a recursive lock and tells listeners when it
// changes. An addition first refuses a cycle, then changes the list and registers a deletion
// notice together under the lock, and raises the signal and the script callback afterwards. The
// notice is what brings a deleted member back through onDeleteNotify, from where it leaves by the
// ordinary removal path. deleteAllObjects and onRemove bypass that path and raise nothing
// themselves. The tree iterator serves the cycle check, and the console bindings at the end turn
// script arguments into calls on these same methods.
void (*SimSet::smVisibilityRecorder)(const char* name, bool visible) = nullptr;

// Slow path of lock(), entered when another thread owns the lock. It returns with mOwner set to
// me; the caller then sets mDepth to 1, so the depth is not touched here.
void SimSetLock::waitAndLock(const void* me)
{
    // Counted before the first attempt. unlock() clears the owner and then reads this count, so
    // either it sees the waiter and wakes it, or the exchange below already finds the lock free.
    // Counting after a failed attempt could lose the wake-up and leave this thread asleep.
    mWaiters.fetch_add(1, std::memory_order_seq_cst);
    for (;;)
    {
        // Reset on each turn because a failed exchange overwrites it with the owner it saw. That
        // value is what the wait below compares against.
        const void* expected = nullptr;
        if (mOwner.compare_exchange_strong(expected, me, std::memory_order_seq_cst))
            break;
        // Returns once the owner is no longer the one seen.
        mOwner.wait(expected, std::memory_order_relaxed);
    }
    // Relaxed is enough: a count read too high only costs unlock() a needless notify_all.
    mWaiters.fetch_sub(1, std::memory_order_relaxed);
}

namespace
{
// Holds a set's lock for a scope, so early returns release it too. Nesting on one thread only
// raises the depth, which lets a method that holds the lock call another that takes it. Copying is
// deleted because a copy would unlock a second time.
class SetLock
{
public:
    explicit SetLock(SimSet* set) : mSet(set) { mSet->lock(); }
    ~SetLock() { mSet->unlock(); }
    SetLock(const SetLock&) = delete;
    SetLock& operator=(const SetLock&) = delete;

private:
    SimSet* mSet;
};

/// True when needle is haystack or lies anywhere under it.
bool setContains(SimSet* haystack, SimObject* needle)
{
    // The cast to SimObject makes both sides the same pointer type; SimSet has a second base
    // besides SimObject.
    if (static_cast<SimObject*>(haystack) == needle)
        return true;
    // The walk also compares member sets themselves, not just their contents, so a needle that is
    // a set is found at whatever depth it lies.
    for (SimSetTreeIterator it(haystack); !it.atEnd(); ++it)
        if (*it == needle)
            return true;
    return false;
}
} // namespace

ConcreteClassRep<SimSet> SimSet::sClassRep("SimSet", "TypeSimSet", &SimObject::sClassRep);

SimSet::SimSet() = default;

SimSet::~SimSet() = default;

// ---------------------------------------------------------------------------
// Callbacks

void SimSet::onObjectAdded(SimObject* object)
{
    // Virtual step between raiseAdded and the script side: an override can act on the new member
    // or suppress the script callback.
    raiseSimSetObjectAdded(this, object);
}

void SimSet::onObjectRemoved(SimObject* object)
{
    raiseSimSetObjectRemoved(this, object);
}

void SimSet::raiseAdded(SimObject* object)
{
    // Most sets (the root group above all) have no listener: a notify would
    // still set up its walk for every member added and removed.
    if (!mSetModificationSignal.isEmpty())
        mSetModificationSignal.notify(SetObjectAdded, this, object);
    // The signal above reports every new member, but the callback is limited to registered ones. A
    // member added before its registration therefore reaches signal listeners only.
    if (object->isProperlyAdded())
        onObjectAdded(object);
}

void SimSet::raiseRemoved(SimObject* object)
{
    // Mirrors raiseAdded: signal first, then callback, and by now the object is no longer in the
    // list.
    if (!mSetModificationSignal.isEmpty())
        mSetModificationSignal.notify(SetObjectRemoved, this, object);
    if (object->isProperlyAdded())
        onObjectRemoved(object);
}

// ---------------------------------------------------------------------------
// Membership

bool SimSet::wouldMakeCycle(SimObject* object, const char* operation)
{
    // An object that is not a set can contain nothing, so it passes without a walk.
    auto* set = lastTypeCast<SimSet>(object);
    // The search runs downwards from the object being added, looking for this set. With A holding
    // B, B.addObject(A) walks A, meets B and is refused, while A.addObject(B) passes this test.
    // Self-addition yields false here because the callers have already turned it away.
    if (!set || set == this || !setContains(set, this))
        return false;
    Con::errorLine("%s - (%u) can't add (%u): it contains this set", operation, getId(), object->getId());
    return true;
}

void SimSet::addObject(SimObject* object)
{
    // Null and self-addition are dropped silently; only a longer cycle logs an error.
    if (!object || object == this)
        return;
    if (wouldMakeCycle(object, "SimSet::addObject"))
        return;
    // Carries the outcome out of the locked block, so that the callbacks run after this method has
    // released the lock.
    bool appended = false;
    {
        SetLock lock(this);
        // False for an object that is already a member, which keeps its place and gets no second
        // deletion notice or callback.
        appended = mObjectList.append(object);
        if (appended)
            notifyOnDeletionOf(object);
    }
    if (appended)
        raiseAdded(object);
}

void SimSet::appendObject(SimObject* object)
{
    if (!object || object == this)
        return;
    if (wouldMakeCycle(object, "SimSet::appendObject"))
        return;
    bool appended = false;
    {
        SetLock lock(this);
        // Only a true result counts as a new member. One that merely moved to the end already has
        // its deletion notice, and nobody is told of the move.
        appended = mObjectList.appendOrMoveToEnd(object);
        if (appended)
            notifyOnDeletionOf(object);
    }
    if (appended)
        raiseAdded(object);
}

void SimSet::insertObject(SimObject* object, std::int32_t index)
{
    if (!object)
        return;
    // The class's own addObject: a group must take the object out of its old group.
    addObject(object);
    // With fewer than two members there is no other position to move to.
    if (size() < 2)
        return;
    // Clamped against the size after the addition. Inserting C at 1 into [A, B] first gives [A, B,
    // C], then moves C before B: [A, C, B]. A negative index becomes 0, and one past the end
    // becomes size(), which needs no move.
    const auto position = static_cast<std::uint32_t>(std::clamp<std::int64_t>(index, 0, size()));
    // If addObject refused the object, reorder finds that it is not a member and changes nothing.
    if (position != size())
        reorder(object, mObjectList[position]);
}

void SimSet::removeObject(SimObject* object)
{
    bool removed = false;
    {
        SetLock lock(this);
        // False when the object was not a member, so a repeated removal cancels no notice and
        // raises nothing.
        removed = mObjectList.removeKeepingOrder(object);
        if (removed)
            cancelDeletionNotice(object);
    }
    if (removed)
        raiseRemoved(object);
}

void SimSet::removeLastObject()
{
    SimObject* object = nullptr;
    {
        SetLock lock(this);
        // The emptiness test and the pop share one lock, so no other thread can take the last
        // member in between.
        if (mObjectList.empty())
            return;
        object = mObjectList.last();
        // Dropped from the list before the notice is cancelled and the removal raised, so
        // listeners see the set without it.
        mObjectList.pop_back();
        cancelDeletionNotice(object);
    }
    raiseRemoved(object);
}

void SimSet::clear()
{
    {
        // removeLastObject takes the lock again and releases only its own level. The removal
        // callbacks therefore run with this outer level still held, and other threads wait until
        // the set is empty.
        SetLock lock(this);
        while (!mObjectList.empty())
            removeLastObject();
    }
    // Sent once the lock is released, even if the set was empty to begin with. Clearing three
    // members gives listeners three SetObjectRemoved and then one SetCleared with a null object.
    mSetModificationSignal.notify(SetCleared, this, nullptr);
}

bool SimSet::reorder(SimObject* object, SimObject* target)
{
    SetLock lock(this);
    // Tested before the other cases, so a non-member gives false whatever the target is. It also
    // means the move to the end below can never add a new member without a deletion notice.
    if (!mObjectList.contains(object))
        return false;
    // Moving an object before itself counts as success and leaves the order alone.
    if (target == object)
        return true;
    if (!target)
    {
        mObjectList.appendOrMoveToEnd(object);
        return true;
    }
    if (!mObjectList.contains(target))
        return false;
    // Moves within the list only: no signal or callback is raised. In [A, B, C], placing C before
    // A gives [C, A, B].
    mObjectList.moveBefore(object, target);
    return true;
}

void SimSet::deleteAllObjects()
{
    // Held across all the deletions. Script run by a deletion can use this set again on the same
    // thread, while other threads wait.
    SetLock lock(this);
    while (!mObjectList.empty())
    {
        SimObject* object = mObjectList.last();
        // Taken out before the object is deleted. The removeObject reached through onDeleteNotify
        // then finds no entry and raises nothing, and the loop advances with every turn.
        mObjectList.pop_back();
        object->deleteObject();
    }
}

void SimSet::onDeleteNotify(SimObject* object)
{
    // Goes through the virtual removeObject, so a deleted member is reported like any other
    // removal and a derived set can add its own cleanup.
    removeObject(object);
}

void SimSet::onRemove()
{
    {
        SetLock lock(this);
        mObjectList.sortById();
        // Withdraws the notices so that a member deleted later does not call back into this set.
        // The entries stay in the list and no removal is raised. This comes before the base class
        // takes the set out of the simulation.
        for (std::uint32_t i = mObjectList.size(); i-- > 0;)
            cancelDeletionNotice(mObjectList[i]);
    }
    SimObject::onRemove();
}

// ---------------------------------------------------------------------------
// Queries

std::int32_t SimSet::getObjectIndex(SimObject* object)
{
    if (!object)
        return -1;
    SetLock lock(this);
    return mObjectList.indexOf(object);
}

bool SimSet::isMember(SimObject* object)
{
    SetLock lock(this);
    return mObjectList.contains(object);
}

std::uint32_t SimSet::sizeRecursive()
{
    // Cycles are refused on insertion, so the walk ends.
    std::uint32_t count = 0;
    // Counts places, not distinct objects: a set holding X and a member set that also holds X
    // gives 3, for X, the member set and X again.
    for (SimObject* member : mObjectList)
    {
        ++count;
        if (auto* set = dynamic_cast<SimSet*>(member))
            count += set->sizeRecursive();
    }
    return count;
}

void SimSet::write(Stream& stream, std::uint32_t tabStop, std::uint32_t flags)
{
    SimObjectText::writeSet(this, stream, tabStop, flags);
}

SimObject* SimSet::findChildByPath(const char* path)
{
    if (!path)
        return nullptr;
    const char* slash = std::strchr(path, '/');
    // Length of the first path segment only. For "a/b/c" it is 1, and "b/c" is left for the child
    // that bears the name "a".
    const std::size_t length = slash ? static_cast<std::size_t>(slash - path) : std::strlen(path);
    const InternedString name = StringTable::get().lookupn(path, length);
    // Without this return a null name would match the first unnamed member.
    if (name.isNull())
        return nullptr;
    SimObject* found = nullptr;
    {
        SetLock lock(this);
        // Names may repeat within a set; the first match in list order wins, and a later namesake
        // is not tried even if the rest of the path fails.
        for (SimObject* member : mObjectList)
            if (member->getName() == name)
            {
                found = member;
                break;
            }
    }
    // Done after the lock is released, so a path never holds two sets' locks at once. The call is
    // virtual, so the child decides how the remaining segments are resolved.
    if (found && slash)
        return found->findChildByPath(slash + 1);
    return found;
}

SimObject* SimSet::findObjectByInternalName(InternedString internalName, bool searchChildren)
{
    for (SimObject* member : mObjectList)
    {
        // A member is compared before its own contents are searched, so an outer match wins over
        // one nested in the same member.
        if (member->getInternalName() == internalName)
            return member;
        if (searchChildren)
            if (auto* set = dynamic_cast<SimSet*>(member))
                if (SimObject* found = set->findObjectByInternalName(internalName, true))
                    return found;
    }
    return nullptr;
}

SimObject* SimSet::findObjectByDeclaration(const char* fileName, std::int32_t line)
{
    if (!fileName || line < 0)
        return nullptr;
    // Interned once so that each member is compared by table entry rather than by text.
    const InternedString file = StringTable::get().insert(fileName);
    for (SimObject* member : mObjectList)
    {
        if (member->getFilename() == file && member->getDeclarationLine() == line)
            return member;
        if (auto* set = dynamic_cast<SimSet*>(member))
            if (SimObject* found = set->findObjectByDeclaration(fileName, line))
                return found;
    }
    return nullptr;
}

void SimSet::scriptSort(const char* functionName)
{
    // Held while the script comparison runs, so other threads cannot change the list during the
    // sort. The function itself may call this set's methods on the same thread.
    SetLock lock(this);
    mObjectList.sortByScript(functionName);
}

SimObject* SimSet::clone()
{
    SimObject* copy = SimObject::clone();
    if (!copy)
        return nullptr;
    // The members are added through the SimSet interface, so a copy that is not a set is deleted
    // again rather than returned or leaked.
    auto* set = dynamic_cast<SimSet*>(copy);
    if (!set)
    {
        copy->deleteObject();
        return nullptr;
    }
    // The members are not duplicated: the new set refers to the same objects, added in the same
    // order.
    for (SimObject* member : mObjectList)
        set->addObject(member);
    return set;
}

// ---------------------------------------------------------------------------
// Depth-first walk

SimSetTreeIterator::SimSetTreeIterator(SimSet* set, bool groupsOnly) : mGroupsOnly(groupsOnly)
{
    // An empty or null set leaves the stack empty, which is the end state, so a fresh iterator
    // either has a current member or is at its end. The stack holds plain set pointers and takes
    // no lock: the sets being walked must stay alive and unchanged until the walk ends.
    if (set && !set->empty())
        mStack.push_back({set, 0});
}

bool SimSetTreeIterator::descends(SimObject* object) const
{
    // Decides only whether to enter the object. With groupsOnly a plain set is still visited as a
    // member, but its contents are skipped.
    return mGroupsOnly ? dynamic_cast<SimGroup*>(object) != nullptr
                       : dynamic_cast<SimSet*>(object) != nullptr;
}

SimObject* SimSetTreeIterator::operator*() const
{
    if (mStack.empty())
        return nullptr;
    // The top entry names the current member by set and index; the entries below it mark the path
    // back to the starting set.
    const Entry& top = mStack.last();
    return top.set->at(top.index);
}

void SimSetTreeIterator::popExhausted()
{
    // A loop, because finishing one set may also finish its parent, when the child was the
    // parent's last member.
    while (!mStack.empty() && mStack.last().index >= mStack.last().set->size())
    {
        mStack.pop_back();
        // The parent's index still points at the set just finished, which was visited before its
        // contents. Without this step the walk would enter that set again.
        if (!mStack.empty())
            ++mStack[mStack.size() - 1].index;
    }
}

SimSetTreeIterator& SimSetTreeIterator::operator++()
{
    if (mStack.empty())
        return *this;
    SimObject* current = **this;
    auto* set = dynamic_cast<SimSet*>(current);
    // An empty member set is passed over like a plain object; pushing it would leave a top entry
    // with no member at index 0.
    if (set && descends(current) && !set->empty())
    {
        // For a set holding S and Y, where S holds X, the walk gives S, X, Y. Leaving S pushes S
        // at 0; leaving X exhausts S, pops it and moves the outer index from 0 to 1, which is Y.
        mStack.push_back({set, 0});
        return *this;
    }
    ++mStack[mStack.size() - 1].index;
    popExhausted();
    return *this;
}

// ---------------------------------------------------------------------------
// Script methods

namespace
{
SimSet* setOf(SimObject* object)
{
    // Gives null for a null object as well as for one that is not a set, so the methods below need
    // a single test.
    return dynamic_cast<SimSet*>(object);
}

const char* classNameOf(SimObject* object)
{
    const InternedString name = object->getClassNameEntry();
    // Empty text rather than null, since the result goes straight into %s formats.
    return name.isNull() ? "" : name.c_str();
}

const char* objectResult(SimObject* object)
{
    // Scripts receive an object as its id text, and empty text stands for no object.
    return object ? Con::copyStringToReturnText(String(object->getIdString())) : "";
}

/// Shows or hides the set's scene objects, and records the visibility of
/// the set under its name in the game map.
void setMembersVisible(SimSet* set, bool visible, const char* caller)
{
    // A missing name only prevents the recording, as the name is its key. The members below are
    // still shown or hidden.
    if (set->getName().isNull())
        Con::warnLine("Warning: %s - object %u of class %s has no name.", caller, set->getId(),
                      classNameOf(set));
    else if (SimSet::smVisibilityRecorder)
        SimSet::smVisibilityRecorder(set->getName().c_str(), visible);
    // Direct members only: a member set is not entered, and members that are not scene objects are
    // ignored.
    for (std::uint32_t i = 0; i < set->size(); ++i)
        if (auto* sceneObject = dynamic_cast<SceneObject*>(set->at(i)))
            sceneObject->setRenderEnabled(visible);
}

/// Calls the method callArgs[0] names on every member that has it, with the
/// member's id in idCell (callArgs[1]) and count arguments in all,
/// descending into member sets when asked.
void callOnMemberList(SimSet* set, std::int32_t count, ScriptValueRef* callArgs, ScriptValue& idCell,
                      const char* method, bool recurse)
{
    // A called method may add or remove members, so the index is checked against a fresh size() on
    // each turn.
    for (std::uint32_t i = 0; i < set->size(); ++i)
    {
        SimObject* member = set->at(i);
        if (member->isMethod(method))
        {
            // callArgs[1] refers to this cell, so rewriting its text changes the argument for the
            // next call without rebuilding the array. Nested levels share the same cell, which is
            // why it is set right before each call.
            idCell.setText(member->getIdString());
            Con::execute(member, count, callArgs, false);
        }
        if (recurse)
            if (SimSet* child = setOf(member))
                callOnMemberList(child, count, callArgs, idCell, method, true);
    }
}

/// Calls method on every member that has it, descending into member sets
/// when asked. The arguments are the method name, a slot for the member's
/// id, then at most 19 more, copied once for the whole walk.
void callOnMembers(SimSet* set, std::int32_t argc, ScriptValueRef* argv, bool recurse)
{
    constexpr std::int32_t MaxExtraArgs = 19;
    // Script arguments start at argv[2], the method name, so the extra ones start at argv[3]. With
    // argc 5 there are 2 extras and 4 call arguments in all; with argc 30 the 27 extras are cut to
    // 19, which fills the 21 slots exactly. The registered minimum of 3 keeps this from going
    // negative.
    const std::int32_t extra = std::min(argc - 3, MaxExtraArgs);
    ScriptValue idCell;
    ScriptValueRef callArgs[2 + MaxExtraArgs];
    callArgs[0] = argv[2];
    callArgs[1] = ScriptValueRef(&idCell);
    for (std::int32_t i = 0; i < extra; ++i)
        callArgs[2 + i] = argv[3 + i];
    callOnMemberList(set, 2 + extra, callArgs, idCell, argv[2].getText(), recurse);
}

// Both entries below take its address, so it must have static lifetime. They register a name, help
// text and this signature, with no function bound.
const ConsoleFunctionHeader kMemberCallbackHeader{"void", "( SimObject* object )", ""};
ConsoleConstructor gOnObjectAddedCallback("SimSet", "onObjectAdded",
                                          "Called when an object is added to the set.",
                                          &kMemberCallbackHeader);
ConsoleConstructor gOnObjectRemovedCallback("SimSet", "onObjectRemoved",
                                            "Called when an object is removed from the set.",
                                            &kMemberCallbackHeader);

// The + turns the captureless lambda into a plain function pointer, whose type carries the return
// type. The closing numbers are the least and greatest argc, counting the two entries that precede
// the first script argument.
ConsoleConstructor gListObjects(
    "SimSet", "listObjects",
    +[](SimObject* object, std::int32_t, ScriptValueRef*)
    {
        SimSet* set = setOf(object);
        if (!set)
            return;
        SetLock lock(set);
        for (std::uint32_t i = 0; i < set->size(); ++i)
        {
            SimObject* member = set->at(i);
            const char* group = setOf(member) ? "(g)" : "";
            if (!member->getName().isNull())
                Con::printLine("   %u,\"%s\": %s %s", member->getId(), member->getName().c_str(),
                               classNameOf(member), group);
            else
                Con::printLine("   %u: %s %s", member->getId(), classNameOf(member), group);
        }
    },
    "() Dump a list of all objects contained in the set to the console.", 2, 2);

// The closing 0 leaves the number of arguments open.
ConsoleConstructor gAdd(
    "SimSet", "add",
    +[](SimObject* object, std::int32_t argc, ScriptValueRef* argv)
    {
        SimSet* set = setOf(object);
        for (std::int32_t i = 2; set && i < argc; ++i)
        {
            // An unknown name or id is reported and skipped; the remaining arguments are still
            // added.
            if (SimObject* member = Sim::lookupObject(argv[i].getText()))
                set->addObject(member);
            else
                Con::printLine("Set::add: Object \"%s\" doesn't exist", argv[i].getText());
        }
    },
    "( SimObject objects... ) Add the given objects to the set.", 3, 0);

ConsoleConstructor gRemove(
    "SimSet", "remove",
    +[](SimObject* object, std::int32_t argc, ScriptValueRef* argv)
    {
        SimSet* set = setOf(object);
        if (!set)
            return;
        // Keeps the membership test and the removal one step for other threads. It also means that
        // the removal callbacks run here with the lock still held.
        SetLock lock(set);
        for (std::int32_t i = 2; i < argc; ++i)
        {
            SimObject* member = Sim::lookupObject(argv[i].getText());
            if (member && set->isMember(member))
                set->removeObject(member);
            else
                Con::printLine("Set::remove: Object \"%s\" does not exist in set", argv[i].getText());
        }
    },
    "( SimObject objects... ) Remove the given objects from the set.", 3, 0);

ConsoleConstructor gClear(
    "SimSet", "clear",
    +[](SimObject* object, std::int32_t, ScriptValueRef*)
    {
        if (SimSet* set = setOf(object))
            set->clear();
    },
    "Remove all objects from the set.", 2, 2);

ConsoleConstructor gDeleteAllObjects(
    "SimSet", "deleteAllObjects",
    +[](SimObject* object, std::int32_t, ScriptValueRef*)
    {
        if (SimSet* set = setOf(object))
            set->deleteAllObjects();
    },
    "() Delete all objects in the set.", 2, 2);

ConsoleConstructor gGetRandom(
    "SimSet", "getRandom",
    +[](SimObject* object, std::int32_t, ScriptValueRef*) -> const char*
    {
        SimSet* set = setOf(object);
        // The empty test also keeps the remainder below from dividing by zero.
        if (!set || set->empty())
            return "";
        return objectResult(set->at(globalRandom.nextInt() % set->size()));
    },
    "() Return a random object from the set.", 2, 2);

ConsoleConstructor gCallOnChildren(
    "SimSet", "callOnChildren",
    +[](SimObject* object, std::int32_t argc, ScriptValueRef* argv)
    {
        if (SimSet* set = setOf(object))
            callOnMembers(set, argc, argv, true);
    },
    "( string method, string args... ) Call a method on all objects contained in the set, recursively.", 3,
    0);

ConsoleConstructor gCallOnChildrenNoRecurse(
    "SimSet", "callOnChildrenNoRecurse",
    +[](SimObject* object, std::int32_t argc, ScriptValueRef* argv)
    {
        if (SimSet* set = setOf(object))
            callOnMembers(set, argc, argv, false);
    },
    "( string method, string args... ) Call a method on all objects contained in the set.", 3, 0);

ConsoleConstructor gReorderChild(
    "SimSet", "reorderChild",
    +[](SimObject* object, std::int32_t, ScriptValueRef* argv)
    {
        SimSet* set = setOf(object);
        SimObject* child = Sim::lookupObject(argv[2].getText());
        SimObject* target = Sim::lookupObject(argv[3].getText());
        // A target that cannot be found must stop the call: reorder takes a null target to mean
        // the end of the list.
        if (set && child && target)
            set->reorder(child, target);
    },
    "( SimObject child1, SimObject child2 ) Make sure child1 is ordered right before child2 in the set.", 4,
    4);

ConsoleConstructor gInsert(
    "SimSet", "insert",
    +[](SimObject* object, std::int32_t, ScriptValueRef* argv)
    {
        SimSet* set = setOf(object);
        SimObject* child = Sim::lookupObject(argv[2].getText());
        // No range check is needed, as insertObject clamps the index.
        if (set && child)
            set->insertObject(child, argv[3].getInt());
    },
    "( SimObject child, int index ) Add child to set, inserting it into given position.", 4, 4);

ConsoleConstructor gGetCount(
    "SimSet", "getCount",
    +[](SimObject* object, std::int32_t, ScriptValueRef*) -> std::int32_t
    {
        SimSet* set = setOf(object);
        return set ? static_cast<std::int32_t>(set->size()) : 0;
    },
    "() Get the number of objects contained in the set.", 2, 2);

ConsoleConstructor gGetFullCount(
    "SimSet", "getFullCount",
    +[](SimObject* object, std::int32_t, ScriptValueRef*) -> std::int32_t
    {
        SimSet* set = setOf(object);
        return set ? static_cast<std::int32_t>(set->sizeRecursive()) : 0;
    },
    "() Get the number of objects contained in the set and, recursively, in its member sets.", 2, 2);

ConsoleConstructor gGetObject(
    "SimSet", "getObject",
    +[](SimObject* object, std::int32_t, ScriptValueRef* argv) -> const char*
    {
        SimSet* set = setOf(object);
        // The index is unsigned: -1 is out of range like any other large value.
        const auto index = static_cast<std::uint32_t>(std::strtol(argv[2].getText(), nullptr, 10));
        if (!set || index >= set->size())
        {
            Con::errorLine("Set::getObject - index out of range.");
            return "";
        }
        return objectResult(set->at(index));
    },
    "( int index ) Get the object at the given index.", 3, 3);

ConsoleConstructor gGetObjectIndex(
    "SimSet", "getObjectIndex",
    +[](SimObject* object, std::int32_t, ScriptValueRef* argv) -> std::int32_t
    {
        SimSet* set = setOf(object);
        // An object that cannot be found arrives as null, which getObjectIndex answers with -1.
        return set ? set->getObjectIndex(Sim::lookupObject(argv[2].getText())) : -1;
    },
    "( SimObject obj ) Return the index of the given object in this set, or -1.", 3, 3);

ConsoleConstructor gIsMember(
    "SimSet", "isMember",
    +[](SimObject* object, std::int32_t, ScriptValueRef* argv)
    {
        SimSet* set = setOf(object);
        SimObject* member = Sim::lookupObject(argv[2].getText());
        return set && member && set->isMember(member);
    },
    "( SimObject obj ) Test whether the given object belongs to the set.", 3, 3);

ConsoleConstructor gFindObject(
    "SimSet", "findObject",
    +[](SimObject* object, std::int32_t, ScriptValueRef* argv) -> const char*
    {
        SimSet* set = setOf(object);
        if (!set)
            return "";
        const InternedString path = StringTable::get().insert(argv[2].getText());
        return objectResult(set->findChildByPath(path.c_str()));
    },
    "( string name ) Find an object in the set by its name, or by a path of names separated by '/'.", 3, 3);

ConsoleConstructor gFindObjectByInternalName(
    "SimSet", "findObjectByInternalName",
    +[](SimObject* object, std::int32_t argc, ScriptValueRef* argv) -> const char*
    {
        SimSet* set = setOf(object);
        if (!set)
            return "";
        // Internal names are compared as table entries, so the text is interned first.
        const InternedString name = StringTable::get().insert(argv[2].getText());
        // argv[3] exists only when the optional argument was given, so argc is tested before it is
        // read.
        const bool searchChildren = argc > 3 && argv[3].getBool();
        return objectResult(set->findObjectByInternalName(name, searchChildren));
    },
    "( string internalName, bool searchChildren = false ) Find an object by its internal name.", 3, 4);

ConsoleConstructor gBringToFront(
    "SimSet", "bringToFront",
    +[](SimObject* object, std::int32_t, ScriptValueRef* argv)
    {
        SimSet* set = setOf(object);
        SimObject* member = Sim::lookupObject(argv[2].getText());
        // If the object is already first, the target is the object itself and nothing moves. In an
        // empty set first() is null, but reorder fails the membership test before it looks at the
        // target.
        if (set && member)
            set->reorder(member, set->first());
    },
    "( SimObject obj ) Make the given object the first in the set.", 3, 3);

ConsoleConstructor gPushToBack(
    "SimSet", "pushToBack",
    +[](SimObject* object, std::int32_t, ScriptValueRef* argv)
    {
        SimSet* set = setOf(object);
        SimObject* member = Sim::lookupObject(argv[2].getText());
        if (set && member)
            set->reorder(member, nullptr);
    },
    "( SimObject obj ) Make the given object the last in the set.", 3, 3);

ConsoleConstructor gSort(
    "SimSet", "sort",
    +[](SimObject* object, std::int32_t, ScriptValueRef* argv)
    {
        if (SimSet* set = setOf(object))
            set->scriptSort(argv[2].getText());
    },
    "( string callbackFunction ) Sort the objects in the set using the given comparison function.", 3, 3);

ConsoleConstructor gHideObjects(
    "SimSet", "hideObjects",
    +[](SimObject* object, std::int32_t, ScriptValueRef*)
    {
        if (SimSet* set = setOf(object))
            setMembersVisible(set, false, "SimSet::hideObjects");
    },
    "Stop rendering all SceneObjects within a set.", 2, 2);

ConsoleConstructor gShowObjects(
    "SimSet", "showObjects",
    +[](SimObject* object, std::int32_t, ScriptValueRef*)
    {
        if (SimSet* set = setOf(object))
            setMembersVisible(set, true, "SimSet::showObjects");
    },
    "Start rendering all SceneObjects within a set.", 2, 2);

ConsoleConstructor gAcceptsAsChild(
    "SimSet", "acceptsAsChild",
    +[](SimObject* object, std::int32_t, ScriptValueRef* argv)
    {
        SimSet* set = setOf(object);
        SimObject* child = Sim::lookupObject(argv[2].getText());
        // The base class accepts any object, so the answer depends on the object only where a
        // derived set overrides acceptsAsChild.
        return set && child && set->acceptsAsChild(child);
    },
    "( SimObject obj ) Test whether the given object may be added to the set.", 3, 3);
} // namespace
