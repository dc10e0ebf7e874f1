/*
 * Checks how changes to a networked object reach the connections that ghost it. Marked bits first
 * gather in the object's own mask on one shared dirty list, and flushDirtyList then moves them
 * into the updateMask of the object's ghost records. Clearing bits or deleting the object undoes
 * that at both levels. The tests drive a connection without a peer and read the records directly,
 * so a record's place is judged by the connection's region bounds, getGhostUpdateEnd and
 * getGhostFreeStart. The last tests cover scope-always objects, the script methods and the lookup
 * of an unknown id.
 */
#include "sim/netObject.h"

#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simSet.h"
#include "console/simTestSupport.h"
#include "sim/netConnection.h"
#include "support/logCapture.h"

namespace
{
/// The update mask an object's first record had when the dirty list was
/// flushed during the object's own removal.
std::uint32_t gNetObjMaskSeenInRemoval = 0;
} // namespace

/// A ghostable object of the game's class group.
class NetObjTestObject : public NetObject
{
public:
    static ConcreteClassRep<NetObjTestObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    // Without this flag setScopeAlways leaves an object alone, as the plain NetObject in the
    // scope-always test shows.
    NetObjTestObject() { mNetFlags |= Ghostable; }
    // The flush has to come before the base class's removal, while the object may still have its
    // ghost record to look at. The mask is copied to a global because the object is gone by the
    // time the test can check it. With no record the value is 0xDEAD, which can't pass for the
    // expected 0.
    void onRemove() override
    {
        if (mFlushWhileRemoving)
        {
            NetObject::flushDirtyList();
            gNetObjMaskSeenInRemoval = getFirstGhostRecord() ? getFirstGhostRecord()->updateMask : 0xDEADu;
        }
        NetObject::onRemove();
    }
    bool mFlushWhileRemoving = false;
};
ConcreteClassRep<NetObjTestObject> NetObjTestObject::sClassRep("NetObjTestObject", "TypeNetObjTestObject",
                                                               &NetObject::sClassRep, "", nullptr,
                                                               AbstractClassRep::GameGroupMask,
                                                               AbstractClassRep::NetObjectKind);

namespace
{
class NetObjects : public ::testing::Test
{
protected:
    /// A server-side connection whose scoping runs, without a peer.
    NetConnection* makeScopingConnection()
    {
        // The caller owns the connection and ends it with deleteObject. The check is an EXPECT
        // because gtest's ASSERT macros return without a value and so don't compile in a function
        // that returns one.
        auto* connection = new NetConnection();
        EXPECT_TRUE(connection->addToSim());
        connection->enableGhostSending(true);
        connection->activateGhosting();
        return connection;
    }

    static NetObjTestObject* makeObject()
    {
        auto* object = new NetObjTestObject();
        EXPECT_TRUE(object->addToSim());
        return object;
    }

    // Members are built in this order and destroyed in reverse, so the script engine is there
    // before the kernel and outlives it.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(NetObjects, MarkingListsAnObjectOnceWithItsBits)
{
    NetObjTestObject* object = makeObject();
    NetObjTestObject* other = makeObject();
    // Bits of repeated marks are combined: 1 | 4 gives the 5 expected below. Marking with 0 adds
    // no bits, so the other object's mask stays 0.
    object->markDirtyBits(1);
    object->markDirtyBits(4);
    other->markDirtyBits(0);
    EXPECT_EQ(NetObject::getDirtyList(), object);
    EXPECT_EQ(object->getDirtyMask(), 5u);
    EXPECT_EQ(other->getDirtyMask(), 0u);

    NetObject::flushDirtyList();
    EXPECT_EQ(NetObject::getDirtyList(), nullptr);
    EXPECT_EQ(object->getDirtyMask(), 0u);

    // Deleting a dirty object takes it off the list.
    other->markDirtyBits(2);
    // Both objects are dirty now, so deleting the other one has to unlink it while keeping this
    // one reachable from the head.
    object->markDirtyBits(1);
    other->deleteObject();
    EXPECT_EQ(NetObject::getDirtyList(), object);
    object->deleteObject();
    EXPECT_EQ(NetObject::getDirtyList(), nullptr);
}

TEST_F(NetObjects, ClearingBitsNarrowsOrEndsARecordsUpdate)
{
    NetConnection* connection = makeScopingConnection();
    NetObjTestObject* object = makeObject();
    connection->markInScope(object);
    GhostRecord* record = object->getFirstGhostRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->connection, connection);
    // A new record starts with all 32 bits pending and lies in the update region, which therefore
    // ends at 1. It has no ghost index to report yet: the lookup gives -1 although the record
    // exists.
    EXPECT_EQ(record->updateMask, 0xFFFFFFFFu);
    EXPECT_EQ(record->flags, GhostRecord::NotSent | GhostRecord::InScope);
    EXPECT_EQ(connection->getGhostUpdateEnd(), 1u);
    EXPECT_EQ(connection->getGhostIndexOf(object), -1);

