// Ways to refer to simulation objects from outside them: a handle that reads
// null once the object is gone (and deletes an object waiting for its last
// reference), and the ordered member list of sets.
//
// Contract: main thread only. A handle never keeps an object alive except by
// deleting it on release when it is marked DeleteWhenUnreferenced.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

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

/// The ordered members of a set; an object is listed at most once. No lock
/// of its own. Adding, finding and removing a member cost O(1) amortised
/// whatever its position: a removal leaves a hole that the next positional
/// read (an index, an iteration step) closes in one pass, and removals at
/// either end leave none. Levels add and delete thousands of members of
/// one set in a row, so no single removal may walk the list.
class SimMemberList
{
public:
    /// Steps by position and reads the member there on each dereference, so
    /// a loop that removes members sees the list as an index loop would: it
    /// never reads past the end or a removed member. The end stays where it
    /// was when taken: members added during a walk are not visited.
    class iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = SimObject*;
        using difference_type = std::ptrdiff_t;
        using pointer = SimObject* const*;
        using reference = SimObject*;

        iterator() = default;
        iterator(const SimMemberList* list, std::uint32_t index) : mList(list), mIndex(index) {}
        SimObject* operator*() const { return (*mList)[mIndex]; }
        iterator& operator++()
        {
            ++mIndex;
            return *this;
        }
        iterator operator++(int)
        {
            iterator before = *this;
            ++mIndex;
            return before;
        }
        /// Positions past the current count are the end.
        bool operator==(const iterator& other) const { return clamped() == other.clamped(); }

    private:
        std::uint32_t clamped() const { return mList ? std::min(mIndex, mList->size()) : 0; }

        const SimMemberList* mList = nullptr;
        std::uint32_t mIndex = 0;
    };

    SimMemberList() = default;
    SimMemberList(const SimMemberList&) = delete;
    SimMemberList& operator=(const SimMemberList&) = delete;

    /// A group's list: each object is a member of one group at most, so its
    /// position is kept in the object, which the list reads anyway, and
    /// adding or removing a member touches no table. An object whose place
    /// is taken by another list is keyed in the table, as in any list.
    void keepKeysInMembers() { mKeysInMembers = true; }
    /// Before the members may go while the list stays (a group's teardown):
    /// every member's place is left free.
    void releaseMemberKeys();

    std::uint32_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    /// The member at that position; the position must be below size().
    SimObject* operator[](std::uint32_t index) const
    {
        if (mHoles != 0)
            closeHoles();
        return mSlots[mHead + index];
    }
    /// The last member; the list must not be empty. Never a hole.
    SimObject* last() const { return mSlots.back(); }
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, mCount); }

    /// False when the object is already listed.
    bool append(SimObject* object);
    /// A listed object moves to the end (false); a new one is appended (true).
    bool appendOrMoveToEnd(SimObject* object);
    /// Removes the object keeping the order of the others; false when absent.
    bool removeKeepingOrder(SimObject* object);
    /// Removes the last member; the list must not be empty.
    void pop_back() { removeKeepingOrder(last()); }
    bool contains(SimObject* object) const { return keyOf(object) != nullptr; }
    /// Position of the object, or -1.
    std::int32_t indexOf(SimObject* object) const;
    /// Moves a listed object to right before another listed one.
    void moveBefore(SimObject* object, SimObject* target);
    void sortById();
    /// Orders by the global script function: it gets two ids and answers a
    /// negative number when the first goes earlier.
    void sortByScript(const char* functionName);
    /// Orders by a strict weak order on members.
    template <typename Less>
    void sort(Less less)
    {
        closeHoles();
        std::sort(mSlots.begin() + mHead, mSlots.end(), less);
        renumberFrom(mHead);
    }

private:
    /// The member's key, or null when it is not listed.
    std::int64_t* keyOf(SimObject* object) const;
    /// False (and nothing changes) when the member is already listed.
    bool insertKey(SimObject* object, std::int64_t key);
    void eraseKey(SimObject* object);

    /// Packs the members after the first hole down over the holes.
    void closeHoles() const;
    /// Gives every member from that slot on the key of its slot.
    void renumberFrom(std::size_t slot) const;
    /// Drops the dead slots before the head once they are most of the list.
    void reclaimFront();

    /// Member to key, open addressing with linear probing: its one array
    /// grows with the list, so a member costs no allocation of its own.
    class KeyTable
    {
    public:
        /// The member's key, or null.
        std::int64_t* find(SimObject* object);
        const std::int64_t* find(SimObject* object) const { return const_cast<KeyTable*>(this)->find(object); }
        /// False (and nothing changes) when the member is already there.
        bool insert(SimObject* object, std::int64_t key);
        void erase(SimObject* object);

    private:
        struct Entry
        {
            SimObject* object = nullptr;
            std::int64_t key = 0;
        };
        std::size_t home(SimObject* object) const;
        void grow();

        std::vector<Entry> mEntries;
        std::size_t mUsed = 0;
        std::uint32_t mBits = 0;
    };

    // Slots [0, mHead) are dead; [mHead, end) hold the members in order and
    // mHoles nulls, with a member first and last. A member's key is its slot
    // plus mBase, so dropping dead slots at the front renumbers nobody.
    mutable std::vector<SimObject*> mSlots;
    mutable std::uint32_t mHoles = 0;
    std::size_t mHead = 0;
    std::int64_t mBase = 0;
    std::uint32_t mCount = 0;
    mutable KeyTable mKeys;
    bool mKeysInMembers = false;
};
