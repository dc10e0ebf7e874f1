// The ghost manager of a connection: records, scoping, the ghost part of each
// packet on both sides, delivery and loss of ghost updates, and the ghost half
// of a demo's start block.
#include <algorithm>
#include <memory>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"

namespace
{
/// Updated by the ghost reader: entries of the last ghost part read.
std::int32_t gNetGhostUpdates = 0;

/// A new object of a network object class of the group, or null.
NetObject* createGhostById(std::uint32_t group, std::int32_t classId)
{
    // A negative id names no class. The check has to come before the cast to unsigned, which would
    // turn -1 into 4294967295 and ask the factory for that class.
    if (classId < 0)
        return nullptr;
    ConsoleObject* created = ConsoleObject::createById(group, AbstractClassRep::NetObjectKind,
                                                       static_cast<std::uint32_t>(classId));
    // The cast of a null pointer gives null, and deleting null does nothing, so an unknown id and
    // an object of another kind leave by the same path without a leak.
    NetObject* ghost = dynamic_cast<NetObject*>(created);
    if (!ghost)
        delete created;
    return ghost;
}
} // namespace

// Counts the significant bits of maxIndex, with MinGhostIndexWidth as the floor: 5 (binary 101)
// needs 3 bits, 1000 needs 10, and 0 needs none and so gets the floor. writeGhostStream sends the
// width minus that floor, so a smaller result would make the subtraction wrap.
std::uint32_t NetConnection::ghostIndexBitWidth(std::uint32_t maxIndex)
{
    std::uint32_t width = 0;
    // The test of width comes first because a shift of a 32-bit value by 32 is undefined; a
    // maxIndex with its top bit set stops here at 32.
    while (width < 32 && (maxIndex >> width) != 0)
        ++width;
    return std::max(width, MinGhostIndexWidth);
}

// Null means that the index is out of range or that its block has not been allocated yet. A record
// that is returned can still be free or dying, so callers must check its object as well.
GhostRecord* NetConnection::getGhostRecord(std::uint32_t index) const
{
    return index < MaxGhostCount ? ghostRecordAtSlot(ghostIndexToSlot(index)) : nullptr;
}

// Slots are fixed places in the record blocks, indices are what travels to the peer. The first
// mGhostAlwaysSlots slots map to the top of the index range and the rest start at 0. With 3 such
// slots, slot 0 becomes MaxGhostCount - 3, slot 2 becomes MaxGhostCount - 1 and slot 3 becomes 0.
std::uint32_t NetConnection::ghostSlotToIndex(std::uint32_t slot) const
{
    return slot < mGhostAlwaysSlots ? MaxGhostCount - mGhostAlwaysSlots + slot : slot - mGhostAlwaysSlots;
}

// The exact inverse of ghostSlotToIndex; the two must change together. With 3 reserved slots,
// index MaxGhostCount - 3 gives slot 0 again and index 0 gives slot 3. With none reserved, both
// directions return their argument.
std::uint32_t NetConnection::ghostIndexToSlot(std::uint32_t index) const
{
    const std::uint32_t firstAlways = MaxGhostCount - mGhostAlwaysSlots;
    return index >= firstAlways ? index - firstAlways : index + mGhostAlwaysSlots;
}

// Looks a record up by its fixed slot, not by its position in mGhostArray, which changes whenever
// records are sorted or swapped. A slot beyond the blocks allocated so far gives null.
GhostRecord* NetConnection::ghostRecordAtSlot(std::uint32_t slot) const
{
    const std::uint32_t block = slot / GhostRecordBlock;
    return block < mGhostRecordBlocks.size() ? &mGhostRecordBlocks[block][slot % GhostRecordBlock] : nullptr;
}

// The mask replaces a modulo and works only while the table size is a power of two: with 256
// buckets, id 1000 falls into bucket 232. The table must not be empty, since size() - 1 would then
// wrap to a mask that keeps the whole id.
std::uint32_t NetConnection::ghostLookupBucket(NetObject* object) const
{
    return object->getId() & static_cast<std::uint32_t>(mGhostLookupTable.size() - 1);
}

// Finds the record that still stands for the object. dropGhostRecord unlinks a record from its
// chain at once, so one that waits for its deletion to reach the peer is not found here, and the
// same object can meanwhile get a new record.
GhostRecord* NetConnection::findGhostRecord(NetObject* object) const
{
    if (mGhostLookupTable.empty())
        return nullptr;
    for (GhostRecord* walk = mGhostLookupTable[ghostLookupBucket(object)]; walk; walk = walk->nextLookup)
        if (walk->object == object)
            return walk;
    return nullptr;
}

// Gives out the address of a counter shared by all connections. readGhostStream sets it back to 0
// at each ghost part it reads, so it tells about the latest part only, whichever connection read
// it.
std::int32_t* NetConnection::netGhostUpdatesVariable()
{
    return &gNetGhostUpdates;
}

// ---- Tables ------------------------------------------------------------------

void NetConnection::enableGhostSending(bool enable)
{
    // Sending is switched on once. Passing false does nothing, and a second true must not reach
    // the resets below, which would forget the records in use. freeGhostTables is what switches it
    // off.
    if (mGhostSending || !enable)
        return;
    mGhostSending = true;
    mGhostZeroUpdateIndex = 0;
    mGhostFreeIndex = 0;
    mGhostAlwaysSlots = 0;
}

