// The game camera's motion on the client: tracking against pan and ground
// following, the level edge while tracking, the sun callback's thresholds
// and the climb and descent over a stepped floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cameraFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qnr/gamebase/moveManager.h"
#include "qv/guiRTSTSCtrl.h"

namespace
{
// Fixture with a connected world, a game camera on the server and its ghost on the client. Tests
// drive the ghost and read the server camera only to see what was passed back.
class GameCameraMotion : public ::testing::Test
{
protected:
    // Each step needs the one before: the data block makes the camera, and the camera is needed to
    // find its ghost. A fatal failure in SetUp keeps the test body from running with null
    // pointers.
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.connected);
        mData = mWorld.data<CameraKRNData>();
        ASSERT_NE(mData, nullptr);
        mServer = mWorld.serverCamera<CameraKRN>(mData, Point3F(0, 0, 6));
        ASSERT_NE(mServer, nullptr);
        mGhost = mWorld.ghostOf<CameraKRN>(mServer);
        ASSERT_NE(mGhost, nullptr);
    }

    /// Floor 0 at 0, the tiles from column `from` on at `height`.
    void stepFloor(std::int32_t from, float height)
    {
        // Every tile is written, so a step from an earlier call is wiped out. On the 64-tile map,
        // from = 0 raises the whole floor and from = 64 matches no column, which makes it flat.
        for (std::int32_t x = 0; x < gGameMap->getWidth(); ++x)
            for (std::int32_t y = 0; y < gGameMap->getHeight(); ++y)
                gGameMap->setFloorHeight(x, y, 0, x >= from ? height : 0.0f);
        // Has to come after the loop, since it works on the tile heights just written.
        gGameMap->smoothHeights(0.0f, 0);
    }
    // Ground following depends on this id; -1 means that no character is controlled.
    void control(std::int32_t id) { CGC::get()->mControlledCharId = id; }
    void place(const Point3F& at)
    {
        // Keeps the camera's current angles and changes only the position, so a test that turns
        // the camera must set the angle first.
        mGhost->setTransform(TacticalCamera::rotation(mGhost->getXYAngle(), mGhost->getYZAngle(), at));
    }
    /// One tick and one whole frame after it.
    void frame(const Move* move = nullptr)
    {
        // The tick works out the motion and the interpolation applies it to the visible position.
        // A null move means no pan input.
        mGhost->processTick(move);
        mGhost->interpolateTick(0.0f);
    }

    camtest::CameraWorld mWorld;
    CameraKRNData* mData = nullptr;
    CameraKRN* mServer = nullptr;
    CameraKRN* mGhost = nullptr;
};
} // namespace

// Tracking overrides both other kinds of motion. Without it, panning needs a move, while climbing
// happens with or without one.
TEST_F(GameCameraMotion, MotionRules)
{
    struct Case
    {
        const char* name;
        bool track;
        bool move;
        bool expectPan;
        bool expectClimb;
    };
    const Case cases[] = {
        {"free with a move pans and climbs", false, true, true, true},
        {"free without a move only climbs", false, false, false, true},
        {"tracking ignores the move and the ground", true, true, false, false},
    };
    mWorld.character(1, 40, 24);
    // Without a controlled character the camera would not follow the ground and the two climbing
    // rows would fail.
    control(1);
    for (const Case& c : cases)
    {
        // Lifts the whole floor by 3, so a camera at 7.07 is too low and wants to climb.
        stepFloor(0, 3.0f);
        // Ends the tracking a previous row may have started, since the rows share one camera.
        mGhost->stopTrack();
        place(Point3F(5, -7, 7.07f));
        if (c.track)
            mGhost->trackChar(1);
        const Move forward = camtest::forwardMove(1.0f);
        mGhost->processTick(c.move ? &forward : nullptr);
        EXPECT_EQ(mGhost->getPanPerTick().y != 0.0f, c.expectPan) << c.name;
        EXPECT_EQ(mGhost->getVerticalPerTick() > 0.0f, c.expectClimb) << c.name;
        if (c.expectClimb)
        {
            // The camera is 3 units too low but rises by only 0.32, the limit for one tick.
            EXPECT_NEAR(mGhost->getVerticalPerTick(), 0.32f, 1e-5f) << c.name;
        }
        // The rates above are known after the tick alone; the position checked below is right only
        // once the frame has been interpolated.
        mGhost->interpolateTick(0.0f);
        if (c.track)
        {
            // The camera stays zoomCurrent behind the unit along its view.
            const Point3F unit = mWorld.characters.back()->getClientUnit(false)->getRenderPosition();
            // Column 1 of the transform is the view direction. Going back from the unit along it
            // by the current zoom gives the place where the camera has to be.
            const Point3F expected = unit - TacticalCamera::withLength(mGhost->getTransform().getColumn3F(1),
                                                                       mGhost->getZoomCurrent());
            EXPECT_NEAR(TacticalCamera::lengthOf(mGhost->getPosition() - expected), 0.0f, 1e-3f) << c.name;
        }
    }
}

