// Packet headers, sequence widening, delivery notifications and the drops of
// packets that do not belong.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/connectionProtocol.h"
#include "core/stream/bitStream.h"
#include "core/stream/streamBits.h"
#include "support/logCapture.h"

namespace
{
// Drives a ConnectionProtocol with hand-built packets and compares its state and callbacks with
// expected values, with no network involved. A test fills a Header, packet() encodes it bit by
// bit, and receive() feeds the bytes to receivePacket(), whose callbacks land in the counters and
// lists of this subclass. Outgoing traffic takes the other way: writePacketHeader() only writes
// into the test's own stream and advances the send state, while packets the protocol sends by
// itself arrive in sent. An acknowledgement counts only for a sequence already written, so tests
// that feed acks write data headers first.
class Peer : public ConnectionProtocol
{
public:
    using ConnectionProtocol::mAckMask;
    using ConnectionProtocol::mHighestAckedSeq;
    using ConnectionProtocol::mLastSendSeq;
    using ConnectionProtocol::mLastSeqRecvd;

    std::vector<std::vector<std::uint8_t>> sent;
    /// 'D' delivered, 'L' lost, in order.
    std::string notifications;
    // Counted rather than flagged, so that a test can tell one call from two.
    std::int32_t accepted = 0;
    std::int32_t established = 0;
    std::vector<std::int32_t> payloads;

    void sendPacket(BitStream& stream) override
    {
        // The bytes are copied because the stream is only borrowed for the call, and a test
        // decodes them later.
        sent.emplace_back(stream.getBuffer(), stream.getBuffer() + stream.getPosition());
    }
    void onPacketAccepted() override { ++accepted; }
    void onConnectionEstablished() override { ++established; }
    void onDeliveryNotify(bool delivered) override { notifications += delivered ? 'D' : 'L'; }
    // Reads the same 8 bits that packet() appends after the header of a data packet; the two
    // widths must change together.
    void onDataPacket(BitStream& stream) override { payloads.push_back(stream.readInt(8)); }

    /// Receives a packet made of the given bytes.
    void receive(std::vector<std::uint8_t> bytes)
    {
        // The stream works on this call's own copy of the bytes, so one packet can be received
        // repeatedly or come from a const table.
        BitStream stream(bytes.data(), std::int32_t(bytes.size()));
        receivePacket(stream);
    }
};

// The defaults form a packet that a fresh peer accepts: the first sequence, no acknowledgements
// and a payload of 42. Each test changes only the fields it is about.
struct Header
{
    std::uint32_t connectBit = 0;
    std::uint32_t sequence = 1;
    std::uint32_t highestAck = 0;
    std::uint32_t type = ConnectionProtocol::DataPacket;
    std::uint32_t ackBytes = 0;
    // Bit 0 stands for highestAck itself and bit n for the packet n before it. With highestAck 3,
    // 0b101 says that 3 and 1 arrived and 2 did not.
    std::uint32_t ackMask = 0;
    std::int32_t payload = 42;
};

// Field order and widths must match what the protocol reads. Values are not checked here, so that
// malformed headers can be built too.
std::vector<std::uint8_t> packet(const Header& header)
{
    std::vector<std::uint8_t> bytes(16, 0);
    BitStream stream(bytes.data(), std::int32_t(bytes.size()));
    stream.writeFlag(true);
    stream.writeInt(std::int32_t(header.connectBit), 1);
    // Only the low nine bits travel: 555 goes out as 43, and the receiver has to widen it again.
    stream.writeInt(std::int32_t(header.sequence & 0x1FF), 9);
    stream.writeInt(std::int32_t(header.highestAck & 0x1FF), 9);
    stream.writeInt(std::int32_t(header.type), 2);
    stream.writeInt(std::int32_t(header.ackBytes), 3);
    // The mask is as wide as ackBytes says, from no bits at 0 up to 32. The cap lets an invalid
    // count such as 5 be encoded without asking for a 40-bit integer.
    stream.writeInt(std::int32_t(header.ackMask),
                    header.ackBytes >= 4 ? 32 : std::int32_t(header.ackBytes * 8));
    if (header.type == ConnectionProtocol::DataPacket)
        stream.writeInt(header.payload, 8);
    // Cuts the buffer to the bytes in use. A default data packet has 25 header bits and 8 payload
    // bits, 33 in all, and so takes 5 bytes.
    bytes.resize(stream.getPosition());
    return bytes;
}
} // namespace

