// The game camera: its save record through a file and cut at every byte,
// the copy a client takes of the server camera, tracking across a
// dialogue, its script methods and their exports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cameraFixture.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/fileStream.h"
#include "core/stream/memStream.h"
#include "qnr/gamebase/gameConnection.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/dialogueManager.h"
#include "qv/units/rtsUnit.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// The angle setters called from C++ take radians, so tests write degrees times this factor: 50
// degrees becomes about 0.8727. The script methods take degrees and don't need it.
constexpr float kKrnDegree = 3.14159265358979323846f / 180.0f;

/// A game camera that is a client object from the start.
class ClientCameraKRN : public CameraKRN
{
public:
    // The flag has to be set before addToSim(), because the camera decides while it is being added
    // whether it is a client copy that looks for a server camera.
    ClientCameraKRN() { mNetFlags |= ClientGhost; }
};

// Returns the bytes the camera writes when saved, cut to the size really written. Tests compare
// two such records to show that a failed load changed none of the saved fields, or that a good
// load restored them all. The check is EXPECT because ASSERT can't be used in a function that
// returns a value.
std::vector<std::uint8_t> recordOf(CameraKRN& camera)
{
    MemStream out(100);
    EXPECT_TRUE(camera.saveToStream(out));
    return std::vector<std::uint8_t>(out.getBuffer(), out.getBuffer() + out.getStreamSize());
}

// Each test gets a new world and a new datablock. A failed assertion in SetUp() keeps the test
// body from running, so the bodies may use mData without a null check. TearDown() still runs after
// such a failure.
class GameCameras : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.connected);
        mData = mWorld.data<CameraKRNData>();
        ASSERT_NE(mData, nullptr);
    }
    // The engine flag is shared by the whole process and one test switches it off. Restoring it
    // here, not at the end of that test, also covers a test that leaves early on a failed ASSERT.
    void TearDown() override { EngineAPI::setEngineInitialized(mWasInitialized); }

    CameraKRN* camera(const Point3F& at = Point3F(0, 0, 6))
    {
        return mWorld.serverCamera<CameraKRN>(mData, at);
    }

    CCharacter& character(std::int32_t id, std::int32_t x, std::int32_t y)
    {
        return mWorld.character(id, x, y);
    }

    camtest::CameraWorld mWorld;
    CameraKRNData* mData = nullptr;
    // Members are initialised in the order they are declared, so this reads the flag after mWorld
    // has been constructed, and any change the world makes to it counts as the state to restore.
    bool mWasInitialized = EngineAPI::isEngineInitialized();
};
} // namespace

TEST_F(GameCameras, TheSaveRecordThroughAFileGivesBackEveryField)
{
    CameraKRN* saved = camera();
    ASSERT_NE(saved, nullptr);
    // 1.25 radians and 50 degrees both pass the setters unchanged, as 50 lies between the tilt
    // limits of 30 and 90. A clamped value could hide a field that was not restored.
    saved->setXYAngleRadians(1.25f);
    saved->setYZAngleRadians(50.0f * kKrnDegree);
    // The placement comes after the angles because it puts the camera back along the view
    // direction that the angles define.
    saved->setCameraPositionAt(Point2F(3.5f, -2.25f), true);
    saved->zoomIn();
    saved->zoomIn();
    // Replaces the target of 8 that two zoom steps from 10 gave, and sets the instant flag. No
    // tick follows, so the flag is still set when the record is written.
    saved->setZoom(7.5f);
    const std::vector<std::uint8_t> bytes = recordOf(*saved);
    // The record holds seven four-byte floats and one flag byte: 7 * 4 + 1 = 29.
    ASSERT_EQ(bytes.size(), CameraKRN::RecordSize);

    test::MountedFolder folder("krnSave");
    {
        std::unique_ptr<FileStream> out(FileStream::createAndOpen(String(folder.path("camera.sav").c_str()),
                                                                  Quenor::FS::AccessMode::Write));
        ASSERT_NE(out, nullptr);
        ASSERT_TRUE(saved->saveToStream(*out));
        // The file is closed before its size is taken and before it is opened again, so that no
        // written bytes are still held in a buffer.
        ASSERT_TRUE(out->close());
    }
    EXPECT_EQ(std::filesystem::file_size(folder.native("camera.sav")), 29u);
    std::unique_ptr<FileStream> in(
        FileStream::createAndOpen(String(folder.path("camera.sav").c_str()), Quenor::FS::AccessMode::Read));
    ASSERT_NE(in, nullptr);
    // Starts somewhere else, so that an equal position after the load can't be a coincidence.
    CameraKRN* loaded = camera(Point3F(9, 9, 9));
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->loadFromStream(*in, CameraKRN::SaveVersion));
    EXPECT_EQ(loaded->getXYAngle(), saved->getXYAngle());
    EXPECT_EQ(loaded->getYZAngle(), saved->getYZAngle());
    EXPECT_EQ(loaded->getPosition(), saved->getPosition());
    // The record has room for angles and a position but not for a matrix, so loading must rebuild
    // the rotation from the angles. Column 1 is the view direction.
    EXPECT_EQ(loaded->getTransform().getColumn3F(1), saved->getTransform().getColumn3F(1));
    EXPECT_EQ(loaded->getZoomCurrent(), saved->getZoomCurrent());
    EXPECT_EQ(loaded->getZoomTarget(), 7.5f);
    EXPECT_TRUE(loaded->isZoomInstant());
    // Saving the loaded camera again must give the same bytes, which also covers the flag and the
    // exact bits of each float.
    EXPECT_EQ(recordOf(*loaded), bytes);

    // Little-endian floats in order: the first is the XY angle.
    float first = 0.0f;
    // Copying the bytes avoids reading a float through a pointer to unsigned char data, which need
    // not be aligned for it. The comparison expects a little-endian host.
    std::memcpy(&first, bytes.data(), 4);
    EXPECT_EQ(first, 1.25f);
}

