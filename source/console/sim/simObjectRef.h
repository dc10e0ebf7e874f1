// Ways to refer to simulation objects from outside them: a handle that reads
// null once the object is gone (and deletes an object waiting for its last
// reference), and the ordered member list of sets.
//
// Contract: main thread only. A handle never keeps an object alive except by
// deleting it on release when it is marked DeleteWhenUnreferenced.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tVector.h"

class SimObject;

using SimObjectId = std::uint32_t;

/// The console type of a field that keeps a name or id and finds the object
/// only when it is read ("TypeSimObjectRef").
extern std::int32_t TypeSimObjectRef;

/// The value of a "TypeSimObjectRef" field. The found object is cached
/// weakly: once it is deleted the next read looks the text up again.
struct SimObjectRef
{
    InternedString name;
    /// When not 0, used before the name.
    SimObjectId id = 0;
    WeakRefPtr<SimObject> object;

    /// The object the name or id denotes now, or null.
    SimObject* resolve();
};

class SimObjectHandle
{
public:
    SimObjectHandle() = default;
    SimObjectHandle(SimObject* object) { set(object); }
    SimObjectHandle(const SimObjectHandle& other) { assign(other.mReference); }
    ~SimObjectHandle() { assign(nullptr); }
    SimObjectHandle& operator=(const SimObjectHandle& other)
    {
        assign(other.mReference);
        return *this;
    }
    SimObjectHandle& operator=(SimObject* object)
    {
        set(object);
        return *this;
    }

    void set(SimObject* object);
    /// Holds the record; nothing when it is the one already held.
    void assign(WeakRefBase::WeakReference* reference);

    /// Null when the object is gone.
    SimObject* getObject() const;
    SimObject* operator->() const { return getObject(); }
    operator SimObject*() const { return getObject(); }
    bool isNull() const { return getObject() == nullptr; }

private:
    void release();

    WeakRefBase::WeakReference* mReference = nullptr;
};

/// The ordered members of a set; an object is listed at most once when only
/// these operations add to it. No lock of its own.
class SimMemberList : public Vector<SimObject*>
{
public:
    /// False when the object is already listed.
    bool append(SimObject* object);
    /// A listed object moves to the end (false); a new one is appended (true).
    bool appendOrMoveToEnd(SimObject* object);
    /// Removes the first occurrence keeping the order; false when absent.
    bool removeKeepingOrder(SimObject* object);
    bool contains(SimObject* object) const;
    /// Position of the object, or -1.
    std::int32_t indexOf(SimObject* object) const;
    void sortById();
    /// Orders by the global script function: it gets two ids and answers a
    /// negative number when the first goes earlier.
    void sortByScript(const char* functionName);
};
