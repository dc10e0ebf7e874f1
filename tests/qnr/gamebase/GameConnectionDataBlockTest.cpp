// The datablock download and the mission CRC over an in-process pair, and
// the datablock event's handling of what a server sends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/dataBlock.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnectionEvents.h"
#include "support/logCapture.h"

namespace
{
using test::variable;

/// Sends one number; its preload counts and can be made to fail.
class DownloadData : public SimDataBlock
{
public:
    static ConcreteClassRep<DownloadData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    // The base class is not called, so the payload is this one number and nothing else.
    // EventBench::written relies on that.
    void packData(BitStream* stream) override { stream->write(value); }
    void unpackData(BitStream* stream) override { (void)stream->read(&value); }
    // Counts client preloads before it looks at failPreload, so failed attempts count too. The
    // error text is set only on failure.
    bool preload(bool server, String& errorText) override
    {
        if (!server)
            ++clientPreloads;
        if (failPreload)
            errorText = String("no shape here");
        return !failPreload;
    }
    std::int32_t value = 0;
    std::int32_t clientPreloads = 0;
    bool failPreload = false;
};
// Registering as DataBlockKind gives the class an id among the datablock classes, and that id is
// what an event writes to name the class.
ConcreteClassRep<DownloadData> DownloadData::sClassRep("DownloadData", "TypeDownloadData",
                                                       &SimDataBlock::sClassRep, "", nullptr,
                                                       AbstractClassRep::GameGroupMask,
                                                       AbstractClassRep::DataBlockKind);

/// Another datablock class, for a server that reuses an id.
class OtherDownloadData : public DownloadData
{
public:
    static ConcreteClassRep<OtherDownloadData> sClassRep;
    // Without its own rep this class would report itself as DownloadData, and the clobbering test
    // would see the same class twice.
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
};
ConcreteClassRep<OtherDownloadData> OtherDownloadData::sClassRep("OtherDownloadData", "TypeOtherDownloadData",
                                                                 &DownloadData::sClassRep, "", nullptr,
                                                                 AbstractClassRep::GameGroupMask,
                                                                 AbstractClassRep::DataBlockKind);

class DataBlockDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both script functions append to $got, so it holds the order of the calls as well as
        // their arguments: "(0,3)" for the first of three datablocks, "done5" for the end of
        // download 5.
        Con::evaluateText("function onDataBlockObjectReceived(%index, %total) { $got = $got @ \"(\" @ "
                          "%index @ \",\" @ %total @ \")\"; }\n"
                          "function GameConnection::onDataBlocksDone(%this, %seq) { $got = $got @ "
                          "\"done\" @ %seq; }\n");
        Con::setVariableText("$got", "");
    }

    // The value is the number the datablock sends, by which a test recognises it after the trip.
    DownloadData* addDataBlock(std::int32_t value)
    {
        auto* dataBlock = new DownloadData();
        dataBlock->value = value;
        EXPECT_TRUE(dataBlock->assignId());
        EXPECT_TRUE(dataBlock->addToSim());
        return dataBlock;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    // Declared last and so destroyed first, while the sim kernel and the script engine are still
    // there for its connections.
    test::GamePair mPair;
};

/// A client-side connection and a server-side one that packs for it, with
/// the bytes between them.
struct EventBench
{
    // The two connections are never joined; a test carries the bytes across itself. Marking the
    // client as a connection to a server gives it the direction in which datablock events are
    // accepted.
    EventBench()
    {
        EXPECT_TRUE(client.addToSim());
        client.setIsConnectionToServer();
        EXPECT_TRUE(server.addToSim());
        NetConnection::setLastErrorText("%s", "");
    }
    ~EventBench() { NetConnection::setLastErrorText("%s", ""); }

    /// The event packed by the server for a registered datablock.
    std::vector<std::uint8_t> pack(SimDataBlock* dataBlock)
    {
        // The vector starts as zeros and is returned whole, so the bytes after the event are zero.
        std::vector<std::uint8_t> bytes(4096);
        BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        SimDataBlockEvent event(dataBlock, 0, 1, 0);
        event.pack(&server, &out);
        return bytes;
    }
    /// What a server writes for a datablock of that class under that id.
    static std::vector<std::uint8_t> written(SimObjectId id, std::int32_t classId, std::int32_t value)
    {
        std::vector<std::uint8_t> bytes(64);
        BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        // A set flag announces a datablock. With a cleared one the event ends here and carries no
        // data.
        out.writeFlag(true);
        // The id travels as its distance from the first datablock id, so FirstId + 100 is written
        // as 100.
        out.writeInt(static_cast<std::int32_t>(id - SimDataBlock::FirstId), 14);
        // Raw, so that an id past the class count can be written too.
        out.writeInt(classId, static_cast<std::int32_t>(
                                  AbstractClassRep::getClassBitSize(0, AbstractClassRep::DataBlockKind)));
        out.writeInt(0, 14);
        out.writeInt(1, 15);
        // Has to match what DownloadData::unpackData reads.
        out.write(value);
        return bytes;
    }
    SimDataBlockEvent* unpackBytes(std::vector<std::uint8_t>& bytes)
    {
        BitStream in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        auto* received = new SimDataBlockEvent();
        // Events are counted by reference. This takes the caller's reference, so each test must
        // call release() on what it gets back.
        received->addRef();
        received->unpack(&client, &in);
        return received;
    }

