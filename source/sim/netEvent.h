// Messages that one side of a connection queues and the other re-creates
// from its class id and runs: the base class, its delivery guarantees and
// the queue entries that carry events through packets.
//
// Contract: an event is reference counted and its memory comes from the
// events' own pool; queueing, packet notes and the reader each hold a
// count. notifyDelivered is called exactly once per queued event with its
// fate. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/engine/consoleObject.h"
#include "console/sim/simObjectRef.h"

class BitStream;
class NetConnection;

class NetEvent : public ConsoleObject
{
public:
    enum GuaranteeType : std::int32_t
    {
        GuaranteedOrdered = 0,
        Guaranteed = 1,
        Unguaranteed = 2,
    };
    /// Which side may send a class of event.
    enum Direction : std::int32_t
    {
        DirAny = 0,
        DirServerToClient = 1,
        DirClientToServer = 2,
    };

    NetEvent() = default;

    /// Events come from a pool of their own, not the current engine-object
    /// pool: a connection makes one per message on either side.
    using EngineObject::operator delete;
    using EngineObject::operator new;
    static void* operator new(std::size_t size);
    static void operator delete(void* memory);

    /// The engine interface's record of the abstract event class.
    static const EngineTypeInfo* staticGetType();

    /// The form unpack reads, for a demo's start block.
    virtual void write(NetConnection* connection, BitStream* stream) = 0;
    virtual void pack(NetConnection* connection, BitStream* stream) = 0;
    virtual void unpack(NetConnection* connection, BitStream* stream) = 0;
    virtual void process(NetConnection* connection) = 0;
    /// Once per packet that carries the event.
    virtual void notifySent(NetConnection*) {}
    /// Once per queued event: delivered, or lost and not resent.
    virtual void notifyDelivered(NetConnection*, bool) {}

    std::int32_t mGuaranteeType = GuaranteedOrdered;
    /// The connection that received the event (receiving side only).
    SimObjectId mSourceId = 0;
};

/// One event in a queue or a packet note; from a process-wide free list.
struct EventNote
{
    NetEvent* event = nullptr;
    /// -1 for events that are not ordered.
    std::int32_t sequence = -1;
    EventNote* next = nullptr;
    /// It was found too big for any packet and said so.
    bool reportedTooBig = false;

    /// A zeroed entry from the free list (refilled in blocks).
    static EventNote* alloc();
    static void free(EventNote* note);
};
