// Datagram dispatch, the connection handshake and the periodic time-out
// pass of the process's network interface.
//
// Handshake datagrams: a type byte, then fields written through the
// stream's byte writer (u32 little-endian) and its string writer:
//   26 challenge request   sequence
//   30 challenge response  sequence, key[4]
//   32 connect request     sequence, key[4], class name, packConnectRequest data
//   34 connect reject      sequence, reason
//   36 connect accept      sequence, packConnectAccept data
//   38 disconnect          sequence, reason
#include "sim/netInterface.h"

#include "sim/netObject.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "core/stream/bitStream.h"
#include "core/util/journal/journal.h"
#include "core/util/md5.h"
#include "core/util/wrapOrder.h"
#include "math/mRandom.h"
#include "platform/platformNet.h"
#include "platform/platformRandom.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"

// Sorts each datagram received by its first byte: an odd one goes to the connection known at that
// address, an even one to the info handler or a handshake step. A client connection waits in the
// pending list from challenge request to accept, while checkTimeouts repeats whichever request is
// unanswered. The server creates nothing for a challenge; it recomputes the key when the connect
// request arrives and only then makes a connection. The handshake sequence ties the steps together
// and later tells which connection a disconnect means. Outgoing handshake packets share one
// stream, so each must be sent before the next is begun.
NetInterface* NetInterface::smInstance = nullptr;
// Compared with >= before the newcomer is in the connection list: at 16 the sixteenth connection
// from a host is admitted and the seventeenth refused.
std::int32_t NetInterface::smMaxConnectionsPerAddress = 16;
// Counts incoming connections from all hosts together; connections this process makes to a server
// do not use it up.
std::int32_t NetInterface::smMaxConnections = 64;

namespace
{
// Datagrams beyond the largest UDP payload are not ours.
constexpr std::uint32_t kMaxDatagramSize = NetInterface::MaxDatagramSize;

/// A handshake packet of the given type in the shared packet stream.
BitStream* beginHandshakePacket(NetInterface::PacketType type, std::uint32_t sequence)
{
    // The stream is shared and stays with BitStream, so callers must not free it or begin a second
    // packet before sending this one. The type and sequence come first because the receiving side
    // reads them before it looks at anything else.
    BitStream* stream = BitStream::getPacketStream();
    stream->write(static_cast<std::uint8_t>(type));
    stream->write(sequence);
    return stream;
}

// Sends whatever the shared packet stream holds, which is why callers need not pass the stream
// that beginHandshakePacket returned.
void sendHandshakePacket(const NetAddress& address)
{
    // Send failures show as silence, which the resends and time-outs handle.
    (void)BitStream::sendPacketStream(address);
}
// Returns a string of its own rather than the local buffer, so a caller may use c_str() on the
// result within the same logging call.
std::string hostText(const NetAddress& address)
{
    char text[256];
    Net::addressToString(address, text);
    return text;
}
} // namespace

// Leaves the port out on purpose: several clients on one machine count as one host for the reply
// budget and the connection limit. Pending connections are matched with Net::compareAddresses
// instead.
bool isSameHost(const NetAddress& a, const NetAddress& b)
{
    return a.type == b.type && std::memcmp(a.ip, b.ip, sizeof(a.ip)) == 0;
}

// Gives each host a fixed window that starts with its first request. With mRepliesPerWindow at 3,
// requests one to three pass and the fourth is refused until mWindowMs has gone by since the
// window began. Refused requests raise the count but do not move the window, so a host that keeps
// asking is still answered again later.
bool HostReplyBudget::mayReply(const NetAddress& address, std::uint32_t now)
{
    for (Host& host : mHosts)
    {
        if (!isSameHost(host.address, address))
            continue;
        // Unsigned subtraction keeps the age right when the millisecond clock wraps: a start of
        // 0xFFFFFFF6 and a now of 5 give 15.
        if (now - host.windowStart >= mWindowMs)
        {
            host.windowStart = now;
            host.count = 0;
        }
        return ++host.count <= mRepliesPerWindow;
    }
    // Expired entries are swept out only when the table is full, so the usual call pays for the
    // search alone.
    if (mHosts.size() >= mMaxHosts)
        mHosts.erase(std::remove_if(mHosts.begin(), mHosts.end(),
                                    [&](const Host& host) { return now - host.windowStart >= mWindowMs; }),
                     mHosts.end());
    // With every slot held by a running window, a new host gets no reply. Evicting a running entry
    // instead would hand that host a fresh budget early.
    if (mHosts.size() >= mMaxHosts)
        return false;
    // The entry starts at 1 because this reply already counts against the window.
    mHosts.push_back({address, now, 1});
    return true;
}

