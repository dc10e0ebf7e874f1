// Ghost updates that do not fit the packet they are tried in, over the game
// connection on 127.0.0.1: they wait for a later packet, and one too big for
// any packet is reported instead of breaking the connection.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "sim/netObject.h"
#include "support/logCapture.h"

namespace ghostroom
{
/// Length field of a sized update, in bits.
constexpr std::int32_t kLengthBits = 20;

/// Tags of the ghosts in the order their updates were read.
std::vector<std::int32_t> gArrivals;

/// A ghost whose update is as long as the test asks: a number of bytes, or
/// the room the packet has left plus some bits (the closing flag of the
/// ghost part counted in the room). Its payload is its tag, byte after byte.
class GhostSizedObject : public NetObject
{
public:
    static ConcreteClassRep<GhostSizedObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    GhostSizedObject() { mNetFlags |= Ghostable; }
    float updatePriority(ScopeQuery*, std::uint32_t, std::int32_t) override { return mPriority; }

    std::uint32_t packUpdate(NetConnection*, std::uint32_t, BitStream* stream) override
    {
        const std::int32_t bits = mRoomRelative
                                      ? std::max(0, stream->getWriteBitsLeft() - kLengthBits - 1 + mExtraBits)
                                      : mBytes * 8;
        const std::vector<std::uint8_t> payload(static_cast<std::size_t>(bits / 8 + 1),
                                                static_cast<std::uint8_t>(mTag));
        stream->writeInt(bits, kLengthBits);
        stream->writeBits(bits, payload.data());
        return 0;
    }
    void unpackUpdate(NetConnection*, BitStream* stream) override
    {
        const std::int32_t bits = stream->readInt(kLengthBits);
        std::vector<std::uint8_t> payload(static_cast<std::size_t>(bits / 8 + 1), 0);
        stream->readBits(bits, payload.data());
        if (stream->hasError())
            return;
        const std::int32_t tag = bits >= 8 ? payload[0] : -1;
        for (std::int32_t i = 0; i < bits / 8; ++i)
            if (payload[static_cast<std::size_t>(i)] != payload[0])
                return;
        mTag = tag;
        mBits = bits;
        gArrivals.push_back(tag);
    }

    std::int32_t mTag = 0;
    float mPriority = 0.0f;
    bool mRoomRelative = false;
    std::int32_t mExtraBits = 0;
    std::int32_t mBytes = 0;
    /// On the client: the payload bits last read.
    std::int32_t mBits = -1;
};
ConcreteClassRep<GhostSizedObject> GhostSizedObject::sClassRep("GhostSizedObject", "TypeGhostSizedObject",
                                                               &NetObject::sClassRep, "", nullptr,
                                                               AbstractClassRep::GameGroupMask,
                                                               AbstractClassRep::NetObjectKind);

class GhostRoomLoopback : public test::PacketRoomFixture
{
protected:
    void clearRecords() override { gArrivals.clear(); }

    GhostSizedObject* sized(std::int32_t tag, float priority)
    {
        auto* object = new GhostSizedObject();
        object->mTag = tag;
        object->mPriority = priority;
        EXPECT_TRUE(object->addToSim());
        // Scoping walks the root group.
        Sim::getRootGroup()->addObject(object);
        return object;
    }

    /// Joins the client and puts every ghostable object of the root group in its scope.
    GameConnection* join()
    {
        GameConnection* toClient = mLoop->startGhostingClient(mClient);
        if (!toClient)
            return nullptr;
        auto* scope = new NetObject();
        EXPECT_TRUE(scope->addToSim());
        Sim::getRootGroup()->addObject(scope);
        toClient->setScopingObject(scope);
        return toClient;
    }

    GhostSizedObject* ghostOf(GameConnection* toClient, NetObject* object) const
    {
        return test::LoopbackGame::ghostOf<GhostSizedObject>(toClient, mClient.getPointer(), object);
    }
};
} // namespace ghostroom

using ghostroom::GhostRoomLoopback;
using ghostroom::GhostSizedObject;

