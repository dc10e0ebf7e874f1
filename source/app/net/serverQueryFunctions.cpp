// The server browser's script functions, and the program's network
// interface handing query datagrams to the server query.
#include <cstdint>

#include "app/net/serverQuery.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "platform/platformNet.h"
#include "sim/netInterface.h"

void DemoNetInterface::handleInfoPacket(const NetAddress& address, std::uint8_t type, BitStream* stream)
{
    // The namespace qualifier is needed: inside this member an unqualified call would find the
    // member itself and recurse without end.
    ServerQuery::handleInfoPacket(address, type, stream);
}

namespace
{
// Narrows a script number to a byte by keeping its low 8 bits, with no clamping: 255 stays 255,
// 256 becomes 0, 300 becomes 44 and -1 becomes 255.
std::uint8_t u8(ScriptValueRef& value)
{
    return static_cast<std::uint8_t>(value.getInt());
}
} // namespace

// The count of 12 includes the function name in argv[0], so a script passes eleven values, read
// from argv[1] to argv[11].
ConsoleFunction(
    queryAllServers, void, 12, 12,
    "(lanPort, flags, gameType, missionType, minPlayers, maxPlayers, maxBots, regionMask, maxPing, "
    "minCPU, filterFlags)\n@brief Queries the master server and the local network for game servers.")
{
    // The list is cleared once here and both queries below pass false for clearServerList. If the
    // second one cleared as well, it would drop whatever the first had already put in the list.
    ServerQuery::clearServerList();
    // The master query takes no port, so its arguments start at argv[2]; argv[1] is used by the
    // LAN query alone.
    ServerQuery::queryMasterServer(u8(argv[2]), argv[3].getText(), argv[4].getText(), u8(argv[5]),
                                   u8(argv[6]), u8(argv[7]), static_cast<std::uint32_t>(argv[8].getInt()),
                                   static_cast<std::uint32_t>(argv[9].getInt()),
                                   static_cast<std::uint16_t>(argv[10].getInt()), u8(argv[11]), false);
    ServerQuery::queryLanServers(static_cast<std::uint32_t>(argv[1].getInt()), u8(argv[2]), argv[3].getText(),
                                 argv[4].getText(), u8(argv[5]), u8(argv[6]), u8(argv[7]),
                                 static_cast<std::uint32_t>(argv[8].getInt()),
                                 static_cast<std::uint32_t>(argv[9].getInt()),
                                 static_cast<std::uint16_t>(argv[10].getInt()), u8(argv[11]), false);
}

ConsoleFunction(
    queryLanServers, void, 12, 12,
    "(lanPort, flags, gameType, missionType, minPlayers, maxPlayers, maxBots, regionMask, maxPing, "
    "minCPU, filterFlags)\n@brief Queries the local network for game servers.")
{
    // Leaves clearServerList at its default of true, so unlike queryAllServers a call on its own
    // asks for a fresh list.
    ServerQuery::queryLanServers(static_cast<std::uint32_t>(argv[1].getInt()), u8(argv[2]), argv[3].getText(),
                                 argv[4].getText(), u8(argv[5]), u8(argv[6]), u8(argv[7]),
                                 static_cast<std::uint32_t>(argv[8].getInt()),
                                 static_cast<std::uint32_t>(argv[9].getInt()),
                                 static_cast<std::uint16_t>(argv[10].getInt()), u8(argv[11]));
}

ConsoleFunction(
    queryMasterServer, void, 11, 11,
    "(flags, gameType, missionType, minPlayers, maxPlayers, maxBots, regionMask, maxPing, minCPU, "
    "filterFlags)\n@brief Queries the master server for game servers.")
{
    // Without lanPort every index is one lower than in queryAllServers: flags sit in argv[1] and
    // filterFlags in argv[10]. The minCPU cast keeps 16 bits, so 65536 becomes 0.
    ServerQuery::queryMasterServer(u8(argv[1]), argv[2].getText(), argv[3].getText(), u8(argv[4]),
                                   u8(argv[5]), u8(argv[6]), static_cast<std::uint32_t>(argv[7].getInt()),
                                   static_cast<std::uint32_t>(argv[8].getInt()),
                                   static_cast<std::uint16_t>(argv[9].getInt()), u8(argv[10]));
}

ConsoleFunction(querySingleServer, void, 2, 3,
                "(addrText, flags)\n@brief Refreshes the entry of one game server.")
{
    NetAddress address;
    // Text that does not convert to an address starts no query, and the script gets no result to
    // tell it so.
    if (Net::stringToAddress(argv[1].getText(), &address))
        ServerQuery::querySingleServer(address);
}

ConsoleFunction(cancelServerQuery, void, 1, 1, "()\n@brief Cancels the current server query.")
{
    ServerQuery::cancel();
}

ConsoleFunction(stopServerQuery, void, 1, 1, "()\n@brief Stops pinging; queries under way finish.")
{
    ServerQuery::stopPinging();
}

ConsoleFunction(startHeartbeat, void, 1, 1, "()\n@brief Announces this server to the master servers.")
{
    ServerQuery::startHeartbeat();
}

ConsoleFunction(stopHeartbeat, void, 1, 1, "()\n@brief Stops announcing this server.")
{
    ServerQuery::stopHeartbeat();
}

ConsoleFunction(getServerCount, std::int32_t, 1, 1, "()\n@brief The number of servers in the server list.")
{
    // Valid indexes for setServerInfo run from 0 to this count minus one.
    return static_cast<std::int32_t>(ServerQuery::getServerList().size());
}

ConsoleFunction(setServerInfo, bool, 2, 2,
                "(index)\n@brief Copies a server list entry into the $ServerInfo:: variables.")
{
    // A negative index wraps to a huge unsigned one, -1 to 4294967295, so it falls past the end
    // and yields false.
    return ServerQuery::exportServerInfo(static_cast<std::uint32_t>(argv[1].getInt()));
}
