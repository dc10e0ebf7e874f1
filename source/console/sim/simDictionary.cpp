// Id and name tables of the simulation kernel and of groups.
#include "console/sim/simDictionary.h"

#include <cstdlib>

#include "console/console.h"
#include "console/sim/simObject.h"

namespace
{
// An all-bits-set link marks an object that is in no table.
SimObject* const kNotInDictionary = reinterpret_cast<SimObject*>(~std::uintptr_t(0));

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
} // namespace

// ---------------------------------------------------------------------------
// Names

std::atomic<std::uint32_t> SimNameDictionary::smChangeCount{0};

SimNameDictionary::SimNameDictionary(LinkKind kind) : mKind(kind)
{
    smChangeCount.fetch_add(1, std::memory_order_acq_rel);
    if (mKind == KernelLink)
    {
        mHashTable = static_cast<SimObject**>(std::calloc(DefaultTableSize, sizeof(SimObject*)));
        if (mHashTable)
            mHashTableSize = DefaultTableSize;
    }
}

SimNameDictionary::~SimNameDictionary()
{
    smChangeCount.fetch_add(1, std::memory_order_acq_rel);
    std::free(mHashTable);
}

SimObject*& SimNameDictionary::linkOf(SimObject* object) const
{
    return mKind == KernelLink ? object->mNextNameObject : object->mNextGroupNameObject;
}

std::uint32_t SimNameDictionary::bucketOf(InternedString name) const
{
    const auto pointerBits = reinterpret_cast<std::uintptr_t>(name.c_str());
    return static_cast<std::uint32_t>(pointerBits >> 2) % mHashTableSize;
}

void SimNameDictionary::grow()
{
    const std::uint32_t newSize = mHashTableSize * 2 + 1;
    auto** table = static_cast<SimObject**>(std::calloc(newSize, sizeof(SimObject*)));
    if (!table)
        return; // keep the longer chains rather than lose entries
    SimObject** old = mHashTable;
    const std::uint32_t oldSize = mHashTableSize;
    mHashTable = table;
    mHashTableSize = newSize;
    for (std::uint32_t i = 0; i < oldSize; ++i)
    {
        for (SimObject* walk = old[i]; walk;)
        {
            SimObject* next = linkOf(walk);
            const std::uint32_t bucket = bucketOf(walk->getName());
            linkOf(walk) = mHashTable[bucket];
            mHashTable[bucket] = walk;
            walk = next;
        }
    }
    std::free(old);
}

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
    if (mKind == GroupLink && find(object->getName()))
        Con::warnLine(
            "Warning! You have a duplicate datablock name of %s. This can cause problems. You should "
            "rename one of them.",
            object->getName().c_str());

    const std::uint32_t bucket = bucketOf(object->getName());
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
    SimObject** link = &mHashTable[bucketOf(object->getName())];
    while (*link)
    {
        if (*link == object)
        {
            *link = linkOf(object);
            linkOf(object) = kNotInDictionary;
            --mHashEntryCount;
            smChangeCount.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        link = &linkOf(*link);
    }
}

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

std::atomic<std::uint32_t> SimIdDictionary::smChangeCount{0};

SimIdDictionary::SimIdDictionary()
{
    for (SimObject*& head : mTable)
        head = nullptr;
    smChangeCount.fetch_add(1, std::memory_order_acq_rel);
}

SimIdDictionary::~SimIdDictionary()
{
    smChangeCount.fetch_add(1, std::memory_order_acq_rel);
}

void SimIdDictionary::insert(SimObject* object)
{
    if (!object)
        return;
    ScopedLock lock(mMutex);
    SimObject*& head = mTable[object->getId() & TableMask];
    object->mNextIdObject = head;
    head = object;
    smChangeCount.fetch_add(1, std::memory_order_acq_rel);
}

void SimIdDictionary::remove(SimObject* object)
{
    if (!object)
        return;
    ScopedLock lock(mMutex);
    SimObject** link = &mTable[object->getId() & TableMask];
    while (*link)
    {
        if (*link == object)
        {
            *link = object->mNextIdObject;
            object->mNextIdObject = nullptr;
            smChangeCount.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        link = &(*link)->mNextIdObject;
    }
}

SimObject* SimIdDictionary::find(std::uint32_t id)
{
    ScopedLock lock(mMutex);
    for (SimObject* walk = mTable[id & TableMask]; walk; walk = walk->mNextIdObject)
        if (walk->getId() == id)
            return walk;
    return nullptr;
}
