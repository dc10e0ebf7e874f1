// Demo recording and playback: a file that keeps what one connection
// received and when it was allowed to send, so the same connection state
// can be rebuilt and the traffic replayed without a peer.
//
// File (integers little-endian): protocol version (u32), start block size S
// (u32: the start block's written bytes plus one), S bytes of start block (a
// bit stream, writeDemoState), then blocks to the end of the file: a u16
// header (type in the top 4 bits, size in the low 12) and size bytes.
#include <cstring>
#include <vector>

#include "console/console.h"
#include "core/stream/bitStream.h"
#include "core/stream/fileStream.h"
#include "scene/pathManager.h"
#include "sim/connectionStringTable.h"
#include "sim/netConnection.h"

namespace
{
// Bytes of one path and one knot in the start block.
constexpr std::uint32_t kPathHeaderBytes = 8;
constexpr std::uint32_t kKnotBytes = 16;
// More packets than the window holds were never outstanding.
constexpr std::uint32_t kMaxOutstandingNotes = 32;

std::uint32_t bytesLeft(const BitStream* stream)
{
    const std::int32_t left = stream->getReadByteSize();
    return left > 0 ? static_cast<std::uint32_t>(left) : 0;
}

bool readDemoBlockHeader(FileStream* file, std::uint32_t* type, std::uint32_t* size)
{
    std::uint16_t header = 0;
    if (!file->read(&header))
        return false;
    *type = header >> 12;
    *size = header & 0x0FFF;
    return true;
}
} // namespace

// ---- Recording -------------------------------------------------------------

bool NetConnection::startDemoRecording(const char* fileName)
{
    FileStream* file = FileStream::createAndOpen(String(fileName), Quenor::FS::AccessMode::Write);
    if (!file)
        return false;
    stopDemoRecording();
    mDemoWriteStream = file;
    file->write(mProtocolVersion);

    // Starts at 3000 bytes and grows as the state needs.
    InfiniteBitStream block;
    writeDemoState(&block);
    const std::uint32_t size = block.getPosition() + 1;
    // The byte past the written ones is part of the block; it goes out as 0.
    std::vector<std::uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), block.getBuffer(), size - 1);
    file->write(size);
    file->write(size, bytes.data());
    return true;
}

void NetConnection::recordDemoBlock(std::uint32_t type, std::uint32_t size, const void* data)
{
    if (!mDemoWriteStream || type > MaxDemoBlockType || size > MaxDemoBlockSize)
        return;
    mDemoWriteStream->write(static_cast<std::uint16_t>(type * 4096 + size));
    if (size != 0)
        mDemoWriteStream->write(size, data);
}

void NetConnection::stopDemoRecording()
{
    delete mDemoWriteStream;
    mDemoWriteStream = nullptr;
}

void NetConnection::receivePacket(BitStream& stream)
{
    // The events and callbacks of the packet may delete the connection: the
    // memory stays until the packet has been read (see readEventStream).
    SimObjectCallHold hold(this);
    if (mDemoWriteStream)
    {
        const std::uint32_t size = stream.getStreamSize();
        if (size <= MaxDemoBlockSize)
            recordDemoBlock(DemoPacketBlock, size, stream.getBuffer());
    }
    ConnectionProtocol::receivePacket(stream);
}

// ---- Start block -----------------------------------------------------------

void NetConnection::writeDemoState(BitStream* stream)
{
    ConnectionProtocol::writeState(*stream);
    stream->write(mRoundTripTime);
    stream->write(mPacketLoss);
    if (gClientPathManager)
        (void)gClientPathManager->dumpState(stream);
    else
        stream->write(std::uint32_t(0));
    if (mStringMap)
    {
        mStringMap->writeRemoteStrings(stream);
    }
    else
    {
        for (std::uint32_t i = 0; i < ConnectionStringMap::SlotCount; ++i)
            stream->write(std::uint8_t(0));
    }
    std::uint32_t noteCount = 0;
    for (PacketNote* walk = mNotifyQueueHead; walk; walk = walk->nextPacket)
        ++noteCount;
    stream->write(noteCount);
    writeEventState(stream);
    writeGhostState(stream);
}