TEST(ConnectionProtocol, AFirstDataPacketHasTheShortestHeader)
{
    Peer peer;
    std::uint8_t buffer[16] = {};
    BitStream stream(buffer, sizeof(buffer));
    peer.writePacketHeader(stream, ConnectionProtocol::DataPacket);
    // The fixed part is 1 + 1 + 9 + 9 + 2 + 3 = 25 bits. The string below lists each field from
    // its lowest bit, which is why sequence 1 starts with the 1.
    EXPECT_EQ(stream.getBitPosition(), ConnectionProtocol::HeaderBits);
    // Flag, connect bit, sequence 1, last received 0, type 0, no ack bytes.
    EXPECT_EQ(test::streamBits(stream), "1"
                              "0"
                              "100000000"
                              "000000000"
                              "00"
                              "000");
    EXPECT_EQ(peer.getLastSendSequence(), 1u);

    // Pings and acks do not take a sequence.
    BitStream ping(buffer, sizeof(buffer));
    peer.writePacketHeader(ping, ConnectionProtocol::PingPacket);
    EXPECT_EQ(peer.getLastSendSequence(), 1u);
}

TEST(ConnectionProtocol, SequencesWidenAcrossTheNineBitWrap)
{
    Peer peer;
    peer.mLastSeqRecvd = 510;
    Header near;
    // After 510 the nine bits wrap at 512, so a received 3 means 512 + 3 = 515, five ahead.
    near.sequence = 3;
    peer.receive(packet(near));
    EXPECT_EQ(peer.mLastSeqRecvd, 515u);
    EXPECT_EQ(peer.payloads, (std::vector<std::int32_t>{42}));

    Header far;
    // 40 past the last received sequence is too far ahead, so the packet is dropped: neither the
    // sequence nor the accepted count moves.
    far.sequence = 515 + 40;
    peer.receive(packet(far));
    EXPECT_EQ(peer.mLastSeqRecvd, 515u);
    EXPECT_EQ(peer.accepted, 1);
}

TEST(ConnectionProtocol, TheAckMaskRecordsWhichDataPacketsArrived)
{
    Peer peer;
    for (std::uint32_t sequence : {1u, 2u, 4u})
    {
        Header header;
        header.sequence = sequence;
        peer.receive(packet(header));
    }
    // The newest packet is bit 0, and each step in sequence shifts the mask up. From the low end
    // the bits stand for 4 (arrived), 3 (missing), 2 and 1 (both arrived).
    EXPECT_EQ(peer.mAckMask & 0xF, 0b1101u);

    // The next header acknowledges them all in whole bytes.
    std::uint8_t buffer[16] = {};
    BitStream stream(buffer, sizeof(buffer));
    peer.writePacketHeader(stream, ConnectionProtocol::AckPacket);
    // Four sequences fit into one mask byte, hence 8 bits more than the bare header.
    EXPECT_EQ(stream.getBitPosition(), ConnectionProtocol::HeaderBits + 8);
}

TEST(ConnectionProtocol, AcknowledgementsNotifyEveryPacketOnceInOrder)
{
    Peer peer;
    std::uint8_t buffer[16] = {};
    for (int i = 0; i < 3; ++i)
    {
        BitStream stream(buffer, sizeof(buffer));
        peer.writePacketHeader(stream, ConnectionProtocol::DataPacket);
    }
    Header header;
    header.highestAck = 3;
    header.ackBytes = 1;
    // Packets 1 and 3 arrived and 2 was lost, so a single header settles all three.
    header.ackMask = 0b101;
    peer.receive(packet(header));
    EXPECT_EQ(peer.notifications, "DLD");
    EXPECT_EQ(peer.established, 1);
    EXPECT_TRUE(peer.isEstablished());

    // The same acknowledgement again notifies nothing new.
    header.sequence = 2;
    peer.receive(packet(header));
    EXPECT_EQ(peer.notifications, "DLD");
    EXPECT_EQ(peer.established, 1);
}

TEST(ConnectionProtocol, APingIsAnsweredWithOneAck)
{
    Peer peer;
    Header ping;
    ping.type = ConnectionProtocol::PingPacket;
    peer.receive(packet(ping));
    ASSERT_EQ(peer.sent.size(), 1u);
    EXPECT_TRUE(peer.payloads.empty());
    // A ping counts as accepted although it brings no payload.
    EXPECT_EQ(peer.accepted, 1);

    BitStream answer(peer.sent[0].data(), std::int32_t(peer.sent[0].size()));
    // Skips the flag, connect bit, sequence and highest ack, in the order they were written, to
    // reach the type.
    answer.readFlag();
    answer.readInt(1);
    answer.readInt(9);
    answer.readInt(9);
    EXPECT_EQ(answer.readInt(2), std::int32_t(ConnectionProtocol::AckPacket));
}

TEST(ConnectionProtocol, ADuplicateDeliversItsAcksButNotItsPayload)
{
    Peer peer;
    std::uint8_t buffer[16] = {};
    BitStream stream(buffer, sizeof(buffer));
    // Gives the peer a sequence 1 that the second packet below can acknowledge.
    peer.writePacketHeader(stream, ConnectionProtocol::DataPacket);

    Header header;
    peer.receive(packet(header));
    EXPECT_EQ(peer.payloads.size(), 1u);
    header.highestAck = 1;
    header.ackBytes = 1;
    header.ackMask = 1;
    // Still sequence 1, so the payload is not delivered again, but the acknowledgement it now
    // carries is processed.
    peer.receive(packet(header));
    EXPECT_EQ(peer.payloads.size(), 1u);
    EXPECT_EQ(peer.notifications, "D");
    EXPECT_EQ(peer.accepted, 2);
}

