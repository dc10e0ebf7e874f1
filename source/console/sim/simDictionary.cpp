// Id and name tables of the simulation kernel and of groups.
#include "console/sim/simDictionary.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/sim/simObject.h"

namespace
{
// An all-bits-set link marks an object that is in no table.
SimObject* const kNotInDictionary = reinterpret_cast<SimObject*>(~std::uintptr_t(0));

// Unlocks on scope exit, so the early returns in the name table's insert, remove and find need no
// unlock of their own.
class ScopedLock
{
public:
    explicit ScopedLock(Mutex& mutex) : mMutex(mutex) { mMutex.lock(true); }
    ~ScopedLock() { mMutex.unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Mutex& mMutex;
};

/// Moves every chained object of the old buckets into the new, empty ones,
/// keeping each chain's order, so objects of one key stay newest first.
template <typename LinkOf, typename BucketOf>
void rechain(SimObject* const* old, std::size_t oldSize, SimObject** table, std::size_t newSize, LinkOf linkOf,
             BucketOf bucketOf)
{
    // Each tail points at the link the next object of that bucket is written to, at first the
    // bucket head itself. Appending there instead of pushing in front keeps the order: for A then
    // B in one bucket, A lands in the head and B in A's link.
    std::vector<SimObject**> tails(newSize);
    for (std::size_t i = 0; i < newSize; ++i)
        tails[i] = &table[i];
    for (std::size_t i = 0; i < oldSize; ++i)
    {
        for (SimObject* walk = old[i]; walk;)
        {
            // The next object is read first because the link holding it is cleared below, before
            // the walk moves on.
            SimObject* next = linkOf(walk);
            SimObject**& tail = tails[bucketOf(walk)];
            *tail = walk;
            linkOf(walk) = nullptr;
            tail = &linkOf(walk);
            walk = next;
        }
    }
}
} // namespace

void SimTableLock::waitAndLock()
{
    for (std::uint32_t tries = 0;; ++tries)
    {
        // Read until it looks free, so waiting threads do not keep taking
        // the line from the holder.
        while (mHeld.load(std::memory_order_relaxed))
        {
            // The count is not reset between rounds, so a thread that has used up its 64 spins
            // yields on every further look at a held lock. The acquire exchange below decides who
            // gets the lock; the relaxed reads here only wait.
            if (tries >= 64)
                std::this_thread::yield();
            ++tries;
        }
        if (!mHeld.exchange(true, std::memory_order_acquire))
            return;
    }
}

// ---------------------------------------------------------------------------
// Names

std::atomic<std::uint32_t> SimNameDictionary::smChangeCount{0};

SimNameDictionary::SimNameDictionary(LinkKind kind) : mKind(kind)
{
    smChangeCount.fetch_add(1, std::memory_order_acq_rel);
    if (mKind == KernelLink)
    {
        // If this allocation fails the size stays 0 and the table null. Find and remove then
        // return early, and insert tries the allocation again.
        mHashTable = static_cast<SimObject**>(std::calloc(DefaultTableSize, sizeof(SimObject*)));
        if (mHashTable)
            mHashTableSize = DefaultTableSize;
    }
}

// Frees the bucket array only. The objects are not owned, and their links are left as they were.
SimNameDictionary::~SimNameDictionary()
{
    smChangeCount.fetch_add(1, std::memory_order_acq_rel);
    std::free(mHashTable);
}

// Separate links let an object sit in the kernel table and in one group table at once, but not in
// two tables of the same kind.
SimObject*& SimNameDictionary::linkOf(SimObject* object) const
{
    return mKind == KernelLink ? object->mNextNameObject : object->mNextGroupNameObject;
}

// Hashes the address of the interned text, not its characters, so it relies on equal names sharing
// one address. The table size must not be 0 here, which is why callers check for a table first.
std::uint32_t SimNameDictionary::bucketOf(InternedString name) const
{
    const auto pointerBits = reinterpret_cast<std::uintptr_t>(name.c_str());
    return static_cast<std::uint32_t>(pointerBits >> 2) % mHashTableSize;
}

void SimNameDictionary::grow()
{
    // Gives 29, 59, 119 and so on, an odd size each time.
    const std::uint32_t newSize = mHashTableSize * 2 + 1;
    auto** table = static_cast<SimObject**>(std::calloc(newSize, sizeof(SimObject*)));
    if (!table)
        return; // keep the longer chains rather than lose entries
    SimObject** old = mHashTable;
    const std::uint32_t oldSize = mHashTableSize;
    // The new size must be in place before the rechaining, since bucketOf reads it to choose the
    // new buckets. The change count stays put because growth alters no lookup's answer.
    mHashTable = table;
    mHashTableSize = newSize;
    rechain(
        old, oldSize, table, newSize, [this](SimObject* object) -> SimObject*& { return linkOf(object); },
        [this](SimObject* object) { return bucketOf(object->getName()); });
    std::free(old);
}

// The object must not be in this table already: its single link would be overwritten and the chain
// broken.
void SimNameDictionary::insert(SimObject* object)
{
    if (!object || object->getName().isNull())
        return;
    ScopedLock lock(mMutex);
    if (!mHashTable)
    {
        mHashTable = static_cast<SimObject**>(std::calloc(DefaultTableSize, sizeof(SimObject*)));
        if (!mHashTable)
        {
            Con::errorLine("SimNameDictionary::insert - out of memory");
            return;
        }
        mHashTableSize = DefaultTableSize;
    }
    // Must come before the linking, or the object would find itself. Find takes the same mutex
    // again, which works because it is recursive. A duplicate is only warned about and still goes
    // in.
    if (mKind == GroupLink && find(object->getName()))
        Con::warnLine(
            "Warning! You have a duplicate datablock name of %s. This can cause problems. You should "
            "rename one of them.",
            object->getName().c_str());

    const std::uint32_t bucket = bucketOf(object->getName());
    // New objects go to the front of the chain, so find meets the latest of several equal names
    // first.
    linkOf(object) = mHashTable[bucket];
    mHashTable[bucket] = object;
    ++mHashEntryCount;
    smChangeCount.fetch_add(1, std::memory_order_acq_rel);
    if (mHashEntryCount > mHashTableSize)
        grow();
}

void SimNameDictionary::remove(SimObject* object)
{
    if (!object || object->getName().isNull())
        return;
    ScopedLock lock(mMutex);
    if (!mHashTable)
        return;
    // The bucket comes from the current name, so an object must be removed before its name
    // changes; afterwards the search would start in the wrong chain.
    SimObject** link = &mHashTable[bucketOf(object->getName())];
    while (*link)
    {
        if (*link == object)
        {
            *link = linkOf(object);
            // A null link also means "last in the chain", so a distinct marker is needed to show
            // that the object is in no table.
            linkOf(object) = kNotInDictionary;
            --mHashEntryCount;
            smChangeCount.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        link = &linkOf(*link);
    }
}

// The lock covers the search only; it does not keep the returned object alive once the call is
// over.
SimObject* SimNameDictionary::find(InternedString name)
{
    if (name.isNull())
        return nullptr;
    ScopedLock lock(mMutex);
    if (!mHashTable)
        return nullptr;
    for (SimObject* walk = mHashTable[bucketOf(name)]; walk; walk = linkOf(walk))
        if (walk->getName() == name)
            return walk;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Ids

std::atomic<std::uint64_t> SimIdDictionary::smCounts{0};

namespace
{
/// Stores into an id slot or chain link: paged slots are read without the lock.
void storeLink(SimObject*& link, SimObject* value)
{
    // The release pairs with the acquire load in findPaged, so a reader that sees the pointer also
    // sees what was written to the object before it was linked.
    std::atomic_ref<SimObject*>(link).store(value, std::memory_order_release);
}
} // namespace

SimIdDictionary::Directory* SimIdDictionary::makeDirectory(std::uint64_t size)
{
    // One block holds the header and, straight after it, the page links, which is where links()
    // looks for them.
    void* block = ::operator new(sizeof(Directory) + size * sizeof(std::atomic<Page*>), std::nothrow);
    if (!block)
        return nullptr;
    auto* directory = new (block) Directory{size};
    for (std::uint64_t i = 0; i < size; ++i)
        new (&directory->links()[i]) std::atomic<Page*>(nullptr);
    return directory;
}

void SimIdDictionary::freeDirectory(Directory* directory)
{
    // The links and the directory are trivially destructible.
    ::operator delete(directory);
}

SimIdDictionary::SimIdDictionary() : mTable(InitialTableSize, nullptr)
{
    smCounts.fetch_add(kChangeAndRemoval, std::memory_order_acq_rel);
    // An empty directory to start with, so a reader never meets none.
    Directory* directory = makeDirectory(0);
    if (!directory)
        throw std::bad_alloc();
    mDirectory.store(directory, std::memory_order_release);
}

SimIdDictionary::~SimIdDictionary()
{
    smCounts.fetch_add(kChangeAndRemoval, std::memory_order_acq_rel);
    Directory* directory = mDirectory.load(std::memory_order_acquire);
    // Reaches each page still linked, including an empty one that was kept. Released pages were
    // unlinked when they joined the free list, so none is deleted twice. Outgrown directories hold
    // mere copies of links, so only their blocks are freed.
    for (std::uint64_t i = 0; i < directory->size; ++i)
        delete directory->links()[i].load(std::memory_order_relaxed);
    freeDirectory(directory);
    for (Directory* outgrown : mOutgrown)
        freeDirectory(outgrown);
    for (Page* page : mFreePages)
        delete page;
}

// Call with the lock held. For example, id 16451 is in page 128, slot 67; from an empty directory
// that makes 129 links, and page 129 later doubles them to 258.
SimIdDictionary::Page* SimIdDictionary::takePage(std::uint32_t number)
{
    Directory* directory = mDirectory.load(std::memory_order_relaxed);
    if (number >= directory->size)
    {
        // Doubling, so rising ids grow the directory a few times only.
        Directory* larger = makeDirectory(std::max<std::uint64_t>(number + 1, directory->size * 2));
        if (!larger)
            return nullptr;
        try
        {
            // The old directory is recorded before the new one is published, because a reader may
            // still be using it. If recording fails, the new one is dropped and nothing has
            // changed.
            mOutgrown.push_back(directory);
        }
        catch (const std::bad_alloc&)
        {
            freeDirectory(larger);
            return nullptr;
        }
        for (std::uint64_t i = 0; i < directory->size; ++i)
            larger->links()[i].store(directory->links()[i].load(std::memory_order_relaxed),
                                     std::memory_order_relaxed);
        // Published only after the links are copied, so a reader without the lock never sees a
        // half-filled directory.
        mDirectory.store(larger, std::memory_order_release);
        directory = larger;
    }
    if (Page* page = directory->links()[number].load(std::memory_order_relaxed))
        return page;
    if (number > mNewestPage)
    {
        // The kept page goes to the free list before that list is consulted below, so it can serve
        // the new number at once.
        if (mKeptEmpty)
        {
            // Counted again, as releasePage counts it off (or it stays,
            // serving its number, as any page does that could not go).
            ++mPageCount;
            (void)releasePage(mNewestPage, mKeptEmpty);
            mKeptEmpty = nullptr;
        }
        mNewestPage = number;
    }
    // A page given up is all nulls again: objects made and deleted one by
    // one at a page's edge take it back rather than clear a new one.
    Page* page = nullptr;
    if (!mFreePages.empty())
    {
        page = mFreePages.back();
        mFreePages.pop_back();
    }
    else
    {
        page = new (std::nothrow) Page();
        if (!page)
            return nullptr;
    }
    // The count tells apart two uses of a page under the same number. A page first taken for 128
    // has the tag 1 and 128; given up and taken again for 128 it has 2 and 128, so a reader caught
    // in between sees a change and falls back to findLocked.
    const std::uint64_t taken = (page->tag.load(std::memory_order_relaxed) >> 32) + 1;
    // The tag is set before the page is linked, so a reader arriving through the new link finds
    // the matching number.
    page->tag.store(taken << 32 | number, std::memory_order_release);
    directory->links()[number].store(page, std::memory_order_release);
    ++mPageCount;
    return page;
}

bool SimIdDictionary::releasePage(std::uint32_t number, Page* page)
{
    // Kept for the next page needed: a reader may still be looking at it.
    try
    {
        // The one step that can fail comes first, while the page is still linked and its tag
        // unchanged.
        mFreePages.push_back(page);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    mDirectory.load(std::memory_order_relaxed)->links()[number].store(nullptr, std::memory_order_release);
    const std::uint64_t taken = page->tag.load(std::memory_order_relaxed) >> 32;
    // Keeps the count of takings, so the next taking goes on from it. FreePage lies above any
    // paged number, so a reader still holding this page rejects it.
    page->tag.store(taken << 32 | FreePage, std::memory_order_release);
    --mPageCount;
    return true;
}

void SimIdDictionary::grow()
{
    std::vector<SimObject*> table;
    try
    {
        table.assign(mTable.size() * 2, nullptr);
    }
    catch (const std::bad_alloc&)
    {
        return; // keep the longer chains rather than lose entries
    }
    // The mask works because the size starts at 64 and only doubles, staying a power of two.
    // Objects in pages are not touched.
    const std::size_t mask = table.size() - 1;
    rechain(
        mTable.data(), mTable.size(), table.data(), table.size(),
        [](SimObject* object) -> SimObject*& { return object->mNextIdObject; },
        [mask](SimObject* object) { return object->getId() & mask; });
    mTable.swap(table);
}

void SimIdDictionary::insert(SimObject* object)
{
    if (!object)
        return;
    const std::lock_guard<SimTableLock> lock(mLock);
    const std::uint32_t id = object->getId();
    // A second object of an id held already becomes its answer.
    bool replaces = false;
    SimObject** slot = nullptr;
    if (id < PagedIdLimit)
        if (Page* page = pageOf(id >> PageBits); page || (page = takePage(id >> PageBits)))
        {
            // The kept page was counted off when it emptied, so it is counted again now that it
            // holds an object.
            if (page == mKeptEmpty)
            {
                mKeptEmpty = nullptr;
                ++mPageCount;
            }
            slot = &page->slots[id & (PageSize - 1)];
            replaces = *slot != nullptr;
            // Counts objects, not filled slots: two objects of one id count as two, and the page
            // is not given up until both are gone.
            ++page->count;
        }
    if (!slot)
    {
        // Above the paged ids (or without memory for a page).
        slot = &head(id);
        for (SimObject* walk = *slot; walk; walk = walk->mNextIdObject)
            if (walk->getId() == id)
            {
                replaces = true;
                break;
            }
        ++mChainedCount;
        // While this is above 0, findPaged no longer takes an empty slot or missing page as proof
        // of absence and leaves the answer to findLocked.
        if (id < PagedIdLimit)
            mPagedIdsChained.fetch_add(1, std::memory_order_acq_rel);
    }
    // The object's own link is set before the object becomes visible through the slot.
    object->mNextIdObject = *slot;
    storeLink(*slot, object);
    ++mCount;
    smCounts.fetch_add(replaces ? kChangeAndRemoval : kChange, std::memory_order_acq_rel);
    // Only chained objects lengthen the buckets, so the 65th of them doubles 64 buckets to 128,
    // however many objects the pages hold.
    if (mChainedCount > mTable.size())
        grow();
}

void SimIdDictionary::remove(SimObject* object)
{
    if (!object)
        return;
    const std::lock_guard<SimTableLock> lock(mLock);
    // Walks by the address of each link, so the first object and later ones are unlinked alike.
    // The result tells the caller whether this place held the object.
    const auto unlink = [object](SimObject** link)
    {
        for (; *link; link = &(*link)->mNextIdObject)
            if (*link == object)
            {
                storeLink(*link, object->mNextIdObject);
                object->mNextIdObject = nullptr;
                return true;
            }
        return false;
    };
    // The id must be the one the object was inserted with, as it selects both the page slot and
    // the bucket.
    const std::uint32_t id = object->getId();
    const std::uint32_t number = id >> PageBits;
    Page* const page = id < PagedIdLimit ? pageOf(number) : nullptr;
    if (page && unlink(&page->slots[id & (PageSize - 1)]))
    {
        if (--page->count == 0)
        {
            // The newest page stays linked though empty, while an older one goes to the free list.
            // If that fails, the page stays linked and counted, and a later insert can still use
            // it.
            if (number == mNewestPage)
            {
                mKeptEmpty = page;
                --mPageCount;
            }
            else
                (void)releasePage(number, page);
        }
    }
    else if (unlink(&head(id)))
    {
        --mChainedCount;
        if (id < PagedIdLimit)
            mPagedIdsChained.fetch_sub(1, std::memory_order_acq_rel);
    }
    else
        return;
    --mCount;
    smCounts.fetch_add(kChangeAndRemoval, std::memory_order_acq_rel);
}

// Settles what findPaged could not: an id above the limit, a page that changed hands during the
// read, or a miss while paged ids are chained. Pages cannot change under the lock, so no tag check
// is needed.
SimObject* SimIdDictionary::findLocked(std::uint32_t id)
{
    const std::lock_guard<SimTableLock> lock(mLock);
    if (id < PagedIdLimit)
        if (Page* page = pageOf(id >> PageBits))
            if (SimObject* found = page->slots[id & (PageSize - 1)])
                return found;
    for (SimObject* walk = head(id); walk; walk = walk->mNextIdObject)
        if (walk->getId() == id)
            return walk;
    return nullptr;
}