TEST_F(GameCameras, AnOlderRecordLeavesBothZoomsAndOnlyTheLastByteMayBeCut)
{
    CameraKRN* source = camera(Point3F(1, 2, 3));
    ASSERT_NE(source, nullptr);
    source->setYZAngleRadians(60.0f * kKrnDegree);
    source->setCameraPositionAt(Point2F(4, 5), false);
    std::vector<std::uint8_t> bytes = recordOf(*source);

    CameraKRN* target = camera(Point3F(-3, -3, 4));
    ASSERT_NE(target, nullptr);
    // Gives the target a zoom of 4, unlike the source's 10, so that a load which wrongly touched
    // the zoom target would show.
    target->setZoom(4.0f);
    target->processTick(nullptr);
    const float zoomTarget = target->getZoomTarget();

    // A version-215 record is the first 20 bytes.
    MemStream old(CameraKRN::OldRecordSize, bytes.data(), true, false);
    ASSERT_TRUE(target->loadFromStream(old, 215));
    // The position at 20 shows that the whole old record was consumed: two angles and a position
    // make five floats.
    EXPECT_EQ(old.getPosition(), CameraKRN::OldRecordSize);
    EXPECT_EQ(target->getPosition(), source->getPosition());
    EXPECT_EQ(target->getYZAngle(), source->getYZAngle());
    EXPECT_EQ(target->getZoomCurrent(), 10.0f);
    EXPECT_EQ(target->getZoomTarget(), zoomTarget);

    // Pairs a version with the smallest number of bytes that loads. Versions 216 and 221 need 28
    // of their 29 bytes, version 200 needs 20. Together with the load of version 215 above, this
    // fixes the change of layout between 215 and 216.
    struct Version
    {
        std::uint32_t version;
        std::uint32_t size;
    };
    // Only the last byte may be missing: everything before it is needed.
    for (const Version v : {Version{221, 28}, Version{216, 28}, Version{200, 20}})
        for (std::uint32_t cut = 0; cut < v.size; ++cut)
        {
            // A new capture for each cut, so that the warning of an earlier cut can't satisfy the
            // check for this one.
            test::LogCapture log;
            const std::vector<std::uint8_t> before = recordOf(*target);
            // The transform is kept beside the record because the record does not contain the
            // matrix. A load that rebuilt the rotation before it noticed the short stream would
            // pass the record comparison and fail this one.
            const MatrixF transform = target->getTransform();
            MemStream shortRecord(cut, bytes.data(), true, false);
            // A cut can fall inside a float as well as between two, for example at 13 bytes.
            // Loading therefore has to read and check all the values before it assigns the first
            // of them.
            EXPECT_FALSE(target->loadFromStream(shortRecord, v.version)) << v.version << " " << cut;
            EXPECT_EQ(recordOf(*target), before) << cut;
            EXPECT_EQ(std::memcmp(&transform, &target->getTransform(), sizeof(MatrixF)), 0) << cut;
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                     "Warning: CameraKRN::loadFromStream - the camera record is truncated or "
                                     "damaged."));
        }

    // Without its last byte the record still gives the view and both
    // distances; the instant flag stays as it was.
    for (const bool instantBefore : {false, true})
    {
        // A new camera for each pass, since the previous one has already taken over the source's
        // view and distances.
        CameraKRN* kept = camera(Point3F(-2, 6, 5));
        ASSERT_NE(kept, nullptr);
        if (instantBefore)
            kept->setZoom(6.0f);
        // Confirms the starting state: setZoom() raises the flag, and a camera that has had no
        // such call has it down. Trying both values tells a flag that was kept from one that was
        // reset to a fixed value.
        ASSERT_EQ(kept->isZoomInstant(), instantBefore);
        test::LogCapture log;
        MemStream withoutFlag(28, bytes.data(), true, false);
        ASSERT_TRUE(kept->loadFromStream(withoutFlag, 221));
        EXPECT_EQ(kept->getPosition(), source->getPosition());
        EXPECT_EQ(kept->getYZAngle(), source->getYZAngle());
        EXPECT_EQ(kept->getZoomCurrent(), source->getZoomCurrent());
        EXPECT_EQ(kept->getZoomTarget(), source->getZoomTarget());
        EXPECT_EQ(kept->isZoomInstant(), instantBefore);
        EXPECT_FALSE(log.contains(ConsoleLogEntry::Warning,
                                  "Warning: CameraKRN::loadFromStream - the camera record is truncated or "
                                  "damaged."));
    }

    // A value that is no number damages the record as a cut does.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The offsets are the starts of the first, fourth and seventh float, so the beginning, the
    // middle and the last of the values are each tested.
    for (std::size_t at : {std::size_t(0), std::size_t(12), std::size_t(24)})
    {
        std::vector<std::uint8_t> damaged = bytes;
        std::memcpy(damaged.data() + at, &nan, 4);
        // The stream has its full 29 bytes, which leaves the NaN as the one reason for the load to
        // fail.
        MemStream in(29, damaged.data(), true, false);
        const std::vector<std::uint8_t> before = recordOf(*target);
        EXPECT_FALSE(target->loadFromStream(in, 221)) << at;
        EXPECT_EQ(recordOf(*target), before);
    }
}

