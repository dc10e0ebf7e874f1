// The smallest extensions of the networking layer: an event that carries one
// text to the other side, and a ghosted object whose text every client
// prints when it changes.
#pragma once

#include <cstdint>

#include "sim/netEvent.h"
#include "sim/netObject.h"

class SimpleMessageEvent : public NetEvent
{
public:
    static ConcreteClassRep<SimpleMessageEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    explicit SimpleMessageEvent(const char* message = nullptr);
    ~SimpleMessageEvent() override;
    SimpleMessageEvent(const SimpleMessageEvent&) = delete;
    SimpleMessageEvent& operator=(const SimpleMessageEvent&) = delete;

    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    /// Prints the message with the id of the connection it came from.
    void process(NetConnection* connection) override;

    const char* getMessage() const { return mMessage ? mMessage : ""; }

private:
    char* mMessage = nullptr;
};

class SimpleNetObject : public NetObject
{
public:
    static ConcreteClassRep<SimpleNetObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    static constexpr std::uint32_t MessageCapacity = 256;

    SimpleNetObject();

    /// Marks the text dirty; texts are cut to 255 characters.
    void setMessage(const char* message);
    const char* getMessage() const { return mMessage; }

    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    /// Reads the text and prints it.
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

private:
    char mMessage[MessageCapacity];
};
