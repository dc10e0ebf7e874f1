// The strategy camera on a local connection pair over a 64 x 48 map: its
// zoom, tilt, bounds, collision, the push of the client's result to the
// server camera, its datablock's wire form and its script methods.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cameraFixture.h"
#include "console/runtime/consoleEval.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/moveManager.h"
#include "qv/camera/tacticalCamera.h"
#include "support/logCapture.h"

namespace
{
// Converts the degrees in which the limits are given to the radians of the C++ setters: 40 degrees
// is about 0.698.
constexpr float kRtsDegree = 3.14159265358979323846f / 180.0f;

// Tests that need a client view call ghostAt(), which also fills mServer. Tests that create a
// server camera directly leave mServer null and must not use it.
class RTSCameras : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.connected);
        mData = mWorld.data<RTSCameraData>();
        ASSERT_NE(mData, nullptr);
    }

    /// A server camera at the position and its client ghost.
    RTSCamera* ghostAt(const Point3F& position)
    {
        mServer = mWorld.serverCamera<RTSCamera>(mData, position);
        EXPECT_NE(mServer, nullptr);
        // A null result covers both a server camera that could not be made and a ghost that could
        // not, so callers check the returned pointer before using it.
        return mServer ? mWorld.ghostOf<RTSCamera>(mServer) : nullptr;
    }

    std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }

    camtest::CameraWorld mWorld;
    RTSCameraData* mData = nullptr;
    RTSCamera* mServer = nullptr;
};
} // namespace

TEST_F(RTSCameras, ZoomCommandsStepTheTargetWithinTheLimits)
{
    // No tick is run in this test, so the commands are seen to move the target alone, by the
    // datablock's step of 1.
    RTSCamera* camera = mWorld.serverCamera<RTSCamera>(mData, Point3F(0, 0, 5));
    ASSERT_NE(camera, nullptr);
    std::vector<float> targets;
    for (std::int32_t i = 0; i < 9; ++i)
    {
        camera->zoomIn();
        targets.push_back(camera->getZoomTarget());
    }
    // Starting from 10, seven steps reach 3 and the last two stay there. The limits run against
    // their names: minZoom is the farthest distance, 10, and maxZoom the nearest.
    EXPECT_EQ(targets, (std::vector<float>{9, 8, 7, 6, 5, 4, 3, 3, 3}));
    camera->zoomOut();
    // One step out from the limit gives 4 at once, so the steps that were refused at 3 have not
    // been stored up.
    EXPECT_EQ(camera->getZoomTarget(), 4.0f);
    for (std::int32_t i = 0; i < 8; ++i)
        camera->zoomOut();
    // Eight steps from 4 would give 12; the far limit holds the target at 10.
    EXPECT_EQ(camera->getZoomTarget(), 10.0f);
    camera->setZoom(50.0f);
    EXPECT_EQ(camera->getZoomTarget(), 10.0f);
    EXPECT_TRUE(camera->isZoomInstant());
    camera->setZoom(-4.0f);
    EXPECT_EQ(camera->getZoomTarget(), 3.0f);
}

TEST_F(RTSCameras, SetZoomReachesItsTargetInOneTickThroughABox)
{
    RTSCamera* ghost = ghostAt(Point3F(0, -6, 6));
    ASSERT_NE(ghost, nullptr);
    ghost->setCameraPositionAt(Point2F(0, 0), false);
    ghost->setZoom(4.0f);
    // The instant flag makes this one tick cover the whole way to 4, where ordinary zooming takes
    // many ticks.
    ghost->processTick(nullptr);
    EXPECT_NEAR(ghost->getZoomCurrent(), 4.0f, 1e-3f);
    const Point3F near = ghost->getCameraPosition();
    const Point3F back = ghost->getTransform().getColumn3F(1) * -1.0f;

    // A box on the way back out to the farthest zoom.
    ASSERT_NE(mWorld.box(near + back * 3.0f, Point3F(2, 0.2f, 2), false), nullptr);
    // The box is centred 3 units behind the camera, at a zoom of about 7, and so lies between the
    // present 4 and the farthest 10. An instant zoom passes through it.
    ghost->setZoom(50.0f);
    EXPECT_EQ(ghost->getZoomTarget(), 10.0f);
    ghost->processTick(nullptr);
    EXPECT_NEAR(ghost->getZoomCurrent(), 10.0f, 1e-3f);
    // The flag is dropped once the distance is reached, so the next zoomOut() moves gradually
    // again.
    EXPECT_FALSE(ghost->isZoomInstant());
    const Point3F far = ghost->getCameraPosition();
    EXPECT_NEAR(TacticalCamera::lengthOf(far - near), 6.0f, 1e-3f);

    // The same way back in the ordinary steps stops short of the box.
    ghost->setZoom(4.0f);
    ghost->processTick(nullptr);
    ghost->zoomOut();
    ghost->zoomOut();
    ghost->zoomOut();
    // Three steps make the target 7, the middle of the box. Sixty ticks give the gradual zoom time
    // to settle, and a result below 6.5 shows that the box stopped it and not the target.
    for (std::int32_t i = 0; i < 60; ++i)
        ghost->processTick(nullptr);
    EXPECT_GT(ghost->getZoomCurrent(), 5.5f);
    EXPECT_LT(ghost->getZoomCurrent(), 6.5f);
}

