/*
 * Drives the sending and receiving string tables of a local connection pair, and the packing of
 * string handles and command arguments. sendIdFor gives a string a slot and queues an event that
 * teaches the peer; pump lets that event travel, after which the peer's table can be asked for the
 * same slot. Event counts come from writing the client's event stream to a scratch buffer and
 * requeueing it, so a count does not use up what it counts. Time moves only in pump, so a test
 * that does not call it sees a slot confirmed only through its own confirmDelivered call.
 */
#include "sim/connectionStringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"

// connectLocal needs a class that allows remote creation, since it makes the peer end from it.
// Both ends run onEstablished, so both get a string table: the client to hand out slots, the
// server to resolve them.
class StrMapTestConnection : public NetConnection
{
public:
    static ConcreteClassRep<StrMapTestConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    bool allowsRemoteCreation() override { return true; }
    void onEstablished(bool connecting) override
    {
        if (connecting)
            setIsConnectionToServer();
        enableStringTable();
    }
};
ConcreteClassRep<StrMapTestConnection> StrMapTestConnection::sClassRep("StrMapTestConnection",
                                                                       "TypeStrMapTestConnection",
                                                                       &NetConnection::sClassRep);

namespace
{
class ConnectionStrings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mClient = new StrMapTestConnection();
        ASSERT_TRUE(mClient->addToSim());
        ASSERT_STREQ(mClient->connectLocal(), "");
        mServer = mClient->getRemoteConnection();
    }
    void TearDown() override
    {
        mClient->deleteObject();
        mServer->deleteObject();
    }

    // Both clocks have to move: sending is paced by elapsed time, and 20 rounds amount to 160 ms.
    // The client sends first, so the server can answer within the same round.
    void pump(std::int32_t rounds)
    {
        for (std::int32_t i = 0; i < rounds; ++i)
        {
            Platform::advanceTime(8);
            Sim::advanceTime(8);
            mClient->trySendPacket();
            mServer->trySendPacket();
        }
    }

    /// Events waiting on the client, left in place.
    std::int32_t queuedEvents()
    {
        std::vector<std::uint8_t> buffer(BitStream::PacketBufferSize);
        BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        PacketNote note;
        mClient->writeEventStream(&stream, &note);
        std::int32_t count = 0;
        for (EventNote* walk = note.eventList; walk; walk = walk->next)
            ++count;
        // Writing moved the events from the queue to the note. Without giving them back, the next
        // count would miss them and they would not be delivered.
        mClient->requeueLostEvents(&note);
        return count;
    }

    static std::vector<NetStringRef> makeStrings(const char* prefix, std::int32_t count)
    {
        std::vector<NetStringRef> refs;
        for (std::int32_t i = 0; i < count; ++i)
            refs.emplace_back((std::string(prefix) + std::to_string(i)).c_str());
        return refs;
    }

    // Members are destroyed in reverse order, the kernel before the engine, and TearDown runs
    // before either, so the connections are deleted while both still exist.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    StrMapTestConnection* mClient = nullptr;
    NetConnection* mServer = nullptr;
};
} // namespace

TEST_F(ConnectionStrings, LeastRecentlyUsedSlotIsEvicted)
{
    ConnectionStringMap* map = mClient->getStringMap();
    ASSERT_NE(map, nullptr);
    pump(20); // 1024-byte packets, so one holds every queued event
    const std::vector<NetStringRef> refs = makeStrings("CstEvict", 33);
    // Starts as true so that the false seen below must have been written by the call.
    bool confirmed = true;
    for (std::uint32_t i = 0; i < 32; ++i)
    {
        EXPECT_EQ(map->sendIdFor(refs[i], confirmed), i);
        EXPECT_FALSE(confirmed);
    }
    EXPECT_EQ(queuedEvents(), 32);
    // All 32 slots are taken, so the 33rd string displaces refs[0], the one unused for longest.
    // That leaves refs[1] as the oldest, which is why refs[0] then returns in slot 1. Events: 32 +
    // 1 + 1 = 34.
    EXPECT_EQ(map->sendIdFor(refs[32], confirmed), 0u);
    EXPECT_EQ(map->lookupSendId(refs[32]), 0u);
    // The first string comes back in the second's slot, with a new event.
    EXPECT_EQ(map->sendIdFor(refs[0], confirmed), 1u);
    EXPECT_EQ(queuedEvents(), 34);
    // Asking again before delivery queues nothing more.
    EXPECT_EQ(map->sendIdFor(refs[0], confirmed), 1u);
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(queuedEvents(), 34);
}

TEST_F(ConnectionStrings, DeliveryConfirmsAndTeachesThePeer)
{
    ConnectionStringMap* map = mClient->getStringMap();
    const NetStringRef ref("CstTaught");
    bool confirmed = true;
    const std::uint32_t slot = map->sendIdFor(ref, confirmed);
    pump(30);
    EXPECT_EQ(map->sendIdFor(ref, confirmed), slot);
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(mServer->getStringMap()->remoteString(slot) == ref);
    EXPECT_TRUE(mServer->getStringMap()->remoteString(slot + 1).isNull());
    // Slot 99 lies past the 32 slots and must give a null reference, just as an untaught slot
    // does.
    EXPECT_TRUE(mServer->getStringMap()->remoteString(99).isNull());
}