TEST(ConnectionProtocol, TheWindowFillsAtThirtyUnacknowledgedPackets)
{
    Peer peer;
    std::uint8_t buffer[16] = {};
    // Nothing is acknowledged here, so each data header adds one outstanding packet; the
    // thirtieth, written below, fills the window.
    for (int i = 0; i < 29; ++i)
    {
        BitStream stream(buffer, sizeof(buffer));
        peer.writePacketHeader(stream, ConnectionProtocol::DataPacket);
    }
    EXPECT_FALSE(peer.isWindowFull());
    BitStream stream(buffer, sizeof(buffer));
    peer.writePacketHeader(stream, ConnectionProtocol::DataPacket);
    EXPECT_TRUE(peer.isWindowFull());
}

TEST(ConnectionProtocol, PacketsThatDoNotBelongAreDroppedWithoutATrace)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    Header foreign;
    foreign.connectBit = 1;
    Header tooManyAckBytes;
    tooManyAckBytes.ackBytes = 5;
    Header badType;
    badType.type = 3;
    Header farAhead;
    farAhead.sequence = 40;
    Header unsentAck;
    // Each peer below has written only sequence 1, so acknowledging 2 refers to a packet that
    // never went out.
    unsentAck.highestAck = 2;
    unsentAck.ackBytes = 1;
    unsentAck.ackMask = 3;
    std::vector<std::uint8_t> cut = packet(Header{});
    // 16 bits end inside the highest-ack field, before the type is reached.
    cut.resize(2);
    Header shortMask;
    shortMask.ackBytes = 4;
    std::vector<std::uint8_t> cutMask = packet(shortMask);
    // 32 bits hold the 25 fixed ones and only 7 of the 32 mask bits announced.
    cutMask.resize(4);
    const Case cases[] = {
        {"foreign connection", packet(foreign)},
        {"ack count above 4", packet(tooManyAckBytes)},
        {"type 3", packet(badType)},
        {"far ahead", packet(farAhead)},
        {"ack of unsent packets", packet(unsentAck)},
        {"header cut short", cut},
        {"ack mask cut short", cutMask},
        {"empty", {}},
    };
    for (const Case& c : cases)
    {
        // A fresh peer for each case, so that no case can hide or cause a change seen in another.
        Peer peer;
        std::uint8_t buffer[16] = {};
        BitStream stream(buffer, sizeof(buffer));
        peer.writePacketHeader(stream, ConnectionProtocol::DataPacket);
        peer.receive(c.bytes);
        EXPECT_EQ(peer.accepted, 0) << c.name;
        EXPECT_EQ(peer.mLastSeqRecvd, 0u) << c.name;
        EXPECT_EQ(peer.mHighestAckedSeq, 0u) << c.name;
        EXPECT_EQ(peer.mAckMask, 0u) << c.name;
        EXPECT_TRUE(peer.notifications.empty()) << c.name;
        EXPECT_TRUE(peer.payloads.empty()) << c.name;
        // A dropped packet must not provoke an answer either. The header written above does not
        // count, since it never goes through sendPacket().
        EXPECT_TRUE(peer.sent.empty()) << c.name;
    }
}

TEST(ConnectionProtocol, StateAndLoggingLines)
{
    Peer peer;
    peer.setConnectSequence(7);
    std::uint8_t buffer[16] = {};
    BitStream header(buffer, sizeof(buffer));
    peer.writePacketHeader(header, ConnectionProtocol::DataPacket);

    std::uint8_t stateBytes[256] = {};
    BitStream out(stateBytes, sizeof(stateBytes));
    peer.writeState(out);
    // 153 bytes, which the 256-byte buffer holds with room to spare.
    EXPECT_EQ(out.getPosition(), 32u * 4 + 6 * 4 + 1);
    Peer copy;
    BitStream in(stateBytes, sizeof(stateBytes));
    EXPECT_TRUE(copy.readState(in));
    EXPECT_EQ(copy.getLastSendSequence(), 1u);

    // The switch is static and shared by all connections, so it is turned off again after the
    // packet to keep later tests quiet.
    ConnectionProtocol::setLogging(true);
    test::LogCapture log;
    Header data;
    // The low bit of connect sequence 7, which the copy knows only from the state it read.
    data.connectBit = 1;
    // With nothing received so far, a jump to 3 reports 1 and 2 as missing before 3 itself is
    // logged.
    data.sequence = 3;
    data.highestAck = 1;
    data.ackBytes = 1;
    data.ackMask = 1;
    copy.receive(packet(data));
    ConnectionProtocol::setLogging(false);
    for (const char* line : {"Not recv 1", "Not recv 2", "Recv 3 DataPacket", "Ack 1 1"})
        EXPECT_TRUE(log.contains(line)) << line;
}
