/*
 * Advances a simulation in whole 32 ms ticks over rings of objects that carry their own links.
 * baseAdvanceTime turns elapsed time into ticks, and each tick passes through advanceObjects and
 * tickAllObjects to onTickObject, which subclasses can override. Placing an ordered object marks
 * the list dirty, and the next advance then has orderList rebuild the ring before any tick runs.
 * Order ids come from one counter shared by the lists.
 */
#include "core/processList.h"

#include <utility>

#include "platform/platformFpu.h"

std::uint32_t ProcessList::smOrderGuidCounter = 0;
ProcessList* gClientProcessList = nullptr;
ProcessList* gServerProcessList = nullptr;

// ---- ProcessObject -------------------------------------------------------

namespace
{
ProcessObjectHold::OwnerCall gHoldOwner = nullptr;
ProcessObjectHold::OwnerCall gReleaseOwner = nullptr;
} // namespace

void ProcessObjectHold::setOwnerCalls(OwnerCall hold, OwnerCall release)
{
    gHoldOwner = hold;
    gReleaseOwner = release;
}

ProcessObjectHold::ProcessObjectHold(ProcessObject* object)
    : mOwner(gHoldOwner != nullptr ? object->mProcessOwner : nullptr)
{
    if (mOwner)
        gHoldOwner(mOwner);
}

ProcessObjectHold::~ProcessObjectHold()
{
    // Only mOwner is tested, so a release call must be installed whenever a hold call is.
    if (mOwner)
        gReleaseOwner(mOwner);
}

std::uint32_t ProcessObject::computePacketDataCrc(GameConnection* connection)
{
    (void)connection;
    return 0xFFFFFFFFu;
}

// Closes the gap and links the object to itself, the state isInRing reports as false. For an
// object already alone this changes nothing, so it can be repeated.
void ProcessObject::plUnlink()
{
    mProcessLink.next->mProcessLink.prev = mProcessLink.prev;
    mProcessLink.prev->mProcessLink.next = mProcessLink.next;
    mProcessLink.next = this;
    mProcessLink.prev = this;
}

// The object must be out of its old ring first: the neighbours there are not updated and would go
// on pointing to it.
void ProcessObject::plLinkAfter(ProcessObject* object)
{
    mProcessLink.prev = object;
    mProcessLink.next = object->mProcessLink.next;
    object->mProcessLink.next->mProcessLink.prev = this;
    object->mProcessLink.next = this;
}

void ProcessObject::plLinkBefore(ProcessObject* object)
{
    plLinkAfter(object->mProcessLink.prev);
}

// ---- Ordering ------------------------------------------------------------

namespace
{
/// Moves every object of the ring behind `from` to the end of the ring
/// behind `to`, keeping their order.
void moveRing(ProcessObject& from, ProcessObject& to)
{
    while (from.isInRing())
    {
        ProcessObject* object = from.getProcessNext();
        object->plUnlink();
        object->plLinkBefore(&to);
    }
}

/// Exchanges the places of a and b, a being before b in the same ring.
void exchangeInRing(ProcessObject* a, ProcessObject* b)
{
    // For neighbours, bPrev would be a itself and a would end up linked after itself, so b is
    // simply moved in front of a.
    if (a->getProcessNext() == b)
    {
        b->plUnlink();
        b->plLinkBefore(a);
        return;
    }
    ProcessObject* aPrev = a->getProcessPrev();
    ProcessObject* bPrev = b->getProcessPrev();
    a->plUnlink();
    b->plUnlink();
    b->plLinkAfter(aPrev);
    a->plLinkAfter(bPrev);
}
} // namespace

void ProcessLists::sortByOrderGuid(ProcessObject& ring)
{
    // The exact exchange pattern decides where equal ids end up, so it is
    // kept as is rather than replaced by a stable sort.
    for (ProcessObject* position = ring.getProcessNext(); position != &ring;
         position = position->getProcessNext())
    {
        if (position->mOrderGuid == 0)
            continue;
        for (ProcessObject* other = position->getProcessNext(); other != &ring;
             other = other->getProcessNext())
        {
            if (other->mOrderGuid < position->mOrderGuid)
            {
                exchangeInRing(position, other);
                // The pointers are swapped back to the places the loops had reached. Ids 5, 0, 3
                // become 0, 5, 3 in the first round and 0, 3, 5 in the next.
                std::swap(position, other);
            }
        }
    }
}

