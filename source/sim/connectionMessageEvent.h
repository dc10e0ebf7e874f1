// The connection's own sequencing messages: the ghosting and file-transfer
// steps travel as guaranteed-ordered events, so they keep their place among
// the events around them.
#pragma once

#include <cstdint>

#include "sim/netEvent.h"

class ConnectionMessageEvent : public NetEvent
{
public:
    static ConcreteClassRep<ConnectionMessageEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    static constexpr std::int32_t MessageBits = 3;
    static constexpr std::int32_t GhostCountBits = 19;

    ConnectionMessageEvent(std::uint32_t message = 0, std::uint32_t sequence = 0,
                           std::uint32_t ghostCount = 0);

    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;

    std::uint32_t getMessage() const { return mMessage; }
    std::uint32_t getSequence() const { return mSequence; }
    std::uint32_t getGhostCount() const { return mGhostCount; }

private:
    std::uint32_t mSequence;
    std::uint32_t mMessage;
    std::uint32_t mGhostCount;
};
