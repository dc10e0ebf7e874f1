// The free camera: its orientation and modes, its ticks with moves, its two
// wire forms between the ends of an in-process connection, and its script
// interface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "collision/rayHitInfo.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/camera/camera.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/moveManager.h"
#include "scene/sceneContainer.h"
#include "scene/simPath.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
constexpr float kPi = 3.14159265358979323846f;

/// A camera whose client flag the test sets.
class TestCamera : public Camera
{
public:
    // Has to run before the camera is added to the sim, as camera() does, so that it is a client
    // object from registration on.
    void makeGhost() { mNetFlags |= ClientGhost; }
    // Clears the whole mask, so a later getDirtyMask() shows just what the test itself marked.
    void clearDirty() { clearDirtyBits(0xFFFFFFFFu); }
};

/// A plain game object to orbit and track; as a wall its face is the
/// plane y = wallFace, facing +y.
class CamTarget : public GameBase
{
public:
    // Counts only a ray that passes from the +y side to the -y side; one that starts on the plane
    // or comes from behind misses. x and z are not looked at, so the face has no edges here.
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override
    {
        // Both ends come in object space.
        const Point3F& a = start;
        const Point3F& b = end;
        if (!(a.y > wallFace && b.y < wallFace))
            return false;
        // The hit as a fraction of the ray: from y = 3.5 to y = -6.5 with the face at 0.5 it is 3
        // / 10 = 0.3. The test above keeps the divisor positive.
        info->t = (a.y - wallFace) / (a.y - b.y);
        info->normal = Point3F(0.0f, 1.0f, 0.0f);
        info->object = this;
        return true;
    }
    // In object space. It has to agree with the +y side of the object box where a test uses both.
    float wallFace = 0.5f;
    // Starts from the identity, so any earlier rotation of the target is dropped.
    void place(const Point3F& at)
    {
        MatrixF m(true);
        m.setPosition(at);
        setTransform(m);
    }
};

// Sends the value through a BitStream rather than reading its memory, so the text follows the
// stream's own bit order and can be compared with bitsOf().
std::string camFloatBits(float value)
{
    std::vector<std::uint8_t> bytes(8, 0);
    BitStream s(bytes.data(), 8);
    s.write(value);
    std::string text;
    for (std::int32_t i = 0; i < 32; ++i)
        text += ((bytes[static_cast<std::size_t>(i >> 3)] >> (i & 7)) & 1) ? '1' : '0';
    return text;
}

// Covers the bits from `from` up to but not including `to`, lowest bit of each byte first: bit 10
// is bit 2 of byte 1.
std::string bitsOf(const std::vector<std::uint8_t>& bytes, std::int32_t from, std::int32_t to)
{
    std::string text;
    for (std::int32_t i = from; i < to; ++i)
        text += ((bytes[static_cast<std::size_t>(i >> 3)] >> (i & 7)) & 1) ? '1' : '0';
    return text;
}

void camNear(const Point3F& a, const Point3F& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Each test gets a fresh script engine, sim and connection pair, plus one shared data block for
// its cameras. Objects a test registers go into mOwned and are deleted in TearDown, so a failed
// assertion leaves none of those behind.
class Cameras : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mData = new CameraData();
        // The auto-fit distances expected further down are worked out for this field of view.
        mData->cameraDefaultFov = 90.0f;
        // The script tests refer to the data block by this name.
        ASSERT_TRUE(mData->addToSim("Observer"));
        // The speed is static and outlives the fixture, so it is saved here and put back in
        // TearDown.
        mSpeed = Camera::smMovementSpeed;
    }
    void TearDown() override
    {
        // The pointers clear themselves when their object dies, so a test may delete an owned
        // object early. The cameras go before the data block they use.
        for (SimObjectPtr<SimObject>& object : mOwned)
            if (object)
                object->deleteObject();
        mData->deleteObject();
        Camera::smMovementSpeed = mSpeed;
        // Repeated here because a failed ASSERT would skip the reset inside the test, and the flag
        // is global.
        gEditingMission = false;
    }

    // Gives the camera its data block before registration, since addToSim refuses a camera without
    // a suitable one. The dirty bits from setup are cleared last.
    TestCamera* camera(bool ghost = false)
    {
        auto* c = new TestCamera();
        if (ghost)
            c->makeGhost();
        EXPECT_TRUE(c->onNewDataBlock(mData, false));
        EXPECT_TRUE(c->addToSim());
        mOwned.push_back(c);
        c->clearDirty();
        return c;
    }
    CamTarget* target(const Point3F& at)
    {
        auto* t = new CamTarget();
        EXPECT_TRUE(t->addToSim());
        t->place(at);
        mOwned.push_back(t);
        return t;
    }

    /// The camera's own section of an update with this mask, as bit text.
    std::string section(Camera* c, std::uint32_t mask, NetConnection* to)
    {
        // Packs the parent's part alone first, only to learn how many bits it takes, then packs
        // the whole update and cuts that many off the front. This relies on the parent writing
        // first and writing the same length both times.
        std::vector<std::uint8_t> before(4096, 0);
        BitStream parent(before.data(), static_cast<std::int32_t>(before.size()));
        (void)c->ShapeBase::packUpdate(to, mask, &parent);
        // The full update stays in mBytes, with its length in bits in mEnd, so that readUpdate()
        // can feed it to a client camera.
        mBytes.assign(4096, 0);
        BitStream full(mBytes.data(), static_cast<std::int32_t>(mBytes.size()));
        (void)c->packUpdate(to, mask, &full);
        mEnd = full.getBitPosition();
        return bitsOf(mBytes, parent.getBitPosition(), full.getBitPosition());
    }
    // Reads back the update that the latest section() call packed, parent part included. The bit
    // count is rounded up to bytes: 13 bits need 2.
    void readUpdate(Camera* client)
    {
        BitStream in(mBytes.data(), (mEnd + 7) >> 3);
        client->unpackUpdate(mPair.client, &in);
    }
    // Carries the controlling client's form across in one go. It overwrites mBytes but leaves mEnd
    // alone, so readUpdate() needs a new section() call after this.
    void sendPacket(Camera* from, Camera* to)
    {
        mBytes.assign(4096, 0);
        BitStream out(mBytes.data(), static_cast<std::int32_t>(mBytes.size()));
        from->writePacketData(mPair.server, &out);
        BitStream in(mBytes.data(), (out.getBitPosition() + 7) >> 3);
        to->readPacketData(mPair.client, &in);
    }

    // Members are destroyed in reverse order: the connection pair goes before the sim, and the
    // script engine goes last.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::GamePair mPair;
    CameraData* mData = nullptr;
    // Weak pointers, so an entry reads as null once its object is gone.
    std::vector<SimObjectPtr<SimObject>> mOwned;
    float mSpeed = 1.0f;
    std::vector<std::uint8_t> mBytes;
    std::int32_t mEnd = 0;
};
} // namespace