TEST_F(RTSCameras, TiltStaysWithinItsLimits)
{
    RTSCamera* camera = mWorld.serverCamera<RTSCamera>(mData, Point3F(0, 0, 5));
    ASSERT_NE(camera, nullptr);
    camera->setYZAngleRadians(40.0f * kRtsDegree);
    // rotateYZ() adds degrees: 40 - 50 = -10 is raised to 30, and 30 + 100 = 130 is then lowered
    // to 90.
    camera->rotateYZ(-50.0f);
    EXPECT_NEAR(camera->getYZAngle() / kRtsDegree, 30.0f, 1e-4f);
    camera->rotateYZ(100.0f);
    EXPECT_NEAR(camera->getYZAngle() / kRtsDegree, 90.0f, 1e-4f);

    const std::string id = camera->getIdString();
    EXPECT_EQ(eval("return " + id + ".getTilt();"), "90");
    eval(id + ".setYZAngle(120);");
    EXPECT_NEAR(camera->getYZAngle(), 90.0f * kRtsDegree, 1e-6f);
    eval(id + ".setYZAngle(-7);");
    EXPECT_EQ(eval("return " + id + ".getTilt();"), "30");
    // An angle setter leaves the camera at the origin until the next tick.
    EXPECT_EQ(camera->getPosition(), Point3F(0, 0, 0));

    // Numbers that are no numbers keep what the camera had.
    eval(id + ".setXYAngle(45);");
    const float xy = camera->getXYAngle();
    // Each setter has to reject its value by itself. A NaN compares false with both limits, so
    // plain clamping by comparison could let it through.
    eval(id + ".setYZAngle(\"nan\"); " + id + ".setXYAngle(\"inf\"); " + id + ".setZoom(\"nan\");");
    EXPECT_EQ(eval("return " + id + ".getTilt();"), "30");
    EXPECT_EQ(camera->getXYAngle(), xy);
    EXPECT_EQ(camera->getZoomTarget(), 10.0f);
    eval(id + ".setXYAngle(1e30);");
    // 1e30 is finite and therefore accepted, but it is reduced to within one full turn, which
    // keeps later sines and cosines meaningful.
    EXPECT_LE(std::fabs(camera->getXYAngle()), 2.0f * 3.14159265f);
}

TEST_F(RTSCameras, TheBoundsModifierNarrowsTheLevelRectangle)
{
    RTSCamera* camera = mWorld.serverCamera<RTSCamera>(mData, Point3F(0, 0, 5));
    ASSERT_NE(camera, nullptr);
    struct Case
    {
        float modifier;
        Point3F in;
        Point3F out;
    };
    // The limits are half the map plus the modifier minus 0.1, here 32 and 24 for the halves. A
    // modifier of 2 gives 33.9 and 25.9, so positive values widen the rectangle. At -32 the limits
    // turn negative and the lower edge wins: y = 0 goes to -hy = 8.1.
    const Case cases[] = {
        {0.0f, Point3F(40, -30, 2), Point3F(31.9f, -23.9f, 2)},
        {2.0f, Point3F(40, 30, 2), Point3F(33.9f, 25.9f, 2)},
        // hx = -0.1, hy = 23.9 - 32: every x becomes 0.1, every y 8.1.
        {-32.0f, Point3F(5, 0, 2), Point3F(0.1f, 8.1f, 2)},
        {-32.0f, Point3F(-5, -30, 2), Point3F(0.1f, 8.1f, 2)},
    };
    for (const Case& c : cases)
    {
        // Written through script to show that this camera has it as a registered field, which the
        // getter then reads back.
        Con::evaluateText((std::string(camera->getIdString()) +
                           ".levelBoundsModifier = " + std::to_string(c.modifier) + ";")
                              .c_str());
        EXPECT_EQ(camera->getLevelBoundsModifier(), c.modifier);
        Point3F p = c.in;
        camera->clampToLevelBounds(p);
        EXPECT_NEAR(p.x, c.out.x, 1e-5f) << c.modifier;
        EXPECT_NEAR(p.y, c.out.y, 1e-5f) << c.modifier;
        // Clamping is flat, so the height must come back bit for bit.
        EXPECT_EQ(p.z, c.out.z);
    }
}

