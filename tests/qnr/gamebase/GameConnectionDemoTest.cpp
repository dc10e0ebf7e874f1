// Demos of the game connection: the start state a recording client writes,
// playing it back on a fresh connection, move blocks and damaged files.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/mountSystem.h"
#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "platform/posixVolume.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/moveManager.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
using test::variable;

// Members are built in declaration order before SetUp and destroyed in reverse after TearDown, so
// the script engine and sim kernel exist before the connection pair and outlive it.
class GameConnectionDemos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MoveManager::resetInput();
        MoveManager::registerVariables();
        // The script function counts calls instead of setting a flag, so a test comparing
        // `$complete` with "1" also catches a second call. The count has to start at "0" because
        // one test loops while it still reads that.
        Con::evaluateText("function demoPlaybackComplete() { $complete++; }\n");
        Con::setVariableText("$complete", "0");
    }
    void TearDown() override
    {
        // A failed mount leaves nothing to undo. TearDown runs before the members are destroyed,
        // so mDrive is still held here.
        if (mDriveMounted)
            Quenor::FS::getMountSystem().unmountFileSystem(mDrive);
        MoveManager::unregisterVariables();
        MoveManager::resetInput();
    }

    // A null result becomes an empty string, so a field that was never set and one set to "" look
    // the same to the tests.
    static std::string field(SimObject* object, const char* name)
    {
        const char* text = object->getDataField(StringTable::get().insert(name), nullptr);
        return text ? text : "";
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"gcdemos"};
    /// The drive that absolute names expand to, over the real root.
    Quenor::FS::FileSystemRef mDrive = new Quenor::Posix::PosixFileSystem(String("/"));
    // Has to stay declared after mDrive, because its initializer mounts that file system.
    const bool mDriveMounted = Quenor::FS::getMountSystem().mount(String("c"), mDrive);
    test::GamePair mPair;
};
} // namespace