// Near the edge the camera is drawn toward the unit until it lies inside the level, but no closer
// than 2, even if that leaves it outside. Tile 63 has its centre at 31.5, leaving 0.4 of room. The
// offset (8, 0, 6) is 10 long, so 0.4 / 8 * 10 = 0.5 would fit; it is raised to 2, which puts x at
// 31.5 + 1.6 = 33.1.
TEST_F(GameCameraMotion, ATrackedUnitAtTheEdgeShrinksTheDistanceNeverBelowTwo)
{
    struct Case
    {
        std::int32_t tileX;
        Point3F offset;
        float zoom;
        float x;
    };
    // hx = 31.9 on 64 tiles; the unit stands at the tile's centre.
    const Case cases[] = {
        {63, Point3F(8, 0, 6), 2.0f, 31.5f + 1.6f},
        {60, Point3F(10, 0, 6), 3.4f / 10.0f * 11.661903f, 31.9f},
        {40, Point3F(5, 0, 6), 10.0f, 8.5f + 5.0f},
    };
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const Case& c = cases[i];
        // Removes the unit of the row before, so the new one is the only character in the list.
        CGC::get()->mCharacters.clear();
        mWorld.character(std::int32_t(10 + i), c.tileX, 24);
        mGhost->trackChar(std::int32_t(10 + i));
        ASSERT_TRUE(mGhost->hasTrackChar());
        const Point3F unit = mGhost->getLookAtPoint();
        // Both are results of the call: the camera position after clamping and the distance that
        // belongs to it.
        Point3F dst;
        float zoom = 0.0f;
        mGhost->clampTrackedToLevelBounds(unit + c.offset, dst, zoom);
        const float expectedZoom = std::max(std::min(c.zoom, 10.0f), 2.0f);
        // Tile 60 is centred at 28.5 and has 3.4 of room for an offset of 10, so the distance
        // becomes about 3.97 and x is exactly 31.9. From tile 40 the camera would be at 13.5, well
        // inside, so the current zoom is kept.
        EXPECT_NEAR(zoom, c.tileX == 40 ? mGhost->getZoomCurrent() : expectedZoom, 1e-4f) << i;
        EXPECT_NEAR(dst.x, c.x, 1e-3f) << i;
        EXPECT_GE(zoom, 2.0f);
    }

    // Through the tick: the distance shrinks, the target keeps its value.
    CGC::get()->mCharacters.clear();
    mWorld.character(20, 63, 24);
    // Turned by -90 degrees the camera looks toward negative x. It therefore sits on the positive
    // side of a unit in the last column, past the edge, and has to come closer.
    mGhost->setXYAngleRadians(-TacticalCamera::Pi / 2.0f);
    mGhost->trackChar(20);
    for (std::int32_t i = 0; i < 4; ++i)
        frame();
    EXPECT_GE(mGhost->getZoomCurrent(), 2.0f);
    EXPECT_LT(mGhost->getZoomCurrent(), 10.0f);
    // Only the current distance gives way to the edge. The target stays at 10, so the wanted
    // distance is not lost.
    EXPECT_EQ(mGhost->getZoomTarget(), 10.0f);
}