// The strategy camera keeps to the map's own rectangle, whatever part of
// the map the level's rooms use; only its modifier narrows or widens it.
TEST_F(RTSCameras, TheStrategyCameraKeepsToTheMapsRectangleNotTheRooms)
{
    RTSCamera* camera = mWorld.serverCamera<RTSCamera>(mData, Point3F(0, 0, 5));
    ASSERT_NE(camera, nullptr);
    // Rooms on tiles x 10..19, y 30..39 of the 64 x 48 map.
    for (std::int32_t x = 10; x <= 19; ++x)
        for (std::int32_t y = 30; y <= 39; ++y)
            gGameMap->setTilePassable(x, y, 0, true);
    struct Case
    {
        float modifier;
        Point3F in;
        Point3F out;
    };
    // The rooms cover x from -22 to -12 and y from 6 to 16 in the world, so the origin lies
    // outside them and would move if they set the limits. In the last case, -4 gives 32 - 4 - 0.1
    // = 27.9 and 24 - 4 - 0.1 = 19.9.
    const Case cases[] = {
        {0.0f, Point3F(0, 0, 2), Point3F(0, 0, 2)},
        {0.0f, Point3F(40, -30, 2), Point3F(31.9f, -23.9f, 2)},
        {-4.0f, Point3F(-40, 30, 2), Point3F(-27.9f, 19.9f, 2)},
    };
    for (const Case& c : cases)
    {
        camera->setLevelBoundsModifier(c.modifier);
        Point3F p = c.in;
        camera->clampToLevelBounds(p);
        EXPECT_NEAR(p.x, c.out.x, 1e-5f) << c.modifier << " " << c.in.x;
        EXPECT_NEAR(p.y, c.out.y, 1e-5f) << c.modifier << " " << c.in.y;
        EXPECT_EQ(p.z, c.out.z);
    }
    gGameMap->fillPassable(0, false);
}

TEST_F(RTSCameras, MovingIntoTheBoxStopsHalfAUnitShort)
{
    RTSCamera* ghost = ghostAt(Point3F(0, 0, 3));
    ASSERT_NE(ghost, nullptr);
    // The box's near face is the plane y = 2.
    ASSERT_NE(mWorld.box(Point3F(0, 3, 3), Point3F(2, 1, 2), false), nullptr);
    const Move forward = camtest::forwardMove(1.0f);
    // Twenty ticks are more than the way needs, so the camera pushes against the box for the rest
    // of them and must neither creep in nor bounce back.
    for (std::int32_t i = 0; i < 20; ++i)
        ghost->processTick(&forward);
    // The near face at y = 2 less the half unit of clearance gives 1.5.
    EXPECT_NEAR(ghost->getCameraPosition().y, 1.5f, 1e-4f);
    EXPECT_NEAR(ghost->getCameraPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(ghost->getPosition().y, 1.5f, 1e-4f);

    // In the world editor nothing stops it.
    gEditingMission = true;
    for (std::int32_t i = 0; i < 5; ++i)
        ghost->processTick(&forward);
    // Beyond 2.5 the camera is inside the box, whose near face is at 2, so collision is really off
    // and the clearance has not just become smaller.
    EXPECT_GT(ghost->getCameraPosition().y, 2.5f);
}

TEST_F(RTSCameras, TheServerCameraTakesTheClientsTransformAndTiltEveryTick)
{
    RTSCamera* ghost = ghostAt(Point3F(2, 1, 7));
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getServerCameraId(), mServer->getId());
    EXPECT_EQ(RTSCamera::current(), ghost);
    // The camera calls this script function when its sun settings need an update. Replacing it
    // with a counter makes the calls visible.
    Con::evaluateText("function RTSCamera::updateSunSettings(%this) { $rtsSun = $rtsSun + 1; }");
    Con::setVariableText("$rtsSun", "0");

    const Move forward = camtest::forwardMove(0.5f);
    Move tilt;
    tilt.pitch = 0.5f;
    for (std::int32_t i = 0; i < 3; ++i)
    {
        ghost->processTick(i == 2 ? &tilt : &forward);
        // Compared straight after the ghost's tick, without ticking the server camera: the ghost
        // itself pushes the result across.
        EXPECT_EQ(mServer->getTransform().getPosition(), ghost->getTransform().getPosition()) << i;
        EXPECT_EQ(mServer->getTransform().getColumn3F(1), ghost->getTransform().getColumn3F(1)) << i;
        EXPECT_EQ(mServer->getYZAngle(), ghost->getYZAngle()) << i;
        // A pan keeps the height: only the tilted tick moves the sun.
        EXPECT_EQ(Con::getVariableInt("$rtsSun"), i == 2 ? 1 : 0) << i;
    }
    // Starting from y = 1, the pans must have moved the camera. Otherwise the comparisons in the
    // loop could hold for two cameras that stood still.
    EXPECT_GT(ghost->getTransform().getPosition().y, 1.3f);
    // An empty body takes the place of the counter, so later ticks no longer add to the variable.
    Con::evaluateText("function RTSCamera::updateSunSettings(%this) {}");
}