TEST_F(GameCameras, AClientCopiesTheServerCameraOrKeepsItsDefaults)
{
    {
        test::LogCapture log;
        // No camera() call has been made in this test yet, so this client object finds no server
        // camera and must fall back to its defaults.
        auto* lonely = new ClientCameraKRN();
        ASSERT_TRUE(lonely->setDataBlock(mData));
        ASSERT_TRUE(lonely->addToSim());
        mWorld.owned.emplace_back(lonely);
        EXPECT_EQ(lonely->getXYAngle(), 0.0f);
        // The quotient is computed in double and then rounded to float, and the comparison is
        // exact. It is the default tilt of 45 degrees.
        EXPECT_EQ(lonely->getYZAngle(), float(3.14159265358979323846 / 4.0));
        EXPECT_EQ(lonely->getZoomCurrent(), 10.0f);
        EXPECT_EQ(lonely->getZoomTarget(), 10.0f);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "OMG, can't find a camera!"));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 "Warning: CameraKRN::onAdd - no server camera to copy properties from!"));
        EXPECT_EQ(CameraKRN::current(), lonely);
        lonely->deleteObject();
        // Deleting the current camera has to clear the pointer, otherwise current() would return a
        // destroyed object. The second half of the test also relies on starting without one.
        EXPECT_EQ(CameraKRN::current(), nullptr);
    }

    CameraKRN* server = camera();
    ASSERT_NE(server, nullptr);
    // All values differ from the defaults checked above, so a ghost that skipped the copy would
    // fail. The angles come before the placement, which depends on them.
    server->setYZAngleRadians(70.0f * kKrnDegree);
    server->setXYAngleRadians(0.5f);
    server->setCameraPositionAt(Point2F(2, 3), false);
    server->setZoom(5.0f);
    auto* ghost = mWorld.ghostOf<CameraKRN>(server);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getServerObject(), server);
    // The ghost becomes the current camera although the server camera exists too: current() is the
    // client's view.
    EXPECT_EQ(CameraKRN::current(), ghost);
    EXPECT_EQ(ghost->getXYAngle(), server->getXYAngle());
    EXPECT_EQ(ghost->getYZAngle(), server->getYZAngle());
    EXPECT_NEAR(TacticalCamera::lengthOf(ghost->getPosition() - server->getPosition()), 0.0f, 1e-3f);
    EXPECT_EQ(ghost->getZoomTarget(), 5.0f);
}

