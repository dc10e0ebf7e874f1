// The sequencing layer under a network connection: numbers every data
// packet, tells the peer in each header which of its packets arrived, turns
// the peer's acknowledgements into exactly one delivery notification per sent
// data packet (delivered or lost, in order), drops duplicates, foreign and
// far-ahead packets, and keeps the link alive with pings and acks.
//
// Contract: the derived connection sends the bits, handles the payload and
// acts on the notifications. Malformed or foreign packets are dropped without
// any change of state or notification. The owning connection makes every
// call; the logging flag is process-wide.
#pragma once

#include <cstdint>

class BitStream;
class Stream;

class ConnectionProtocol
{
public:
    /// Two bits in every header; 3 is invalid.
    enum PacketType : std::uint32_t
    {
        DataPacket = 0,
        PingPacket = 1,
        AckPacket = 2,
        InvalidPacketType = 3,
    };

    /// Bits of a header without acknowledgement bytes.
    static constexpr std::int32_t HeaderBits = 25;
    /// Unacknowledged data packets at which the window is full.
    static constexpr std::uint32_t WindowSize = 30;

    ConnectionProtocol();
    virtual ~ConnectionProtocol() = default;
    ConnectionProtocol(const ConnectionProtocol&) = delete;
    ConnectionProtocol& operator=(const ConnectionProtocol&) = delete;

    /// The whole sequencing state, for demo recordings.
    virtual void writeState(Stream& stream);
    /// Reads what writeState wrote; true.
    virtual bool readState(Stream& stream);
    /// Processes a received packet: acknowledgements, then the payload of a
    /// new data packet through onDataPacket.
    virtual void receivePacket(BitStream& stream);
    /// Sends the stream's bytes to the peer.
    virtual void sendPacket(BitStream& stream) = 0;
    /// Every accepted packet.
    virtual void onPacketAccepted() = 0;
    /// Once, at the first delivered data packet.
    virtual void onConnectionEstablished() = 0;
    /// One call per sent data packet, in sequence order.
    virtual void onDeliveryNotify(bool delivered) = 0;
    /// The payload of a new data packet; the stream is positioned after the header.
    virtual void onDataPacket(BitStream& stream) = 0;

    /// Writes a header; a data packet takes the next send sequence.
    void writePacketHeader(BitStream& stream, PacketType type);
    void sendPing();
    void sendAck();
    /// True while 30 or more data packets are unacknowledged; the owner
    /// sends no data packets then.
    bool isWindowFull() const { return mLastSendSeq - mHighestAckedSeq >= WindowSize; }

    /// Only the low bit travels; set before use.
    void setConnectSequence(std::uint32_t sequence) { mConnectSequence = sequence; }
    std::uint32_t getLastSendSequence() const { return mLastSendSeq; }
    bool isEstablished() const { return mConnectionEstablished; }

    static void setLogging(bool enabled);
    static bool isLogging();
    /// Told the size in bytes of every packet received; the script library
    /// publishes it as $Stats::netBitsReceived. None until one is set.
    using ReceivedSizeObserver = void (*)(std::int32_t size);
    static void setReceivedSizeObserver(ReceivedSizeObserver observer);

protected:
    /// The last received sequence at the time each of the last 32 data packets was sent.
    std::uint32_t mLastSeqRecvdAtSend[32];
    std::uint32_t mLastSeqRecvd;
    std::uint32_t mHighestAckedSeq;
    std::uint32_t mLastSendSeq;
    /// Bit i: the peer's packet mLastSeqRecvd - i was a data packet that arrived.
    std::uint32_t mAckMask;
    std::uint32_t mConnectSequence;
    /// The peer's sequence up to which it knows our acknowledgements.
    std::uint32_t mLastRecvAckAck;
    bool mConnectionEstablished;

private:
    void sendHeaderOnly(PacketType type);
};
