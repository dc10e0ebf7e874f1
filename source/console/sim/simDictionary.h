// The kernel's object tables: objects by id and by interned name. Each group
// keeps a name table of the same kind for its members.
//
// Contract: objects are chained through their own links (no allocation per
// entry). Any thread may look up. Every change, and every lookup but one of
// a paged id (see SimIdDictionary), takes the table's lock for its whole
// duration. A name table's lock is recursive (an insertion looks the name up
// and may warn); the id table's never calls out while held, so a light lock
// serves it.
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
/// is a step, whatever the table holds; finding one touches no object. Each slot
/// chains the objects of its one id (newest first, so a second object of an
/// id held becomes its answer). Ids above the limit (the root group's, ids
/// set by hand) are chained in buckets of the id's low bits; the buckets
/// double when they hold more objects than there are buckets.
///
/// Changes take the lock; a paged id is found without it. For that, no page
/// and no page directory is freed while the table lives: a page whose last
/// object goes serves the next page needed, but for the newest page, which
/// stays for the ids that follow (so the pages held are at most one more
/// than the most ever in use at once), a directory outgrown stays until the
/// table goes, and a page's tag (its page number and a count of the times
/// it was taken) tells a reader whether the slot it read belongs to the
/// page it looked for.
class SimIdDictionary
{
public:
    static constexpr std::uint32_t InitialTableSize = 64;
    /// Small pages: an object that outlives the others of its page keeps
    /// the whole page, so a session that makes millions of passing objects
    /// and keeps a few holds a kilobyte for each of those at worst.
    static constexpr std::uint32_t PageBits = 7;
    static constexpr std::uint32_t PageSize = 1u << PageBits;
    /// 32 million ids: a directory of 262,144 page links at most.
    static constexpr std::uint32_t PagedIdLimit = 1u << 25;

    SimIdDictionary();
    ~SimIdDictionary();
    SimIdDictionary(const SimIdDictionary&) = delete;
    SimIdDictionary& operator=(const SimIdDictionary&) = delete;

    void insert(SimObject* object);
    void remove(SimObject* object);
    /// The object of the id inserted last; null when none is held.
    SimObject* find(std::uint32_t id)
    {
        SimObject* found;
        return findPaged(id, found) ? found : findLocked(id);
    }

    /// The buckets of the ids above PagedIdLimit.
    std::uint32_t getTableSize() const { return static_cast<std::uint32_t>(mTable.size()); }
    std::uint32_t getCount() const { return mCount; }
    /// Pages serving ids below PagedIdLimit (not counting those kept for
    /// reuse).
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
        /// The page number served in the low half (FreePage when none), the
        /// times the page was taken in the high.
        std::atomic<std::uint64_t> tag;
        std::uint32_t count;
    };
    static constexpr std::uint32_t FreePage = 0xFFFFFFFFu;

    /// The page links, which follow it in its block; replaced by a larger
    /// copy as ids rise.
    struct Directory
    {
        std::uint64_t size;
        std::atomic<Page*>* links() { return reinterpret_cast<std::atomic<Page*>*>(this + 1); }
        const std::atomic<Page*>* links() const
        {
            return reinterpret_cast<const std::atomic<Page*>*>(this + 1);
        }
    };
    static Directory* makeDirectory(std::uint64_t size);
    static void freeDirectory(Directory* directory);

    /// Without the lock: true, with the answer, when the id is paged and
    /// the read was not overtaken by its page being given to another.
    bool findPaged(std::uint32_t id, SimObject*& found) const
    {
        if (id >= PagedIdLimit)
            return false;
        const std::uint32_t number = id >> PageBits;
        const Directory* directory = mDirectory.load(std::memory_order_acquire);
        Page* page = number < directory->size ? directory->links()[number].load(std::memory_order_acquire) : nullptr;
        if (!page)
        {
            found = nullptr;
            // A paged id is chained only when its page could not be made.
            return mPagedIdsChained.load(std::memory_order_acquire) == 0;
        }
        const std::uint64_t tag = page->tag.load(std::memory_order_acquire);
        found = std::atomic_ref<SimObject*>(page->slots[id & (PageSize - 1)]).load(std::memory_order_acquire);
        return static_cast<std::uint32_t>(tag) == number && page->tag.load(std::memory_order_acquire) == tag &&
               (found || mPagedIdsChained.load(std::memory_order_acquire) == 0);
    }
    SimObject* findLocked(std::uint32_t id);
    /// The page serving a page number (under the lock), or null.
    Page* pageOf(std::uint32_t number) const
    {
        const Directory* directory = mDirectory.load(std::memory_order_relaxed);
        return number < directory->size ? directory->links()[number].load(std::memory_order_relaxed) : nullptr;
    }
    /// The page for a page number, taken when missing; null when out of
    /// memory.
    Page* takePage(std::uint32_t number);
    /// Unlinks an empty page and keeps it for the next page needed; on no
    /// memory it stays, empty, serving its number. False then.
    bool releasePage(std::uint32_t number, Page* page);
    SimObject*& head(std::uint32_t id) { return mTable[id & (mTable.size() - 1)]; }
    void grow();

    std::atomic<Directory*> mDirectory;
    std::vector<Directory*> mOutgrown;
    std::vector<Page*> mFreePages;
    std::uint32_t mPageCount = 0;
    /// The page of the highest number taken stays in place, uncounted, when
    /// its last object goes: the next ids are handed out from it, and an
    /// object made and deleted at a time would give it up and take it back
    /// every time. It goes once a higher page is taken.
    Page* mKeptEmpty = nullptr;
    std::uint32_t mNewestPage = 0;
    std::vector<SimObject*> mTable;
    std::uint32_t mCount = 0;
    std::uint32_t mChainedCount = 0;
    std::atomic<std::uint32_t> mPagedIdsChained{0};
    SimTableLock mLock;
};