// The game camera registers only its shape's fields: a level's
// "levelBoundsModifier" stays a plain field of the object and moves no edge.
// A clamped placement holds the camera, not the point it looks at, inside
// the map's rectangle (hx = 32 - 0.1, hy = 24 - 0.1 on the 64 x 48 map).
// The rooms a level uses on its map move no edge either.
TEST_F(GameCameras, PlacementsHoldTheCameraInsideTheMapsRectangle)
{
    CameraKRN* server = camera();
    ASSERT_NE(server, nullptr);
    // Marks 100 tiles as rooms. If the rooms moved the limits, the clamped positions below would
    // be pulled towards them.
    for (std::int32_t x = 10; x <= 19; ++x)
        for (std::int32_t y = 30; y <= 39; ++y)
            gGameMap->setTilePassable(x, y, 0, true);
    Con::evaluateText(
        ("%c = " + std::to_string(server->getId()) + "; %c.levelBoundsModifier = -20;").c_str());
    auto* ghost = mWorld.ghostOf<CameraKRN>(server);
    ASSERT_NE(ghost, nullptr);
    // The field was set on the server object by script, and the ghost has no value for it.
    EXPECT_STREQ(ghost->getDataField(StringTable::get().insert("levelBoundsModifier"), nullptr), "");
    const Point3F forward = TacticalCamera::withLength(ghost->getTransform().getColumn3F(1), 1.0f);
    const float zoom = ghost->getZoomCurrent();
    // The clamping checks need the camera to be set back along y. A view straight down has a y
    // part of 0 and would put the camera right above the point.
    ASSERT_GT(forward.y, 0.1f) << "the camera stands south of the point it looks at";

    // The camera ends at the point minus forward times zoom. With forward (0, 0.707, -0.707) and
    // zoom 10, the point (30, -30) puts it at y = -30 - 7.07 = -37.07, outside the map and left
    // there.
    ghost->setCameraPositionAt(Point2F(30, -30), false);
    EXPECT_NEAR(ghost->getPosition().x, 30.0f - forward.x * zoom, 1e-4f) << "an unclamped placement goes where it is sent";
    EXPECT_NEAR(ghost->getPosition().y, -30.0f - forward.y * zoom, 1e-4f);
    EXPECT_NEAR(ghost->getLookAtPoint().y, -30.0f, 1e-3f);

    ghost->setCameraPositionAt(Point2F(30, -30), true);
    // x = 30 is inside 31.9 and stays, while y is moved to the edge. Each axis is clamped by
    // itself.
    EXPECT_NEAR(ghost->getPosition().x, 30.0f - forward.x * zoom, 1e-4f);
    EXPECT_NEAR(ghost->getPosition().y, -23.9f, 1e-4f);
    ghost->setCameraPositionAt(Point2F(40, 40), true);
    EXPECT_NEAR(ghost->getPosition().x, 31.9f, 1e-4f);
    // The camera's own y decides, not the point's. With an offset of 7.07 it would stand at 32.93
    // and is held at 23.9; the minimum covers a view whose offset is greater than 16.1, which
    // needs no clamping.
    EXPECT_NEAR(ghost->getPosition().y, std::min(23.9f, 40.0f - forward.y * zoom), 1e-4f);
    gGameMap->fillPassable(0, false);
}