// Adds one block of free records behind those in use, and returns false once MaxGhostCount is
// reached. Blocks are separate allocations and the vectors hold only pointers, so the record
// pointers kept by objects, notes and lookup chains stay valid.
bool NetConnection::growGhostTables()
{
    const auto slots = static_cast<std::uint32_t>(mGhostArray.size());
    if (slots >= MaxGhostCount)
        return false;
    auto* block = new GhostRecord[GhostRecordBlock];
    mGhostRecordBlocks.push_back(block);
    for (std::uint32_t i = 0; i < GhostRecordBlock; ++i)
    {
        block[i].index = ghostSlotToIndex(slots + i);
        block[i].arrayIndex = slots + i;
        mGhostArray.push_back(&block[i]);
    }
    // A bucket or more per record: the chains stay short as the tables grow.
    std::size_t buckets = GhostRecordBlock;
    // Doubling from GhostRecordBlock keeps the bucket count a power of two, as the mask in
    // ghostLookupBucket requires, provided that GhostRecordBlock is one itself.
    while (buckets < mGhostArray.size())
        buckets *= 2;
    if (mGhostLookupTable.size() < buckets)
    {
        // A new table size changes the mask, so every chain is built again: going from 256 to 512
        // buckets moves id 300 from bucket 44 to bucket 300. Old nextLookup values are overwritten
        // as the records are linked in.
        mGhostLookupTable.assign(buckets, nullptr);
        for (std::uint32_t i = 0; i < mGhostFreeIndex; ++i)
        {
            GhostRecord* record = mGhostArray[i];
            // Records without an object are waiting for their deletion to be sent or confirmed.
            // dropGhostRecord took them out of the lookup, and they have no id to hash.
            if (!record->object)
                continue;
            GhostRecord*& head = mGhostLookupTable[ghostLookupBucket(record->object)];
            record->nextLookup = head;
            head = record;
        }
    }
    return true;
}

void NetConnection::enableGhostReceiving(bool enable)
{
    if (mLocalGhosts || !enable)
        return;
    // The trailing parentheses set every entry to null. That matters because a null slot is how
    // the readers tell a new ghost from one they hold.
    mLocalGhosts = new NetObject*[MaxGhostCount]();
}

// Releases the memory of both sides. Records are not unlinked from their objects or from packet
// notes here; clearGhostRecords does that, so it has to run first while any record is in use.
void NetConnection::freeGhostTables()
{
    for (GhostRecord* block : mGhostRecordBlocks)
        delete[] block;
    mGhostRecordBlocks.clear();
    mGhostArray.clear();
    mGhostLookupTable.clear();
    mGhostSending = false;
    // Dormant ghosts are found through mLocalGhosts, so they must go before the array does.
    deleteDormantGhosts();
    delete[] mLocalGhosts;
    mLocalGhosts = nullptr;
}

// The ghost array holds [0, update end) records with something to send,
// [update end, free start) records in use with nothing to send, then free
// records. Every move swaps with the record at a boundary.

void NetConnection::moveGhostRecord(GhostRecord* record, std::uint32_t boundary)
{
    // Swaps the record with the one at boundary and updates both arrayIndex values, which must
    // equal the array positions at all times. In A B C D, moving A to 2 gives C B A D. The order
    // of the others is kept, but not that of the two swapped.
    const std::uint32_t position = record->arrayIndex;
    if (position == boundary)
        return;
    GhostRecord* other = mGhostArray[boundary];
    mGhostArray[position] = other;
    other->arrayIndex = position;
    mGhostArray[boundary] = record;
    record->arrayIndex = boundary;
}

// Moves a record from the idle range to the end of the range with something to send. The record
// must be idle and its mask already set. The stamp is worked back from the saved skips: at packet
// 100 with 3 skips it becomes 97, so the ranking of packet 105 sees 8.
void NetConnection::ghostPushNonZero(GhostRecord* record)
{
    // The skips go on from where they stopped.
    record->skipStamp = mGhostPacketCount - record->updateSkips;
    mGhostOrderValid = false;
    moveGhostRecord(record, mGhostZeroUpdateIndex++);
}

// The reverse of ghostPushNonZero: the record must be in the sending range and the caller clears
// its mask first. The difference to the stamp is saved as a plain count, so packets that pass
// while the record is idle do not add to its skips.
void NetConnection::ghostPushToZero(GhostRecord* record)
{
    record->updateSkips = mGhostPacketCount - record->skipStamp;
    // Only the top record leaves without moving another out of order.
    if (record->arrayIndex + 1 != mGhostZeroUpdateIndex)
        mGhostOrderValid = false;
    // The boundary is lowered first and then names the last sending record, which trades places
    // with this one. With the boundary at 5, a record at position 4 stays where it is.
    moveGhostRecord(record, --mGhostZeroUpdateIndex);
}

// Crosses only the boundary between idle and free records, so a record that still has something to
// send must go through ghostPushToZero first. freeGhostRecord takes both steps in that order.
void NetConnection::ghostPushZeroToFree(GhostRecord* record)
{
    moveGhostRecord(record, --mGhostFreeIndex);
}

void NetConnection::ghostPushFreeToZero(GhostRecord* record)
{
    moveGhostRecord(record, mGhostFreeIndex++);
}