    // 0xFFFFFFFF without bit 1 leaves 0xFFFFFFFE, which is not zero, so the record stays in the
    // update region. Clearing the remaining bits brings the mask to 0 and the region's end from 1
    // to 0. The free start stays at 1, because the record is idle but still in use.
    object->clearDirtyBits(1);
    EXPECT_EQ(record->updateMask, 0xFFFFFFFEu);
    EXPECT_EQ(connection->getGhostUpdateEnd(), 1u);
    object->clearDirtyBits(0xFFFFFFFEu);
    EXPECT_EQ(record->updateMask, 0u);
    EXPECT_EQ(connection->getGhostUpdateEnd(), 0u);
    EXPECT_EQ(connection->getGhostFreeStart(), 1u);

    // The mark alone only touches the object's own mask; the record gets the 6 and returns to the
    // update region with the flush.
    object->markDirtyBits(6);
    NetObject::flushDirtyList();
    EXPECT_EQ(record->updateMask, 6u);
    EXPECT_EQ(connection->getGhostUpdateEnd(), 1u);

    // Clearing more bits than the record has ends its update too, so a
    // later mark moves it back in once and the regions stay in order.
    object->clearDirtyBits(0xFu);
    // The record held 6 and 0xF was cleared, so two of the cleared bits were never set. The result
    // must still count as reaching 0, or the next mark would find the region's end at the wrong
    // place.
    EXPECT_EQ(record->updateMask, 0u);
    EXPECT_EQ(connection->getGhostUpdateEnd(), 0u);
    object->markDirtyBits(2);
    NetObject::flushDirtyList();
    EXPECT_EQ(connection->getGhostUpdateEnd(), 1u);
    EXPECT_EQ(connection->getGhostFreeStart(), 1u);

