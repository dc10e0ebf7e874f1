// Demo files of a connection: the start block, the blocks recorded while a
// local pair runs, playback to the same events without a datagram, and
// damaged files refused with an error.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "platform/platformTime.h"
#include "sim/netInterfaceTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// The receiving end makes its own copies of the events, which a test holds no pointer to, so they
// report here. Being a local static, the log is built on first use and does not depend on the
// order of static initialization.
std::vector<std::int32_t>& demoEventLog()
{
    static std::vector<std::int32_t> log;
    return log;
}
} // namespace

class DemoTestEvent : public NetEvent
{
public:
    static ConcreteClassRep<DemoTestEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    // The default index is needed because the receiving side creates the event through its class
    // record, without arguments, and only then fills it in with unpack.
    explicit DemoTestEvent(std::int32_t index = 0) : mIndex(index) {}
    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    // Sixteen bits hold 0 to 65535; the tests use 0 to 39 and 1000. pack and unpack must agree on
    // the width, or the rest of the packet would be misread.
    void pack(NetConnection*, BitStream* stream) override { stream->writeInt(mIndex, 16); }
    void unpack(NetConnection*, BitStream* stream) override { mIndex = stream->readInt(16); }
    void process(NetConnection*) override { demoEventLog().push_back(mIndex); }

private:
    std::int32_t mIndex;
};
// The group and kind enter the class in the list from which event class ids are drawn. DirAny lets
// the server send it to the client, as the playback test does.
ConcreteClassRep<DemoTestEvent> DemoTestEvent::sClassRep("DemoTestEvent", "TypeDemoTestEvent", nullptr, "",
                                                         nullptr, AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::NetEventKind, NetEvent::DirAny);

class DemoTestConnection : public NetConnection
{
public:
    static ConcreteClassRep<DemoTestConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    bool allowsRemoteCreation() override { return true; }
    void onEstablished(bool connecting) override
    {
        if (connecting)
            setIsConnectionToServer();
    }
    void onDemoPlaybackEnded() override { ++sPlaybackEnded; }
    // Static because the player no longer exists once playback has ended, so the count could not
    // be read from the object.
    static std::int32_t sPlaybackEnded;
};
std::int32_t DemoTestConnection::sPlaybackEnded = 0;
ConcreteClassRep<DemoTestConnection>
    DemoTestConnection::sClassRep("DemoTestConnection", "TypeDemoTestConnection", &NetConnection::sClassRep);

namespace
{
class NetConnectionDemos : public ::testing::Test
{
protected:
    // The log and the counter outlive a test, so each one starts by resetting them.
    void SetUp() override
    {
        demoEventLog().clear();
        DemoTestConnection::sPlaybackEnded = 0;
    }

    static void pumpPair(NetConnection* a, NetConnection* b, std::int32_t rounds)
    {
        for (std::int32_t i = 0; i < rounds; ++i)
        {
            Platform::advanceTime(8);
            Sim::advanceTime(8);
            a->trySendPacket();
            b->trySendPacket();
        }
    }

    std::string readFile(const std::string& relative) const
    {
        // Binary mode keeps the bytes as written, with no line end translation. A file that cannot
        // be opened yields an empty string, which the size checks in the tests then catch.
        std::ifstream in(mFolder.native(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The offset need not be a multiple of four, hence the copy instead of a cast. The value is
    // taken in the machine's own byte order, and the caller must know that four bytes exist at the
    // offset.
    static std::uint32_t u32At(const std::string& bytes, std::size_t offset)
    {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"demos"};
};
} // namespace

TEST_F(NetConnectionDemos, StartBlockSizeIsItsBytesPlusOne)
{
    auto* connection = new DemoTestConnection();
    ASSERT_TRUE(connection->addToSim());
    // Set to a known value so that the first word of the file can be recognized.
    connection->setProtocolVersion(12);
    const std::string path = mFolder.path("start.dem");
    ASSERT_TRUE(connection->startDemoRecording(path.c_str()));
    connection->stopDemoRecording();

    InfiniteBitStream block;
    // No packet has passed since recording began, so writing the state again gives a block of the
    // same length as the one in the file.
    connection->writeDemoState(&block);
    const std::string bytes = readFile("start.dem");
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(u32At(bytes, 0), 12u);
    const std::uint32_t size = u32At(bytes, 4);
    // The file is a four-byte protocol version, a four-byte size and the block. The size counts
    // one byte more than the stream position after writing the state.
    EXPECT_EQ(size, block.getPosition() + 1);
    EXPECT_EQ(bytes.size(), 8u + size);
    // Protocol state (153 bytes), round trip and loss, no paths, 32 empty
    // string slots: then the count of outstanding packets, 0 here.
    EXPECT_EQ(u32At(bytes, 8 + 153 + 8 + 4 + 32), 0u);
    connection->deleteObject();
}

// A block header has 16 bits: the type in the upper 4 and the size in the lower 12. Type 16 and
// size 4096 each need one bit more, so those two calls must leave no trace, while type 3 with 4095
// bytes is the largest size that fits.
TEST_F(NetConnectionDemos, OversizedBlocksAreNotRecorded)
{
    auto* connection = new DemoTestConnection();
    ASSERT_TRUE(connection->addToSim());
    ASSERT_TRUE(connection->startDemoRecording(mFolder.path("blocks.dem").c_str()));
    std::vector<std::uint8_t> data(4096, 7);
    connection->recordDemoBlock(16, 0, nullptr);
    connection->recordDemoBlock(0, 4096, data.data());
    connection->recordDemoBlock(3, 4095, data.data());
    connection->recordDemoBlock(1, 0, nullptr);
    connection->stopDemoRecording();

    const std::string bytes = readFile("blocks.dem");
    // Offset of the first recorded block: the eight leading bytes and the start block are skipped.
    const std::size_t blocks = 8 + u32At(bytes, 4);
    // Two blocks remain, a 2-byte header with 4095 bytes of data and a header alone. The first
    // header is 3 * 4096 + 4095 = 0x3FFF, stored low byte first; the second is 0x1000, so its last
    // byte is 0x10.
    ASSERT_EQ(bytes.size(), blocks + 2 + 4095 + 2);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[blocks]) | static_cast<std::uint8_t>(bytes[blocks + 1]) << 8,
              3 * 4096 + 4095);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[blocks + 2 + 4095 + 1]), 0x10); // type 1, size 0
    connection->deleteObject();
}