// Decides whether a line may go out and counts those that may not. With mLinesPerWindow at 2, five
// calls in one window print two lines and hold back three; the first line of the next window then
// reports 3 through heldBack. That output is written only when the result is true.
bool LogLineLimiter::mayPrint(std::uint32_t now, std::uint32_t* heldBack)
{
    // Until something has been printed there is no real window start to measure from, so mPrinted
    // lets the first line through whatever the clock reads.
    if (!mPrinted || now - mWindowStart >= mWindowMs)
    {
        mWindowStart = now;
        mLinesInWindow = 0;
    }
    if (mLinesInWindow >= mLinesPerWindow)
    {
        ++mHeldBack;
        return false;
    }
    ++mLinesInWindow;
    *heldBack = mHeldBack;
    // Cleared once reported, so that each held back line is counted in one printed line only.
    mHeldBack = 0;
    mPrinted = true;
    return true;
}

// Asks mayPrint before formatting, so a held back line costs no formatting. The va_list is used up
// here; the caller that started it must also end it.
void LogLineLimiter::print(bool error, std::uint32_t now, const char* format, std::va_list args)
{
    std::uint32_t heldBack = 0;
    if (!mayPrint(now, &heldBack))
        return;
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    // Room for the longest text and its suffix: 1023 characters, 32 for the note with a ten-digit
    // count, and the terminator make 1056.
    char told[1100];
    if (heldBack)
        std::snprintf(told, sizeof(told), "%s (and %u more not shown)", text, heldBack);
    else
        std::snprintf(told, sizeof(told), "%s", text);
    // The finished text is passed as an argument to "%s", never as the format, since a percent
    // sign in it would otherwise be read as a conversion.
    if (error)
        Con::errorLine("%s", told);
    else
        Con::printLine("%s", told);
}

void LogLineLimiter::printLine(std::uint32_t now, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    print(false, now, format, args);
    va_end(args);
}

void LogLineLimiter::errorLine(std::uint32_t now, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    print(true, now, format, args);
    va_end(args);
}

NetInterface::NetInterface()
{
    // The newest interface becomes the one that get() and the script function reach.
    smInstance = this;
    // As if the last pass were just due: the first call makes one.
    mLastTimeoutCheckTime = Platform::getVirtualMilliseconds() - TimeoutCheckInterval - 1;
    Net::packetReceived.subscribe(
        PacketReceiveEvent::DelegateSig::fromMethod<&NetInterface::processPacket>(this));
}

// The delegate holds a plain pointer to this object, so it has to be removed before the object
// goes; otherwise the next datagram would call into freed memory.
NetInterface::~NetInterface()
{
    Net::packetReceived.removeDelegate(
        PacketReceiveEvent::DelegateSig::fromMethod<&NetInterface::processPacket>(this));
    // A later interface may have taken over smInstance, and destroying an older one must not clear
    // it.
    if (smInstance == this)
        smInstance = nullptr;
}

// ---- Dispatch ---------------------------------------------------------------