    // Removal queues the deletion and detaches the record.
    object->deleteObject();
    // The record pointer outlives the object: the connection keeps the record, marked with Kill,
    // so the connection is deleted last.
    EXPECT_EQ(record->object, nullptr);
    EXPECT_NE(record->flags & GhostRecord::Kill, 0u);
    connection->deleteObject();
}

TEST_F(NetObjects, FlushLeavesTheRecordsOfADeletedObjectAlone)
{
    NetConnection* connection = makeScopingConnection();
    NetObjTestObject* object = makeObject();
    connection->markInScope(object);
    // The record's mask is brought to 0 first, so a bit seen during the removal can only come from
    // the flush. The 2 marked next is still waiting on the dirty list when the object is deleted;
    // a flush that wrote it to the record would show 2 instead of 0.
    object->clearDirtyBits(0xFFFFFFFFu);
    object->markDirtyBits(2);
    object->mFlushWhileRemoving = true;
    // Set to a value the check rejects, so the test also fails if the removal hook never runs.
    gNetObjMaskSeenInRemoval = 0xDEADu;
    object->deleteObject();
    EXPECT_EQ(gNetObjMaskSeenInRemoval, 0u);
    EXPECT_EQ(NetObject::getDirtyList(), nullptr);
    connection->deleteObject();
}

TEST_F(NetObjects, ScopeAlwaysObjectsJoinTheSetAndActiveConnections)
{
    NetConnection* connection = makeScopingConnection();
    auto* clients = dynamic_cast<SimSet*>(Sim::lookupObject("ClientGroup"));
    auto* ghostAlways = dynamic_cast<SimSet*>(Sim::lookupObject("GhostAlwaysSet"));
    ASSERT_TRUE(clients && ghostAlways);
    clients->addObject(connection);
    // There is no peer to say it is ready for ghosts, so the test hands the connection that
    // message itself, with the connection's current ghosting sequence.
    connection->handleConnectionMessage(NetConnection::MsgReadyForGhosts, connection->getGhostingSequence(),
                                        0);
    ASSERT_TRUE(connection->isGhostingActive());

    NetObjTestObject* object = makeObject();
    // A plain NetObject never gets the Ghostable flag here. Its setScopeAlways call must have no
    // effect, which is why the set holds one object and not two.
    auto* hidden = new NetObject();
    ASSERT_TRUE(hidden->addToSim());
    object->setScopeAlways();
    hidden->setScopeAlways();
    EXPECT_TRUE(object->isScopeAlways());
    EXPECT_FALSE(hidden->isScopeAlways());
    EXPECT_EQ(ghostAlways->size(), 1u);
    ASSERT_NE(object->getFirstGhostRecord(), nullptr);
    EXPECT_NE(object->getFirstGhostRecord()->flags & GhostRecord::ScopeAlways, 0u);

    // Clearing undoes both effects at once: the object leaves the set and its record on the
    // connection goes as well.
    object->clearScopeAlways();
    EXPECT_EQ(ghostAlways->size(), 0u);
    EXPECT_EQ(object->getFirstGhostRecord(), nullptr);
    hidden->deleteObject();
    object->deleteObject();
    connection->deleteObject();
}

TEST_F(NetObjects, ScriptMethods)
{
    test::LogCapture log;
    // The results go into script globals so that they can be read back from C++ afterwards. The
    // last two calls name a connection that doesn't exist and must only log.
    Con::evaluateText("$noObject = new NetObject();"
                      "$noGhost = $noObject.getGhostID(); $noServer = $noObject.isServerObject();"
                      "$noClient = $noObject.isClientObject(); $noServerObject = $noObject.getServerObject();"
                      "$noObject.scopeToClient(NoSuchConnection);"
                      "$noObject.clearScopeToClient(NoSuchConnection);");
    // The std::string on the expected side makes the comparison one of characters, not of
    // pointers.
    EXPECT_EQ(Con::getVariableText("$noGhost"), std::string("-1"));
    EXPECT_EQ(Con::getVariableText("$noServer"), std::string("1"));
    EXPECT_EQ(Con::getVariableText("$noClient"), std::string("0"));
    EXPECT_EQ(Con::getVariableText("$noServerObject"), std::string("0"));
    EXPECT_TRUE(log.contains("NetObject::scopeToClient: Couldn't find connection "));
    EXPECT_TRUE(log.contains("NetObject::clearScopeToClient: Couldn't find connection "));

    auto* object = dynamic_cast<NetObject*>(Sim::lookupObject(Con::getVariableText("$noObject")));
    ASSERT_NE(object, nullptr);
    // Copied before the flag changes, so the second description can't overwrite the first. Setting
    // ClientGhost by hand is enough to turn the ending from server to client; no connection is
    // involved.
    const std::string server = object->describeClass().c_str();
    EXPECT_TRUE(server.ends_with("|net: server")) << server;
    object->setNetFlags(NetObject::ClientGhost);
    const std::string client = object->describeClass().c_str();
    EXPECT_TRUE(client.ends_with("|net: client")) << client;
    object->deleteObject();
}

TEST_F(NetObjects, GhostIdOfAnUnknownObject)
{
    NetConnection* connection = makeScopingConnection();
    test::LogCapture log;
    // No object has this id, so the call reports the failure in two ways: -1 as the result and a
    // line in the log.
    EXPECT_EQ(connection->serverToGhostID(123456), -1);
    EXPECT_TRUE(log.contains("NetConnection::serverToGhostID - could not find specified object"));
    connection->deleteObject();
}
