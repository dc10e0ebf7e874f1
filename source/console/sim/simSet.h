// SimSet: an ordered collection of references to simulation objects. A set
// does not own its members and an object may be in any number of sets; a
// deleted member leaves every set that holds it.
//
// Contract: membership changes take the set's recursive lock (any thread); the signal and
// the onObjectAdded / onObjectRemoved callbacks are raised after the lock is
// released (clear holds it across all its removals). Callbacks are raised
// only for registered members. A set never contains itself, directly or
// through member sets: such an addition is refused with an error line.
#pragma once

#include <atomic>
#include <cstdint>

#include "console/sim/simObject.h"
#include "console/sim/simObjectRef.h"
#include "core/util/tSignal.h"

/// A set's lock, recursive: every object made joins the root group and
/// leaves it when deleted, so every creation and deletion takes it twice.
/// The owning thread takes it again with a plain count; taking it free is
/// one compare-exchange and releasing it one exchange, with no call and
/// nothing allocated, where the engine's mutex costs two calls through its
/// native lock. It is held across callbacks (scripts may run for long), so
/// a thread that finds it held sleeps until it is released. An unlock from
/// a thread that does not hold it does nothing.
class SimSetLock
{
public:
    SimSetLock() = default;
    SimSetLock(const SimSetLock&) = delete;
    SimSetLock& operator=(const SimSetLock&) = delete;

    void lock()
    {
        const void* const me = threadMark();
        if (mOwner.load(std::memory_order_relaxed) == me)
        {
            ++mDepth;
            return;
        }
        const void* expected = nullptr;
        if (!mOwner.compare_exchange_strong(expected, me, std::memory_order_acquire, std::memory_order_relaxed))
            waitAndLock(me);
        mDepth = 1;
    }
    void unlock()
    {
        if (mOwner.load(std::memory_order_relaxed) != threadMark() || --mDepth != 0)
            return;
        // Both sequentially consistent: a waiter counts itself before it
        // reads the owner, so either it sees the lock free or it is seen.
        mOwner.store(nullptr, std::memory_order_seq_cst);
        if (mWaiters.load(std::memory_order_seq_cst) != 0)
            mOwner.notify_all();
    }

private:
    /// One address per thread, known without a call.
    static const void* threadMark()
    {
        static thread_local char mark;
        return &mark;
    }
    void waitAndLock(const void* me);

    std::atomic<const void*> mOwner{nullptr};
    std::atomic<std::uint32_t> mWaiters{0};
    std::uint32_t mDepth = 0; ///< touched by the owning thread only
};

class SimSet : public SimObject, public VrixChildren
{
public:
    enum SetModification
    {
        SetCleared = 0,
        SetObjectAdded = 1,
        SetObjectRemoved = 2,
    };
    using SetModificationSignal = Signal<void(SetModification, SimSet*, SimObject*)>;

    using iterator = SimMemberList::iterator;

    static ConcreteClassRep<SimSet> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    /// Persisted members may be any simulation object.
    static void registerFields()
    {
        sClassRep.setContainerChildClass(&SimObject::sClassRep);
        SimObject::registerFields();
    }
    /// The engine interface's record of the class; the scope of its exports.
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    SimSet();
    ~SimSet() override;

    /// Records a named set's visibility when its members are shown or
    /// hidden (the game's map keeps it); filled by the game, empty without.
    static void (*smVisibilityRecorder)(const char* name, bool visible);

    std::uint32_t size() const { return mObjectList.size(); }
    bool empty() const { return mObjectList.empty(); }
    SimObject* at(std::uint32_t index) const { return index < size() ? mObjectList[index] : nullptr; }
    SimObject* first() const { return at(0); }
    SimObject* last() const { return empty() ? nullptr : mObjectList.last(); }
    iterator begin() const { return mObjectList.begin(); }
    iterator end() const { return mObjectList.end(); }
    /// Position of the member, or -1.
    std::int32_t getObjectIndex(SimObject* object);
    bool isMember(SimObject* object);

    /// Members, plus the recursive count of every member that is a set.
    std::uint32_t sizeRecursive();
    /// Deletes every member, last first, without signal or callbacks.
    void deleteAllObjects();
    /// The first object under this set (depth-first) declared at that file and line.
    SimObject* findObjectByDeclaration(const char* fileName, std::int32_t line);
    /// Sorts the members by a global script function (see SimMemberList).
    void scriptSort(const char* functionName);

    SetModificationSignal& getSetModificationSignal() { return mSetModificationSignal; }

    void lock() { mLock.lock(); }
    void unlock() { mLock.unlock(); }

    // ---- Vrix persistence -------------------------------------------------

    std::uint32_t getVrixChildCount() const override { return size(); }
    SimObject* getVrixChildAt(std::uint32_t index) const override { return at(index); }
    void addVrixChild(SimObject* object) override { addObject(object); }

    // ---- Virtual operations -----------------------------------------------

    SimObject* clone() override;
    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;
    SimObject* findChildByPath(const char* path) override;
    /// The set's header and fields with its members nested inside.
    void write(Stream& stream, std::uint32_t tabStop, std::uint32_t flags) override;
    /// The object record, then the member count and each member's class and record.
    bool writeToStream(Stream& stream) override;
    /// Restores, registers and adds each member; false as soon as one fails.
    bool readFromStream(Stream& stream) override;

    /// Raise the script callbacks (only while the set is registered).
    virtual void onObjectAdded(SimObject* object);
    virtual void onObjectRemoved(SimObject* object);
    /// Moves object right before target (to the end for a null target).
    virtual bool reorder(SimObject* object, SimObject* target);
    virtual void clear();
    /// Appends an object that is not yet a member.
    virtual void addObject(SimObject* object);
    virtual void insertObject(SimObject* object, std::int32_t index);
    virtual void removeObject(SimObject* object);
    /// As addObject, but a member moves to the end.
    virtual void appendObject(SimObject* object);
    virtual bool acceptsAsChild(SimObject* object) { return true; }
    virtual void removeLastObject();
    virtual SimObject* findObjectByInternalName(InternedString internalName, bool searchChildren = false);

protected:
    /// True when adding object would make this set contain itself; logs the error.
    bool wouldMakeCycle(SimObject* object, const char* operation);
    void raiseAdded(SimObject* object);
    void raiseRemoved(SimObject* object);

    SimMemberList mObjectList;
    SimSetLock mLock;
    SetModificationSignal mSetModificationSignal;
};

/// Depth-first walk: visits each member and descends into member sets first.
class SimSetTreeIterator
{
public:
    explicit SimSetTreeIterator(SimSet* set, bool groupsOnly = false);

    SimObject* operator*() const;
    SimSetTreeIterator& operator++();
    bool atEnd() const { return mStack.empty(); }

private:
    struct Entry
    {
        SimSet* set;
        std::uint32_t index;
    };
    bool descends(SimObject* object) const;
    void popExhausted();

    Vector<Entry> mStack;
    bool mGroupsOnly;
};

/// The same walk, descending only into groups.
class SimGroupTreeIterator : public SimSetTreeIterator
{
public:
    explicit SimGroupTreeIterator(SimSet* set) : SimSetTreeIterator(set, true) {}
};

/// Raise onObjectAdded / onObjectRemoved on a set: the native handler that
/// the engine interface installed (set_cbSimSet_...) when there is one, else
/// the script method, only while the set is registered.
void raiseSimSetObjectAdded(SimSet* set, SimObject* object);
void raiseSimSetObjectRemoved(SimSet* set, SimObject* object);
