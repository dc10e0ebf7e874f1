/*
 * Checks how scene objects travel from a server to its clients, from single bits up to whole
 * ghosted scenes. The first tests call packUpdate and unpackUpdate on bare objects with no
 * connection and compare bits, flags and stream positions. The SceneGhosting tests build a script
 * engine, a simulation and a server and client scene; some join two local connections and pump
 * packets until ghosts appear, while others call the scoping code directly. The remaining tests
 * cover hiding and ticking. Much of the state is global, such as the scenes, the process lists and
 * the last network error, so setup and cleanup order matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/processList.h"
#include "core/stream/bitStream.h"
#include "math/mathIO.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "scene/sceneTestSupport.h"
#include "sim/netConnection.h"
#include "support/logCapture.h"

namespace
{
using test::SceneManagers;
using test::ScenePlacedObject;

/// The bits an update wrote, as '0' and '1'.
std::string packedBits(SceneObject& object, std::uint32_t mask, std::uint32_t* stillDirty = nullptr)
{
    // Packs into a zeroed buffer, then reads back exactly as many bits as were written through a
    // second stream, so the string is in writing order. The value packUpdate returns is the part
    // of the mask that still has to be sent.
    std::vector<std::uint8_t> buffer(256, 0);
    BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    const std::uint32_t left = object.packUpdate(nullptr, mask, &stream);
    if (stillDirty)
        *stillDirty = left;
    const std::int32_t count = stream.getBitPosition();
    BitStream reader(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    std::string bits;
    for (std::int32_t i = 0; i < count; ++i)
        bits += reader.readFlag() ? '1' : '0';
    return bits;
}

/// The connection's scope object: a camera at its position that sees 100 units.
class SceneScopeCamera : public ScenePlacedObject
{
public:
    // Without the Ghostable flag the camera is not sent to the client itself, although it decides
    // what is.
    SceneScopeCamera() { mNetFlags &= ~static_cast<std::uint32_t>(Ghostable); }
    void scopeObjectsForConnection(NetConnection* connection, ScopeQuery* query) override
    {
        // The query must be filled before the base call, which scopes by it and may replace the
        // distance, as the ghost distance test below shows.
        query->pos = getPosition();
        query->visibleDistance = 100.0f;
        SceneObject::scopeObjectsForConnection(connection, query);
    }
};
} // namespace

ConcreteClassRep<test::ScenePlacedObject>
    test::ScenePlacedObject::sClassRep("ScenePlacedObject", "TypeScenePlacedObject", &SceneObject::sClassRep,
                                       "", nullptr, AbstractClassRep::GameGroupMask,
                                       AbstractClassRep::NetObjectKind);

TEST(SceneObjectNet, UpdateBitsFollowTheMask)
{
    SceneObject object;
    std::uint32_t left = 99;
    // With nothing to send, an update is still two bits: no flag section and no mount section.
    EXPECT_EQ(packedBits(object, 0, &left), "00");
    EXPECT_EQ(left, 0u);
    // An unmounted object leaves the mount section out of its first update, since a new ghost
    // starts unmounted. Later, as in the next check, the section is sent as 1 followed by 0 for
    // "not mounted", so that the client can let go.
    EXPECT_EQ(packedBits(object, SceneObject::InitialUpdateMask | SceneObject::MountedMask), "00");
    EXPECT_EQ(packedBits(object, SceneObject::MountedMask), "010");
    // Flags 7 travel as 1, then 7 in six bits (lowest bit first).
    EXPECT_EQ(packedBits(object, SceneObject::FlagMask), "1"
                                                         "111000"
                                                         "0");

    // A mount object the connection has not ghosted delays the mount section.
    SceneObject parent;
    ASSERT_TRUE(parent.mountObject(&object, -1, MatrixF(true)));
    // The section is left out and its bit comes back in the result, so the mount stays dirty and
    // is tried again in a later update.
    EXPECT_EQ(packedBits(object, SceneObject::MountedMask, &left), "00");
    EXPECT_EQ(left, static_cast<std::uint32_t>(SceneObject::MountedMask));
    // Undone while both locals are alive; parent was declared last and is destroyed first.
    object.unmount();
}

TEST(SceneObjectNet, ClientReadsFlagsAndUnmounts)
{
    SceneObject server, client, parent;
    // Scene flags start at 7 and turning rendering off clears bit 1, which is why the client is
    // expected to end with 6.
    server.setRenderEnabled(false);
    ASSERT_TRUE(parent.mountObject(&client, -1, MatrixF(true)));
    std::vector<std::uint8_t> buffer(256, 0);
    BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    // Writes 1 and six flag bits, then 1 and 0 for "not mounted": nine bits in all.
    server.packUpdate(nullptr, SceneObject::FlagMask | SceneObject::MountedMask, &stream);
    BitStream reader(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    client.unpackUpdate(nullptr, &reader);
    EXPECT_EQ(client.getSceneFlags(), 6u);
    EXPECT_EQ(client.getMountObject(), nullptr);
    // Reader and writer must stop at the same bit, or whatever follows in the packet would be
    // misread.
    EXPECT_EQ(reader.getBitPosition(), stream.getBitPosition());
}

TEST(SceneObjectNet, UnknownMountGhostIsAnInvalidPacketAndKeepsTheStreamInStep)
{
    const struct
    {
        bool nodePresent;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases)
    {
        // The error text is shared by all connections, so it is cleared before each case;
        // otherwise the second case could pass on the first one's error.
        NetConnection::setLastErrorText("%s", "");
        std::vector<std::uint8_t> buffer(256, 0);
        BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        // A mount section written by hand: no flag section, section present, mounted, an 18-bit
        // ghost index, an optional node and the transform. With no connection, the client cannot
        // resolve index 1234.
        stream.writeFlag(false);
        stream.writeFlag(true);
        stream.writeFlag(true);
        stream.writeInt(1234, 18);
        // The presence bit is always written, but the five node bits follow only when it is set.
        // The reader has to step over both layouts even though the mount fails.
        if (stream.writeFlag(c.nodePresent))
            stream.writeInt(7, 5);
        MathIO::writeMatrixF(stream, MatrixF(true));
        stream.writeInt(0x2A, 8); // a derived class's part follows

        SceneObject client;
        BitStream reader(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        client.unpackUpdate(nullptr, &reader);
        EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet from server.");
        // Getting the marker back proves that the whole section was consumed after the error was
        // noted. Stopping at the unknown index would leave the reader inside the node or the
        // transform.
        EXPECT_EQ(reader.readInt(8), 0x2A);
        EXPECT_EQ(client.getMountObject(), nullptr);
    }
    NetConnection::setLastErrorText("%s", "");
}

namespace
{
class SceneGhosting : public ::testing::Test
{
protected:
    void SetUp() override { NetConnection::setLastErrorText("%s", ""); }
    void TearDown() override
    {
        // The client end of a local pair takes its server end with it.
        const WeakRefPtr<NetConnection> server(mServer);
        // mClient stays null in tests that make their own connections. The weak reference taken
        // above goes null if the server end went with the client, which avoids a second delete
        // through mServer.
        if (mClient)
            mClient->deleteObject();
        if (server.getPointer())
            server->deleteObject();
        NetConnection::setLastErrorText("%s", "");
    }

    // Joins a local client and server and returns once ghosting is running. It returns void
    // because the ASSERT macros need that. The distance and the scope object are set before the
    // first packets, so scoping uses them from the start. An empty string from connectLocal means
    // success.
    void connectAndGhost(NetObject* scope)
    {
        mClient = new GameConnection();
        ASSERT_TRUE(mClient->addToSim());
        ASSERT_STREQ(mClient->connectLocal(), "");
        mServer = mClient->getRemoteConnection();
        // The server's end of the pair ghosts as far as it is asked to.
        auto* toClient = dynamic_cast<GameConnection*>(mServer);
        ASSERT_NE(toClient, nullptr);
        toClient->setVisibleGhostDistance(100.0f);
        mServer->activateGhosting();
        mServer->setScopingObject(scope);
        pump(10);
        ASSERT_TRUE(mServer->isGhostingActive());
    }

    // Runs the given number of rounds of 8 time units. Both clocks advance together, and the dirty
    // list is flushed before sending so that changes made since the last round can go into this
    // round's packets.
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

    // Both ends use the same ghost index, so the server's index for an object finds its copy on
    // the client. The result is null for an object that is not ghosted, which the scoping tests
    // rely on.
    SceneObject* ghostOf(NetObject* object) const
    {
        return dynamic_cast<SceneObject*>(mClient->localGhostAt(mServer->getGhostIndexOf(object)));
    }

    template <class T = ScenePlacedObject>
    static T* placeAt(const Point3F& position)
    {
        // The position is set before addToSim, so the object enters the scene where it belongs.
        // The caller deletes it. The check is an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        auto* object = new T;
        object->setPosition(position);
        EXPECT_TRUE(object->addToSim());
        Sim::getRootGroup()->addObject(object);
        return object;
    }

    // Members are built in this order and destroyed in reverse, so the scenes go before the kernel
    // and the engine. The connections are plain pointers that TearDown deletes while all of these
    // still exist.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    SceneManagers mScenes;
    GameConnection* mClient = nullptr;
    NetConnection* mServer = nullptr;
};
} // namespace

TEST_F(SceneGhosting, MountedPairIsGhostedAndMountedOnTheClient)
{
    auto* camera = placeAt<SceneScopeCamera>(Point3F(0, 0, 0));
    ScenePlacedObject* parent = placeAt(Point3F(10, 0, 0));
    ScenePlacedObject* child = placeAt(Point3F(12, 0, 0));
    MatrixF offset(true);
    offset.setPosition(Point3F(0, 0, 2));
    ASSERT_TRUE(parent->mountObject(child, 3, offset));
    EXPECT_EQ(gServerContainer.getObjectCount(), 3u);
    connectAndGhost(camera);
    // More rounds than connecting needs, since the child's mount may have to wait until its parent
    // has been ghosted.
    pump(10);

    SceneObject* parentGhost = ghostOf(parent);
    SceneObject* childGhost = ghostOf(child);
    ASSERT_NE(parentGhost, nullptr);
    ASSERT_NE(childGhost, nullptr);
    EXPECT_TRUE(childGhost->isClientObject());
    EXPECT_EQ(childGhost->getMountObject(), parentGhost);
    EXPECT_EQ(childGhost->getMountNode(), 3);
    EXPECT_EQ(childGhost->getMountTransform(), offset);
    EXPECT_EQ(childGhost->getContainer(), &gClientContainer);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");

    // An unmount reaches the client too.
    child->unmount();
    pump(5);
    EXPECT_EQ(childGhost->getMountObject(), nullptr);

    // The cast gives the braced list a single element type; camera has its own class and the list
    // would not compile without it.
    for (SceneObject* object : {child, parent, static_cast<ScenePlacedObject*>(camera)})
        object->deleteObject();
}

TEST_F(SceneGhosting, ScopingUsesTheHalfDistanceBoxAndTheSphere)
{
    auto* camera = placeAt<SceneScopeCamera>(Point3F(0, 0, 0));
    connectAndGhost(camera);
    // With a distance of 100 the search box reaches 50 units each way from the camera, so an
    // object at 30 is well inside.
    ScenePlacedObject* near = placeAt(Point3F(30, 0, 0));
    // Its centre is within 100 but its box lies wholly beyond 50 on x.
    ScenePlacedObject* beyondBox = placeAt(Point3F(60, 0, 0));
    // Its box reaches into the search box: its centre is within reach.
    ScenePlacedObject* touching = placeAt(Point3F(50.5f, 0, 0));
    ScenePlacedObject* farAway = placeAt(Point3F(400, 0, 0));
    pump(5);
    EXPECT_NE(ghostOf(near), nullptr);
    EXPECT_NE(ghostOf(touching), nullptr);
    EXPECT_EQ(ghostOf(beyondBox), nullptr);
    EXPECT_EQ(ghostOf(farAway), nullptr);

    // Moving the far object near brings it into scope.
    farAway->setPosition(Point3F(0, 20, 0));
    pump(5);
    EXPECT_NE(ghostOf(farAway), nullptr);

    for (SceneObject* object : {near, beyondBox, touching, farAway, static_cast<ScenePlacedObject*>(camera)})
        object->deleteObject();
}

TEST_F(SceneGhosting, AGameConnectionScopesByItsGhostDistanceElseTheLevels)
{
    // The camera's own distance is 100; a game connection replaces it by its
    // ghost distance, else the level's ghost distance, else the level's
    // visible distance. Other connections keep the camera's.
    const struct
    {
        const char* name;
        bool game;
        float connectionDistance, levelGhostDistance, levelDistance;
        float scoped;
    } cases[] = {
        {"the connection's own", true, 40, 300, 500, 40},
        {"the level's ghost distance", true, 0, 300, 500, 300},
        {"the level's visible distance", true, 0, 0, 500, 500},
        {"nothing set keeps the camera's", true, 0, 0, 0, 100},
        {"not a game connection", false, 40, 300, 500, 100},
    };
    auto* camera = placeAt<SceneScopeCamera>(Point3F(0, 0, 0));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        gServerSceneGraph->setVisibleGhostDistance(c.levelGhostDistance);
        gServerSceneGraph->setVisibleDistance(c.levelDistance);
        // Each case gets a new connection, so no distance carries over. The last row's 40 is never
        // applied, because a plain NetConnection fails the cast below.
        NetConnection* connection = c.game ? new GameConnection() : new NetConnection();
        if (auto* game = dynamic_cast<GameConnection*>(connection))
            game->setVisibleGhostDistance(c.connectionDistance);
        ASSERT_TRUE(connection->addToSim());
        connection->enableGhostSending(true);
        connection->activateGhosting();
        ScopeQuery query;
        // Called directly, without packets. The camera writes 100 into the query and the base call
        // may overwrite it: in the second row the connection has 0, so the level's 300 is what
        // remains.
        camera->scopeObjectsForConnection(connection, &query);
        EXPECT_EQ(query.visibleDistance, c.scoped);
        connection->deleteObject();
    }
    camera->deleteObject();
}

TEST(SceneObjectScene, HidingLeavesTheSceneAndShowingRestoresScopeAlways)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    SceneManagers scenes;
    auto* object = new ScenePlacedObject;
    // The flag is set before the object joins the scene, so hiding has something to clear and
    // showing has something to restore.
    object->setNetFlags(object->getNetFlags() | NetObject::ScopeAlways);
    ASSERT_TRUE(object->addToSim());
    EXPECT_EQ(object->getSceneManager(), gServerSceneGraph);
    EXPECT_EQ(object->getContainer(), &gServerContainer);

    object->setHidden(true);
    EXPECT_TRUE(object->isHidden());
    EXPECT_EQ(object->getSceneManager(), nullptr);
    EXPECT_EQ(object->getContainer(), nullptr);
    // The flag is dropped while hidden, because an object that is always in scope would otherwise
    // still be sent to clients.
    EXPECT_FALSE(object->isScopeAlways());

    object->setHidden(false);
    EXPECT_FALSE(object->isHidden());
    EXPECT_EQ(object->getContainer(), &gServerContainer);
    EXPECT_TRUE(object->isScopeAlways());
    object->deleteObject();
    EXPECT_EQ(gServerContainer.getObjectCount(), 0u);
}

TEST(SceneObjectScene, TickingJoinsTheListOfItsSide)
{
    StdServerProcessList serverList;
    StdClientProcessList clientList;
    ProcessList* savedServer = gServerProcessList;
    ProcessList* savedClient = gClientProcessList;
    // Objects choose their list through these globals, so they point at local lists for this test
    // and are put back at the end.
    gServerProcessList = &serverList;
    gClientProcessList = &clientList;
    {
        // The inner block destroys the objects before the globals change back and before the local
        // lists go away.
        SceneObject server, client, other;
        // Marked as a client ghost before ticking starts, since that flag decides which list it
        // joins.
        client.setNetFlags(NetObject::ClientGhost);
        server.enableTicking(true);
        client.enableTicking(true);
        EXPECT_TRUE(server.isTicking());
        EXPECT_TRUE(server.isInRing());
        EXPECT_TRUE(client.isInRing());
        server.enableTicking(false);
        EXPECT_FALSE(server.isTicking());
        EXPECT_FALSE(server.isInRing());

        // No two-object cycle of tick-after references remains.
        other.tickAfter(&server);
        // The newer request wins: other was waiting for server, so its reference is cleared when
        // server starts to wait for other. The list is marked dirty because its order has to be
        // worked out again.
        server.tickAfter(&other);
        EXPECT_EQ(server.getTickAfterObject(), &other);
        EXPECT_EQ(other.getTickAfterObject(), nullptr);
        EXPECT_TRUE(serverList.isDirty());
        server.clearTickAfter();
        EXPECT_EQ(server.getTickAfterObject(), nullptr);
    }
    gServerProcessList = savedServer;
    gClientProcessList = savedClient;
}

TEST_F(SceneGhosting, ScopeSceneMarksGhostableObjectsWithinTheVisibleDistance)
{
    auto* connection = new NetConnection();
    ASSERT_TRUE(connection->addToSim());
    connection->enableGhostSending(true);
    connection->activateGhosting();
    ASSERT_TRUE(connection->isScopingActive());

    // The query below is at the origin with a distance of 100. The box at 100.5 starts at 99.5 and
    // counts, and the large one at 110 starts at 40. The one at (90, 90) has its nearest corner at
    // (89, 89), about 126 away, although it lies inside a cube of half size 100.
    const struct
    {
        const char* name;
        Point3F position;
        float halfSize;
        std::uint32_t flagsOn, flagsOff;
        bool inScope;
    } cases[] = {
        {"near", {30, 0, 0}, 1, 0, 0, true},
        {"centre in reach, past half the distance", {60, 0, 0}, 1, 0, 0, true},
        {"box reaches the distance", {100.5f, 0, 0}, 1, 0, 0, true},
        {"in the cube's corner, out of reach", {90, 90, 0}, 1, 0, 0, false},
        {"far but large", {110, 0, 0}, 70, 0, 0, true},
        {"far away", {400, 0, 0}, 1, 0, 0, false},
        {"not ghostable", {10, 0, 0}, 1, 0, NetObject::Ghostable, false},
        {"local only", {10, 0, 0}, 1, NetObject::LocalOnly, 0, false},
    };
    std::vector<ScenePlacedObject*> objects;
    for (const auto& c : cases)
    {
        auto* object = new ScenePlacedObject;
        // Box, position and flags are final before addToSim, so the scene takes the object in with
        // the values under test.
        object->setObjBox(Box3F(-c.halfSize, -c.halfSize, -c.halfSize, c.halfSize, c.halfSize, c.halfSize));
        object->setPosition(c.position);
        object->setNetFlags((object->getNetFlags() | c.flagsOn) & ~c.flagsOff);
        ASSERT_TRUE(object->addToSim()) << c.name;
        objects.push_back(object);
    }

    // Without a query or a connection nothing happens.
    gServerSceneGraph->scopeScene(nullptr, connection);
    gServerSceneGraph->scopeScene(nullptr, nullptr);
    ScopeQuery query;
    query.pos.set(0, 0, 0);
    query.visibleDistance = 100.0f;
    gServerSceneGraph->scopeScene(&query, nullptr);
    // No ghost slot has been used, so the incomplete calls above had no effect.
    EXPECT_EQ(connection->getGhostFreeStart(), 0u);

    gServerSceneGraph->scopeScene(&query, connection);
    std::uint32_t scoped = 0;
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        // Only one connection has scoped so far, so the first record, if there is one, must belong
        // to it.
        const GhostRecord* record = objects[i]->getFirstGhostRecord();
        EXPECT_EQ(record != nullptr, cases[i].inScope) << cases[i].name;
        if (record)
        {
            EXPECT_EQ(record->connection, connection);
            EXPECT_NE(record->flags & GhostRecord::InScope, 0u) << cases[i].name;
            ++scoped;
        }
    }
    // Four objects are expected in scope and four slots must be used, so nothing was added twice
    // and nothing else was ghosted.
    EXPECT_EQ(connection->getGhostFreeStart(), scoped);

    // The client's scene holds none of the server's objects.
    auto* other = new NetConnection();
    ASSERT_TRUE(other->addToSim());
    other->enableGhostSending(true);
    other->activateGhosting();
    // The same query with a fresh connection, so the count of zero depends only on which scene is
    // searched.
    gClientSceneGraph->scopeScene(&query, other);
    EXPECT_EQ(other->getGhostFreeStart(), 0u);

    for (ScenePlacedObject* object : objects)
        object->deleteObject();
    connection->deleteObject();
    other->deleteObject();
}