// The script callback runs on the first tick and after that only when height or tilt has moved far
// enough.
TEST_F(GameCameraMotion, TheSunFollowsTheFirstTickThenOnlyRealChanges)
{
    // Replaces the callback with a counter, so the number of calls can be read from script after
    // each tick.
    Con::evaluateText("function CameraKRN::updateSunSettings(%this) { $krnSun = $krnSun + 1; }");
    Con::setVariableText("$krnSun", "0");
    const auto sun = [] { return Con::getVariableInt("$krnSun"); };
    const Point3F start = mGhost->getPosition();
    struct Step
    {
        // raise and tiltDegrees are steps added to what the rows before have built up, whereas
        // calls is the running total.
        float raise;
        float tiltDegrees;
        std::int32_t calls;
    };
    const Step steps[] = {
        {0.0f, 0.0f, 1},  // the first tick always
        {0.0f, 0.0f, 1},  // nothing changed
        {0.04f, 0.0f, 1}, // below 0.05 in height
        {0.06f, 0.0f, 2}, // 0.06 above the last report
        {0.0f, 0.5f, 2},  // 0.0087 rad
        {0.0f, 0.2f, 3},  // 0.0122 rad since the last report
    };
    float height = start.z;
    for (const Step& step : steps)
    {
        // The height adds up over the rows: after 0.04 and 0.06 the camera is 0.10 above its
        // start. The tilt adds up as well: 0.5 degrees is 0.0087 rad and stays silent, and the
        // next 0.2 degrees, small in itself, brings it to 0.0122 rad and triggers the call.
        height += step.raise;
        if (step.tiltDegrees != 0.0f)
            mGhost->setYZAngleRadians(mGhost->getYZAngle() + step.tiltDegrees * TacticalCamera::DegToRad);
        // Comes after the tilt because place() builds the transform from the ghost's present
        // angles.
        place(Point3F(start.x, start.y, height));
        mGhost->processTick(nullptr);
        EXPECT_EQ(sun(), step.calls) << step.raise << " " << step.tiltDegrees;
        // After the tick the server camera has the ghost's angle and position exactly, on silent
        // ticks as well as reporting ones.
        EXPECT_EQ(mServer->getYZAngle(), mGhost->getYZAngle());
        EXPECT_EQ(mServer->getTransform().getPosition(), mGhost->getPosition());
    }
    // Gives the callback an empty body, so later ticks no longer count.
    Con::evaluateText("function CameraKRN::updateSunSettings(%this) {}");
}

// The height must approach its goal from one side, without overshooting, and never climb faster
// than the limit per tick.
TEST_F(GameCameraMotion, OverAStepTheCameraClimbsAndSinksTowardTheFollowHeight)
{
    mWorld.character(1, 40, 24);
    control(1);
    // Column 32 begins at x = 0 on the 64-tile map, so the camera at x = 5 is over the raised
    // half.
    stepFloor(32, 3.0f);
    place(Point3F(5, -7, 7.07f));
    const float base = mGhost->getPosition().z;
    const float climbTo = mGhost->groundFollowHeight(mGhost->getPosition());
    // The goal is the old clearance carried over to the new floor: 7.07 + 3 = 10.07.
    EXPECT_NEAR(climbTo - base, 3.0f, 1e-2f);
    float last = base;
    // At 0.32 per frame a climb of 3 takes at least ten frames, so thirty leave room for a slower
    // approach near the goal.
    for (std::int32_t i = 0; i < 30; ++i)
    {
        frame();
        EXPECT_GE(mGhost->getPosition().z, last - 1e-5f) << i;
        EXPECT_LE(mGhost->getPosition().z - last, 0.32f + 1e-4f) << i;
        last = mGhost->getPosition().z;
    }
    EXPECT_NEAR(mGhost->getPosition().z, climbTo, 1e-3f);

    // The step gone, the camera sinks back toward its clearance.
    stepFloor(64, 0.0f);
    // The floor is level again, so the goal falls back below the camera, which now has to sink.
    const float sinkTo = mGhost->groundFollowHeight(mGhost->getPosition());
    EXPECT_LT(sinkTo, mGhost->getPosition().z);
    for (std::int32_t i = 0; i < 40; ++i)
    {
        frame();
        EXPECT_LE(mGhost->getPosition().z, last + 1e-5f) << i;
        last = mGhost->getPosition().z;
    }
    EXPECT_NEAR(mGhost->getPosition().z, base, 1e-2f);

    // Without a controlled character nothing moves up or down.
    control(-1);
    // A floor of 5 would call for a climb, so a rate of 0 shows that the missing character is what
    // stops it.
    stepFloor(0, 5.0f);
    frame();
    EXPECT_EQ(mGhost->getVerticalPerTick(), 0.0f);
}

