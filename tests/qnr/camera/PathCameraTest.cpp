// The path camera: its knot window, the tick along the path with its node
// callbacks, the script interface and the ghost update over an in-process
// connection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/camera/pathCamera.h"
#include "support/exportedFunction.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"

namespace
{
using Knot = CameraSpline::Knot;

/// A camera the test can make into a client copy.
class TestPathCamera : public PathCamera
{
public:
    // Sets the network flag by hand so that unpackUpdate can be fed hand-made streams without a
    // real ghost. The tests call it before onNewDataBlock and addToSim, so the camera is already a
    // client copy when it registers.
    void makeGhost() { mNetFlags |= ClientGhost; }
};

// The caller hands the new knot straight to pushBack or pushFront and does not delete it; the
// camera owns it from then on. Linear knots keep the sums simple: with knots one metre apart, path
// position 1.5 lies at x = 1.5.
Knot* knotAt(float x, float speed = 1.0f)
{
    return new Knot(Point3F(x, 0, 0), QuaternionF(), speed, Knot::NORMAL, Knot::LINEAR);
}

class PathCameras : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shape file has to exist in the mounted folder before preload runs, because the
        // datablock loads it by the path stored in shapeName.
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*test::makeSampleShape());
        mFolder.write("pathcam.dts", std::string(bytes.begin(), bytes.end()));
        mData = new PathCameraData();
        mData->shapeName = StringTable::get().insert(mFolder.path("pathcam.dts").c_str());
        // Ghosts name their datablock by an id of the datablock range.
        ASSERT_TRUE(mData->addToSim(95));
        String error;
        ASSERT_TRUE(mData->preload(true, error)) << error.c_str();
        ASSERT_TRUE(mPair.connect());
        // The script callback appends the node number and a space, so passing nodes 1 and 2 leaves
        // "1 2 ". The text shows order and repeats as well as which nodes were raised.
        Con::evaluateText(
            "function PathCamera::onNode(%this, %node) { $pathCamNodes = $pathCamNodes @ %node @ \" \"; }");
        Con::setVariableText("$pathCamNodes", "");
    }
    void TearDown() override
    {
        // The connections go first, then the cameras, and the datablock last, because the cameras
        // refer to it until they are deleted.
        if (mPair.client.getPointer())
            mPair.client->deleteObject();
        if (mPair.server.getPointer())
            mPair.server->deleteObject();
        // The entries are SimObjectPtr, which turn null when their object is deleted elsewhere,
        // hence the check before each delete.
        for (SimObject* object : mOwned)
            if (object)
                object->deleteObject();
        mData->deleteObject();
        Con::evaluateText("$pathCamNodes = \"\";");
    }

    /// A server camera with knots at x = 0, 1, ... (none: the camera's own).
    TestPathCamera* camera(std::int32_t knots, float speed = 1.0f)
    {
        // Knots are pushed before addToSim, so they make up the whole path: three knots give
        // positions 0 to 2. With none pushed, the camera supplies a single knot of its own.
        auto* made = new TestPathCamera();
        for (std::int32_t i = 0; i < knots; ++i)
            made->pushBack(knotAt(static_cast<float>(i), speed));
        EXPECT_TRUE(made->setDataBlock(mData));
        EXPECT_TRUE(made->addToSim());
        mOwned.push_back(made);
        return made;
    }
    static void tick(PathCamera* cam, std::int32_t ticks)
    {
        // No move is passed, so the camera advances by its path state alone. A tick stands for 32
        // ms, so 200 ticks are 6.4 seconds, ample for the two-metre paths at 1 m/s used below.
        for (std::int32_t i = 0; i < ticks; ++i)
            cam->processTick(nullptr);
    }
    static std::string nodes() { return Con::getVariableText("$pathCamNodes"); }

    // Members are destroyed in reverse order, so the script engine and the kernel outlive the
    // folder, the connections and the object pointers declared after them.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"pathcam"};
    test::GamePair mPair;
    PathCameraData* mData = nullptr;
    std::vector<SimObjectPtr<SimObject>> mOwned;
};
} // namespace