bool NetConnection::readDemoState(BitStream* stream)
{
    (void)ConnectionProtocol::readState(*stream);
    // The sequencing fields bound the loops of the acknowledgement code.
    if (stream->hasError() || mLastSendSeq - mHighestAckedSeq > kMaxOutstandingNotes ||
        mLastSeqRecvd - mLastRecvAckAck > 32)
    {
        setLastErrorText("Invalid demo. (bad connection state)");
        return false;
    }
    (void)stream->read(&mRoundTripTime);
    (void)stream->read(&mPacketLoss);

    if (gClientPathManager)
    {
        if (!gClientPathManager->readState(stream))
            return false;
    }
    else
    {
        std::uint32_t pathCount = 0;
        if (!stream->read(&pathCount) || pathCount > bytesLeft(stream) / kPathHeaderBytes)
        {
            setLastErrorText("Invalid demo. (bad path count)");
            return false;
        }
        for (std::uint32_t path = 0; path < pathCount; ++path)
        {
            std::uint32_t first = 0;
            std::uint32_t knots = 0;
            if (!stream->read(&first) || !stream->read(&knots) || knots > bytesLeft(stream) / kKnotBytes)
            {
                setLastErrorText("Invalid demo. (bad path)");
                return false;
            }
            // Without a client path manager they are read past.
            stream->setPosition(stream->getPosition() + knots * kKnotBytes);
        }
    }

    if (!mStringMap)
    {
        // A recording of a translating connection makes this one translate.
        const std::int32_t start = stream->getBitPosition();
        ConnectionStringMap probe(this);
        probe.readRemoteStrings(stream);
        bool any = false;
        for (std::uint32_t slot = 0; slot < ConnectionStringMap::SlotCount; ++slot)
            any = any || probe.remoteString(slot).getString() != nullptr;
        stream->setBitPosition(start);
        if (any)
            enableStringTable();
    }
    if (mStringMap)
    {
        mStringMap->readRemoteStrings(stream);
    }
    else
    {
        for (std::uint32_t i = 0; i < ConnectionStringMap::SlotCount; ++i)
        {
            std::uint8_t present = 0;
            (void)stream->read(&present);
        }
    }

    std::uint32_t noteCount = 0;
    if (!stream->read(&noteCount) || noteCount > kMaxOutstandingNotes || stream->hasError())
    {
        setLastErrorText("Invalid demo. (bad packet count)");
        return false;
    }
    for (std::uint32_t i = 0; i < noteCount; ++i)
    {
        PacketNote* note = newPacketNote();
        if (mNotifyQueueTail)
            mNotifyQueueTail->nextPacket = note;
        else
            mNotifyQueueHead = note;
        mNotifyQueueTail = note;
    }
    return readEventState(stream) && readGhostState(stream);
}

void NetConnection::writeEventState(BitStream* stream)
{
    stream->write(static_cast<std::uint32_t>(mNextRecvEventSeq));
    for (EventNote* walk = mWaitSeqEvents; walk; walk = walk->next)
    {
        stream->writeFlag(true);
        const std::int32_t classId = walk->event->getClassRep()->getClassId(mClassGroup);
        stream->writeClassId(static_cast<std::uint32_t>(classId), AbstractClassRep::NetEventKind,
                             mClassGroup);
        walk->event->write(this, stream);
    }
    stream->writeFlag(false);
}