    GameConnection client;
    GameConnection server;
};
} // namespace

TEST_F(DataBlockDownload, LocalClientGetsEveryDataBlockThenTheServerHearsDone)
{
    ASSERT_TRUE(mPair.connect());
    for (std::int32_t i = 0; i < 3; ++i)
        addDataBlock(i);
    mPair.server->transmitDataBlocks(5);
    // On a local connection all datablocks arrive inside transmitDataBlocks, before any step. Only
    // the message that ends the download needs the pair to run.
    EXPECT_EQ(variable("$got"), "(0,3)(1,3)(2,3)");
    mPair.step(4);
    EXPECT_EQ(variable("$got"), "(0,3)(1,3)(2,3)done5");
    EXPECT_EQ(mPair.client->getDataBlockSequence(), 5u);
    EXPECT_EQ(mPair.client->getDataBlockPreloadCount(), 0u);

    // A done message of another download raises nothing.
    Con::setVariableText("$got", "");
    // The current download is 5, so a message that carries 4 is stale and must not call the script
    // again.
    mPair.server->handleConnectionMessage(GameConnection::DataBlocksDownloadDone, 4, 0);
    EXPECT_EQ(variable("$got"), "");
}

TEST_F(DataBlockDownload, LocalDownloadWithoutDataBlocksOnlyEnds)
{
    ASSERT_TRUE(mPair.connect());
    mPair.server->transmitDataBlocks(2);
    mPair.step(4);
    // With nothing to send there is no call per datablock, but the client still has to learn that
    // the download is over.
    EXPECT_EQ(variable("$got"), "done2");
}

TEST_F(DataBlockDownload, MissionCrcReachesTheClientOnly)
{
    ASSERT_TRUE(mPair.connect());
    // A wrong value to begin with, so that the later match proves the server's number arrived and
    // replaced it.
    mPair.client->setMissionCRC(7);
    mPair.server->setMissionCRC(0x12345678u);
    mPair.step(4);
    EXPECT_EQ(mPair.client->getMissionCrc(), 0x12345678u);
    // The server keeps its starting value: its own call sends the number without storing it, and
    // the client's 7 did not travel back.
    EXPECT_EQ(mPair.server->getMissionCrc(), 0xFFFFFFFFu);

    auto* made = dynamic_cast<SetMissionCRCEvent*>(ConsoleObject::createByName("SetMissionCRCEvent"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getCrc(), 0xFFFFFFFFu);
    // Nobody else holds the event, so taking and dropping one reference destroys it.
    made->addRef();
    made->release();
}

// An event works in two steps: unpack reads the data, process preloads and registers. The test
// checks the state after each one.
TEST_F(DataBlockDownload, SameClassUpdatesInPlaceOtherClassIsClobbered)
{
    EventBench bench;
    // Same class: the registered datablock takes the server's data and preloads.
    DownloadData* kept = addDataBlock(42);
    std::vector<std::uint8_t> bytes = bench.pack(kept);
    // Changed after packing, so finding 42 again shows that unpack wrote the received data into
    // the registered datablock.
    kept->value = 1;
    SimDataBlockEvent* event = bench.unpackBytes(bytes);
    EXPECT_TRUE(event->hasData());
    EXPECT_EQ(kept->value, 42);
    event->process(&bench.client);
    EXPECT_EQ(kept->clientPreloads, 1);
    event->release();
    // Releasing the event must not take the reused datablock with it, because the sim owns that
    // one and not the event.
    EXPECT_EQ(Sim::lookupObjectById(kept->getId()), kept);

    // Another class under that id: warned, replaced and registered.
    test::LogCapture log;
    // Saved first, because the next unpack takes kept out of the sim and it should not be used
    // after that.
    const SimObjectId id = kept->getId();
    bytes = EventBench::written(id, OtherDownloadData::sClassRep.getClassId(0), 9);
    event = bench.unpackBytes(bytes);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "A 'DownloadData' datablock with id: " + std::to_string(id) +
                                 " already existed. Clobbering it with new 'OtherDownloadData' "
                                 "datablock from server."));
    // Between unpack and process the id names nothing: the old datablock has gone and the new one
    // is registered only by process.
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    event->process(&bench.client);
    event->release();
    auto* replaced = dynamic_cast<OtherDownloadData*>(Sim::lookupObjectById(id));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->value, 9);
    // A datablock that came from the server goes into the connection's own group.
    EXPECT_EQ(replaced->getGroup(), &bench.client);
    EXPECT_EQ(replaced->clientPreloads, 1);
    EXPECT_EQ(bench.client.getDataBlockPreloadCount(), 0u);
    replaced->deleteObject();
}

