/*
 * Runs one end of a game connection: its lifecycle, packet pacing, and the events inside packets.
 * trySendPacket decides when a packet may go, sendDataPacket fills it and appends a PacketNote of
 * its contents, and dispatchPacket passes it on to the network or straight to a local peer. Notes
 * are resolved oldest first by onDeliveryNotify, which completes the events and ghosts of a packet
 * that arrived and requeues what must be sent again. Incoming data goes through onDataPacket to
 * the event reader and then the ghost reader. A non-empty smLastError, shared by all connections,
 * is the signal that stops reading.
 */
#include "sim/netConnection.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "core/stream/bitStream.h"
#include "core/util/journal/journal.h"
#include "core/util/wrapOrder.h"
#include "math/mRandom.h"
#include "platform/platformNet.h"
#include "platform/platformTime.h"
#include "sim/connectionStringTable.h"
#include "sim/ghostAlwaysObjectEvent.h"
#include "sim/netInterface.h"
#include "sim/netNotePool.h"
#include "sim/netObject.h"

ConcreteClassRep<NetConnection>
    NetConnection::sClassRep("NetConnection", "TypeNetConnection", &SimGroup::sClassRep, "",
                             "Provides the basis for implementing a multiplayer game "
                             "protocol.");

// Head of a doubly linked list threaded through the connections themselves. markEstablished puts a
// connection in and onRemove takes it out.
NetConnection* NetConnection::smConnectionList = nullptr;
WeakRefPtr<NetConnection> NetConnection::smLocalClientConnection;
String NetConnection::smLastError;
// Milliseconds between packets toward a server. The start value matches the default rate, 1024 /
// 32 = 32, and checkMaxRate recomputes it.
std::uint32_t NetConnection::smServerUpdateDelay = 32;

namespace
{
// Script can write these three settings directly. A new value takes effect at the next
// checkMaxRate, which also raises values that are too small.
std::int32_t gPacketRateToServer = 32;
std::int32_t gPacketRateToClient = 10;
std::int32_t gPacketSize = 508;

/// Any constant both ends share identifies the classes a peer may create.
constexpr std::uint32_t kClassCheckValue = 0x51E7C0DEu;
} // namespace

/// A copy of a packet whose sending a simulated delay holds back.
class NetDelayEvent : public SimEvent
{
public:
    // Takes a copy because the caller's stream may be the shared packet buffer, which the next
    // packet overwrites before this event fires.
    NetDelayEvent(const std::uint8_t* bytes, std::uint32_t size) : mBytes(bytes, bytes + size) {}
    void process(SimObject* object) override;

private:
    std::vector<std::uint8_t> mBytes;
};

EventNote* EventNote::alloc()
{
    // The memory comes from a pool, so a note must go back through EventNote::free and not through
    // delete.
    return new (NetNotePool<sizeof(EventNote)>::take()) EventNote{};
}

void EventNote::free(EventNote* note)
{
    // Placement new needs the destructor called by hand before the memory returns to the pool.
    note->~EventNote();
    NetNotePool<sizeof(EventNote)>::give(note);
}

// ---- Construction and lifecycle ------------------------------------------

void NetConnection::consoleInit()
{
    Con::addVariable("$pref::Net::PacketRateToServer", TypeS32, &gPacketRateToServer,
                     "Sets how often packets are sent from the client to the server.");
    Con::addVariable("$pref::Net::PacketRateToClient", TypeS32, &gPacketRateToClient,
                     "Sets how often packets are sent from the server to a client.");
    Con::addVariable("$pref::Net::PacketSize", TypeS32, &gPacketSize,
                     "Sets the maximum size in bytes of packets sent by the network layer.");
    Con::addVariable("$pref::Net::MaxConnectionsPerAddress", TypeS32,
                     &NetInterface::smMaxConnectionsPerAddress,
                     "The connections a server keeps from one host; more are refused.");
    Con::addVariable("$pref::Net::MaxConnections", TypeS32, &NetInterface::smMaxConnections,
                     "The connections a server keeps in all; more are refused.");
    registerStatsVariables();
}

NetConnection::NetConnection()
{
    const std::uint32_t now = Platform::getVirtualMilliseconds();
    mLastPingSendTime = now;
    // As if the last packet went out a longest delay ago: the first may go now.
    mLastUpdateTime = now - 1024;
    checkMaxRate();
    // A journal replays input into a run that has the same objects; one
    // started after connections exist would replay into another.
    (void)Journal::Disable();
}

NetConnection::~NetConnection()
{
    // Set first, because the event notices sent further down check whether the connection is being
    // removed.
    mRemoving = true;
    // Anything not resolved by removal (an object never added) goes now.
    while (mNotifyQueueHead)
    {
        PacketNote* note = mNotifyQueueHead;
        mNotifyQueueHead = note->nextPacket;
        for (EventNote* walk = note->eventList; walk;)
        {
            EventNote* next = walk->next;
            // Released without a notice, unlike the events that clearEventQueues handles next.
            // After a normal onRemove the notes are already gone and this loop does nothing.
            walk->event->release();
            EventNote::free(walk);
            walk = next;
        }
        for (GhostUpdateNote* walk = note->ghostList; walk;)
        {
            GhostUpdateNote* next = walk->nextInPacket;
            delete walk;
            walk = next;
        }
        delete note;
    }
    clearEventQueues();
    // Must come after clearEventQueues: a NetStringEvent's delivery notice asks the connection for
    // this map.
    delete mStringMap;
    releaseNetworkState();
    clearGhostRecords();
    for (PendingGhostAlways& entry : mGhostAlwaysPending)
        delete entry.object;
    freeGhostTables();
    endFileTransfer();
}