TEST_F(NetConnectionDemos, RecordedClientPlaysBackToTheSameEventsWithoutSending)
{
    auto* client = new DemoTestConnection();
    ASSERT_TRUE(client->addToSim());
    ASSERT_STREQ(client->connectLocal(), "");
    NetConnection* server = client->getRemoteConnection();
    pumpPair(client, server, 5);
    // Recording starts on a connection already in use.
    server->queueNetEvent(new DemoTestEvent(1000));
    // Event 1000 goes out before recording starts, so the event sequences in the start block are
    // no longer at their beginning and playback has to continue from them. It has also run by the
    // time the log is cleared, which leaves exactly 40 entries to compare.
    server->trySendPacket(true);
    const std::string path = mFolder.path("pair.dem");
    ASSERT_TRUE(client->startDemoRecording(path.c_str()));
    demoEventLog().clear();
    for (std::int32_t i = 0; i < 40; ++i)
    {
        server->queueNetEvent(new DemoTestEvent(i));
        pumpPair(client, server, 3);
    }
    // Further rounds with nothing new queued let the last events arrive while the recording is
    // still open.
    pumpPair(client, server, 30);
    client->stopDemoRecording();
    const std::vector<std::int32_t> recorded = demoEventLog();
    ASSERT_EQ(recorded.size(), 40u);
    // Both ends go before playback, so the second log can only come from the recorded blocks.
    client->deleteObject();
    server->deleteObject();

    Net::init();
    nettest::PeerSocket peer;
    auto* player = new DemoTestConnection();
    ASSERT_TRUE(player->addToSim());
    // Were anything sent, it would arrive here.
    player->setNetAddress(nettest::loopback(peer.port()));
    ASSERT_TRUE(player->openDemoPlayback(path.c_str()));
    EXPECT_TRUE(player->isPlayingDemo());
    demoEventLog().clear();
    // The player is deleted when the demo ends, so its id is saved for the lookup. After
    // playNextDemoBlock has returned false the pointer must not be used.
    const SimObjectId id = player->getId();
    std::int32_t blocks = 0;
    // The bound keeps a playback that never ends from hanging the test.
    while (blocks < 100000 && player->playNextDemoBlock())
        ++blocks;
    EXPECT_GT(blocks, 40);
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    EXPECT_EQ(DemoTestConnection::sPlaybackEnded, 1);
    EXPECT_EQ(demoEventLog(), recorded);
    EXPECT_FALSE(peer.receive(100).has_value());
    Net::shutdown();
}

