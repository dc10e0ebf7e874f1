// Finding game servers: the query datagrams on the game port, a game
// server's answers to pings and info requests, the heartbeat to the master
// servers, and the browser that pings, queries and filters servers into the
// list scripts read.
//
// Contract: every received field is read through the bit stream's bounded
// reads; a short or malformed datagram is dropped. Replies are rate-limited
// per sender, so spoofed requests cannot turn this port into a reflector or
// run the status script once per datagram. All steps run from the
// simulation event queue; everything is main-thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/util/netAddress.h"

class BitStream;

namespace ServerQuery
{
/// Datagram types of the query protocol.
enum PacketType : std::uint8_t
{
    MasterServerGameTypesResponse = 4,
    MasterServerListRequest = 6,
    MasterServerListResponse = 8,
    GameMasterInfoRequest = 10,
    GameMasterInfoResponse = 12,
    GamePingRequest = 14,
    GamePingResponse = 16,
    GameInfoRequest = 18,
    GameInfoResponse = 20,
    GameHeartbeat = 22,
};

/// Request flags as a game server reads them.
enum QueryFlags : std::uint8_t
{
    OnlineQuery = 0,
    OfflineQuery = 1 << 0, ///< do not answer
    NoStringCompress = 1 << 1,
};

/// Filter flags.
enum FilterFlags : std::uint8_t
{
    Dedicated = 1 << 0,
    NotPassworded = 1 << 1,
    NotXenon = 1 << 6,
    CurrentVersion = 1 << 7,
};

constexpr const char* VersionString = "VER1";
constexpr std::uint32_t CurrentProtocol = 12;
constexpr std::uint32_t MinProtocol = 12;
constexpr std::uint32_t BuildVersion = 3630;

struct ServerInfo
{
    enum StatusBits : std::uint32_t
    {
        StatusDedicated = 1u << 0,
        StatusPassworded = 1u << 1,
        StatusXenon = 1u << 6,
        StatusQuerying = 1u << 28,
        StatusUpdating = 1u << 29,
        StatusResponded = 1u << 30,
        StatusTimedOut = 1u << 31,
    };

    std::uint8_t numPlayers = 0;
    std::uint8_t maxPlayers = 0;
    std::uint8_t numBots = 0;
    std::string name;
    std::string gameType;
    std::string missionName;
    std::string missionType;
    std::string statusString;
    std::string infoString;
    bool hasName = false;
    bool hasGameType = false;
    bool hasMissionName = false;
    bool hasMissionType = false;
    bool hasStatusString = false;
    bool hasInfoString = false;
    NetAddress address;
    std::uint32_t version = 0;
    std::uint32_t ping = 0;
    std::uint32_t cpuSpeed = 0;
    bool isFavorite = false;
    std::uint32_t status = 0;
};

struct MasterServer
{
    NetAddress address;
    std::uint32_t region = 0;
};

/// The query datagrams of every received packet whose type is at most 22
/// (the stream positioned after the type byte).
void handleInfoPacket(const NetAddress& address, std::uint8_t type, BitStream* stream);

/// The configured master servers from $pref::Master0 to $pref::Master9.
std::vector<MasterServer> getMasterServerList();

// ---- The browser (what the script functions call) -------------------------

void queryLanServers(std::uint32_t port, std::uint8_t flags, const char* gameType, const char* missionType,
                     std::uint8_t minPlayers, std::uint8_t maxPlayers, std::uint8_t maxBots,
                     std::uint32_t regionMask, std::uint32_t maxPing, std::uint16_t minCPU,
                     std::uint8_t filterFlags, bool clearServerList = true);
void queryMasterServer(std::uint8_t flags, const char* gameType, const char* missionType,
                       std::uint8_t minPlayers, std::uint8_t maxPlayers, std::uint8_t maxBots,
                       std::uint32_t regionMask, std::uint32_t maxPing, std::uint16_t minCPU,
                       std::uint8_t filterFlags, bool clearServerList = true);
void querySingleServer(const NetAddress& address);
void cancel();
void stopPinging();
void clearServerList();
void startHeartbeat();
void stopHeartbeat();

const std::vector<ServerInfo>& getServerList();
/// Copies the entry into the $ServerInfo::* globals; false past the end.
bool exportServerInfo(std::uint32_t index);

/// Drops every list and the filter back to its start; the session number
/// keeps counting. For shutdown and tests.
void reset();

/// Short text: an 8-bit length and at most 255 bytes (a longer text is cut).
void writeShortString(BitStream* stream, const char* text);
} // namespace ServerQuery