TEST_F(PathCameras, ANewCameraHoldsItsOwnPlaceAndRaisesNothing)
{
    PathCamera* cam = camera(0);
    ASSERT_EQ(cam->getSpline().size(), 1);
    EXPECT_EQ(cam->getWindowCount(), 1);
    EXPECT_EQ(cam->getSpline().front()->mPosition, Point3F(0, 0, 700));
    EXPECT_EQ(cam->getState(), PathCamera::Forward);
    // The state is Forward, but a single knot leaves nowhere to go: the position stays 0 and no
    // node is raised, however many ticks run.
    tick(cam, 20);
    EXPECT_EQ(cam->getPathPosition(), 0.0f);
    EXPECT_EQ(cam->getTransform().getPosition(), Point3F(0, 0, 700));
    EXPECT_EQ(nodes(), "");
    EXPECT_TRUE(cam->getTypeMask() & CameraObjectType);
    EXPECT_TRUE(cam->isGhostable());
}

namespace
{
// The hook is a plain function pointer with no room for user data, so what it records has to live
// at namespace scope.
std::vector<std::int32_t> gHookedNodes;

void recordNode(PathCamera*, std::int32_t node)
{
    gHookedNodes.push_back(node);
}
} // namespace

TEST_F(PathCameras, ANativeHookReplacesTheScriptOnNode)
{
    using NodeSlot = void (*)(PathCamera*, std::int32_t);
    // The setter is looked up by its exported name, the way a native host would reach it, and a
    // null result ends the test before it is called.
    auto* setSlot = test::exportedFunction<void (*)(NodeSlot)>("set_cbPathCamera_onNode");
    ASSERT_NE(setSlot, nullptr);
    gHookedNodes.clear();
    setSlot(&recordNode);
    PathCamera* cam = camera(3);
    tick(cam, 200);
    // The slot outlives this camera, so it is emptied before the checks; otherwise later tests
    // would have their nodes go to recordNode and not to the script.
    setSlot(nullptr);
    EXPECT_EQ(gHookedNodes, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(nodes(), "");
}

// Node 0 is not reported, since the camera starts on it. Reaching the last knot raises its node
// once; the remaining ticks add nothing, and the state stays Forward although the camera stands
// still.
TEST_F(PathCameras, ForwardRaisesEachNodeOnceAndStaysAtTheEnd)
{
    PathCamera* cam = camera(3);
    tick(cam, 200);
    EXPECT_EQ(nodes(), "1 2 ");
    EXPECT_EQ(cam->getPathPosition(), 2.0f);
    EXPECT_EQ(cam->getState(), PathCamera::Forward);
    EXPECT_NEAR(cam->getTransform().getPosition().x, 2.0f, 1e-4f);
}

TEST_F(PathCameras, MovesBetweenPositions)
{
    struct Case
    {
        const char* what;
        std::int32_t front; // knots pushed at the front after the add
        float from;
        PathCamera::State state;
        float until; // ticks run while the position has not passed this
        const char* nodes;
    };
    // Both expectations fit comparing whole parts. From 2.1 to 1.95 the whole part drops from 2 to
    // 1, so node 1 is raised and not the knot at 2 that was crossed. From -0.5 to 0.5 both round
    // toward zero to 0, so nothing is raised.
    const Case cases[] = {
        {"backward across a knot", 0, 2.1f, PathCamera::Backward, 1.95f, "1 "},
        {"across zero from below", 1, -0.5f, PathCamera::Forward, 0.5f, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Con::setVariableText("$pathCamNodes", "");
        PathCamera* cam = camera(4);
        // A front knot gets the number below the current first one, so one push makes -1 the
        // lowest position. Without it -0.5 would lie outside the window, which the check after
        // setPosition would catch.
        for (std::int32_t i = 0; i < c.front; ++i)
            cam->pushFront(knotAt(-1.0f - static_cast<float>(i)));
        cam->setPosition(c.from);
        ASSERT_EQ(cam->getPathPosition(), c.from);
        cam->setState(c.state);
        // The count bounds the loop, so a camera that halts early fails the node check instead of
        // hanging. The position is tested before each tick, so no tick runs once the limit is
        // passed.
        for (std::int32_t i = 0; i < 400; ++i)
        {
            const float at = cam->getPathPosition();
            if (c.state == PathCamera::Forward ? at >= c.until : at <= c.until)
                break;
            cam->processTick(nullptr);
        }
        EXPECT_EQ(nodes(), c.nodes);
    }
}

TEST_F(PathCameras, TargetStopsExactlyThere)
{
    PathCamera* cam = camera(3);
    // The direction follows from comparing the target with the current position: 1.5 lies ahead of
    // 0, so the camera goes Forward. On arrival it lands on the exact value, drops the target and
    // changes to Stop.
    cam->setTarget(1.5f);
    EXPECT_EQ(cam->getState(), PathCamera::Forward);
    tick(cam, 200);
    EXPECT_EQ(cam->getPathPosition(), 1.5f);
    EXPECT_EQ(cam->getState(), PathCamera::Stop);
    EXPECT_FALSE(cam->hasTarget());
    EXPECT_EQ(nodes(), "1 ");

    // A target equal to the current position counts as reached at once, so it is neither kept nor
    // does it start a movement.
    cam->setTarget(1.5f);
    EXPECT_EQ(cam->getState(), PathCamera::Stop);
    EXPECT_FALSE(cam->hasTarget());
    cam->setTarget(0.5f);
    EXPECT_EQ(cam->getState(), PathCamera::Backward);
}

TEST_F(PathCameras, TheWindowSlidesAtOneHundredTwentyEightKnots)
{
    PathCamera* back = camera(128);
    back->setPosition(0.5f);
    // Clearing the bits first means that the mask checked below was set by pushBack alone.
    back->clearDirtyBits(0xFFFFFFFFu);
    // Knot 129 pushes out the oldest, so the window covers 1 to 128. Position 0.5 no longer exists
    // and is moved up to the new base, 1, which the ghost must also be told.
    back->pushBack(knotAt(128.0f));
    EXPECT_EQ(back->getWindowBase(), 1);
    EXPECT_EQ(back->getWindowCount(), 128);
    EXPECT_EQ(back->getPathPosition(), 1.0f);
    EXPECT_EQ(back->getDirtyMask() & PathCamera::PathPositionMask, PathCamera::PathPositionMask);
    EXPECT_EQ(back->getSpline().front()->mPosition.x, 1.0f);

    PathCamera* front = camera(128);
    front->setPosition(127.0f);
    // The mirror case: the new front knot is number -1 and the last one drops out, leaving -1 to
    // 126. Position 127 is therefore pulled back to 126.
    front->pushFront(knotAt(-1.0f));
    EXPECT_EQ(front->getWindowBase(), -1);
    EXPECT_EQ(front->getWindowCount(), 128);
    EXPECT_EQ(front->getPathPosition(), 126.0f);
    EXPECT_EQ(front->getSpline().back()->mPosition.x, 126.0f);

    PathCamera* pop = camera(2);
    pop->setPosition(1.0f);
    pop->clearDirtyBits(0xFFFFFFFFu);
    // Unlike the sliding above, popFront keeps the base at 0 and numbers the remaining knot 0, so
    // the position goes from 1 to 0. A second call changes nothing, because the last knot cannot
    // be removed.
    pop->popFront();
    EXPECT_EQ(pop->getWindowCount(), 1);
    EXPECT_EQ(pop->getSpline().size(), 1);
    EXPECT_EQ(pop->getPathPosition(), 0.0f);
    EXPECT_EQ(pop->getWindowBase(), 0);
    EXPECT_TRUE(pop->getDirtyMask() & PathCamera::PathWindowMask);
    pop->popFront();
    EXPECT_EQ(pop->getSpline().size(), 1);
}

TEST_F(PathCameras, ScriptMethodsReadTheirTexts)
{
    PathCamera* cam = camera(0);
    const std::string id = cam->getIdString();
    // This removes nothing, as the camera's own knot is its last. It stays at index 0, so the
    // three knots pushed next are found at 1 to 3.
    Con::evaluateText((id + ".popFront();").c_str());
    Con::evaluateText(
        (id + ".pushBack(\"1 2 3 0 0 1 3.1415927\", 2, \"position only\", \"linear\");").c_str());
    Con::evaluateText((id + ".pushBack(\"4 5 6 0 0 1 0\", 3, \"KINK\", \"whatever\");").c_str());
    Con::evaluateText((id + ".pushBack(\"7 8 9\");").c_str());
    ASSERT_EQ(cam->getSpline().size(), 4);
    // The text holds position, rotation axis and angle in radians. A turn of pi about z gives the
    // quaternion z = sin(pi/2) = 1 and w = cos(pi/2) = 0.
    const Knot* a = cam->getSpline().knotAt(1);
    EXPECT_EQ(a->mPosition, Point3F(1, 2, 3));
    EXPECT_EQ(a->mSpeed, 2.0f);
    EXPECT_EQ(a->mKnotType, Knot::POSITION_ONLY);
    EXPECT_EQ(a->mPathType, Knot::LINEAR);
    EXPECT_NEAR(a->mRotation.z, 1.0f, 1e-5f);
    EXPECT_NEAR(a->mRotation.w, 0.0f, 1e-5f);
    // Words match regardless of case. An unknown path word gives SPLINE, whereas leaving the
    // argument out gives LINEAR, as the third knot shows.
    const Knot* b = cam->getSpline().knotAt(2);
    EXPECT_EQ(b->mKnotType, Knot::KINK);
    EXPECT_EQ(b->mPathType, Knot::SPLINE);
    EXPECT_EQ(cam->getSpline().knotAt(3)->mSpeed, 1.0f);
    EXPECT_EQ(cam->getSpline().knotAt(3)->mPathType, Knot::LINEAR);

    struct Case
    {
        const char* word;
        PathCamera::State state;
    };
    // A word that is neither direction stops the camera, and so does an empty one. Leaving the
    // argument out altogether means Forward, which is checked after the loop.
    for (const Case& c : {Case{"BACKWARD", PathCamera::Backward}, Case{"Forward", PathCamera::Forward},
                          Case{"sideways", PathCamera::Stop}, Case{"", PathCamera::Stop}})
    {
        Con::evaluateText((id + ".setState(\"" + c.word + "\");").c_str());
        EXPECT_EQ(cam->getState(), c.state) << c.word;
    }
    Con::evaluateText((id + ".setState();").c_str());
    EXPECT_EQ(cam->getState(), PathCamera::Forward);
    // Four knots from base 0 end at position 3, so 99 is cut to 3. The camera now stands on the
    // knot at x = 7, and reset keeps that place as its single knot, numbered 0.
    Con::evaluateText((id + ".setPosition(99);").c_str());
    EXPECT_EQ(cam->getPathPosition(), 3.0f);
    Con::evaluateText((id + ".reset(0);").c_str());
    ASSERT_EQ(cam->getSpline().size(), 1);
    EXPECT_NEAR(cam->getSpline().front()->mPosition.x, 7.0f, 1e-4f);
    EXPECT_EQ(cam->getSpline().front()->mPathType, Knot::SPLINE);
    EXPECT_EQ(cam->getPathPosition(), 0.0f);

    // Texts that read as no number put the camera at the window's start.
    Con::evaluateText((id + ".pushBack(\"9 0 0\");").c_str());
    for (const char* text : {"nan", "-inf"})
    {
        // Starting from 1 each time proves that the 0 comes from the text just read and is not
        // left over from the round before.
        cam->setPosition(1.0f);
        Con::evaluateText((id + ".setPosition(\"" + text + "\");").c_str());
        EXPECT_EQ(cam->getPathPosition(), 0.0f) << text;
    }
}

TEST_F(PathCameras, TheGhostFollowsWindowAndPosition)
{
    PathCamera* cam = camera(3);
    // A stopped camera does not move while the connection steps, so the positions compared below
    // change only through setPosition.
    cam->setState(PathCamera::Stop);
    mPair.server->activateGhosting();
    auto* ghost = mPair.ghostOf<PathCamera>(cam);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getSpline().size(), 3);
    EXPECT_EQ(ghost->getState(), PathCamera::Stop);

    // Both ends grow before the next packet, so the ghost has to receive the knots and the new
    // base together: five knots numbered from -1 to 3.
    cam->pushBack(knotAt(10.0f, 4.0f));
    cam->pushFront(knotAt(-10.0f));
    mPair.step(4);
    ASSERT_EQ(ghost->getSpline().size(), 5);
    EXPECT_EQ(ghost->getWindowBase(), -1);
    EXPECT_EQ(ghost->getSpline().front()->mPosition.x, -10.0f);
    EXPECT_EQ(ghost->getSpline().back()->mSpeed, 4.0f);

    cam->setPosition(2.5f);
    mPair.step(2);
    EXPECT_EQ(ghost->getPathPosition(), 2.5f);
    ghost->interpolateTick(0.0f);
    // Path position 2.5 is halfway from the knot at x = 2 to the one at 10.
    EXPECT_NEAR(ghost->getRenderTransform().getPosition().x, 6.0f, 1e-3f);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}

TEST_F(PathCameras, AWindowOfABadSizeIsAPacketError)
{
    PathCamera* cam = camera(3);
    auto* client = new TestPathCamera();
    // The flag comes before the datablock and registration, so this object takes the client's path
    // through both. It is fed streams directly and is not tied to the server camera by a ghost id.
    client->makeGhost();
    ASSERT_TRUE(client->onNewDataBlock(mData, false));
    ASSERT_TRUE(client->addToSim());
    mOwned.push_back(client);
    const std::int32_t before = client->getSpline().size();
    // The counts sit just outside the allowed 1 to 128 on both sides, plus a negative one and the
    // largest 32-bit value, which must be refused before it is used as a loop or allocation size.
    for (const std::int32_t count : {0, -1, 129, 0x7FFFFFFF})
    {
        SCOPED_TRACE(count);
        std::vector<std::uint8_t> bytes(4096, 0);
        BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        (void)cam->ShapeBase::packUpdate(mPair.server, 0, &out);
        // These writes must follow the order in which unpackUpdate reads: three clear flags skip
        // what precedes the window, the set flag announces it, and the count is the second number
        // after that.
        out.writeFlag(false);
        out.writeFlag(false);
        out.writeFlag(false);
        out.writeFlag(true);
        out.write(std::int32_t(0));
        out.write(count);
        // The bit position is rounded up to whole bytes, 13 bits giving 2 bytes, so the stream
        // ends right after the count and holds no knots.
        BitStream in(bytes.data(), (out.getBitPosition() + 7) >> 3);
        client->unpackUpdate(mPair.client, &in);
        EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet (path camera window).");
        // The refusal has to come before the old knots are dropped, so the client keeps its
        // previous path.
        EXPECT_EQ(client->getSpline().size(), before);
        NetConnection::setLastErrorText("%s", "");
    }
}

TEST_F(PathCameras, RandomUpdatesNeverBreakTheWindow)
{
    PathCamera* cam = camera(3);
    auto* client = new TestPathCamera();
    client->makeGhost();
    ASSERT_TRUE(client->onNewDataBlock(mData, false));
    ASSERT_TRUE(client->addToSim());
    mOwned.push_back(client);
    // A fixed seed repeats the same noise on every run, so a failure can be reproduced. The
    // generator wraps at 32 bits and hands out its top byte, since the low bits of such a
    // generator repeat after few steps.
    std::uint32_t seed = 127;
    auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(seed >> 24);
    };
    for (int round = 0; round < 200; ++round)
    {
        // The parent's sections as the server wrote them, then noise.
        std::vector<std::uint8_t> bytes(512, 0);
        BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        (void)cam->ShapeBase::packUpdate(mPair.server, 0, &out);
        const std::int32_t start = (out.getBitPosition() + 7) >> 3;
        for (std::size_t i = static_cast<std::size_t>(start); i < bytes.size(); ++i)
            bytes[i] = next();
        // The stream holds 1 to 200 bytes of noise as the rounds go on, so reading also runs out
        // in the middle of a section.
        BitStream in(bytes.data(), start + 1 + round % 300);
        client->unpackUpdate(mPair.client, &in);
        // Errors are allowed here, a broken window is not. The same client takes every round, so
        // damage from one update would carry into the next.
        ASSERT_GE(client->getWindowCount(), 1);
        ASSERT_LE(client->getWindowCount(), PathCamera::kMaxWindowKnots);
        ASSERT_EQ(client->getSpline().size(), client->getWindowCount());
        ASSERT_LE(client->getState(), PathCamera::Stop);
        NetConnection::setLastErrorText("%s", "");
    }
}

