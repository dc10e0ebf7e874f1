// The process's one network interface: it takes every datagram of the game
// socket, hands connection packets to the established connection of the
// sender, runs the four-way handshake (challenge request, challenge
// response, connect request, accept or reject) that turns a pending client
// connection into an established one and creates the server side, and on a
// fixed period resends unanswered handshake packets, pings quiet connections
// and drops dead ones.
//
// Contract: every handshake field is range-checked; a datagram that is
// malformed, foreign, in the wrong state or carries a wrong key is ignored
// without a reply. No peer can make the server answer with more bytes than
// it sent, more often than a budget per host allows, or keep more than the
// connections allowed per host and in all (checked before anything is
// made); handshake sequences and connect keys come from the system's random
// source, so no one off the path can forge a reply or a disconnect. The
// interface never keeps a connection it did not see through the handshake.
// Main thread only.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "core/util/netAddress.h"
#include "core/util/rawData.h"
#include "core/util/tVector.h"

class BitStream;
class NetConnection;

/// Replies allowed to each host (an address without its port) per window
/// of virtual time, over a bounded table of hosts: a flood from one host
/// or from many costs at most the budget.
class HostReplyBudget
{
public:
    HostReplyBudget(std::uint32_t repliesPerWindow, std::uint32_t windowMs, std::uint32_t maxHosts)
        : mRepliesPerWindow(repliesPerWindow), mWindowMs(windowMs), mMaxHosts(maxHosts)
    {
    }
    /// True while the host is within its budget (and counts this reply).
    bool mayReply(const NetAddress& address, std::uint32_t now);
    void clear() { mHosts.clear(); }

private:
    struct Host
    {
        NetAddress address;
        std::uint32_t windowStart = 0;
        std::uint32_t count = 0;
    };
    std::uint32_t mRepliesPerWindow;
    std::uint32_t mWindowMs;
    std::uint32_t mMaxHosts;
    std::vector<Host> mHosts;
};

/// A few log lines per window of virtual time at most (one unless told
/// otherwise), for lines a peer's datagrams cause: the lines held back are
/// counted and told with the next one.
class LogLineLimiter
{
public:
    explicit LogLineLimiter(std::uint32_t windowMs, std::uint32_t linesPerWindow = 1)
        : mWindowMs(windowMs), mLinesPerWindow(linesPerWindow)
    {
    }
    /// True when a line may be printed now; *heldBack is then the number
    /// of lines suppressed since the last one.
    bool mayPrint(std::uint32_t now, std::uint32_t* heldBack);
    /// Prints the line when it may, followed by "(and N more not shown)"
    /// when lines were held back since the last one.
    void printLine(std::uint32_t now, const char* format, ...) __attribute__((format(printf, 3, 4)));
    /// The same at error level.
    void errorLine(std::uint32_t now, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    void print(bool error, std::uint32_t now, const char* format, std::va_list args)
        __attribute__((format(printf, 4, 0)));

    std::uint32_t mWindowMs;
    std::uint32_t mLinesPerWindow;
    bool mPrinted = false;
    std::uint32_t mWindowStart = 0;
    std::uint32_t mLinesInWindow = 0;
    std::uint32_t mHeldBack = 0;
};

/// True when two addresses belong to one host (same type and IP).
bool isSameHost(const NetAddress& a, const NetAddress& b);

class NetInterface
{
public:
    /// The largest datagram taken in (the largest UDP payload): what one
    /// packet, and so one ghost update or event, can hold at most.
    static constexpr std::uint32_t MaxDatagramSize = 65536;

    /// First byte of a handshake datagram (connection packets have the low bit set).
    enum PacketType : std::uint8_t
    {
        MaxInfoPacketType = 22,
        ConnectChallengeRequest = 26,
        ConnectChallengeResponse = 30,
        ConnectRequest = 32,
        ConnectReject = 34,
        ConnectAccept = 36,
        Disconnect = 38,
    };

    /// The period of the time-out pass, the handshake resend delay, the
    /// sends per handshake stage and the quiet time before a ping.
    static constexpr std::uint32_t TimeoutCheckInterval = 1500;
    static constexpr std::uint32_t ConnectRetryTime = 2500;
    static constexpr std::uint32_t ConnectRetryCount = 4;
    static constexpr std::uint32_t PingTimeout = 4500;
    static constexpr std::uint32_t ConnectKeyDataWords = 12;
    /// Random low bits of a client's handshake sequence; the calendar clock
    /// fills the rest, so that sequences grow from run to run.
    static constexpr std::uint32_t HandshakeSequenceRandomBits = 8;
    /// Challenge answers per host per window, and the hosts remembered: a
    /// spoofed flood of requests turns only that many answers on a victim.
    static constexpr std::uint32_t ChallengeRepliesPerWindow = 32;
    static constexpr std::uint32_t ChallengeReplyWindow = 1000;
    static constexpr std::uint32_t ChallengeReplyHosts = 1024;

