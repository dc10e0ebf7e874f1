// Events that do not fit the packet they are tried in, over the game
// connection on 127.0.0.1: they wait for a later packet in their order, and
// one too big for any packet is reported instead of breaking the connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/gamebase/loopbackGame.h"
#include "qnr/gamebase/packetRoomFixture.h"
#include "sim/netEvent.h"
#include "support/logCapture.h"

namespace eventroom
{
/// Length field of a sized event, in bits.
constexpr std::int32_t kLengthBits = 20;

/// Tags of the events in the order the client ran them.
std::vector<std::int32_t> gArrivals;
/// Tags of the events the server gave up on.
std::vector<std::int32_t> gUndelivered;

/// An event of as many bytes as the test asks; its payload is its tag, byte
/// after byte, checked on arrival.
class EventSizedEvent : public NetEvent
{
public:
    static ConcreteClassRep<EventSizedEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    explicit EventSizedEvent(std::int32_t tag = 0, std::int32_t bytes = 0,
                             std::int32_t guarantee = GuaranteedOrdered)
        : mTag(tag), mBytes(bytes)
    {
        mGuaranteeType = guarantee;
    }
    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection*, BitStream* stream) override
    {
        const std::vector<std::uint8_t> payload(static_cast<std::size_t>(mBytes) + 1,
                                                static_cast<std::uint8_t>(mTag));
        stream->writeInt(mBytes, kLengthBits);
        stream->writeBits(mBytes * 8, payload.data());
    }
    void unpack(NetConnection*, BitStream* stream) override
    {
        mBytes = stream->readInt(kLengthBits);
        std::vector<std::uint8_t> payload(static_cast<std::size_t>(mBytes) + 1, 0);
        stream->readBits(mBytes * 8, payload.data());
        mTag = mBytes > 0 ? payload[0] : -1;
        for (std::int32_t i = 0; i < mBytes; ++i)
            if (payload[static_cast<std::size_t>(i)] != payload[0])
                mTag = -1;
    }
    void process(NetConnection*) override { gArrivals.push_back(mTag); }
    void notifyDelivered(NetConnection*, bool delivered) override
    {
        if (!delivered)
            gUndelivered.push_back(mTag);
    }

private:
    std::int32_t mTag;
    std::int32_t mBytes;
};
ConcreteClassRep<EventSizedEvent> EventSizedEvent::sClassRep("EventSizedEvent", "TypeEventSizedEvent",
                                                             nullptr, "", nullptr,
                                                             AbstractClassRep::GameGroupMask,
                                                             AbstractClassRep::NetEventKind,
                                                             NetEvent::DirServerToClient);

class EventRoomLoopback : public test::PacketRoomFixture
{
protected:
    void clearRecords() override
    {
        gArrivals.clear();
        gUndelivered.clear();
    }

    /// Sends the events to the client and waits until it has run count of them.
    void sendAll(GameConnection* toClient, const std::vector<EventSizedEvent*>& events, std::size_t count)
    {
        for (EventSizedEvent* event : events)
            toClient->queueNetEvent(event);
        ASSERT_TRUE(mLoop->pumpUntil([&] { return gArrivals.size() >= count; }));
    }

};
} // namespace eventroom

using eventroom::EventRoomLoopback;
using eventroom::EventSizedEvent;

// Events that together need several packets all arrive, each whole: one that
// does not fit behind the others waits for the next packet, and the ordered
// ones behind it wait with it.
TEST_F(EventRoomLoopback, EventsBiggerTogetherThanAPacketArriveInOrderOverSeveralPackets)
{
    struct Case
    {
        const char* name;
        std::int32_t guarantee;
    };
    const Case cases[] = {{"ordered", NetEvent::GuaranteedOrdered},
                          {"guaranteed", NetEvent::Guaranteed},
                          {"unguaranteed", NetEvent::Unguaranteed}};
    // Writers start events up to 4,000 bytes into the packet.
    Con::setVariableText("$pref::Net::PacketSize", "4000");
    test::LogCapture log;
    GameConnection* toClient = mLoop->startGhostingClient(mClient);
    ASSERT_NE(toClient, nullptr);
    for (const Case& c : cases)
    {
        eventroom::gArrivals.clear();
        const std::vector<std::int32_t> bytes = {3000, 7000, 40, 3000, 9000, 2};
        std::vector<EventSizedEvent*> events;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            events.push_back(new EventSizedEvent(static_cast<std::int32_t>(i + 1), bytes[i], c.guarantee));
        sendAll(toClient, events, bytes.size());
        EXPECT_EQ(eventroom::gArrivals, std::vector<std::int32_t>({1, 2, 3, 4, 5, 6})) << c.name;
    }
    EXPECT_TRUE(tooBigLines(log).empty());
    EXPECT_TRUE(eventroom::gUndelivered.empty());
    ASSERT_NE(mClient.getPointer(), nullptr);
    EXPECT_TRUE(mClient->isEstablished());
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}

// An event that no packet can hold is reported once with its class and let go
// as undelivered; the ones around it arrive in their order, and ordered
// events queued later still run.
TEST_F(EventRoomLoopback, AnEventTooBigForAnyPacketIsReportedOnceAndTheOthersArrive)
{
    const std::int32_t guarantees[] = {NetEvent::GuaranteedOrdered, NetEvent::Guaranteed,
                                       NetEvent::Unguaranteed};
    GameConnection* toClient = mLoop->startGhostingClient(mClient);
    ASSERT_NE(toClient, nullptr);
    for (const std::int32_t guarantee : guarantees)
    {
        eventroom::gArrivals.clear();
        eventroom::gUndelivered.clear();
        test::LogCapture log;
        sendAll(toClient,
                {new EventSizedEvent(1, 100, guarantee), new EventSizedEvent(2, 12000, guarantee),
                 new EventSizedEvent(3, 5000, guarantee), new EventSizedEvent(4, 10, guarantee)},
                3);
        mLoop->pumpUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(eventroom::gArrivals, std::vector<std::int32_t>({1, 3, 4})) << guarantee;
        EXPECT_EQ(eventroom::gUndelivered, std::vector<std::int32_t>({2})) << guarantee;
        EXPECT_EQ(tooBigLines(log),
                  std::vector<std::string>({"NetConnection::writeEventStream - an event of "
                                            "class EventSizedEvent does not fit in a packet "
                                            "of 10000 bytes; it is dropped"}))
            << guarantee;

        sendAll(toClient, {new EventSizedEvent(5, 8000, guarantee), new EventSizedEvent(6, 8000, guarantee)},
                5);
        EXPECT_EQ(eventroom::gArrivals, std::vector<std::int32_t>({1, 3, 4, 5, 6})) << guarantee;
    }
    ASSERT_NE(mClient.getPointer(), nullptr);
    EXPECT_TRUE(mClient->isEstablished());
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}