void NetInterface::processPacket(const NetAddress& address, const RawData& data)
{
    // The size check comes first because the code below reads byte 0 and narrows the size to a
    // signed 32-bit value.
    if (!data.data || data.size == 0 || data.size > kMaxDatagramSize)
        return;
    BitStream stream(data.data, static_cast<std::int32_t>(data.size));
    // Peeked from the raw data, not read from the stream, so receivePacket still finds the stream
    // at its first bit.
    const auto first = static_cast<std::uint8_t>(data.data[0]);
    // The low bit separates the two kinds of traffic, so every handshake or info type has to be
    // even: 26 is 11010 in binary. An odd type would be taken for connection data. Such data from
    // an address without a connection is dropped and not counted.
    if (first & 1)
    {
        if (NetConnection* connection = NetConnection::lookupByAddress(address))
        {
            NetConnection::noteBytesReceived(data.size);
            connection->receivePacket(stream);
        }
        return;
    }

    std::uint8_t type = 0;
    if (!stream.read(&type))
        return;
    // Info types leave here, so a handshake type must lie above MaxInfoPacketType to reach the
    // switch.
    if (type <= MaxInfoPacketType)
    {
        handleInfoPacket(address, type, &stream);
        return;
    }
    switch (type)
    {
    case ConnectChallengeRequest:
        mChallengeLog.printLine(Platform::getVirtualMilliseconds(), "Got Connect challenge Request from %s",
                                hostText(address).c_str());
        // Answers are limited per host and time, so spoofed requests cannot
        // turn the server against a third party.
        if (mChallengeBudget.mayReply(address, Platform::getVirtualMilliseconds()))
            handleConnectChallengeRequest(address, &stream);
        break;
    case ConnectChallengeResponse:
        // Any peer can send these to any server: the line must not turn a
        // flood into a log of the same size.
        mChallengeResponseLog.printLine(Platform::getVirtualMilliseconds(),
                                        "Got Connect challenge Response from %s", hostText(address).c_str());
        handleConnectChallengeResponse(address, &stream);
        break;
    case ConnectRequest:
        handleConnectRequest(address, &stream);
        break;
    case ConnectReject:
        handleConnectReject(address, &stream);
        break;
    case ConnectAccept:
        handleConnectAccept(address, &stream);
        break;
    case Disconnect:
        handleDisconnect(address, &stream);
        break;
    default:
        break;
    }
}

// ---- Pending connections ---------------------------------------------------

void NetInterface::addPendingConnection(NetConnection* connection)
{
    Con::printLine("Adding a pending connection");
    // Adding a connection again starts its handshake over and must not list it twice, or
    // checkTimeouts would handle it twice in a pass.
    removePendingConnection(connection);
    mPendingConnections.push_back(connection);
    connection->mConnectSendCount = 0;
    // Random, so that no one who cannot see the traffic can forge a
    // disconnect or a reply; a client that starts over sends a new one,
    // which the server takes as a new connection from the same address.
    const std::uint32_t sequence = makeHandshakeSequence();
    // The sequence and state must be set before the request is sent: the packet carries
    // mHandshakeSequence, and the response is accepted only in AwaitingChallengeResponse.
    connection->setConnectSequence(sequence);
    connection->mHandshakeSequence = sequence;
    connection->mConnectState = NetConnection::AwaitingChallengeResponse;
    connection->setIsConnectionToServer();
    sendConnectChallengeRequest(connection);
}

// Does nothing when the connection is not listed. It takes the connection off the list but does
// not delete it; that is left to the caller.
void NetInterface::removePendingConnection(NetConnection* connection)
{
    for (std::uint32_t i = 0; i < mPendingConnections.size(); ++i)
    {
        if (mPendingConnections[i] == connection)
        {
            mPendingConnections.erase(i);
            return;
        }
    }
}

// Both the address and the sequence must match, so a late reply to an earlier attempt at the same
// server finds nothing. Handlers treat nullptr as a datagram to ignore.
NetConnection* NetInterface::findPendingConnection(const NetAddress& address, std::uint32_t sequence) const
{
    for (NetConnection* connection : mPendingConnections)
        if (connection->mHandshakeSequence == sequence &&
            Net::compareAddresses(connection->getNetAddress(), address))
            return connection;
    return nullptr;
}

// ---- Client side -----------------------------------------------------------