// A camera that moves changes what lies under the cursor, so it sets the view's refresh countdown
// to 2. A tick without a move leaves it at 0.
TEST_F(GameCameraMotion, MovesAskThePlayViewToPickAgainAndItGivesTheFieldOfView)
{
    Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
    auto* view = new GuiRTSTSCtrl();
    view->assignName("PlayGui");
    ASSERT_TRUE(view->addToSim());
    mWorld.owned.emplace_back(view);
    // The camera reaches the view through getPlayGui(), so the rest of the test means nothing
    // unless that lookup gives this view.
    ASSERT_EQ(getPlayGui(), view);

    mGhost->processTick(nullptr);
    EXPECT_EQ(view->getCursorRefreshCountdown(), 0);
    const Move forward = camtest::forwardMove(1.0f);
    frame(&forward);
    EXPECT_EQ(view->getCursorRefreshCountdown(), 2);

    const std::string id = mGhost->getIdString();
    EXPECT_EQ(std::string(Con::evaluateText(("return " + id + ".getFov();").c_str()).getText()), "45");
    // With no forced value set here getFov() returned 45; once mForcedFov is 60, the view's value
    // is returned.
    view->mForcedFov = 60.0f;
    EXPECT_EQ(std::string(Con::evaluateText(("return " + id + ".getFov();").c_str()).getText()), "60");
}