bool NetConnection::readEventState(BitStream* stream)
{
    std::uint32_t nextReceive = 0;
    if (!stream->read(&nextReceive) || nextReceive > 0x7FFFFFFFu)
    {
        setLastErrorText("Invalid demo. (bad event sequence)");
        return false;
    }
    mNextRecvEventSeq = static_cast<std::int32_t>(nextReceive);

    // The recording keeps the waiting events in order but not their
    // sequences: they are placed right after the next one expected.
    EventNote** tail = &mWaitSeqEvents;
    while (*tail)
        tail = &(*tail)->next;
    std::int64_t sequence = std::int64_t(mNextRecvEventSeq) + 1;
    while (stream->readFlag())
    {
        if (sequence > 0x7FFFFFFF)
        {
            setLastErrorText("Invalid demo. (no room for the waiting events after the event sequence)");
            return false;
        }
        const std::int32_t classId = stream->readClassId(AbstractClassRep::NetEventKind, mClassGroup);
        if (classId < 0)
        {
            setLastErrorText("Invalid demo. (bad event class id)");
            return false;
        }
        NetEvent* event = dynamic_cast<NetEvent*>(ConsoleObject::createById(
            mClassGroup, AbstractClassRep::NetEventKind, static_cast<std::uint32_t>(classId)));
        if (!event)
        {
            setLastErrorText("Invalid demo. (bad event class id)");
            return false;
        }
        event->addRef();
        event->mSourceId = getId();
        smLastError = String();
        event->unpack(this, stream);
        if (stream->hasError() || !smLastError.isEmpty())
        {
            event->release();
            if (smLastError.isEmpty())
                setLastErrorText("Invalid demo. (truncated event)");
            return false;
        }
        EventNote* entry = EventNote::alloc();
        entry->event = event;
        entry->sequence = static_cast<std::int32_t>(sequence++);
        *tail = entry;
        tail = &entry->next;
    }
    if (stream->hasError())
    {
        setLastErrorText("Invalid demo. (truncated event state)");
        return false;
    }
    return true;
}

// ---- Playback --------------------------------------------------------------

bool NetConnection::openDemoPlayback(const char* fileName)
{
    FileStream* file = FileStream::createAndOpen(String(fileName), Quenor::FS::AccessMode::Read);
    if (!file)
        return false;
    delete mDemoReadStream;
    mDemoReadStream = file;

    auto fail = [this](const char* reason)
    {
        Con::errorLine("NetConnection::openDemoPlayback - %s", reason);
        delete mDemoReadStream;
        mDemoReadStream = nullptr;
        return false;
    };

    std::uint32_t size = 0;
    if (!file->read(&mProtocolVersion) || !file->read(&size))
        return fail("truncated file");
    // The size comes from the file: it must lie inside it before anything
    // is allocated for it.
    const std::uint32_t fileSize = file->getStreamSize();
    const std::uint32_t position = file->getPosition();
    if (size == 0 || position > fileSize || size > fileSize - position)
        return fail("start block past the end of the file");
    std::vector<std::uint8_t> bytes(size);
    if (!file->read(size, bytes.data()))
        return fail("truncated file");
    {
        BitStream block(bytes.data(), static_cast<std::int32_t>(size));
        const String savedError = smLastError;
        smLastError = String();
        const bool read = readDemoState(&block);
        const String error = smLastError;
        smLastError = savedError;
        if (!read)
            return fail(error.isEmpty() ? "bad start block" : error.c_str());
    }

    if (!readDemoBlockHeader(file, &mDemoNextBlockType, &mDemoNextBlockSize))
        return fail("truncated file");
    return true;
}

bool NetConnection::playNextDemoBlock()
{
    if (!mDemoReadStream)
        return false;
    std::uint8_t data[MaxDemoBlockSize + 1];
    if (mDemoReadStream->read(mDemoNextBlockSize, data))
        replayDemoBlock(mDemoNextBlockType, mDemoNextBlockSize, data);
    // Replaying may have ended playback (a subclass deleting itself is
    // its own business, but a closed stream ends here).
    if (mDemoReadStream && readDemoBlockHeader(mDemoReadStream, &mDemoNextBlockType, &mDemoNextBlockSize))
        return true;
    onDemoPlaybackEnded();
    deleteObject();
    return false;
}

void NetConnection::replayDemoBlock(std::uint32_t type, std::uint32_t size, const void* data)
{
    if (type == DemoPacketBlock)
    {
        // The bit stream reads only; the block's bytes stay the caller's.
        BitStream stream(const_cast<void*>(data), static_cast<std::int32_t>(size));
        receivePacket(stream);
    }
    else if (type == DemoSendTickBlock)
    {
        trySendPacket(true);
    }
}
