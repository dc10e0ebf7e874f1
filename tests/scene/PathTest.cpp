/*
 * Tests how paths of timed knots are stored, sent over a connection, saved in demo state and built
 * from marker objects. The first tests use a PathManager or a PathManagerEvent alone, with
 * hand-made bit streams for damaged input. The connection tests join a local client and server and
 * pump packets between them, comparing the two global managers. The last group builds paths from
 * markers in the simulation and reads the result from the server manager. The global managers have
 * to exist before any connection or marker test touches a path.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "math/mMatrix.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "scene/pathManager.h"
#include "scene/sceneTestSupport.h"
#include "scene/simPath.h"
#include "sim/netConnection.h"
#include "support/gfxRecordingDevice.h"

namespace
{
/// The managers of a running "PathManager" module, for one test.
struct PathManagers
{
    // The flag passed in tells the sides apart: false makes the client's manager, true the
    // server's.
    PathManagers()
    {
        gClientPathManager = new PathManager(false);
        gServerPathManager = new PathManager(true);
    }
    ~PathManagers()
    {
        delete gClientPathManager;
        delete gServerPathManager;
        // Cleared so that no later test finds a pointer to a deleted manager.
        gClientPathManager = gServerPathManager = nullptr;
    }
    // The destructor deletes the global managers, so a copy going out of scope would take them
    // from a test still using them.
    PathManagers(const PathManagers&) = delete;
    PathManagers& operator=(const PathManagers&) = delete;
};

/// A path of n knots along x whose times are 100, 200, ...
PathManager::PathEntry knotsAlongX(std::uint32_t n)
{
    // Three knots get times of 100, 200 and 300, a total of 600, and smoothing values 0, 1, 0.
    // Neighbouring knots differ in position, time and smoothing, so a mixed-up order shows.
    PathManager::PathEntry path;
    for (std::uint32_t k = 0; k < n; ++k)
    {
        path.positions.push_back(Point3F(static_cast<float>(k), 0.5f, -2.0f));
        path.rotations.push_back(QuaternionF(0.0f, 0.0f, 0.70710677f, 0.70710677f));
        path.msToNext.push_back(100 * (k + 1));
        path.smoothingType.push_back(k % 2);
        path.totalTime += 100 * (k + 1);
    }
    return path;
}

// Floats are compared by their bytes, so even a rounding in transit fails. A failed ASSERT leaves
// only this helper, and the calling test runs on.
void expectSamePath(const PathManager::PathEntry& a, const PathManager::PathEntry& b,
                    bool withRotations = true)
{
    EXPECT_EQ(a.totalTime, b.totalTime);
    ASSERT_EQ(a.positions.size(), b.positions.size());
    ASSERT_EQ(a.msToNext.size(), b.msToNext.size());
    for (std::uint32_t k = 0; k < a.positions.size(); ++k)
    {
        EXPECT_EQ(std::memcmp(&a.positions[k], &b.positions[k], sizeof(Point3F)), 0);
        EXPECT_EQ(a.msToNext[k], b.msToNext[k]);
    }
    // Demo state carries neither rotations nor smoothing, so its test stops the comparison here.
    if (!withRotations)
        return;
    ASSERT_EQ(a.rotations.size(), b.rotations.size());
    ASSERT_EQ(a.smoothingType.size(), b.smoothingType.size());
    for (std::uint32_t k = 0; k < a.rotations.size(); ++k)
    {
        EXPECT_EQ(std::memcmp(&a.rotations[k], &b.rotations[k], sizeof(QuaternionF)), 0);
        EXPECT_EQ(a.smoothingType[k], b.smoothingType[k]);
    }
}

// Returns the event's packed bytes, cut to the stream's byte position. The optional bits result
// gives the exact length, which the byte count can't show.
std::vector<std::uint8_t> packed(PathManagerEvent& event, std::int32_t* bits = nullptr)
{
    std::vector<std::uint8_t> buffer(4096, 0);
    BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    event.pack(nullptr, &stream);
    if (bits)
        *bits = stream.getBitPosition();
    buffer.resize(static_cast<std::size_t>(stream.getPosition()));
    return buffer;
}

// Path i gets i + 1 knots, so no two paths are alike. On an empty manager the ids must rise from
// 0, because applyPath appends only at the current count and drops an id beyond it.
void fill(PathManager& manager, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        manager.applyPath(i, false, knotsAlongX(i + 1));
}
} // namespace

TEST(PathManager, UpdatePathTotalsEveryKnotsTime)
{
    PathManager manager(true);
    const std::uint32_t id = manager.allocatePath();
    EXPECT_EQ(id, 0u);
    Vector<Point3F> positions;
    Vector<QuaternionF> rotations;
    Vector<std::uint32_t> times;
    Vector<std::uint32_t> smoothing;
    // The last knot's time counts too: 1000 + 1000 + 500 = 2500.
    for (std::uint32_t time : {1000u, 1000u, 500u})
    {
        positions.push_back(Point3F(0, 0, 0));
        rotations.push_back(QuaternionF());
        times.push_back(time);
        smoothing.push_back(1);
    }
    manager.updatePath(id, positions, rotations, times, smoothing);
    ASSERT_NE(manager.getPath(0), nullptr);
    EXPECT_EQ(manager.getPath(0)->totalTime, 2500u);
    EXPECT_EQ(manager.getPath(0)->positions.size(), 3u);
    // An id never allocated changes nothing.
    manager.updatePath(7, positions, rotations, times, smoothing);
    EXPECT_EQ(manager.getPathCount(), 1u);
}

// An id equal to the count appends, a lower one replaces that path and a higher one is dropped.
TEST(PathManager, ReceivedPathsAppendReplaceOrAreDropped)
{
    PathManager client(false);
    client.applyPath(0, false, knotsAlongX(1));
    EXPECT_EQ(client.getPathCount(), 1u);
    client.applyPath(2, false, knotsAlongX(2)); // beyond the count: dropped
    EXPECT_EQ(client.getPathCount(), 1u);
    client.applyPath(0, false, knotsAlongX(3));
    EXPECT_EQ(client.getPath(0)->positions.size(), 3u);
    // The top bit makes this id negative if it is ever taken as signed, which would slip past a
    // plain "less than count" test.
    client.applyPath(0x80000000u, false, knotsAlongX(1));
    EXPECT_EQ(client.getPathCount(), 1u);
    // With the clear flag the list is emptied first, so index 0 is an append and the three-knot
    // path is gone.
    client.applyPath(0, true, knotsAlongX(2));
    EXPECT_EQ(client.getPathCount(), 1u);
    EXPECT_EQ(client.getPath(0)->positions.size(), 2u);
}

TEST(PathManagerEvent, KnotListSurvivesPackAndUnpackBitForBit)
{
    PathManagerEvent sent(3, true, knotsAlongX(4));
    std::int32_t bits = 0;
    std::vector<std::uint8_t> bytes = packed(sent, &bits);
    // 32 + 1 + 32 + 32 bits, then nine 32-bit values per knot.
    EXPECT_EQ(bits, 97 + 4 * 9 * 32);

    // The reader is given just the bytes written, so unpack has no spare zeros to run into.
    BitStream reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    PathManagerEvent received;
    received.unpack(nullptr, &reader);
    EXPECT_FALSE(received.mDamaged);
    EXPECT_EQ(received.mModifiedPath, 3u);
    EXPECT_TRUE(received.mClearPaths);
    expectSamePath(received.mPath, sent.mPath);

    // write is the same bits as pack.
    std::vector<std::uint8_t> again(bytes.size() + 8, 0);
    // The 8 spare bytes let a longer write show as a wrong bit position instead of stopping at the
    // buffer's end.
    BitStream writer(again.data(), static_cast<std::int32_t>(again.size()));
    received.write(nullptr, &writer);
    EXPECT_EQ(writer.getBitPosition(), bits);
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
}

// A knot count comes from the packet and must be checked against the bits that are left before
// anything is sized by it.
TEST(PathManagerEvent, KnotCountsBeyondTheBitsAreRefused)
{
    const struct
    {
        std::uint32_t knots;
        // At 288 bits per knot, 0x10000000 knots come to a multiple of 2^32, so a 32-bit product
        // wraps to 0 and seems to fit. The last case is one knot short: 864 bits claimed, 576
        // present.
        std::uint32_t knotsWritten;
    } cases[] = {{0xFFFFFFFFu, 0}, {0x10000000u, 2}, {3, 2}};
    for (const auto& c : cases)
    {
        // The error text is shared by all connections, so it is set anew to keep one case's
        // message from passing for the next.
        NetConnection::setLastErrorText("%s", "");
        std::vector<std::uint8_t> buffer(512, 0);
        BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        // The header follows the event's own layout: path index, clear flag, total time, knot
        // count.
        stream.write(std::uint32_t(0));
        stream.writeFlag(false);
        stream.write(std::uint32_t(10));
        stream.write(c.knots);
        for (std::uint32_t i = 0; i < c.knotsWritten * 9; ++i)
            stream.write(std::uint32_t(0));
        const std::int32_t size = stream.getPosition();
        BitStream reader(buffer.data(), size);
        PathManagerEvent event;
        event.unpack(nullptr, &reader);
        EXPECT_TRUE(event.mDamaged) << c.knots;
        EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet. (bad path knot count)");
        // The refusal comes before any knot is stored, so no half-read path is left behind.
        EXPECT_EQ(event.mPath.positions.size(), 0u);
    }
    NetConnection::setLastErrorText("%s", "");
}

TEST(PathManager, DemoStateKeepsPositionsAndTimesOnly)
{
    PathManager client(false);
    fill(client, 3);
    std::vector<std::uint8_t> buffer(4096, 0);
    BitStream writer(buffer.data(), static_cast<std::int32_t>(buffer.size()));
    ASSERT_TRUE(client.dumpState(&writer));
    const std::int32_t size = writer.getPosition();

    PathManager restored(false);
    // This older path of nine knots must give way to the one-knot path that the state holds at
    // index 0.
    restored.applyPath(0, false, knotsAlongX(9));
    BitStream reader(buffer.data(), size);
    ASSERT_TRUE(restored.readState(&reader));
    ASSERT_EQ(restored.getPathCount(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        expectSamePath(*restored.getPath(i), *client.getPath(i), false);
        EXPECT_EQ(restored.getPath(i)->rotations.size(), 0u);
        EXPECT_EQ(restored.getPath(i)->smoothingType.size(), 0u);
    }
}

// A demo's counts are checked like a packet's, at two levels: the number of paths, then the knots
// of each path.
TEST(PathManager, DemoCountsBeyondTheBytesLeftAreRefused)
{
    const struct
    {
        std::uint32_t paths;
        std::uint32_t knots;
        const char* error;
    } cases[] = {{0x80000000u, 0, "Invalid demo. (bad path count)"},
                 {1, 0xFFFFFFFFu, "Invalid demo. (bad path)"},
                 {2, 0, "Invalid demo. (bad path count)"}};
    for (const auto& c : cases)
    {
        std::vector<std::uint8_t> buffer(64, 0);
        BitStream stream(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        // Four 32-bit values are written. With a path count of 2, only 12 bytes follow it, too few
        // for two paths that each need a total time and a knot count.
        stream.write(c.paths);
        stream.write(std::uint32_t(5));
        stream.write(c.knots);
        stream.write(std::uint32_t(5));
        const std::int32_t size = stream.getPosition();
        PathManager client(false);
        // A path is present beforehand, so the count of 0 below shows that a failed read also
        // drops what was there.
        client.applyPath(0, false, knotsAlongX(1));
        BitStream reader(buffer.data(), size);
        EXPECT_FALSE(client.readState(&reader)) << c.paths;
        EXPECT_STREQ(NetConnection::getLastErrorText(), c.error);
        EXPECT_EQ(client.getPathCount(), 0u);
    }
    NetConnection::setLastErrorText("%s", "");
}

namespace
{
// Joins a client and a server connection inside one process. Both ends use the global managers,
// the client's and the server's, so a test can compare them directly.
class PathConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NetConnection::setLastErrorText("%s", "");
        mClient = new GameConnection();
        ASSERT_TRUE(mClient->addToSim());
        ASSERT_STREQ(mClient->connectLocal(), "");
        // The far end belongs to the pair made by connectLocal; TearDown deletes only the client.
        mServer = mClient->getRemoteConnection();
        pump(4);
    }
    void TearDown() override
    {
        // gtest runs TearDown even when SetUp stopped at a failed ASSERT. It also runs before the
        // members are destroyed, so the client goes while the managers and the kernel still exist.
        if (mClient)
            mClient->deleteObject();
        NetConnection::setLastErrorText("%s", "");
    }

    // Each round moves both clocks by 8 ms and gives each side one chance to send. Events need
    // several rounds to arrive, so tests pump before they look at the other side.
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

    // Members are destroyed in reverse order, so the managers go before the simulation and the
    // script engine they were made under.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    PathManagers mPaths;
    GameConnection* mClient = nullptr;
    NetConnection* mServer = nullptr;
};
} // namespace

TEST_F(PathConnection, TransmitPathsReplacesTheClientsList)
{
    // The client starts with more paths than the server. Overwriting by index alone would leave
    // five, so the count of 3 shows that the old list was cleared.
    fill(*gClientPathManager, 5);
    fill(*gServerPathManager, 3);
    EXPECT_EQ(test::callMethod(mServer, {"transmitPaths"}), "");
    EXPECT_TRUE(mServer->getPathsSent());
    pump(6);
    ASSERT_EQ(gClientPathManager->getPathCount(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
        expectSamePath(*gClientPathManager->getPath(i), *gServerPathManager->getPath(i));

    test::callMethod(mServer, {"clearPaths"});
    // clearPaths resets the connection's sent mark; the paths already received stay with the
    // client.
    EXPECT_FALSE(mServer->getPathsSent());
    EXPECT_EQ(gClientPathManager->getPathCount(), 3u);
}

// With no path to send, nothing tells the client to clear its list, yet the connection still
// counts as having been sent the paths.
TEST_F(PathConnection, TransmitWithoutPathsLeavesTheClientAlone)
{
    fill(*gClientPathManager, 2);
    test::callMethod(mServer, {"transmitPaths"});
    pump(6);
    EXPECT_EQ(gClientPathManager->getPathCount(), 2u);
    EXPECT_TRUE(mServer->getPathsSent());
}

TEST_F(PathConnection, UpdatesReachOnlyConnectionsThatHoldThePaths)
{
    fill(*gServerPathManager, 2);
    Vector<Point3F> positions;
    Vector<QuaternionF> rotations;
    Vector<std::uint32_t> times;
    Vector<std::uint32_t> smoothing;
    positions.push_back(Point3F(9, 9, 9));
    rotations.push_back(QuaternionF());
    times.push_back(42);
    smoothing.push_back(0);

    // The paths have not been transmitted yet, so this update changes the server's list and sends
    // nothing.
    gServerPathManager->updatePath(1, positions, rotations, times, smoothing);
    pump(6);
    EXPECT_EQ(gClientPathManager->getPathCount(), 0u);

    test::callMethod(mServer, {"transmitPaths"});
    // From here the connection is marked as holding the paths, so an update is queued behind the
    // transmitted list and finds path 1 in place.
    gServerPathManager->updatePath(1, positions, rotations, times, smoothing);
    pump(6);
    ASSERT_EQ(gClientPathManager->getPathCount(), 2u);
    EXPECT_EQ(gClientPathManager->getPath(1)->totalTime, 42u);
    EXPECT_EQ(gClientPathManager->getPath(1)->positions[0], Point3F(9, 9, 9));
}

TEST_F(PathConnection, ClientSentPathsAreRefusedAtTheServer)
{
    fill(*gServerPathManager, 1);
    fill(*gClientPathManager, 1);
    // If accepted, this event would clear the server's list and put a four-knot path at index 0,
    // so the single knot checked below would become four.
    mClient->queueNetEvent(new PathManagerEvent(0, true, knotsAlongX(4)));
    pump(6);
    // The server's list is untouched and so is the client's own copy.
    EXPECT_EQ(gServerPathManager->getPath(0)->positions.size(), 1u);
    EXPECT_EQ(gClientPathManager->getPathCount(), 1u);
    EXPECT_EQ(gClientPathManager->getPath(0)->positions.size(), 1u);
}

TEST_F(PathConnection, ClearedClientTakesAnIndexZeroPathAsItsOnlyOne)
{
    fill(*gClientPathManager, 3);
    test::callWith(nullptr, {"clearClientPaths"});
    EXPECT_EQ(gClientPathManager->getPathCount(), 0u);
    // The event doesn't ask for a clear. Index 0 equals the count of the emptied list, so the path
    // is appended.
    mServer->queueNetEvent(new PathManagerEvent(0, false, knotsAlongX(2)));
    pump(6);
    EXPECT_EQ(gClientPathManager->getPathCount(), 1u);
    fill(*gServerPathManager, 2);
    test::callWith(nullptr, {"clearServerPaths"});
    EXPECT_EQ(gServerPathManager->getPathCount(), 0u);
}

// ---- Paths and markers ---------------------------------------------------------

namespace
{
// Supplies a running simulation, scene managers and path managers, with helpers that build paths
// and markers the way a mission does.
class Paths : public ::testing::Test
{
protected:
    // Registers the path before adding it to its parent. The check is an EXPECT because gtest's
    // ASSERT macros can't be used in a function that returns a value.
    static SimPath::Path* newPath(SimGroup* parent, const char* name = nullptr)
    {
        auto* path = new SimPath::Path;
        if (name)
            path->assignName(name);
        EXPECT_TRUE(path->addToSim());
        parent->addObject(path);
        return path;
    }
    // The x position doubles as the marker's label: knots are later told apart by it. Joining the
    // path is what gives the marker its sequence number.
    static Marker* newMarker(SimGroup* path, float x)
    {
        auto* marker = new Marker;
        marker->setPosition(Point3F(x, 0, 0));
        EXPECT_TRUE(marker->addToSim());
        path->addObject(marker);
        return marker;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    PathManagers mPaths;
};
} // namespace

TEST_F(Paths, NewMarkerDefaultsAndBox)
{
    // Made on the heap because deleteObject at the end disposes of it.
    auto* created = new Marker;
    Marker& marker = *created;
    EXPECT_EQ(marker.mMSToNext, 1000);
    EXPECT_EQ(marker.mSmoothingType, Marker::SmoothingTypeSpline);
    EXPECT_EQ(marker.mKnotType, Marker::KnotTypeNormal);
    // A marker is not sent to clients unless a mission is being edited, and for the same reason it
    // has no scene manager after it is registered.
    EXPECT_FALSE(marker.isGhostable());
    EXPECT_NE(marker.getTypeMask() & MarkerObjectType, 0u);
    ASSERT_TRUE(marker.addToSim());
    EXPECT_EQ(marker.getObjBox().maxExtents, Point3F(0.25f, 0.25f, 0.25f));
    EXPECT_EQ(marker.getSceneManager(), nullptr);
    // Read through the script field, the enum value comes back as its name.
    EXPECT_STREQ(test::callMethod(&marker, {"getFieldValue", "smoothingType"}).c_str(), "Spline");
    EXPECT_STREQ(test::callMethod(&marker, {"getFieldValue", "type"}).c_str(), "Normal");
    marker.deleteObject();
}

TEST_F(Paths, SequenceNumbersFollowJoiningAndSortTheKnots)
{
    SimPath::Path* path = newPath(Sim::getRootGroup());
    Marker* a = newMarker(path, 1);
    Marker* b = newMarker(path, 2);
    Marker* c = newMarker(path, 3);
    EXPECT_EQ(a->mSeqNum, 0);
    EXPECT_EQ(b->mSeqNum, 1);
    EXPECT_EQ(c->mSeqNum, 2);
    // Before the mission load is done, markers allocate no id.
    EXPECT_EQ(path->getPathIndex(), -1);
    EXPECT_EQ(gServerPathManager->getPathCount(), 0u);

    // Puts c in front of a and b, whose numbers are 0 and 1, so the knots run x = 3, 1, 2. Three
    // default times of 1000 make the total of 3000.
    c->mSeqNum = -1;
    // Applying an edit makes the path allocate its id and send its knots, which joining alone did
    // not do.
    c->inspectPostApply();
    EXPECT_EQ(path->getPathIndex(), 0);
    // Read again after updatePath below, so this path's entry has to be rewritten where it stands.
    const PathManager::PathEntry* entry = gServerPathManager->getPath(0);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->positions.size(), 3u);
    EXPECT_EQ(entry->positions[0].x, 3.0f);
    EXPECT_EQ(entry->positions[1].x, 1.0f);
    EXPECT_EQ(entry->totalTime, 3000u);

    // Extreme numbers sort without overflow.
    a->mSeqNum = 0x7FFFFFFF;
    // The smallest 32-bit integer, written as a subtraction because its positive half doesn't fit
    // the type. Comparing by a - b would overflow here and misplace the knots; the right order is
    // b, c, a.
    b->mSeqNum = -0x7FFFFFFF - 1;
    path->updatePath();
    EXPECT_EQ(entry->positions[0].x, 2.0f);
    EXPECT_EQ(entry->positions[2].x, 1.0f);
}

TEST_F(Paths, OnlyMarkersBecomeKnotsAndChangesResend)
{
    SimPath::Path* path = newPath(Sim::getRootGroup());
    // A plain group inside the path is a child but no marker, so three children give two knots.
    auto* group = new SimGroup;
    ASSERT_TRUE(group->addToSim());
    path->addObject(group);
    newMarker(path, 1);
    Marker* second = newMarker(path, 2);
    path->updatePath();
    EXPECT_EQ(gServerPathManager->getPath(0)->positions.size(), 2u);

    // Now that the path has an id, a marker that joins or is deleted updates the server's entry
    // without a call to updatePath.
    newMarker(path, 3);
    EXPECT_EQ(gServerPathManager->getPath(0)->positions.size(), 3u);
    second->deleteObject();
    EXPECT_EQ(gServerPathManager->getPath(0)->positions.size(), 2u);
    // The changes reuse the one id; a new allocation for each would leave old entries behind.
    EXPECT_EQ(gServerPathManager->getPathCount(), 1u);
}

TEST_F(Paths, MissionLoadNumbersPathsBreadthFirst)
{
    test::callWith(nullptr, {"pathOnMissionLoadDone"}); // no "MissionGroup": nothing
    EXPECT_EQ(gServerPathManager->getPathCount(), 0u);

    auto* mission = new SimGroup;
    mission->assignName("MissionGroup");
    ASSERT_TRUE(mission->addToSim());
    Sim::getRootGroup()->addObject(mission);
    auto* sub = new SimGroup;
    ASSERT_TRUE(sub->addToSim());
    mission->addObject(sub);
    // Made first but one level deeper, so it must get the last number. The two paths directly
    // under the mission come first as 0 and 1, then this one as 2.
    SimPath::Path* nested = newPath(sub);
    SimPath::Path* first = newPath(mission);
    SimPath::Path* empty = newPath(mission);
    newMarker(first, 1);
    newMarker(nested, 2);

    test::callWith(nullptr, {"pathOnMissionLoadDone"});
    EXPECT_EQ(first->getPathIndex(), 0);
    EXPECT_EQ(empty->getPathIndex(), 1);
    EXPECT_EQ(nested->getPathIndex(), 2);
    EXPECT_EQ(test::callMethod(nested, {"getPathId"}), "2");
    // A path without markers still takes an id and an entry with no knots, so the numbers after it
    // don't shift.
    EXPECT_EQ(gServerPathManager->getPath(1)->positions.size(), 0u);
    // A second load keeps the ids.
    test::callWith(nullptr, {"pathOnMissionLoadDone"});
    EXPECT_EQ(gServerPathManager->getPathCount(), 3u);
}

// Finds each exported function by its symbol and compares the prototype text. The method's
// prototype starts with "virtual", the free function's does not.
TEST(PathExports, PrototypesReadAsDeclared)
{
    struct Case
    {
        const char* symbol;
        const char* prototype;
    };
    for (const Case& c : {Case{"fnPath_getPathId", "virtual S32 getPathId()"},
                          Case{"fnpathOnMissionLoadDone", "void pathOnMissionLoadDone()"}})
    {
        const EngineFunctionInfo* function = EngineFunctionInfo::findFunction(c.symbol);
        ASSERT_NE(function, nullptr) << c.symbol;
        EXPECT_STREQ(function->getPrototypeString(), c.prototype) << c.symbol;
    }
}

TEST_F(Paths, MarkersJoinTheSceneOnlyWhileEditing)
{
    // Set before the marker is registered, because that is when the marker decides whether to join
    // the scene. The flag is global and must be false again for the tests that follow.
    gEditingMission = true;
    auto* marker = new Marker;
    ASSERT_TRUE(marker->addToSim());
    EXPECT_TRUE(marker->isGhostable());
    EXPECT_EQ(marker->getSceneManager(), gServerSceneGraph);
    marker->onEditorClosed();
    EXPECT_FALSE(marker->isGhostable());
    EXPECT_EQ(marker->getSceneManager(), nullptr);
    // Reopening puts the marker back into the scene, so the deletion that follows has to take it
    // out again.
    marker->onEditorOpened();
    marker->deleteObject();
    gEditingMission = false;
}

// Renders a marker on the recording device and reads the vertex bytes back. The device is local to
// this test, as the other path tests draw nothing.
TEST_F(Paths, AMarkerDrawsAGreenWireTetrahedronInTheEditorBin)
{
    test::GFXRecordingDevice device;
    auto* marker = new Marker;
    marker->setPosition(Point3F(4, 0, 0));
    ASSERT_TRUE(marker->addToSim());
    // Drawn twice: the shared buffers are made once and kept.
    for (int pass = 0; pass < 2; ++pass)
        marker->renderObject(nullptr, nullptr, nullptr);
    ASSERT_EQ(device.draws.size(), 2u);
    for (const auto& draw : device.draws)
    {
        EXPECT_EQ(draw.type, GFXLineList);
        EXPECT_TRUE(draw.indexed);
        // Twelve lines are three edges for each of the four faces.
        EXPECT_EQ(draw.primitiveCount, 12u);
        // A vertex is three floats of position, 12 bytes, followed by 4 bytes of colour.
        ASSERT_EQ(draw.vertexSize, 16u);
        ASSERT_EQ(draw.bytes.size(), 4u * 16u);
        for (std::size_t v = 0; v < 4; ++v)
        {
            // The colour starts after the position, so vertex 1 has it at byte 1 * 16 + 12 = 28.
            // Red and blue are both 0, so the check holds whichever of them is stored first.
            const std::uint8_t* color = &draw.bytes[v * 16 + 12];
            EXPECT_EQ(std::vector<std::uint8_t>(color, color + 4),
                      (std::vector<std::uint8_t>{0, 255, 0, 255}))
                << v;
        }
    }
    float apexZ = 0.0f;
    // The height of the fourth vertex: 3 * 16 bytes skip the first three, and 8 more skip its x
    // and y. Copying avoids reading a float from a byte array that may not be aligned.
    std::memcpy(&apexZ, &device.draws[0].bytes[3 * 16 + 8], 4);
    EXPECT_FLOAT_EQ(apexZ, 0.125f);
    EXPECT_EQ(device.getWorldStackDepth(), 0) << "the transforms are restored";
    marker->deleteObject();
}
