// The event that carries one always-in-scope object to the client before
// ghost packets start.
#pragma once

#include <cstdint>

#include "console/sim/sim.h"
#include "sim/netEvent.h"

class NetObject;

class GhostAlwaysObjectEvent : public NetEvent
{
public:
    static ConcreteClassRep<GhostAlwaysObjectEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Without an object the event carries a placeholder to keep the indices in step.
    explicit GhostAlwaysObjectEvent(NetObject* object = nullptr, std::uint32_t index = 0);
    ~GhostAlwaysObjectEvent() override;

    void write(NetConnection* connection, BitStream* stream) override;
    /// Looks the object up again: one deleted meanwhile goes as a placeholder.
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    /// Hands the object to the connection's pending list.
    void process(NetConnection* connection) override;

    std::uint32_t getGhostIndex() const { return mIndex; }
    /// The server object it carries (sending side).
    SimObjectId getObjectId() const { return mObjectId; }
    bool isValid() const { return mValid; }

private:
    void writeObject(NetConnection* connection, BitStream* stream, NetObject* object);

    SimObjectId mObjectId = 0;
    std::uint32_t mIndex = 0;
    /// Received object, owned until process hands it on.
    NetObject* mObject = nullptr;
    bool mValid = false;
};
