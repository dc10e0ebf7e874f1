// Reads arbitrary bytes as a bit stream: strings, delta strings, bit sets,
// points and class ids, then the same bytes as a packet through the
// connection protocol. Reads past the end only set the error flag.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/connectionProtocol.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"

namespace
{
class Peer : public ConnectionProtocol
{
public:
    void sendPacket(BitStream& stream) override { sent += stream.getPosition(); }
    void onPacketAccepted() override { ++sent; }
    void onConnectionEstablished() override { ++sent; }
    void onDeliveryNotify(bool delivered) override { sent += delivered ? 1 : 0; }
    void onDataPacket(BitStream& stream) override
    {
        char text[256];
        (void)stream.readString(text);
    }
    std::uint32_t sent = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFu)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    {
        BitStream stream(bytes.data(), std::int32_t(bytes.size()));
        char previous[BitStream::StringBufferSize] = "previous string";
        char text[256];
        for (int round = 0; round < 4 && !stream.hasError(); ++round)
        {
            (void)stream.readString(text);
            stream.setStringBuffer(previous);
            (void)stream.readString(text);
            stream.setStringBuffer(nullptr);
            BitSet bits;
            stream.readBitSet(&bits);
            Point3F point;
            stream.readCompressedPoint(&point);
            stream.readNormalVector(&point, 8);
            stream.readVector(&point, 100.0f, 16);
            MatrixF transform;
            stream.readTransform(&transform);
            (void)stream.readClassId(0, 0);
            (void)stream.readRangedValue(0, 1000);
        }
    }
    // The packet against a peer that has sent a few packets of its own.
    Peer peer;
    std::uint8_t header[16];
    for (int i = 0; i < 3; ++i)
    {
        BitStream out(header, sizeof(header));
        peer.writePacketHeader(out, ConnectionProtocol::DataPacket);
    }
    for (int repeat = 0; repeat < 2; ++repeat)
    {
        BitStream packet(bytes.data(), std::int32_t(bytes.size()));
        peer.receivePacket(packet);
    }
    fuzz::reachedReader();
    return 0;
}
