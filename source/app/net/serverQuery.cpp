// The query protocol's datagrams, a game server's replies and heartbeat, and
// the server browser's steps and reply handlers.
#include "app/net/serverQuery.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "core/stream/bitStream.h"
#include "core/util/wrapOrder.h"
#include "platform/platformCPU.h"
#include "platform/platformNet.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"
#include "sim/netInterface.h"

namespace ServerQuery
{
namespace
{
// ---- State ----------------------------------------------------------------

/// When a request last went out, on the platform's millisecond clock, which
/// wraps: compared through WrapOrder only. A request never sent is due at
/// once, whatever the clock reads.
struct RequestTime
{
    // Both fields are needed because 0 is a valid clock reading: at alone could not tell a request
    // sent at time 0 from one never sent.
    bool sent = false;
    std::uint32_t at = 0;

    void markSent(std::uint32_t now)
    {
        sent = true;
        at = now;
    }
    // Makes the request due at once, which is how pickMasterServer gets its first list request out
    // without waiting and how handlePingReply starts a server's first info query.
    void clear() { *this = RequestTime{}; }
    /// Nothing sent yet, or more than timeout ms passed since.
    bool isDue(std::uint32_t timeout, std::uint32_t now) const
    {
        // The sum may wrap, which the comparison allows for. Sent at 0xFFFFFF00 with a timeout of
        // 800, the limit is 0x220, and a clock reading of 0x100 is still before it although the
        // plain number is far smaller than the send time.
        return !sent || WrapOrder::isAfter(now, at + timeout);
    }
    /// Milliseconds since the request went (0 when none went or the clock is not later).
    std::uint32_t elapsed(std::uint32_t now) const
    {
        // The distance is signed so that a clock reading before the send time comes out negative
        // and gives 0, instead of a huge value once cast to unsigned.
        const std::int32_t passed = WrapOrder::distance(now, at);
        return sent && passed > 0 ? static_cast<std::uint32_t>(passed) : 0;
    }
};

// One outstanding request with its retry state. The same type serves the ping list, the query list
// and the request to the master server, so all three follow the same rule: when due, either spend
// a try and send again, or give up at zero tries.
struct PingEntry
{
    NetAddress address;
    // Taken from the browser state when the entry is made, and put in the upper half of the key of
    // each request sent for it.
    std::uint32_t session = 0;
    std::uint32_t key = 0; ///< sequence; its lower 16 bits travel in the key
    RequestTime time;
    // Tries left, lowered before each send. An entry is given up only when it is due and this is
    // 0, so the last try still gets its full timeout.
    std::uint32_t tryCount = 0;
    // A broadcast is left out of the progress counts, and while it is on the ping list
    // handlePingReply takes answers from addresses that nobody pinged directly.
    bool broadcast = false;
};

// One server list packet that the master announced but that has not arrived yet. The entry leaves
// the list when its packet comes in or its tries run out.
struct PacketStatus
{
    std::uint8_t index = 0;
    // Key of the last request that covers this packet. It starts as the key of the full list
    // request and changes with each request for the single packet.
    std::uint32_t key = 0xFFFFFFFF;
    RequestTime time;
    std::uint32_t tryCount = 4;
};

// What the user asked for. Part of it travels to the master in sendListRequest, and part is
// checked here against the answers of the servers themselves.
struct QueryFilter
{
    // Normal applies the filter to replies and lets a sweep wait for the master. OfflineFiltered,
    // set by queryLanServers, does neither, so every server that passes the version and protocol
    // checks stays listed.
    enum Kind : std::uint8_t
    {
        Normal = 0,
        OfflineFiltered = 2,
    };
    std::string gameType;
    std::string missionType;
    std::uint8_t queryFlags = 0;
    std::uint8_t minPlayers = 0;
    std::uint8_t maxPlayers = 255;
    std::uint8_t maxBots = 16;
    std::uint8_t filterFlags = 0;
    std::uint16_t minCPU = 0;
    std::uint32_t regionMask = 0xFFFFFFFF;
    // In milliseconds; 0 means no limit.
    std::uint32_t maxPing = 0;
    std::vector<std::uint32_t> buddyList;
    std::uint8_t type = Normal;
};

// A sender gets at most this many replies per window; spoofed requests thus
// cannot turn the port into a reflector or run the status script per datagram.
constexpr std::uint32_t kReplyWindow = 1000;
constexpr std::uint32_t kRepliesPerWindow = 8;
constexpr std::uint32_t kMaxReplyBudgets = 1024;

// All state of the browser and of the replying game server, held in one object so that reset can
// replace it in a single assignment.
struct BrowserState
{
    std::vector<ServerInfo> servers;
    // Servers still to be pinged, in order. An entry moves to queryList once its ping is accepted
    // and is dropped when it times out, is rejected or is filtered out.
    std::vector<PingEntry> pingList;
    std::vector<PingEntry> queryList;
    // Addresses whose ping is settled, whatever the result. pushPing refuses them, so a server
    // named by several sources is not pinged again after it was dealt with.
    std::vector<NetAddress> finishedList;
    std::vector<PacketStatus> packetStatus;
    // Masters not yet given up on in this query. masterRequestStep removes each one that stays
    // silent, so switching between them must come to an end.
    std::vector<MasterServer> masterList;
    PingEntry masterPing;
    // The master that sent the first list packet. Missing packets are requested from it and, from
    // then on, accepted from it alone.
    NetAddress serverMasterAddress;
    QueryFilter filter;
    bool queryActive = false;
    bool gotFirstListPacket = false;
    /// A master request is under way: until its first list packet arrives,
    /// servers are pinged but not yet queried.
    bool masterRequestActive = false;
    // Number of the current round. Raising it turns every posted step into a no-op and makes the
    // keys of requests from earlier rounds stale.
    std::uint32_t session = 0;
    // Shared by master, ping and info requests, so that successive requests carry different keys
    // until the lower 16 bits wrap.
    std::uint32_t sequence = 0;
    // Total of pings queued in this round, used with the length of the list to work out progress.
    // It does not go down as servers are settled.
    std::uint32_t pingedCount = 0;
    std::uint32_t queriedCount = 0;
    // Names the one heartbeat chain that may go on. An event that carries another number ends its
    // chain.
    std::uint32_t heartbeatSequence = 0;
    HostReplyBudget replyBudget{kRepliesPerWindow, kReplyWindow, kMaxReplyBudgets};
    /// The info request's line, a few a window: the budget is per host, and
    /// a flood from many hosts must not make a line of each datagram.
    LogLineLimiter infoRequestLog{kReplyWindow, 4};
};

// The object is built on the first call and never moves. reset assigns to it in place, so a
// reference obtained earlier stays valid, although pointers to elements of its lists do not.
BrowserState& state()
{
    static BrowserState sState;
    return sState;
}

// With four tries of 800 ms each, a silent server is pinged at about 0, 800, 1600 and 2400 ms and
// given up shortly after 3200 ms.
constexpr std::uint32_t kPingTimeout = 800;
constexpr std::uint32_t kPingRetryCount = 4;
constexpr std::uint32_t kMasterRequestTimeout = 2000;
constexpr std::uint32_t kMasterRetryCount = 3;
// The count covers requests for a single packet only, after a first wait of the same length. A
// packet that never comes is asked for at about 1, 2, 3 and 4 seconds and dropped after about 5.
constexpr std::uint32_t kPacketTimeout = 1000;
constexpr std::uint32_t kPacketRetryCount = 4;
constexpr std::uint32_t kHeartbeatInterval = 120000;
// Upper limit on entries awaiting an answer at one time. It keeps a long server list from going
// out as one burst, which would also distort the measured ping times.
constexpr std::uint32_t kMaxConcurrentPings = 10;
constexpr std::uint32_t kMaxConcurrentQueries = 2;
constexpr std::size_t kMaxStatusStringLength = 2047;
constexpr std::size_t kMaxNameLength = 24;

std::uint32_t now()
{
    return Platform::getVirtualMilliseconds();
}

std::string addressText(const NetAddress& address)
{
    char text[256];
    Net::addressToString(address, text);
    return text;
}

bool sameHost(const NetAddress& a, const NetAddress& b)
{
    return isSameHost(a, b);
}

// Session 3 and sequence 0x10005 give 0x00030005: only the lower 16 bits of each number survive. A
// reply is matched by building the key again from the stored numbers and comparing the whole
// value.
std::uint32_t makeKey(std::uint32_t session, std::uint32_t sequence)
{
    return (session << 16) | (sequence & 0xFFFF);
}

// Text that does not start with a number reads as 0, and anything after the digits is ignored, so
// "12 players" gives 12.
std::int32_t variableInt(const char* name)
{
    return static_cast<std::int32_t>(std::strtol(Con::getVariableText(name), nullptr, 10));
}

// Reports to the script. The status is one of start, update, ping, query or done, and the value is
// text: a progress fraction for ping and query, and for done "1" after a finished sweep or "0"
// when no master server answered.
void callStatus(const char* status, const char* message, const char* value)
{
    const char* argv[] = {"onServerQueryStatus", status, message, value};
    Con::executeFunctionTexts(4, argv);
}

// ---- Lists ------------------------------------------------------------------

ServerInfo* findServer(const NetAddress& address)
{
    // The pointer returned goes into the vector, so it must not be kept across a call that adds or
    // removes servers.
    for (ServerInfo& server : state().servers)
        if (Net::compareAddresses(server.address, address))
            return &server;
    return nullptr;
}

// Keeps one entry per address. Adding may move the vector's storage, which invalidates pointers
// from earlier lookups.
ServerInfo* findOrCreateServer(const NetAddress& address)
{
    if (ServerInfo* found = findServer(address))
        return found;
    ServerInfo fresh;
    fresh.address = address;
    state().servers.push_back(fresh);
    return &state().servers.back();
}

// Shifts the later entries down, so pointers to servers and indices into the list taken before
// this call no longer hold.
void removeServer(const NetAddress& address)
{
    auto& servers = state().servers;
    servers.erase(std::remove_if(servers.begin(), servers.end(),
                                 [&](const ServerInfo& s)
                                 { return Net::compareAddresses(s.address, address); }),
                  servers.end());
}

bool isFinished(const NetAddress& address)
{
    for (const NetAddress& finished : state().finishedList)
        if (Net::compareAddresses(finished, address))
            return true;
    return false;
}

// Keeps the list free of duplicates, so removing an address once is enough to let it be pinged
// again.
void addToFinished(const NetAddress& address)
{
    if (!isFinished(address))
        state().finishedList.push_back(address);
}

PingEntry* findEntry(std::vector<PingEntry>& list, const NetAddress& address)
{
    for (PingEntry& entry : list)
        if (Net::compareAddresses(entry.address, address))
            return &entry;
    return nullptr;
}

// Takes out the first match only and returns at once, because erasing invalidates the iterator the
// loop runs on. Pointers from findEntry are invalid afterwards too.
void removeEntry(std::vector<PingEntry>& list, const NetAddress& address)
{
    for (auto entry = list.begin(); entry != list.end(); ++entry)
        if (Net::compareAddresses(entry->address, address))
        {
            list.erase(entry);
            return;
        }
}

// Only queues the ping; pingAndQueryStep sends it. The new entry was never sent, so it is due as
// soon as a step reaches it. Adding may move the list, so references to its entries must not be
// held across this call.
void pushPing(const NetAddress& address, std::uint32_t tries = kPingRetryCount, bool broadcast = false)
{
    if (isFinished(address))
        return;
    PingEntry entry;
    entry.address = address;
    entry.session = state().session;
    entry.tryCount = tries;
    entry.broadcast = broadcast;
    state().pingList.push_back(entry);
    if (!broadcast)
        ++state().pingedCount;
}

// Replaces the whole status, which also clears flags such as StatusUpdating. An address without a
// server entry is ignored, which is the usual case for servers that only the master named.
void markTimedOut(const NetAddress& address)
{
    if (ServerInfo* server = findServer(address))
        server->status = ServerInfo::StatusTimedOut;
}

// ---- Datagrams ----------------------------------------------------------------

void writeHeader(BitStream* stream, std::uint8_t type, std::uint8_t flags, std::uint32_t key)
{
    // The order is fixed: the type is consumed before handleInfoPacket runs, and that function
    // then reads the flags and the key. Together they take 6 bytes.
    stream->write(type);
    stream->write(flags);
    stream->write(key);
}

// For requests made of a header alone. Zero flags leave NoStringCompress clear, so a server
// running this code answers with writeString texts, the form that the reply handlers read.
void sendRequest(std::uint8_t type, const NetAddress& address, std::uint32_t key)
{
    BitStream* stream = BitStream::getPacketStream();
    writeHeader(stream, type, 0, key);
    (void)BitStream::sendPacketStream(address);
}

// The length is a single byte, so at most 255 bytes are read and the terminator still fits in the
// 256-byte buffer. On failure the buffer holds an empty text, never a partly read one.
bool readShortString(BitStream* stream, char buffer[256])
{
    std::uint8_t length = 0;
    buffer[0] = '\0';
    if (!stream->read(&length) || !stream->read(length, buffer))
    {
        buffer[0] = '\0';
        return false;
    }
    buffer[length] = '\0';
    return true;
}

// The requester chooses the text form through the NoStringCompress flag, and a reply must use that
// one form for all of its texts.
void writeText(BitStream* stream, const char* text, bool shortText)
{
    if (shortText)
        writeShortString(stream, text);
    else
        stream->writeString(text, 255);
}

/// The long text of a reply, cut to what the browser keeps.
std::string readLongString(BitStream* stream)
{
    std::uint16_t length = 0;
    if (!stream->read(&length))
        return {};
    // The buffer is sized from the 16-bit length in the packet, so it takes at most 65535 bytes.
    // If that many bytes cannot be read, the result is empty.
    std::string text(length, '\0');
    if (length && !stream->read(length, text.data()))
        return {};
    // Drops everything from the first zero byte on, so that the string's size agrees with what
    // code reading it as a C string would see.
    text.resize(std::strlen(text.c_str()));
    if (text.size() > kMaxStatusStringLength)
        text.resize(kMaxStatusStringLength);
    return text;
}

/// True while the sender is within its reply budget (and counts this reply).
bool mayReply(const NetAddress& address)
{
    // Each call counts against the sender, so a handler calls it once per request and as its last
    // condition. A request refused for another reason then costs the sender nothing.
    return state().replyBudget.mayReply(address, now());
}

std::uint8_t serverStatusByte()
{
    std::uint8_t status = 0;
    const char* dedicated = Con::getVariableText("Server::Dedicated");
    // Both forms of a true value are accepted: the word in any case, or a number other than 0.
    if (strcasecmp(dedicated, "true") == 0 || std::strtol(dedicated, nullptr, 10) != 0)
        status |= ServerInfo::StatusDedicated;
    if (*Con::getVariableText("pref::Server::Password"))
        status |= ServerInfo::StatusPassworded;
    return status;
}

// ---- Game server replies --------------------------------------------------------

bool acceptsQueries()
{
    // Without a network interface, or with one that refuses connections, the game stays silent to
    // all three kinds of request.
    NetInterface* net = NetInterface::get();
    return net && net->doesAllowConnections();
}

// Any machine within its budget gets the answer. Whether the sender is a known master changes only
// the wording of the log line.
void handleMasterInfoRequest(const NetAddress& address, std::uint8_t flags, std::uint32_t key)
{
    if (!acceptsQueries() || !mayReply(address))
        return;
    bool fromMaster = false;
    for (const MasterServer& master : getMasterServerList())
        if (sameHost(master.address, address))
            fromMaster = true;
    state().infoRequestLog.printLine(now(), "Received info request from %s [%s].",
                                     fromMaster ? "a master server" : "a machine",
                                     addressText(address).c_str());

    BitStream* stream = BitStream::getPacketStream();
    // The key and flags go back as received: the key lets the requester match the reply to its
    // request.
    writeHeader(stream, GameMasterInfoResponse, flags, key);
    writeShortString(stream, Con::getVariableText("Server::GameType"));
    writeShortString(stream, Con::getVariableText("Server::MissionType"));
    stream->write(static_cast<std::uint8_t>(variableInt("pref::Server::MaxPlayers")));
    stream->write(static_cast<std::uint32_t>(variableInt("pref::Server::RegionMask")));
    stream->write(BuildVersion);
    stream->write(serverStatusByte());
    stream->write(static_cast<std::uint8_t>(variableInt("Server::BotCount")));
    // Sent as 32 bits here but as 16 bits in handleGameInfoRequest. The widths belong to the two
    // reply layouts, so neither can change without its reader.
    stream->write(static_cast<std::uint32_t>(Processor::info.mhz));
    const auto playerCount = static_cast<std::uint8_t>(variableInt("Server::PlayerCount"));
    stream->write(playerCount);
    const char* guids = Con::getVariableText("Server::GuidList");
    // Writes exactly as many ids as the player count promises, whatever the list holds. With a
    // count of 3 and a list of 11 and 22, the third step finds the text used up and writes 0.
    for (std::uint32_t i = 0; i < playerCount; ++i)
    {
        std::uint32_t guid = 0;
        if (*guids)
        {
            guid = static_cast<std::uint32_t>(std::strtoul(guids, nullptr, 10));
            const char* tab = std::strchr(guids, '\t');
            guids = tab ? tab + 1 : "";
        }
        stream->write(guid);
    }
    (void)BitStream::sendPacketStream(address);
}

// Besides the common conditions, a single player game does not answer pings, so other machines'
// browsers do not list it.
void handleGamePingRequest(const NetAddress& address, std::uint8_t flags, std::uint32_t key)
{
    if (!acceptsQueries() || (flags & OfflineQuery) ||
        strcasecmp(Con::getVariableText("Server::ServerType"), "SinglePlayer") == 0 || !mayReply(address))
        return;
    const bool shortText = (flags & NoStringCompress) != 0;
    BitStream* stream = BitStream::getPacketStream();
    writeHeader(stream, GamePingResponse, flags, key);
    // The fields must stay in the order handlePingReply reads them: version text, protocol,
    // minimum protocol, build and name. That reader stops early on a mismatch, so the deciding
    // fields come first.
    writeText(stream, VersionString, shortText);
    stream->write(CurrentProtocol);
    stream->write(MinProtocol);
    stream->write(BuildVersion);
    // Cut before sending to the same limit that loadFavorites applies to stored names.
    const std::string name =
        std::string(Con::getVariableText("pref::Server::Name")).substr(0, kMaxNameLength);
    writeText(stream, name.c_str(), shortText);
    (void)BitStream::sendPacketStream(address);
}

void handleGameInfoRequest(const NetAddress& address, std::uint8_t flags, std::uint32_t key)
{
    if (!acceptsQueries() || (flags & OfflineQuery) || !mayReply(address))
        return;
    const bool shortText = (flags & NoStringCompress) != 0;
    BitStream* stream = BitStream::getPacketStream();
    writeHeader(stream, GameInfoResponse, flags, key);
    // Order and widths must match the reads in handleInfoReply. There are no field tags, so one
    // added or resized field would shift everything after it.
    writeText(stream, Con::getVariableText("Server::GameType"), shortText);
    writeText(stream, Con::getVariableText("Server::MissionType"), shortText);
    writeText(stream, Con::getVariableText("Server::MissionName"), shortText);
    stream->write(serverStatusByte());
    stream->write(static_cast<std::uint8_t>(variableInt("Server::PlayerCount")));
    stream->write(static_cast<std::uint8_t>(variableInt("pref::Server::MaxPlayers")));
    stream->write(static_cast<std::uint8_t>(variableInt("Server::BotCount")));
    stream->write(static_cast<std::uint16_t>(Processor::info.mhz));
    writeText(stream, Con::getVariableText("pref::Server::Info"), shortText);

    // The script's status text is cut to what the datagram still holds.
    const std::string status = Con::evaluateText("onServerInfoQuery();").getText();
    // Two bytes are set aside for the length written ahead of the text: with 102 bytes left, at
    // most 100 go to the status. Room can come out negative in a nearly full datagram, in which
    // case the length is 0.
    const std::int32_t room = stream->getWriteByteSize() - 2;
    const std::size_t length =
        std::min<std::size_t>({status.size(), room > 0 ? static_cast<std::size_t>(room) : 0, 0xFFFF});
    stream->write(static_cast<std::uint16_t>(length));
    stream->write(static_cast<std::uint32_t>(length), status.data());
    (void)BitStream::sendPacketStream(address);
}

// ---- Progress -------------------------------------------------------------------

void reportQueryProgress()
{
    BrowserState& s = state();
    // Until the last ping is settled the ping phase does the reporting. Without this check the
    // shown progress would jump into the upper half and back.
    if (!s.pingList.empty())
        return;
    const auto left = static_cast<std::uint32_t>(s.queryList.size());
    char message[128];
    std::snprintf(message, sizeof(message), "Querying servers: %u left...", left);
    // Queries fill the upper half of the bar. With 10 queried and 4 left the value is 6 / 20 + 0.5
    // = 0.8. The min keeps the unsigned subtraction from wrapping when the list is longer than the
    // count, as can happen after querySingleServer sets the counts to 0.
    const float progress = s.queriedCount
                               ? static_cast<float>(s.queriedCount - std::min(left, s.queriedCount)) /
                                         static_cast<float>(2 * s.queriedCount) +
                                     0.5f
                               : 0.5f;
    char value[32];
    std::snprintf(value, sizeof(value), "%g", static_cast<double>(progress));
    callStatus("query", message, value);
}

void reportPingProgress()
{
    BrowserState& s = state();
    // With no pings left, control passes to the query report, so callers need not know which phase
    // is running.
    if (s.pingList.empty())
    {
        reportQueryProgress();
        return;
    }
    std::uint32_t left = 0;
    for (const PingEntry& entry : s.pingList)
        if (!entry.broadcast)
            ++left;
    char message[128];
    if (left)
        std::snprintf(message, sizeof(message), "Pinging servers: %u left...", left);
    else
        std::snprintf(message, sizeof(message), "Waiting for lan servers...");
    // Pings fill the lower half of the bar: 10 pinged with 4 left gives 6 / 20 = 0.3, and all
    // settled gives 0.5, where the query phase takes over.
    const float progress = s.pingedCount ? static_cast<float>(s.pingedCount - std::min(left, s.pingedCount)) /
                                               static_cast<float>(2 * s.pingedCount)
                                         : 0.0f;
    char value[32];
    std::snprintf(value, sizeof(value), "%g", static_cast<double>(progress));
    callStatus("ping", message, value);
}

// ---- Steps ------------------------------------------------------------------------

void masterRequestStep(std::uint32_t session);
void listPacketStep(std::uint32_t session);
void pingAndQueryStep(std::uint32_t session);

/// A step of the browser, run from the event queue for the session it was
/// posted for; a step of an older session does nothing.
class QueryStepEvent : public SimEvent
{
public:
    using Step = void (*)(std::uint32_t);
    QueryStepEvent(Step step, std::uint32_t session) : mStep(step), mSession(session) {}
    void process(SimObject*) override { mStep(mSession); }

private:
    Step mStep;
    std::uint32_t mSession;
};

// The time is an absolute simulation time, not a delay. The result of queueEvent is dropped
// because a posted step is never cancelled; it stops by itself when its session no longer matches.
void postStep(QueryStepEvent::Step step, std::uint32_t session, std::uint32_t time)
{
    (void)Sim::queueEvent(Sim::getRootGroup(), new QueryStepEvent(step, session), time);
}

class HeartbeatEvent : public SimEvent
{
public:
    explicit HeartbeatEvent(std::uint32_t sequence) : mSequence(sequence) {}
    // Defined after sendHeartbeat, because the two refer to each other: the event sends the
    // heartbeat, and the heartbeat posts the next event.
    void process(SimObject*) override;

private:
    std::uint32_t mSequence;
};

void sendHeartbeat(std::uint32_t sequence)
{
    // Ends chains that were stopped or replaced. After two starts the sequence is 2, so the event
    // posted with 1 returns here and only one chain goes on.
    if (sequence != state().heartbeatSequence)
        return;
    // The list is read from the preferences at every beat, so a changed master address takes
    // effect at the next one without a restart.
    for (const MasterServer& master : getMasterServerList())
    {
        Con::printLine("Sending heartbeat to master server [%s]", addressText(master.address).c_str());
        sendRequest(GameHeartbeat, master.address, state().session << 16);
    }
    (void)Sim::queueEvent(Sim::getRootGroup(), new HeartbeatEvent(sequence),
                          Sim::getCurrentTime() + kHeartbeatInterval);
}

void HeartbeatEvent::process(SimObject*)
{
    sendHeartbeat(mSequence);
}

// Index 0xFF asks for the whole list under the current filter; any other value asks for that one
// packet of a list already begun.
void sendListRequest(const NetAddress& address, std::uint32_t key, std::uint8_t index)
{
    const QueryFilter& filter = state().filter;
    BitStream* stream = BitStream::getPacketStream();
    writeHeader(stream, MasterServerListRequest, filter.queryFlags, key);
    stream->write(index);
    if (index != 0xFF)
    {
        // A request for one missing packet: two empty texts, zero elsewhere.
        writeShortString(stream, "");
        writeShortString(stream, "");
        for (int i = 0; i < 3; ++i)
            stream->write(std::uint8_t(0));
        stream->write(std::uint32_t(0));
        stream->write(std::uint32_t(0));
        stream->write(std::uint8_t(0));
        stream->write(std::uint8_t(0));
        stream->write(std::uint16_t(0));
        stream->write(std::uint8_t(0));
    }
    else
    {
        writeShortString(stream, filter.gameType.c_str());
        writeShortString(stream, filter.missionType.c_str());
        stream->write(filter.minPlayers);
        stream->write(filter.maxPlayers);
        stream->write(filter.regionMask);
        // The build number is sent only when the CurrentVersion flag is set; otherwise 0 goes in
        // its place.
        stream->write((filter.filterFlags & CurrentVersion) ? BuildVersion : std::uint32_t(0));
        stream->write(filter.filterFlags);
        stream->write(filter.maxBots);
        stream->write(filter.minCPU);
        stream->write(static_cast<std::uint8_t>(filter.buddyList.size()));
        for (std::uint32_t buddy : filter.buddyList)
            stream->write(buddy);
    }
    (void)BitStream::sendPacketStream(address);
}

bool pickMasterServer()
{
    BrowserState& s = state();
    if (s.masterList.empty())
        return false;
    // Starts the new master with a full set of tries and no send time, so the caller can lower the
    // count right away and the request goes out at once.
    s.masterPing.session = s.session;
    s.masterPing.key = 0;
    s.masterPing.time.clear();
    s.masterPing.tryCount = kMasterRetryCount;
    const auto region = static_cast<std::uint32_t>(variableInt("pref::Net::RegionMask"));
    const std::size_t count = s.masterList.size();
    // The starting point varies with the simulation time, which spreads requests over the masters.
    // With 3 masters at time 100 the start is 1 and the order is 1, 2, 0. The check for an empty
    // list above also keeps this from dividing by zero.
    const std::size_t start = Sim::getCurrentTime() % count;
    for (std::size_t i = 0; i < count; ++i)
    {
        const MasterServer& master = s.masterList[(start + i) % count];
        // Compares the whole region value for equality, not bit by bit, so a preference that
        // combines several regions matches only a master with that same value.
        if (master.region == region)
        {
            Con::printLine("Found master server %s in same region.", addressText(master.address).c_str());
            s.masterPing.address = master.address;
            return true;
        }
    }
    s.masterPing.address = s.masterList[start].address;
    Con::printLine("No master servers found in this region, trying %s.",
                   addressText(s.masterPing.address).c_str());
    return true;
}

void masterRequestStep(std::uint32_t session)
{
    BrowserState& s = state();
    // Besides a new session or a cancel, the first list packet ends this loop; from then on
    // listPacketStep takes care of the packets that are missing.
    if (session != s.session || !s.queryActive || s.gotFirstListPacket)
        return;
    if (s.masterPing.time.isDue(kMasterRequestTimeout, now()))
    {
        if (s.masterPing.tryCount == 0)
        {
            Con::printLine("Server list request to %s timed out.", addressText(s.masterPing.address).c_str());
            auto& masters = s.masterList;
            // The silent master must be removed before picking again, or pickMasterServer could
            // choose it once more and the search might never end.
            masters.erase(std::remove_if(masters.begin(), masters.end(),
                                         [&](const MasterServer& m)
                                         { return Net::compareAddresses(m.address, s.masterPing.address); }),
                          masters.end());
            if (!pickMasterServer())
            {
                // Lets a ping sweep that is still running in this session stop waiting for a list
                // that will not come.
                s.masterRequestActive = false;
                Con::errorLine("There are no more master servers to try!");
                callStatus("done", "No master servers found.", "0");
                return;
            }
            callStatus("update", "Switching master servers...", "0");
        }
        // Cannot go below zero: either tries were left, or pickMasterServer has just set the count
        // back to 3.
        --s.masterPing.tryCount;
        s.masterPing.time.markSent(now());
        // Each try gets its own key, so an answer to an earlier try is ignored until the first
        // list packet has been accepted.
        s.masterPing.key = s.sequence++;
        sendListRequest(s.masterPing.address, makeKey(s.session, s.masterPing.key), 0xFF);
        Con::printLine("Requesting the server list from master server %s (%u tries left)...",
                       addressText(s.masterPing.address).c_str(), s.masterPing.tryCount);
        // The first try lowers the count from 3 to 2 and stays quiet. The second and third leave 1
        // and 0, and those tell the script about the retry.
        if (s.masterPing.tryCount < 2)
            callStatus("update", "Retrying the master server...", "0");
    }
    // The step only polls at this rate. Whether anything is sent is decided by isDue above.
    postStep(&masterRequestStep, session, Sim::getTargetTime() + 1);
}

// Asks again for missing list packets and hands over to pinging once each has arrived or been
// given up.
void listPacketStep(std::uint32_t session)
{
    BrowserState& s = state();
    if (session != s.session || !s.queryActive)
        return;
    for (auto request = s.packetStatus.begin(); request != s.packetStatus.end();)
    {
        if (!request->time.isDue(kPacketTimeout, now()))
        {
            ++request;
            continue;
        }
        if (request->tryCount == 0)
        {
            Con::printLine("Server list packet #%u timed out.", request->index + 1u);
            // Giving up on one packet does not fail the query: the servers named by the other
            // packets are still pinged.
            request = s.packetStatus.erase(request);
            continue;
        }
        Con::printLine("Rerequesting server list packet #%u...", request->index + 1u);
        --request->tryCount;
        // The key is stored in the entry, because handleListReply looks it up by packet index to
        // recognise the answer.
        request->key = s.sequence++;
        request->time.markSent(now());
        sendListRequest(s.serverMasterAddress, makeKey(s.session, request->key), request->index);
        ++request;
    }
    // Pinging starts only when the list is complete or abandoned. If no packet was missing, this
    // falls through to the first sweep at once.
    if (!s.packetStatus.empty())
        postStep(&listPacketStep, session, Sim::getCurrentTime() + 30);
    else
        pingAndQueryStep(session);
}

void pingAndQueryStep(std::uint32_t session)
{
    BrowserState& s = state();
    // Only the session is checked here. A step still pending after cancel therefore runs once
    // more, finds both lists empty and reports "done" to the script.
    if (session != s.session)
        return;
    const bool waitingForMaster = s.filter.type == QueryFilter::Normal && s.queryActive &&
                                  !s.gotFirstListPacket && s.masterRequestActive;

    // Counts the entries awaiting an answer. A removed entry is not counted and the index stays
    // put, so the next server in the list moves up into the free place within the same pass.
    std::uint32_t looked = 0;
    for (std::size_t i = 0; i < s.pingList.size() && looked < kMaxConcurrentPings;)
    {
        PingEntry& entry = s.pingList[i];
        if (!entry.time.isDue(kPingTimeout, now()))
        {
            ++i;
            ++looked;
            continue;
        }
        if (entry.tryCount == 0)
        {
            const NetAddress address = entry.address;
            // A broadcast has a single try, so it comes here about 800 ms after it went out.
            // Removing it also ends the time in which unknown LAN servers can answer.
            if (!entry.broadcast)
                Con::printLine("Ping to server %s timed out.", addressText(address).c_str());
            markTimedOut(address);
            // Marked as finished so that a later list packet naming the same server does not start
            // the pings over.
            addToFinished(address);
            s.pingList.erase(s.pingList.begin() + static_cast<std::ptrdiff_t>(i));
            if (!waitingForMaster)
                reportPingProgress();
            continue;
        }
        --entry.tryCount;
        entry.time.markSent(now());
        // A new key for each try means that only the answer to the latest one counts, so the ping
        // time is never measured from the wrong send.
        entry.key = s.sequence++;
        if (entry.broadcast)
            Con::printLine("LAN server ping: %s...", addressText(entry.address).c_str());
        else
            Con::printLine("Pinging Server %s (%u)...", addressText(entry.address).c_str(), entry.tryCount);
        sendRequest(GamePingRequest, entry.address, makeKey(entry.session, entry.key));
        ++i;
        ++looked;
    }

    // Info queries wait until every ping is settled, so their traffic does not add to the ping
    // times.
    if (s.pingList.empty() && !waitingForMaster)
    {
        looked = 0;
        for (std::size_t i = 0; i < s.queryList.size() && looked < kMaxConcurrentQueries;)
        {
            PingEntry& entry = s.queryList[i];
            ServerInfo* server = findServer(entry.address);
            // The server may have been removed since its query was queued; there is then nothing
            // to fill in, and the entry is dropped.
            if (!server)
            {
                s.queryList.erase(s.queryList.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (!entry.time.isDue(kPingTimeout, now()))
            {
                ++i;
                ++looked;
                continue;
            }
            if (entry.tryCount == 0)
            {
                Con::printLine("Query to server %s timed out.", addressText(entry.address).c_str());
                server->status = ServerInfo::StatusTimedOut;
                s.queryList.erase(s.queryList.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            --entry.tryCount;
            entry.time.markSent(now());
            entry.key = s.sequence++;
            Con::printLine("Querying Server %s (%u)...", addressText(entry.address).c_str(), entry.tryCount);
            sendRequest(GameInfoRequest, entry.address, makeKey(entry.session, entry.key));
            // Added to the other flags rather than assigned, because handleInfoReply still needs
            // StatusUpdating to recognise a refresh.
            server->status |= ServerInfo::StatusQuerying;
            ++i;
            ++looked;
        }
    }

    // This test alone keeps the sweep alive. Entries still waiting for an answer remain in their
    // lists, so "done" is not reported while one is outstanding.
    if (!s.pingList.empty() || !s.queryList.empty() || waitingForMaster)
    {
        postStep(&pingAndQueryStep, session, Sim::getTargetTime() + 1);
        return;
    }
    char message[64];
    // The count takes in every entry of the list, including servers that timed out.
    if (s.servers.empty())
        std::snprintf(message, sizeof(message), "No servers found.");
    else if (s.servers.size() == 1)
        std::snprintf(message, sizeof(message), "One server found.");
    else
        std::snprintf(message, sizeof(message), "%zu servers found.", s.servers.size());
    callStatus("done", message, "1");
}

// ---- Browser replies ----------------------------------------------------------------

void handleTypeLists(BitStream* stream)
{
    Con::printLine("Received game type list from the master server.");
    char text[256];
    std::uint8_t count = 0;
    const char* clearGames[] = {"onClearGameTypes"};
    // The script's old list is cleared before anything is read, so a packet that ends early leaves
    // it short or empty but never mixed with old names.
    Con::executeFunctionTexts(1, clearGames);
    if (stream->read(&count))
        for (std::uint32_t i = 0; i < count && readShortString(stream, text); ++i)
        {
            const char* argv[] = {"onAddGameType", text};
            Con::executeFunctionTexts(2, argv);
        }
    const char* clearMissions[] = {"onClearMissionTypes"};
    Con::executeFunctionTexts(1, clearMissions);
    count = 0;
    if (stream->read(&count))
        for (std::uint32_t i = 0; i < count && readShortString(stream, text); ++i)
        {
            const char* argv[] = {"onAddMissionType", text};
            Con::executeFunctionTexts(2, argv);
        }
}

void handleListReply(const NetAddress& address, std::uint32_t key, BitStream* stream)
{
    BrowserState& s = state();
    std::uint8_t index = 0, packetCount = 0;
    std::uint16_t serverCount = 0;
    if (!stream->read(&index) || !stream->read(&packetCount) || !stream->read(&serverCount))
        return;
    // Replies count only from the master being asked.
    if (!Net::compareAddresses(address, s.gotFirstListPacket ? s.serverMasterAddress : s.masterPing.address))
        return;
    // Until the first packet arrives, the reply must carry the key of the last full request. Later
    // the key stored for the packet's index counts, which starts as that same key and changes once
    // the packet is requested on its own.
    std::uint32_t expected = makeKey(s.session, s.masterPing.key);
    if (s.gotFirstListPacket)
        for (const PacketStatus& request : s.packetStatus)
            if (request.index == index)
                expected = makeKey(s.session, request.key);
    if (key != expected)
        return;

    Con::printLine("Received server list packet %u of %u from the master server (%u servers).", index + 1u,
                   static_cast<std::uint32_t>(packetCount), static_cast<std::uint32_t>(serverCount));
    // The count comes from the packet and is only an upper limit: the loop ends at the first entry
    // that cannot be read in full, and the servers before it are kept.
    for (std::uint32_t i = 0; i < serverCount; ++i)
    {
        std::uint8_t ip[4] = {};
        std::uint16_t port = 0;
        if (!stream->read(&ip[0]) || !stream->read(&ip[1]) || !stream->read(&ip[2]) ||
            !stream->read(&ip[3]) || !stream->read(&port))
            break;
        char text[64];
        // The address goes through text because stringToAddress is what fills in a NetAddress
        // here. The longest result is 24 characters, well within the buffer.
        std::snprintf(text, sizeof(text), "IP:%u.%u.%u.%u:%u", ip[0], ip[1], ip[2], ip[3], port);
        NetAddress server;
        if (Net::stringToAddress(text, &server))
            pushPing(server);
    }

    if (!s.gotFirstListPacket)
    {
        // Ends the polling in masterRequestStep and changes which address and key are accepted, so
        // the sender's address is stored right with it.
        s.gotFirstListPacket = true;
        s.serverMasterAddress = address;
        // With 3 packets announced and number 1 in hand, entries are made for 0 and 2.
        for (std::uint32_t i = 0; i < packetCount; ++i)
            if (i != index)
            {
                PacketStatus request;
                request.index = static_cast<std::uint8_t>(i);
                request.key = s.masterPing.key;
                // Counted as sent now, since the full request already covers these packets. They
                // get one timeout to arrive on their own before they are asked for singly.
                request.time.markSent(now());
                request.tryCount = kPacketRetryCount;
                s.packetStatus.push_back(request);
            }
        listPacketStep(s.session);
        return;
    }
    // Only the entry is removed here. The listPacketStep already posted finds the list empty at
    // its next run and starts the pings.
    for (auto request = s.packetStatus.begin(); request != s.packetStatus.end(); ++request)
        if (request->index == index)
        {
            s.packetStatus.erase(request);
            break;
        }
}

void handlePingReply(const NetAddress& address, std::uint32_t key, BitStream* stream)
{
    BrowserState& s = state();
    if (s.pingList.empty())
        return;
    PingEntry* entry = findEntry(s.pingList, address);
    if (!entry)
    {
        // A server that answered the broadcast gets a ping of its own. Only
        // while a broadcast is out: otherwise any sender could fill the list.
        bool broadcastPending = false;
        // The stranger's reply is otherwise thrown away. Its own ping then yields a measured time
        // and a key to check, neither of which the broadcast could give.
        for (const PingEntry& pending : s.pingList)
            broadcastPending = broadcastPending || pending.broadcast;
        if (broadcastPending)
            pushPing(address);
        return;
    }
    // A mismatch leaves the entry as it is, so the server keeps its remaining tries.
    if (key != makeKey(entry->session, entry->key))
        return;

    // A server being refreshed by querySingleServer skips the filter, so it is not removed from
    // the list for failing the user's limits.
    ServerInfo* known = findServer(address);
    const bool applyFilter =
        s.filter.type == QueryFilter::Normal && (!known || !(known->status & ServerInfo::StatusUpdating));
    const std::string text = addressText(address);
    // Accepted servers go on to the info query, rejected ones stay listed as timed out if they
    // have an entry, and filtered ones are taken off the list.
    enum class Outcome
    {
        Accepted,
        Rejected,
        Filtered
    } outcome = Outcome::Accepted;

    char version[256];
    (void)stream->readString(version);
    // The tests that follow read their fields through the comma operator, one at a time and in
    // packet order. The first failed test leaves the rest unread, so a new field has to be added
    // at its place in this chain.
    std::uint32_t protocol = 0, minProtocol = 0, build = 0;
    if (std::strcmp(version, VersionString) != 0)
    {
        Con::printLine("Server %s is a different version.", text.c_str());
        // The version text comes from the other machine, so it goes through printablePeerText
        // before it is printed.
        Con::printLine("Wanted version %s, got version %s", VersionString,
                       NetConnection::printablePeerText(version).c_str());
        outcome = Outcome::Rejected;
    }
    else if ((void)stream->read(&protocol), protocol < CurrentProtocol)
    {
        Con::printLine("Protocol for server %s does not meet minimum protocol.", text.c_str());
        outcome = Outcome::Rejected;
    }
    else if ((void)stream->read(&minProtocol), minProtocol > CurrentProtocol)
    {
        Con::printLine("You do not meet the minimum protocol for server %s.", text.c_str());
        outcome = Outcome::Rejected;
    }
    // Measured from the last try, which is the one this reply answers, because the key was checked
    // above.
    const std::uint32_t ping = entry->time.elapsed(now());
    if (outcome == Outcome::Accepted)
    {
        if (applyFilter && s.filter.maxPing && ping > s.filter.maxPing)
        {
            Con::printLine("Server %s filtered out by maximum ping.", text.c_str());
            outcome = Outcome::Filtered;
        }
        else if ((void)stream->read(&build),
                 applyFilter && (s.filter.filterFlags & CurrentVersion) && build != BuildVersion)
        {
            Con::printLine("Server %s filtered out by version number.", text.c_str());
            outcome = Outcome::Filtered;
        }
    }

    if (outcome == Outcome::Accepted)
    {
        ServerInfo* server = findOrCreateServer(address);
        server->ping = ping;
        server->version = build;
        char name[256];
        (void)stream->readString(name);
        // A name already known is kept, so the one the user stored with a favorite is not replaced
        // by what the server calls itself.
        if (!server->hasName)
        {
            server->name = name;
            server->hasName = true;
        }
        addToFinished(address);
        // A copy, because entry points into the ping list and becomes invalid in removeEntry
        // below. The cleared time and fresh tries make the first info query due at once.
        PingEntry query = *entry;
        query.key = 0;
        query.time.clear();
        query.tryCount = kPingRetryCount;
        removeEntry(s.pingList, address);
        s.queryList.push_back(query);
        ++s.queriedCount;
    }
    else
    {
        addToFinished(address);
        removeEntry(s.pingList, address);
        if (outcome == Outcome::Rejected)
            markTimedOut(address);
        else
            removeServer(address);
    }
    // While the master's list is still expected the totals are not final, so progress is held
    // back, as in pingAndQueryStep.
    const bool waitingForMaster = s.filter.type == QueryFilter::Normal && s.queryActive &&
                                  !s.gotFirstListPacket && s.masterRequestActive;
    if (!waitingForMaster)
        reportPingProgress();
}

void handleInfoReply(const NetAddress& address, std::uint32_t key, BitStream* stream)
{
    BrowserState& s = state();
    const PingEntry* entry = findEntry(s.queryList, address);
    // Only the answer to the request last sent counts, as for pings: a stale
    // or forged reply leaves the query to its retries.
    if (!entry || key != makeKey(entry->session, entry->key))
        return;
    // Done before the contents are read, so the query counts as answered even if the filter then
    // drops the server. entry is invalid from here on.
    removeEntry(s.queryList, address);
    reportQueryProgress();
    ServerInfo* server = findServer(address);
    if (!server)
        return;

    // Must be read now, because the status byte from the reply overwrites the flag further down.
    const bool updating = (server->status & ServerInfo::StatusUpdating) != 0;
    const bool applyFilter = !updating && s.filter.type == QueryFilter::Normal;
    const std::string text = addressText(address);
    // Prints "Server <address> filtered out by <reason>" and drops the server.
    auto filteredOut = [&](const std::string& reason)
    {
        Con::printLine("Server %s filtered out by %s", text.c_str(), reason.c_str());
        // This erases the entry that server points to. Callers therefore return straight away, and
        // the reason, which quotes the entry's texts, is a string of its own built before the
        // call.
        removeServer(address);
    };

    char buffer[256];
    (void)stream->readString(buffer);
    if (!server->hasGameType || strcasecmp(server->gameType.c_str(), buffer) != 0)
    {
        server->gameType = buffer;
        server->hasGameType = true;
    }
    // A filter without a game type (the start-up state) filters none.
    if (applyFilter && !s.filter.gameType.empty() && strcasecmp(s.filter.gameType.c_str(), "any") != 0 &&
        strcasecmp(s.filter.gameType.c_str(), server->gameType.c_str()) != 0)
        return filteredOut("rules set. (" + s.filter.gameType + ":" + server->gameType + ")");

    (void)stream->readString(buffer);
    // Unlike the game type above, this comparison minds case, so a change in capitals alone is
    // stored.
    if (!server->hasMissionType || server->missionType != buffer)
    {
        server->missionType = buffer;
        server->hasMissionType = true;
    }
    if (applyFilter && !s.filter.missionType.empty() &&
        strcasecmp(s.filter.missionType.c_str(), "any") != 0 &&
        strcasecmp(s.filter.missionType.c_str(), server->missionType.c_str()) != 0)
        return filteredOut("mission type. (" + s.filter.missionType + ":" + server->missionType + ")");

    (void)stream->readString(buffer);
    // Cuts the name at the first ".mis", so "desert.mis" is listed as "desert".
    if (char* dot = std::strstr(buffer, ".mis"))
        *dot = '\0';
    if (!server->hasMissionName || server->missionName != buffer)
    {
        server->missionName = buffer;
        server->hasMissionName = true;
    }

    std::uint8_t status = 0;
    (void)stream->read(&status);
    // Replaces all flags, which also ends the querying and updating marks. StatusResponded is
    // added only after the flag filters below.
    server->status = status;
    if (applyFilter)
    {
        if ((s.filter.filterFlags & Dedicated) && !(status & ServerInfo::StatusDedicated))
            return filteredOut("dedicated flag.");
        if ((s.filter.filterFlags & NotPassworded) && (status & ServerInfo::StatusPassworded))
            return filteredOut("no-password flag.");
        if ((s.filter.filterFlags & NotXenon) && (status & ServerInfo::StatusXenon))
            return filteredOut("no-xenon flag.");
    }
    // From here on the server counts as answered, and cancel will not mark it as timed out.
    server->status |= ServerInfo::StatusResponded;

    (void)stream->read(&server->numPlayers);
    if (applyFilter && (server->numPlayers < s.filter.minPlayers || server->numPlayers > s.filter.maxPlayers))
        return filteredOut("player count.");
    (void)stream->read(&server->maxPlayers);
    (void)stream->read(&server->numBots);
    if (applyFilter && server->numBots > s.filter.maxBots)
        return filteredOut("maximum bot count.");
    std::uint16_t cpu = 0;
    (void)stream->read(&cpu);
    server->cpuSpeed = cpu;
    if (applyFilter && server->cpuSpeed < s.filter.minCPU)
        return filteredOut("minimum CPU speed.");

    (void)stream->readString(buffer);
    // Outside a refresh, a text already known is kept; querySingleServer is the way to have it
    // replaced. The status text below follows the same rule.
    if (!server->hasInfoString || (updating && server->infoString != buffer))
    {
        server->infoString = buffer;
        server->hasInfoString = true;
    }
    const std::string statusText = readLongString(stream);
    if (!server->hasStatusString || (updating && server->statusString != statusText))
    {
        server->statusString = statusText;
        server->hasStatusString = true;
    }
}
} // namespace

// ---- Entry points -----------------------------------------------------------------

void writeShortString(BitStream* stream, const char* text)
{
    // A longer text is sent as its first 255 bytes, never as its length
    // modulo 256.
    const std::size_t length = text ? std::min<std::size_t>(std::strlen(text), 255) : 0;
    // A text of 300 bytes goes out as the length 255 and its first 255 bytes. A null or empty text
    // is just the length byte 0, which readShortString reads back as an empty text.
    stream->write(static_cast<std::uint8_t>(length));
    if (length)
        stream->write(static_cast<std::uint32_t>(length), text);
}

// Takes the stream just after the type byte, which the caller has already read. Requests are
// answered as a game server and responses go to the browser; both can be active in one process. A
// short header or unknown type is dropped.
void handleInfoPacket(const NetAddress& address, std::uint8_t type, BitStream* stream)
{
    std::uint8_t flags = 0;
    std::uint32_t key = 0;
    if (!stream->read(&flags) || !stream->read(&key))
        return;
    switch (type)
    {
    case MasterServerGameTypesResponse:
        // Only the master being asked may change the type lists.
        if (state().queryActive && (Net::compareAddresses(address, state().masterPing.address) ||
                                    Net::compareAddresses(address, state().serverMasterAddress)))
            handleTypeLists(stream);
        break;
    case MasterServerListResponse:
        if (state().queryActive)
            handleListReply(address, key, stream);
        break;
    case GameMasterInfoRequest:
        handleMasterInfoRequest(address, flags, key);
        break;
    case GamePingRequest:
        handleGamePingRequest(address, flags, key);
        break;
    // Needs no check of queryActive, because cancel empties the ping and query lists and a reply
    // without an entry is ignored.
    case GamePingResponse:
        handlePingReply(address, key, stream);
        break;
    case GameInfoRequest:
        handleGameInfoRequest(address, flags, key);
        break;
    case GameInfoResponse:
        handleInfoReply(address, key, stream);
        break;
    default:
        break;
    }
}

std::vector<MasterServer> getMasterServerList()
{
    std::vector<MasterServer> masters;
    // Reads slots 0 to 9. An empty slot is skipped rather than ending the list, so gaps in the
    // numbering do no harm.
    for (int n = 0; n < 10; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "pref::Master%d", n);
        const char* value = Con::getVariableText(name);
        if (!*value)
            continue;
        char* end = nullptr;
        const long parsed = std::strtol(value, &end, 10);
        // The number before the first colon is the region, so "2:IP:host:port" gives region 2 and
        // the address "IP:host:port". A value without a leading number gets region 1, and an
        // explicit 0 is refused below as a bad entry.
        const std::uint32_t region = end == value ? 1u : static_cast<std::uint32_t>(parsed);
        const char* colon = std::strchr(value, ':');
        MasterServer master;
        if (region == 0 || !colon || !Net::stringToAddress(colon + 1, &master.address))
        {
            Con::errorLine("Bad master server address: %s", value);
            continue;
        }
        master.region = region;
        masters.push_back(master);
    }
    if (masters.empty())
        Con::errorLine("No master servers found");
    return masters;
}

void clearServerList()
{
    BrowserState& s = state();
    s.servers.clear();
    // Steps already posted find another session and stop, and late replies find no entry in the
    // emptied lists.
    ++s.session;
    s.finishedList.clear();
    s.pingList.clear();
    s.queryList.clear();
    s.pingedCount = 0;
    s.queriedCount = 0;
}

namespace
{
void loadFavorites()
{
    const std::int32_t count = variableInt("pref::Client::ServerFavoriteCount");
    // A negative count is written back as 0, so the stored preference is put right and not just
    // ignored.
    if (count < 0)
    {
        Con::setVariableInt("pref::Client::ServerFavoriteCount", 0);
        return;
    }
    for (std::int32_t n = 0; n < count; ++n)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "pref::Client::ServerFavorite%d", n);
        const std::string value = Con::getVariableText(name);
        const std::size_t tab = value.find('\t');
        // The name and the address are separated by a tab. An entry without a tab or with an empty
        // name is skipped, and the ones after it are still loaded.
        if (tab == std::string::npos || tab == 0)
            continue;
        const std::string addressPart = value.substr(tab + 1, 255);
        NetAddress address;
        if (!Net::stringToAddress(addressPart.c_str(), &address))
            continue;
        ServerInfo* server = findOrCreateServer(address);
        server->name = value.substr(0, std::min(tab, kMaxNameLength));
        // Marks the name as settled, so handlePingReply keeps it. The entry exists before any
        // answer, so a favorite that is offline still shows in the list as timed out.
        server->hasName = true;
        server->isFavorite = true;
        pushPing(address);
    }
}

void setNumericFilter(std::uint8_t minPlayers, std::uint8_t maxPlayers, std::uint8_t maxBots,
                      std::uint32_t regionMask, std::uint32_t maxPing, std::uint16_t minCPU,
                      std::uint8_t filterFlags)
{
    QueryFilter& filter = state().filter;
    filter.minPlayers = minPlayers;
    filter.maxPlayers = maxPlayers;
    filter.maxBots = maxBots;
    filter.regionMask = regionMask;
    filter.maxPing = maxPing;
    filter.minCPU = minCPU;
    filter.filterFlags = filterFlags;
}
} // namespace

void queryLanServers(std::uint32_t port, std::uint8_t, const char*, const char*, std::uint8_t minPlayers,
                     std::uint8_t maxPlayers, std::uint8_t maxBots, std::uint32_t regionMask,
                     std::uint32_t maxPing, std::uint16_t minCPU, std::uint8_t filterFlags, bool clear)
{
    // Clearing has to come before loadFavorites, which adds servers and pings that it would wipe
    // out, and which stamps the pings with the current session.
    if (clear)
        clearServerList();
    BrowserState& s = state();
    s.queryActive = true;
    loadFavorites();
    // The flags and the two type arguments have no names because they are not used: a LAN query
    // asks for any type and leaves replies unfiltered.
    s.filter.type = QueryFilter::OfflineFiltered;
    s.filter.gameType = "Any";
    s.filter.missionType = "Any";
    s.filter.queryFlags = 0;
    setNumericFilter(minPlayers, maxPlayers, maxBots, regionMask, maxPing, minCPU, filterFlags);

    char text[64];
    std::snprintf(text, sizeof(text), "IP:BROADCAST:%u", port);
    // Gets a single try, so LAN servers are called once and have one ping timeout to answer. If
    // the address cannot be made, only the favorites are pinged.
    NetAddress broadcast;
    if (Net::stringToAddress(text, &broadcast))
        pushPing(broadcast, 1, true);
    callStatus("start", "Querying LAN servers", "0");
    pingAndQueryStep(s.session);
}

void queryMasterServer(std::uint8_t flags, const char* gameType, const char* missionType,
                       std::uint8_t minPlayers, std::uint8_t maxPlayers, std::uint8_t maxBots,
                       std::uint32_t regionMask, std::uint32_t maxPing, std::uint16_t minCPU,
                       std::uint8_t filterFlags, bool clear)
{
    if (clear)
        clearServerList();
    BrowserState& s = state();
    // Must be cleared before masterRequestStep runs, because that step returns at once while the
    // flag of an earlier query is still set.
    s.gotFirstListPacket = false;
    s.queryActive = true;
    callStatus("start", "Querying master server", "0");
    s.filter.type = QueryFilter::Normal;
    // A null pointer becomes an empty text, which handleInfoReply takes as no filter, just like
    // "any".
    s.filter.gameType = gameType ? gameType : "";
    s.filter.missionType = missionType ? missionType : "";
    s.filter.queryFlags = flags;
    setNumericFilter(minPlayers, maxPlayers, maxBots, regionMask, maxPing, minCPU, filterFlags);
    // Nothing else here fills this list, so the request sent below carries a buddy count of 0.
    s.filter.buddyList.clear();

    s.masterList = getMasterServerList();
    s.masterPing.time.clear();
    s.masterPing.tryCount = kMasterRetryCount;
    if (!pickMasterServer())
    {
        Con::errorLine("No master servers found!");
        return;
    }
    s.masterRequestActive = true;
    masterRequestStep(s.session);
}

void querySingleServer(const NetAddress& address)
{
    BrowserState& s = state();
    s.queryActive = true;
    // Assigned rather than added, so old flags such as StatusResponded are gone. The updating mark
    // makes both reply handlers skip the filter and lets new info and status texts replace the
    // stored ones.
    if (ServerInfo* server = findServer(address))
        server->status = ServerInfo::StatusUpdating;
    auto& finished = s.finishedList;
    // The server is normally on this list from its earlier ping, and pushPing would refuse it
    // without this removal.
    finished.erase(std::remove_if(finished.begin(), finished.end(),
                                  [&](const NetAddress& a) { return Net::compareAddresses(a, address); }),
                   finished.end());
    callStatus("start", "Refreshing server...", "0");
    // Progress then covers this one server instead of being added to the totals of the last sweep.
    s.pingedCount = 0;
    s.queriedCount = 0;
    pushPing(address);
    pingAndQueryStep(s.session);
}

void cancel()
{
    BrowserState& s = state();
    if (s.queryActive)
        Con::printLine("Server query canceled.");
    s.packetStatus.clear();
    // Has to run before the lists are emptied, since they are the record of who still owes an
    // answer. Servers that already responded keep their status.
    for (const std::vector<PingEntry>* list : {&s.pingList, &s.queryList})
        for (const PingEntry& entry : *list)
            if (ServerInfo* server = findServer(entry.address))
                if (!(server->status & ServerInfo::StatusResponded))
                    server->status = ServerInfo::StatusTimedOut;
    s.pingList.clear();
    s.queryList.clear();
    // The session stays the same; clearing this flag is what stops the master and list packet
    // steps still in the queue.
    s.queryActive = false;
    s.masterRequestActive = false;
}

// Stops in two stages. While pings are out it ends only those and lets the accepted servers still
// be queried; called again with no pings left, it cancels the whole query.
void stopPinging()
{
    BrowserState& s = state();
    if (!s.queryActive)
        return;
    s.packetStatus.clear();
    if (s.pingList.empty())
    {
        cancel();
        return;
    }
    // Without this, a list packet arriving later could queue the same servers for pinging again.
    for (const PingEntry& entry : s.pingList)
        addToFinished(entry.address);
    s.pingList.clear();
}

void startHeartbeat()
{
    // The raised number ends a chain that is already running, so calling this twice does not
    // double the heartbeats. The first one is sent right away.
    sendHeartbeat(++state().heartbeatSequence);
}

void stopHeartbeat()
{
    // Nothing is sent or cancelled here; the event still in the queue sees the new number and
    // ends.
    ++state().heartbeatSequence;
}

// This is the live list, not a copy. Replies and new queries change it, so references into it
// should not be held while the browser is running.
const std::vector<ServerInfo>& getServerList()
{
    return state().servers;
}

bool exportServerInfo(std::uint32_t index)
{
    const auto& servers = state().servers;
    // On a bad index the script variables keep their earlier values, so the caller has to look at
    // the result before reading them.
    if (index >= servers.size())
        return false;
    const ServerInfo& server = servers[index];
    Con::setVariableInt("ServerInfo::Status", static_cast<std::int32_t>(server.status));
    Con::setVariableText("ServerInfo::Address", addressText(server.address).c_str());
    Con::setVariableText("ServerInfo::Name", server.name.c_str());
    Con::setVariableText("ServerInfo::GameType", server.gameType.c_str());
    Con::setVariableText("ServerInfo::MissionName", server.missionName.c_str());
    Con::setVariableText("ServerInfo::MissionType", server.missionType.c_str());
    Con::setVariableText("ServerInfo::State", server.statusString.c_str());
    Con::setVariableText("ServerInfo::Info", server.infoString.c_str());
    Con::setVariableInt("ServerInfo::PlayerCount", server.numPlayers);
    Con::setVariableInt("ServerInfo::MaxPlayers", server.maxPlayers);
    Con::setVariableInt("ServerInfo::BotCount", server.numBots);
    Con::setVariableInt("ServerInfo::Version", static_cast<std::int32_t>(server.version));
    Con::setVariableInt("ServerInfo::Ping", static_cast<std::int32_t>(server.ping));
    Con::setVariableInt("ServerInfo::CPUSpeed", static_cast<std::int32_t>(server.cpuSpeed));
    Con::setVariableBool("ServerInfo::Favorite", server.isFavorite);
    Con::setVariableBool("ServerInfo::Dedicated", (server.status & ServerInfo::StatusDedicated) != 0);
    Con::setVariableBool("ServerInfo::Password", (server.status & ServerInfo::StatusPassworded) != 0);
    return true;
}

void reset()
{
    BrowserState& s = state();
    // The two counters live on past the reset. Starting again from 0 would let an old event posted
    // for session 0 pass its check and act on the fresh state; after session 5 the next one is 6,
    // and an event for 5 stops.
    const std::uint32_t session = s.session + 1;
    const std::uint32_t heartbeat = s.heartbeatSequence + 1;
    // Assigns in place, which also empties the reply budgets and the log limit.
    s = BrowserState();
    s.session = session;
    s.heartbeatSequence = heartbeat;
}
} // namespace ServerQuery
