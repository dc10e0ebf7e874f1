// The base of every object the server mirrors to its clients: its dirty
// bits, its ghost records (one per connection ghosting it), its scope flags,
// and on the client side the ghost's index and its link to the server object.
//
// Contract: an object is on the process-wide dirty list exactly while its
// dirty mask is non-zero; flushDirtyList hands the bits to the object's ghost
// records and costs only the objects that changed. Removal drops every ghost
// record, so each client receives a deletion. Main thread only.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/util/refBase.h"
#include "math/mPoint3.h"
#include "sim/netNotePool.h"

class BitStream;
class NetConnection;
class NetObject;
struct GhostUpdateNote;

/// What the scope object and the priorities see of the client's view.
struct ScopeQuery
{
    NetObject* camera = nullptr;
    Point3F pos = Point3F(0.0f, 0.0f, 0.0f);
    Point3F orientation = Point3F(0.0f, 1.0f, 0.0f);
    float fov = 0.785375f;
    float sinFov = 0.7071f;
    float cosFov = 0.7071f;
    float visibleDistance = 1.0f;
};

/// One object as one server-side connection ghosts it. Records live in the
/// connection's blocks of records, which never move.
struct GhostRecord
{
    enum Flags : std::uint32_t
    {
        InScope = 0x2,
        ScopeAlways = 0x4,
        NotSent = 0x8,
        Creating = 0x10,
        Kill = 0x20,
        Killing = 0x40,
        SentByEvent = 0x80,
        ForcedScope = 0x100,
        /// Its update was found too big for any packet and said so.
        ReportedTooBig = 0x200,
        /// The client does not hold the ghost (yet, or any more).
        NotHeld = NotSent | Creating | Kill | Killing,
    };

    NetObject* object = nullptr;
    std::uint32_t updateMask = 0;
    /// Packets written while the record waited, as of its last priority
    /// (counted from skipStamp while it has something to send).
    std::uint32_t updateSkips = 0;
    std::uint32_t skipStamp = 0;
    std::uint32_t flags = 0;
    float priority = 0.0f;
    /// Notes of packets in flight that carried this record, newest first.
    GhostUpdateNote* updateChain = nullptr;
    GhostRecord* nextObjectRecord = nullptr;
    GhostRecord* prevObjectRecord = nullptr;
    NetConnection* connection = nullptr;
    GhostRecord* nextLookup = nullptr;
    std::uint32_t index = 0;
    std::uint32_t arrayIndex = 0;
};

/// One record's share of one packet.
struct GhostUpdateNote
{
    NET_NOTE_POOLED(GhostUpdateNote)

    std::uint32_t updateMask = 0;
    std::uint32_t flags = 0;
    GhostRecord* record = nullptr;
    GhostUpdateNote* nextInPacket = nullptr;
    GhostUpdateNote* nextInChain = nullptr;
};

class NetObject : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<NetObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimObject::registerFields(); }

    enum NetFlags : std::uint32_t
    {
        ClientGhost = 0x2,
        ScopeAlways = 0x40,
        LocalOnly = 0x80,
        Ghostable = 0x100,
        /// Bits the ghost reader resets; the rest belong to subclasses.
        BaseFlagMask = 0xFFFF,
    };

    NetObject();
    ~NetObject() override;

    String describeClass() const override;
    bool onAdd() override;
    void onRemove() override;

    virtual void markDirtyBits(std::uint32_t bits);
    virtual void clearDirtyBits(std::uint32_t bits);
    /// The bits one connection may receive; all of them here.
    virtual std::uint32_t filterDirtyBits(std::uint32_t bits, NetConnection*) { return bits; }
    /// Higher is sent first.
    virtual float updatePriority(ScopeQuery*, std::uint32_t, std::int32_t updateSkips)
    {
        return static_cast<float>(updateSkips) * 0.1f;
    }
    /// Writes the state of the mask's bits; returns the bits still to send.
    /// An update that does not fit the packet is taken back and asked again
    /// with the same mask in a later one.
    virtual std::uint32_t packUpdate(NetConnection*, std::uint32_t, BitStream*) { return 0; }
    /// Reads what packUpdate of the same class wrote.
    virtual void unpackUpdate(NetConnection*, BitStream*) {}
    /// Called on a connection's scope object: marks what the client is to have.
    virtual void scopeObjectsForConnection(NetConnection* connection, ScopeQuery* query);

    void setScopeAlways();
    void clearScopeAlways();
    void scopeToClient(NetConnection* connection);
    void clearScopeToClient(NetConnection* connection);

    /// Hands every dirty object's bits to its ghost records.
    static void flushDirtyList();
    /// The newest dirty object, or null.
    static NetObject* getDirtyList() { return smHead; }

    std::uint32_t getDirtyMask() const { return mDirtyMaskBits; }
    std::uint32_t getNetFlags() const { return mNetFlags; }
    void setNetFlags(std::uint32_t flags) { mNetFlags = flags; }
    std::int32_t getNetIndex() const { return mNetIndex; }
    void setNetIndex(std::int32_t index) { mNetIndex = index; }
    bool isClientObject() const { return (mNetFlags & ClientGhost) != 0; }
    bool isServerObject() const { return (mNetFlags & ClientGhost) == 0; }
    bool isScopeAlways() const { return (mNetFlags & ScopeAlways) != 0; }
    bool isGhostable() const { return (mNetFlags & Ghostable) != 0; }
    NetObject* getServerObject() const { return mServerObject.getPointer(); }
    NetObject* getClientObject() const { return mClientObject.getPointer(); }
    void setServerObject(NetObject* object) { mServerObject = object; }
    void setClientObject(NetObject* object) { mClientObject = object; }
    GhostRecord* getFirstGhostRecord() const { return mFirstObjectRef; }

protected:
    std::uint32_t mNetFlags = 0;

private:
    friend class NetConnection;

    void unlinkDirty();

    static NetObject* smHead;

    std::uint32_t mDirtyMaskBits = 0;
    NetObject* mPrevDirtyList = nullptr;
    NetObject* mNextDirtyList = nullptr;
    WeakRefPtr<NetObject> mServerObject;
    WeakRefPtr<NetObject> mClientObject;
    std::int32_t mNetIndex = -1;
    GhostRecord* mFirstObjectRef = nullptr;
};
