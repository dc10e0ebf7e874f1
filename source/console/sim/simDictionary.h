// The kernel's object tables: objects by id and by interned name. Each group
// keeps a name table of the same kind for its members.
//
// Contract: objects are chained through their own links (no allocation per
// entry). Every operation takes the table's lock for its whole duration, so
// any thread may look up. A name table's lock is recursive (an insertion
// looks the name up and may warn); the id table's never calls out while
// held, so a light lock serves it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/strings/stringTable.h"
#include "platform/threads/mutex.h"

class SimObject;

/// The id table's lock: every script object made, found by id or deleted
/// takes it, and it is held only for a few loads and stores (or a rare
/// growth), never across a call. Taking it when free is one atomic
/// exchange and releasing it one store, where the engine's recursive mutex
/// costs two calls and two atomic operations; a thread that finds it held
/// spins briefly, then yields.
class SimTableLock
{
public:
    void lock()
    {
        if (mHeld.exchange(true, std::memory_order_acquire))
            waitAndLock();
    }
    void unlock() { mHeld.store(false, std::memory_order_release); }

private:
    void waitAndLock();
    std::atomic<bool> mHeld{false};
};

/// Objects by interned name, chained through one of the object's two name
/// links. Two objects of one name are both chained; lookup finds the one
/// inserted last.
class SimNameDictionary
{
public:
    static constexpr std::uint32_t DefaultTableSize = 29;

    /// Which of the object's links the table chains through.
    enum LinkKind
    {
        KernelLink,
        GroupLink,
    };

    /// A group table makes its buckets on first insertion and warns about
    /// duplicate names; the kernel table makes them at once.
    explicit SimNameDictionary(LinkKind kind);
    ~SimNameDictionary();
    SimNameDictionary(const SimNameDictionary&) = delete;
    SimNameDictionary& operator=(const SimNameDictionary&) = delete;

    /// Unnamed objects are not entered.
    void insert(SimObject* object);
    /// Unlinks the object and marks its link unused; nothing when absent.
    void remove(SimObject* object);
    SimObject* find(InternedString name);

    std::uint32_t getTableSize() const { return mHashTableSize; }
    std::uint32_t getCount() const { return mHashEntryCount; }

    /// Moves on with every insertion and removal in any name table and with
    /// every table made or destroyed: a lookup remembered at one count is
    /// still the answer while the count stays.
    static std::uint32_t getChangeCount() { return smChangeCount.load(std::memory_order_acquire); }

private:
    static std::atomic<std::uint32_t> smChangeCount;

    SimObject*& linkOf(SimObject* object) const;
    std::uint32_t bucketOf(InternedString name) const;
    void grow();

    LinkKind mKind;
    SimObject** mHashTable = nullptr;
    std::uint32_t mHashTableSize = 0;
    std::uint32_t mHashEntryCount = 0;
    Mutex mMutex;
};

/// Objects by id. Ids are handed out in rising order, so the ids below
/// PagedIdLimit are found in pages of PageSize slots, a page by the id's high
/// bits and the slot by its low bits: finding, inserting and removing an id
/// is a step, whatever the table holds, and touches no object. A page goes
/// when its last object does. Each slot chains the objects of its one id
/// (newest first, so a second object of an id held becomes its answer).
/// Ids above the limit (the root group's, ids set by hand) are chained in
/// buckets of the id's low bits; the buckets double when they hold more
/// objects than there are buckets.
class SimIdDictionary
{
public:
    static constexpr std::uint32_t InitialTableSize = 64;
    static constexpr std::uint32_t PageBits = 10;
    static constexpr std::uint32_t PageSize = 1u << PageBits;
    /// 64 million ids: a directory of 65,536 page links at most.
    static constexpr std::uint32_t PagedIdLimit = 1u << 26;

    SimIdDictionary();
    ~SimIdDictionary();
    SimIdDictionary(const SimIdDictionary&) = delete;
    SimIdDictionary& operator=(const SimIdDictionary&) = delete;

    void insert(SimObject* object);
    void remove(SimObject* object);
    /// The object of the id inserted last; null when none is held.
    SimObject* find(std::uint32_t id)
    {
        mLock.lock();
        if (SimObject** slot = id < PagedIdLimit ? pagedSlot(id) : nullptr; slot && *slot)
        {
            SimObject* const found = *slot;
            mLock.unlock();
            return found;
        }
        SimObject* const found = findChained(id);
        mLock.unlock();
        return found;
    }

    /// The buckets of the ids above PagedIdLimit.
    std::uint32_t getTableSize() const { return static_cast<std::uint32_t>(mTable.size()); }
    std::uint32_t getCount() const { return mCount; }
    /// Pages held for the ids below PagedIdLimit.
    std::uint32_t getPageCount() const { return mPageCount; }

    /// Moves on with every insertion and removal in any id table and with
    /// every table made or destroyed: a lookup remembered at one count is
    /// still the answer while the count stays.
    static std::uint32_t getChangeCount()
    {
        return static_cast<std::uint32_t>(smCounts.load(std::memory_order_acquire));
    }
    /// Moves on with every removal, every insertion of an id the table
    /// already holds and every table made or destroyed, but not with the
    /// insertion of a new id: an object found by its id is still the answer
    /// (and still alive) while the count stays, however many objects are
    /// made meanwhile.
    static std::uint32_t getRemovalCount()
    {
        return static_cast<std::uint32_t>(smCounts.load(std::memory_order_acquire) >> 32);
    }

private:
    /// The change count in the low half, the removal count in the high: a
    /// removal moves both with one atomic step. A change count running over
    /// carries into the removal count, which then moves on once more.
    static std::atomic<std::uint64_t> smCounts;
    static constexpr std::uint64_t kChange = 1;
    static constexpr std::uint64_t kChangeAndRemoval = kChange | (std::uint64_t(1) << 32);

    struct Page
    {
        SimObject* slots[PageSize];
        std::uint32_t count;
    };

    /// The slot chaining the objects of a paged id, or null when its page
    /// is not held.
    SimObject** pagedSlot(std::uint32_t id) const
    {
        const std::uint32_t page = id >> PageBits;
        return page < mPages.size() && mPages[page] ? &mPages[page]->slots[id & (PageSize - 1)] : nullptr;
    }
    /// The slot of a paged id, its page made when missing; null when out of
    /// memory.
    SimObject** makePagedSlot(std::uint32_t id);
    SimObject*& head(std::uint32_t id) { return mTable[id & (mTable.size() - 1)]; }
    /// An id among the chained ones (under the lock).
    SimObject* findChained(std::uint32_t id);
    void grow();

    std::vector<Page*> mPages;
    Page* mSparePage = nullptr;
    std::uint32_t mPageCount = 0;
    std::vector<SimObject*> mTable;
    std::uint32_t mCount = 0;
    std::uint32_t mChainedCount = 0;
    SimTableLock mLock;
};