// ---- Scope ---------------------------------------------------------------------

void NetConnection::markInScope(NetObject* object)
{
    if (!mScoping || !mGhostSending || !object)
        return;
    if ((object->getNetFlags() & NetObject::LocalOnly) && !isLocalConnection())
        return;

    // An object that already has a record only has its flags refreshed. This restores the InScope
    // bit that writeGhostStream cleared before the scope query; pending state bits and skips are
    // left alone.
    if (GhostRecord* known = findGhostRecord(object))
    {
        known->flags |= GhostRecord::InScope;
        if (object->isScopeAlways())
            known->flags |= GhostRecord::ScopeAlways;
        return;
    }
    // Only classes the peer can create from an id can be ghosted at all.
    if (object->getClassRep()->getClassId(mClassGroup) < 0 ||
        object->getClassRep()->getClassKind() != AbstractClassRep::NetObjectKind)
        return;
    // When the tables are full and cannot grow, the object silently gets no record. Callers that
    // need one have to look it up afterwards, as forceInScope does.
    if (mGhostFreeIndex == mGhostArray.size() && !growGhostTables())
        return;
    // Computed after growGhostTables, because growing can change the number of buckets and with it
    // the bucket of this object.
    const std::uint32_t bucket = ghostLookupBucket(object);

    // The first free record already lies at the boundary, so raising mGhostFreeIndex alone makes
    // it the last idle one. ghostPushNonZero then moves it on into the sending range.
    GhostRecord* record = mGhostArray[mGhostFreeIndex];
    ++mGhostFreeIndex;
    // All bits are set so that the first update carries the whole state. The skip count must be 0
    // before the push, which derives the stamp from it; a value left from the record's last use
    // would rank the new object too high.
    record->updateMask = 0xFFFFFFFFu;
    record->updateSkips = 0;
    ghostPushNonZero(record);
    record->flags = GhostRecord::NotSent | GhostRecord::InScope;
    if (object->isScopeAlways())
        record->flags |= GhostRecord::ScopeAlways;
    record->object = object;
    record->updateChain = nullptr;
    record->updateSkips = 0;
    record->connection = this;

    // The record goes to the front of the object's own list, which links its records across
    // connections. dropGhostRecord depends on a null prevObjectRecord to recognise the head.
    record->nextObjectRecord = object->mFirstObjectRef;
    record->prevObjectRecord = nullptr;
    if (object->mFirstObjectRef)
        object->mFirstObjectRef->prevObjectRecord = record;
    object->mFirstObjectRef = record;

    record->nextLookup = mGhostLookupTable[bucket];
    mGhostLookupTable[bucket] = record;
}

// Turns a record into a pending deletion. The object is let go at once, while the record and its
// index stay taken until the peer confirms the deletion or it turns out that the ghost was never
// sent. A second call for the same record finds no object and returns early.
void NetConnection::dropGhostRecord(GhostRecord* record)
{
    mGhostOrderValid = false;
    record->flags |= GhostRecord::Kill;
    // An idle record is not visited by the writer, so it needs a mask and a place in the sending
    // range for its deletion to go out. One with pending bits is there already, and pushing it
    // again would shift the boundary wrongly.
    if (!record->updateMask)
    {
        record->updateMask = 0xFFFFFFFFu;
        ghostPushNonZero(record);
    }
    NetObject* object = record->object;
    if (!object)
        return;

    if (record->prevObjectRecord)
        record->prevObjectRecord->nextObjectRecord = record->nextObjectRecord;
    else
        object->mFirstObjectRef = record->nextObjectRecord;
    if (record->nextObjectRecord)
        record->nextObjectRecord->prevObjectRecord = record->prevObjectRecord;

    // Walks by the address of each link, so removing the chain's head and removing a later record
    // are the same assignment.
    GhostRecord** link = &mGhostLookupTable[ghostLookupBucket(object)];
    while (*link && *link != record)
        link = &(*link)->nextLookup;
    if (*link)
        *link = record->nextLookup;

    record->nextObjectRecord = nullptr;
    record->prevObjectRecord = nullptr;
    record->nextLookup = nullptr;
    record->object = nullptr;
}

// Returns a record from either range in use to the free ones. It moves across one boundary at a
// time, so a sending record becomes idle first. The object must have been detached by
// dropGhostRecord; the index stays with the record and is used again by the next object that gets
// it.
void NetConnection::freeGhostRecord(GhostRecord* record)
{
    if (record->arrayIndex < mGhostZeroUpdateIndex)
    {
        record->updateMask = 0;
        ghostPushToZero(record);
    }
    ghostPushZeroToFree(record);
    record->flags = 0;
}

void NetConnection::forceInScope(NetObject* object)
{
    if (!mGhostSending || !object)
        return;
    markInScope(object);
    // Looked up again because markInScope may have made no record: scoping can be off, the class
    // may have no id for the peer, or the tables may be full.
    if (GhostRecord* record = findGhostRecord(object))
        record->flags |= GhostRecord::ForcedScope;
}

// Takes back the forced flag and nothing else. The record lives on until a later scoping pass
// clears its InScope bit and no scope query sets it again.
void NetConnection::clearForcedScope(NetObject* object)
{
    if (!mGhostSending || !object)
        return;
    if (GhostRecord* record = findGhostRecord(object))
        record->flags &= ~static_cast<std::uint32_t>(GhostRecord::ForcedScope);
}