TEST_F(GameConnectionDemos, RecordedGamePlaysBackOnAFreshConnection)
{
    ASSERT_TRUE(mPair.connect());
    auto* object = new test::TestControlObject();
    // Three different coordinates, so the position check after playback would notice swapped or
    // missing ones.
    object->setPosition(Point3F(4.0f, 5.0f, 6.0f));
    ASSERT_TRUE(object->addToSim());
    mPair.server->activateGhosting();
    mPair.server->setControlObject(object);
    mPair.step(12);
    ASSERT_NE(mPair.client->getControlObject(), nullptr);

    // The three names probe which fields a demo carries. "demoScore" and "DEMOlevel" come back on
    // the player, the second one looked up as "demolevel", so case does not matter. "dem" is one
    // letter short of the "demo" prefix and must stay behind.
    mPair.client->setDataField(StringTable::get().insert("demoScore"), nullptr, "12");
    mPair.client->setDataField(StringTable::get().insert("DEMOlevel"), nullptr, "3");
    mPair.client->setDataField(StringTable::get().insert("dem"), nullptr, "1");
    // Script file names expand to absolute names on the "c:" drive.
    const std::string path = mFolder.native("game.dem").string();
    ASSERT_TRUE(mPair.client->startRecording(path.c_str()));
    EXPECT_TRUE(mPair.client->isRecordingDemo());
    mPair.step(6);
    mPair.client->stopRecording();
    EXPECT_FALSE(mPair.client->isRecordingDemo());
    // Stopping again changes nothing.
    mPair.client->stopRecording();
    EXPECT_FALSE(mPair.client->isRecordingDemo());
    // The client end takes its server end with it.
    mPair.client->deleteObject();
    EXPECT_EQ(mPair.server.getPointer(), nullptr);

    auto* player = new GameConnection();
    ASSERT_TRUE(player->addToSim());
    // Playback ends with the connection deleted, so the raw pointer may dangle. Only this weak
    // reference can tell afterwards.
    const WeakRefPtr<GameConnection> alive(player);
    ASSERT_TRUE(player->playDemo(path.c_str())) << NetConnection::getLastErrorText();
    EXPECT_TRUE(player->isPlayingDemo());
    auto* control = dynamic_cast<test::TestControlObject*>(player->getControlObject());
    ASSERT_NE(control, nullptr);
    // The recorded object is still in the sim at this point, so playback has to create its own
    // control object and not find the old one.
    EXPECT_NE(control, object);
    EXPECT_EQ(control->getPosition(), Point3F(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(field(player, "demoScore"), "12");
    EXPECT_EQ(field(player, "demolevel"), "3");
    EXPECT_EQ(field(player, "demo"), "");
    EXPECT_EQ(field(player, "dem"), "");

    std::int32_t blocks = 0;
    // The bound turns a playback that never ends into a failure instead of a hang. Once
    // playNextDemoBlock returns false the player is gone and must not be touched.
    while (blocks < 10000 && player->playNextDemoBlock())
        ++blocks;
    EXPECT_EQ(alive.getPointer(), nullptr);
    // The completion callback is checked only after sim time has moved on, which gives queued
    // events a chance to run.
    Sim::advanceTime(1);
    EXPECT_EQ(variable("$complete"), "1");
    object->deleteObject();
}

TEST_F(GameConnectionDemos, WithoutControlOrCameraTheStateEndsInTwoMinusOnes)
{
    GameConnection connection;
    ASSERT_TRUE(connection.addToSim());
    InfiniteBitStream state;
    connection.writeDemoState(&state);
    const std::int32_t end = state.getPosition();
    ASSERT_GE(end, 8);
    BitStream tail(state.getBuffer(), end);
    // The last two values are 32 bits each, so reading starts 64 bits before the end. The bit
    // position is used because the state need not end on a byte boundary: with 203 bits written,
    // reading starts at bit 139.
    tail.setBitPosition(state.getBitPosition() - 64);
    std::int32_t control = 0;
    std::int32_t camera = 0;
    ASSERT_TRUE(tail.read(&control));
    ASSERT_TRUE(tail.read(&camera));
    EXPECT_EQ(control, -1);
    EXPECT_EQ(camera, -1);
}

TEST_F(GameConnectionDemos, MissingFileIsReportedAndTheConnectionGoes)
{
    auto* player = new GameConnection();
    ASSERT_TRUE(player->addToSim());
    const WeakRefPtr<GameConnection> alive(player);
    test::LogCapture log;
    // A failed playDemo deletes the connection itself, which is why the player is on the heap and
    // is not used after this call.
    EXPECT_FALSE(player->playDemo(mFolder.native("missing.dem").string().c_str()));
    EXPECT_EQ(alive.getPointer(), nullptr);
    bool reported = false;
    // Only the start of the line and the file name with its closing full stop are compared, since
    // the folder in between depends on the machine.
    for (const test::LoggedLine& line : log.lines())
        reported = reported || (line.text.rfind("Unable to open demo file ", 0) == 0 &&
                                line.text.find("missing.dem.") != std::string::npos);
    EXPECT_TRUE(reported);
}

TEST_F(GameConnectionDemos, StartStatesNamingFilesOutsideTheGameAreRefused)
{
    struct Case
    {
        const char* missionFile;
        bool accepted;
    };
    // Climbing is judged over the whole path: "levels/../../x.mis" goes down one folder and up
    // two, ending above the root. An empty name means no mission and is accepted.
    const Case cases[] = {{"levels/one.mis", true},
                          {"../outside.mis", false},
                          {"levels/../../x.mis", false},
                          {"/etc/passwd", false},
                          {"", true}};
    for (const Case& c : cases)
    {
        Con::setVariableText("$Client::MissionFile", c.missionFile);
        InfiniteBitStream state;
        {
            GameConnection writer;
            ASSERT_TRUE(writer.addToSim());
            writer.writeDemoState(&state);
        }
        // The writer took the name from this variable. Overwriting it shows that an accepted state
        // restores the name and a refused one leaves the variable alone.
        Con::setVariableText("$Client::MissionFile", "unchanged");
        NetConnection::setLastErrorText("%s", "");
        BitStream in(state.getBuffer(), state.getPosition() + 1);
        GameConnection reader;
        ASSERT_TRUE(reader.addToSim());
        EXPECT_EQ(reader.readDemoState(&in), c.accepted) << c.missionFile;
        EXPECT_EQ(variable("$Client::MissionFile"), c.accepted ? c.missionFile : "unchanged")
            << c.missionFile;
        NetConnection::setLastErrorText("%s", "");
    }
    Con::setVariableText("$Client::MissionFile", "");
}

TEST_F(GameConnectionDemos, ReplayedMoveBlocksAreRecordedAgainByteForByte)
{
    GameConnection connection;
    ASSERT_TRUE(connection.addToSim());
    const std::string path = mFolder.native("again.dem").string();
    ASSERT_TRUE(connection.startRecording(path.c_str()));
    std::uint8_t record[Move::RecordSize];
    // Neighbouring bytes differ (0, 3, 6, ...), so a shifted or lost byte would show in the
    // comparison.
    for (std::uint32_t i = 0; i < Move::RecordSize; ++i)
        record[i] = static_cast<std::uint8_t>(i * 3);
    // Only a block of one move record is a move.
    std::uint8_t longer[Move::RecordSize + 1] = {};
    connection.replayDemoBlock(2, Move::RecordSize + 1, longer);
    connection.replayDemoBlock(2, Move::RecordSize, record);
    // Sent last on purpose: had this block of another type been recorded, the file would no longer
    // end with the move record.
    connection.replayDemoBlock(9, 4, record);
    connection.stopRecording();

    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), Move::RecordSize + 2);
    const std::string tail = bytes.substr(bytes.size() - Move::RecordSize - 2);
    // The two bytes before the record are its header, low byte first: block type times 4096 plus
    // size. A type 2 block of 100 bytes would give 8292, stored as 100 and 32.
    EXPECT_EQ(static_cast<std::uint8_t>(tail[0]) | (static_cast<std::uint8_t>(tail[1]) << 8),
              2 * 4096 + static_cast<std::int32_t>(Move::RecordSize));
    EXPECT_EQ(tail.substr(2), std::string(reinterpret_cast<const char*>(record), Move::RecordSize));
}

