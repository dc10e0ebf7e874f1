// Projectiles over the real game connection on 127.0.0.1: the initial
// block waits for the shooter's ghost, a shot without a model still flies
// and explodes, and a step into water splits the trails at one splash.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "environment/waterObject.h"
#include "qnr/fx/explosion.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/fx/splash.h"
#include "qnr/gamebase/loopbackGame.h"
#include "qv/combat/attackObject.h"
#include "qv/gameSystems.h"
#include "qv/units/projectileData.h"
#include "qv/units/projectileTestScene.h"
#include "qv/units/unitBodies.h"
#include "qv/units/unitGame.h"
#include "scene/sceneContainer.h"
#include "scene/sceneTestSupport.h"
#include "support/mountedFolder.h"

namespace projectile_loopback_test
{
/// A shooter's unit that is not ghosted until the test scopes it.
class UnscopedBody : public test::BodyUnit
{
public:
    // The flag is cleared at construction, so going live with ghosting does not bring this body
    // along by itself. A test decides the moment by calling setScopeAlways and markInScope later.
    UnscopedBody() { mNetFlags &= ~ScopeAlways; }
};

/// Water under z = 0 over x 0..10, y -5..5.
class Pond : public WaterObject
{
public:
    Pond()
    {
        setObjBox(Box3F(Point3F(0.0f, -5.0f, -5.0f), Point3F(10.0f, 5.0f, 0.0f)));
        updateWorldBox();
    }
    // Only heights count; x and y are ignored. The result is the share of the box's height under z
    // = 0: a box from z = -1 to z = 3 gives 1 / 4 = 0.25, and one from -3 to -1 gives 3 / 2,
    // capped at 1. A flat box returns 0 at any depth, which also keeps the division away from
    // zero.
    float submergedFraction(const Box3F& box) const override
    {
        const float height = box.maxExtents.z - box.minExtents.z;
        if (height <= 0.0f || box.minExtents.z >= 0.0f)
            return 0.0f;
        return std::min(1.0f, -box.minExtents.z / height);
    }
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override
    {
        // A hit needs the two ends on different sides of the surface, and z = 0 itself counts as
        // above. That also guarantees a nonzero divisor below. From z = 1 to z = -2 the fraction
        // is 1 / 3. The normal points up even for a ray that leaves the water.
        if ((start.z < 0.0f) == (end.z < 0.0f))
            return false;
        info->t = start.z / (start.z - end.z);
        info->normal = Point3F(0.0f, 0.0f, 1.0f);
        info->object = this;
        return true;
    }
};

using Wall = test::ShotWall;

// Walks the ids handed out from first up to now, so it relies on ids being given in rising order.
// An id whose object is already gone looks up as null, and the cast of null counts as 0.
std::uint32_t splashesSince(SimObjectId first)
{
    std::uint32_t count = 0;
    for (SimObjectId id = first; id < Sim::getNextObjectId(); ++id)
        count += dynamic_cast<Splash*>(Sim::lookupObjectById(id)) ? 1u : 0u;
    return count;
}

class ProjectileLoopback : public ::testing::Test
{
protected:
    ProjectileLoopback()
    {
        // The blocks are declared before the ones that name them: particle, emitters, splash, then
        // the projectile. PlShot names no shape, which is what makes its shots fly without a
        // model.
        Con::evaluateText("function GameConnection::onConnectRequest(%this, %address) { return \"\"; }"
                          "datablock ParticleData(PlSpark) { lifetimeMS = 400; };"
                          "datablock ParticleEmitterData(PlTrail) { particles = \"PlSpark\"; ejectionPeriodMS = 2; };"
                          "datablock ParticleEmitterData(PlWaterTrail) { particles = \"PlSpark\";"
                          "  ejectionPeriodMS = 2; };"
                          "datablock SplashData(PlSplash) { numSegments = 6; };"
                          "datablock ProjectileData(PlShot) { muzzleVelocity = 20; particleEmitter = PlTrail;"
                          "  particleWaterEmitter = PlWaterTrail; splash = PlSplash; };");
        // The cast leaves null if the script did not produce the datablock, so the tests using
        // PlShot assert mData first.
        mData = dynamic_cast<ProjectileData*>(Sim::lookupObject("PlShot"));
        mBodies.define(mFolder, "body.dts", test::unitShapeBytes("obj_", {}), "PlBody");
        gGameMap->setGridSize(20, 20, 1);
    }
    // Runs while the members are still alive, so objects leave before the loopback game, scene
    // managers and kernel are torn down. The shots are held by SimObjectPtr and checked for null,
    // since a shot may have been deleted during its test.
    ~ProjectileLoopback() override
    {
        for (SimObjectPtr<Projectile>& shot : mShots)
            if (shot)
                shot->deleteObject();
        if (SimObject* client = mClient.getPointer())
            client->deleteObject();
        for (SceneObject* object : mScene)
        {
            // Tests push an object here before adding it to a container, so one whose addObject
            // failed has no container and just needs the delete.
            if (object->getContainer())
                object->getContainer()->removeObject(object);
            delete object;
        }
    }