std::int32_t NetConnection::getGhostIndexOf(NetObject* object) const
{
    if (!object)
        return -1;
    // A side that does not send ghosts has no records; there the object carries the index that the
    // ghost reader stored in it.
    if (!mGhostSending)
        return object->getNetIndex();
    GhostRecord* record = findGhostRecord(object);
    // A record alone is not enough: while one of the NotHeld flags is set, the index is withheld
    // and the object counts as having no ghost.
    if (!record || (record->flags & GhostRecord::NotHeld))
        return -1;
    return static_cast<std::int32_t>(record->index);
}

NetObject* NetConnection::localGhostAt(std::int32_t index) const
{
    if (!mLocalGhosts || index < 0 || static_cast<std::uint32_t>(index) >= MaxGhostCount)
        return nullptr;
    return mLocalGhosts[index];
}

NetObject* NetConnection::ghostedObjectAt(std::int32_t index) const
{
    if (index < 0)
        return nullptr;
    // A record that is free or waiting for its deletion has a null object, so such indices give
    // null just like those out of range.
    const GhostRecord* record = getGhostRecord(static_cast<std::uint32_t>(index));
    return record ? record->object : nullptr;
}

// Logs an error only when the id names no network object. An object that exists but has no usable
// ghost gives -1 without a message.
std::int32_t NetConnection::serverToGhostID(SimObjectId objectId) const
{
    NetObject* object = dynamic_cast<NetObject*>(Sim::lookupObjectById(objectId));
    if (!object)
    {
        Con::errorLine("NetConnection::serverToGhostID - could not find specified object");
        return -1;
    }
    return getGhostIndexOf(object);
}

void NetConnection::setScopingObject(NetObject* object)
{
    if (mScopeObject.getPointer() == object)
        return;
    mScopeObject = object;
}

NetObject* NetConnection::getScopingObject() const
{
    return mScopeObject.getPointer();
}

// ---- Writing -------------------------------------------------------------------

