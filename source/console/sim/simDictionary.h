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

/// Objects by id: chains indexed by the id's low bits, 4,096 of them to start
/// with. The table doubles when it holds more objects than chains, so a
/// lookup stays a short walk however large the level.
class SimIdDictionary
{
public:
    static constexpr std::uint32_t InitialTableSize = 4096;

    SimIdDictionary();
    ~SimIdDictionary();
    SimIdDictionary(const SimIdDictionary&) = delete;
    SimIdDictionary& operator=(const SimIdDictionary&) = delete;

    void insert(SimObject* object);
    void remove(SimObject* object);
    SimObject* find(std::uint32_t id);

    std::uint32_t getTableSize() const { return static_cast<std::uint32_t>(mTable.size()); }
    std::uint32_t getCount() const { return mCount; }

    /// Moves on with every insertion and removal in any id table and with
    /// every table made or destroyed: a lookup remembered at one count is
    /// still the answer while the count stays.
    static std::uint32_t getChangeCount() { return smChangeCount.load(std::memory_order_acquire); }
    /// Moves on with every removal, every insertion of an id the table
    /// already holds and every table made or destroyed, but not with the
    /// insertion of a new id: an object found by its id is still the answer
    /// (and still alive) while the count stays, however many objects are
    /// made meanwhile.
    static std::uint32_t getRemovalCount() { return smRemovalCount.load(std::memory_order_acquire); }

private:
    static std::atomic<std::uint32_t> smChangeCount;
    static std::atomic<std::uint32_t> smRemovalCount;

    SimObject*& head(std::uint32_t id) { return mTable[id & (mTable.size() - 1)]; }
    void grow();

    std::vector<SimObject*> mTable;
    std::uint32_t mCount = 0;
    /// The two highest ids ever inserted (removals leave them), the highest
    /// first: every id the table holds is the highest or at most the
    /// second, so an id above the second that is not the highest is held by
    /// no object and its insertion needs no walk of its chain. Two, so that
    /// one id far above the rest (the root group's) does not hide the
    /// rising ids of the objects made.
    std::uint32_t mHighestIds[2] = {0, 0};
    SimTableLock mLock;
};