void NetInterface::sendConnectChallengeRequest(NetConnection* connection)
{
    Con::printLine("Sending Connect challenge Request");
    (void)beginHandshakePacket(ConnectChallengeRequest, connection->mHandshakeSequence);
    sendHandshakePacket(connection->getNetAddress());
    // Count and time drive the resends in checkTimeouts. A resend carries the same sequence, so a
    // response to any of the copies still matches.
    ++connection->mConnectSendCount;
    connection->mConnectLastSendTime = Platform::getVirtualMilliseconds();
}

void NetInterface::handleConnectChallengeResponse(const NetAddress& address, BitStream* stream)
{
    std::uint32_t sequence = 0;
    if (!stream->read(&sequence))
        return;
    NetConnection* connection = findPendingConnection(address, sequence);
    // The state test drops a second response, which a repeated challenge request can bring, once
    // the first has moved the connection on.
    if (!connection || connection->mConnectState != NetConnection::AwaitingChallengeResponse)
        return;
    // Read into a local array first, so a datagram cut short leaves the connection as it was,
    // still waiting and still resending.
    std::uint32_t key[4];
    for (std::uint32_t& word : key)
        if (!stream->read(&word))
            return;
    std::copy(key, key + 4, connection->mConnectKey);
    connection->mConnectState = NetConnection::AwaitingConnectResponse;
    // The connect request gets its own full set of tries, however many the challenge took.
    connection->mConnectSendCount = 0;
    Con::printLine("Sending Connect Request");
    sendConnectRequest(connection);
}

void NetInterface::sendConnectRequest(NetConnection* connection)
{
    // The order of key, class name and connection data is the order handleConnectRequest reads
    // them in. The key comes from the connection, not a parameter, so checkTimeouts can send the
    // request again without a new challenge.
    BitStream* stream = beginHandshakePacket(ConnectRequest, connection->mHandshakeSequence);
    for (const std::uint32_t word : connection->mConnectKey)
        stream->write(word);
    stream->writeString(connection->getClassName());
    connection->packConnectRequest(stream);
    sendHandshakePacket(connection->getNetAddress());
    ++connection->mConnectSendCount;
    connection->mConnectLastSendTime = Platform::getVirtualMilliseconds();
}

void NetInterface::handleConnectAccept(const NetAddress& address, BitStream* stream)
{
    std::uint32_t sequence = 0;
    if (!stream->read(&sequence))
        return;
    NetConnection* connection = findPendingConnection(address, sequence);
    if (!connection || connection->mConnectState != NetConnection::AwaitingConnectResponse)
        return;
    const char* error = "";
    // A failed unpack ends the attempt for good: the connection is told why, taken off the pending
    // list and deleted, with no further resend.
    if (!connection->unpackConnectAccept(stream, &error))
    {
        connection->onConnectAcceptFailed(error ? error : "");
        removePendingConnection(connection);
        connection->deleteObject();
        return;
    }
    // Off the list before it is established, so checkTimeouts stops resending and a second accept
    // finds no pending connection.
    removePendingConnection(connection);
    connection->setNetworkConnection();
    connection->onEstablished(true);
    connection->markEstablished();
    connection->setConnectSequence(sequence);
}

void NetInterface::handleConnectReject(const NetAddress& address, BitStream* stream)
{
    std::uint32_t sequence = 0;
    if (!stream->read(&sequence))
        return;
    NetConnection* connection = findPendingConnection(address, sequence);
    // A reject is valid in either waiting state, as the server may answer the connect request
    // while the client can also be refused earlier.
    if (!connection || (connection->mConnectState != NetConnection::AwaitingChallengeResponse &&
                        connection->mConnectState != NetConnection::AwaitingConnectResponse))
        return;
    removePendingConnection(connection);
    char reason[256];
    // An unreadable reason still counts as a rejection; the hook then gets an empty string instead
    // of an uninitialized buffer.
    if (!stream->readString(reason))
        reason[0] = '\0';
    connection->onConnectRejected(reason);
    connection->deleteObject();
}

// ---- Server side -----------------------------------------------------------