void NetConnection::writeGhostStream(BitStream* stream, PacketNote* note)
{
    // Cleared before the early returns, because delivery and loss walk this list for every packet,
    // including those without a ghost part.
    note->ghostList = nullptr;
    if (!mGhostSending)
        return;
    // A sending side always spends this bit, and readGhostStream reads it whenever it has a ghost
    // array. The two ends must therefore agree on whether ghosts flow between them. A connection
    // that does not send writes not even the bit.
    if (!stream->writeFlag(mGhosting))
        return;

    ++mGhostPacketCount;
    NetObject* const scopeObject = mScopeObject.getPointer();
    // Without a scope object, and with the order of the last ranking still
    // good, scoping would clear and drop nothing (the ranking dropped every
    // record it would): only the ranking's order is needed.
    if (scopeObject || !mGhostOrderValid)
    {
        // Only records with something to send lose the mark. An idle record keeps it, so an object
        // that left the scope is dropped no sooner than a change gives it something to send.
        for (std::uint32_t i = 0; i < mGhostZeroUpdateIndex; ++i)
        {
            GhostRecord* record = mGhostArray[i];
            if (!(record->flags & (GhostRecord::ScopeAlways | GhostRecord::ForcedScope)))
                record->flags &= ~static_cast<std::uint32_t>(GhostRecord::InScope);
        }
    }

    ScopeQuery query;
    if (scopeObject)
        scopeObject->scopeObjectsForConnection(this, &query);
    onScopingDone();

    if (scopeObject || !mGhostOrderValid)
    {
        // These records have a non-zero mask, so dropGhostRecord does not move them and the walk
        // visits each one once.
        for (std::uint32_t i = mGhostZeroUpdateIndex; i-- > 0;)
        {
            GhostRecord* record = mGhostArray[i];
            if (!(record->flags & GhostRecord::InScope))
                dropGhostRecord(record);
        }
    }

    // Ascending order puts the most urgent record last. The writer walks down from the end, and a
    // record that becomes idle from there leaves the rest in place.
    const auto byPriority = [](const GhostRecord* a, const GhostRecord* b)
    { return a->priority < b->priority; };
    if (!mGhostOrderValid)
    {
        std::uint32_t maxIndex = 0;
        // Freeing a record swaps the last sending record into its position. Walking downwards,
        // that one has been ranked already; walking upwards would skip it.
        for (std::uint32_t i = mGhostZeroUpdateIndex; i-- > 0;)
        {
            GhostRecord* record = mGhostArray[i];
            maxIndex = std::max(maxIndex, record->index);
            record->updateSkips = mGhostPacketCount - record->skipStamp;
            // The peer has not been told of this ghost, so there is nothing to delete there and
            // the record is free at once, without an entry in the packet.
            if ((record->flags & GhostRecord::Kill) && (record->flags & GhostRecord::NotSent))
                freeGhostRecord(record);
            else if (record->flags & (GhostRecord::Creating | GhostRecord::Killing))
                record->priority = 0.0f;
            else if (record->flags & GhostRecord::Kill)
                record->priority = KillPriority;
            else
                record->priority = record->object->updatePriority(
                    &query, record->updateMask, static_cast<std::int32_t>(record->updateSkips));
        }

        // Only the records a packet can hold need their exact order: the
        // highest ones are put in order at the end, the rest only when a
        // packet gets that far. Sorting everything would cost most of a
        // packet with a long range.
        std::uint32_t sortedFrom = 0;
        // With 100 records more than SortedGhostsPerPacket, nth_element gathers the 100 least
        // urgent in positions 0 to 99 in no order, and only the ones above are sorted.
        if (mGhostZeroUpdateIndex > SortedGhostsPerPacket)
        {
            sortedFrom = mGhostZeroUpdateIndex - SortedGhostsPerPacket;
            std::nth_element(mGhostArray.begin(), mGhostArray.begin() + sortedFrom,
                             mGhostArray.begin() + mGhostZeroUpdateIndex, byPriority);
            std::sort(mGhostArray.begin() + sortedFrom, mGhostArray.begin() + mGhostZeroUpdateIndex,
                      byPriority);
        }
        else
        {
            std::sort(mGhostArray.begin(), mGhostArray.begin() + mGhostZeroUpdateIndex, byPriority);
        }
        // Sorting moves the pointers without telling the records. Their positions must be right
        // again before any push, since each push swaps by arrayIndex.
        for (std::uint32_t i = 0; i < mGhostZeroUpdateIndex; ++i)
            mGhostArray[i]->arrayIndex = i;
        mGhostSortedFrom = sortedFrom;
        mGhostMaxIndex = maxIndex;
        mGhostOrderValid = true;
    }
    // Records only left the ranked ones since: the largest index then is
    // still wide enough.
    const std::uint32_t maxIndex = mGhostMaxIndex;
    // A reference, so that the later full sort is remembered for the next packets that reuse this
    // ranking. The range may have shrunk since the ranking was made, hence the limit.
    std::uint32_t& sortedFrom = mGhostSortedFrom;
    sortedFrom = std::min(sortedFrom, mGhostZeroUpdateIndex);

    const std::uint32_t indexWidth = ghostIndexBitWidth(maxIndex);
    // Only the bits above the minimum width are sent, once for the whole part. Each entry's index
    // then uses that width: a largest index of 1000 costs 10 bits per entry if the minimum is not
    // higher.
    stream->writeInt(static_cast<std::int32_t>(indexWidth - MinGhostIndexWidth),
                     static_cast<std::int32_t>(GhostIndexWidthBits));

    const std::int32_t softBits = static_cast<std::int32_t>(getSoftPacketBytes() * 8);
    bool wroteEntry = false;
    for (std::uint32_t i = mGhostZeroUpdateIndex; i-- > 0;)
    {
        // Tested before an entry, not after it, so the last entry may run past the soft limit. The
        // hard limit is the buffer itself, checked once the entry is written. Records not reached
        // keep their stamp and rank by a larger skip count next time.
        if (stream->getBitPosition() > softBits)
            break;
        if (i < sortedFrom)
        {
            // Records written so far have left positions above i only.
            std::sort(mGhostArray.begin(), mGhostArray.begin() + sortedFrom, byPriority);
            for (std::uint32_t j = 0; j < sortedFrom; ++j)
                mGhostArray[j]->arrayIndex = j;
            sortedFrom = 0;
        }
        GhostRecord* record = mGhostArray[i];
        if (record->flags & (GhostRecord::Creating | GhostRecord::Killing))
        {
            // It stays above the ones written next, out of their order.
            mGhostOrderValid = false;
            continue;
        }

        // An entry is written whole before anything is booked for it, so
        // one that does not fit can be taken back as if never tried.
        const BitStream::WriteMark entryStart = stream->markWrite();
        stream->writeFlag(true);
        stream->writeInt(static_cast<std::int32_t>(record->index), static_cast<std::int32_t>(indexWidth));
        const bool kill = (record->flags & GhostRecord::Kill) != 0;
        stream->writeFlag(kill);
        std::uint32_t remaining = 0;
        if (!kill)
        {
            NetObject* object = record->object;
            // The class id goes out only with the first update. The reader has no flag for it: it
            // expects a class id exactly when its slot for the index is empty.
            if (record->flags & GhostRecord::NotSent)
                stream->writeClassId(
                    static_cast<std::uint32_t>(object->getClassRep()->getClassId(mClassGroup)),
                    AbstractClassRep::NetObjectKind, mClassGroup);
            // The return value holds the state bits that packUpdate did not send; they stay in the
            // record's mask for a later packet.
            remaining = object->packUpdate(this, record->updateMask, stream);
            writeGhostExtra(object, stream);
        }
        // The part's closing flag must still fit behind the entry.
        if (stream->hasError() || stream->getWriteBitsLeft() < 1)
        {
            // Takes back the entry's opening flag along with its data, so the reader sees no trace
            // of it. The loop goes on, as a smaller update further down may still fit.
            stream->rewindWrite(entryStart);
            // The update counts as having had the whole packet only if no ghost entry and no event
            // came before it and the stream had no error at its start. Otherwise the lack of room
            // says nothing about the update's own size.
            holdBackGhostUpdate(record, !wroteEntry && !note->eventList && !entryStart.error);
            continue;
        }
        wroteEntry = true;
        record->flags &= ~static_cast<std::uint32_t>(GhostRecord::ReportedTooBig);

        // The note is linked into two lists: that of the packet, walked when its fate is known,
        // and that of the record, newest first, which shows what has been sent again since.
        auto* update = new GhostUpdateNote();
        update->record = record;
        update->nextInPacket = note->ghostList;
        note->ghostList = update;
        update->nextInChain = record->updateChain;
        record->updateChain = update;

        if (kill)
        {
            record->flags =
                (record->flags & ~static_cast<std::uint32_t>(GhostRecord::Kill)) | GhostRecord::Killing;
            // The note keeps the deletion's mask so that a loss has bits to put back;
            // requeueLostGhosts returns a record to the sending range only if some are left.
            update->updateMask = record->updateMask;
            record->updateMask = 0;
            ghostPushToZero(record);
            update->flags = GhostRecord::Killing;
        }
        else
        {
            if (record->flags & GhostRecord::NotSent)
            {
                record->flags = (record->flags & ~static_cast<std::uint32_t>(GhostRecord::NotSent)) |
                                GhostRecord::Creating;
                update->flags = GhostRecord::Creating;
            }
            const std::uint32_t sentMask = record->updateMask;
            record->updateMask = remaining;
            if (!remaining)
                ghostPushToZero(record);
            else
                mGhostOrderValid = false; // what is left ranks anew
            // Only the bits that really went out are noted. With 1011 pending and 0010 left over,
            // the note holds 1001, so a loss does not claim more than this packet carried.
            update->updateMask = sentMask & ~remaining;
        }
        // Must follow ghostPushToZero, which stores the old skip count. Both values are reset
        // because an idle record carries its count in updateSkips and a sending one in its stamp.
        record->updateSkips = 0;
        record->skipStamp = mGhostPacketCount;
    }
    stream->writeFlag(false);
}