TEST_F(Cameras, ANewCameraStandsAboveTheOriginLookingAlongY)
{
    // Has neither a data block nor a place in the sim, so the position, the transform and the tick
    // delta all come from the constructor.
    TestCamera fresh;
    camNear(fresh.getCameraPosition(), Point3F(0.0f, 0.0f, 100.0f));
    camNear(fresh.getTransform().getColumn3F(1), Point3F(0.0f, 1.0f, 0.0f));
    camNear(fresh.getTickDelta().position, fresh.getCameraPosition());

    // A script's camera without a position stands there too.
    const std::string made =
        Con::evaluateText("%c = new Camera() { dataBlock = Observer; }; %p = %c.getPosition(); "
                          "%c.delete(); return %p;")
            .getText();
    EXPECT_EQ(made, "0 0 100");
}

TEST_F(Cameras, OrientationAndModes)
{
    test::LogCapture log;
    TestCamera* c = camera();

    // Roll is dropped; pitch and yaw of the forward axis stay.
    MatrixF rolled(Point3F(0.4f, 0.7f, 1.1f));
    rolled.setPosition(Point3F(1.0f, 2.0f, 3.0f));
    const Point3F f = rolled.getColumn3F(1);
    c->setTransform(rolled);
    EXPECT_EQ(c->getRotation().y, 0.0f);
    // Pitch is positive when looking down, hence the minus sign; yaw is measured from +Y towards
    // +X, hence atan2(x, y) and not atan2(y, x).
    EXPECT_NEAR(c->getRotation().x, -std::atan2(f.z, std::sqrt(f.x * f.x + f.y * f.y)), 1e-5f);
    EXPECT_NEAR(c->getRotation().z, std::atan2(f.x, f.y), 1e-5f);
    camNear(c->getTransform().getColumn3F(1), f);
    camNear(c->getCameraPosition(), Point3F(1.0f, 2.0f, 3.0f));

    // Looking along -Z is pitch pi/2.
    MatrixF down(true);
    down.setColumn(0, Point3F(1.0f, 0.0f, 0.0f));
    down.setColumn(1, Point3F(0.0f, 0.0f, -1.0f));
    down.setColumn(2, Point3F(0.0f, 1.0f, 0.0f));
    c->setTransform(down);
    // The forward axis has no horizontal part here, so the pitch comes from atan2(1, 0).
    EXPECT_NEAR(c->getRotation().x, kPi / 2.0f, 1e-5f);

    // Unlike setTransform, setRotation keeps the roll: the middle 1 comes back.
    EXPECT_EQ(
        std::string(Con::evaluateText((std::string(c->getIdString()) + ".setRotation(\"0.3 1 2\"); return " +
                                       c->getIdString() + ".getRotation();")
                                          .c_str())
                        .getText()),
        "0.3 1 2");
    // Roll turns about the forward axis, so the direction depends on pitch 0.3 and yaw 2 alone.
    camNear(c->getTransform().getColumn3F(1),
            Point3F(std::sin(2.0f) * std::cos(0.3f), std::cos(2.0f) * std::cos(0.3f), -std::sin(0.3f)));

    struct ModeCase
    {
        const char* text;
        CameraMotionMode before;
        CameraMotionMode after;
        const char* warning;
        bool dropsFocus;
    };
    // Names match in any case. OrbitPoint is accepted only when the camera is already in that
    // mode; refused, it leaves both mode and focus as they were. An unknown name also keeps the
    // mode but still drops the focus.
    const ModeCase cases[] = {
        {"orbitpoint", OrbitPointMode, OrbitPointMode, nullptr, true},
        {"OrbitPoint", FlyMode, FlyMode,
         "Couldn't change Camera mode to OrbitPoint: required information missing.  Use "
         "camera.setOrbitPoint().",
         false},
        {"overhead", FlyMode, OverheadMode, nullptr, true},
        {"Bogus", FlyMode, FlyMode, "Unsupported camera mode: Bogus", true},
    };
    CamTarget* focus = target(Point3F(5.0f, 5.0f, 5.0f));
    for (const ModeCase& row : cases)
    {
        log.clear();
        if (row.before == OrbitPointMode)
            c->setOrbitMode(nullptr, Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f), Point3F(0, 0, 0),
                            1, 2, 1, false, false);
        else
            c->setFlyMode();
        // Set after the starting mode, so that the focus check below measures setModeByName()
        // alone.
        c->setFocusObject(focus);
        c->setModeByName(row.text);
        EXPECT_EQ(c->getMode(), row.after) << row.text;
        if (row.warning)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, row.warning)) << row.text;
        }
        EXPECT_EQ(c->getFocusObject() == nullptr, row.dropsFocus) << row.text;
    }
    c->setFocusObject(nullptr);

    // Fly after Newton fly keeps Newton.
    c->setNewtonFlyMode();
    c->setFlyMode();
    EXPECT_TRUE(c->isNewtonMode());
}