void NetInterface::handleConnectChallengeRequest(const NetAddress& address, BitStream* stream)
{
    if (!mAllowConnections)
        return;
    std::uint32_t sequence = 0;
    if (!stream->read(&sequence))
        return;
    std::uint32_t key[4];
    // Nothing about the request is stored. The key depends on the address, the sequence and this
    // process's key data, so handleConnectRequest can compute it again and compare.
    computeConnectKey(address, sequence, key);
    BitStream* out = beginHandshakePacket(ConnectChallengeResponse, sequence);
    for (const std::uint32_t word : key)
        out->write(word);
    sendHandshakePacket(address);
}

void NetInterface::handleConnectRequest(const NetAddress& address, BitStream* stream)
{
    // Checked here as well as for the challenge: a client may hold a key from before connections
    // were turned off.
    if (!mAllowConnections)
        return;
    mConnectLog.printLine(Platform::getVirtualMilliseconds(), "Got Connect Request");
    std::uint32_t sequence = 0;
    if (!stream->read(&sequence))
        return;

    NetConnection* existing = NetConnection::lookupByAddress(address);
    // The same sequence again means the client has not seen the accept, so it is sent once more.
    // Making a second connection here would replace the one just established.
    if (existing && existing->mHandshakeSequence == sequence)
    {
        sendConnectAccept(existing);
        return;
    }

    std::uint32_t expected[4];
    computeConnectKey(address, sequence, expected);
    // The key words are read and compared one at a time; a short or wrong key ends the request
    // without a reply and before anything is deleted or created.
    for (const std::uint32_t word : expected)
    {
        std::uint32_t received = 0;
        if (!stream->read(&received) || received != word)
            return;
    }

    // The key proves the request came from the address. Sequences grow with
    // each attempt: a lower one is a late copy of an older request, a higher
    // one a client that has started over.
    if (existing)
    {
        // Equal sequences were answered above, so a request that passes this test has a strictly
        // higher one.
        if (existing->mHandshakeSequence > sequence)
            return;
        existing->mPeerGone = true; // the client has left that one
        existing->deleteObject();
    }
    // Must follow the removal above: admitsConnectionFrom skips connections whose deletion is
    // pending, so a client that starts over does not count against itself.
    if (!admitsConnectionFrom(address))
    {
        BitStream* out = beginHandshakePacket(ConnectReject, sequence);
        out->writeString("CR_SERVERFULL");
        sendHandshakePacket(address);
        return;
    }

    char className[256];
    if (!stream->readString(className))
        return;
    // The peer names the class: only connection classes are even
    // constructed, so a request cannot make objects of any other kind.
    AbstractClassRep* rep = AbstractClassRep::lookupClass(className);
    // Checked on the class record, before create() runs any constructor. An unknown name ends here
    // too.
    if (!rep || !rep->isDerivedFrom(NetConnection::sClassRep.getClassName()))
        return;
    ConsoleObject* created = rep->create();
    NetConnection* connection = dynamic_cast<NetConnection*>(created);
    if (!connection || !connection->allowsRemoteCreation())
    {
        // Not yet added to the simulation, so it is deleted directly. When create() gave nothing,
        // deleting the null pointer has no effect.
        delete created;
        return;
    }
    if (!connection->addToSim())
    {
        connection->deleteObject();
        return;
    }
    // Address and sequence are set before the request is judged, because both the accept and the
    // reject packet take them from the connection.
    connection->setNetAddress(address);
    connection->setNetworkConnection();
    connection->mHandshakeSequence = sequence;

    const char* error = "";
    if (connection->acceptConnectRequest(stream, &error))
    {
        connection->onEstablished(false);
        connection->markEstablished();
        connection->setConnectSequence(sequence);
        sendConnectAccept(connection);
        return;
    }
    // Without an error text the client is sent no reject; it keeps resending its request until its
    // own tries run out.
    if (error && error[0])
        sendConnectReject(connection, error);
    connection->deleteObject();
}