TEST_F(RTSCameras, ALevelTiltLooksAheadByTheZoom)
{
    // Lowered before the tilt is set, because the usual limit of 30 would turn the 0 below into 30
    // degrees.
    mData->minYZAngle = 0.0f;
    RTSCamera* camera = mWorld.serverCamera<RTSCamera>(mData, Point3F(0, 0, 5));
    ASSERT_NE(camera, nullptr);
    camera->setYZAngleRadians(0.0f);
    camera->setCameraPositionAt(Point2F(1, 2), false);
    const Point3F lookAt = camera->getLookAtPoint();
    EXPECT_TRUE(std::isfinite(lookAt.x) && std::isfinite(lookAt.y) && std::isfinite(lookAt.z));
    // A level view never meets the floor, so the look-at point can't come from an intersection
    // with it. The zoom distance of 10 along the view direction is used instead.
    const Point3F expected = camera->getPosition() + camera->getTransform().getColumn3F(1) * 10.0f;
    EXPECT_NEAR(TacticalCamera::lengthOf(lookAt - expected), 0.0f, 1e-4f);
    camera->rotateXY(30.0f);
    // A turn goes round the look-at point, so an infinite one would spoil the camera's position
    // too.
    EXPECT_TRUE(std::isfinite(camera->getCameraPosition().x));
}

TEST_F(RTSCameras, PlacingAtATileLooksAtItsCentreOnTheFloor)
{
    RTSCamera* camera = mWorld.serverCamera<RTSCamera>(mData, Point3F(0, 0, 5));
    ASSERT_NE(camera, nullptr);
    // The angles build the rotation the placement looks along.
    camera->setYZAngleRadians(camera->getYZAngle());
    Con::evaluateText((std::string(camera->getIdString()) + ".setCameraPosition(40, 30);").c_str());
    const Point3F lookAt = camera->getLookAtPoint();
    // The centre of tile (40, 30) is 40 - 32 + 0.5 = 8.5 and 30 - 24 + 0.5 = 6.5, on a floor at
    // height 0.
    EXPECT_NEAR(lookAt.x, 8.5f, 1e-4f);
    EXPECT_NEAR(lookAt.y, 6.5f, 1e-4f);
    EXPECT_NEAR(lookAt.z, 0.0f, 1e-4f);
    EXPECT_NEAR(TacticalCamera::lengthOf(camera->getPosition() - lookAt), 10.0f, 1e-4f);
    // With the floor at 0, the distance to the ground equals the camera's height.
    EXPECT_NEAR(std::stof(eval("return " + std::string(camera->getIdString()) + ".getDistToGround();")),
                camera->getPosition().z, 1e-4f);
    const std::string text = eval("return " + std::string(camera->getIdString()) + ".getCameraPosition();");
    EXPECT_EQ(text.substr(0, 9), "8.500000 ");
}