TEST_F(DataBlockDownload, ReusedDataBlockSurvivesAnEventDroppedUnprocessed)
{
    EventBench bench;
    DownloadData* kept = addDataBlock(3);
    // A weak pointer turns null when its object is deleted, so the check needs no access to freed
    // memory.
    const WeakRefPtr<DownloadData> alive(kept);
    std::vector<std::uint8_t> bytes = bench.pack(kept);
    // Released without process, as when a connection closes with the event still waiting.
    bench.unpackBytes(bytes)->release();
    EXPECT_EQ(alive.getPointer(), kept);

    // An unchanged datablock is a single cleared flag.
    bench.server.setDataBlockModifiedKey(static_cast<std::int32_t>(kept->getModifiedKey()));
    bytes = bench.pack(kept);
    SimDataBlockEvent* event = bench.unpackBytes(bytes);
    EXPECT_FALSE(event->hasData());
    event->release();
}

TEST_F(DataBlockDownload, ServerBytesThatNameNoDataBlockAreRefused)
{
    EventBench bench;
    SimObject* plain = new SimObject();
    // An ordinary object placed inside the datablock id range, so the lookup succeeds and it is
    // the type of the object that must be refused.
    ASSERT_TRUE(plain->addToSim(SimDataBlock::FirstId + 100));
    struct Case
    {
        const char* name;
        SimObjectId id;
        std::int32_t classId;
    };
    const Case cases[] = {
        {"id of an object that is no datablock", plain->getId(), DownloadData::sClassRep.getClassId(0)},
        {"class id of no class", SimDataBlock::FirstId + 101,
         static_cast<std::int32_t>(AbstractClassRep::getClassCount(0, AbstractClassRep::DataBlockKind))},
    };
    // How many different values the class id field can hold.
    const std::uint32_t idValues = 1u
                                   << AbstractClassRep::getClassBitSize(0, AbstractClassRep::DataBlockKind);
    for (const Case& c : cases)
    {
        // An id that does not fit the field cannot be sent. With 4 classes in 2 bits the values
        // are 0 to 3, so a class id of 4 has no encoding and the case is skipped.
        if (static_cast<std::uint32_t>(c.classId) >= idValues)
            continue;
        // Cleared for each case, or the message from the first would let the second pass.
        NetConnection::setLastErrorText("%s", "");
        std::vector<std::uint8_t> bytes = EventBench::written(c.id, c.classId, 1);
        SimDataBlockEvent* event = bench.unpackBytes(bytes);
        EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet in SimDataBlockEvent::unpack()")
            << c.name;
        event->release();
    }
    // A refused event must leave the object it named registered.
    EXPECT_EQ(Sim::lookupObjectById(plain->getId()), plain);
    plain->deleteObject();

    // Arbitrary bytes never crash; a cleared flag carries nothing.
    NetConnection::setLastErrorText("%s", "");
    std::vector<std::uint8_t> empty(4, 0);
    SimDataBlockEvent* event = bench.unpackBytes(empty);
    EXPECT_FALSE(event->hasData());
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
    // Processing an event without data has to do nothing, as there is no datablock to preload.
    event->process(&bench.client);
    event->release();
}

// Datablocks go from server to client only. Here the client sends one, and the server has to
// refuse it as a packet error.
TEST_F(DataBlockDownload, DataBlockEventsAtAServerAreRefused)
{
    ASSERT_TRUE(mPair.connect());
    DownloadData* dataBlock = addDataBlock(1);
    mPair.client->queueNetEvent(new SimDataBlockEvent(dataBlock, 0, 1, 0));
    test::LogCapture log;
    // The log names the sender by the id of the server's connection, not by that of the client's.
    const SimObjectId serverId = mPair.server->getId();
    mPair.step(2);
    EXPECT_TRUE(log.contains("Client " + std::to_string(serverId) +
                             " packet error: Invalid Packet. (invalid direction)."));
}

TEST_F(DataBlockDownload, FailedPreloadOnTheLocalClientRecordsItsTextAndWaits)
{
    ASSERT_TRUE(mPair.connect());
    DownloadData* dataBlock = addDataBlock(1);
    dataBlock->failPreload = true;
    // The local client tries the preload inside this call, so the error text can be checked
    // without a step.
    mPair.client->queueDataBlockPreload(dataBlock);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "no shape here");
    // The failed datablock stays in the queue instead of being dropped.
    EXPECT_EQ(mPair.client->getDataBlockPreloadCount(), 1u);
    // This fixture does not reset the error text, so the test clears what it left behind.
    NetConnection::setLastErrorText("%s", "");
}
