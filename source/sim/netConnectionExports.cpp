// NetConnection's face to scripts and the engine interface: its type record,
// create and staticGetType, the ghost lookups, the typed exports of its script
// methods, its reference type and the traffic statistics.
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"

namespace
{
// Makes NetConnection usable from scripts and the engine interface. Script calls go through
// asScriptNetConnection to the connection object, and the two object lookups turn a missing result
// into id 0. The typed headers describe the same methods to the engine interface by C++ signature.
// Traffic figures take the other direction: the note methods overwrite counters shared by the
// whole process, which scripts read through the registered $Stats variables.
constexpr const char* kNetConnectionDoc =
    "@brief Provides the basis for implementing a multiplayer game protocol.\n\n"
    "@ingroup Networking\n";
// Stays -1 until something writes through the address handed to the type object below.
std::int32_t gTypeNetConnectionRefId = -1;
SimObjectRefConsoleBaseType<NetConnection> gTypeNetConnectionRef(&gTypeNetConnectionRefId,
                                                                 "TypeNetConnectionRef");

// The unit is bytes: noteBytesSent stores its argument unconverted.
std::int32_t gNetBitsSent = 0;
std::int32_t gNetBitsReceived = 0;

// The cast has no run-time check, so pass just the object of a NetConnection script method.
NetConnection* asScriptNetConnection(SimObject* object)
{
    return static_cast<NetConnection*>(object);
}
} // namespace

// Registers addresses, not values, so scripts see each later change. The counters must therefore
// have static storage.
void NetConnection::registerStatsVariables()
{
    Con::addVariable("$Stats::netBitsSent", TypeS32, &gNetBitsSent,
                     "@brief The number of bytes sent in the last packet.\n\n@ingroup Networking");
    Con::addVariable("$Stats::netBitsReceived", TypeS32, &gNetBitsReceived,
                     "@brief The number of bytes received in the last packet.\n\n@ingroup Networking");
    Con::addVariable(
        "$Stats::netGhostUpdates", TypeS32, netGhostUpdatesVariable(),
        "@brief The number of ghost updates received in the last packet.\n\n@ingroup Networking");
}

// Overwrites rather than adds, and the counter belongs to no single connection, so the latest call
// from whichever connection wins.
void NetConnection::noteBytesSent(std::uint32_t bytes)
{
    gNetBitsSent = static_cast<std::int32_t>(bytes);
}

void NetConnection::noteBytesReceived(std::uint32_t bytes)
{
    gNetBitsReceived = static_cast<std::int32_t>(bytes);
}

// The record is built on the first call and shared afterwards. Asking SimSet for its type as an
// argument ensures the parent's record exists first.
const EngineTypeInfo* NetConnection::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<NetConnection, _Private::_ConcreteClassBase<NetConnection>>>
        sType("NetConnection", &EngineExportScope::root(), kNetConnectionDoc, SimSet::staticGetType());
    return &*sType;
}

const EngineTypeInfo* NetConnection::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(NetConnection);
ENGINE_EXPORT_STATIC_GET_TYPE(NetConnection);

namespace
{
// Shared by both ghost-to-object lookups, whose signatures are alike. The template signature and
// the argument text must be changed together.
const ConsoleExportHeader<std::int32_t(std::int32_t)> kGhostIndexToId{"S32", "( S32 ghostID )", ""};
const ConsoleExportHeader<std::int32_t(std::int32_t)> kObjectToGhost{"S32", "( S32 realID )", ""};
const ConsoleExportHeader<std::int32_t()> kNetConnectionInt{"S32", "()", ""};
const ConsoleExportHeader<void()> kNetConnectionVoid{"void", "()", ""};
const ConsoleExportHeader<const char*()> kNetConnectionText{"const char*", "()", ""};
const ConsoleExportHeader<void(float, std::int32_t)> kSimulatedParams{"void", "( F32 packetLoss, S32 delay )",
                                                                      ""};
} // namespace

ConsoleMethod(
    NetConnection, resolveGhostID, std::int32_t, 3, 3,
    "(S32 ghostID)@brief On the client, convert a ghost ID from this connection to a real SimObject "
    "ID.\n\n@returns The ID of the local object, 0 when there is none.\n",
    Exported, &kGhostIndexToId)
{
    // argv[2] is the first real argument, which is why the method's argument count is 3 for one
    // parameter.
    NetObject* ghost =
        asScriptNetConnection(object)->localGhostAt(static_cast<std::int32_t>(argv[2].getInt()));
    return ghost ? static_cast<std::int32_t>(ghost->getId()) : 0;
}

ConsoleMethod(
    NetConnection, resolveObjectFromGhostIndex, std::int32_t, 3, 3,
    "(S32 ghostID)@brief On the server, convert a ghost ID from this connection to a real SimObject "
    "ID.\n\n@returns The ID of the server object, 0 when there is none.\n",
    Exported, &kGhostIndexToId)
{
    // Reads the connection's table of ghosted objects, where resolveGhostID reads the local
    // ghosts.
    NetObject* found =
        asScriptNetConnection(object)->ghostedObjectAt(static_cast<std::int32_t>(argv[2].getInt()));
    return found ? static_cast<std::int32_t>(found->getId()) : 0;
}

ConsoleMethod(NetConnection, getGhostID, std::int32_t, 3, 3,
              "(S32 realID)@brief On server or client, convert a real id to the ghost id for this "
              "connection.\n\n@returns The ghost ID, -1 when the object is not ghosted.\n",
              Exported, &kObjectToGhost)
{
    // The result is passed on unchanged, without the mapping to 0 used by the two lookups above.
    return asScriptNetConnection(object)->serverToGhostID(static_cast<SimObjectId>(argv[2].getInt()));
}

ConsoleMethod(
    NetConnection, getGhostsActive, std::int32_t, 2, 2,
    "@brief Provides the number of active ghosts on the connection.\n\n@returns The number of active "
    "ghosts.\n@see @ref ghosting_scoping for a description of the ghosting system.\n\n",
    Exported, &kNetConnectionInt)
{
    return asScriptNetConnection(object)->getGhostsActive();
}

// The number counts two leading entries before the parameters: 2 means no parameters, and 4 for
// setSimulatedNetParams means packetLoss and delay.
ConsoleMethodExport(NetConnection, connectLocal, 2, &kNetConnectionText);
ConsoleMethodExport(NetConnection, getAddress, 2, &kNetConnectionText);
ConsoleMethodExport(NetConnection, getPing, 2, &kNetConnectionInt);
ConsoleMethodExport(NetConnection, getPacketLoss, 2, &kNetConnectionInt);
ConsoleMethodExport(NetConnection, checkMaxRate, 2, &kNetConnectionVoid);
ConsoleMethodExport(NetConnection, setSimulatedNetParams, 4, &kSimulatedParams);
