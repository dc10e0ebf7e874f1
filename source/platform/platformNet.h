// The socket layer's events as the rest of the engine sees them: four
// journaled signals, so a recorded run replays its network traffic without a
// network. Listeners receive bytes that live only for the call; one that
// keeps them copies them. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/journal/journaledSignal.h"
#include "core/util/netAddress.h"
#include "core/util/rawData.h"

/// The state a connection-notify event reports; the numbers are journaled.
enum class ConnectionEvent : std::uint32_t
{
    EvResolved = 0, ///< name found, connection under way
    EvResolveFailed = 1,
    EvConnected = 2,
    EvConnectFailed = 3,
    EvDisconnected = 4,
};

using NetSocket = std::int32_t;
using PacketReceiveEvent = JournaledSignal<void(const NetAddress&, const RawData&)>;
using ConnectionReceiveEvent = JournaledSignal<void(NetSocket, const RawData&)>;
using ConnectionAcceptedEvent = JournaledSignal<void(NetSocket, NetSocket, const NetAddress&)>;
using ConnectionNotifyEvent = JournaledSignal<void(NetSocket, ConnectionEvent)>;

namespace Net
{
/// One UDP datagram: sender, bytes.
extern PacketReceiveEvent packetReceived;
/// Bytes received on a TCP connection: socket, bytes.
extern ConnectionReceiveEvent connectionReceived;
/// A listening socket accepted a connection: listening socket, new socket, peer.
extern ConnectionAcceptedEvent connectionAccepted;
/// Lookup, connect and disconnect outcomes: socket, state.
extern ConnectionNotifyEvent connectionNotify;
} // namespace Net

// ---- Sockets and addresses ------------------------------------------------
//
// One shared UDP socket for game packets, and TCP sockets that Net::process
// polls once per frame with zero waiting. Every socket is non-blocking;
// everything that arrives comes out through the four signals above. Results
// hide the system's error numbers. Main thread only.

/// The result of a socket operation; the numbers are fixed.
enum class NetError : std::int32_t
{
    Ok = 0,            ///< the call succeeded, or the system reported no error
    WouldBlock = 3,    ///< the call would block
    InvalidSocket = 4, ///< the handle was -1 (close only)
    Failed = 5,        ///< any other system error
};

/// The state of a socket Net::process polls.
enum class PolledSocketState : std::int32_t
{
    InvalidState = 0,
    Connected = 1,
    Connecting = 2,
    Listening = 3,
    AwaitingLookup = 4,
};

constexpr NetSocket InvalidNetSocket = -1;

namespace Net
{
/// The port of addresses given without one.
constexpr std::uint16_t DefaultPort = 28000;

/// Starts the socket layer (counted) and hooks Net::process into the frame,
/// before the time manager. Always true.
bool init();
/// Unhooks, closes every polled socket and the UDP socket; the last matching
/// call stops the socket layer.
void shutdown();

/// (Re)opens the shared UDP socket, bound through bindToPort when bind is
/// set. True when it is open.
bool openPort(std::int32_t port, bool bind = true);
void closePort();
/// True while the UDP socket is open or any socket is polled: something
/// outside may still send to the program.
bool hasOpenSockets();
/// One datagram from the shared UDP socket; sends nothing while a journal plays.
NetError sendTo(const NetAddress& address, const std::uint8_t* data, std::int32_t size);
/// The address scripts configure for server ports ("$pref::Net::BindAddress",
/// null or empty when unset); their side installs the query when it loads.
using BindAddressQuery = const char* (*)();
void setBindAddressQuery(BindAddressQuery query);
/// Binds to the configured address, or to the loopback address when that is
/// unset (or nothing configures it). A port outside 0..65535 fails with an error line; a stream socket
/// may take a port its closed connections still wait on.
NetError bindToPort(NetSocket socket, std::int32_t port);

/// A polled listening socket, or -1 (a port outside 1..65535 is refused with
/// an error line). The result is journaled.
NetSocket openListenPort(std::int32_t port);
/// True for a port a listener can take (1..65535); otherwise an error line
/// naming owner.
bool checkListenPort(std::int32_t port, const char* owner);
/// A polled outgoing connection to "[ip:]host[:port]", or -1; host names are
/// looked up on the GLOBAL thread pool. The outcome arrives through
/// connectionNotify. The result is journaled.
NetSocket openConnectTo(const char* addressText);
/// Forgets the polled socket (and its pending lookup) and closes it; bytes a
/// connected socket still had to send go first (for at most 30 seconds of
/// Net::process).
void closeConnectTo(NetSocket socket);
/// Sends on a connected socket; the result is journaled. A polled socket
/// (looking up, connecting or connected) keeps what the system does not take at once
/// and sends it, in order, as Net::process finds room: the result is a
/// failure only when the connection failed or more than 64 MB would wait.
NetError sendtoSocket(NetSocket socket, const std::uint8_t* data, std::int32_t size);
NetError send(NetSocket socket, const std::uint8_t* data, std::int32_t size);
NetError recv(NetSocket socket, std::uint8_t* buffer, std::int32_t size, std::int32_t* bytesRead);
NetSocket openSocket();
NetError closeSocket(NetSocket socket);
NetError listen(NetSocket socket, std::int32_t backlog = 4);
NetSocket accept(NetSocket socket, NetAddress* remoteAddress);
NetError setBlocking(NetSocket socket, bool blocking);
/// The last socket error of the calling thread as a NetError.
NetError getLastError();

/// Parses "[ip:]host[:port]". False for "ipx:" texts, texts over 255
/// characters, bad ports and unknown names. Names other than "broadcast"
/// and numeric addresses are looked up synchronously.
bool stringToAddress(const char* addressText, NetAddress* address);
/// The same with the name lookup supplied by the caller (false: unknown name).
using HostResolver = bool (*)(const char* host, std::uint8_t ip[4]);
bool stringToAddress(const char* addressText, NetAddress* address, HostResolver resolver);
/// "IP:1.2.3.4:80", "IP:Broadcast:28000", or "" for a non-IP address.
void addressToString(const NetAddress& address, char buffer[256]);
bool compareAddresses(const NetAddress& a, const NetAddress& b);

/// One frame's polling: drains UDP, services each polled TCP socket once.
void process();

/// The name of a socket error number in messages ("WSAEADDRINUSE", ... or "Unknown").
const char* errorName(std::int32_t systemError);
/// True when the socket is in the polled list; its state goes to state.
bool findPolledSocket(NetSocket socket, PolledSocketState* state);
} // namespace Net