    /// Connects and starts ghosting; the server's side of the connection.
    GameConnection* connect()
    {
        EXPECT_TRUE(mLoop->opened());
        mClient = mLoop->startClient();
        auto* clients = dynamic_cast<SimGroup*>(Sim::lookupObject("ClientGroup"));
        EXPECT_NE(clients, nullptr);
        // Waits until the client still exists and exactly one server-side connection has joined
        // the group. Failures return null, because ASSERT macros cannot be used in a function that
        // returns a value; callers assert the result.
        if (!clients || !mLoop->pumpUntil([&] { return mClient.getPointer() && clients->size() == 1; }))
            return nullptr;
        auto* toClient = dynamic_cast<GameConnection*>(clients->at(0));
        if (toClient)
            toClient->activateGhosting();
        mLoop->setSendPackets(true);
        return toClient;
    }

    Projectile* shoot(const Point3F& from, const Point3F& to, SimObject* source = nullptr)
    {
        auto* shot = new Projectile();
        shot->mCurrPosition = from;
        shot->mTargetPosition = to;
        // The source travels as an id, with -1 for no shooter. It is set, like both positions,
        // before addToSim, after which the first test already finds mSourceObject resolved.
        shot->mSourceObjectId = source ? std::int32_t(source->getId()) : -1;
        EXPECT_TRUE(shot->setDataBlock(mData));
        EXPECT_TRUE(shot->addToSim());
        mShots.emplace_back(shot);
        return shot;
    }

    template <class T>
    T* ghostOn(GameConnection* toClient, NetObject* object) const
    {
        // Null covers several situations: the object has no ghost index yet, the client is gone,
        // or the ghost has another type. That lets the tests poll this inside pumpUntil.
        const std::int32_t index = toClient->getGhostIndexOf(object);
        return index < 0 || !mClient.getPointer() ? nullptr : dynamic_cast<T*>(mClient->localGhostAt(index));
    }