// The pan control's edge flags scroll the free camera at full speed in the
// screen direction of the edge; a tracked unit still wins.
TEST_F(GameCameraMotion, EdgePanFlagsScrollTheFreeCamera)
{
    struct Case
    {
        const char* name;
        // The positive flags only choose a side and count only while panX or panY is set: panX
        // with xPositive false scrolls left.
        bool panX, xPositive, panY, yPositive;
        bool track;
        // Expected scrolling per tick, measured along the camera's own right and forward
        // directions on the ground.
        float alongRight, alongForward;
    };
    // The two axes are not scaled down together: in the corner each runs at the full 0.32, so the
    // diagonal step is about 0.45 long.
    const float full = 0.32f;
    const Case cases[] = {
        {"right edge", true, true, false, false, false, full, 0.0f},
        {"left edge", true, false, false, false, false, -full, 0.0f},
        {"top edge", false, false, true, true, false, 0.0f, full},
        {"bottom-left corner", true, false, true, false, false, -full, -full},
        {"no edge", false, false, false, false, false, 0.0f, 0.0f},
        {"tracking ignores the edge", true, true, true, true, true, 0.0f, 0.0f},
    };
    mWorld.character(1, 40, 24);
    control(1);
    stepFloor(0, 0.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mGhost->stopTrack();
        place(Point3F(5, -7, 7.07f));
        if (c.track)
            mGhost->trackChar(1);
        // A still frame first: the very first frame makes up for the tick
        // no frame has yet shown.
        frame();
        // Set only after the still frame, so the move measured from the position taken below is
        // exactly one tick of scrolling.
        mGhost->panX = c.panX;
        mGhost->panXPositive = c.xPositive;
        mGhost->panY = c.panY;
        mGhost->panYPositive = c.yPositive;
        const Point3F before = mGhost->getPosition();
        frame();
        Point3F right = mGhost->getTransform().getColumn3F(0);
        Point3F forward = mGhost->getTransform().getColumn3F(1);
        // The camera looks downward, so its axes can have a height part. It is dropped and the
        // length brought back to 1, because panning runs along the ground and the products below
        // would otherwise come out too small.
        right.z = 0.0f;
        forward.z = 0.0f;
        right = TacticalCamera::withLength(right, 1.0f);
        forward = TacticalCamera::withLength(forward, 1.0f);
        const Point3F pan = mGhost->getPanPerTick();
        EXPECT_NEAR(mDot(pan, right), c.alongRight, 1e-4f);
        EXPECT_NEAR(mDot(pan, forward), c.alongForward, 1e-4f);
        // A tracking camera may still move to keep up with its unit, so only its pan rate is
        // checked and not its position.
        if (!c.track)
        {
            const Point3F moved = mGhost->getPosition() - before;
            EXPECT_NEAR(mDot(moved, right), c.alongRight, 1e-3f) << "one tick of scrolling";
            EXPECT_NEAR(mDot(moved, forward), c.alongForward, 1e-3f);
        }
    }
    mGhost->panX = mGhost->panY = false;
}

// The map's rectangle holds the camera itself, whichever way it faces:
// panned toward an edge for long, the camera stops on the edge and its view
// looks its reach past it.
TEST_F(GameCameraMotion, PanningStopsTheCameraAtTheMapsEdgeWhereverItFaces)
{
    // edgeX and edgeY give the edge the camera should end on. A 0 means that the row does not
    // steer toward that side, and the exact check is skipped for it.
    struct Case
    {
        const char* name;
        float turnDegrees;
        float edgeX, edgeY;
    };
    // The 64 x 48 map: hx = 32 - 0.1, hy = 24 - 0.1.
    const Case cases[] = {
        {"facing north", 0.0f, 0.0f, 23.9f},
        {"facing south", 180.0f, 0.0f, -23.9f},
        {"facing east", 90.0f, 31.9f, 0.0f},
    };
    stepFloor(0, 0.0f);
    for (const Case& c : cases)
    {
        // The angle is set before place(), which keeps the current angles when it puts the camera
        // back in the middle.
        mGhost->setXYAngleRadians(c.turnDegrees * float(M_PI) / 180.0f);
        place(Point3F(0, 0, 6));
        frame();
        const Move forward = camtest::forwardMove(1.0f);
        // At up to 0.32 per frame, 2000 frames could cover 640 units, many times the map's size,
        // so the camera has surely reached the edge and been held there.
        for (int i = 0; i < 2000; ++i)
            frame(&forward);
        const Point3F camera = mGhost->getPosition();
        const Point3F at = mGhost->getLookAtPoint();
        if (c.edgeX != 0.0f)
        {
            EXPECT_NEAR(camera.x, c.edgeX, 1e-3f) << c.name;
            // The limit applies to the camera and not to the point it looks at, which may lie
            // outside the map.
            EXPECT_GT(std::fabs(at.x), 31.9f) << c.name;
        }
        if (c.edgeY != 0.0f)
        {
            EXPECT_NEAR(camera.y, c.edgeY, 1e-3f) << c.name;
            EXPECT_GT(std::fabs(at.y), 23.9f) << c.name;
        }
        // Checked on both axes in every row, so drifting out sideways would be noticed too.
        EXPECT_LE(std::fabs(camera.x), 31.9f + 1e-3f) << c.name;
        EXPECT_LE(std::fabs(camera.y), 23.9f + 1e-3f) << c.name;
    }
}