Signal<void(NetConnection*)>& NetConnection::removedSignal()
{
    // Created on first use, so listeners may connect during static initialisation.
    static Signal<void(NetConnection*)> signal;
    return signal;
}

void NetConnection::onRemove()
{
    mRemoving = true;
    // Listeners are told while the queues, ghosts and list links are still in place.
    removedSignal().notify(this);
    // The peer would otherwise keep its end until the keep-alive gives up.
    sendDisconnectPacketOnce();
    for (PendingGhostAlways& entry : mGhostAlwaysPending)
        delete entry.object;
    // Emptied so that the destructor, which walks the same list, doesn't delete the objects a
    // second time.
    mGhostAlwaysPending.clear();
    deleteDormantGhosts();
    unlinkFromConnectionList();
    // Packets in flight are resolved as lost first, so their guaranteed
    // events are back in the queues and get their single notice below.
    while (mNotifyQueueHead)
        onDeliveryNotify(false);
    if (mGhostSending)
        clearGhostRecords();
    clearEventQueues();
    if (smLocalClientConnection.getPointer() == this)
        smLocalClientConnection = nullptr;
    Parent::onRemove();
}

void NetConnection::sendDisconnectPacketOnce()
{
    // mPeerGone works as a latch: once the notice has gone out, or the peer is known to have left,
    // later calls send nothing. Connections that were never established have nobody to tell.
    if (!mEstablished || !isNetworkConnection() || mPeerGone)
        return;
    NetInterface::sendDisconnectPacket(this, getDisconnectReason());
    mPeerGone = true;
}

void NetConnection::unlinkFromConnectionList()
{
    // A connection that was never linked has no previous one either, so the head is moved on only
    // if it really is this connection. Clearing both links at the end makes a second call
    // harmless.
    if (mPrevConnection)
        mPrevConnection->mNextConnection = mNextConnection;
    else if (smConnectionList == this)
        smConnectionList = mNextConnection;
    if (mNextConnection)
        mNextConnection->mPrevConnection = mPrevConnection;
    mNextConnection = nullptr;
    mPrevConnection = nullptr;
}

void NetConnection::markEstablished()
{
    // A second call would link the connection to itself and turn the list into a loop.
    if (mEstablished)
        return;
    mEstablished = true;
    mNextConnection = smConnectionList;
    mPrevConnection = nullptr;
    if (smConnectionList)
        smConnectionList->mPrevConnection = this;
    smConnectionList = this;
    if (isNetworkConnection())
        addToAddressTable();
}

NetConnection* NetConnection::getLocalClientConnection()
{
    return smLocalClientConnection.getPointer();
}

void NetConnection::setLastErrorText(const char* format, ...)
{
    char buffer[1024];
    std::va_list args;
    va_start(args, format);
    // Text past 1023 characters is cut. Setting any text here while a packet is being read makes
    // the readers give up on that packet.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    smLastError = String(buffer);
}

void NetConnection::packConnectRequest(BitStream* stream)
{
    // acceptConnectRequest reads the class group and then the check value, so the order here is
    // part of the protocol.
    stream->write(mClassGroup);
    stream->write(kClassCheckValue);
}

bool NetConnection::acceptConnectRequest(BitStream* stream, const char** errorText)
{
    std::uint32_t group = 0;
    std::uint32_t check = 0;
    // A short request is refused just like a mismatch. errorText is written on refusal only; the
    // caller supplies the text for the other case.
    if (!stream->read(&group) || !stream->read(&check) || group != mClassGroup || check != kClassCheckValue)
    {
        *errorText = "CHR_INVALID";
        return false;
    }
    return true;
}

const char* NetConnection::connectLocal()
{
    // The server half gets the same class as this object, and must be a NetConnection class that
    // allows remote creation.
    ConsoleObject* created = ConsoleObject::createByName(getClassName());
    NetConnection* server = dynamic_cast<NetConnection*>(created);
    if (!server || !server->allowsRemoteCreation())
    {
        delete created;
        return "error";
    }

    BitStream* stream = BitStream::getPacketStream();
    if (!server->addToSim())
    {
        // From here on failures go through deleteObject and no longer through plain delete, as
        // addToSim has been tried.
        server->deleteObject();
        return "error";
    }
    server->mTypeFlags |= LocalClientConnection;
    mRemoteConnection = server;
    server->mRemoteConnection = this;
    // Run again on both halves now that they are linked, because a local connection uses its own
    // fixed rate and packet size.
    server->checkMaxRate();
    checkMaxRate();

    const char* error = "";
    bool accepted = false;
    // The handshake runs through one shared stream: it is rewound before each write and again
    // before each read, so each step has to be consumed before the next one is written.
    stream->setPosition(0);
    packConnectRequest(stream);
    stream->setPosition(0);
    if (!server->acceptConnectRequest(stream, &error))
    {
        onConnectRejected(error);
    }
    else
    {
        stream->setPosition(0);
        server->packConnectAccept(stream);
        stream->setPosition(0);
        if (!unpackConnectAccept(stream, &error))
            onConnectAcceptFailed(error);
        else
            accepted = true;
    }
    if (!accepted)
    {
        // The link is cut before the server half is deleted, so this side no longer treats it as
        // its peer.
        mRemoteConnection = nullptr;
        server->deleteObject();
        return "error";
    }

    // Both halves run their onEstablished step before either one joins the connection list.
    onEstablished(true);
    server->onEstablished(false);
    markEstablished();
    server->markEstablished();
    // Both ends must start from the same connect sequence. No handshake over the network chose one
    // here, so both take 0.
    setConnectSequence(0);
    server->setConnectSequence(0);
    smLocalClientConnection = server;
    server->assignName("LocalClientConnection");
    return "";
}

