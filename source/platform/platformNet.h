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
