// Script calls across a connection: commandToServer runs "serverCmd" + name
// on the server with the calling connection first, commandToClient runs
// "clientCmd" + name on that client. The name and other constant texts are
// tags, sent as string-map slots and expanded on arrival.
//
// Contract: a received command with more than MaxArgs arguments, without a
// tag for a name, with a name that is not a script identifier, or whose
// function name does not fit the name buffer makes the packet invalid and
// runs nothing. Calls pass argument values, never
// script text.
#pragma once

#include <cstdint>
#include <string>

#include "sim/netEvent.h"
#include "sim/netStringTable.h"

class RemoteCommandEvent : public NetEvent
{
public:
    static ConcreteClassRep<RemoteCommandEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    static constexpr std::int32_t MaxArgs = 20;
    static constexpr std::int32_t CountBits = 5;
    static constexpr std::size_t NameBufferSize = 1024;

    RemoteCommandEvent() = default;

    /// Queues a command on the connection; argv[0] must be a tag.
    static void postRemoteCommand(NetConnection* connection, std::int32_t argc, const char* const* argv);

    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;

    std::int32_t getArgCount() const { return mArgc; }
    const std::string& getArg(std::int32_t index) const { return mArgv[index + 1]; }

private:
    std::int32_t mArgc = 0;
    /// Slot 0 receives the function name when the command runs.
    std::string mArgv[MaxArgs + 1];
    NetStringRef mTagv[MaxArgs + 1];
};