TEST_F(Cameras, FocusEditOrbitAndFieldOfView)
{
    // Only a CameraData will do; the editor makes a camera ghostable.
    {
        auto* shapeData = new ShapeBaseData();
        ASSERT_TRUE(shapeData->addToSim());
        auto* refused = new Camera();
        EXPECT_FALSE(refused->onNewDataBlock(shapeData, false));
        EXPECT_FALSE(refused->addToSim());
        // The refused camera was never registered, so it is deleted directly; the registered data
        // block goes through deleteObject().
        delete refused;
        shapeData->deleteObject();
    }
    TestCamera* c = camera();
    EXPECT_EQ(c->getEditOrbitDistance(), 2.0f);
    EXPECT_FALSE(c->isGhostable());
    c->onEditorEnable();
    EXPECT_TRUE(c->isGhostable());
    c->onEditorDisable();
    EXPECT_FALSE(c->isGhostable());

    // Deleting the orbited object leaves an orbit around its last point.
    auto* orbited = new CamTarget();
    ASSERT_TRUE(orbited->addToSim());
    orbited->place(Point3F(4.0f, 5.0f, 6.0f));
    c->setOrbitMode(orbited, Point3F(0, 0, 0), Point3F(0, 0, 0), Point3F(0, 0, 0), 1, 5, 2, false, false);
    EXPECT_EQ(c->getMode(), OrbitObjectMode);
    // Read while the object still exists, to compare with what the camera keeps after the
    // deletion.
    const Point3F last = c->getOrbitPoint();
    orbited->deleteObject();
    EXPECT_EQ(c->getMode(), OrbitPointMode);
    EXPECT_EQ(c->getFocusObject(), nullptr);
    camNear(c->getOrbitPoint(), last);

    // Auto fit: 90 degrees and radius 10 give 20; a huge radius 16000;
    // nothing without a valid point.
    struct FitCase
    {
        bool valid;
        float radius;
        float distance;
    };
    for (const FitCase& row :
         {FitCase{true, 10.0f, 20.0f}, FitCase{true, 1e9f, 16000.0f}, FitCase{false, 10.0f, 3.0f}})
    {
        // Mode and position are reset for each row, because the fit of the row before moved the
        // camera up to 16000 units away.
        c->setFlyMode();
        c->setPositionAndRotation(Point3F(0, 0, 0), Point3F(0, 0, 0));
        c->setValidEditOrbitPoint(true);
        // The point lies 3 units ahead of the camera. That is the distance the last row still
        // finds, since its fit is refused once the point is marked invalid.
        c->setEditOrbitPoint(Point3F(0.0f, 3.0f, 0.0f));
        c->setValidEditOrbitPoint(row.valid);
        c->autoFitRadius(row.radius);
        EXPECT_NEAR(c->getEditOrbitDistance(), row.distance, 1e-2f) << row.radius;
        if (row.valid)
        {
            // Placed through the object transform: the world box follows.
            const Point3F expected = Point3F(0.0f, 3.0f, 0.0f) - Point3F(0.0f, row.distance, 0.0f);
            // The camera backs off along its view direction: for a distance of 20 it ends at y = 3
            // - 20 = -17.
            camNear(c->getCameraPosition(), expected, 1e-1f);
            const Box3F& box = c->getWorldBox();
            camNear((box.minExtents + box.maxExtents) * 0.5f, expected, 1e-1f);
        }
    }

    // On the edit-orbit point itself the camera looks up.
    c->setPositionAndRotation(Point3F(1, 1, 1), Point3F(0, 0, 0));
    c->setEditOrbitPoint(Point3F(1, 1, 1));
    c->setValidEditOrbitPoint(true);
    c->setEditOrbitMode();
    EXPECT_NEAR(c->getRotation().x, -kPi / 2.0f, 1e-5f);
    EXPECT_EQ(c->getRotation().z, 0.0f);
    c->lookAt(Point3F(1, 1, 1));
    EXPECT_EQ(c->getRotation().x, 0.0f);

    // Same offset and lock mark nothing; another offset marks the orbit bit.
    c->clearDirty();
    // The call moves the camera from edit orbit to orbiting a point, yet the mask stays empty: a
    // change of mode by itself is not what marks the orbit bit.
    c->setOrbitMode(nullptr, Point3F(0, 0, 0), Point3F(0, 0, 0), Point3F(0, 0, 0), 1, 5, 2, false, false);
    EXPECT_EQ(c->getDirtyMask(), 0u);
    c->setOrbitMode(nullptr, Point3F(0, 0, 0), Point3F(0, 0, 0), Point3F(0, 0, 1), 1, 5, 2, false, false);
    EXPECT_EQ(c->getDirtyMask(), static_cast<std::uint32_t>(Camera::CameraOrbitMask));

    // Field of view limits.
    EXPECT_TRUE(c->isCameraFovInRange(mData->cameraMinFov));
    EXPECT_TRUE(c->isCameraFovInRange(mData->cameraMaxFov));
    // A value outside the limits is clamped to the nearer one rather than ignored, and the limits
    // themselves count as in range.
    c->setCameraFov(500.0f);
    EXPECT_EQ(c->getCameraFov(), mData->cameraMaxFov);
    c->setCameraFov(0.5f);
    EXPECT_EQ(c->getCameraFov(), mData->cameraMinFov);
}

