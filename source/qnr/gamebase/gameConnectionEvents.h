// The game connection's one-off events from the server to a client: one
// datablock of the level download and the mission file's CRC.
//
// Contract: both travel only from the server to a client; a connection that
// is not a connection to a server refuses them. A datablock event deletes
// only a datablock it created itself: a datablock it found registered under
// its id survives the event whatever happens to it. An id held by an object
// that is no datablock makes the packet invalid and that object is left
// alone. Main thread only.
#pragma once

#include <cstdint>

#include "console/sim/dataBlock.h"
#include "core/util/refBase.h"
#include "sim/netEvent.h"

class SimDataBlockEvent : public NetEvent
{
public:
    static ConcreteClassRep<SimDataBlockEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Width of the index field; the total field is one bit wider.
    static constexpr std::int32_t IndexBits = 14;
    static constexpr std::int32_t TotalBits = 15;
    static constexpr std::int32_t IdBits = 14;
    /// Datablock events in flight per download.
    static constexpr std::uint32_t Window = 16;

    explicit SimDataBlockEvent(SimDataBlock* dataBlock = nullptr, std::uint32_t index = 0,
                               std::uint32_t total = 0, std::uint32_t sequence = 0);
    ~SimDataBlockEvent() override;

    void write(NetConnection* connection, BitStream* stream) override;
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;
    void notifyDelivered(NetConnection* connection, bool delivered) override;

    std::uint32_t getDataBlockId() const { return mDataBlockId; }
    std::uint32_t getIndex() const { return mIndex; }
    std::uint32_t getTotal() const { return mTotal; }
    std::uint32_t getSequence() const { return mSequence; }
    bool hasData() const { return mHasData; }

private:
    /// The sent-flag's layout after the flag itself.
    void writeBody(NetConnection* connection, BitStream* stream, SimDataBlock* dataBlock) const;

    std::uint32_t mDataBlockId = 0;
    std::uint32_t mIndex = 0;
    std::uint32_t mTotal = 0;
    std::uint32_t mSequence = 0;
    /// A datablock the event made and still owns (not registered yet).
    SimDataBlock* mDataBlock = nullptr;
    /// A registered datablock the event updated in place; never deleted here.
    WeakRefPtr<SimDataBlock> mReused;
    bool mOwnsDataBlock = false;
    bool mHasData = false;
};

class SetMissionCRCEvent : public NetEvent
{
public:
    static ConcreteClassRep<SetMissionCRCEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    explicit SetMissionCRCEvent(std::uint32_t crc = 0xFFFFFFFFu) : mCrc(crc) {}

    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;

    std::uint32_t getCrc() const { return mCrc; }

private:
    std::uint32_t mCrc;
};