// Leaves a record whose entry was rewound in the sending range. The order becomes invalid so that
// the next packet ranks it anew with its larger skip count.
void NetConnection::holdBackGhostUpdate(GhostRecord* record, bool hadWholePacket)
{
    // It keeps its mask and its growing skip count: it ranks higher in the
    // next packet, where it may find the room this one lacked.
    mGhostOrderValid = false;
    if (!hadWholePacket || (record->flags & GhostRecord::ReportedTooBig))
        return;
    // It had all the room a packet gives ghost updates: it goes out once it
    // shrinks. Said once, not at every packet it is tried in.
    record->flags |= GhostRecord::ReportedTooBig;
    NetObject* object = record->object;
    if (!object)
        return; // a deletion is a few bits: it always fits
    const InternedString name = object->getName();
    Con::errorLine(
        "NetConnection::writeGhostStream - the update of object %u (%s, class %s) does not fit in a "
        "packet of %u bytes; it is held back",
        object->getId(), name.isNull() || !name.c_str()[0] ? "unnamed" : name.c_str(), object->getClassName(),
        BitStream::PacketBufferSize);
}

// ---- Reading -------------------------------------------------------------------

void NetConnection::readGhostStream(BitStream* stream)
{
    // Mirrors the writer, which adds no bit when it does not send ghosts; reading one here would
    // shift everything that follows.
    if (!mLocalGhosts)
        return;
    if (!stream->readFlag())
        return;

    const std::uint32_t indexWidth =
        static_cast<std::uint32_t>(stream->readInt(static_cast<std::int32_t>(GhostIndexWidthBits))) +
        MinGhostIndexWidth;
    gNetGhostUpdates = 0;

    while (stream->readFlag())
    {
        if (stream->hasError())
        {
            setLastErrorText("Invalid packet. (truncated ghost update)");
            return;
        }
        ++gNetGhostUpdates;
        const std::uint32_t index =
            static_cast<std::uint32_t>(stream->readInt(static_cast<std::int32_t>(indexWidth)));
        if (stream->readFlag())
        {
            // A deletion names a ghost the reader must hold. The slot is emptied before
            // deleteObject, so nothing that runs during the deletion can find the dying ghost by
            // its index.
            NetObject* ghost = mLocalGhosts[index];
            if (!ghost)
            {
                // The sender's records say the client holds a ghost here.
                setLastErrorText("Invalid packet. (deleting a ghost that does not exist)");
                return;
            }
            --mGhostsActive;
            mLocalGhosts[index] = nullptr;
            ghost->deleteObject();
            continue;
        }

        NetObject* ghost = mLocalGhosts[index];
        bool isNew = false;
        if (ghost)
        {
            beforeGhostRead(ghost, false);
            ghost->unpackUpdate(this, stream);
        }
        else
        {
            ++mGhostsActive;
            const std::int32_t classId = stream->readClassId(AbstractClassRep::NetObjectKind, mClassGroup);
            if (classId < 0)
            {
                setLastErrorText("Invalid packet. (invalid new ghost class id)");
                return;
            }
            ghost = createGhostById(mClassGroup, classId);
            if (!ghost)
            {
                setLastErrorText("Invalid packet. (failed to create new ghost)");
                return;
            }
            // Replaces only the bits in BaseFlagMask; other flags set by the object's constructor
            // survive.
            ghost->setNetFlags((ghost->getNetFlags() & ~static_cast<std::uint32_t>(NetObject::BaseFlagMask)) |
                               NetObject::ClientGhost);
            ghost->setNetIndex(static_cast<std::int32_t>(index));
            beforeGhostRead(ghost, true);
            // State is read before addToSim, so the object joins the simulation with its values in
            // place. The first error text is kept, as it is closer to the cause than a general
            // one.
            ghost->unpackUpdate(this, stream);
            if (stream->hasError() && getLastErrorText()[0] == '\0')
                setLastErrorText("Invalid packet. (truncated ghost update)");
            // When the peer is in the same process, the ghost and the server's object are linked
            // to each other, and a selection on the server's object is carried over to the ghost.
            if (NetConnection* peer = getRemoteConnection())
            {
                if (NetObject* serverObject = peer->ghostedObjectAt(static_cast<std::int32_t>(index)))
                {
                    ghost->setServerObject(serverObject);
                    serverObject->setClientObject(ghost);
                    if (serverObject->isSelected() && !ghost->isSelected())
                    {
                        ghost->setSelected(true);
                        ghost->onSelected();
                    }
                }
            }
            // A ghost that cannot join the simulation is not kept: nothing
            // would own it.
            if (getLastErrorText()[0] != '\0' || !ghost->addToSim())
            {
                if (getLastErrorText()[0] == '\0')
                    setLastErrorText("Invalid packet. (failed to register ghost)");
                delete ghost;
                return;
            }
            mLocalGhosts[index] = ghost;
            addObject(ghost);
            isNew = true;
        }
        readGhostExtra(ghost, stream, isNew);
        // Entries have no length field, so after any error the start of the next one is unknown
        // and the rest of the part is given up.
        if (getLastErrorText()[0] != '\0')
            return;
        if (stream->hasError())
        {
            setLastErrorText("Invalid packet. (truncated ghost update)");
            return;
        }
    }
}