    // Order matters here: members are destroyed from last to first, so the loopback game goes
    // before the bodies, systems, scene managers, kernel and script engine it runs on.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    CGameSystems mSystems;
    test::MountedFolder mFolder{"projectileloopback"};
    test::UnitBodies mBodies;
    std::optional<test::LoopbackGame> mLoop{std::in_place};
    WeakRefPtr<GameConnection> mClient;
    ProjectileData* mData = nullptr;
    std::vector<SimObjectPtr<Projectile>> mShots;
    std::vector<SceneObject*> mScene;
};

TEST_F(ProjectileLoopback, TheInitialBlockIsResentUntilTheShooterIsGhosted)
{
    ASSERT_NE(mData, nullptr);
    auto* archer = mBodies.make<UnscopedBody>(601, false);
    Projectile* shot = shoot(Point3F(-5, 0, 1), Point3F(5, 0, 1), archer);
    ASSERT_EQ(shot->mSourceObject.getPointer(), archer);
    GameConnection* toClient = connect();
    ASSERT_NE(toClient, nullptr);

    Projectile* ghost = nullptr;
    ASSERT_TRUE(mLoop->pumpUntil([&] { return (ghost = ghostOn<Projectile>(toClient, shot)) != nullptr; }));
    EXPECT_EQ(ghost->mSourceObject.getPointer(), nullptr) << "no ghost of the shooter yet";
    EXPECT_EQ(ghost->mSourceObjectId, -1);
    EXPECT_EQ(ghost->getServerObject(), nullptr) << "a remote ghost";
    EXPECT_EQ(ghost->mStartPosition, Point3F(-5, 0, 1));
    // The direction from (-5, 0, 1) to (5, 0, 1) is (1, 0, 0), and the muzzle velocity of 20
    // scales it.
    EXPECT_EQ(ghost->mCurrVelocity, Point3F(20, 0, 0));

    archer->setScopeAlways();
    toClient->markInScope(archer);
    RTSUnit* archerGhost = nullptr;
    ASSERT_TRUE(mLoop->pumpUntil([&] { return (archerGhost = ghostOn<RTSUnit>(toClient, archer)) != nullptr; }));
    // Polled separately because the shooter's ghost and the repeated block need not arrive in the
    // same packet.
    ASSERT_TRUE(mLoop->pumpUntil([&] { return ghost->mSourceObject.getPointer() == archerGhost; }))
        << "the initial block came again";
    EXPECT_EQ(ghost->mSourceObjectId, toClient->getGhostIndexOf(archer));
}

TEST_F(ProjectileLoopback, AShotWithoutAModelMovesCollidesAndExplodes)
{
    ASSERT_NE(mData, nullptr);
    auto* wall = new Wall();
    mScene.push_back(wall);
    // The wall goes into the client container, since the ghost does the flying and colliding in
    // this test.
    ASSERT_TRUE(gClientContainer.addObject(wall));
    Projectile* shot = shoot(Point3F(-3, 0, 1), Point3F(3, 0, 1));
    GameConnection* toClient = connect();
    ASSERT_NE(toClient, nullptr);
    Projectile* ghost = nullptr;
    ASSERT_TRUE(mLoop->pumpUntil([&] { return (ghost = ghostOn<Projectile>(toClient, shot)) != nullptr; }));
    EXPECT_EQ(ghost->getShapeInstance(), nullptr);
    EXPECT_EQ(ghost->getObjBox().minExtents, ghost->getObjBox().maxExtents) << "an empty box";

    AttackObject attack;
    attack.mAttackIndex = -1;
    ghost->setAttack(&attack);
    ghost->processTick(nullptr);
    EXPECT_NEAR(ghost->mCurrPosition.x, -3.0f + 20.0f * Projectile::TickSeconds, 1e-4f) << "it moves";
    // The wall is 3 units away and the shot covers 20 a second, so about 0.15 seconds of flight
    // suffice. The cap of 20 ticks makes a shot that never hits fail the test instead of looping
    // forever.
    for (std::int32_t i = 0; i < 20 && !ghost->hasExploded(); ++i)
        ghost->processTick(nullptr);
    EXPECT_TRUE(ghost->hasExploded());
    EXPECT_TRUE(ghost->isHidden());
    EXPECT_NEAR(ghost->mCurrPosition.x, 0.0f, 1e-3f) << "stopped at the wall";
}

TEST_F(ProjectileLoopback, TheExplosionKnowsWhatTheShotStruck)
{
    Con::evaluateText("datablock ExplosionData(PlBoom) { lifetimeMS = 2000; };"
                      "datablock ProjectileData(PlBlast) { muzzleVelocity = 20; explosion = PlBoom; };");
    auto* blast = dynamic_cast<ProjectileData*>(Sim::lookupObject("PlBlast"));
    ASSERT_NE(blast, nullptr);
    auto* wall = new Wall();
    mScene.push_back(wall);
    ASSERT_TRUE(gClientContainer.addObject(wall));
    // Built by hand because shoot() uses PlShot, which has no explosion. It still goes into mShots
    // so the destructor removes it.
    auto* shot = new Projectile();
    shot->mCurrPosition = Point3F(-3, 0, 1);
    shot->mTargetPosition = Point3F(3, 0, 1);
    ASSERT_TRUE(shot->setDataBlock(blast));
    ASSERT_TRUE(shot->addToSim());
    mShots.emplace_back(shot);
    GameConnection* toClient = connect();
    ASSERT_NE(toClient, nullptr);
    Projectile* ghost = nullptr;
    ASSERT_TRUE(mLoop->pumpUntil([&] { return (ghost = ghostOn<Projectile>(toClient, shot)) != nullptr; }));
    AttackObject attack;
    attack.mAttackIndex = -1;
    ghost->setAttack(&attack);
    // Marked after connecting and ghosting, which also use up ids, so the search below covers just
    // what the flight creates.
    const SimObjectId first = Sim::getNextObjectId();
    for (std::int32_t i = 0; i < 20 && !ghost->hasExploded(); ++i)
        ghost->processTick(nullptr);
    ASSERT_TRUE(ghost->hasExploded());
    Explosion* made = nullptr;
    for (SimObjectId id = first; id < Sim::getNextObjectId() && !made; ++id)
        made = dynamic_cast<Explosion*>(Sim::lookupObjectById(id));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getCollisionMask(), std::uint32_t(StaticShapeObjectType));
    made->deleteObject();
}