TEST_F(PathCameras, SpeedHoldsBetweenTheEasedEnds)
{
    // A curved path of spline knots at 4 m/s: from the first knot to the last half interval every
    // tick covers 4 m/s x 32 ms of what is drawn, to within the table's sampling; the ends ease
    // in and out, so the camera starts and stops slowly. The first interval is measured by its
    // two knots alone, so there the camera goes as the curve's parameter does.
    auto* cam = new TestPathCamera();
    const Point3F points[] = {Point3F(0, 0, 0), Point3F(10, 0, 0), Point3F(20, 5, 0), Point3F(30, 5, 2),
                              Point3F(40, 0, 0)};
    for (const Point3F& p : points)
        cam->pushBack(new Knot(p, QuaternionF(), 4.0f, Knot::NORMAL, Knot::SPLINE));
    ASSERT_TRUE(cam->setDataBlock(mData));
    ASSERT_TRUE(cam->addToSim());
    mOwned.push_back(cam);
    cam->setState(PathCamera::Forward);
    // The first tick starts from where the camera stood before it had a path.
    tick(cam, 1);
    Point3F last = cam->getPosition();
    float firstSpeed = -1.0f;
    float lastSpeed = -1.0f;
    std::int32_t ticks = 1;
    // The state stays Forward at the end of the path, so the normal way out is the break at
    // position 4; the tick limit only stops a camera that gets stuck.
    while (cam->getState() == PathCamera::Forward && ticks < 2000)
    {
        tick(cam, 1);
        ++ticks;
        const Point3F now = cam->getPosition();
        // Speed is measured from the distance between two ticks, not read from the camera: 0.128 m
        // in 0.032 s is 4 m/s.
        const float speed = std::sqrt((now - last).lenSquared()) / 0.032f;
        last = now;
        const float at = cam->getPathPosition();
        if (at >= 4.0f)
            break; // the final tick stops short at the end
        if (firstSpeed < 0.0f)
            firstSpeed = speed;
        lastSpeed = speed;
        if (at > 1.0f && at < 3.4f)
        {
            EXPECT_NEAR(speed, 4.0f, 0.3f) << "tick " << ticks << " at " << at;
        }
        // The ease's slope reaches pi/2 where it meets the plain middle: never faster than that,
        // beyond the first interval's measure.
        EXPECT_LT(speed, 4.0f * 1.5708f * (at < 1.0f ? 1.2f : 1.0f) + 0.3f) << "tick " << ticks << " at " << at;
    }
    EXPECT_LT(firstSpeed, 1.0f) << "it eases in";
    EXPECT_LT(lastSpeed, 1.0f) << "it eases out";
    // The path is over 40 m long, so at about 4 m/s it takes some 300 ticks; far fewer would mean
    // that the camera jumped.
    EXPECT_GT(ticks, 100);
}
