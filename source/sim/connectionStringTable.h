// The per-connection map that lets network strings travel as 5-bit slot
// numbers: which 32 strings the peer knows (sending side, least recently
// used evicted first) and what each of the peer's slots means (receiving
// side), with the event that teaches the peer a slot.
//
// Contract: sendIdFor never answers a slot as confirmed before the peer has
// acknowledged the string in it; a late notice for an evicted string
// confirms nothing. Main thread only.
#pragma once

#include <cstdint>

#include "sim/netEvent.h"
#include "sim/netStringTable.h"

class NetConnection;
class Stream;

class ConnectionStringMap
{
public:
    static constexpr std::uint32_t SlotCount = 32;
    static constexpr std::int32_t SlotBits = 5;

    explicit ConnectionStringMap(NetConnection* parent);
    ConnectionStringMap(const ConnectionStringMap&) = delete;
    ConnectionStringMap& operator=(const ConnectionStringMap&) = delete;

    /// The slot that carries ref; may queue a string event teaching the peer.
    std::uint32_t sendIdFor(const NetStringRef& ref, bool& confirmed);
    /// The slot holding ref, 0 when none; queues nothing.
    std::uint32_t lookupSendId(const NetStringRef& ref) const;
    void setRemoteString(std::uint32_t slot, const NetStringRef& ref);
    NetStringRef remoteString(std::uint32_t slot) const;
    void confirmDelivered(const NetStringRef& ref, std::uint32_t slot);

    void writeRemoteStrings(Stream* stream) const;
    void readRemoteStrings(Stream* stream);

private:
    struct Slot
    {
        NetStringRef string;
        std::uint32_t number = 0;
        Slot* nextInBucket = nullptr;
        Slot* next = nullptr;
        Slot* prev = nullptr;
        bool confirmed = false;
    };

    void unlinkRecency(Slot* slot);
    void pushBack(Slot* slot);

    NetConnection* mParent;
    Slot mSlots[SlotCount];
    Slot* mBuckets[SlotCount] = {};
    NetStringRef mRemoteStrings[SlotCount];
    Slot mHead;
    Slot mTail;
};

/// Teaches the peer what one slot of the sender's map stands for.
class NetStringEvent : public NetEvent
{
public:
    static ConcreteClassRep<NetStringEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    NetStringEvent() = default;
    NetStringEvent(std::uint32_t slot, const NetStringRef& string) : mString(string), mSlot(slot) {}

    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;
    void notifyDelivered(NetConnection* connection, bool delivered) override;

private:
    NetStringRef mString;
    std::uint32_t mSlot = 0;
};