// Walks the whole connection list on each call instead of keeping counters, so there is no count
// to update when a connection goes away.
bool NetInterface::admitsConnectionFrom(const NetAddress& address)
{
    std::int32_t fromHost = 0;
    std::int32_t total = 0;
    for (NetConnection* walk = NetConnection::getConnectionList(); walk; walk = walk->getNextConnection())
    {
        // Only live incoming network connections use up a place.
        if (!walk->isNetworkConnection() || walk->isConnectionToServer() || walk->isDeletePending())
            continue;
        ++total;
        if (isSameHost(walk->getNetAddress(), address))
            ++fromHost;
    }
    const char* limit = nullptr;
    // The host's own limit is tested first and is the one reported when both are reached.
    if (fromHost >= smMaxConnectionsPerAddress)
        limit = "from this host";
    else if (total >= smMaxConnections)
        limit = "in all";
    if (!limit)
        return true;
    std::uint32_t heldBack = 0;
    // Only the log line is limited; the refusal itself stands either way. heldBack brings in the
    // refusals that went unlogged since the last line.
    if (mRefusalLog.mayPrint(Platform::getVirtualMilliseconds(), &heldBack))
        Con::warnLine("Refused a connection from %s: the server keeps %d connections %s "
                      "($pref::Net::MaxConnectionsPerAddress %d, $pref::Net::MaxConnections %d; "
                      "%u more refused since the last line).",
                      hostText(address).c_str(), limit[0] == 'f' ? fromHost : total, limit,
                      smMaxConnectionsPerAddress, smMaxConnections, heldBack);
    return false;
}

// Runs once when a connection is accepted and again for each repeated request, so
// packConnectAccept can be called more than once on an established connection.
void NetInterface::sendConnectAccept(NetConnection* connection)
{
    BitStream* stream = beginHandshakePacket(ConnectAccept, connection->mHandshakeSequence);
    connection->packConnectAccept(stream);
    sendHandshakePacket(connection->getNetAddress());
}

void NetInterface::sendConnectReject(NetConnection* connection, const char* reason)
{
    BitStream* stream = beginHandshakePacket(ConnectReject, connection->mHandshakeSequence);
    stream->writeString(reason ? reason : "");
    sendHandshakePacket(connection->getNetAddress());
}

// ---- Either side -----------------------------------------------------------

void NetInterface::sendDisconnectPacket(NetConnection* connection, const char* reason)
{
    // Carries the sequence of the handshake, which handleDisconnect on the other side compares
    // before it ends anything.
    Con::printLine("Issuing Disconnect packet.");
    BitStream* stream = beginHandshakePacket(Disconnect, connection->mHandshakeSequence);
    stream->writeString(reason ? reason : "");
    sendHandshakePacket(connection->getNetAddress());
}

void NetInterface::handleDisconnect(const NetAddress& address, BitStream* stream)
{
    NetConnection* connection = NetConnection::lookupByAddress(address);
    if (!connection)
        return;
    std::uint32_t sequence = 0;
    char reason[256];
    if (!stream->read(&sequence) || !stream->readString(reason))
        return;
    // A delayed disconnect from an earlier connection of the same address carries the old sequence
    // and must not end the new one.
    if (sequence != connection->mHandshakeSequence)
        return;
    // Set before the hook and the deletion, so both run with the peer already marked as gone.
    connection->mPeerGone = true;
    connection->onDisconnectReceived(reason);
    connection->deleteObject();
}

// ---- Periodic pass ---------------------------------------------------------

