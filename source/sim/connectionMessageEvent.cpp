/*
 * Moves one small control record (message, sequence and ghost count) between the two ends of a
 * connection. sendConnectionMessage wraps the values in an event and queues it; when a packet has
 * room, pack writes them, and on the far side unpack reads them back in the same order before
 * process hands them to that connection's handler. The engine type records of the event and of its
 * base class are built here too.
 */
#include "sim/connectionMessageEvent.h"

#include "console/engine/engineAPI.h"
#include "core/stream/bitStream.h"
#include "sim/netConnection.h"

ConcreteClassRep<ConnectionMessageEvent>
    ConnectionMessageEvent::sClassRep("ConnectionMessageEvent", "TypeConnectionMessageEvent", nullptr, "",
                                      nullptr, AbstractClassRep::GameGroupMask,
                                      AbstractClassRep::NetEventKind, NetEvent::DirAny);

const EngineTypeInfo* NetEvent::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<NetEvent, _Private::_AbstractClassBase<NetEvent>>> sType(
        "NetEvent", &EngineScopes::net(), "An event to be sent over the network.",
        ConsoleObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ConnectionMessageEvent::staticGetType()
{
    // Built on the first call. Its arguments call the base's staticGetType, so the parent record
    // exists before this one, whatever order the program's globals start in.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ConnectionMessageEvent, _Private::_ConcreteClassBase<ConnectionMessageEvent>>>
        sType("ConnectionMessageEvent", &EngineExportScope::root(),
              "@brief Carries the connection's own sequencing messages.\n\n", NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ConnectionMessageEvent::getType() const
{
    return staticGetType();
}

ConnectionMessageEvent::ConnectionMessageEvent(std::uint32_t message, std::uint32_t sequence,
                                               std::uint32_t ghostCount)
    : mSequence(sequence), mMessage(message), mGhostCount(ghostCount)
{
}

void ConnectionMessageEvent::pack(NetConnection*, BitStream* stream)
{
    stream->write(mSequence);
    // Three bits hold 0 to 7 and 19 bits hold 0 to 524287. unpack must read the same widths in the
    // same order, or every later field of the packet shifts.
    stream->writeInt(static_cast<std::int32_t>(mMessage), MessageBits);
    stream->writeInt(static_cast<std::int32_t>(mGhostCount), GhostCountBits);
}

void ConnectionMessageEvent::unpack(NetConnection*, BitStream* stream)
{
    if (!stream->read(&mSequence))
        mSequence = 0;
    // The mask keeps the value within 0 to 7 whatever readInt hands back.
    mMessage = static_cast<std::uint32_t>(stream->readInt(MessageBits)) & ((1u << MessageBits) - 1);
    mGhostCount = static_cast<std::uint32_t>(stream->readInt(GhostCountBits)) & ((1u << GhostCountBits) - 1);
}

void ConnectionMessageEvent::process(NetConnection* connection)
{
    connection->handleConnectionMessage(mMessage, mSequence, mGhostCount);
}

void NetConnection::sendConnectionMessage(std::uint32_t message, std::uint32_t sequence,
                                          std::uint32_t ghostCount)
{
    // The queue takes its own reference on the event, so nothing is released here.
    queueNetEvent(new ConnectionMessageEvent(message, sequence, ghostCount));
}

ENGINE_EXPORT_STATIC_GET_TYPE(NetEvent);
ENGINE_EXPORT_CREATE(ConnectionMessageEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(ConnectionMessageEvent);