TEST_F(ConnectionStrings, LateNoticeConfirmsNothing)
{
    ConnectionStringMap* map = mClient->getStringMap();
    const std::vector<NetStringRef> refs = makeStrings("CstLate", 33);
    bool confirmed = true;
    for (const NetStringRef& ref : refs)
        map->sendIdFor(ref, confirmed);
    // Slot 0 now holds the 33rd string; a notice for the first is stale.
    map->confirmDelivered(refs[0], 0);
    // A notice counts only if the slot still holds the string it names. The one for refs[0] must
    // leave refs[32] unconfirmed, or the sender would use a slot number the peer still ties to the
    // old string.
    EXPECT_EQ(map->sendIdFor(refs[32], confirmed), 0u);
    EXPECT_FALSE(confirmed);
    map->confirmDelivered(refs[32], 0);
    map->sendIdFor(refs[32], confirmed);
    EXPECT_TRUE(confirmed);
}

TEST_F(ConnectionStrings, StringHandlesTravelAsTextThenSlot)
{
    const NetStringRef ref("CstHandle");
    std::uint8_t first[64] = {};
    BitStream firstStream(first, sizeof(first));
    // The slot is not confirmed yet, so the text itself is sent and the server can read it with an
    // empty table. The call also starts the teaching, which the pump below completes.
    mClient->packStringHandle(&firstStream, ref);
    const std::int32_t textBits = firstStream.getBitPosition();
    BitStream firstReader(first, sizeof(first));
    EXPECT_TRUE(mServer->unpackStringHandle(&firstReader) == ref);

    pump(30);
    std::uint8_t second[64] = {};
    BitStream secondStream(second, sizeof(second));
    mClient->packStringHandle(&secondStream, ref);
    EXPECT_EQ(secondStream.getBitPosition(), 2 + ConnectionStringMap::SlotBits);
    EXPECT_GT(textBits, secondStream.getBitPosition());
    BitStream secondReader(second, sizeof(second));
    EXPECT_TRUE(mServer->unpackStringHandle(&secondReader) == ref);

    std::uint8_t none[4] = {};
    BitStream noneStream(none, sizeof(none));
    mClient->packStringHandle(&noneStream, NetStringRef());
    EXPECT_EQ(noneStream.getBitPosition(), 1);
}

TEST_F(ConnectionStrings, ArgumentsPackByKind)
{
    // A bits value of -1 leaves the length open. "-0" and "007" go as text because a number would
    // read back as "0" and "7", and the magnitude of -2147483648 needs 32 bits where the widest
    // form has 31. The "\x01" literal is split because the hex escape would otherwise take in the
    // 7.
    struct Case
    {
        const char* text;
        std::int32_t bits;
        const char* readBack;
    };
    // Kind (2); integers add sign (1), width selector (2) and the magnitude.
    const Case cases[] = {
        {"5", 2 + 1 + 2 + 7, "5"},
        {"-5", 2 + 1 + 2 + 7, "-5"},
        {"127", 2 + 1 + 2 + 7, "127"},
        {"128", 2 + 1 + 2 + 15, "128"},
        {"40000", 2 + 1 + 2 + 31, "40000"},
        {"2147483647", 2 + 1 + 2 + 31, "2147483647"},
        {"", 2, ""},
        {"\x01"
         "7",
         2 + 5,
         "\x01"
         "7"},
        {"-0", -1, "-0"},
        {"007", -1, "007"},
        {"-2147483648", -1, "-2147483648"},
        {"hello there", -1, "hello there"},
    };
    for (const Case& c : cases)
    {
        std::uint8_t buffer[512] = {};
        BitStream stream(buffer, sizeof(buffer));
        mClient->packArgString(&stream, c.text);
        if (c.bits >= 0)
            EXPECT_EQ(stream.getBitPosition(), c.bits) << c.text;
        else
            EXPECT_GT(stream.getBitPosition(), 2) << c.text;
        BitStream reader(buffer, sizeof(buffer));
        char out[256];
        mServer->unpackArgString(&reader, out);
        EXPECT_STREQ(out, c.readBack) << c.text;
        // Reading must stop exactly where writing did, or whatever follows in a packet would be
        // read from the wrong bit.
        EXPECT_EQ(reader.getBitPosition(), stream.getBitPosition()) << c.text;
    }

    // Selector 3 names no width.
    std::uint8_t bad[8] = {};
    BitStream badStream(bad, sizeof(bad));
    badStream.writeInt(3, 2);
    badStream.writeFlag(false);
    badStream.writeInt(3, 2);
    BitStream badReader(bad, sizeof(bad));
    char out[256];
    // The error text belongs to the class, not to one connection, so it is cleared before the call
    // and again after the check.
    NetConnection::setLastErrorText("%s", "");
    mServer->unpackArgString(&badReader, out);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet. (bad argument)");
    EXPECT_STREQ(out, "");
    NetConnection::setLastErrorText("%s", "");
}