TEST_F(GameCameras, ADialogueSuspendsTrackingAndTheSameUnitIsTrackedAfter)
{
    CCharacter& walker = character(7, 30, 20);
    CameraKRN* server = camera();
    ASSERT_NE(server, nullptr);
    auto* ghost = mWorld.ghostOf<CameraKRN>(server);
    ASSERT_NE(ghost, nullptr);
    RTSUnit* unit = walker.getClientUnit(false);

    // Called through script to cover the binding as well. The look-at point is already on the unit
    // when the call returns, without a tick.
    Con::evaluateText((std::string(ghost->getIdString()) + ".trackChar(7);").c_str());
    EXPECT_TRUE(ghost->hasTrackChar());
    EXPECT_EQ(ghost->getTrackObject(), unit);
    EXPECT_EQ(ghost->getLookAtPoint(), unit->getRenderPosition());

    CWindowManager::get()->setWindowState(WindowTable::DialogueScreen, true);
    // Placing the camera while the dialogue window is open stops the tracking but keeps the unit's
    // id as pending. The id is what later finds the unit again.
    ghost->setCameraPositionAt(Point2F(1, 1), true);
    EXPECT_FALSE(ghost->hasTrackChar());
    EXPECT_EQ(ghost->getPendingTrackId(), unit->getId());
    // A tick during the dialogue must neither resume the tracking nor lose the pending id.
    ghost->processTick(nullptr);
    EXPECT_FALSE(ghost->hasTrackChar());
    EXPECT_EQ(ghost->getPendingTrackId(), unit->getId());

    CWindowManager::get()->setWindowState(WindowTable::DialogueScreen, false);
    // Closing the window does not resume anything by itself; the next tick sees it closed, takes
    // up the unit and resets the pending id to 0, which stands for none.
    ghost->processTick(nullptr);
    EXPECT_EQ(ghost->getTrackObject(), unit);
    EXPECT_EQ(ghost->getPendingTrackId(), 0u);

    Con::evaluateText((std::string(ghost->getIdString()) + ".stopTrack();").c_str());
    EXPECT_FALSE(ghost->hasTrackChar());
    // A character that is dead and has no units any more is not tracked.
    walker.setHP(0);
    // Zero hit points and no units are both set up before the call, so trackChar() finds the
    // character but nothing to follow.
    walker.clearUnits();
    ghost->trackChar(7);
    EXPECT_FALSE(ghost->hasTrackChar());
}

TEST_F(GameCameras, AFinishedDialogueGivesTheLocalClientsConnectionTheServerCamera)
{
    CameraKRN* server = camera();
    ASSERT_NE(server, nullptr);
    auto* ghost = mWorld.ghostOf<CameraKRN>(server);
    ASSERT_NE(ghost, nullptr);
    // Because getGameCamera() returns the ghost, the dialogue's end has to go from it to its
    // server object before it can hand a camera to the connection.
    ASSERT_EQ(getGameCamera(), ghost) << "the view's camera is the client's copy";
    auto* connection = dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection());
    ASSERT_NE(connection, nullptr);
    ASSERT_FALSE(connection->isConnectionToServer()) << "the local client's connection is the server's end";

    // The variable is global to the script engine, so it is true just for the call and set back
    // before the first check can fail.
    Con::setVariableBool("$Qel::GameRunning", true);
    CWindowManager::get()->setWindowState(WindowTable::DialogueScreen, true);
    CDialogueManager::get()->FinishDialogue(false);
    Con::setVariableBool("$Qel::GameRunning", false);
    EXPECT_FALSE(CWindowManager::get()->getWindowState(WindowTable::DialogueScreen));
    EXPECT_EQ(connection->getControlObject(), server)
        << "never the ghost, which only the client side may hold";
}