TEST_F(RTSCameras, NoCameraIsReportedAndADataBlockOfAnotherKindRefused)
{
    test::LogCapture log;
    // Asked before this test creates any camera, so the search comes up empty, returns null and
    // logs the error.
    EXPECT_EQ(getRTSCamera(), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "OMG, can't find a camera!"));
    RTSCamera camera;
    CameraKRNData* other = mWorld.data<CameraKRNData>();
    // The game camera's datablock has the strategy camera's fields and is accepted. The plain
    // shape datablock below lacks them and is refused, so the camera never reads settings that are
    // not there.
    EXPECT_TRUE(camera.onNewDataBlock(other, false));
    auto* plain = mWorld.data<ShapeBaseData>();
    EXPECT_FALSE(camera.onNewDataBlock(plain, false));
}

TEST_F(RTSCameras, TheDataBlockSendsEightFloatsAndKeepsTheZoomStepHome)
{
    mData->movementSpeed = 4.0f;
    mData->maxZoom = 2.5f;
    mData->minZoom = 20.0f;
    // Unlike the default of 1, so that a step sent by mistake would show in the copy.
    mData->zoomStep = 3.0f;
    mData->zoomSpeed = 6.0f;
    mData->maxYZAngle = 80.0f;
    mData->minYZAngle = 20.0f;
    mData->angleSpeedXY = 11.0f;
    mData->angleSpeedYZ = 12.0f;
    std::vector<std::uint8_t> bytes(1024, 0);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    mData->packData(&out);
    std::vector<std::uint8_t> parentBytes(1024, 0);
    BitStream parent(parentBytes.data(), std::int32_t(parentBytes.size()));
    // The qualified call packs the parent's part alone. Taking its length from the whole leaves
    // the camera's share, 8 floats of 32 bits, or 256 bits.
    mData->ShapeBaseData::packData(&parent);
    EXPECT_EQ(out.getBitPosition() - parent.getBitPosition(), 8 * 32);

    RTSCameraData copy;
    // Rounds the bit count up to whole bytes, so the last partly filled byte is included: 257 bits
    // need 33 bytes.
    BitStream in(bytes.data(), (out.getBitPosition() + 7) >> 3);
    copy.unpackData(&in);
    EXPECT_FALSE(in.hasError());
    EXPECT_EQ(copy.movementSpeed, 4.0f);
    EXPECT_EQ(copy.maxZoom, 2.5f);
    EXPECT_EQ(copy.minZoom, 20.0f);
    EXPECT_EQ(copy.zoomStep, 1.0f);
    EXPECT_EQ(copy.zoomSpeed, 6.0f);
    EXPECT_EQ(copy.maxYZAngle, 80.0f);
    EXPECT_EQ(copy.minYZAngle, 20.0f);
    EXPECT_EQ(copy.angleSpeedXY, 11.0f);
    EXPECT_EQ(copy.angleSpeedYZ, 12.0f);

    // Cut short, the copy keeps what it could not read.
    RTSCameraData cut;
    // Ends after the parent's part. Rounding up leaves at most 7 further bits, too few for even
    // one float.
    BitStream shortIn(bytes.data(), (parent.getBitPosition() + 7) >> 3);
    cut.unpackData(&shortIn);
    EXPECT_EQ(cut.minZoom, 10.0f);
    EXPECT_EQ(cut.angleSpeedYZ, 15.0f);
}

TEST_F(RTSCameras, RotationInputSmoothsAndTurnsAboutTheLookAtPoint)
{
    RTSCamera* ghost = ghostAt(Point3F(0, -7, 7));
    ASSERT_NE(ghost, nullptr);
    // Lets the camera settle for one tick before the look-at point and the distance are recorded
    // as references.
    ghost->processTick(nullptr);
    const Point3F lookAt = ghost->getLookAtPoint();
    const float distance = TacticalCamera::lengthOf(ghost->getCameraPosition() - lookAt);
    Move turn;
    turn.yaw = 0.1f;
    ghost->processTick(&turn);
    // One tick does not use up the turn: the input is spread over the following ticks, so the
    // camera is still rotating here.
    EXPECT_TRUE(ghost->getRotationInput().rotatingXY);
    EXPECT_GT(ghost->getXYAngle(), 0.0f);
    // Without further input the rest of the turn runs out, and both flags must then be down, or
    // the camera would go on working on a finished turn.
    for (std::int32_t i = 0; i < 40; ++i)
        ghost->processTick(nullptr);
    EXPECT_FALSE(ghost->getRotationInput().rotatingXY);
    EXPECT_FALSE(ghost->getRotationInput().pending);
    // The orbit kept the distance to the point it turned about.
    EXPECT_NEAR(TacticalCamera::lengthOf(ghost->getCameraPosition() - lookAt), distance, 1e-3f);
}
