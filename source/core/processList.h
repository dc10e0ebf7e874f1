// Fixed-step simulation: objects that take part carry a ProcessObject and
// sit in a ProcessList's ring; the main loop hands the list elapsed time and
// it runs as many whole 32 ms ticks as fit, in an order in which an object
// that must tick after another does so. Main thread only.
//
// The rings are threaded through the objects themselves so that no walk
// allocates. An object is in at most one ring at a time and leaves it when
// destroyed, also while a list is walking it.
#pragma once

#include <cstdint>

#include "core/util/tSignal.h"

class GameConnection;
class SimObject;
struct Move;

class ProcessObject
{
public:
    /// Net flag bits of a game object that decide its place in a list.
    enum : std::uint32_t
    {
        OrderedNetFlag = 1u << 16,
        TickLastNetFlag = 1u << 19,
    };
    static constexpr std::uint32_t kTickLastOrderGuid = 0xFFFFFFFFu;

    ProcessObject() = default;
    ProcessObject(const ProcessObject&) = delete;
    ProcessObject& operator=(const ProcessObject&) = delete;
    virtual ~ProcessObject() { plUnlink(); }

    virtual void enableTicking(bool ticking) { mTicking = ticking; }
    bool isTicking() const { return mTicking; }

    virtual GameConnection* getControllingClient() { return nullptr; }
    virtual std::uint32_t computePacketDataCrc(GameConnection* connection);
    virtual void tickAfter(ProcessObject* object) { (void)object; }
    virtual void clearTickAfter() {}
    virtual ProcessObject* getTickAfterObject() { return nullptr; }
    /// One tick; move is the control move, or null.
    virtual void processTick(const Move* move) { (void)move; }
    /// Render state between ticks: delta ticks back from the latest one.
    virtual void interpolateTick(float delta) { (void)delta; }
    /// Per-frame advance by the frame's real time.
    virtual void advanceTime(float seconds) { (void)seconds; }
    virtual void adjustMove(Move* move) { (void)move; }
    /// The net flags of the game object this part belongs to; the ordered
    /// lists place an object by them when isGameBase is set.
    virtual std::uint32_t getProcessNetFlags() const { return 0; }

    // Ring operations.
    void plUnlink();
    void plLinkAfter(ProcessObject* object);
    void plLinkBefore(ProcessObject* object);
    ProcessObject* getProcessNext() const { return mProcessLink.next; }
    ProcessObject* getProcessPrev() const { return mProcessLink.prev; }
    bool isInRing() const { return mProcessLink.next != this; }

    /// The ordering pass that last placed the object.
    std::uint32_t mProcessTag = 0;
    /// 0 for ordinary objects, 1..65535 for ordered ones, all bits for
    /// tick-last ones; a list runs in ascending order of it.
    std::uint32_t mOrderGuid = 0;
    /// Set by the game object base class.
    bool mIsGameBase = false;
    /// The simulation object this part belongs to, or null. A list holds it
    /// (SimObjectCallHold) for each call it makes on the object, so that a
    /// script run by that call may delete it and the memory stays until the
    /// call has returned.
    SimObject* mProcessOwner = nullptr;

protected:
    bool mTicking = false;

private:
    struct Link
    {
        ProcessObject* next;
        ProcessObject* prev;
    };
    Link mProcessLink{this, this};
};

/// Holds the owner of a process object (mProcessOwner) for one engine call
/// on it; a script that deletes the object meanwhile frees it when the hold
/// ends. Nothing is held for an object without an owner.
class ProcessObjectHold
{
public:
    /// Holding and releasing an owner is the object model's business: it
    /// installs both calls when it loads. Without them nothing is held.
    using OwnerCall = void (*)(SimObject* owner);
    static void setOwnerCalls(OwnerCall hold, OwnerCall release);

    explicit ProcessObjectHold(ProcessObject* object);
    ~ProcessObjectHold();
    ProcessObjectHold(const ProcessObjectHold&) = delete;
    ProcessObjectHold& operator=(const ProcessObjectHold&) = delete;

private:
    SimObject* mOwner;
};

class ProcessList
{
public:
    static constexpr std::uint32_t kTickMs = 32;

    ProcessList() = default;
    ProcessList(const ProcessList&) = delete;
    ProcessList& operator=(const ProcessList&) = delete;
    /// Leaves the objects alone, each in a ring of its own.
    virtual ~ProcessList();