// ---- Delivery ------------------------------------------------------------------

namespace
{
/// Removes note and every older note from the record's chain.
void cutUpdateChain(GhostUpdateNote* note)
{
    // The chain runs from newest to oldest, so ending it at the note removes that note and the
    // older ones: n3, n2, n1 cut at n2 leaves n3. The notes are not deleted here, since the packet
    // lists own them. A note already cut off leaves the chain as it is.
    GhostUpdateNote** link = &note->record->updateChain;
    while (*link && *link != note)
        link = &(*link)->nextInChain;
    *link = nullptr;
}
} // namespace

void NetConnection::notifyGhostsDelivered(PacketNote* note)
{
    GhostUpdateNote* walk = note->ghostList;
    note->ghostList = nullptr;
    while (walk)
    {
        // Read before the note is deleted at the end of the pass.
        GhostUpdateNote* next = walk->nextInPacket;
        GhostRecord* record = walk->record;
        cutUpdateChain(walk);
        // The peer now holds the ghost, so ordinary updates may follow. A confirmed deletion
        // instead frees the record, and only then can its index serve another object without
        // meeting the old ghost.
        if (walk->flags & GhostRecord::Creating)
        {
            record->flags &= ~static_cast<std::uint32_t>(GhostRecord::Creating);
            if (record->arrayIndex < mGhostZeroUpdateIndex)
                mGhostOrderValid = false; // it ranks by its object from now on
        }
        else if (walk->flags & GhostRecord::Killing)
            freeGhostRecord(record);
        delete walk;
        walk = next;
    }
}

void NetConnection::requeueLostGhosts(PacketNote* note)
{
    GhostUpdateNote* walk = note->ghostList;
    note->ghostList = nullptr;
    while (walk)
    {
        GhostUpdateNote* next = walk->nextInPacket;
        GhostRecord* record = walk->record;
        std::uint32_t lost = walk->updateMask;
        // Bits that a newer packet carried again are not lost, since its values are more recent.
        // If the lost note had 1110 and a newer one 0110, only 1000 is sent again.
        for (GhostUpdateNote* newer = record->updateChain; newer && newer != walk; newer = newer->nextInChain)
            lost &= ~newer->updateMask;
        cutUpdateChain(walk);
        if (lost)
        {
            // A zero mask means the record is idle and must be moved into the sending range.
            // Otherwise it is there already and only gains bits, which can change its rank.
            if (!record->updateMask)
            {
                record->updateMask = lost;
                ghostPushNonZero(record);
            }
            else
            {
                record->updateMask |= lost;
                mGhostOrderValid = false;
            }
        }
        if (record->arrayIndex < mGhostZeroUpdateIndex &&
            (walk->flags & (GhostRecord::Creating | GhostRecord::Killing)))
            mGhostOrderValid = false;
        // The flags go back to their state before the packet, so a creation carries its class id
        // again and a deletion is tried again. If the object was dropped while its creation was
        // under way, the record now has both Kill and NotSent and the next ranking frees it.
        if (walk->flags & GhostRecord::Creating)
            record->flags =
                (record->flags & ~static_cast<std::uint32_t>(GhostRecord::Creating)) | GhostRecord::NotSent;
        else if (walk->flags & GhostRecord::Killing)
            record->flags =
                (record->flags & ~static_cast<std::uint32_t>(GhostRecord::Killing)) | GhostRecord::Kill;
        delete walk;
        walk = next;
    }
}