// ---- Rates and packets -----------------------------------------------------

void NetConnection::checkMaxRate()
{
    // Unsigned, so a negative setting counts as very large.
    auto raise = [](std::int32_t& value, std::uint32_t minimum)
    {
        if (static_cast<std::uint32_t>(value) < minimum)
            value = static_cast<std::int32_t>(minimum);
    };
    // The minimum of 1 or more also keeps the divisions below from dividing by zero. A rate to the
    // server of 3 becomes 8, which gives a delay of 1024 / 8 = 128 ms.
    raise(gPacketRateToServer, 8);
    raise(gPacketRateToClient, 1);
    raise(gPacketSize, 100);

    std::uint32_t rateToServer = static_cast<std::uint32_t>(gPacketRateToServer);
    std::uint32_t rateToClient = static_cast<std::uint32_t>(gPacketRateToClient);
    std::uint32_t packetSize = static_cast<std::uint32_t>(gPacketSize);
    if (isLocalConnection())
    {
        rateToServer = LocalPacketRate;
        rateToClient = LocalPacketRate;
        packetSize = LocalPacketSize;
    }
    smServerUpdateDelay = 1024 / rateToServer;
    // A rate of 10 packets gives 1024 / 10 = 102 ms. This delay is kept per connection, while the
    // one toward the server is a single static value.
    const std::uint32_t delay = 1024 / rateToClient;
    // Flagged only on a real difference, so calling this repeatedly doesn't put the same limits
    // into packet after packet.
    if (delay != mMaxRate.updateDelay || packetSize != mMaxRate.packetSize)
    {
        mMaxRate.updateDelay = delay;
        mMaxRate.packetSize = packetSize;
        mMaxRate.changed = true;
    }
}

void NetConnection::setSimulatedNetParams(float lossFraction, std::int32_t delayMs)
{
    mSimulatedPacketLoss = lossFraction;
    mSimulatedPing = delayMs;
}

void NetConnection::trySendPacket(bool force)
{
    const std::uint32_t now = Platform::getVirtualMilliseconds();
    // A client paces itself by the static delay; a server uses the delay negotiated for this
    // client.
    const std::uint32_t delay = isConnectionToServer() ? smServerUpdateDelay : mCurRate.updateDelay;
    if (!force)
    {
        // Wrap-safe: the time since the last send against the delay less
        // the credit a late send left.
        const std::int64_t elapsed = WrapOrder::distance(now, mLastUpdateTime);
        const std::int64_t due = static_cast<std::int64_t>(delay) - mSendDelayCredit;
        if (elapsed < due)
            return;
        // A late send shortens the next wait. With a delay of 32 ms and no credit, sending after
        // 40 ms leaves a credit of 8, so the next packet is due after 24 ms. The cap of 1000
        // limits the burst that follows a long stall.
        mSendDelayCredit = static_cast<std::uint32_t>(std::min<std::int64_t>(elapsed - due, 1000));
        if (mDemoWriteStream)
            recordDemoBlock(DemoSendTickBlock, 0, nullptr);
    }
    if (isWindowFull())
    {
        // No data packet may go, but a header alone does, at the same pace:
        // it carries this side's acknowledgements, which the peer may need
        // to open its own window, and this side's last sequence, from which
        // the peer's answer tells which packets of the window were lost.
        // Without it a window whose packets were all lost stays full for
        // good on a pair that never pings (a local pair with simulated loss).
        std::uint8_t buffer[16] = {};
        // Uses a small buffer of its own and leaves the shared packet stream alone. No PacketNote
        // is queued for a header sent this way.
        BitStream ack(buffer, sizeof(buffer));
        writePacketHeader(ack, AckPacket);
        mLastUpdateTime = now;
        dispatchPacket(ack);
        return;
    }

    mLastUpdateTime = now;
    sendDataPacket(now);
}

String NetConnection::printablePeerText(const char* text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Bytes are read as unsigned so that those from 0x80 up, as in UTF-8 text, compare as large
    // values and pass through. Other control bytes become hex: 0x1B turns into the four characters
    // \x1B. Null text gives an empty string.
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text ? text : ""); *at; ++at)
    {
        const unsigned char c = *at;
        if (c >= 0x20 && c != 0x7F)
            out += static_cast<char>(c);
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else
        {
            out += "\\x";
            out += kDigits[c >> 4];
            out += kDigits[c & 0xF];
        }
    }
    return String(out.c_str());
}

