// Ghosting between the two sides of a local game connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "math/mRandom.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "sim/ghostAlwaysObjectEvent.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"
#include "sim/simpleNetObject.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

/// A ghostable object whose state is one 16-bit value per mask bit 0.
class NetGhostTestObject : public NetObject
{
public:
    // Returned by getClassRep, so a connection can tell the concrete class of an object it holds
    // as a plain NetObject. A derived class that must travel under its own id needs its own rep
    // and override, as NetGhostRefusingValueObject has.
    static ConcreteClassRep<NetGhostTestObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    // Both arguments have defaults, so a client copy can be built without knowing the server's
    // value; unpackUpdate fills it in afterwards. The flags are set in the constructor so that
    // they are in place before the object is added to the simulation.
    explicit NetGhostTestObject(std::int32_t value = 0, bool scopeAlways = false) : mValue(value)
    {
        mNetFlags |= Ghostable;
        if (scopeAlways)
            mNetFlags |= ScopeAlways;
    }
    // Bit 0 of the mask stands for the value; other bits cost one false flag and carry nothing.
    // With mask 2 the update is a single 0 bit, with mask 3 it is a 1 bit and 16 bits of value.
    // Returning 0 leaves no bit waiting, which LostUpdatesResendOnlyWhatNoLaterPacketCarried
    // checks through updateMask.
    std::uint32_t packUpdate(NetConnection*, std::uint32_t mask, BitStream* stream) override
    {
        if (stream->writeFlag(mask & 1))
            stream->writeInt(mValue, 16);
        return 0;
    }
    // Must read exactly what packUpdate wrote, flag first and then 16 bits, because the next
    // ghost's data follows in the same stream without a separator. Values outside 0 to 65535 do
    // not survive the 16-bit field, so the tests stay within it.
    void unpackUpdate(NetConnection*, BitStream* stream) override
    {
        if (stream->readFlag())
            mValue = stream->readInt(16);
        ++mUnpacks;
    }
    // Marks the bit that packUpdate tests. Writing mValue directly would change the server's copy
    // without scheduling an update. The mark reaches the ghost records in
    // NetObject::flushDirtyList, so a test that writes packets by hand has to call that first;
    // pump does it by itself.
    void setValue(std::int32_t value)
    {
        mValue = value;
        markDirtyBits(1);
    }