TEST_F(GameCameras, ScriptMethodsAndTheirExports)
{
    CameraKRN* c = camera();
    ASSERT_NE(c, nullptr);
    const std::string id = c->getIdString();
    // Script passes degrees. 10 is below the lower limit of 30, so the tilt reads back as 30.
    Con::evaluateText((id + ".setYZAngle(10);").c_str());
    EXPECT_EQ(std::string(Con::evaluateText(("return " + id + ".getTilt();").c_str()).getText()), "30");
    // The game camera's datablock has the strategy camera's fields.
    Con::evaluateText(
        (std::string(mData->getIdString()) + ".zoomStep = 1.5; " + mData->getIdString() + ".minYZAngle = 20;")
            .c_str());
    EXPECT_EQ(mData->zoomStep, 1.5f);
    EXPECT_EQ(mData->minYZAngle, 20.0f);
    // Restored before the zoom commands, which read the step from this datablock: two steps of 1
    // lead from 10 to 8, two of 1.5 would lead to 7.
    mData->zoomStep = 1.0f;
    mData->minYZAngle = 30.0f;
    Con::evaluateText((id + ".zoomIn(); " + id + ".zoomIn();").c_str());
    EXPECT_EQ(c->getZoomTarget(), 8.0f);
    EXPECT_EQ(std::string(Con::evaluateText(("return " + id + ".hasTrackChar();").c_str()).getText()), "0");

    using ZoomOut = void (*)(CameraKRN*);
    using GetTilt = float (*)(CameraKRN*);
    // The function is looked up by its exported name and cast to the type given here. Nothing
    // checks that type, so it must match the export's signature exactly.
    const auto zoomOut = test::exportedFunction<ZoomOut>("fnCameraKRN_zoomOut");
    const auto getTilt = test::exportedFunction<GetTilt>("fnCameraKRN_getTilt");
    ASSERT_NE(zoomOut, nullptr);
    ASSERT_NE(getTilt, nullptr);
    EngineAPI::setEngineInitialized(false);
    {
        test::LogCapture log;
        zoomOut(c);
        // With the engine off an export logs an error and returns a zero value without using the
        // object: the tilt reads 0 although it is 30, and the zoom target stays at 8.
        EXPECT_EQ(getTilt(c), 0.0f);
        EXPECT_EQ(c->getZoomTarget(), 8.0f);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling CameraKRN::zoomOut"));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling CameraKRN::getTilt"));
    }
    EngineAPI::setEngineInitialized(true);
    // The same pointer works once the flag is on again, and the target moves from 8 to 9.
    zoomOut(c);
    EXPECT_EQ(c->getZoomTarget(), 9.0f);
    EXPECT_NEAR(getTilt(c), 30.0f, 1e-4f);
}

TEST_F(GameCameras, LookAtCharWithoutPickAngleOnlyCentres)
{
    character(3, 40, 10);
    CameraKRN* server = camera();
    ASSERT_NE(server, nullptr);
    auto* ghost = mWorld.ghostOf<CameraKRN>(server);
    ASSERT_NE(ghost, nullptr);
    const float xy = ghost->getXYAngle();
    const float yz = ghost->getYZAngle();
    // The call goes to the server camera, while the checks read the ghost: the server object
    // passes the look on to its client copy.
    Con::evaluateText((std::string(server->getIdString()) + ".lookAtChar(3, false);").c_str());
    EXPECT_EQ(ghost->getXYAngle(), xy);
    EXPECT_EQ(ghost->getYZAngle(), yz);
    const Point3F lookAt = ghost->getLookAtPoint();
    // Tile (40, 10) on the 64 x 48 map has its centre at 40 - 32 + 0.5 = 8.5 and 10 - 24 + 0.5 =
    // -13.5.
    EXPECT_NEAR(lookAt.x, 8.5f, 1e-4f);
    EXPECT_NEAR(lookAt.y, -13.5f, 1e-4f);
    // Nobody with that id: nothing moves.
    const Point3F before = ghost->getPosition();
    ghost->lookAtChar(99, true);
    EXPECT_EQ(ghost->getPosition(), before);
}

namespace
{
/// A client unit that answers rays with its box, standing in the client scene.
class SeenUnit : public RTSUnit
{
public:
    // The flags are set in the constructor so that they are in place when the unit enters the
    // scene.
    SeenUnit()
    {
        mNetFlags |= ClientGhost;
        setTypeMask(PlayerObjectType);
    }
    // Calls SceneObject::onAdd() directly and passes over RTSUnit's own, so the unit needs no
    // datablock or shape. The box is set before addToScene(), which places the object by its
    // bounds.
    bool onAdd() override
    {
        if (!SceneObject::onAdd())
            return false;
        setObjBox(Box3F(Point3F(-0.4f, -0.4f, -1.0f), Point3F(0.4f, 0.4f, 2.0f)));
        addToScene();
        return true;
    }
    void onRemove() override
    {
        removeFromScene();
        SceneObject::onRemove();
    }
    // The line is tested against the object box as it stands, so start and end must be in the
    // unit's own space. Setting info->object lets the caller tell a hit on the unit from one on a
    // wall.
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override
    {
        float t = 0.0f;
        Point3F normal;
        if (!getObjBox().collideLine(start, end, &t, &normal))
            return false;
        info->t = t;
        info->normal = normal;
        info->object = this;
        return true;
    }
};
} // namespace