void NetConnection::sendDataPacket(std::uint32_t now)
{
    BitStream* stream = BitStream::getPacketStream();
    writePacketHeader(*stream, DataPacket);

    PacketNote* note = newPacketNote();
    note->sendTime = now;
    // The flags are saved before the code below clears them. If the packet is lost,
    // onDeliveryNotify uses them to send the rates again.
    note->rateChanged = mCurRate.changed;
    note->maxRateChanged = mMaxRate.changed;
    // Appended at the tail, so the queue keeps the send order that onDeliveryNotify relies on when
    // it takes the head.
    if (mNotifyQueueTail)
        mNotifyQueueTail->nextPacket = note;
    else
        mNotifyQueueHead = note;
    mNotifyQueueTail = note;

    // onDataPacket reads these two optional blocks in the same order, each behind its own flag.
    if (stream->writeFlag(mCurRate.changed))
    {
        stream->writeInt(static_cast<std::int32_t>(mCurRate.updateDelay), RateBits);
        stream->writeInt(static_cast<std::int32_t>(mCurRate.packetSize), RateBits);
        mCurRate.changed = false;
    }
    if (stream->writeFlag(mMaxRate.changed))
    {
        stream->writeInt(static_cast<std::int32_t>(mMaxRate.updateDelay), RateBits);
        stream->writeInt(static_cast<std::int32_t>(mMaxRate.packetSize), RateBits);
        mMaxRate.changed = false;
    }
    writePacket(stream, note);
    dispatchPacket(*stream);
}

void NetConnection::dispatchPacket(BitStream& stream)
{
    // The random integer is scaled by 2^-31 to a fraction and compared with the loss setting. A
    // dropped data packet keeps its note in the queue, so it is later resolved as lost like one
    // that vanished on the network.
    if (mSimulatedPacketLoss != 0.0f &&
        mSimulatedPacketLoss > static_cast<float>(globalRandom.nextInt()) * (1.0f / 2147483648.0f))
        return;

    if (mSimulatedPing == 0)
    {
        transmitPacket(stream);
        return;
    }
    const std::uint32_t size = std::min(stream.getPosition(), BitStream::PacketBufferSize);
    // The event is tied to this connection, and the position of the stream tells how many bytes to
    // copy.
    Sim::queueEvent(this, new NetDelayEvent(stream.getBuffer(), size),
                    Sim::getCurrentTime() + static_cast<std::uint32_t>(mSimulatedPing));
}

void NetDelayEvent::process(SimObject* object)
{
    if (NetConnection* connection = dynamic_cast<NetConnection*>(object))
    {
        BitStream stream(mBytes.data(), static_cast<std::int32_t>(mBytes.size()));
        // transmitPacket takes the packet size from the stream position, which starts at 0 in a
        // fresh stream, so it is moved to the end.
        stream.setPosition(static_cast<std::uint32_t>(mBytes.size()));
        connection->transmitPacket(stream);
    }
}

void NetConnection::sendPacket(BitStream& stream)
{
    // Goes past dispatchPacket, so simulated loss and delay don't touch packets sent this way.
    transmitPacket(stream);
}

void NetConnection::transmitPacket(BitStream& stream)
{
    // A demo being played has no peer: its packets are built for their
    // bookkeeping only.
    if (mDemoReadStream)
        return;
    const std::uint32_t size = stream.getPosition();
    noteBytesSent(size);
    if (NetConnection* peer = mRemoteConnection.getPointer())
    {
        // The local peer processes the packet inside this very call, so its replies and script
        // effects can happen before the call returns.
        deliverLocally(stream.getBuffer(), size);
        (void)peer;
        return;
    }
    // Send failures are not checked: the acknowledgements report the loss.
    (void)Net::sendTo(mNetAddress, stream.getBuffer(), static_cast<std::int32_t>(size));
}

void NetConnection::deliverLocally(const std::uint8_t* bytes, std::uint32_t size)
{
    // The peer reads its own copy: whatever it builds in the shared packet
    // stream while it processes cannot overwrite the packet being read.
    std::array<std::uint8_t, BitStream::PacketBufferSize> copy;
    size = std::min(size, BitStream::PacketBufferSize);
    std::memcpy(copy.data(), bytes, size);
    BitStream incoming(copy.data(), static_cast<std::int32_t>(size));
    noteBytesReceived(size);
    // The caller has just checked that the peer exists; this method doesn't check again.
    mRemoteConnection->receivePacket(incoming);
}

void NetConnection::onPacketAccepted()
{
    // Hearing from the peer starts the keep-alive over: the ping clock is reset and the count of
    // unanswered pings goes back to 0.
    mLastPingSendTime = Platform::getVirtualMilliseconds();
    mPingSendCount = 0;
}

void NetConnection::onDeliveryNotify(bool delivered)
{
    // Must be called once per data packet, in the order they were sent, because the result is
    // applied to the oldest note. With no note outstanding the call does nothing.
    PacketNote* note = mNotifyQueueHead;
    if (!note)
        return;
    mNotifyQueueHead = note->nextPacket;
    if (!mNotifyQueueHead)
        mNotifyQueueTail = nullptr;

    if (!delivered)
    {
        // Combined with the current flag, so a change made since that packet went out stays
        // pending too. The retry sends the values as they are now, not those of the lost packet.
        mCurRate.changed = mCurRate.changed || note->rateChanged;
        mMaxRate.changed = mMaxRate.changed || note->maxRateChanged;
        onPacketLost(note);
    }
    else
    {
        const std::uint32_t now = Platform::getVirtualMilliseconds();
        // Half the new sample and half the old average: a sample of 60 ms against an average of
        // 100 gives 80.
        mRoundTripTime = (static_cast<float>(now - note->sendTime) + mRoundTripTime) * 0.5f;
        onPacketDelivered(note);
    }
    // The handlers above take the event and ghost lists off the note; only the note itself is left
    // to free.
    delete note;
}

