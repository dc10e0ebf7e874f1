// Packet headers, acknowledgement bookkeeping and the DNetSetLogging script
// function.
//
// Header, in bit-stream order: game-packet flag (1), low bit of the connect
// sequence (1), send sequence (9), last sequence received (9), packet type
// (2), ack byte count n (3), then the low 8n bits of the ack mask.
#include "core/connectionProtocol.h"

#include <cstring>

#include "core/log/log.h"
#include "core/stream/bitStream.h"
#include "core/util/wrapOrder.h"

namespace
{
bool gLogging = false;
ConnectionProtocol::ReceivedSizeObserver gReceivedSizeObserver = nullptr;

constexpr std::uint32_t kSequenceMask = 0x1FF;
constexpr std::uint32_t kSequenceWrap = 512;
// A packet more than this far ahead of the last one received is dropped.
constexpr std::uint32_t kMaxSequenceGap = 31;

const char* const kPacketTypeNames[] = {"DataPacket", "PingPacket", "AckPacket"};

std::int32_t maskBits(std::uint32_t byteCount)
{
    return byteCount == 4 ? 32 : std::int32_t(byteCount * 8);
}

// The full sequence nearest at or above reference whose low 9 bits are low.
std::uint32_t widen(std::uint32_t reference, std::uint32_t low)
{
    std::uint32_t full = (reference & ~kSequenceMask) | low;
    if (WrapOrder::isAfter(reference, full))
        full += kSequenceWrap;
    return full;
}
} // namespace

ConnectionProtocol::ConnectionProtocol()
    : mLastSeqRecvd(0), mHighestAckedSeq(0), mLastSendSeq(0), mAckMask(0), mConnectSequence(0),
      mLastRecvAckAck(0), mConnectionEstablished(false)
{
    std::memset(mLastSeqRecvdAtSend, 0, sizeof(mLastSeqRecvdAtSend));
}

void ConnectionProtocol::setLogging(bool enabled)
{
    gLogging = enabled;
}

bool ConnectionProtocol::isLogging()
{
    return gLogging;
}

void ConnectionProtocol::setReceivedSizeObserver(ReceivedSizeObserver observer)
{
    gReceivedSizeObserver = observer;
}

void ConnectionProtocol::writeState(Stream& stream)
{
    for (const std::uint32_t sequence : mLastSeqRecvdAtSend)
        stream.write(sequence);
    stream.write(mLastSeqRecvd);
    stream.write(mHighestAckedSeq);
    stream.write(mLastSendSeq);
    stream.write(mAckMask);
    stream.write(mConnectSequence);
    stream.write(mLastRecvAckAck);
    stream.write(std::uint8_t(mConnectionEstablished ? 1 : 0));
}

bool ConnectionProtocol::readState(Stream& stream)
{
    for (std::uint32_t& sequence : mLastSeqRecvdAtSend)
        (void)stream.read(&sequence);
    (void)stream.read(&mLastSeqRecvd);
    (void)stream.read(&mHighestAckedSeq);
    (void)stream.read(&mLastSendSeq);
    (void)stream.read(&mAckMask);
    (void)stream.read(&mConnectSequence);
    (void)stream.read(&mLastRecvAckAck);
    std::uint8_t established = 0;
    (void)stream.read(&established);
    mConnectionEstablished = established != 0;
    return true;
}

void ConnectionProtocol::writePacketHeader(BitStream& stream, PacketType type)
{
    // Whole bytes that acknowledge every packet the peer does not yet know about.
    std::uint32_t ackByteCount = (mLastSeqRecvd - mLastRecvAckAck + 7) / 8;
    if (ackByteCount > 4)
        ackByteCount = 4;
    if (type == DataPacket)
        ++mLastSendSeq;

    stream.writeFlag(true);
    stream.writeInt(std::int32_t(mConnectSequence & 1), 1);
    stream.writeInt(std::int32_t(mLastSendSeq & kSequenceMask), 9);
    stream.writeInt(std::int32_t(mLastSeqRecvd & kSequenceMask), 9);
    stream.writeInt(std::int32_t(type), 2);
    stream.writeInt(std::int32_t(ackByteCount), 3);
    stream.writeInt(std::int32_t(mAckMask), maskBits(ackByteCount));

    if (gLogging)
        Log::printLine("build hdr %d %d", std::int32_t(mLastSendSeq), std::int32_t(type));
    if (type == DataPacket)
        mLastSeqRecvdAtSend[mLastSendSeq & 31] = mLastSeqRecvd;
}

