/*
 * Exercises a connection's pacing, event delivery, send window and event memory, mostly on a
 * client and server pair within one process. Test events record their index in process-wide logs,
 * on the receiving end when they run and on the sending end when their fate is known, so the two
 * views can be compared. Time is virtual: a test advances the platform clock and then calls
 * trySendPacket on an end, which sends only what is due. The fixture clears the logs before each
 * test, and a test deletes both ends of its pair, since deleting the client leaves the server
 * alive.
 */
#include "sim/netConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "core/util/journal/journal.h"
#include "core/util/wrapOrder.h"
#include "math/mRandom.h"
#include "platform/platformTime.h"
#include "sim/netNotePool.h"
#include "support/logCapture.h"

namespace
{
/// What the test events saw, by the index they carry.
struct EventLog
{
    // Filled on the receiving end, while the two lists below are filled on the sending end by the
    // delivery notices.
    std::vector<std::int32_t> processed;
    std::vector<std::int32_t> deliveredTrue;
    std::vector<std::int32_t> deliveredFalse;
    void clear() { *this = EventLog{}; }
};
// Kept apart because ordered events must all arrive, while unguaranteed ones may be lost. Both
// kinds use the same indices in the loss test.
EventLog gOrderedLog;
EventLog gUnguaranteedLog;
} // namespace

class NetConnTestEvent : public NetEvent
{
public:
    static ConcreteClassRep<NetConnTestEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    explicit NetConnTestEvent(std::int32_t index = 0, std::int32_t guarantee = GuaranteedOrdered)
        : mIndex(index)
    {
        mGuaranteeType = guarantee;
    }
    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection*, BitStream* stream) override
    {
        // The guarantee travels with the data because the receiver's copy is built with the
        // default, ordered. Without the flag an unguaranteed event would run into the wrong log.
        // Flag and index make 17 bits.
        stream->writeFlag(mGuaranteeType == Unguaranteed);
        stream->writeInt(mIndex, 16);
    }
    void unpack(NetConnection*, BitStream* stream) override
    {
        mGuaranteeType = stream->readFlag() ? Unguaranteed : GuaranteedOrdered;
        mIndex = stream->readInt(16);
    }
    void process(NetConnection*) override { log().processed.push_back(mIndex); }
    void notifyDelivered(NetConnection*, bool delivered) override
    {
        (delivered ? log().deliveredTrue : log().deliveredFalse).push_back(mIndex);
    }

private:
    // Works on both ends: the sender has the guarantee from the constructor, the receiver from
    // unpack.
    EventLog& log() const { return mGuaranteeType == Unguaranteed ? gUnguaranteedLog : gOrderedLog; }
    std::int32_t mIndex;
};
ConcreteClassRep<NetConnTestEvent> NetConnTestEvent::sClassRep("NetConnTestEvent", "TypeNetConnTestEvent",
                                                               nullptr, "", nullptr,
                                                               AbstractClassRep::GameGroupMask,
                                                               AbstractClassRep::NetEventKind,
                                                               NetEvent::DirAny);

/// Only server-to-client: a client may not send it.
class NetConnTestDownEvent : public NetEvent
{
public:
    // Carries no data, since only its class id and its direction matter to the test that uses it.
    static ConcreteClassRep<NetConnTestDownEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    void write(NetConnection*, BitStream*) override {}
    void pack(NetConnection*, BitStream*) override {}
    void unpack(NetConnection*, BitStream*) override {}
    void process(NetConnection*) override {}
};
ConcreteClassRep<NetConnTestDownEvent>
    NetConnTestDownEvent::sClassRep("NetConnTestDownEvent", "TypeNetConnTestDownEvent", nullptr, "", nullptr,
                                    AbstractClassRep::GameGroupMask, AbstractClassRep::NetEventKind,
                                    NetEvent::DirServerToClient);