void NetConnection::onDataPacket(BitStream& stream)
{
    // The error text is static, so a leftover from earlier work would otherwise make this packet
    // look broken.
    smLastError = String();
    if (stream.readFlag())
    {
        // First block: the rate the peer wants this side to send at. Second block: the peer's own
        // limits, from which this side works out a rate.
        mCurRate.updateDelay = static_cast<std::uint32_t>(stream.readInt(RateBits));
        mCurRate.packetSize = static_cast<std::uint32_t>(stream.readInt(RateBits));
        // The peer decides, but never past what this side accepts.
        mCurRate.updateDelay = std::max(mCurRate.updateDelay, mMaxRate.updateDelay);
        if (mCurRate.packetSize == 0 || mCurRate.packetSize > mMaxRate.packetSize)
            mCurRate.packetSize = mMaxRate.packetSize;
    }
    if (stream.readFlag())
    {
        std::uint32_t delay = static_cast<std::uint32_t>(stream.readInt(RateBits));
        std::uint32_t size = static_cast<std::uint32_t>(stream.readInt(RateBits));
        // The slower delay and the smaller size win. If the peer allows 50 ms and this side's
        // limit is 102 ms, the result is 102. A size of 0 counts as no limit given.
        delay = std::max(delay, mMaxRate.updateDelay);
        if (size == 0 || size > mMaxRate.packetSize)
            size = mMaxRate.packetSize;
        // The rate is announced back only when it really changed, so the two ends settle and don't
        // keep answering each other.
        if (delay != mCurRate.updateDelay || size != mCurRate.packetSize)
        {
            mCurRate.updateDelay = delay;
            mCurRate.packetSize = size;
            mCurRate.changed = true;
        }
    }
    readPacket(&stream);
    // Events can run script that deletes the connection; then the error handling below is skipped.
    if (isDeletePending())
        return;
    if (!smLastError.isEmpty())
    {
        // Copied first, because the handler may itself cause the static text to be replaced while
        // it still uses the pointer.
        const String error = smLastError;
        onConnectionError(error.c_str());
    }
}

void NetConnection::readPacket(BitStream* stream)
{
    readEventStream(stream);
    // After a failed event the read position means nothing, so the ghost data behind it can't be
    // read.
    if (smLastError.isEmpty() && !isDeletePending())
        readGhostStream(stream);
}

void NetConnection::writePacket(BitStream* stream, PacketNote* note)
{
    // Events go before ghosts, the order in which readPacket takes them.
    writeEventStream(stream, note);
    writeGhostStream(stream, note);
}

void NetConnection::onPacketDelivered(PacketNote* note)
{
    notifyEventsDelivered(note);
    notifyGhostsDelivered(note);
}

void NetConnection::onPacketLost(PacketNote* note)
{
    requeueLostEvents(note);
    requeueLostGhosts(note);
}

// ---- Events --------------------------------------------------------------

bool NetConnection::queueNetEvent(NetEvent* event)
{
    EventNote* note = EventNote::alloc();
    note->event = event;
    // The queue's own reference. It is released when the event is delivered, dropped or cleared,
    // and stays in place while the note moves between queues and packet notes.
    event->addRef();
    if (event->mGuaranteeType == NetEvent::GuaranteedOrdered)
    {
        // Numbers are handed out without gaps, because the receiver runs ordered events strictly
        // one after another.
        note->sequence = mNextSendEventSeq++;
        if (mSendEventQueueTail)
            mSendEventQueueTail->next = note;
        else
            mSendEventQueueHead = note;
        mSendEventQueueTail = note;
    }
    else
    {
        // -1 marks an unordered event; the delivery and loss handlers choose their path by it.
        note->sequence = -1;
        if (mUnorderedSendEventQueueTail)
            mUnorderedSendEventQueueTail->next = note;
        else
            mUnorderedSendEventQueueHead = note;
        mUnorderedSendEventQueueTail = note;
    }
    return true;
}