TEST_F(ProjectileLoopback, AStepIntoWaterSplitsTheTrailsAtOneSplash)
{
    ASSERT_NE(mData, nullptr);
    auto* pond = new Pond();
    mScene.push_back(pond);
    ASSERT_TRUE(gClientContainer.addObject(pond));
    Projectile* shot = shoot(Point3F(5, 0, 1), Point3F(5, 0, -3));
    GameConnection* toClient = connect();
    ASSERT_NE(toClient, nullptr);
    Projectile* ghost = nullptr;
    ASSERT_TRUE(mLoop->pumpUntil([&] { return (ghost = ghostOn<Projectile>(toClient, shot)) != nullptr; }));
    ParticleEmitter* trail = ghost->getTrailEmitter();
    ParticleEmitter* waterTrail = ghost->getWaterTrailEmitter();
    ASSERT_NE(trail, nullptr);
    ASSERT_NE(waterTrail, nullptr);
    EXPECT_FALSE(ghost->pointInWater(Point3F(5, 0, 1)));
    EXPECT_TRUE(ghost->pointInWater(Point3F(5, 0, -2)));

    // One step from 1 above the surface to 2 below it.
    ghost->mCurrPosition = Point3F(5, 0, 1);
    // Dividing by the tick length makes one tick move exactly 3 units, whatever that length is:
    // from z = 1 to z = -2. The pond's ray test then gives 1 / 3, which puts the crossing at z =
    // 0.
    ghost->mCurrVelocity = Point3F(0, 0, -3.0f / Projectile::TickSeconds);
    const SimObjectId first = Sim::getNextObjectId();
    ghost->processTick(nullptr);
    EXPECT_NEAR(ghost->mCurrPosition.z, -2.0f, 1e-4f);
    EXPECT_EQ(splashesSince(first), 1u);
    const Point3F surface(5, 0, 0);
    // Both trails are checked at their last emission: air particles stop at the crossing, and
    // water particles continue to where the step ends, so neither trail runs on into the other's
    // medium.
    EXPECT_LT((trail->getLastEmitPosition() - surface).length(), 1e-3f) << "the air trail ends at the surface";
    EXPECT_LT((waterTrail->getLastEmitPosition() - Point3F(5, 0, -2)).length(), 1e-3f);
}
} // namespace projectile_loopback_test