/// An ordered event of 1,000 bits: one fills most of a packet.
class NetConnTestBulkEvent : public NetEvent
{
public:
    static ConcreteClassRep<NetConnTestBulkEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection*, BitStream* stream) override
    {
        const std::uint8_t bits[125] = {};
        stream->writeBits(1000, bits);
    }
    // The content is thrown away, but all 1,000 bits must still be read, or the next item in the
    // packet would start at the wrong place.
    void unpack(NetConnection*, BitStream* stream) override
    {
        std::uint8_t bits[125];
        stream->readBits(1000, bits);
    }
    void process(NetConnection*) override {}
};
ConcreteClassRep<NetConnTestBulkEvent>
    NetConnTestBulkEvent::sClassRep("NetConnTestBulkEvent", "TypeNetConnTestBulkEvent", nullptr, "", nullptr,
                                    AbstractClassRep::GameGroupMask, AbstractClassRep::NetEventKind,
                                    NetEvent::DirAny);

/// A connection class that peers may create, as the game's is.
class NetConnTestConnection : public NetConnection
{
public:
    static ConcreteClassRep<NetConnTestConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    bool allowsRemoteCreation() override { return true; }
    // Only the connecting end is marked as leading to a server. The direction check on received
    // events depends on which side an end is.
    void onEstablished(bool connecting) override
    {
        if (connecting)
            setIsConnectionToServer();
    }
    void onConnectionError(const char* text) override { mErrors.push_back(text); }

    std::vector<std::string> mErrors;
};
ConcreteClassRep<NetConnTestConnection> NetConnTestConnection::sClassRep("NetConnTestConnection",
                                                                         "TypeNetConnTestConnection",
                                                                         &NetConnection::sClassRep);