void ConnectionProtocol::sendHeaderOnly(PacketType type)
{
    std::uint8_t buffer[16] = {};
    BitStream stream(buffer, sizeof(buffer));
    writePacketHeader(stream, type);
    if (gLogging)
        Log::printLine(type == PingPacket ? "send ping %d" : "send ack %d", std::int32_t(mLastSendSeq));
    sendPacket(stream);
}

void ConnectionProtocol::sendPing()
{
    sendHeaderOnly(PingPacket);
}

void ConnectionProtocol::sendAck()
{
    sendHeaderOnly(AckPacket);
}

void ConnectionProtocol::receivePacket(BitStream& stream)
{
    if (gReceivedSizeObserver != nullptr)
        gReceivedSizeObserver(std::int32_t(stream.getStreamSize()));

    stream.readFlag();
    const std::uint32_t connectBit = std::uint32_t(stream.readInt(1));
    const std::uint32_t sequenceBits = std::uint32_t(stream.readInt(9));
    const std::uint32_t highestAckBits = std::uint32_t(stream.readInt(9));
    const std::uint32_t type = std::uint32_t(stream.readInt(2));
    const std::uint32_t ackByteCount = std::uint32_t(stream.readInt(3));
    if (connectBit != (mConnectSequence & 1) || ackByteCount > 4 || type == InvalidPacketType)
        return;
    const std::uint32_t packetAckMask = std::uint32_t(stream.readInt(maskBits(ackByteCount)));
    // A header cut short would otherwise be taken as zeros.
    if (stream.hasError())
        return;

    const std::uint32_t sequence = widen(mLastSeqRecvd, sequenceBits);
    if (WrapOrder::isAfter(sequence, mLastSeqRecvd + kMaxSequenceGap))
        return;
    const std::uint32_t highestAck = widen(mHighestAckedSeq, highestAckBits);
    if (WrapOrder::isAfter(highestAck, mLastSendSeq))
        return;

    if (gLogging)
    {
        for (std::uint32_t missed = mLastSeqRecvd + 1; missed < sequence; ++missed)
            Log::printLine("Not recv %d", std::int32_t(missed));
        Log::printLine("Recv %d %s", std::int32_t(sequence), kPacketTypeNames[type]);
    }

    mAckMask <<= sequence - mLastSeqRecvd;
    if (type == DataPacket)
        mAckMask |= 1;

    for (std::uint32_t i = mHighestAckedSeq + 1; WrapOrder::isAtOrAfter(highestAck, i); ++i)
    {
        // Packets older than the mask's 32 bits cannot be confirmed: lost.
        const std::uint32_t age = highestAck - i;
        const bool delivered = age < 32 && ((packetAckMask >> age) & 1) != 0;
        onDeliveryNotify(delivered);
        if (gLogging)
            Log::printLine("Ack %d %d", std::int32_t(i), delivered ? 1 : 0);
        if (delivered)
        {
            mLastRecvAckAck = mLastSeqRecvdAtSend[i & 31];
            if (!mConnectionEstablished)
            {
                mConnectionEstablished = true;
                onConnectionEstablished();
            }
        }
    }
    if (sequence - mLastRecvAckAck > 32)
        mLastRecvAckAck = sequence - 32;
    mHighestAckedSeq = highestAck;

    if (type == PingPacket)
        sendAck();
    onPacketAccepted();

    if (sequence == mLastSeqRecvd)
        return;
    mLastSeqRecvd = sequence;
    if (type == DataPacket)
        onDataPacket(stream);
}