// Updates sized against the room their packet has left: up to the room they
// arrive whole; past it they never can, and each is reported once while the
// connection and everything else go on.
TEST_F(GhostRoomLoopback, UpdatesUpToThePacketsRoomArriveAndLargerOnesAreReportedOnce)
{
    struct Case
    {
        std::int32_t extraBits;
        bool arrives;
    };
    const std::vector<Case> cases = {{-9, true}, {-1, true}, {0, true}, {1, false}, {64, false}};
    std::vector<GhostSizedObject*> objects;
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        GhostSizedObject* object = sized(static_cast<std::int32_t>(10 + i), static_cast<float>(10 + i));
        object->mRoomRelative = true;
        object->mExtraBits = cases[i].extraBits;
        objects.push_back(object);
    }
    GhostSizedObject* small = sized(99, 0.0f);
    small->mBytes = 3;

    test::LogCapture log;
    GameConnection* toClient = join();
    ASSERT_NE(toClient, nullptr);
    const auto allArrived = [&]
    {
        if (!ghostOf(toClient, small))
            return false;
        for (std::size_t i = 0; i < cases.size(); ++i)
            if (cases[i].arrives && !ghostOf(toClient, objects[i]))
                return false;
        return true;
    };
    ASSERT_TRUE(mLoop->pumpUntil(allArrived));
    // The ones too big are tried again in many more packets.
    mLoop->pumpUntil([] { return false; }, std::chrono::milliseconds(300));

    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        GhostSizedObject* ghost = ghostOf(toClient, objects[i]);
        EXPECT_EQ(ghost != nullptr, cases[i].arrives) << cases[i].extraBits;
        if (ghost)
        {
            EXPECT_EQ(ghost->mTag, objects[i]->mTag);
            EXPECT_GT(ghost->mBits, 70000) << "it filled most of a packet";
        }
    }
    EXPECT_EQ(ghostOf(toClient, small)->mBits, 24);
    const std::vector<std::string> lines = tooBigLines(log);
    ASSERT_EQ(lines.size(), 2u);
    for (std::size_t i = 3; i < cases.size(); ++i)
    {
        const std::string expected = "NetConnection::writeGhostStream - the update of object " +
                                     std::to_string(objects[i]->getId()) +
                                     " (unnamed, class GhostSizedObject) does not fit in a packet of 10000 "
                                     "bytes; it is held back";
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
    ASSERT_NE(mClient.getPointer(), nullptr);
    EXPECT_TRUE(mClient->isEstablished());
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");

    // Once it shrinks, the held-back one goes out.
    objects[4]->mRoomRelative = false;
    objects[4]->mBytes = 100;
    objects[4]->markDirtyBits(1);
    ASSERT_TRUE(mLoop->pumpUntil([&] { return ghostOf(toClient, objects[4]) != nullptr; }));
    EXPECT_EQ(ghostOf(toClient, objects[4])->mBits, 800);
}

// Updates that together need several packets all arrive: one that does not
// fit the room left waits for the next packet while smaller ones behind it
// take the room, and nothing is reported.
TEST_F(GhostRoomLoopback, UpdatesBiggerTogetherThanAPacketArriveOverSeveralPackets)
{
    // Writers start entries up to 4,000 bytes into the packet.
    Con::setVariableText("$pref::Net::PacketSize", "4000");
    struct Entry
    {
        std::int32_t tag;
        float priority;
        std::int32_t bytes;
    };
    const std::vector<Entry> entries = {{1, 4.0f, 3000}, {2, 3.0f, 7000}, {3, 2.0f, 3000}, {4, 1.0f, 3000}};
    std::vector<GhostSizedObject*> objects;
    for (const Entry& entry : entries)
    {
        GhostSizedObject* object = sized(entry.tag, entry.priority);
        object->mBytes = entry.bytes;
        objects.push_back(object);
    }

    test::LogCapture log;
    GameConnection* toClient = join();
    ASSERT_NE(toClient, nullptr);
    ASSERT_TRUE(mLoop->pumpUntil(
        [&] {
            return std::all_of(objects.begin(), objects.end(), [&](auto* o) { return ghostOf(toClient, o); });
        }));
    // The first packet holds 1 and 3 (2 did not fit behind 1), the second 2, the third 4.
    EXPECT_EQ(ghostroom::gArrivals, std::vector<std::int32_t>({1, 3, 2, 4}));
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(ghostOf(toClient, objects[i])->mBits, entries[i].bytes * 8);
    EXPECT_TRUE(tooBigLines(log).empty());
    ASSERT_NE(mClient.getPointer(), nullptr);
    EXPECT_TRUE(mClient->isEstablished());
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}