TEST_F(NetConnectionDemos, DamagedFilesAreRefusedWithAnError)
{
    // A valid start block of a fresh connection, to damage.
    InfiniteBitStream state;
    {
        // Lives on the stack and is never added to the simulation; only its written state is
        // needed.
        DemoTestConnection fresh;
        fresh.writeDemoState(&state);
    }
    const std::string good(reinterpret_cast<const char*>(state.getBuffer()), state.getPosition());
    // The size is passed apart from the block so that a case can claim more bytes than follow. The
    // version word stays 0.
    auto file = [](std::uint32_t size, const std::string& block)
    {
        std::string bytes(8, '\0');
        std::memcpy(&bytes[4], &size, 4);
        return bytes + block;
    };
    // The event state of the good block ends in a 0 flag, followed by the
    // ghost state of a connection without ghosts (its 32-bit sequence and a
    // 0 flag); the bad block has flag 1 and an id past the registry's range
    // there instead.
    constexpr std::int32_t kGhostStateBits = 33;
    const std::uint32_t idBits = AbstractClassRep::getClassBitSize(0, AbstractClassRep::NetEventKind);
    const std::uint32_t count = AbstractClassRep::getClassCount(0, AbstractClassRep::NetEventKind);
    // Spare bytes leave room for the class id, which may run past the end of the good block.
    std::vector<std::uint8_t> badEvents(good.size() + 16, 0);
    std::memcpy(badEvents.data(), good.data(), good.size());
    BitStream writer(badEvents.data(), static_cast<std::int32_t>(badEvents.size()));
    // Steps back over the 33 bits of ghost state and one more, onto the flag that ends the event
    // state.
    writer.setBitPosition(state.getBitPosition() - kGhostStateBits - 1);
    writer.writeFlag(true);
    // The first id that is no class equals the count. With 5 classes in 3 bits, 5 can be written,
    // as the field reaches 7. With 8 classes the field ends at 7, so 0 is written as a filler and
    // the loop below skips the case.
    writer.writeInt(static_cast<std::int32_t>((1u << idBits) - 1 >= count ? count : 0),
                    static_cast<std::int32_t>(idBits));
    const std::string badBlock(reinterpret_cast<const char*>(badEvents.data()), writer.getPosition() + 1);
    std::string badState = good;
    badState[32 * 4 + 8] = '\x7F'; // last sent sequence far past the acknowledged one
    // The largest next sequence with an event waiting after it: no sequence
    // is left for the event.
    std::vector<std::uint8_t> fullSequence(good.size() + 16, 0);
    std::memcpy(fullSequence.data(), good.data(), good.size());
    BitStream sequenceWriter(fullSequence.data(), static_cast<std::int32_t>(fullSequence.size()));
    // Goes back 32 bits further, to the next event sequence that stands before the flag.
    sequenceWriter.setBitPosition(state.getBitPosition() - kGhostStateBits - 1 - 32);
    sequenceWriter.write(std::uint32_t(0x7FFFFFFF));
    sequenceWriter.writeFlag(true);
    const std::string fullSequenceBlock(reinterpret_cast<const char*>(fullSequence.data()),
                                        sequenceWriter.getPosition() + 1);

    // The cases meant to get past the size checks add two zero bytes, enough for the header of a
    // first block. Without them they would end in the truncated file error, as "no first block"
    // does, before reaching the check they are for.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "NetConnection::openDemoPlayback - truncated file"},
        {"start block past the end", file(good.size() + 2, good),
         "NetConnection::openDemoPlayback - start block past the end of the file"},
        {"huge start block", file(0xFFFFFFF0u, good),
         "NetConnection::openDemoPlayback - start block past the end of the file"},
        {"event class out of range",
         file(static_cast<std::uint32_t>(badBlock.size()), badBlock) + std::string(2, '\0'),
         "NetConnection::openDemoPlayback - Invalid demo. (bad event class id)"},
        {"event sequence without room",
         file(static_cast<std::uint32_t>(fullSequenceBlock.size()), fullSequenceBlock) + std::string(2, '\0'),
         "NetConnection::openDemoPlayback - Invalid demo. (no room for the waiting events after the event "
         "sequence)"},
        {"bad sequencing state",
         file(static_cast<std::uint32_t>(badState.size()), badState) + std::string(2, '\0'),
         "NetConnection::openDemoPlayback - Invalid demo. (bad connection state)"},
        {"no first block", file(static_cast<std::uint32_t>(good.size()), good),
         "NetConnection::openDemoPlayback - truncated file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "event class out of range" && (1u << idBits) - 1 < count)
            continue; // every id the field can hold is a class
        mFolder.write("bad.dem", c.bytes);
        // A refused open does not delete the player, unlike a demo played to its end, so the test
        // has to.
        auto* player = new DemoTestConnection();
        ASSERT_TRUE(player->addToSim());
        // Capturing starts just before the open, so the error found must come from it.
        test::LogCapture log;
        EXPECT_FALSE(player->openDemoPlayback(mFolder.path("bad.dem").c_str()));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error));
        EXPECT_FALSE(player->isPlayingDemo());
        player->deleteObject();
    }
    auto* player = new DemoTestConnection();
    ASSERT_TRUE(player->addToSim());
    EXPECT_FALSE(player->openDemoPlayback(mFolder.path("missing.dem").c_str()));
    player->deleteObject();
    NetConnection::setLastErrorText("%s", "");
}