void NetConnection::writeEventStream(BitStream* stream, PacketNote* note)
{
    // A soft limit: it is checked before an event is written, so the last one may run past it. The
    // hard limit is the space left in the buffer, tested after each event.
    const std::int32_t softBits = static_cast<std::int32_t>(getSoftPacketBytes() * 8);
    EventNote** packetTail = &note->eventList;
    // Events already on the note are kept, and new ones are linked in behind them.
    while (*packetTail)
        packetTail = &(*packetTail)->next;
    // Each event is written whole before it is taken from its queue, so one
    // that leaves no room for what must follow it (the closing flags of the
    // event lists and the opening of the ghost stream) is taken back as if
    // never tried, and waits at the head of its queue for the next packet.
    std::int32_t ghostOpeningBits = 0;
    // A side that doesn't send ghosts reserves nothing. One that does needs a single bit while
    // ghosting is off, and 2 bits plus the index width while it is on.
    if (mGhostSending)
        ghostOpeningBits = mGhosting ? 2 + static_cast<std::int32_t>(GhostIndexWidthBits) : 1;
    bool wroteEvent = note->eventList != nullptr;

    while (mUnorderedSendEventQueueHead && stream->getBitPosition() <= softBits)
    {
        EventNote* entry = mUnorderedSendEventQueueHead;
        const BitStream::WriteMark entryStart = stream->markWrite();
        stream->writeFlag(true);
        writeEventBody(entry->event, stream);
        if (stream->hasError() || stream->getWriteBitsLeft() < 2 + ghostOpeningBits)
        {
            stream->rewindWrite(entryStart);
            // If an earlier event shares the packet, this one may still fit in the next. If the
            // stream was already in error before it, the event isn't to blame. Only an event that
            // fails alone in a good packet is dropped.
            if (wroteEvent || entryStart.error)
                break;
            // Not even a packet of its own holds it.
            mUnorderedSendEventQueueHead = entry->next;
            if (!mUnorderedSendEventQueueHead)
                mUnorderedSendEventQueueTail = nullptr;
            dropOversizeEvent(entry);
            continue;
        }
        mUnorderedSendEventQueueHead = entry->next;
        if (!mUnorderedSendEventQueueHead)
            mUnorderedSendEventQueueTail = nullptr;
        entry->next = nullptr;
        *packetTail = entry;
        packetTail = &entry->next;
        wroteEvent = true;
    }
    stream->writeFlag(false);

    // Chosen so that the first event never counts as following on: -2 + 1 is -1, which no ordered
    // event carries. The first one therefore always writes its 7 bits.
    std::int32_t previous = -2;
    while (mSendEventQueueHead && stream->getBitPosition() <= softBits)
    {
        EventNote* entry = mSendEventQueueHead;
        // The receiver sees only the low 7 bits of a sequence, so the sender may not run further
        // than the window past the last acknowledged event.
        if (entry->sequence > mLastAckedEventSeq + OrderedWindow)
            break;
        const BitStream::WriteMark entryStart = stream->markWrite();
        stream->writeFlag(true);
        // A direct successor costs one bit. For 300, 301 and 303 the stream gets 300 & 0x7F = 44,
        // then a lone flag, then 47 after the gap.
        if (!stream->writeFlag(entry->sequence == previous + 1))
            stream->writeInt(entry->sequence & 0x7F, 7);
        writeEventBody(entry->event, stream);
        if (stream->hasError() || stream->getWriteBitsLeft() < 1 + ghostOpeningBits)
        {
            stream->rewindWrite(entryStart);
            // The events behind it wait too: they keep their order.
            if (wroteEvent || entryStart.error || !dropOversizeOrderedEvent(entry))
                break;
            continue;
        }
        mSendEventQueueHead = entry->next;
        if (!mSendEventQueueHead)
            mSendEventQueueTail = nullptr;
        entry->next = nullptr;
        *packetTail = entry;
        packetTail = &entry->next;
        previous = entry->sequence;
        // Uses the maximum because events requeued after a loss come through here again with older
        // numbers.
        mHighestSentEventSeq = std::max(mHighestSentEventSeq, entry->sequence);
        wroteEvent = true;
    }
    // Told only now, when the list is final: an event that was rewound is not on the note and gets
    // no call.
    for (EventNote* walk = note->eventList; walk; walk = walk->next)
        walk->event->notifySent(this);
    stream->writeFlag(false);
}

void NetConnection::writeEventBody(NetEvent* event, BitStream* stream)
{
    // The id is relative to the class group, so both ends must use the same group. readEventStream
    // reads it before it creates the event and calls unpack.
    const std::int32_t classId = event->getClassRep()->getClassId(mClassGroup);
    stream->writeClassId(static_cast<std::uint32_t>(classId), AbstractClassRep::NetEventKind, mClassGroup);
    event->pack(this, stream);
}

bool NetConnection::dropOversizeOrderedEvent(EventNote* entry)
{
    // Its sequence can go to the events behind it only while none of them
    // has been on the wire; one that fitted before and grew since waits
    // (with everything behind it) until it shrinks.
    if (entry->sequence <= mHighestSentEventSeq)
    {
        if (!entry->reportedTooBig)
        {
            // Remembered on the note, so the message is logged once and not for every packet
            // tried.
            entry->reportedTooBig = true;
            Con::errorLine(
                "NetConnection::writeEventStream - an event of class %s does not fit in a packet of "
                "%u bytes; it is held back",
                entry->event->getClassName(), BitStream::PacketBufferSize);
        }
        return false;
    }
    mSendEventQueueHead = entry->next;
    if (!mSendEventQueueHead)
        mSendEventQueueTail = nullptr;
    // Closes the gap in the numbering. If 12 is dropped from 12, 13, 14, the others become 12 and
    // 13 and the next new event gets 14. Otherwise the peer would wait for the old 12 and run
    // nothing behind it.
    for (EventNote* walk = mSendEventQueueHead; walk; walk = walk->next)
        --walk->sequence;
    --mNextSendEventSeq;
    // Comes last because it calls into the event; by then the queue and counters are consistent
    // again.
    dropOversizeEvent(entry);
    return true;
}

void NetConnection::dropOversizeEvent(EventNote* entry)
{
    auto* ghostAlways = dynamic_cast<GhostAlwaysObjectEvent*>(entry->event);
    // Looked up by id because the object may have been deleted since the event was queued; the
    // event is then reported like any other.
    NetObject* object =
        ghostAlways ? dynamic_cast<NetObject*>(Sim::lookupObjectById(ghostAlways->getObjectId())) : nullptr;
    if (object)
    {
        // The object is left to the ghost stream, which creates it on the
        // client once its state fits a packet; the indices of the others
        // stay as they are.
        const InternedString name = object->getName();
        Con::errorLine(
            "NetConnection::writeEventStream - the GhostAlwaysObjectEvent of object %u (%s, class %s) "
            "does not fit in a packet of %u bytes; the object is held back",
            object->getId(), name.isNull() || !name.c_str()[0] ? "unnamed" : name.c_str(),
            object->getClassName(), BitStream::PacketBufferSize);
        holdBackGhostAlwaysObject(object, ghostAlways->getGhostIndex());
    }
    else
    {
        Con::errorLine(
            "NetConnection::writeEventStream - an event of class %s does not fit in a packet of %u "
            "bytes; it is dropped",
            entry->event->getClassName(), BitStream::PacketBufferSize);
    }
    // The caller has already unlinked the note, so the event gets its one failure notice here and
    // the queue's reference ends.
    entry->event->notifyDelivered(this, false);
    entry->event->release();
    EventNote::free(entry);
}

