// The game connection's one-off events from the server to a client: one
// datablock of the level download, the mission file's CRC, and sounds to
// play once without and with a place.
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
#include "math/mMatrix.h"
#include "sfx/sfxProfile.h"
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

/// A sound to play once on the client, without a place.
class Sim2DAudioEvent : public NetEvent
{
public:
    static ConcreteClassRep<Sim2DAudioEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    explicit Sim2DAudioEvent(SFXProfile* profile = nullptr);

    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;

    /// Null when the id named no profile.
    SFXProfile* getProfile() const;

private:
    SimObjectId mProfileId = 0;
    WeakRefPtr<SFXProfile> mProfile;
};

/// A sound to play once on the client at a place.
class Sim3DAudioEvent : public NetEvent
{
public:
    static ConcreteClassRep<Sim3DAudioEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Bits of each of x, y and z of the rotation.
    static constexpr std::int32_t RotationBits = 8;
    static constexpr float PositionScale = 0.5f;

    explicit Sim3DAudioEvent(SFXProfile* profile = nullptr, const MatrixF* transform = nullptr);

    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;

    SFXProfile* getProfile() const;
    const MatrixF& getTransform() const { return mTransform; }
    /// The 8-bit form of one rotation component in -1..1.
    static std::uint32_t encodeRotation(float value);
    static float decodeRotation(std::uint32_t bits);

private:
    SimObjectId mProfileId = 0;
    WeakRefPtr<SFXProfile> mProfile;
    MatrixF mTransform = MatrixF(true);
};