TEST_F(Cameras, TheEyeViewIsTheObservedObjectsElseTheIdentity)
{
    /// A camera with an eye view of its own, reporting what it was asked.
    class EyeCamera : public TestCamera
    {
    public:
        void getEyeViewTransform(void* displayDevice, std::uint32_t eye, MatrixF* out) override
        {
            askedDevice = displayDevice;
            askedEye = eye;
            out->identity();
            // A position that neither the identity nor the reset value has, so the result shows
            // who answered.
            out->setPosition(Point3F(1.0f, 2.0f, 3.0f));
        }
        void* askedDevice = nullptr;
        std::uint32_t askedEye = 0;
    };
    auto* seenData = new CameraData();
    // The flag belongs to the data block of the object looked through, not to that of the camera
    // that watches it.
    seenData->observeThroughObject = true;
    ASSERT_TRUE(seenData->addToSim());
    auto* seen = new EyeCamera();
    ASSERT_TRUE(seen->onNewDataBlock(seenData, false));
    ASSERT_TRUE(seen->addToSim());
    mOwned.push_back(seen);

    MatrixF view(true);
    // Spoils the matrix before each call; otherwise a call that wrote nothing would pass as the
    // identity.
    auto reset = [&] { view.setPosition(Point3F(9.0f, 9.0f, 9.0f)); };
    // A plain game object, and a camera that observes nothing: the identity.
    CamTarget* plain = target(Point3F(4.0f, 5.0f, 6.0f));
    reset();
    plain->getEyeViewTransform(nullptr, 1, &view);
    EXPECT_TRUE(view.isIdentity());
    TestCamera* c = camera();
    reset();
    c->getEyeViewTransform(nullptr, 1, &view);
    EXPECT_TRUE(view.isIdentity());
    // A focus not observed through gives the identity too.
    c->setFocusObject(plain);
    reset();
    c->getEyeViewTransform(nullptr, 1, &view);
    EXPECT_TRUE(view.isIdentity());
    // Observing through an object: its eye view, the arguments passed on.
    int device = 0;
    c->setFocusObject(seen);
    reset();
    c->getEyeViewTransform(&device, 1, &view);
    EXPECT_EQ(view.getPosition(), Point3F(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(seen->askedDevice, &device);
    EXPECT_EQ(seen->askedEye, 1u);
    // The focus is released first, then the observed camera goes, then its data block. mOwned
    // still lists the camera, but the entry is null by the time of TearDown.
    c->setFocusObject(nullptr);
    seen->deleteObject();
    seenData->deleteObject();
}

TEST_F(Cameras, TicksWithMoves)
{
    Camera::smMovementSpeed = 3.0f;
    const float k = 3.0f;
    // One tick is 32 ms. At speed 3 a full move input therefore covers 0.032 * 3 = 0.096 units.
    const float dt = 0.032f;

    // Pitch stops at the limit; a pitch of pi survives.
    TestCamera* c = camera();
    Move move;
    // The limit sits just under pi / 2. Input of 2.0 stops at 1.5706, and -4.0 from there would
    // reach -2.43 but stops at -1.5706.
    move.pitch = 2.0f;
    c->processTick(&move);
    EXPECT_NEAR(c->getRotation().x, 1.5706f, 1e-6f);
    move.pitch = -4.0f;
    c->processTick(&move);
    EXPECT_NEAR(c->getRotation().x, -1.5706f, 1e-6f);
    // A pitch of pi set directly lies beyond that limit, but a tick without pitch input does not
    // pull it back.
    c->setRotation(Point3F(kPi, 0.0f, 0.0f));
    move.pitch = 0.0f;
    c->processTick(&move);
    EXPECT_NEAR(c->getRotation().x, kPi, 1e-6f);

    // Orbit: locked ignores input; unlocked stays max - min behind (1 when not above).
    struct OrbitCase
    {
        bool locked;
        float minDistance;
        float maxDistance;
        float behind;
    };
    for (const OrbitCase& row :
         {OrbitCase{true, 1, 10, 9}, OrbitCase{false, 1, 10, 9}, OrbitCase{false, 5, 5, 1}})
    {
        c->setOrbitMode(nullptr, Point3F(10, 20, 5), Point3F(0, 0, 0), Point3F(0, 0, 0), row.minDistance,
                        row.maxDistance, 5, false, row.locked);
        Move turn;
        turn.yaw = 0.5f;
        c->processTick(&turn);
        const float yaw = row.locked ? 0.0f : 0.5f;
        EXPECT_NEAR(c->getRotation().z, yaw, 1e-6f);
        // For the unlocked row at yaw 0.5 and 9 units behind, this is about (5.69, 12.10, 5). The
        // locked row ignores the turn and stays straight behind on y.
        camNear(c->getCameraPosition(),
                Point3F(10, 20, 5) - Point3F(std::sin(yaw), std::cos(yaw), 0.0f) * row.behind);
    }

    // Fly steps: trigger 2 turns yaw into sideways motion, trigger 0 doubles.
    struct FlyCase
    {
        float x, y, yaw;
        bool trigger0, trigger2;
        Point3F moved;
        float turned;
    };
    // With trigger 2 a yaw of 0.25 becomes 2 * 0.25 * 0.096 = 0.048 units along x, and the camera
    // does not turn. Trigger 0 raises a forward step from 0.096 to 0.192.
    const FlyCase flies[] = {
        {0, 0, 0.25f, false, true, Point3F(2 * 0.25f * dt * k, 0, 0), 0.0f},
        {0, 1, 0, false, false, Point3F(0, dt * k, 0), 0.0f},
        {0, 1, 0, true, false, Point3F(0, 2 * dt * k, 0), 0.0f},
        {1, 0, 0, false, false, Point3F(dt * k, 0, 0), 0.0f},
    };
    for (const FlyCase& row : flies)
    {
        c->setFlyMode();
        c->setPositionAndRotation(Point3F(0, 0, 0), Point3F(0, 0, 0));
        Move m;
        m.x = row.x;
        m.y = row.y;
        m.yaw = row.yaw;
        m.trigger[0] = row.trigger0;
        m.trigger[2] = row.trigger2;
        c->processTick(&m);
        camNear(c->getCameraPosition(), row.moved);
        EXPECT_NEAR(c->getRotation().z, row.turned, 1e-6f);
    }

    // Newton velocity decays by 1 - drag * dt.
    c->setPositionAndRotation(Point3F(0, 0, 0), Point3F(0, 0, 0));
    c->setNewtonFlyMode();
    c->setVelocity(Point3F(0, 10, 0));
    Move idle;
    c->processTick(&idle);
    // The drag is 2, so 10 * (1 - 2 * 0.032) = 9.36.
    EXPECT_NEAR(c->getVelocity().y, 9.36f, 1e-4f);
    // A mass of 0 stops the camera where it is rather than sending it nowhere.
    const Point3F before = c->getCameraPosition();
    // Acceleration is force over mass, so 0 would divide by zero. The move below pushes and turns
    // at once, with damped rotation on, to cover the linear and the angular side.
    c->setMass(0.0f);
    c->setRotationDamped(true);
    Move push;
    push.y = 1.0f;
    push.yaw = 1.0f;
    c->processTick(&push);
    camNear(c->getCameraPosition(), before);
    camNear(c->getVelocity(), Point3F(0, 0, 0));
    camNear(c->getAngularVelocity(), Point3F(0, 0, 0));
    // The later parts reuse this camera, so the mass and both Newton settings are put back.
    c->setMass(10.0f);
    c->setRotationDamped(false);
    c->setNewtonMode(false);

    // Edit orbit distance never below 0; without a valid point it flies.
    c->setPositionAndRotation(Point3F(0, 0, 0), Point3F(0, 0, 0));
    c->setValidEditOrbitPoint(true);
    // Only 0.05 units away, so one step towards the point would overshoot it; the distance has to
    // stop at exactly 0.
    c->setEditOrbitPoint(Point3F(0, 0.05f, 0));
    c->setEditOrbitMode();
    Move closer;
    closer.y = 1.0f;
    c->processTick(&closer);
    EXPECT_EQ(c->getEditOrbitDistance(), 0.0f);
    c->setValidEditOrbitPoint(false);
    c->setPositionAndRotation(Point3F(0, 0, 0), Point3F(0, 0, 0));
    c->processTick(&closer);
    // The mode keeps its name although the camera moves as in Fly, so marking a point as valid
    // again is enough to resume the orbit.
    EXPECT_EQ(c->getMode(), EditOrbitMode);
    camNear(c->getCameraPosition(), Point3F(0, dt * k, 0));

    // With the editor on a Stationary camera switches to Fly.
    c->setModeByName("Stationary");
    gEditingMission = true;
    c->processTick(&idle);
    EXPECT_EQ(c->getMode(), FlyMode);
    gEditingMission = false;

    // Overhead looking straight down moves along its up axis.
    c->setModeByName("Overhead");
    // Looking straight down, the forward axis is -z, and following it would change the height. The
    // up axis is +y then, so a forward input still moves the camera across the map.
    c->setPositionAndRotation(Point3F(0, 0, 0), Point3F(kPi / 2.0f, 0, 0));
    Move ahead;
    ahead.y = 1.0f;
    c->processTick(&ahead);
    const Point3F moved = c->getCameraPosition();
    EXPECT_NEAR(moved.y, dt * k, 1e-4f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-5f);
}

TEST_F(Cameras, EyeRayStopsShortOfAWall)
{
    // A wall 3 units behind, face on: the camera stands 3 - 0.05 behind.
    auto* wall = new CamTarget();
    wall->setTypeMask(wall->getTypeMask() | 0x8u);
    ASSERT_TRUE(wall->addToSim());
    mOwned.push_back(wall);
    // The box reaches 0.5 towards +y, the same as wallFace. Placed at y = -3.5, the front face is
    // at y = -3.
    wall->setObjBox(Box3F(Point3F(-5, -0.5f, -5), Point3F(5, 0.5f, 5)));
    wall->place(Point3F(0, -3.5f, 0));
    TestCamera* c = camera();
    SceneContainer container;
    ASSERT_TRUE(container.addObject(wall));
    ASSERT_TRUE(container.addObject(c));
    // Minimum 0 and maximum 10 ask for a place 10 behind the origin, well past the wall.
    c->setOrbitMode(nullptr, Point3F(0, 0, 0), Point3F(0, 0, 0), Point3F(0, 0, 0), 0, 10, 5, false, false);
    Move none;
    c->processTick(&none);
    // The face is at -3 and the camera keeps 0.05 in front of it.
    EXPECT_NEAR(c->getCameraPosition().y, -2.95f, 1e-3f);
    EXPECT_NEAR(c->getCameraPosition().z, 0.0f, 1e-5f);
    // Without the wall the full distance.
    ASSERT_TRUE(container.removeObject(wall));
    c->processTick(&none);
    EXPECT_NEAR(c->getCameraPosition().y, -10.0f, 1e-3f);
    // The container is local to the test and the camera outlives it, so the camera has to leave it
    // first.
    ASSERT_TRUE(container.removeObject(c));
}

TEST_F(Cameras, WireForms)
{
    ASSERT_TRUE(mPair.connect());
    // The two cameras are not tied together by ghosting. The test carries the bytes from c to
    // ghost by hand, so it decides exactly which message arrives.
    TestCamera* c = camera();
    TestCamera* ghost = camera(true);

    // Newton parameters alone: to another client, then to the controller.
    std::string newton;
    // Seven floats in the order they are sent, 224 bits in all.
    for (float value : {100.0f, 2.0f, 10.0f, 2.0f, 500.0f, 2.0f, 2.0f})
        newton += camFloatBits(value);
    struct SectionCase
    {
        bool controller;
        std::string bits;
    };
    // The bits are the orbit flag, the Newton flag with its floats, the edit orbit flag and the
    // controller flag. Only a client that is not the controller gets a motion flag after that, so
    // the two forms are 229 and 228 bits long.
    for (const SectionCase& row : {SectionCase{false, "0" + std::string("1") + newton + "0" + "0" + "0"},
                                   SectionCase{true, "0" + std::string("1") + newton + "0" + "1"}})
    {
        c->setControllingClient(row.controller ? mPair.server.getPointer() : nullptr);
        EXPECT_EQ(section(c, Camera::CameraNewtonMask, mPair.server), row.bits) << row.controller;
    }
    c->setControllingClient(nullptr);

    // Velocities: a slow one is not sent, a fast one is capped.
    c->setNewtonMode(true);
    struct SpeedCase
    {
        Point3F velocity;
        bool sent;
        float arrives;
    };
    for (const SpeedCase& row :
         {SpeedCase{Point3F(0, 0, 0.01f), false, 0.0f}, SpeedCase{Point3F(0, 0, 300), true, 8191.0f / 32.0f}})
    {
        // Zeroed per row, so that what arrives can only come from this row's message.
        ghost->setVelocity(Point3F(0, 0, 0));
        c->setVelocity(row.velocity);
        const std::string bits = section(c, Camera::CameraMotionMask, mPair.server);
        // orbit 0, newton 0, edit 0, not the controller, motion, five floats, then the velocity flag.
        ASSERT_GT(bits.size(), 5u + 160u);
        EXPECT_EQ(bits.substr(0, 5), "00001");
        // Index 165 follows 5 flags and 5 floats of 32 bits. The size check above keeps it inside
        // the string.
        EXPECT_EQ(bits[165], row.sent ? '1' : '0');
        readUpdate(ghost);
        // The highest speed the message can carry is 8191 / 32, about 255.97, so 300 arrives as
        // that.
        EXPECT_NEAR(ghost->getVelocity().z, row.arrives, 1e-3f);
        EXPECT_NEAR(ghost->getVelocity().x, 0.0f, 1e-3f);
    }

    // Roll is 0 after either message.
    c->setPositionAndRotation(Point3F(1, 2, 3), Point3F(0.2f, 0.9f, 0.4f));
    (void)section(c, Camera::CameraMotionMask, mPair.server);
    readUpdate(ghost);
    EXPECT_EQ(ghost->getRotation().y, 0.0f);
    EXPECT_NEAR(ghost->getRotation().x, 0.2f, 1e-6f);
    camNear(ghost->getTickDelta().position, Point3F(1, 2, 3));
    // Gives the ghost a roll first: the packet has to clear it, not merely leave it out.
    ghost->setRotation(Point3F(0, 1, 0));
    sendPacket(c, ghost);
    EXPECT_EQ(ghost->getRotation().y, 0.0f);
    camNear(ghost->getCameraPosition(), Point3F(1, 2, 3));

    // A focus that is not ghosted: tracking is sent as Stationary, an orbit
    // as an orbit around the target's box centre.
    CamTarget* focus = target(Point3F(7, 8, 9));
    // A negative index means the connection has no ghost of the target, so the client could not
    // resolve a reference to it.
    ASSERT_LT(mPair.server->getGhostIndexOf(focus), 0);
    ASSERT_TRUE(c->setTrackObject(focus, Point3F(0, 0, 0)));
    sendPacket(c, ghost);
    // Tracking needs the object itself, so without it the camera stands still. An orbit needs only
    // a point, and the server can send that instead.
    EXPECT_EQ(ghost->getMode(), StationaryMode);
    EXPECT_EQ(ghost->getFocusObject(), nullptr);
    c->setOrbitMode(focus, Point3F(0, 0, 0), Point3F(0, 0, 0), Point3F(0, 0, 0), 1, 4, 2, false, false);
    sendPacket(c, ghost);
    EXPECT_EQ(ghost->getMode(), OrbitPointMode);
    camNear(ghost->getOrbitPoint(), Point3F(7, 8, 9), 2e-3f);
    EXPECT_EQ(ghost->getMaxDistance(), 4.0f);

    // A focus index that resolves to nothing on the client leaves no focus.
    {
        // Written by hand in the order readPacketData() takes it: position, pitch and yaw as
        // floats, 3 bits of mode, the flagless 18-bit focus index, then three flags. A change to
        // the packet layout has to be repeated here.
        std::vector<std::uint8_t> bytes(256, 0);
        BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        for (float value : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f})
            out.write(value);
        out.writeInt(TrackObjectMode, 3);
        out.writeInt(4321, 18);
        out.writeFlag(false);
        out.writeFlag(false);
        out.writeFlag(false);
        BitStream in(bytes.data(), (out.getBitPosition() + 7) >> 3);
        ghost->readPacketData(mPair.client, &in);
        // The mode is taken as sent even though the focus could not be found, so code that runs in
        // this mode has to cope with a null focus.
        EXPECT_EQ(ghost->getMode(), TrackObjectMode);
        EXPECT_EQ(ghost->getFocusObject(), nullptr);
    }

    // An OrbitObject camera keeps its tick delta.
    ghost->setOrbitMode(focus, Point3F(0, 0, 0), Point3F(0, 0, 0), Point3F(0, 0, 0), 1, 4, 2, false, false);
    // The update below carries (-5, -5, -5); in this mode that position must not reach the tick
    // delta.
    const Point3F kept = ghost->getTickDelta().position;
    c->setPositionAndRotation(Point3F(-5, -5, -5), Point3F(0, 0, 0));
    (void)section(c, Camera::CameraMotionMask, mPair.server);
    readUpdate(ghost);
    camNear(ghost->getTickDelta().position, kept);
    // A read error anywhere above would have left its text here.
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");
}

TEST_F(Cameras, ScriptInterface)
{
    test::LogCapture log;
    const std::string id =
        Con::evaluateText("%c = new Camera() { dataBlock = Observer; }; return %c;").getText();
    auto* c = dynamic_cast<Camera*>(Sim::lookupObject(id.c_str()));
    ASSERT_NE(c, nullptr);
    // The script created the camera, but the fixture deletes it.
    mOwned.push_back(c);
    auto eval = [&](const std::string& code)
    { return std::string(Con::evaluateText(code.c_str()).getText()); };

    // The transform is a position followed by an axis and an angle. The lock argument is left out,
    // which leaves the camera unlocked.
    eval(id + ".setOrbitMode(0, \"10 20 5 0 0 1 0\", 1, 10, 5);");
    EXPECT_EQ(c->getMode(), OrbitPointMode);
    camNear(c->getOrbitPoint(), Point3F(10, 20, 5));
    EXPECT_FALSE(c->isLocked());
    Move move;
    c->processTick(&move);
    // 10 - 1 = 9 units behind the point along y, so 20 becomes 11.
    camNear(c->getCameraPosition(), Point3F(10, 11, 5));

    // A failed lookup answers false, logs an error and leaves the current orbit running.
    EXPECT_EQ(eval("return " + id + ".setOrbitObject(\"\", \"0 0 0\", 1, 10, 5);"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Camera::setOrbitObject - Invalid object"));
    EXPECT_EQ(c->getMode(), OrbitPointMode);

    struct MarkCase
    {
        const char* code;
        std::uint32_t marks;
    };
    // The method and the field mark the same bit, and the second row does so although the mass is
    // already 5. Turning Newton mode on marks nothing.
    for (const MarkCase& row :
         {MarkCase{".setMass(5);", Camera::CameraNewtonMask},
          MarkCase{".mass = 5;", Camera::CameraNewtonMask}, MarkCase{".newtonMode = true;", 0u}})
    {
        c->clearDirtyBits(0xFFFFFFFFu);
        eval(id + row.code);
        EXPECT_EQ(c->getDirtyMask(), row.marks) << row.code;
    }
    EXPECT_EQ(c->getNewtonMass(), 5.0f);
    EXPECT_TRUE(c->isNewtonMode());

    log.clear();
    // One argument too many: the call is refused before it runs, so the mode does not change.
    eval(id + ".setTrackObject(" + id + ", \"0 0 0\", 1);");
    EXPECT_NE(c->getMode(), TrackObjectMode);
    bool refused = false;
    for (const test::LoggedLine& line : log.lines())
        refused = refused ||
                  line.text.find("Camera::setTrackObject - wrong number of arguments") != std::string::npos;
    EXPECT_TRUE(refused);

    eval(id + ".controlMode = \"overhead\";");
    // The field took the name in lower case; getMode() answers with the fixed spelling.
    EXPECT_EQ(eval("return " + id + ".getMode();"), "Overhead");

    // Before the engine starts the exports refuse.
    log.clear();
    EngineAPI::setEngineInitialized(false);
    // Calls the exported function by its pointer, past the script interpreter, because the check
    // for a started engine sits in the export itself.
    const auto getMode = test::exportedFunction<CameraMotionMode (*)(Camera*)>("fnCamera_getMode");
    ASSERT_NE(getMode, nullptr);
    // The camera is put in Fly so that the Stationary answer can only be the fallback of a refused
    // call.
    c->setFlyMode();
    EXPECT_EQ(getMode(c), StationaryMode);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "EngineAPI: Engine not initialized when calling Camera::getMode"));
    using PointWire = EngineAPI::ResultMarshal<Point3F>::Wire;
    const auto getPositionWire = test::exportedFunction<PointWire (*)(Camera*)>("fnCamera_getPosition");
    ASSERT_NE(getPositionWire, nullptr);
    auto getPosition = [&](Camera* camera)
    {
        const PointWire wire = getPositionWire(camera);
        // Starts at ones, so the zeros expected from a refused call must have come through the
        // wire struct.
        Point3F out(1.0f, 1.0f, 1.0f);
        std::memcpy(static_cast<void*>(&out), wire.values, sizeof(out));
        return out;
    };
    c->setPositionAndRotation(Point3F(4, 5, 6), Point3F(0, 0, 0));
    camNear(getPosition(c), Point3F(0, 0, 0));
    EngineAPI::setEngineInitialized(true);
    EXPECT_EQ(getMode(c), FlyMode);
    camNear(getPosition(c), Point3F(4, 5, 6));
    EngineAPI::setEngineInitialized(false);
}

TEST_F(Cameras, InterpolationBetweenTicks)
{
    Camera::smMovementSpeed = 10.0f;
    TestCamera* c = camera(true);
    c->setPositionAndRotation(Point3F(0, 0, 0), Point3F(0, 0, 0));
    Move move;
    move.y = 1.0f;
    move.yaw = 0.2f;
    // The step follows the view as it was before this tick's turn: the camera ends on the y axis.
    // Along the turned axis x would be 0.32 * sin(0.2), about 0.064.
    c->processTick(&move);
    // A client records where the tick began: halfway back is half the step.
    const float step = 0.032f * 10.0f;
    struct BackCase
    {
        // The part of a tick to go back from its end: 0 is the new state, 1 the old one. At 0.5
        // the step of 0.32 shows as 0.16 and the yaw of 0.2 as 0.1.
        float back;
        float y;
        float yaw;
    };
    for (const BackCase& row :
         {BackCase{0.0f, step, 0.2f}, BackCase{0.5f, step * 0.5f, 0.1f}, BackCase{1.0f, 0.0f, 0.0f}})
    {
        c->interpolateTick(row.back);
        camNear(c->getRenderTransform().getPosition(), Point3F(0, row.y, 0));
        const Point3F f = c->getRenderTransform().getColumn3F(1);
        EXPECT_NEAR(std::atan2(f.x, f.y), row.yaw, 1e-5f) << row.back;
    }
    // An orbit camera without Newton is drawn behind its point each frame,
    // turned as the last tick left it (yaw 0.2).
    c->setOrbitMode(nullptr, Point3F(3, 3, 3), Point3F(0, 0, 0), Point3F(0, 0, 0), 1, 3, 2, false, false);
    // The distance is 3 - 1 = 2, so the drawn position is about (2.60, 1.04, 3). No tick runs in
    // between; the frame alone puts the camera there.
    c->interpolateTick(0.0f);
    camNear(c->getRenderTransform().getPosition(),
            Point3F(3, 3, 3) - Point3F(std::sin(0.2f), std::cos(0.2f), 0.0f) * 2.0f);
}

TEST_F(Cameras, AConnectionRefusesToControlACameraItsClientCannotReceive)
{
    ASSERT_TRUE(mPair.connect());
    TestCamera* c = camera();
    // The script call finds the camera by this name, and the error text repeats it after the id.
    ASSERT_TRUE(c->assignName("RefusedWatcher"));
    const std::string call =
        "return " + std::string(mPair.server->getIdString()) + ".setControlObject(RefusedWatcher);";
    {
        test::LogCapture log;
        EXPECT_STREQ(Con::evaluateText(call.c_str()).getText(), "0");
        std::vector<std::string> errors;
        for (const test::LoggedLine& line : log.lines())
            if (line.level == ConsoleLogEntry::Error)
                errors.push_back(line.text);
        // Compares the whole list, so a second error beside the expected one fails the test too.
        EXPECT_EQ(errors, std::vector<std::string>{"GameConnection::setControlObject - Camera " +
                                                   std::string(c->getIdString()) +
                                                   " RefusedWatcher cannot be ghosted to this connection"});
    }
    EXPECT_EQ(mPair.server->getControlObject(), nullptr);
    // The editor makes the camera ghostable, and then it is taken.
    c->onEditorEnable();
    EXPECT_STREQ(Con::evaluateText(call.c_str()).getText(), "1");
    EXPECT_EQ(mPair.server->getControlObject(), c);
    // Control is given up before TearDown deletes the camera.
    mPair.server->setControlObject(nullptr);
}