namespace
{
class NetConnections : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gOrderedLog.clear();
        gUnguaranteedLog.clear();
    }

    NetConnTestConnection* makeClient()
    {
        auto* client = new NetConnTestConnection();
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // pointer, so a failure here is recorded and the test goes on.
        EXPECT_TRUE(client->addToSim());
        return client;
    }

    // Each round is 8 ms, the update delay a local pair settles on, so from then on each end has
    // about one packet due per round.
    static void pump(NetConnection* a, NetConnection* b, std::int32_t rounds)
    {
        for (std::int32_t i = 0; i < rounds; ++i)
        {
            Platform::advanceTime(8);
            Sim::advanceTime(8);
            a->trySendPacket();
            b->trySendPacket();
        }
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(NetConnections, ACreatedConnectionLocksTheJournal)
{
    // The lock is process-wide and earlier tests may have created connections, so it is lifted
    // first. It is lifted again at the end for the tests that follow.
    Journal::undoDisableForTests();
    ASSERT_EQ(Journal::getMode(), Journal::StopState);
    NetConnTestConnection* client = makeClient();
    EXPECT_EQ(Journal::getMode(), Journal::DisabledState);
    {
        test::LogCapture log;
        Con::evaluateText("saveJournal(\"locked.jrn\");");
        EXPECT_FALSE(Journal::IsRecording());
        EXPECT_TRUE(log.contains(
            ConsoleLogEntry::Error,
            "Journal::Record() - Cannot record a journal after GuiCanvas or NetConnection creation!"));
    }
    client->deleteObject();
    // Deleting the connection does not lift the lock.
    EXPECT_EQ(Journal::getMode(), Journal::DisabledState);
    Journal::undoDisableForTests();
}

TEST_F(NetConnections, ConnectLocalNeedsRemoteCreation)
{
    auto* plain = new NetConnection();
    ASSERT_TRUE(plain->addToSim());
    // A class that does not allow remote creation is refused, and the refusal must leave nothing
    // behind: no peer, no named object and no entry in the connection list.
    EXPECT_STREQ(plain->connectLocal(), "error");
    EXPECT_EQ(plain->getRemoteConnection(), nullptr);
    EXPECT_EQ(NetConnection::getLocalClientConnection(), nullptr);
    EXPECT_EQ(Sim::lookupObject("LocalClientConnection"), nullptr);
    EXPECT_EQ(NetConnection::getConnectionList(), nullptr);
    plain->deleteObject();
}

TEST_F(NetConnections, LocalPairNegotiatesLocalRates)
{
    NetConnTestConnection* client = makeClient();
    ASSERT_STREQ(client->connectLocal(), "");
    NetConnection* server = client->getRemoteConnection();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(NetConnection::getLocalClientConnection(), server);
    EXPECT_EQ(Sim::lookupObject("LocalClientConnection"), server);
    EXPECT_TRUE(client->isConnectionToServer());
    EXPECT_FALSE(server->isConnectionToServer());
    EXPECT_NE(server->getTypeFlags() & NetConnection::LocalClientConnection, 0u);
    // The list begins with the server end, followed by the client. Deleting the client must unlink
    // it and leave the server as head.
    EXPECT_EQ(NetConnection::getConnectionList(), server);
    EXPECT_EQ(server->getNextConnection(), client);

    // The rates are agreed through packets, so they only hold after some rounds.
    pump(client, server, 20);
    // The cast gives both entries the same type, without which the braced list could not be
    // deduced.
    for (NetConnection* side : {static_cast<NetConnection*>(client), server})
    {
        EXPECT_EQ(side->getCurrentPacketSize(), 1024u);
        EXPECT_EQ(side->getCurrentUpdateDelay(), 8u);
    }
    EXPECT_EQ(NetConnection::getServerUpdateDelay(), 8u);

    client->deleteObject();
    EXPECT_EQ(NetConnection::getConnectionList(), server);
    server->deleteObject();
    EXPECT_EQ(NetConnection::getConnectionList(), nullptr);
    EXPECT_EQ(NetConnection::getLocalClientConnection(), nullptr);
}

TEST_F(NetConnections, LossyLinkDeliversEveryGuaranteedEventOnceInOrder)
{
    NetConnTestConnection* client = makeClient();
    ASSERT_STREQ(client->connectLocal(), "");
    NetConnection* server = client->getRemoteConnection();
    // A fixed seed makes the same packets get lost on each run.
    globalRandom.setSeed(1234);
    client->setSimulatedNetParams(0.3f, 0);
    server->setSimulatedNetParams(0.3f, 0);

    constexpr std::int32_t count = 1000;
    for (std::int32_t i = 0; i < count; ++i)
    {
        client->queueNetEvent(new NetConnTestEvent(i, NetEvent::GuaranteedOrdered));
        client->queueNetEvent(new NetConnTestEvent(i, NetEvent::Unguaranteed));
    }
    // Stops as soon as the sender has heard of all 1,000 ordered events; 4,000 rounds are the
    // limit should delivery stall.
    for (std::int32_t round = 0; round < 4000 && gOrderedLog.deliveredTrue.size() < count; ++round)
        pump(client, server, 1);
    // The ordered notices can be complete while some unguaranteed events still wait for theirs, so
    // the pair runs on before the totals are compared.
    pump(client, server, 200);

    std::vector<std::int32_t> expected(count);
    for (std::int32_t i = 0; i < count; ++i)
        expected[i] = i;
    // Comparing with 0 to 999 in order catches a lost event, one that ran twice and one that ran
    // too early.
    EXPECT_EQ(gOrderedLog.processed, expected);
    EXPECT_EQ(gOrderedLog.deliveredTrue, expected);
    EXPECT_TRUE(gOrderedLog.deliveredFalse.empty());

    // Every unguaranteed event got one notice; the ones reported delivered
    // are exactly the ones that ran.
    EXPECT_EQ(gUnguaranteedLog.deliveredTrue.size() + gUnguaranteedLog.deliveredFalse.size(),
              static_cast<std::size_t>(count));
    EXPECT_EQ(gUnguaranteedLog.processed, gUnguaranteedLog.deliveredTrue);
    // Proves that packets really were lost. Without loss, the checks above would say nothing about
    // sending again.
    EXPECT_FALSE(gUnguaranteedLog.deliveredFalse.empty());

    client->deleteObject();
    server->deleteObject();
}

TEST_F(NetConnections, RemovalNotifiesEventsInFlightOnce)
{
    NetConnTestConnection* client = makeClient();
    ASSERT_STREQ(client->connectLocal(), "");
    NetConnection* server = client->getRemoteConnection();
    // With a loss of 1.0 nothing reaches the server, so the five events are still unacknowledged
    // when the client is deleted.
    client->setSimulatedNetParams(1.0f, 0);
    for (std::int32_t i = 0; i < 5; ++i)
        client->queueNetEvent(new NetConnTestEvent(i, NetEvent::GuaranteedOrdered));
    pump(client, server, 3);
    client->deleteObject();
    // Removal reports ordered events as delivered although none has run, each exactly once. A
    // delivery notice is therefore no proof that the peer processed the event.
    EXPECT_EQ(gOrderedLog.deliveredTrue, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(gOrderedLog.processed.empty());
    server->deleteObject();
}

TEST_F(NetConnections, OrderedSequencesUseFollowsFlags)
{
    NetConnTestConnection* client = makeClient();
    ASSERT_STREQ(client->connectLocal(), "");
    NetConnection* server = client->getRemoteConnection();
    for (std::int32_t i = 0; i < 8; ++i)
        client->queueNetEvent(new NetConnTestEvent(i));

    std::uint8_t buffer[256] = {};
    BitStream stream(buffer, sizeof(buffer));
    PacketNote note;
    client->writeEventStream(&stream, &note);
    // Unordered end, then per event: flag, follows flag (+7 bits for the
    // first), class id, 17 bits of data; then the end flag.
    const std::int32_t idBits =
        static_cast<std::int32_t>(AbstractClassRep::getClassBitSize(0, AbstractClassRep::NetEventKind));
    // Only the first event spells out its 7-bit sequence; the other seven say with one flag that
    // they follow the one before, which saves 49 bits. The sum is 161 bits plus eight class ids,
    // so 201 with ids of 5 bits.
    EXPECT_EQ(stream.getBitPosition(), 1 + 8 * (2 + idBits + 17) + 7 + 1);
    // The note lies on the stack, so its events are handed back to the connection before it goes
    // out of scope.
    client->requeueLostEvents(&note);

    client->deleteObject();
    server->deleteObject();
}

TEST_F(NetConnections, OrderedWindowHoldsEventsFarAhead)
{
    NetConnTestConnection* client = makeClient();
    ASSERT_STREQ(client->connectLocal(), "");
    NetConnection* server = client->getRemoteConnection();
    // Settle the 1024-byte packets first, so that room is not the limit.
    pump(client, server, 20);
    for (std::int32_t i = 0; i < 200; ++i)
        client->queueNetEvent(new NetConnTestEvent(i));

    std::vector<std::uint8_t> buffer(BitStream::PacketBufferSize);
    BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    PacketNote note;
    // All 200 events are waiting, but an ordered event may be at most 126 ahead of the last
    // confirmed one: 125 - (-1) = 126. Sequence 126 and later ones have to wait for an
    // acknowledgement.
    client->writeEventStream(&stream, &note);
    std::int32_t carried = 0;
    for (EventNote* walk = note.eventList; walk; walk = walk->next)
        ++carried;
    // The last confirmed is -1, so sequences 0 to 125 may go.
    EXPECT_EQ(carried, 126);
    client->requeueLostEvents(&note);

    client->deleteObject();
    server->deleteObject();
}

TEST_F(NetConnections, BadEventsSetTheErrorText)
{
    NetConnTestConnection* client = makeClient();
    ASSERT_STREQ(client->connectLocal(), "");
    // Also shows that the peer is made with the client's own class.
    auto* server = dynamic_cast<NetConnTestConnection*>(client->getRemoteConnection());
    ASSERT_NE(server, nullptr);
    const std::uint32_t idBits = AbstractClassRep::getClassBitSize(0, AbstractClassRep::NetEventKind);
    const std::uint32_t count = AbstractClassRep::getClassCount(0, AbstractClassRep::NetEventKind);

    struct Case
    {
        std::uint32_t classId;
        const char* error;
    };
    const Case cases[] = {
        {count, "Invalid packet. (bad event class id)"},
        {static_cast<std::uint32_t>(NetConnTestDownEvent::sClassRep.getClassId(0)),
         "Invalid Packet. (invalid direction)"},
    };
    for (const Case& c : cases)
    {
        // With 8 classes in 3 bits, the count 8 shifted right by 3 is 1, so it has no place in the
        // field and the case is skipped. With 5 classes the result is 0 and the id 5 is written.
        if ((c.classId >> idBits) != 0)
            continue; // the id cannot even be written in the field
        std::uint8_t buffer[64] = {};
        BitStream stream(buffer, sizeof(buffer));
        // A packet built by hand: a flag saying that an event comes, its class id, then cleared
        // flags so that nothing more is read. It is given to the server end, where an event meant
        // only for clients has the wrong direction.
        stream.writeFlag(true);
        stream.writeInt(static_cast<std::int32_t>(c.classId), static_cast<std::int32_t>(idBits));
        stream.writeFlag(false);
        stream.writeFlag(false);
        BitStream reader(buffer, sizeof(buffer));
        NetConnection::setLastErrorText("%s", "");
        server->readEventStream(&reader);
        EXPECT_STREQ(NetConnection::getLastErrorText(), c.error);
    }
    NetConnection::setLastErrorText("%s", "");
    client->deleteObject();
    server->deleteObject();
}

TEST_F(NetConnections, LateSendKeepsAtMostOneSecondOfCredit)
{
    NetConnTestConnection* client = makeClient();
    ASSERT_STREQ(client->connectLocal(), "");
    NetConnection* server = client->getRemoteConnection();
    // Sends once so that the lateness below counts from a known moment.
    server->trySendPacket();
    const std::uint32_t sent = server->getLastSendSequence();
    Platform::advanceTime(3000);
    server->trySendPacket();
    EXPECT_EQ(server->getLastSendSequence(), sent + 1);
    // The next packet is far more than a second late, yet the credit stops at 1,000 ms. The
    // lateness must not turn into a burst either: one call sends one packet.
    EXPECT_EQ(server->getSendDelayCredit(), 1000u);
    client->deleteObject();
    server->deleteObject();
}

TEST_F(NetConnections, FullWindowStopsDataPackets)
{
    NetConnTestConnection* client = makeClient();
    ASSERT_STREQ(client->connectLocal(), "");
    NetConnection* server = client->getRemoteConnection();
    // Nothing arrives, so nothing is acknowledged and each data packet keeps its place in the
    // window.
    client->setSimulatedNetParams(1.0f, 0);
    for (std::int32_t i = 0; i < 40; ++i)
    {
        // Long enough for a packet to be due at each try. That leaves the full window as the only
        // thing that can hold sending back.
        Platform::advanceTime(200);
        client->trySendPacket();
    }
    // There are more tries than places in the window; the last send sequence stays at the window
    // size.
    EXPECT_EQ(client->getLastSendSequence(), ConnectionProtocol::WindowSize);
    EXPECT_TRUE(client->isWindowFull());
    client->deleteObject();
    server->deleteObject();
}

// A full window still sends its acknowledgements at the data pace: once the
// loss ends, the peer's answers open it again without a ping.
TEST_F(NetConnections, AFullWindowOpensAgainOnceTheLossEnds)
{
    NetConnTestConnection* client = makeClient();
    ASSERT_STREQ(client->connectLocal(), "");
    NetConnection* server = client->getRemoteConnection();
    client->setSimulatedNetParams(1.0f, 0);
    for (std::int32_t i = 0; i < 40; ++i)
    {
        Platform::advanceTime(200);
        client->trySendPacket();
    }
    ASSERT_TRUE(client->isWindowFull());

    client->setSimulatedNetParams(0.0f, 0);
    // The client sends first, so the server can acknowledge in the same round. Ten rounds, two
    // seconds of virtual time, are the limit.
    for (std::int32_t i = 0; i < 10 && client->isWindowFull(); ++i)
    {
        Platform::advanceTime(200);
        client->trySendPacket();
        server->trySendPacket();
    }
    EXPECT_FALSE(client->isWindowFull());
    client->deleteObject();
    server->deleteObject();
}

TEST(WrapOrder, CountersCompareAcrossTheWrap)
{
    struct Case
    {
        std::uint32_t a;
        std::uint32_t b;
        std::int32_t distance;
    };
    // The distance is the 32-bit difference read as a signed number: 5 - 0xFFFFFFFB wraps to 10,
    // and 0x10 - 0xFFFFFFF0 to 32. A larger gap than 0x7FFFFFFF would come out negative, so two
    // counters can only be ordered while they are less than half the range apart.
    const Case cases[] = {
        {10, 10, 0},
        {5, 0xFFFFFFFBu, 10},
        {0, 0xFFFFFFFFu, 1},
        {0xFFFFFFFFu, 0, -1},
        {0x7FFFFFFFu, 0, 0x7FFFFFFF},
        {0x80000000u, 0x7FFFFFFFu, 1},
        {0x10, 0xFFFFFFF0u, 32},
        {0xFFFFFFF0u, 0x10, -32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " - " << c.b);
        EXPECT_EQ(WrapOrder::distance(c.a, c.b), c.distance);
        EXPECT_EQ(WrapOrder::isAfter(c.a, c.b), c.distance > 0);
        EXPECT_EQ(WrapOrder::isAtOrAfter(c.a, c.b), c.distance >= 0);
    }
}

TEST_F(NetConnections, PacingAndSequencesHoldAcrossTheClockWrap)
{
    // Subtracting from 0u gives a time that far before the wrap. In the first case the last send
    // is at 4 ms before it and the next 8 ms later, when the clock reads 4; in the second the
    // clock goes from 300 before to 400 after.
    struct Case
    {
        const char* what;
        std::uint32_t beforeWrap; // the last send, this far before the wrap
        std::uint32_t late;       // the next, this much later
    };
    const Case cases[] = {
        {"on time across the wrap", 4, 8},
        {"late across the wrap", 300, 700},
        {"a second late across the wrap", 1000, 3000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The clock runs up to the wrap with the pair alive, in small steps.
        Platform::advanceTime((0u - c.beforeWrap - 2000u) - Platform::getVirtualMilliseconds());
        // The pair is made only after the clock has jumped, so neither end sees a silence of that
        // length. 2,000 ms remain before the moment of the last send.
        NetConnTestConnection* client = makeClient();
        ASSERT_STREQ(client->connectLocal(), "");
        NetConnection* server = client->getRemoteConnection();
        for (std::int32_t i = 0; i < 3; ++i)
        {
            client->queueNetEvent(new NetConnTestEvent(i));
            pump(client, server, 1);
        }
        // Walks up to the exact moment; the minimum keeps the final step from passing it. A plain
        // comparison of the two times could fail near the wrap, hence isAfter.
        while (WrapOrder::isAfter(0u - c.beforeWrap, Platform::getVirtualMilliseconds()))
        {
            Platform::advanceTime(
                std::min<std::uint32_t>(100, (0u - c.beforeWrap) - Platform::getVirtualMilliseconds()));
            server->trySendPacket();
        }
        client->trySendPacket();
        server->trySendPacket();
        const std::uint32_t sent = client->getLastSendSequence();
        Platform::advanceTime(c.late);
        client->trySendPacket();
        server->trySendPacket();
        // However late the try is, it sends a single packet.
        EXPECT_EQ(client->getLastSendSequence(), sent + 1);
        // From here one packet per delay, as before the wrap.
        const std::uint32_t delay = NetConnection::getServerUpdateDelay();
        for (std::int32_t i = 0; i < 40; ++i)
        {
            client->queueNetEvent(new NetConnTestEvent(3 + i));
            Platform::advanceTime(delay);
            client->trySendPacket();
            server->trySendPacket();
        }
        // One packet for the late try and one for each of the 40 delays. A clock comparison that
        // broke at the wrap would show here as a pause or a burst.
        EXPECT_EQ(client->getLastSendSequence(), sent + 41);
        // The three events from before the wrap and the 40 after it.
        ASSERT_EQ(gOrderedLog.processed.size(), 43u);
        for (std::int32_t i = 0; i < 43; ++i)
            EXPECT_EQ(gOrderedLog.processed[i], i);
        // The log is shared by the cases, and the next one starts its indices at 0 again.
        gOrderedLog.clear();
        client->deleteObject();
        server->deleteObject();
    }
}

TEST_F(NetConnections, HeavyLossDeliversEveryOrderedEventWithoutStalling)
{
    struct Case
    {
        float clientLoss;
        float serverLoss;
    };
    // The commands' way lossy as in a local pair, or both ways as between
    // two processes.
    for (const Case& c : {Case{0.9f, 0.0f}, Case{0.8f, 0.8f}})
    {
        SCOPED_TRACE(testing::Message() << c.clientLoss << " " << c.serverLoss);
        // The seed is process-wide. It is put back after the case so that later tests do not
        // depend on this one.
        const std::int32_t savedSeed = getGlobalRandomSeed();
        setGlobalRandomSeed(75);
        gOrderedLog.clear();
        NetConnTestConnection* client = makeClient();
        ASSERT_STREQ(client->connectLocal(), "");
        NetConnection* server = client->getRemoteConnection();
        client->setSimulatedNetParams(c.clientLoss, 0);
        server->setSimulatedNetParams(c.serverLoss, 0);
        constexpr std::int32_t kEvents = 3000;
        for (std::int32_t i = 0; i < kEvents; ++i)
            client->queueNetEvent(new NetConnTestEvent(i));

        const std::uint32_t delay = NetConnection::getServerUpdateDelay();
        std::uint32_t elapsed = 0;
        std::uint32_t lastProgress = 0;
        std::uint32_t longestGap = 0;
        std::size_t seen = 0;
        for (std::int32_t tick = 0; tick < 40000 && gOrderedLog.processed.size() < kEvents; ++tick)
        {
            Platform::advanceTime(delay);
            elapsed += delay;
            client->trySendPacket();
            server->trySendPacket();
            if (gOrderedLog.processed.size() != seen)
            {
                seen = gOrderedLog.processed.size();
                // A gap is the virtual time between two ticks on which events ran: progress at 800
                // ms and next at 1,200 ms gives 400. It is measured only when progress resumes, so
                // a stall that never ends is caught by the count after the loop instead.
                longestGap = std::max(longestGap, elapsed - lastProgress);
                lastProgress = elapsed;
            }
        }
        ASSERT_EQ(gOrderedLog.processed.size(), static_cast<std::size_t>(kEvents));
        for (std::int32_t i = 0; i < kEvents; ++i)
            ASSERT_EQ(gOrderedLog.processed[i], i);
        // A lost packet is sent again once a later one shows the loss; with
        // one packet in five or ten arriving that takes seconds at worst, but
        // the window never stalls (it did for good once 30 were lost).
        EXPECT_LT(longestGap, 8000u) << "longest gap " << longestGap << " ms of " << elapsed;
        setGlobalRandomSeed(savedSeed);
        client->deleteObject();
        server->deleteObject();
    }
}

TEST(NetEventPool, PiecesOfEverySizeAreAlignedAndReused)
{
    NetEventPool& pool = NetEventPool::get();
    // The sizes include zero and sit just below, on and just above 16 and 512, where an error in
    // rounding would show.
    for (const std::size_t size :
         {std::size_t(0), std::size_t(1), std::size_t(15), std::size_t(16), std::size_t(17), std::size_t(200),
          std::size_t(511), std::size_t(512), std::size_t(513), std::size_t(5000)})
    {
        SCOPED_TRACE(size);
        void* piece = pool.allocateMemory(size);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece) % alignof(std::max_align_t), 0u);
        // Writes the whole piece, to show that all the bytes asked for can be used.
        std::memset(piece, 0xA5, size);
        pool.freeMemory(piece);
        void* again = pool.allocateMemory(size);
        // Pooled sizes take the slot just given back; larger ones the heap.
        if (size <= NetEventPool::MaxPooledSize)
        {
            EXPECT_EQ(again, piece);
        }
        pool.freeMemory(again);
    }
    // Freeing null must be accepted.
    pool.freeMemory(nullptr);
}

namespace
{
/// Larger than the pool's largest slot.
class NetConnTestLargeEvent : public NetConnTestEvent
{
public:
    // The array alone exceeds the largest pooled size, so the event as a whole must come from the
    // heap and still be freed through the same pool.
    std::uint8_t mBytes[NetEventPool::MaxPooledSize + 100] = {};
};
} // namespace

TEST_F(NetConnections, EventsComeFromTheEventPoolOnBothSides)
{
    NetEvent* event = new NetConnTestEvent(1);
    EXPECT_EQ(event->getEngineObjectPool(), &NetEventPool::get());
    // Kept only to compare addresses; the event itself is gone after the release below.
    void* const memory = event;
    event->addRef();
    // The count drops from one to zero, which destroys the event and returns its memory.
    event->release();
    // Made again at once, the next event takes the memory just given back.
    event = new NetConnTestEvent(2);
    EXPECT_EQ(static_cast<void*>(event), memory);
    // No reference was ever taken, so the event is deleted directly.
    delete event;

    auto* large = new NetConnTestLargeEvent();
    EXPECT_EQ(large->getEngineObjectPool(), &NetEventPool::get());
    // Touches the last byte, to show that the memory reaches to the end of the object.
    large->mBytes[sizeof(large->mBytes) - 1] = 1;
    large->addRef();
    large->release();

    // The receiving side makes its events through the class record: from the pool as well.
    ConsoleObject* made = NetConnTestEvent::sClassRep.create();
    EXPECT_EQ(made->getEngineObjectPool(), &NetEventPool::get());
    delete made;

    NetConnTestConnection* client = makeClient();
    ASSERT_STREQ(client->connectLocal(), "");
    NetConnection* server = client->getRemoteConnection();
    for (std::int32_t i = 0; i < 20; ++i)
        client->queueNetEvent(new NetConnTestEvent(i));
    pump(client, server, 10);
    // The server ran its own 20 copies and the client was told of all 20, so events were created
    // and released on both sides.
    EXPECT_EQ(gOrderedLog.processed.size(), 20u);
    EXPECT_EQ(gOrderedLog.deliveredTrue.size(), 20u);
    client->deleteObject();
    server->deleteObject();
}

TEST_F(NetConnections, ScriptMethods)
{
    // The same connection calls made through the script interface: the plain class is refused, and
    // the local pair reports "local" as its address and a ping of 0.
    Con::evaluateText("$ncPlain = new NetConnection(); $ncPlainResult = $ncPlain.connectLocal();"
                      "$ncClient = new NetConnTestConnection(); $ncResult = $ncClient.connectLocal();"
                      "$ncAddress = $ncClient.getAddress(); $ncPing = $ncClient.getPing();"
                      "$ncClient.setSimulatedNetParams(0.5, 20);");
    EXPECT_EQ(Con::getVariableText("$ncPlainResult"), std::string("error"));
    EXPECT_EQ(Con::getVariableText("$ncResult"), std::string(""));
    EXPECT_EQ(Con::getVariableText("$ncAddress"), std::string("local"));
    EXPECT_EQ(Con::getVariableText("$ncPing"), std::string("0"));
    // checkMaxRate raises a packet size below the minimum and writes the corrected value, 100,
    // back to the preference.
    Con::evaluateText("$pref::Net::PacketSize = 50; $ncPlain.checkMaxRate();");
    EXPECT_EQ(Con::getVariableText("$pref::Net::PacketSize"), std::string("100"));
    // The preference outlives the connections, so it is set again instead of being left at the
    // minimum. The server end is reached by its name and must be deleted as well.
    Con::evaluateText("$pref::Net::PacketSize = 508;"
                      "LocalClientConnection.delete(); $ncClient.delete(); $ncPlain.delete();");
}

// A connection over the network paces its data packets by its update delay
// while a client enters a level too: with events waiting in the ordered
// window and the objects in scope everywhere still to come, each try sends
// one data packet at most, and one per delay once the lateness since the
// connection was made is spent.
TEST_F(NetConnections, EnteringALevelSendsOneDataPacketPerUpdateDelay)
{
    auto* server = new NetConnTestConnection();
    ASSERT_TRUE(server->addToSim());
    NetAddress nowhere;
    nowhere.ip[0] = 127;
    nowhere.ip[3] = 1;
    nowhere.port = 9;
    server->setNetAddress(nowhere);
    // Without a peer object nothing comes back, so the pacing seen below is the sender's own.
    server->setNetworkConnection();
    server->enableGhostSending(true);
    server->activateGhosting();
    // Twenty events of 1,000 bits are more than a packet can carry, so there is data waiting
    // throughout and only the pacing can hold a send back.
    for (std::int32_t i = 0; i < 20; ++i)
        server->queueNetEvent(new NetConnTestBulkEvent);

    const std::uint32_t delay = server->getCurrentUpdateDelay();
    ASSERT_GT(delay, 1u);
    Platform::advanceTime(delay);
    std::uint32_t sent = server->getLastSendSequence();
    // Lateness collected since the connection was made may allow several sends without time
    // passing, but only one for each try. The loop ends at the first try that sends nothing, when
    // that credit is spent.
    for (std::int32_t i = 0; i < 100; ++i)
    {
        server->trySendPacket();
        ASSERT_LE(server->getLastSendSequence(), sent + 1) << "try " << i;
        if (server->getLastSendSequence() == sent)
            break;
        sent = server->getLastSendSequence();
    }
    for (std::uint32_t round = 1; round <= 5; ++round)
    {
        Platform::advanceTime(delay);
        server->trySendPacket();
        // The second try in the same moment must send nothing. If it did, the sequence would be
        // ahead of the number of rounds.
        server->trySendPacket();
        EXPECT_EQ(server->getLastSendSequence(), sent + round) << "round " << round;
    }
    server->deleteObject();
}
