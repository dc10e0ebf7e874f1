/*
 * Replaces repeated network strings by small slot numbers. On the sending side a string is looked
 * up through hash buckets; a miss takes over the least recently used slot and queues a
 * NetStringEvent, whose process fills the same slot number in the peer's table of remote strings.
 * The delivery notice of that event then marks the sender's slot confirmed. Each slot sits in the
 * recency list at all times, and in a bucket chain once it holds a string.
 */
#include "sim/connectionStringTable.h"

#include "console/engine/engineAPI.h"
#include "core/stream/bitStream.h"
#include "sim/netConnection.h"

ConcreteClassRep<NetStringEvent> NetStringEvent::sClassRep("NetStringEvent", "TypeNetStringEvent", nullptr,
                                                           "game", nullptr, AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::NetEventKind, NetEvent::DirAny);

const EngineTypeInfo* NetStringEvent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<NetStringEvent, _Private::_ConcreteClassBase<NetStringEvent>>>
        sType("NetStringEvent", &EngineExportScope::root(),
              "@brief Teaches the peer which string a slot of the sender's string map stands for.\n\n",
              NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* NetStringEvent::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(NetStringEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(NetStringEvent);

ConnectionStringMap::ConnectionStringMap(NetConnection* parent) : mParent(parent)
{
    // The two sentinels mean that linking and unlinking need no null checks. Slots are appended in
    // number order, so slot 0 is the first to be handed out.
    mHead.next = &mTail;
    mTail.prev = &mHead;
    for (std::uint32_t i = 0; i < SlotCount; ++i)
    {
        mSlots[i].number = i;
        pushBack(&mSlots[i]);
    }
}

void ConnectionStringMap::unlinkRecency(Slot* slot)
{
    // Leaves the slot's own links stale; pushBack must follow before the list is used again.
    slot->prev->next = slot->next;
    slot->next->prev = slot->prev;
}

void ConnectionStringMap::pushBack(Slot* slot)
{
    slot->prev = mTail.prev;
    slot->next = &mTail;
    mTail.prev->next = slot;
    mTail.prev = slot;
}

std::uint32_t ConnectionStringMap::sendIdFor(const NetStringRef& ref, bool& confirmed)
{
    // Strings whose index has the same remainder share a chain: indices 6 and 70 both land in
    // bucket 6.
    const std::uint32_t bucket = ref.getIndex() % SlotCount;
    for (Slot* slot = mBuckets[bucket]; slot; slot = slot->nextInBucket)
    {
        if (slot->string == ref)
        {
            unlinkRecency(slot);
            pushBack(slot);
            // May still be false: a second request before the acknowledgement gets the same slot
            // and queues no second event.
            confirmed = slot->confirmed;
            return slot->number;
        }
    }

    Slot* slot = mHead.next;
    unlinkRecency(slot);
    pushBack(slot);
    if (!slot->string.isNull())
    {
        // The old chain is found from the old string, so this has to happen before the slot takes
        // the new one.
        Slot** link = &mBuckets[slot->string.getIndex() % SlotCount];
        while (*link && *link != slot)
            link = &(*link)->nextInBucket;
        if (*link)
            *link = slot->nextInBucket;
    }
    slot->string = ref;
    slot->confirmed = false;
    slot->nextInBucket = mBuckets[bucket];
    mBuckets[bucket] = slot;

    mParent->queueNetEvent(new NetStringEvent(slot->number, ref));
    confirmed = false;
    return slot->number;
}

std::uint32_t ConnectionStringMap::lookupSendId(const NetStringRef& ref) const
{
    for (const Slot* slot = mBuckets[ref.getIndex() % SlotCount]; slot; slot = slot->nextInBucket)
        if (slot->string == ref)
            return slot->number;
    // 0 is also a real slot number, so the answer alone doesn't tell a miss from slot 0.
    return 0;
}

void ConnectionStringMap::setRemoteString(std::uint32_t slot, const NetStringRef& ref)
{
    if (slot < SlotCount)
        mRemoteStrings[slot] = ref;
}

NetStringRef ConnectionStringMap::remoteString(std::uint32_t slot) const
{
    return slot < SlotCount ? mRemoteStrings[slot] : NetStringRef();
}

void ConnectionStringMap::confirmDelivered(const NetStringRef& ref, std::uint32_t slot)
{
    // The string is compared because the slot may have been reused: if slot 3 was taught one
    // string and then given another, the late notice for the first must not confirm the second.
    if (slot < SlotCount && mSlots[slot].string == ref)
        mSlots[slot].confirmed = true;
}

void ConnectionStringMap::writeRemoteStrings(Stream* stream) const
{
    for (const NetStringRef& ref : mRemoteStrings)
    {
        const char* text = ref.getString();
        stream->write(static_cast<std::uint8_t>(text != nullptr ? 1 : 0));
        if (text)
            stream->writeString(text, 255);
    }
}

void ConnectionStringMap::readRemoteStrings(Stream* stream)
{
    for (NetStringRef& ref : mRemoteStrings)
    {
        std::uint8_t present = 0;
        // A short stream leaves this entry and the ones after it as they were; so does an entry
        // marked absent.
        if (!stream->read(&present))
            return;
        if (present != 0)
        {
            char text[256];
            stream->readString(text);
            ref = NetStringRef(text);
        }
    }
}

void NetStringEvent::pack(NetConnection*, BitStream* stream)
{
    stream->writeInt(static_cast<std::int32_t>(mSlot), ConnectionStringMap::SlotBits);
    const char* text = mString.getString();
    // 255 characters and the terminator fill the 256-byte buffer that unpack reads into.
    stream->writeString(text ? text : "", 255);
}

void NetStringEvent::unpack(NetConnection*, BitStream* stream)
{
    mSlot = static_cast<std::uint32_t>(stream->readInt(ConnectionStringMap::SlotBits));
    char text[256];
    stream->readString(text);
    mString = NetStringRef(text);
}

void NetStringEvent::process(NetConnection* connection)
{
    if (ConnectionStringMap* map = connection->getStringMap())
        map->setRemoteString(mSlot, mString);
}

void NetStringEvent::notifyDelivered(NetConnection* connection, bool delivered)
{
    // Tearing down a connection reports its queued events as delivered even if they were never
    // sent, so notices during removal must not confirm a slot.
    if (!delivered || connection->isBeingRemoved())
        return;
    if (ConnectionStringMap* map = connection->getStringMap())
        map->confirmDelivered(mString, mSlot);
}