void NetConnection::clearGhostRecords()
{
    // Packets still under way are settled as if delivered. This deletes their notes, which would
    // otherwise point to records that soon serve other objects.
    for (PacketNote* walk = mNotifyQueueHead; walk; walk = walk->nextPacket)
        notifyGhostsDelivered(walk);
    if (!mGhostSending)
        return;
    // Each pass frees one record and so lowers mGhostFreeIndex by one. dropGhostRecord may first
    // move an idle record into the sending range; freeGhostRecord copes with either place.
    while (mGhostFreeIndex > 0)
    {
        GhostRecord* record = mGhostArray[mGhostFreeIndex - 1];
        dropGhostRecord(record);
        freeGhostRecord(record);
    }
}

void NetConnection::resetGhosting()
{
    if (!mGhostSending)
        return;
    mGhosting = false;
    mScoping = false;
    // The message carries the old sequence and the number is raised afterwards, so a late
    // MsgReadyForGhosts from the ended round no longer matches and is ignored.
    sendConnectionMessage(MsgEndGhosting, mGhostingSequence, 0);
    ++mGhostingSequence;
    clearGhostRecords();
}

// ---- Demo start blocks -------------------------------------------------------

void NetConnection::writeGhostState(BitStream* stream)
{
    stream->write(mGhostingSequence);
    // A single false flag is an empty ghost list, which readGhostState reads like any other list.
    if (!mLocalGhosts)
    {
        stream->writeFlag(false);
        return;
    }
    // The index and class of every ghost come first and the states in a second pass. The reader
    // can thus create all ghosts before it reads a state, and a state may refer to a ghost with a
    // higher index.
    for (std::uint32_t i = 0; i < MaxGhostCount; ++i)
    {
        NetObject* ghost = mLocalGhosts[i];
        if (!ghost)
            continue;
        stream->writeFlag(true);
        stream->writeInt(static_cast<std::int32_t>(i), static_cast<std::int32_t>(GhostIdBitSize));
        stream->writeClassId(static_cast<std::uint32_t>(ghost->getClassRep()->getClassId(mClassGroup)),
                             AbstractClassRep::NetObjectKind, mClassGroup);
    }
    stream->writeFlag(false);
    // States carry no index. They follow in ascending order, and the reader must take them in that
    // same order.
    for (std::uint32_t i = 0; i < MaxGhostCount; ++i)
    {
        if (NetObject* ghost = mLocalGhosts[i])
        {
            // Bits that did not go out are put back on the object as dirty, so they are not
            // forgotten.
            const std::uint32_t remaining = ghost->packUpdate(this, 0xFFFFFFFFu, stream);
            if (remaining)
                ghost->markDirtyBits(remaining);
        }
    }
}

bool NetConnection::readGhostState(BitStream* stream)
{
    std::uint32_t sequence = 0;
    if (!stream->read(&sequence))
    {
        setLastErrorText("Invalid packet. (truncated demo block)");
        return false;
    }
    mGhostingSequence = sequence;
    enableGhostReceiving(true);

    // Ghosts made here are not registered until every one has read its state.
    std::vector<std::uint32_t> created;
    // Undoes a failed read for the ghosts that have not joined the simulation. Those already added
    // are left in their slots.
    auto discardCreated = [&]
    {
        for (std::uint32_t index : created)
        {
            if (mLocalGhosts[index] && !mLocalGhosts[index]->isProperlyAdded())
            {
                delete mLocalGhosts[index];
                mLocalGhosts[index] = nullptr;
            }
        }
    };
    while (stream->readFlag())
    {
        const std::uint32_t index =
            static_cast<std::uint32_t>(stream->readInt(static_cast<std::int32_t>(GhostIdBitSize)));
        const std::int32_t classId = stream->readClassId(AbstractClassRep::NetObjectKind, mClassGroup);
        // A stream error and an index that occurs twice both lead to null and so to the failure
        // path below. Overwriting a taken slot would leave the first ghost without an owner.
        NetObject* ghost =
            stream->hasError() || mLocalGhosts[index] ? nullptr : createGhostById(mClassGroup, classId);
        if (!ghost)
        {
            setLastErrorText("Invalid packet. (failed to create ghost from demo block)");
            discardCreated();
            return false;
        }
        ghost->setNetFlags(NetObject::ClientGhost);
        ghost->setNetIndex(static_cast<std::int32_t>(index));
        mLocalGhosts[index] = ghost;
        created.push_back(index);
    }
    // Puts the indices in the ascending order in which writeGhostState wrote the states, whatever
    // the order of the list.
    std::sort(created.begin(), created.end());
    for (std::uint32_t index : created)
    {
        NetObject* ghost = mLocalGhosts[index];
        ghost->unpackUpdate(this, stream);
        if (stream->hasError() && getLastErrorText()[0] == '\0')
            setLastErrorText("Invalid packet. (truncated demo block)");
        if (getLastErrorText()[0] != '\0' || !ghost->addToSim())
        {
            if (getLastErrorText()[0] == '\0')
                setLastErrorText("Invalid packet. (failed to register ghost from demo block)");
            discardCreated();
            return false;
        }
        addObject(ghost);
    }
    return true;
}

std::uint32_t NetConnection::getSoftPacketBytes() const
{
    // A packet size of 0 stands for no limit of its own and gives the full buffer size; a larger
    // value than the buffer is cut down to it.
    const std::uint32_t bytes = mCurRate.packetSize ? mCurRate.packetSize : BitStream::PacketBufferSize;
    return std::min(bytes, BitStream::PacketBufferSize);
}