    std::int32_t mValue;
    std::int32_t mUnpacks = 0;
};
// Registration under NetObjectKind makes the class count towards the registry's size, which in
// turn sets the width of the class id field. The tests that build or parse packets by hand
// therefore ask for getClassBitSize instead of assuming a width.
ConcreteClassRep<NetGhostTestObject>
    NetGhostTestObject::sClassRep("NetGhostTestObject", "TypeNetGhostTestObject", &NetObject::sClassRep, "",
                                  nullptr, AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

/// An object without state whose priority the test chooses.
class NetGhostRankedObject : public NetObject
{
public:
    static ConcreteClassRep<NetGhostRankedObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    explicit NetGhostRankedObject(float priority = 0.0f) : mPriority(priority) { mNetFlags |= Ghostable; }
    // Ignores the scope query, the mask and the third argument, so the order of objects in a
    // packet depends on mPriority alone. A test may change mPriority between two packets to change
    // the ranking.
    float updatePriority(ScopeQuery*, std::uint32_t, std::int32_t) override { return mPriority; }

    float mPriority;
};
ConcreteClassRep<NetGhostRankedObject> NetGhostRankedObject::sClassRep("NetGhostRankedObject",
                                                                       "TypeNetGhostRankedObject",
                                                                       &NetObject::sClassRep, "", nullptr,
                                                                       AbstractClassRep::GameGroupMask,
                                                                       AbstractClassRep::NetObjectKind);

/// A ghost that refuses to join the simulation.
class NetGhostRefusingObject : public NetObject
{
public:
    static ConcreteClassRep<NetGhostRefusingObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    NetGhostRefusingObject() { mNetFlags |= Ghostable; }
    // On the client the check stops before NetObject::onAdd runs and the false result makes the
    // registration fail. The server's object passes the check and is added as usual, so the test
    // object itself can still be made and scoped.
    bool onAdd() override { return isServerObject() && NetObject::onAdd(); }
};
ConcreteClassRep<NetGhostRefusingObject> NetGhostRefusingObject::sClassRep("NetGhostRefusingObject",
                                                                           "TypeNetGhostRefusingObject",
                                                                           &NetObject::sClassRep, "", nullptr,
                                                                           AbstractClassRep::GameGroupMask,
                                                                           AbstractClassRep::NetObjectKind);

/// A valued ghost-always object whose client copy refuses to join the
/// simulation, as a cosmetic object might.
class NetGhostRefusingValueObject : public NetGhostTestObject
{
public:
    static ConcreteClassRep<NetGhostRefusingValueObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    explicit NetGhostRefusingValueObject(std::int32_t value = 0) : NetGhostTestObject(value, true) {}
    // Same refusal as NetGhostRefusingObject, but the value and its pack and unpack methods are
    // inherited, so a test can see whether a copy outside the simulation still reads its updates.
    bool onAdd() override { return isServerObject() && NetObject::onAdd(); }
};
ConcreteClassRep<NetGhostRefusingValueObject>
    NetGhostRefusingValueObject::sClassRep("NetGhostRefusingValueObject", "TypeNetGhostRefusingValueObject",
                                           &NetGhostTestObject::sClassRep, "", nullptr,
                                           AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

/// A ghost-always object whose full update is larger than any packet.
class NetGhostHugeObject : public NetObject
{
public:
    static ConcreteClassRep<NetGhostHugeObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    NetGhostHugeObject() { mNetFlags |= Ghostable | ScopeAlways; }
    // Writes 12000 bytes whatever the mask says. The vector is static, so it is filled once and
    // shared by later calls.
    std::uint32_t packUpdate(NetConnection*, std::uint32_t, BitStream* stream) override
    {
        static const std::vector<std::uint8_t> bytes(12000, 0x5A);
        stream->write(static_cast<std::uint32_t>(bytes.size()), bytes.data());
        return 0;
    }
};
ConcreteClassRep<NetGhostHugeObject>
    NetGhostHugeObject::sClassRep("NetGhostHugeObject", "TypeNetGhostHugeObject", &NetObject::sClassRep, "",
                                  nullptr, AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

namespace
{
class NetGhosts : public ::testing::Test
{
protected:
    // The script callbacks append to $ngLog, which turns their order into one string to compare:
    // with three ghost-always objects, a full start reads as "S3 R R R S3 ready ". The callbacks
    // are defined before any connection exists, so none of their calls is missed. The last error
    // text belongs to the class and not to a connection, so it is cleared between tests.
    void SetUp() override
    {
        Con::evaluateText("function onGhostAlwaysStarted(%n) { $ngLog = $ngLog @ \"S\" @ %n @ \" \"; }"
                          "function onGhostAlwaysObjectReceived() { $ngLog = $ngLog @ \"R \"; }"
                          "function GameConnection::onGhostAlwaysObjectsReceived(%this) {"
                          "  $ngLog = $ngLog @ \"ready \"; }"
                          "$ngLog = \"\";");
        NetConnection::setLastErrorText("%s", "");
    }
    // Deleting the client may delete the server end as well. mServer is a SimObjectPtr that turns
    // null when its object goes, so the second check deletes the server end just when it is still
    // there. mClient is a raw pointer: a test in which the client dies early has to null it.
    void TearDown() override
    {
        if (mClient)
            mClient->deleteObject();
        if (mServer)
            mServer->deleteObject();
        NetConnection::setLastErrorText("%s", "");
    }

    // An empty text from connectLocal means success. Ghosts flow one way, from mServer to mClient.
    // A failed ASSERT leaves this helper but not the test that called it, so later failures may
    // only be its echo.
    void connect()
    {
        mClient = new GameConnection();
        ASSERT_TRUE(mClient->addToSim());
        ASSERT_STREQ(mClient->connectLocal(), "");
        mServer = mClient->getRemoteConnection();
        ASSERT_TRUE(mServer->isGhostSending());
        ASSERT_TRUE(mClient->isGhostReceiving());
    }

    /// Starts ghosting with a scope object that takes every ghostable object.
    void startGhosting()
    {
        // Activation hands the ghost-always objects over but does not yet make ghosting active:
        // the client has to answer first, which takes the pumped packets. Objects that should be
        // part of the hand-over must exist before this call.
        mServer->activateGhosting();
        mScope = new NetObject();
        ASSERT_TRUE(mScope->addToSim());
        Sim::getRootGroup()->addObject(mScope);
        mServer->setScopingObject(mScope);
        pump(10);
        ASSERT_TRUE(mServer->isGhostingActive());
    }

    // One round is 8 ms of virtual time, so pump(10) covers 80 ms. The dirty list is flushed
    // before the sends so that values set since the last round can go out in this one. Both ends
    // must be alive, as neither pointer is checked.
    void pump(std::int32_t rounds)
    {
        for (std::int32_t i = 0; i < rounds; ++i)
        {
            Platform::advanceTime(8);
            Sim::advanceTime(8);
            NetObject::flushDirtyList();
            mClient->trySendPacket();
            mServer->trySendPacket();
        }
    }

    static NetGhostTestObject* makeObject(std::int32_t value, bool scopeAlways = false)
    {
        // The check below is an EXPECT because gtest's ASSERT macros cannot be used in a function
        // that returns a value. An object made before activateGhosting with scopeAlways set takes
        // part in the hand-over; others wait for scoping.
        auto* object = new NetGhostTestObject(value, scopeAlways);
        EXPECT_TRUE(object->addToSim());
        // Scoping walks the root group, as it finds objects made by script.
        Sim::getRootGroup()->addObject(object);
        return object;
    }

    // Finds the client's copy through the index that both sides share. The result is null when the
    // copy is of another class. The server reports index -1 until the creation has been confirmed
    // as delivered, so call this after enough rounds of pump.
    NetGhostTestObject* ghostOf(NetObject* object) const
    {
        return dynamic_cast<NetGhostTestObject*>(mClient->localGhostAt(mServer->getGhostIndexOf(object)));
    }

    // The engine and the kernel are members, so they are built before SetUp and destroyed after
    // TearDown. The connections are therefore deleted while the simulation still runs.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    GameConnection* mClient = nullptr;
    // The client end takes the server end with it when it goes.
    SimObjectPtr<NetConnection> mServer;
    NetObject* mScope = nullptr;
};
} // namespace

TEST_F(NetGhosts, GhostAlwaysObjectsTakeTheHighestIndices)
{
    // Made before the connection, so that activateGhosting finds three objects to hand over. They
    // take 262143, the largest index 18 bits can hold, and the two below it.
    NetGhostTestObject* always[3] = {makeObject(11, true), makeObject(12, true), makeObject(13, true)};
    connect();
    mServer->activateGhosting();
    // The three objects arrive inside activateGhosting itself, before a packet has been pumped.
    // There is no "ready" yet: that follows once the two ends have exchanged messages.
    EXPECT_EQ(Con::getVariableText("$ngLog"), std::string("S3 R R R "));
    for (std::uint32_t index = 262141; index <= 262143; ++index)
    {
        auto* ghost =
            dynamic_cast<NetGhostTestObject*>(mClient->localGhostAt(static_cast<std::int32_t>(index)));
        ASSERT_NE(ghost, nullptr) << index;
        EXPECT_TRUE(ghost->isClientObject());
        EXPECT_EQ(ghost->getNetIndex(), static_cast<std::int32_t>(index));
        // The test does not fix which object gets which of the three indices. It asks the server
        // for the object at the index and compares the pair, including the direct links that a
        // local connection sets between both copies.
        NetObject* server = mServer->ghostedObjectAt(static_cast<std::int32_t>(index));
        EXPECT_EQ(ghost->getServerObject(), server);
        EXPECT_EQ(server->getClientObject(), ghost);
        EXPECT_EQ(ghost->mValue, static_cast<NetGhostTestObject*>(server)->mValue);
    }

    // Repeats the second half of startGhosting by hand, because activateGhosting has already been
    // called and its log was checked in between.
    mScope = new NetObject();
    ASSERT_TRUE(mScope->addToSim());
    Sim::getRootGroup()->addObject(mScope);
    mServer->setScopingObject(mScope);
    pump(10);
    EXPECT_EQ(Con::getVariableText("$ngLog"), std::string("S3 R R R S3 ready "));
    EXPECT_TRUE(mServer->isGhostingActive());
    for (NetGhostTestObject* object : always)
        EXPECT_GE(mServer->getGhostIndexOf(object), 262141);

    NetGhostTestObject* scoped = makeObject(42);
    pump(3);
    // Scoped objects are numbered from 0 upwards while ghost-always objects come from the top, so
    // the first one gets 0 even though three records are already in use.
    EXPECT_EQ(mServer->getGhostIndexOf(scoped), 0);
    NetGhostTestObject* ghost = ghostOf(scoped);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->mValue, 42);
    // The count covers the scoped ghost and leaves out the three ghost-always copies.
    EXPECT_EQ(mClient->getGhostsActive(), 1);

    // A changed bit goes out in the next packet.
    scoped->setValue(77);
    // The steps of pump are done singly here so that just one packet is sent. Without the flush
    // the changed bit would not be in the record yet. The value is checked straight after the
    // send, since a local link without simulated delay delivers at once.
    NetObject::flushDirtyList();
    Platform::advanceTime(200);
    mServer->trySendPacket();
    EXPECT_EQ(ghost->mValue, 77);
    EXPECT_EQ(Con::getVariableText("$Stats::netGhostUpdates"), std::string("1"));

    // The end of ghosting deletes every ghost and keeps the count.
    mServer->resetGhosting();
    // The client learns of the reset through packets, so its ghosts are still there until some
    // have been exchanged. Afterwards the client's group is empty, and a free start of 0 shows
    // that the server's records are free again.
    pump(5);
    EXPECT_EQ(mClient->localGhostAt(0), nullptr);
    EXPECT_EQ(mClient->localGhostAt(262143), nullptr);
    EXPECT_EQ(mClient->size(), 0u);
    EXPECT_EQ(mClient->getGhostsActive(), 1);
    EXPECT_EQ(scoped->getFirstGhostRecord(), nullptr);
    EXPECT_EQ(mServer->getGhostFreeStart(), 0u);
}

// No scoping object is set in this test, so the late object has to arrive on the strength of its
// ScopeAlways flag alone, without a scope query choosing it.
TEST_F(NetGhosts, AnAlwaysInScopeObjectMadeWhileTheClientTakesTheOthersStillArrives)
{
    connect();
    mServer->activateGhosting();
    // The client has not answered yet: the object missed the hand-over.
    ASSERT_FALSE(mServer->isGhostingActive());
    NetGhostTestObject* late = makeObject(9, true);
    pump(10);
    ASSERT_TRUE(mServer->isGhostingActive());
    NetGhostTestObject* ghost = ghostOf(late);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->mValue, 9);
}

TEST_F(NetGhosts, RecordTablesGrowWithTheObjectsInScope)
{
    NetGhostTestObject* always = makeObject(5, true);
    connect();
    // A connection that ghosts nothing holds no records.
    EXPECT_EQ(mServer->getGhostRecordCapacity(), 0u);
    startGhosting();
    EXPECT_EQ(mServer->getGhostRecordCapacity(), NetConnection::GhostRecordBlock);
    EXPECT_EQ(mServer->getGhostIndexOf(always), 262143);

    // Together with the one ghost-always object this needs 1501 records. The capacity check below
    // expects two blocks, so a change to this count or to GhostRecordBlock must keep the total
    // above one block and within two.
    constexpr std::int32_t kCount = 1500;
    std::vector<NetGhostTestObject*> objects;
    for (std::int32_t i = 0; i < kCount; ++i)
        objects.push_back(makeObject(i));
    // Runs until no record has an update waiting. The limit of 400 rounds, 3200 ms of virtual
    // time, turns a stall into a failed check instead of an endless loop. The ten rounds after it
    // let the confirmations come back, without which getGhostIndexOf would still report -1.
    for (std::int32_t round = 0; round < 400 && mServer->getGhostUpdateEnd() != 0; ++round)
        pump(1);
    pump(10);
    ASSERT_EQ(mServer->getGhostUpdateEnd(), 0u);
    EXPECT_EQ(mServer->getGhostRecordCapacity(), 2 * NetConnection::GhostRecordBlock);
    // With 1500 objects, indices limited to 0 to 1499 and no index seen twice, each index in that
    // range is used exactly once: growing the tables leaves no gaps.
    std::vector<bool> seen(kCount, false);
    for (std::int32_t i = 0; i < kCount; ++i)
    {
        const std::int32_t index = mServer->getGhostIndexOf(objects[i]);
        ASSERT_GE(index, 0) << i;
        ASSERT_LT(index, kCount);
        EXPECT_FALSE(seen[index]) << index;
        seen[index] = true;
        EXPECT_EQ(mServer->ghostedObjectAt(index), objects[i]);
        NetGhostTestObject* ghost = ghostOf(objects[i]);
        ASSERT_NE(ghost, nullptr) << i;
        EXPECT_EQ(ghost->mValue, i);
    }
    EXPECT_EQ(mServer->getGhostIndexOf(always), 262143);
    EXPECT_EQ(ghostOf(always)->mValue, 5);

    // A record that comes free is used again before the tables grow.
    const std::int32_t freed = mServer->getGhostIndexOf(objects[7]);
    objects[7]->deleteObject();
    pump(10);
    NetGhostTestObject* late = makeObject(9999);
    pump(10);
    EXPECT_EQ(mServer->getGhostIndexOf(late), freed);
    EXPECT_EQ(ghostOf(late)->mValue, 9999 & 0xFFFF);
    EXPECT_EQ(mServer->getGhostRecordCapacity(), 2 * NetConnection::GhostRecordBlock);
}

TEST_F(NetGhosts, IndexWidthFollowsTheLargestIndex)
{
    // Each pair is an index and the bits it needs, with a minimum of 3. Index 7 still fits in 3
    // bits, 8 needs 4, and 262143 is 18 one bits.
    const std::uint32_t cases[][2] = {{0, 3}, {7, 3}, {8, 4}, {255, 8}, {262143, 18}};
    for (const auto& c : cases)
        EXPECT_EQ(NetConnection::ghostIndexBitWidth(c[0]), c[1]) << c[0];

    // One ghost-always object takes index 262143: its updates use the
    // widest field, written as 15.
    NetGhostTestObject* object = makeObject(5, true);
    connect();
    startGhosting();
    object->setValue(6);
    NetObject::flushDirtyList();
    std::vector<std::uint8_t> buffer(BitStream::PacketBufferSize);
    BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    PacketNote note;
    // Writes the packet into a local buffer instead of sending it, so its bits can be read back: a
    // flag that ghosts follow, the width less 3 in 4 bits, then a flag and an index for the first
    // ghost. Here the width field holds 15, for 15 + 3 = 18 bits.
    mServer->writeGhostStream(&stream, &note);
    BitStream reader(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    EXPECT_TRUE(reader.readFlag());
    EXPECT_EQ(reader.readInt(4), 15);
    EXPECT_TRUE(reader.readFlag());
    EXPECT_EQ(reader.readInt(18), 262143);
    // The packet was never sent, so its fate has to be reported by hand. The note lists the ghosts
    // the packet carried, and they count as in flight until it is reported delivered or lost.
    mServer->notifyGhostsDelivered(&note);
}

// Plays the network by hand: a packet is written into a buffer, and its note is then reported as
// delivered or lost in whatever order the case needs. The steps build on each other, since the
// same record is followed from its creation to its updates.
TEST_F(NetGhosts, LostUpdatesResendOnlyWhatNoLaterPacketCarried)
{
    connect();
    startGhosting();
    NetGhostTestObject* object = makeObject(9);
    GhostRecord* record = nullptr;
    std::vector<std::uint8_t> buffer(BitStream::PacketBufferSize);
    // A new stream over the same buffer starts at the first bit again, so each call overwrites the
    // packet before it. A packet has to be read back before the next write.
    auto write = [&](PacketNote& note)
    {
        BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        mServer->writeGhostStream(&stream, &note);
    };

    PacketNote creation;
    write(creation);
    // Fetched after the first write, by which time scoping has given the object its record.
    // Creating without NotSent means that the creation is on its way; until it is confirmed the
    // server reports no index for the object.
    record = object->getFirstGhostRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->flags & (GhostRecord::Creating | GhostRecord::NotSent), GhostRecord::Creating);
    EXPECT_EQ(mServer->getGhostIndexOf(object), -1);

    // A record whose creation is in flight is not written again.
    PacketNote idle;
    write(idle);
    EXPECT_EQ(idle.ghostList, nullptr);

    // The lost creation goes out again, class id and all.
    mServer->requeueLostGhosts(&creation);
    // The loss puts the record back where it began: not sent, with the full mask. The client has
    // no copy to update, so a partial state would not do.
    EXPECT_EQ(record->flags & (GhostRecord::Creating | GhostRecord::NotSent), GhostRecord::NotSent);
    EXPECT_EQ(record->updateMask, 0xFFFFFFFFu);
    PacketNote again;
    write(again);
    {
        BitStream reader(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        EXPECT_TRUE(reader.readFlag());
        // The field holds the width less 3, so 3 is added back before the index is read. The false
        // flag after the index says that the ghost is not being deleted, and the class id follows
        // because the client does not have it yet.
        const std::int32_t width = reader.readInt(4) + 3;
        EXPECT_TRUE(reader.readFlag());
        EXPECT_EQ(reader.readInt(width), static_cast<std::int32_t>(record->index));
        EXPECT_FALSE(reader.readFlag());
        EXPECT_EQ(reader.readClassId(AbstractClassRep::NetObjectKind, 0),
                  NetGhostTestObject::sClassRep.getClassId(0));
    }
    mServer->notifyGhostsDelivered(&again);
    EXPECT_EQ(record->flags & GhostRecord::Creating, 0u);
    EXPECT_EQ(mServer->getGhostIndexOf(object), static_cast<std::int32_t>(record->index));

    // The first packet carries bits 0 and 1, the second bit 1 again. When the first is lost, bit 1
    // need not be repeated because a later packet has it: 3 without 2 leaves 1, the mask expected
    // below.
    object->markDirtyBits(3);
    NetObject::flushDirtyList();
    PacketNote first;
    write(first);
    object->markDirtyBits(2);
    NetObject::flushDirtyList();
    PacketNote second;
    write(second);
    EXPECT_EQ(record->updateMask, 0u);
    mServer->requeueLostGhosts(&first);
    EXPECT_EQ(record->updateMask, 1u);
    mServer->notifyGhostsDelivered(&second);
    EXPECT_EQ(record->updateChain, nullptr);
    // The idle packet carried no ghosts, so its list is null; reporting it as lost must cope with
    // that.
    mServer->requeueLostGhosts(&idle);
}

TEST_F(NetGhosts, LossyLinkStillConvergesOnServerState)
{
    connect();
    startGhosting();
    // A fixed seed keeps the random sequence the same from run to run, so that a failure can be
    // repeated.
    globalRandom.setSeed(38);
    mServer->setSimulatedNetParams(0.4f, 0);
    mClient->setSimulatedNetParams(0.4f, 0);
    std::vector<NetGhostTestObject*> objects;
    for (std::int32_t i = 0; i < 20; ++i)
        objects.push_back(makeObject(i));
    for (std::int32_t round = 0; round < 200; ++round)
    {
        // Visits the 20 objects in turn. Object 3 is last changed in round 83 and deleted in round
        // 100, so the condition below keeps rounds 103, 123 and so on from touching a deleted
        // object.
        const std::size_t pick = static_cast<std::size_t>(round) % objects.size();
        if (round < 100 || pick != 3)
            objects[pick]->setValue(1000 + round);
        if (round == 100)
            objects[3]->deleteObject();
        pump(1);
    }
    mServer->setSimulatedNetParams(0.0f, 0);
    mClient->setSimulatedNetParams(0.0f, 0);
    // With the loss switched off, 480 ms of virtual time remain for what was lost to be sent
    // again. The last values set are 1180 for object 0 up to 1199 for object 19.
    pump(60);
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        if (i == 3)
            continue;
        NetGhostTestObject* ghost = ghostOf(objects[i]);
        ASSERT_NE(ghost, nullptr) << i;
        EXPECT_EQ(ghost->mValue, objects[i]->mValue) << i;
    }
    EXPECT_EQ(mClient->getGhostsActive(), 19);
    EXPECT_EQ(mClient->size(), 19u);
}

TEST_F(NetGhosts, BadGhostPartsEndTheRead)
{
    connect();
    // Valid ids run from 0 to count - 1, so count itself is the smallest bad one. Both numbers
    // come from the registry, so the test holds when classes are added.
    const std::uint32_t idBits = AbstractClassRep::getClassBitSize(0, AbstractClassRep::NetObjectKind);
    const std::uint32_t count = AbstractClassRep::getClassCount(0, AbstractClassRep::NetObjectKind);
    struct Case
    {
        bool kill;
        std::uint32_t classId;
        const char* error;
    };
    const Case cases[] = {
        {true, 0, "Invalid packet. (deleting a ghost that does not exist)"},
        {false, count, "Invalid packet. (invalid new ghost class id)"},
    };
    for (const Case& c : cases)
    {
        // When the count is a power of two the field has no room for a bad id: 32 classes need 5
        // bits, and 32 >> 5 is 1. With 20 classes 20 >> 5 is 0, and the case runs.
        if (!c.kill && (c.classId >> idBits) != 0)
            continue; // the id cannot even be written in the field
        std::uint8_t buffer[64] = {};
        BitStream stream(buffer, sizeof(buffer));
        stream.writeFlag(true);
        // A width field of 0 means 3-bit indices, just enough for index 5 below. The layout must
        // match what writeGhostStream produces.
        stream.writeInt(0, 4);
        stream.writeFlag(true);
        stream.writeInt(5, 3);
        stream.writeFlag(c.kill);
        if (!c.kill)
            stream.writeInt(static_cast<std::int32_t>(c.classId), static_cast<std::int32_t>(idBits));
        stream.writeFlag(false);
        BitStream reader(buffer, sizeof(buffer));
        // Cleared for each case, so that an error left by the case before cannot satisfy this one.
        NetConnection::setLastErrorText("%s", "");
        mClient->readGhostStream(&reader);
        EXPECT_STREQ(NetConnection::getLastErrorText(), c.error);
        EXPECT_EQ(mClient->localGhostAt(5), nullptr);
        EXPECT_EQ(mClient->size(), 0u);
    }
    // A connection that does not receive ghosts reads nothing at all.
    std::uint8_t ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // The first bit is 1, which a receiving connection would take as the start of ghosts. The
    // position staying at 0 proves that the server end did not even read that flag.
    BitStream reader(ones, sizeof(ones));
    NetConnection::setLastErrorText("%s", "");
    mServer->readGhostStream(&reader);
    EXPECT_EQ(reader.getBitPosition(), 0);
}

TEST_F(NetGhosts, ExampleObjectAndMessageReachTheClient)
{
    connect();
    test::LogCapture log;
    Con::evaluateText("$ngSimple = new SimpleNetObject();"
                      "SimpleMessageEvent::msg(LocalClientConnection, \"Hi there\");");
    startGhosting();
    EXPECT_TRUE(log.contains("Got message: Hello World!"));
    // The logged line names the id of the connection that received the message, then two spaces
    // and the text, so the id has to come from the client here.
    const std::string rmsg = "RMSG " + std::to_string(mClient->getId()) + "  Hi there";
    EXPECT_TRUE(log.contains(rmsg)) << rmsg;

    Con::evaluateText("$ngSimple.setMessage(\"Changed\");");
    pump(3);
    EXPECT_TRUE(log.contains("Got message: Changed"));

    // Texts are cut to 255 characters; a connection that does not exist is ignored.
    auto* simple = dynamic_cast<SimpleNetObject*>(Sim::lookupObject(Con::getVariableText("$ngSimple")));
    ASSERT_NE(simple, nullptr);
    simple->setMessage(std::string(300, 'x').c_str());
    EXPECT_EQ(std::string(simple->getMessage()).size(), 255u);
    // The number of lines must stay the same, which shows that an unknown connection is passed
    // over without a warning.
    const std::size_t lines = log.lines().size();
    Con::evaluateText("SimpleMessageEvent::msg(NoSuchConnection, \"x\");");
    EXPECT_EQ(log.lines().size(), lines);

    // A peer's control bytes reach the log as escapes, never raw.
    mClient->queueNetEvent(new SimpleMessageEvent("a\x1b[2J\tb\r\n\x7f\x01z"));
    simple->setMessage("bell\x07");
    pump(3);
    const std::string escaped = "  a\\x1B[2J\\tb\\r\\n\\x7F\\x01z";
    bool found = false;
    for (const test::LoggedLine& line : log.lines())
    {
        const std::string& t = line.text;
        // The id in the middle of the line is left open: the test looks at the start and the end.
        // The size is compared first because t.size() - escaped.size() is unsigned and would wrap
        // round for a short line.
        found = found || (t.rfind("RMSG ", 0) == 0 && t.size() > escaped.size() &&
                          t.compare(t.size() - escaped.size(), escaped.size(), escaped) == 0);
        if (t.rfind("RMSG ", 0) != 0 && t.rfind("Got message: ", 0) != 0)
            continue;
        for (char c : t)
        {
            // The cast matters where char is signed: bytes from 0x80 up would be negative and fail
            // the comparison although they are not control characters.
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << t;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(log.contains("Got message: bell\\x07"));
}

// A client that says again and again that it is ready for ghosts makes the
// server's script hear of it, and the log tell it, once.
TEST_F(NetGhosts, ARepeatedReadyMessageIsTakenOnce)
{
    connect();
    test::LogCapture log;
    startGhosting();
    ASSERT_EQ(log.count("Ghost Always objects received."), 1u);
    // The messages carry the current sequence number, so they cannot be turned away as belonging
    // to an earlier round of ghosting. The "S0" entries in the log come from a level without
    // ghost-always objects.
    for (std::int32_t i = 0; i < 500; ++i)
        mClient->sendConnectionMessage(NetConnection::MsgReadyForGhosts, mServer->getGhostingSequence());
    pump(20);
    EXPECT_EQ(log.count("Ghost Always objects received."), 1u);
    EXPECT_EQ(Con::getVariableText("$ngLog"), std::string("S0 S0 ready "));
    EXPECT_TRUE(mServer->isGhostingActive());
}

// Lines a connected peer's messages cause come a few a second, whatever
// it sends: the held-back ones are counted on the next line.
TEST_F(NetGhosts, AFloodOfMessagesFromAPeerMakesAFewLines)
{
    connect();
    test::LogCapture log;
    for (std::int32_t i = 0; i < 2000; ++i)
        mClient->queueNetEvent(new SimpleMessageEvent("flood"));
    pump(100);
    std::size_t printed = 0;
    for (const test::LoggedLine& logged : log.lines())
        printed += logged.text.rfind("RMSG ", 0) == 0 && logged.text.find("  flood") != std::string::npos;
    EXPECT_GE(printed, 1u);
    EXPECT_LE(printed, 4u * 2u) << "800 ms of virtual time: a window and a part of one";
}

TEST_F(NetGhosts, GhostAlwaysEventsCarryObjectsOrPlaceholders)
{
    connect();
    NetGhostTestObject* object = makeObject(321);
    NetGhostTestObject* doomed = makeObject(5);
    std::vector<std::uint8_t> buffer(1024);
    // Packs on the server end and unpacks on the chosen receiver, without the connection's own
    // queue. The returned event holds a reference taken here, so the caller has to release it.
    auto roundTrip = [&](GhostAlwaysObjectEvent& sent, NetConnection* receiver) -> GhostAlwaysObjectEvent*
    {
        BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        sent.pack(mServer, &stream);
        BitStream reader(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        auto* received = new GhostAlwaysObjectEvent();
        received->addRef();
        received->unpack(receiver, &reader);
        return received;
    };

    // The ghost is looked up after process has run, as the connection would do with an arriving
    // event. Ghosting has not been activated, which this path does not need.
    GhostAlwaysObjectEvent full(object, 262000);
    GhostAlwaysObjectEvent* received = roundTrip(full, mClient);
    EXPECT_TRUE(received->isValid());
    EXPECT_EQ(received->getGhostIndex(), 262000u);
    received->process(mClient);
    received->release();
    auto* ghost = dynamic_cast<NetGhostTestObject*>(mClient->localGhostAt(262000));
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->mValue, 321);
    EXPECT_TRUE(ghost->isProperlyAdded());
    EXPECT_EQ(ghost->getGroup(), mClient);

    // An object deleted before its event is packed arrives as a placeholder.
    GhostAlwaysObjectEvent late(doomed, 7);
    doomed->deleteObject();
    received = roundTrip(late, mClient);
    EXPECT_FALSE(received->isValid());
    received->process(mClient);
    received->release();
    NetObject* placeholder = mClient->localGhostAt(7);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->getClassRep(), &NetObject::sClassRep);

    // A side that does not receive ghosts refuses them before it makes
    // anything of them.
    received = roundTrip(full, mServer);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet. (unexpected ghostalways)");
    EXPECT_FALSE(received->isValid());
    received->process(mServer);
    received->release();
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet. (unexpected ghostalways)");
}

TEST_F(NetGhosts, GhostAlwaysEventWithABadClassIsRefused)
{
    connect();
    const std::uint32_t idBits = AbstractClassRep::getClassBitSize(0, AbstractClassRep::NetObjectKind);
    const std::uint32_t count = AbstractClassRep::getClassCount(0, AbstractClassRep::NetObjectKind);
    // The bad id is the class count itself. If the count is a power of two, such as 32 in a 5-bit
    // field, it cannot be written and there is nothing to test.
    if ((count >> idBits) != 0)
        GTEST_SKIP() << "every id of the field names a class";
    std::uint8_t buffer[16] = {};
    BitStream stream(buffer, sizeof(buffer));
    // Built by hand in the event's layout: an index of 18 bits, a flag that an object follows, and
    // its class id. Reading has to stop at the id, since without a class there is nothing to
    // unpack the rest with.
    stream.writeInt(3, 18);
    stream.writeFlag(true);
    stream.writeInt(static_cast<std::int32_t>(count), static_cast<std::int32_t>(idBits));
    BitStream reader(buffer, sizeof(buffer));
    auto* event = new GhostAlwaysObjectEvent();
    event->addRef();
    event->unpack(mClient, &reader);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet. (invalid ghost class id)");
    event->release();
}

TEST_F(NetGhosts, PacketsCarryTheHighestPrioritiesFirst)
{
    connect();
    startGhosting();
    // More records than are put in order up front, all fitting one packet.
    constexpr std::int32_t count = 300;
    for (std::int32_t i = 0; i < count; ++i)
    {
        // Since 7919 and 300 share no factor, the priorities are the numbers 0 to 299 in mixed
        // order: 0, 119, 238, 57 and so on. They are all different, and the order of creation
        // cannot pass for the order of priority.
        auto* object = new NetGhostRankedObject(static_cast<float>((i * 7919) % count));
        ASSERT_TRUE(object->addToSim());
        Sim::getRootGroup()->addObject(object);
    }
    std::vector<std::uint8_t> buffer(BitStream::PacketBufferSize);
    BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    PacketNote note;
    mServer->writeGhostStream(&stream, &note);

    BitStream reader(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    ASSERT_TRUE(reader.readFlag());
    const std::int32_t width = reader.readInt(4) + 3;
    const std::int32_t idBits =
        static_cast<std::int32_t>(AbstractClassRep::getClassBitSize(0, AbstractClassRep::NetObjectKind));
    std::vector<float> order;
    while (reader.readFlag())
    {
        const std::int32_t index = reader.readInt(width);
        EXPECT_FALSE(reader.readFlag());
        // The class id is read to move past it. These objects write no state, so the next bit is
        // already the flag for the next ghost. A packUpdate added to the class would break this
        // loop.
        reader.readInt(idBits);
        // Looked up by index on the server, which works while the creation is still in flight. The
        // opposite call, getGhostIndexOf, would give -1 at this point.
        auto* object = dynamic_cast<NetGhostRankedObject*>(mServer->ghostedObjectAt(index));
        ASSERT_NE(object, nullptr);
        order.push_back(object->mPriority);
    }
    ASSERT_EQ(order.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_GE(order[i - 1], order[i]) << i;
    mServer->notifyGhostsDelivered(&note);
}

TEST_F(NetGhosts, EachPacketRanksTheWaitingRecordsAnew)
{
    connect();
    startGhosting();
    // More objects than one packet holds, so that a backlog waits.
    constexpr std::int32_t count = 2000;
    std::vector<NetGhostRankedObject*> objects;
    for (std::int32_t i = 0; i < count; ++i)
    {
        auto* object = new NetGhostRankedObject(static_cast<float>(i));
        ASSERT_TRUE(object->addToSim());
        Sim::getRootGroup()->addObject(object);
        objects.push_back(object);
    }
    const std::int32_t idBits =
        static_cast<std::int32_t>(AbstractClassRep::getClassBitSize(0, AbstractClassRep::NetObjectKind));
    // The priorities of the objects one packet carries, in its order.
    const auto writePacket = [&](PacketNote* note)
    {
        std::vector<std::uint8_t> buffer(BitStream::PacketBufferSize);
        BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        mServer->writeGhostStream(&stream, note);
        BitStream reader(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        std::vector<float> order;
        EXPECT_TRUE(reader.readFlag());
        const std::int32_t width = reader.readInt(4) + 3;
        while (reader.readFlag())
        {
            const std::int32_t index = reader.readInt(width);
            EXPECT_FALSE(reader.readFlag());
            reader.readInt(idBits);
            auto* object = dynamic_cast<NetGhostRankedObject*>(mServer->ghostedObjectAt(index));
            EXPECT_NE(object, nullptr);
            order.push_back(object ? object->mPriority : -1.0f);
        }
        return order;
    };
    PacketNote first;
    const std::vector<float> firstOrder = writePacket(&first);
    ASSERT_FALSE(firstOrder.empty());
    // If one packet held all the objects there would be no backlog to rank again and the second
    // half would prove nothing.
    ASSERT_LT(firstOrder.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(firstOrder.front(), static_cast<float>(count - 1));

    // While the rest waits, the lowest become the most urgent.
    for (NetGhostRankedObject* object : objects)
        object->mPriority = static_cast<float>(count) - object->mPriority;
    PacketNote second;
    const std::vector<float> secondOrder = writePacket(&second);
    ASSERT_FALSE(secondOrder.empty());
    EXPECT_EQ(secondOrder.front(), static_cast<float>(count));
    for (std::size_t i = 1; i < secondOrder.size(); ++i)
        EXPECT_GE(secondOrder[i - 1], secondOrder[i]) << i;
    // Both notes are reported at the end, so the first packet is still in flight when the second
    // is written and its ghosts are not sent twice.
    mServer->notifyGhostsDelivered(&first);
    mServer->notifyGhostsDelivered(&second);
}

TEST_F(NetGhosts, GhostStateRoundTripsThroughADemoBlock)
{
    connect();
    startGhosting();
    NetGhostTestObject* first = makeObject(1234);
    // The mask makes this 32767, fifteen one bits, which fits the 16-bit field with its top bit
    // clear.
    NetGhostTestObject* second = makeObject(-1 & 0x7FFF);
    pump(5);
    ASSERT_NE(ghostOf(first), nullptr);
    ASSERT_NE(ghostOf(second), nullptr);

    InfiniteBitStream block;
    mClient->writeGhostState(&block);
    const std::uint32_t bytes = block.getPosition();

    // The player has no other end; its ghosts come from the block alone. It must end up with them
    // at the indices the server uses, which is how they are looked up below.
    auto* player = new NetConnection();
    ASSERT_TRUE(player->addToSim());
    BitStream reader(block.getBuffer(), static_cast<std::int32_t>(bytes));
    player->readGhostState(&reader);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    EXPECT_EQ(player->getGhostingSequence(), mClient->getGhostingSequence());
    for (NetGhostTestObject* object : {first, second})
    {
        const std::int32_t index = mServer->getGhostIndexOf(object);
        auto* replayed = dynamic_cast<NetGhostTestObject*>(player->localGhostAt(index));
        ASSERT_NE(replayed, nullptr);
        EXPECT_EQ(replayed->mValue, object->mValue);
        EXPECT_TRUE(replayed->isClientObject());
        EXPECT_EQ(replayed->getGroup(), player);
    }
    // The two ghosts are there, but the count of active ghosts is not carried by the block.
    EXPECT_EQ(player->getGhostsActive(), 0);
    player->deleteObject();

    // A class id outside the registry ends the block with an error.
    const std::uint32_t idBits = AbstractClassRep::getClassBitSize(0, AbstractClassRep::NetObjectKind);
    const std::uint32_t count = AbstractClassRep::getClassCount(0, AbstractClassRep::NetObjectKind);
    if ((count >> idBits) == 0)
    {
        std::uint8_t buffer[32] = {};
        BitStream bad(buffer, sizeof(buffer));
        // The block is laid out by hand: a 32-bit number, a flag that a ghost follows, its index
        // in 18 bits and a class id just past the last valid one. The error text was empty after
        // the good block, so what is found below comes from this one.
        bad.write(std::uint32_t(1));
        bad.writeFlag(true);
        bad.writeInt(9, 18);
        bad.writeInt(static_cast<std::int32_t>(count), static_cast<std::int32_t>(idBits));
        auto* other = new NetConnection();
        ASSERT_TRUE(other->addToSim());
        BitStream badReader(buffer, sizeof(buffer));
        other->readGhostState(&badReader);
        EXPECT_STREQ(NetConnection::getLastErrorText(),
                     "Invalid packet. (failed to create ghost from demo block)");
        EXPECT_EQ(other->localGhostAt(9), nullptr);
        other->deleteObject();
    }
}

TEST_F(NetGhosts, ADemoOfTheClientPlaysBackToTheSameGhosts)
{
    test::MountedFolder folder("ghostdemos");
    connect();
    startGhosting();
    NetGhostTestObject* first = makeObject(11);
    pump(5);
    const std::string path = folder.path("ghosts.dem");
    // Recording starts with ghosts already on the client: the start block carries them.
    ASSERT_TRUE(mClient->startDemoRecording(path.c_str()));
    // Made after recording began, so it has to come from the recorded packets, while the first
    // object tests the start block and an update to it. The rounds between 22 and 44 let the
    // creation and the change be recorded separately.
    NetGhostTestObject* second = makeObject(22);
    first->setValue(33);
    pump(10);
    second->setValue(44);
    pump(10);
    mClient->stopDemoRecording();
    // Taken from the server while the connection still has them; the player gets no object to ask
    // for an index.
    const std::int32_t firstIndex = mServer->getGhostIndexOf(first);
    const std::int32_t secondIndex = mServer->getGhostIndexOf(second);
    ASSERT_EQ(ghostOf(first)->mValue, 33);
    ASSERT_EQ(ghostOf(second)->mValue, 44);

    auto* player = new GameConnection();
    ASSERT_TRUE(player->addToSim());
    ASSERT_TRUE(player->openDemoPlayback(path.c_str()));
    std::vector<std::int32_t> values;
    std::int32_t blocks = 0;
    // The player is deleted with the last block: look at its ghosts before.
    while (blocks < 100000)
    {
        // Read anew in each round, since a block may create a ghost. The values kept at the end
        // are those from just before the last call, and -1 stands for a ghost that is not there
        // yet. The limit on the loop keeps a playback that does not end from hanging the test.
        auto* replayedFirst = dynamic_cast<NetGhostTestObject*>(player->localGhostAt(firstIndex));
        auto* replayedSecond = dynamic_cast<NetGhostTestObject*>(player->localGhostAt(secondIndex));
        values = {replayedFirst ? replayedFirst->mValue : -1, replayedSecond ? replayedSecond->mValue : -1};
        if (!player->playNextDemoBlock())
            break;
        ++blocks;
    }
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(values, (std::vector<std::int32_t>{33, 44}));
}

TEST_F(NetGhosts, AGhostThatCannotRegisterIsNotKept)
{
    connect();
    const std::uint32_t idBits = AbstractClassRep::getClassBitSize(0, AbstractClassRep::NetObjectKind);
    std::uint8_t buffer[32] = {};
    BitStream stream(buffer, sizeof(buffer));
    stream.writeFlag(true);
    stream.writeInt(0, 4);
    stream.writeFlag(true);
    stream.writeInt(4, 3);
    stream.writeFlag(false);
    // The id is valid and the class writes no state, so the creation reads well and fails only
    // when the copy tries to join the simulation. The index has to be empty afterwards, and the
    // client's group too.
    stream.writeInt(NetGhostRefusingObject::sClassRep.getClassId(0), static_cast<std::int32_t>(idBits));
    stream.writeFlag(false);
    BitStream reader(buffer, sizeof(buffer));
    mClient->readGhostStream(&reader);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet. (failed to register ghost)");
    EXPECT_EQ(mClient->localGhostAt(4), nullptr);
    EXPECT_EQ(mClient->size(), 0u);
}

// A ghost-always object whose client copy cannot join the simulation stays
// out of it, said once; the objects after it arrive, the client gets ready
// for ghosts, and the dormant copy still reads the server's updates, so
// the updates after it stay in step.
TEST_F(NetGhosts, AGhostAlwaysObjectThatCannotRegisterLeavesTheRestOfTheLevel)
{
    NetGhostTestObject* first = makeObject(11, true);
    // Placed between two ordinary objects, so the test sees that one before and one after it still
    // arrive. Made by hand because makeObject builds a different class.
    auto* refusing = new NetGhostRefusingValueObject(22);
    ASSERT_TRUE(refusing->addToSim());
    Sim::getRootGroup()->addObject(refusing);
    NetGhostTestObject* last = makeObject(33, true);
    connect();
    test::LogCapture log;
    startGhosting();
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    // Three "R" entries: the copy that could not join is still counted as received. If it were
    // left out, the client would wait for it and not report that it is ready.
    EXPECT_EQ(Con::getVariableText("$ngLog"), std::string("S3 R R R S3 ready "));
    EXPECT_EQ(mClient->getPendingGhostAlwaysCount(), 0u);
    ASSERT_NE(ghostOf(first), nullptr);
    ASSERT_NE(ghostOf(last), nullptr);
    EXPECT_TRUE(ghostOf(first)->isProperlyAdded());
    EXPECT_TRUE(ghostOf(last)->isProperlyAdded());
    // The copy stays reachable through its index although it is not in the simulation. The
    // server's object does not link to it.
    NetGhostTestObject* dormant = ghostOf(refusing);
    ASSERT_NE(dormant, nullptr);
    EXPECT_FALSE(dormant->isProperlyAdded());
    EXPECT_EQ(refusing->getClientObject(), nullptr);
    std::uint32_t said = 0;
    for (const auto& line : log.lines())
        said += line.text.find("NetConnection - the ghost-always NetGhostRefusingValueObject (ghost ") == 0 &&
                line.text.find("could not be added on the client (Invalid packet. (failed to register ghost "
                               "always)); the level goes on without it") != std::string::npos;
    EXPECT_EQ(said, 1u);

    // Both objects change so that both can travel in the same stream. If the dormant copy did not
    // read its 16 bits, the next ghost would be read from the wrong place and 34 would not arrive.
    refusing->setValue(23);
    last->setValue(34);
    pump(5);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    EXPECT_EQ(dormant->mValue, 23);
    EXPECT_EQ(ghostOf(last)->mValue, 34);
}

TEST_F(NetGhosts, AnOversizedLocalHandOverEndsTheConnection)
{
    auto* huge = new NetGhostHugeObject();
    ASSERT_TRUE(huge->addToSim());
    Sim::getRootGroup()->addObject(huge);
    connect();
    test::LogCapture log;
    // Called directly instead of through startGhosting, whose last check expects ghosting to be
    // active. The error comes up within this call, as a local hand-over does not wait for packets.
    mServer->activateGhosting();
    EXPECT_EQ(mClient->localGhostAt(262143), nullptr);
    EXPECT_EQ(mClient->getPendingGhostAlwaysCount(), 0u);
    bool reported = false;
    for (const auto& line : log.lines())
        reported = reported || line.text.find("Connection error: Ghost always object") == 0;
    EXPECT_TRUE(reported);
}

// A connection that its own ghost-always callback deletes is not used again:
// the packet being read stops there, and the other side goes on.
TEST_F(NetGhosts, AConnectionDeletedByItsGhostAlwaysCallbackIsNotUsedAgain)
{
    // Replaces the callback from SetUp. The id is saved before the deletion, because afterwards it
    // is the one trace left to show which connection was deleted.
    Con::evaluateText("function GameConnection::onGhostAlwaysObjectsReceived(%this) {"
                      "  $ngDeleted = %this; %this.delete(); }"
                      "$ngDeleted = \"\";");
    makeObject(11, true);
    connect();
    // These pointers turn null when their connection is deleted, unlike the raw mClient, so the
    // test can tell which end is gone.
    const SimObjectPtr<NetConnection> client(mClient);
    const SimObjectPtr<NetConnection> server(mServer);
    mServer->activateGhosting();
    mScope = new NetObject();
    ASSERT_TRUE(mScope->addToSim());
    Sim::getRootGroup()->addObject(mScope);
    mServer->setScopingObject(mScope);
    // Does the work of pump but checks each end before using it. The check is repeated in every
    // round and between the two sends, because the deletion happens while a packet is being
    // handled.
    for (std::int32_t i = 0; i < 10; ++i)
    {
        Platform::advanceTime(8);
        Sim::advanceTime(8);
        NetObject::flushDirtyList();
        if (NetConnection* side = client)
            side->trySendPacket();
        if (NetConnection* side = server)
            side->trySendPacket();
    }
    const std::string deleted = Con::getVariableText("$ngDeleted");
    ASSERT_FALSE(deleted.empty());
    EXPECT_EQ(Sim::lookupObject(deleted.c_str()), nullptr);
    // Exactly one end may be gone: the comparison fails when both live and when both are deleted.
    EXPECT_NE(client.isNull(), server.isNull());
    // TearDown would otherwise call deleteObject through a pointer to a deleted connection.
    if (client.isNull())
        mClient = nullptr;
    if (server.isNull())
        mServer = nullptr;
}