    /// Puts the object at the front of the list.
    virtual void addObject(ProcessObject* object);
    /// Advances by ms elapsed milliseconds; true when at least one tick ran.
    virtual bool advanceTime(std::uint32_t ms);

    void markDirty() { mDirty = true; }
    bool isDirty() const { return mDirty; }

    std::uint32_t getTotalTicks() const { return mTotalTicks; }
    std::uint32_t getLastTick() const { return mLastTick; }
    std::uint32_t getLastTime() const { return mLastTime; }
    float getLastDelta() const { return mLastDelta; }
    std::uint32_t getCurrentTag() const { return mCurrentTag; }

    /// The objects in process order: first() up to end() (the head).
    ProcessObject* first() { return mHead.getProcessNext(); }
    ProcessObject* end() { return &mHead; }

    Signal<void()>& getPreTickSignal() { return mPreTickSignal; }
    Signal<void(std::uint32_t)>& getPostTickSignal() { return mPostTickSignal; }

    /// Order ids handed out to ordered objects; shared by all lists.
    static std::uint32_t smOrderGuidCounter;

protected:
    virtual void tickAllObjects();
    virtual void advanceObjects();
    virtual void onTickObject(ProcessObject* object);

    /// Calls visit once for every object of the list in process order,
    /// holding each for the call. Objects added meanwhile wait for the next
    /// walk; objects removed meanwhile are skipped.
    template <class Visit>
    void walkObjects(Visit&& visit);

    /// Rebuilds the order: ascending order id, each object preceded by the
    /// not yet placed objects it must tick after.
    void orderList();
    /// The base advance, for subclasses that wrap it.
    bool baseAdvanceTime(std::uint32_t ms);

    ProcessObject mHead;
    std::uint32_t mCurrentTag = 0;
    bool mDirty = false;
    std::uint32_t mTotalTicks = 0;
    std::uint32_t mLastTick = 0;
    std::uint32_t mLastTime = 0;
    float mLastDelta = 0.0f;
    Signal<void()> mPreTickSignal;
    Signal<void(std::uint32_t)> mPostTickSignal;
};

template <class Visit>
void ProcessList::walkObjects(Visit&& visit)
{
    // The objects are taken one by one from a ring of their own, so that an
    // object that leaves the list during the walk simply leaves that ring.
    ProcessObject pending;
    while (mHead.isInRing())
    {
        ProcessObject* object = mHead.getProcessNext();
        object->plUnlink();
        object->plLinkBefore(&pending);
    }
    while (pending.isInRing())
    {
        ProcessObject* object = pending.getProcessNext();
        object->plUnlink();
        object->plLinkBefore(&mHead);
        const ProcessObjectHold hold(object);
        visit(object);
    }
}

/// Places ordered game objects by id after the ordinary ones and tick-last
/// ones at the end.
class ClientProcessList : public ProcessList
{
public:
    void addObject(ProcessObject* object) override;
    virtual void clientCatchup(GameConnection* connection) { (void)connection; }
};

class ServerProcessList : public ProcessList
{
public:
    void addObject(ProcessObject* object) override;
};

/// The lists the game runs: the client list feeds the control object of the
/// connection to the server one collected move per tick and replays the
/// moves the server has not acknowledged; the server list applies each
/// connection's moves to its control object within the move credit and
/// marks the moves whose checksum differs. Their move steps live with the
/// game connection (qnr/gamebase/stdProcessList.cpp).
class StdClientProcessList : public ClientProcessList
{
public:
    bool advanceTime(std::uint32_t ms) override;
    void clientCatchup(GameConnection* connection) override;

protected:
    void advanceObjects() override;
    void onTickObject(ProcessObject* object) override;
};

class StdServerProcessList : public ServerProcessList
{
protected:
    void tickAllObjects() override;
    void onTickObject(ProcessObject* object) override;
};

/// Created and deleted by the "ProcessList" engine module, which lives with
/// the game objects (qnr/gamebase/stdProcessList.cpp); null outside it.
extern ProcessList* gClientProcessList;
extern ProcessList* gServerProcessList;

namespace ProcessLists
{
/// Exposed so tests and tools can order a ring by the list's own exchange
/// sort without advancing time.
void sortByOrderGuid(ProcessObject& ring);
/// Prints both lists (the "dumpProcessList" console function).
void dump();
} // namespace ProcessLists