TEST_F(GameCameras, PickAngleTurnsToTheFirstViewThatSeesTheUnit)
{
    // Built by hand, not with character(), because its client unit must be a SeenUnit that rays
    // can hit.
    mWorld.characters.push_back(std::make_unique<CCharacter>());
    CCharacter& seen = *mWorld.characters.back();
    seen.setID(5);
    seen.setHP(10);
    seen.setGridPosRaw(TilePos{36, 30, 0});
    auto* unit = new SeenUnit();
    MatrixF at(true);
    const Point3F target = gGameMap->tileToWorld2D(36, 30);
    at.setPosition(target);
    unit->setTransform(at);
    ASSERT_TRUE(unit->addToSim());
    mWorld.owned.emplace_back(unit);
    seen.setClientUnit(unit);
    // lookAtChar() looks the character up by id, so it has to be in this list, with its unit
    // attached, before the first call.
    CGC::get()->mCharacters.push_back(&seen);

    CameraKRN* server = camera();
    ASSERT_NE(server, nullptr);
    auto* ghost = mWorld.ghostOf<CameraKRN>(server);
    ASSERT_NE(ghost, nullptr);
    const float xy = ghost->getXYAngle();
    const float yz = ghost->getYZAngle();

    // In plain view: centred, no turn.
    ghost->lookAtChar(5, true);
    EXPECT_EQ(ghost->getXYAngle(), xy);
    EXPECT_EQ(ghost->getYZAngle(), yz);
    EXPECT_FALSE(RayCastState::get()->mFloorRays);

    // A narrow wall in front of the unit hides it; one step round sees it.
    ASSERT_NE(mWorld.box(target + Point3F(0, -1.5f, 1.0f), Point3F(0.5f, 0.2f, 2.0f), true), nullptr);
    ghost->lookAtChar(5, true);
    // The wall is 1.3 to 1.7 in front of the unit and reaches 0.5 to each side. A line of sight
    // turned by 30 degrees passes it at least 1.3 * tan(30) = 0.75 to the side and so gets by.
    EXPECT_NEAR(ghost->getXYAngle() - xy, -30.0f * kKrnDegree, 1e-5f);
    EXPECT_EQ(ghost->getYZAngle(), yz);
    EXPECT_FALSE(RayCastState::get()->mFloorRays);
}

// A turn's member is come to over a glide: the view sets out from where it
// was, passes between, and rests exactly where a look at the member puts
// it; the server object keeps up with each tick, and a server object looks
// at once.
TEST_F(GameCameras, AGlideToAMemberEndsWhereTheLookWouldPutTheView)
{
    character(3, 40, 10);
    CameraKRN* server = camera();
    ASSERT_NE(server, nullptr);
    auto* ghost = mWorld.ghostOf<CameraKRN>(server);
    ASSERT_NE(ghost, nullptr);
    const Point3F start = ghost->getPosition();
    // An immediate look supplies the end position that the glide is measured against.
    ghost->lookAtChar(3, true);
    const Point3F end = ghost->getPosition();
    ASSERT_GT((end - start).length(), 1.0f);
    // Back where it was, then the glide.
    ghost->setTransform(server->getTransform());
    ghost->lookAtChar(3, false);
    ghost->setCameraPositionAt(Point2F(start.x, start.y), false);
    // Read again instead of using start: the placement looks at start's x and y, so the camera
    // itself stands back from that point.
    const Point3F from = ghost->getPosition();
    ghost->glideToChar(3);
    EXPECT_TRUE(ghost->isGliding());
    EXPECT_EQ(ghost->getPosition(), from) << "the glide sets out from the view as it was";
    // The number of 32 ms ticks the glide may take, rounded up. The loop stops there, so a glide
    // that lasts longer fails the isGliding() check below instead of running on.
    const std::int32_t ticks = std::int32_t(std::ceil(CameraKRN::GlideSeconds / 0.032f));
    bool between = false;
    for (std::int32_t i = 0; i < ticks && ghost->isGliding(); ++i)
    {
        ghost->processTick(nullptr);
        const Point3F at = ghost->getPosition();
        // One tick more than 0.01 away from both ends is enough to show that the view did not
        // jump.
        between = between || ((at - from).length() > 0.01f && (at - end).length() > 0.01f);
        EXPECT_EQ(server->getPosition(), at) << "the server object keeps up";
    }
    EXPECT_TRUE(between) << "the view passes between";
    EXPECT_FALSE(ghost->isGliding());
    EXPECT_LT((ghost->getPosition() - end).length(), 1e-3f);
    // The server object forwards nothing to glide: it looks at once.
    server->glideToChar(3);
    // With no glide under way on the server object, nothing is left for later ticks to finish.
    EXPECT_FALSE(server->isGliding());
}