    /// Connections a server keeps from one host (the address without its
    /// port) and in all, as the preferences "$pref::Net::MaxConnectionsPerAddress"
    /// and "$pref::Net::MaxConnections" set them.
    static std::int32_t smMaxConnectionsPerAddress;
    static std::int32_t smMaxConnections;

    /// Becomes the process's interface and listens to the socket layer's
    /// datagram signal until destroyed.
    NetInterface();
    virtual ~NetInterface();
    NetInterface(const NetInterface&) = delete;
    NetInterface& operator=(const NetInterface&) = delete;

    /// The process's interface, or null.
    static NetInterface* get() { return smInstance; }

    /// Every datagram of the game socket; the bytes live for the call only.
    virtual void processPacket(const NetAddress& address, const RawData& data);
    /// Query packets (types 0 to 22); the stream is positioned after the type byte.
    virtual void handleInfoPacket(const NetAddress&, std::uint8_t, BitStream*) {}

    // ---- Client side --------------------------------------------------

    /// Starts the handshake of a connection whose address is set.
    void addPendingConnection(NetConnection* connection);
    void removePendingConnection(NetConnection* connection);
    /// The pending connection of that address and handshake sequence, or null.
    NetConnection* findPendingConnection(const NetAddress& address, std::uint32_t sequence) const;
    std::uint32_t getPendingConnectionCount() const { return mPendingConnections.size(); }

    void sendConnectChallengeRequest(NetConnection* connection);
    void sendConnectRequest(NetConnection* connection);

    // ---- Server side --------------------------------------------------

    void sendConnectAccept(NetConnection* connection);
    void sendConnectReject(NetConnection* connection, const char* reason);
    void setAllowsConnections(bool allow) { mAllowConnections = allow; }
    bool doesAllowConnections() const { return mAllowConnections; }

    // ---- Either side --------------------------------------------------

    /// Needs no interface: connections removed at shutdown, after the
    /// interface, still tell their peers.
    static void sendDisconnectPacket(NetConnection* connection, const char* reason);

    /// The periodic pass: handshake resends and time-outs, keep-alive pings.
    void checkTimeouts();
    /// Flush the dirty objects, then offer a packet to every live
    /// established connection to (respectively from) a server.
    void sendClientPackets();
    void sendServerPackets();

    /// Made once per run from the system's random source (recorded into a
    /// journal being recorded), or read from the journal while one plays.
    void initConnectKeyData();
    /// A handshake sequence no peer can guess: 32 random bits.
    static std::uint32_t makeHandshakeSequence();
    /// One MD5 compression of the address, the sequence and the key data.
    void computeConnectKey(const NetAddress& address, std::uint32_t sequence, std::uint32_t key[4]);

protected:
    void handleConnectChallengeRequest(const NetAddress& address, BitStream* stream);
    void handleConnectChallengeResponse(const NetAddress& address, BitStream* stream);
    void handleConnectRequest(const NetAddress& address, BitStream* stream);
    void handleConnectAccept(const NetAddress& address, BitStream* stream);
    void handleConnectReject(const NetAddress& address, BitStream* stream);
    void handleDisconnect(const NetAddress& address, BitStream* stream);

private:
    static NetInterface* smInstance;

    /// False when the server keeps as many connections as it allows (of
    /// the host or in all); a line says so.
    bool admitsConnectionFrom(const NetAddress& address);

    Vector<NetConnection*> mPendingConnections;
    std::uint32_t mLastTimeoutCheckTime = 0;
    HostReplyBudget mChallengeBudget{ChallengeRepliesPerWindow, ChallengeReplyWindow, ChallengeReplyHosts};
    LogLineLimiter mChallengeLog{1000};
    LogLineLimiter mChallengeResponseLog{1000};
    LogLineLimiter mConnectLog{1000};
    LogLineLimiter mRefusalLog{1000};
    std::uint32_t mConnectKeyData[ConnectKeyDataWords] = {};
    bool mConnectKeyDataMade = false;
    bool mAllowConnections = true;
};

/// The interface the program makes: query packets go to the server query
/// (defined with it, in app/net/serverQueryFunctions.cpp).
class DemoNetInterface : public NetInterface
{
public:
    void handleInfoPacket(const NetAddress& address, std::uint8_t type, BitStream* stream) override;
};