TEST_F(GameConnectionDemos, APlayedBackDemoRunsThroughTheClientsTicksToItsEnd)
{
    ASSERT_TRUE(mPair.connect());
    auto* object = new test::TestControlObject();
    ASSERT_TRUE(object->addToSim());
    mPair.server->activateGhosting();
    mPair.server->setControlObject(object);
    mPair.step(12);
    ASSERT_NE(mPair.client->getControlObject(), nullptr);
    const std::string path = mFolder.native("ticks.dem").string();
    ASSERT_TRUE(mPair.client->startRecording(path.c_str()));
    constexpr std::int32_t RecordedTicks = 20;
    mPair.step(RecordedTicks);
    mPair.client->stopRecording();
    // The client end takes its server end with it.
    mPair.client->deleteObject();
    EXPECT_EQ(mPair.server.getPointer(), nullptr);

    auto* player = new GameConnection();
    ASSERT_TRUE(player->addToSim());
    const WeakRefPtr<GameConnection> alive(player);
    ASSERT_TRUE(player->playDemo(path.c_str())) << NetConnection::getLastErrorText();
    // The loop below never calls the player, so it has to be the connection to the server for the
    // client's ticks to reach it.
    ASSERT_EQ(GameConnection::getConnectionToServer(), player);

    // Nothing but the client's own frames plays the demo: one recorded move
    // per tick, and the end of the file ends playback.
    std::int32_t frames = 0;
    while (frames < 10 * RecordedTicks && variable("$complete") == "0")
    {
        // All three clocks move by the same 32 ms, so one pass is one frame. The sim goes last, so
        // events posted during the tick can run before `$complete` is tested again.
        Platform::advanceTime(32);
        gClientProcessList->advanceTime(32);
        Sim::advanceTime(32);
        ++frames;
    }
    EXPECT_EQ(variable("$complete"), "1");
    EXPECT_EQ(alive.getPointer(), nullptr);
    // About a tick per recorded move, not everything at once.
    EXPECT_GE(frames, RecordedTicks / 2);
    // With 20 recorded ticks, 10 to 24 frames pass. A demo swallowed in one frame would fail the
    // lower bound, a stalling one the upper.
    EXPECT_LE(frames, RecordedTicks + 4);
    object->deleteObject();
}