void NetInterface::checkTimeouts()
{
    const std::uint32_t now = Platform::getVirtualMilliseconds();
    // Callers may call as often as they like; a pass runs only once more than TimeoutCheckInterval
    // has gone by. The wrap-aware comparison keeps this working when the clock passes zero.
    if (!WrapOrder::isAfter(now, mLastTimeoutCheckTime + TimeoutCheckInterval))
        return;

    // The index moves on only where an entry stays in the list; removing one brings the next into
    // the same slot.
    for (std::uint32_t i = 0; i < mPendingConnections.size();)
    {
        NetConnection* connection = mPendingConnections[i];
        const std::uint32_t state = connection->mConnectState;
        const bool waiting = state == NetConnection::AwaitingChallengeResponse ||
                             state == NetConnection::AwaitingConnectResponse;
        if (!waiting || !WrapOrder::isAfter(now, connection->mConnectLastSendTime + ConnectRetryTime))
        {
            ++i;
            continue;
        }
        // The first send already made the count 1, so ConnectRetryCount is the number of repeats.
        // Were it 4, five requests would go out, and the attempt would end one ConnectRetryTime
        // after the fifth.
        if (connection->mConnectSendCount <= ConnectRetryCount)
        {
            if (state == NetConnection::AwaitingChallengeResponse)
                sendConnectChallengeRequest(connection);
            else
                sendConnectRequest(connection);
            ++i;
            continue;
        }
        // The next connection takes this one's place in the walk. The hook
        // may delete the connection itself.
        removePendingConnection(connection);
        WeakRefPtr<NetConnection> alive = connection;
        connection->onConnectAttemptTimedOut();
        // The weak reference reads as null if the hook deleted the connection, which prevents a
        // second deletion.
        if (NetConnection* still = alive.getPointer())
            still->deleteObject();
    }
    mLastTimeoutCheckTime = now;

    for (NetConnection* walk = NetConnection::getConnectionList(); walk;)
    {
        // A hook may delete any connection, this one or the next.
        WeakRefPtr<NetConnection> next = walk->getNextConnection();
        if (walk->isNetworkConnection() && walk->keepAliveTimedOut(now))
        {
            walk->mPeerGone = true;
            WeakRefPtr<NetConnection> alive = walk;
            walk->onConnectionTimedOut();
            if (NetConnection* still = alive.getPointer())
                still->deleteObject();
        }
        // If the next connection was destroyed meanwhile, this is null and the walk ends; those
        // behind it are looked at in a later pass.
        walk = next.getPointer();
    }
}

void NetInterface::sendClientPackets()
{
    // Done once, ahead of the walk, so the flush comes before every packet of this round.
    NetObject::flushDirtyList();
    for (NetConnection* walk = NetConnection::getConnectionList(); walk;)
    {
        WeakRefPtr<NetConnection> next = walk->getNextConnection();
        // This method and sendServerPackets split the list by direction, so a process that is
        // client and server at once sends each connection's packets from one of the two only.
        if (walk->isConnectionToServer() && walk->isLive())
            walk->trySendPacket();
        walk = next.getPointer();
    }
}

void NetInterface::sendServerPackets()
{
    NetObject::flushDirtyList();
    for (NetConnection* walk = NetConnection::getConnectionList(); walk;)
    {
        // Taken before trySendPacket, since the walk could not go on from a connection that was
        // deleted while sending.
        WeakRefPtr<NetConnection> next = walk->getNextConnection();
        if (!walk->isConnectionToServer() && walk->isLive())
            walk->trySendPacket();
        walk = next.getPointer();
    }
}

// ---- Connect keys ----------------------------------------------------------

void NetInterface::initConnectKeyData()
{
    // Set first and whatever the source of the words: the data is made once per interface, and a
    // change later would void the keys already handed out.
    mConnectKeyDataMade = true;
    if (Journal::IsPlaying())
    {
        // Replayed connect requests carry keys made from the recorded words, so playback must use
        // the same ones for them to match.
        Stream* stream = Journal::getStream();
        for (std::uint32_t& word : mConnectKeyData)
            if (!stream || !stream->read(&word))
                word = 0;
        return;
    }
    // A peer must not be able to work out the keys of other addresses: every
    // word comes from the system's random source.
    if (!Platform::fillRandomBytes(mConnectKeyData, sizeof(mConnectKeyData)))
    {
        Con::errorLine("NetInterface: no system random source; connect keys are weak.");
        MRandomR250 random(static_cast<std::int32_t>(Platform::getRealMilliseconds()));
        for (std::uint32_t& word : mConnectKeyData)
            word = static_cast<std::uint32_t>(random.nextInt());
    }
    // Written after either source has filled the words, in the order playback reads them.
    if (Journal::IsRecording())
        if (Stream* stream = Journal::getStream())
            for (const std::uint32_t word : mConnectKeyData)
                stream->write(word);
}