void ProcessList::orderList()
{
    // Tag 0 is skipped when the counter wraps, because new objects carry it and would pass for
    // already placed.
    if (++mCurrentTag == 0)
        mCurrentTag = 1;

    ProcessObject pending;
    moveRing(mHead, pending);
    ProcessLists::sortByOrderGuid(pending);

    while (pending.isInRing())
    {
        ProcessObject* object = pending.getProcessNext();
        object->mProcessTag = mCurrentTag;
        object->plUnlink();

        ProcessObject chain;
        object->plLinkBefore(&chain);
        for (ProcessObject* after = object->getTickAfterObject(); after && after->mProcessTag != mCurrentTag;
             after = after->getTickAfterObject())
        {
            after->mProcessTag = mCurrentTag;
            after->plUnlink();
            // Each object found goes to the front: if A ticks after B and B after C, the chain
            // grows from A to B, A and then C, B, A. The tag test ends a cycle and leaves objects
            // placed earlier in this pass where they are.
            after->plLinkAfter(&chain);
        }
        moveRing(chain, mHead);
    }
    mDirty = false;
}

// ---- ProcessList ---------------------------------------------------------

ProcessList::~ProcessList()
{
    // Without this the objects would stay linked to each other in a ring that has lost its head.
    while (mHead.isInRing())
        mHead.getProcessNext()->plUnlink();
}

void ProcessList::addObject(ProcessObject* object)
{
    object->plLinkAfter(&mHead);
}

bool ProcessList::advanceTime(std::uint32_t ms)
{
    return baseAdvanceTime(ms);
}

bool ProcessList::baseAdvanceTime(std::uint32_t ms)
{
    const std::uint32_t savedFpu = Platform::saveFpuState();
    Platform::setKnownFpuState();

    if (mDirty)
        orderList();

    const std::uint32_t targetTime = mLastTime + ms;
    // Rounds down to a multiple of 32. From time 20 and tick 0, another 50 ms give time 70 and
    // tick 64: two ticks run, and the 6 ms left over count towards the next call.
    const std::uint32_t targetTick = targetTime & ~(kTickMs - 1);
    const std::uint32_t ticked = targetTick - mLastTick;
    const bool tickPass = mLastTick != targetTick;

    if (tickPass)
        mPreTickSignal.notify();

    // Testing for inequality keeps the loop right when the 32-bit clock wraps. During a tick
    // mLastTick still holds the time at which that tick starts.
    while (mLastTick != targetTick)
    {
        advanceObjects();
        mLastTick += kTickMs;
    }

    mLastTime = targetTime;
    // The fraction of a tick still to go, less one millisecond: 25/32 = 0.78125 at time 70, and 0
    // at time 95.
    mLastDelta = static_cast<float>((0u - (targetTime + 1)) & (kTickMs - 1)) * 0.03125f;

    if (tickPass)
        mPostTickSignal.notify(ticked);

    Platform::restoreFpuState(savedFpu);
    return tickPass;
}

void ProcessList::advanceObjects()
{
    tickAllObjects();
}

void ProcessList::tickAllObjects()
{
    // Each object is held for its tick: a script run by it may delete it.
    walkObjects([this](ProcessObject* object) { onTickObject(object); });
    ++mTotalTicks;
}

void ProcessList::onTickObject(ProcessObject* object)
{
    (void)object;
}

// ---- Ordered placement ---------------------------------------------------

namespace
{
/// True when the object was placed by its game object's flags.
bool placeOrdered(ProcessList& list, ProcessObject* object)
{
    if (!object->mIsGameBase)
        return false;
    const std::uint32_t flags = object->getProcessNetFlags();
    if (flags & ProcessObject::OrderedNetFlag)
    {
        // The low 16 bits become the id, and 0 is passed over because it marks ordinary objects. A
        // counter of 65536 moves to 65537 and hands out id 1 again.
        if ((ProcessList::smOrderGuidCounter & 0xFFFFu) == 0)
            ++ProcessList::smOrderGuidCounter;
        object->mOrderGuid = ProcessList::smOrderGuidCounter & 0xFFFFu;
        ++ProcessList::smOrderGuidCounter;
        object->plLinkBefore(list.end());
        // The end of the list may lie behind tick-last objects, so a sort is due. A tick-last
        // object has the highest id and already belongs at the end.
        list.markDirty();
        return true;
    }
    if (flags & ProcessObject::TickLastNetFlag)
    {
        object->mOrderGuid = ProcessObject::kTickLastOrderGuid;
        object->plLinkBefore(list.end());
        return true;
    }
    return false;
}
} // namespace

void ClientProcessList::addObject(ProcessObject* object)
{
    if (!placeOrdered(*this, object))
        ProcessList::addObject(object);
}

void ServerProcessList::addObject(ProcessObject* object)
{
    if (!placeOrdered(*this, object))
        ProcessList::addObject(object);
}