void NetConnection::readEventStream(BitStream* stream)
{
    // A weak pointer that turns null if processing an event deletes this connection.
    const SimObjectPtr<NetConnection> self(this);
    bool ordered = false;
    std::int32_t previous = 254;
    while (true)
    {
        // The first false flag ends the unordered list and the second ends the ordered one,
        // matching the two flags writeEventStream writes.
        if (!stream->readFlag())
        {
            if (ordered)
                break;
            ordered = true;
            continue;
        }
        std::int32_t sequence7 = -1;
        if (ordered)
        {
            // The reverse of the sender's short form: a set flag means one past the previous
            // number, wrapping from 127 to 0.
            sequence7 = stream->readFlag() ? (previous + 1) & 0x7F : stream->readInt(7);
            previous = sequence7;
        }
        const std::int32_t classId = stream->readClassId(AbstractClassRep::NetEventKind, mClassGroup);
        if (classId < 0)
        {
            setLastErrorText("Invalid packet. (bad event class id)");
            return;
        }
        NetEvent* event = dynamic_cast<NetEvent*>(ConsoleObject::createById(
            mClassGroup, AbstractClassRep::NetEventKind, static_cast<std::uint32_t>(classId)));
        if (!event)
        {
            setLastErrorText("Invalid packet. (bad ghost class id)");
            return;
        }
        // Taken before the checks, so each way out below can simply release the event.
        event->addRef();
        const std::int32_t direction = event->getClassRep()->getEventDirection();
        if ((direction == NetEvent::DirServerToClient && !isConnectionToServer()) ||
            (direction == NetEvent::DirClientToServer && isConnectionToServer()))
        {
            setLastErrorText("Invalid Packet. (invalid direction)");
            event->release();
            return;
        }
        // Set before unpack, so the event knows which connection it came from while it reads.
        event->mSourceId = getId();
        event->unpack(this, stream);
        if (smLastError.isEmpty() && stream->hasError())
            setLastErrorText("Invalid packet. (truncated event)");
        if (!smLastError.isEmpty())
        {
            event->release();
            return;
        }

        if (!ordered)
        {
            // Unordered events run as soon as they are read; ordered ones are only collected here
            // and run after the loop.
            event->process(this);
            event->release();
            // A script command may delete the connection (receivePacket
            // holds it): nothing more of the packet is read then.
            if (!smLastError.isEmpty() || self.isNull())
                return;
            continue;
        }

        // Rebuilds the full number from its low 7 bits as the first match at or after the one
        // expected. With 126 expected and 1 received, 0 | 1 = 1 lies in the past, so 128 is added
        // and the result is 129.
        std::int32_t full = (mNextRecvEventSeq & ~0x7F) | sequence7;
        if (full < mNextRecvEventSeq)
            full += 128;
        // The waiting list is kept sorted by sequence, so the loop that runs the events needs to
        // look only at its head.
        EventNote** link = &mWaitSeqEvents;
        while (*link && (*link)->sequence < full)
            link = &(*link)->next;
        // A sequence already waiting would stall nothing but would run twice.
        if (*link && (*link)->sequence == full)
        {
            event->release();
            continue;
        }
        EventNote* entry = EventNote::alloc();
        entry->event = event;
        entry->sequence = full;
        entry->next = *link;
        *link = entry;
    }

    // Runs the unbroken stretch from the expected number on. With 5 expected and 6 and 7 waiting
    // nothing runs; once 5 arrives, all three do.
    while (mWaitSeqEvents && mWaitSeqEvents->sequence == mNextRecvEventSeq)
    {
        ++mNextRecvEventSeq;
        EventNote* entry = mWaitSeqEvents;
        // Unlinked before it runs: if the event deletes the connection, clearing the waiting list
        // won't release it a second time.
        mWaitSeqEvents = entry->next;
        entry->event->process(this);
        entry->event->release();
        EventNote::free(entry);
        if (!smLastError.isEmpty() || self.isNull())
            return;
    }
}

void NetConnection::notifyEventsDelivered(PacketNote* note)
{
    EventNote* walk = note->eventList;
    // Taken off the note, so deleting the note afterwards leaves these events alone.
    note->eventList = nullptr;
    while (walk)
    {
        EventNote* next = walk->next;
        if (walk->sequence == -1)
        {
            walk->event->notifyDelivered(this, true);
            walk->event->release();
            EventNote::free(walk);
        }
        else
        {
            // Ordered events may be confirmed out of turn when an earlier packet was lost, so they
            // wait here sorted by sequence.
            EventNote** link = &mNotifyEventList;
            while (*link && (*link)->sequence < walk->sequence)
                link = &(*link)->next;
            walk->next = *link;
            *link = walk;
        }
        walk = next;
    }
    // Notices go out in sequence. With 9 acknowledged last, 11 waits until 10 has arrived, and
    // then both are reported. Moving mLastAckedEventSeq on is also what opens the send window for
    // more events.
    while (mNotifyEventList && mNotifyEventList->sequence == mLastAckedEventSeq + 1)
    {
        ++mLastAckedEventSeq;
        EventNote* entry = mNotifyEventList;
        mNotifyEventList = entry->next;
        entry->event->notifyDelivered(this, true);
        entry->event->release();
        EventNote::free(entry);
    }
}