// Returns a nonzero sequence on a live run that comes after the previous one in wrap order.
// Playback returns the recorded value as it is, or 0 when the journal has none.
std::uint32_t NetInterface::makeHandshakeSequence()
{
    std::uint32_t sequence = 0;
    // A journal replays the run's sequences, as it replays its packets.
    if (Journal::IsPlaying())
    {
        Stream* stream = Journal::getStream();
        if (!stream || !stream->read(&sequence))
            sequence = 0;
        return sequence;
    }
    // A server keeps the connection of the highest sequence an address sent,
    // so each attempt must send more than the last: more than this run's last
    // one, and, through the calendar clock in the high bits, more than an
    // earlier run's. The low bits are random, so that no one who cannot see
    // the traffic can guess the sequence to forge a disconnect or a reply.
    static std::uint32_t lastSequence = 0;
    std::uint32_t random = 0;
    if (!Platform::fillRandomBytes(&random, sizeof(random)))
        random = Platform::getRealMilliseconds() ^ static_cast<std::uint32_t>(globalRandom.nextInt());
    constexpr std::uint32_t kRandomMask = (1u << HandshakeSequenceRandomBits) - 1;
    sequence = (Platform::getTime() << HandshakeSequenceRandomBits) | (random & kRandomMask);
    // Reached when two attempts fall in the same clock tick or the clock was set back. If
    // HandshakeSequenceRandomBits were 8, a clock of 1000 and a random part of 200 give 256200; a
    // second try with 50 gives 256050, which is not later, so it becomes 256200 + 1 + 50 = 256251.
    if (lastSequence != 0 && !WrapOrder::isAfter(sequence, lastSequence))
        sequence = lastSequence + 1 + (random & kRandomMask);
    // Zero stands for "none made yet" in lastSequence, so it is never handed out on a live run.
    if (sequence == 0)
        sequence = 1;
    lastSequence = sequence;
    // Recorded after the adjustments above, so playback gets the number that was really sent.
    if (Journal::IsRecording())
        if (Stream* stream = Journal::getStream())
            stream->write(sequence);
    return sequence;
}

// Runs one MD5 transform over a single block of address, sequence and key data. The same input
// gives the same key for as long as the key data stands, which lets the server check a key without
// having kept it. The port is part of the block, so a key holds for one socket, not for a whole
// host.
void NetInterface::computeConnectKey(const NetAddress& address, std::uint32_t sequence, std::uint32_t key[4])
{
    if (!mConnectKeyDataMade)
        initConnectKeyData();
    std::uint32_t block[16];
    block[0] = address.type;
    block[1] = (std::uint32_t(address.ip[0]) << 24) | (std::uint32_t(address.ip[1]) << 16) |
               (std::uint32_t(address.ip[2]) << 8) | std::uint32_t(address.ip[3]);
    block[2] = address.port;
    block[3] = sequence;
    // Four words are taken above, so ConnectKeyDataWords has to be 12 to fill the block of 16:
    // more would write past its end, fewer would leave words unset.
    std::copy(mConnectKeyData, mConnectKeyData + ConnectKeyDataWords, block + 4);
    // The transform updates the state in place, so the key must start from MD5's initial state and
    // then holds the result.
    std::copy(MD5::InitialState, MD5::InitialState + 4, key);
    MD5::transform(key, block);
}

// ---- Script interface ------------------------------------------------------

namespace
{
void scriptAllowConnections(bool allow)
{
    // Without a network interface the call does nothing, and the setting is not kept for one
    // created later.
    if (NetInterface* net = NetInterface::get())
        net->setAllowsConnections(allow);
}
} // namespace

ENGINE_SCRIPT_FUNCTION(allowConnections, scriptAllowConnections, "void allowConnections( bool allow )",
                       "(bool allow)\n@brief Sets whether or not the global NetInterface allows "
                       "connections from remote hosts.\n\n@param allow Set to true to allow remote "
                       "connections.\n@ingroup Networking",
                       false);