void NetConnection::requeueLostEvents(PacketNote* note)
{
    EventNote* walk = note->eventList;
    note->eventList = nullptr;
    while (walk)
    {
        EventNote* next = walk->next;
        if (walk->sequence != -1)
        {
            // Goes back to its place by sequence, which puts it ahead of events not yet sent. It
            // keeps its number, because the peer is still waiting for exactly that one.
            EventNote** link = &mSendEventQueueHead;
            while (*link && (*link)->sequence < walk->sequence)
                link = &(*link)->next;
            walk->next = *link;
            *link = walk;
            // Inserting at the end, or into an empty queue, makes this the new tail; a stale tail
            // would lose the next event queued.
            if (!walk->next)
                mSendEventQueueTail = walk;
        }
        else if (walk->event->mGuaranteeType == NetEvent::Guaranteed)
        {
            // Goes to the front without sorting, so several of these from one lost packet end up
            // in reverse order.
            walk->next = mUnorderedSendEventQueueHead;
            mUnorderedSendEventQueueHead = walk;
            if (!walk->next)
                mUnorderedSendEventQueueTail = walk;
        }
        else
        {
            // Events without a guarantee aren't sent again: they get a failure notice and are
            // released.
            walk->event->notifyDelivered(this, false);
            walk->event->release();
            EventNote::free(walk);
        }
        walk = next;
    }
}

void NetConnection::clearEventQueues()
{
    for (EventNote** list : {&mNotifyEventList, &mUnorderedSendEventQueueHead, &mSendEventQueueHead})
    {
        while (EventNote* entry = *list)
        {
            *list = entry->next;
            // Reports true for events never sent as well, so a handler that must act on real
            // deliveries has to check whether the connection is being removed, as NetStringEvent
            // does.
            entry->event->notifyDelivered(this, true);
            entry->event->release();
            EventNote::free(entry);
        }
    }
    // The loop moves only the heads; a tail left behind would point at a freed note.
    mUnorderedSendEventQueueTail = nullptr;
    mSendEventQueueTail = nullptr;
    // Received events that never got their turn are released unrun.
    while (EventNote* entry = mWaitSeqEvents)
    {
        mWaitSeqEvents = entry->next;
        entry->event->release();
        EventNote::free(entry);
    }
}

void NetConnection::enableStringTable()
{
    mTranslatesStrings = true;
    // Created once and kept on later calls, so the slots already taught to the peer stay valid.
    // The destructor deletes it.
    if (!mStringMap)
        mStringMap = new ConnectionStringMap(this);
}

// ---- Script methods -----------------------------------------------------

ConsoleMethod(NetConnection, connectLocal, const char*, 2, 2,
              "@brief Connects with the server-side half of a connection in this process.\n\n"
              "@return An empty string on success, or \"error\".\n@ingroup Networking")
{
    NetConnection* connection = dynamic_cast<NetConnection*>(object);
    return connection ? connection->connectLocal() : "error";
}

ConsoleMethod(
    NetConnection, setSimulatedNetParams, void, 4, 4,
    "(float packetLoss, int delay)\n@brief Simulate network issues on the connection for "
    "testing.\n\n@param packetLoss The fraction of packets that will be lost, 0 to 1.\n@param delay "
    "Delay in milliseconds to add to packets.\n@ingroup Networking")
{
    if (NetConnection* connection = dynamic_cast<NetConnection*>(object))
        connection->setSimulatedNetParams(static_cast<float>(std::atof(argv[2].getText())),
                                          static_cast<std::int32_t>(std::atoi(argv[3].getText())));
}

ConsoleMethod(NetConnection, checkMaxRate, void, 2, 2,
              "@brief Ensures that all configured packet rates and sizes meet minimum requirements.\n"
              "@ingroup Networking")
{
    if (NetConnection* connection = dynamic_cast<NetConnection*>(object))
        connection->checkMaxRate();
}

ConsoleMethod(NetConnection, getAddress, const char*, 2, 2,
              "@brief Returns the far end network address for the connection.\n@ingroup Networking")
{
    NetConnection* connection = dynamic_cast<NetConnection*>(object);
    // A local pair has no network address to format, so it answers "local"; an object that isn't a
    // connection gives an empty string.
    if (!connection || connection->isLocalConnection())
        return connection ? "local" : "";
    char text[256];
    Net::addressToString(connection->getNetAddress(), text);
    // The text sits in a local buffer that ends with this call, so the result is handed to
    // storeScriptResult and its pointer is returned instead.
    return EngineAPI::storeScriptResult(String(text));
}

ConsoleMethod(NetConnection, getPing, std::int32_t, 2, 2,
              "@brief Returns the average round trip time (in ms) for the connection.\n@ingroup Networking")
{
    NetConnection* connection = dynamic_cast<NetConnection*>(object);
    // The smoothed average, with the fraction cut off: 85.9 is reported as 85.
    return connection ? static_cast<std::int32_t>(connection->getRoundTripTime()) : 0;
}

ConsoleMethod(NetConnection, getPacketLoss, std::int32_t, 2, 2,
              "@brief Returns the percentage of packets lost per tick.\n@ingroup Networking")
{
    NetConnection* connection = dynamic_cast<NetConnection*>(object);
    // The loss is kept as a fraction, so 0.25 is reported as 25.
    return connection ? static_cast<std::int32_t>(connection->getPacketLoss() * 100.0f) : 0;
}
