#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "krn_common/gameBuilding.h"
#include "krn_common/gameMap.h"
#include "qv/gameSystems.h"
#include "qv/units/rtsUnit.h"
#include "support/logCapture.h"
#include "testCharacter.h"

namespace
{
using test::TestCharacter;

/// A scene of boxes: a ray hits the object whose world box it enters first.
class BoxScene : public SceneRayCaster
{
public:
    bool castRay(const Point3F& start, const Point3F& end, std::uint32_t typeMask, RayHitInfo& hit) override
    {
        mRays.emplace_back(start, end);
        bool any = false;
        for (SceneObject* object : mObjects)
        {
            float t = 0.0f;
            Point3F normal;
            if (!object->isCollisionEnabled() || !(object->getTypeMask() & typeMask) ||
                !object->getWorldBox().collideLine(start, end, &t, &normal))
                continue;
            if (!any || t < hit.t)
            {
                hit.object = object;
                hit.t = t;
                any = true;
            }
        }
        return any;
    }

    std::vector<SceneObject*> mObjects;
    std::vector<std::pair<Point3F, Point3F>> mRays;
};

/// A body whose sight nodes sit straight above its position and whose shape
/// may carry named aim nodes.
class BodyUnit : public RTSUnit
{
public:
    BodyUnit()
    {
        mData.losNodeIndex[RTSUnitData::EyeNode] = 0;
        mData.losNodeIndex[RTSUnitData::HeadNode] = 1;
        mData.losNodeIndex[RTSUnitData::TorsoNode] = 4;
        mData.losNodeIndex[RTSUnitData::GroinNode] = 5;
        mDataBlock = &mData;
        setObjBox(Box3F(-0.4f, -0.4f, 0.0f, 0.4f, 0.4f, 2.0f));
        setTypeMask(CCharacterCommon::PlayerObjectType);
    }

    Point3F getNodeOffset(std::int32_t node, float) const override
    {
        const auto found = mHeights.find(node);
        return Point3F(0.0f, 0.0f, found == mHeights.end() ? 0.0f : found->second);
    }
    std::int32_t findNode(const char* name) const override
    {
        const auto found = mNamedNodes.find(name);
        return found == mNamedNodes.end() ? -1 : found->second;
    }

    void placeAt(float x, float y)
    {
        MatrixF transform(true);
        transform.setPosition(Point3F(x, y, 0.0f));
        setTransform(transform);
    }

    RTSUnitData mData;
    std::map<std::int32_t, float> mHeights = {{0, 1.7f}, {1, 1.8f}, {4, 1.2f}, {5, 0.9f}, {7, 1.5f}};
    std::map<std::string, std::int32_t> mNamedNodes;
};

/// A crate on the map: a box offering its aim points in a given order.
class Crate : public GameBase
{
public:
    explicit Crate(bool clientGhost)
    {
        if (clientGhost)
            setNetFlags(ClientGhost);
        setObjBox(Box3F(-0.3f, 5.7f, 0.0f, 0.3f, 6.3f, 1.0f));
        setTypeMask(ItemObjectType);
    }
    void getCollisionPoints(std::vector<Point3F>& points) const override { points = mPoints; }

    std::vector<Point3F> mPoints = {Point3F(0.0f, 6.0f, 0.5f)};
};

/// A character that carries one weapon described by its aim record.
class Shooter : public TestCharacter
{
public:
    const CInvItem* getActiveWeapon(bool) const override { return mArmed ? &mWeapon : nullptr; }
    bool getWeaponAim(const CInvItem&, WeaponAim& aim) const override
    {
        aim = mAim;
        return true;
    }
    String getAttackName(const CInvItem&, std::int32_t) const override { return "Aimed Shot"; }

    bool mArmed = true;
    CInvItem mWeapon;
    WeaponAim mAim;
};

/// Shooter at tile (32, 32) facing +y, target four tiles north; a third
/// character two tiles north stands in between when asked. Every body is in
/// the box scene of both sides and in the game's character list.
class CharacterLines : public ::testing::Test
{
protected:
    CharacterLines()
    {
        mMap.mMap.setRayCaster(false, &mScene);
        mMap.mMap.setRayCaster(true, &mScene);
        setUp(mShooter, mShooterUnit, 32, 32);
        setUp(mTarget, mTargetUnit, 32, 36);
        setUp(mBlocker, mBlockerUnit, 40, 40);
        mShooter.mAim.firstAllowedAttack = 0;
        mController.mAttacks.resize(1);
    }
    ~CharacterLines() override
    {
        for (TestCharacter* character : {static_cast<TestCharacter*>(&mShooter), &mTarget, &mBlocker})
            character->clearUnits();
    }

    void setUp(TestCharacter& character, BodyUnit& unit, std::int32_t x, std::int32_t y)
    {
        character.setHP(5);
        character.setPos({x, y, 0}, false);
        unit.placeAt(float(x - 32) + 0.5f, float(y - 32) + 0.5f);
        character.setClientUnit(&unit);
        mScene.mObjects.push_back(&unit);
        mController.mCharacters.push_back(&character);
    }

    void blockerBetween(bool alive)
    {
        mBlocker.setHP(alive ? 5 : 0);
        mBlocker.setPos({32, 34, 0}, false);
        mBlockerUnit.placeAt(0.5f, 2.5f);
    }

    std::vector<std::uint32_t> counters() const
    {
        return {mShooterUnit.getCollisionSuspendCount(), mTargetUnit.getCollisionSuspendCount(),
                mBlockerUnit.getCollisionSuspendCount(), mWall.getCollisionSuspendCount()};
    }

    test::TestMap mMap;
    CGC mController;
    BoxScene mScene;
    Shooter mShooter;
    TestCharacter mTarget;
    TestCharacter mBlocker;
    BodyUnit mShooterUnit;
    BodyUnit mTargetUnit;
    BodyUnit mBlockerUnit;
    SceneObject mWall;
};

TEST_F(CharacterLines, LivingCharactersBlockFireButNotSight)
{
    struct Case
    {
        bool alive;
        bool los;
        bool lof;
    };
    for (const Case& c : {Case{true, true, false}, Case{false, true, true}})
    {
        blockerBetween(c.alive);
        const std::vector<std::uint32_t> before = counters();
        EXPECT_EQ(mShooter.charOnLOSDefault(&mTarget), c.los) << c.alive;
        EXPECT_EQ(mShooter.charOnLOF(&mTarget, {}, nullptr, -1), c.lof) << c.alive;
        EXPECT_EQ(counters(), before);
    }
}

TEST_F(CharacterLines, OnlyTheQuerysOwnSuspensionsAreUndone)
{
    blockerBetween(false);
    mBlockerUnit.suspendCollision();
    mTargetUnit.suspendCollision();
    // The target is put back in for the line and suspended again after it.
    EXPECT_TRUE(mShooter.charOnLOSDefault(&mTarget));
    EXPECT_EQ(mBlockerUnit.getCollisionSuspendCount(), 1u);
    EXPECT_EQ(mTargetUnit.getCollisionSuspendCount(), 1u);
    mBlockerUnit.resumeCollision();
    mTargetUnit.resumeCollision();
}

TEST_F(CharacterLines, WallsBlockSightAndViewQueriesAskForIt)
{
    mWall.setObjBox(Box3F(-2.0f, 2.0f, 0.0f, 2.0f, 2.2f, 3.0f));
    mWall.setTypeMask(1);
    mScene.mObjects.push_back(&mWall);
    CCharacterCommon::viewQuery query;
    query.checkDistance = true;
    query.checkLOS = true;
    EXPECT_FALSE(mShooter.charInView(&mTarget, query).onLOS);
    EXPECT_TRUE(mShooter.charInView(&mTarget, query).inSightDistance);
    mScene.mObjects.pop_back();
    EXPECT_TRUE(mShooter.charInView(&mTarget, query).onLOS);

    // Only asked within sight distance: a far character is not looked at.
    mTarget.setPos({32, 50, 0}, false);
    mScene.mRays.clear();
    query.losOnlyInDistance = true;
    EXPECT_FALSE(mShooter.charInView(&mTarget, query).onLOS);
    EXPECT_TRUE(mScene.mRays.empty());
}

TEST_F(CharacterLines, TargetNodesAndAimNodes)
{
    // The first sight ray aims through the groin node, or the torso node of
    // a shape without one; the end lies 1.0 past the node.
    struct Case
    {
        std::int32_t groin;
        float nodeHeight;
    };
    for (const Case& c : {Case{5, 0.9f}, Case{-1, 1.2f}})
    {
        mTargetUnit.mData.losNodeIndex[RTSUnitData::GroinNode] = c.groin;
        mScene.mRays.clear();
        EXPECT_TRUE(mShooter.charOnLOSDefault(&mTarget));
        ASSERT_FALSE(mScene.mRays.empty());
        const Point3F start = mScene.mRays[0].first;
        const Point3F end = mScene.mRays[0].second;
        EXPECT_FLOAT_EQ(start.z, 1.7f);
        const Point3F node(0.5f, 4.5f, c.nodeHeight);
        EXPECT_NEAR((end - node).length(), 1.0f, 1e-4f);
        EXPECT_NEAR((end - start).length(), (node - start).length() + 1.0f, 1e-4f);
    }

    // A ranged weapon fires from its aim node, else from the torso.
    mShooter.mAim.melee = false;
    mShooter.mAim.animationKeyword = "bow";
    mShooter.mAim.modelKeyword = "longbow";
    mController.mAttacks[0].animations[String("bow")] = String("shoot");
    mShooterUnit.mNamedNodes["aim_longbow_anim_shoot"] = 7;
    struct AimCase
    {
        bool nodeInShape;
        float startHeight;
    };
    for (const AimCase& c : {AimCase{true, 1.5f}, AimCase{false, 1.2f}})
    {
        if (!c.nodeInShape)
            mShooterUnit.mNamedNodes.clear();
        mScene.mRays.clear();
        EXPECT_TRUE(mShooter.charOnLOF(&mTarget, {}, nullptr, -1));
        ASSERT_EQ(mScene.mRays.size(), 2u);
        EXPECT_FLOAT_EQ(mScene.mRays[1].first.z, c.startHeight);
    }

    test::LogCapture log;
    mController.mAttacks[0].animations.clear();
    EXPECT_TRUE(mShooter.charOnLOF(&mTarget, {}, nullptr, -1));
    EXPECT_TRUE(
        log.contains("Warning: CCharacterCommon::charOnLOF - incorrect attack sequence (attack Aimed Shot, "
                     "weapon animation keyword bow)."));
}

TEST_F(CharacterLines, FailuresAnswerFalseWithAMessage)
{
    test::LogCapture log;
    mShooter.mArmed = false;
    EXPECT_FALSE(mShooter.charOnLOF(&mTarget, {}, nullptr, -1));
    EXPECT_TRUE(log.contains("Warning: CCharacterCommon::charOnLOF - couldn't find a weapon!"));
    EXPECT_FALSE(mShooter.tileOnLOF({32, 36, 0}, {}, nullptr, -1));
    EXPECT_TRUE(log.contains("Warning: CCharacterCommon::tileOnLOF - couldn't find a weapon!"));

    EXPECT_FALSE(mShooter.charOnLine(&mShooter, {}, -1, -1, false));
    EXPECT_FALSE(mShooter.charOnLine(nullptr, {}, -1, -1, false));
    EXPECT_TRUE(log.contains("Warning: CCharacterCommon::charOnLine - target character is NULL."));

    TestCharacter bodiless;
    bodiless.setID(CCharacterCommon::NoProxyId);
    EXPECT_FALSE(mShooter.charOnLine(&bodiless, {}, -1, -1, false));
    EXPECT_TRUE(log.contains("Error: CCharacterCommon::charOnLine - couldn't find one of the units."));
    EXPECT_FALSE(mShooter.charOnLOSDefault(&bodiless));
    EXPECT_TRUE(log.contains("Warning: CCharacterCommon::charOnLOS - can't get a unit for a target!"));
    EXPECT_FALSE(bodiless.tileOnLine({32, 36, 0}, {}, -1));
    EXPECT_TRUE(log.contains("Error: CCharacterCommon::tileOnLine - couldn't find one of the objects."));

    mTargetUnit.mDataBlock = nullptr;
    EXPECT_FALSE(mShooter.charOnLOSDefault(&mTarget));
    EXPECT_TRUE(log.contains("Warning: CCharacterCommon::charOnLOS - can't get a datablock!"));
}

TEST_F(CharacterLines, ServerSideWhenTheTargetHasNoClientBody)
{
    BodyUnit shooterServer;
    BodyUnit targetServer;
    shooterServer.placeAt(0.5f, 0.5f);
    targetServer.placeAt(0.5f, 4.5f);
    BoxScene serverScene;
    serverScene.mObjects = {&shooterServer, &targetServer};
    mMap.mMap.setRayCaster(true, &serverScene);
    mShooter.setID(CCharacterCommon::NoProxyId);
    mTarget.setID(CCharacterCommon::NoProxyId);
    mShooter.setServerUnit(&shooterServer);
    mTarget.setServerUnit(&targetServer);
    mTarget.setClientUnit(nullptr);
    mScene.mRays.clear();
    EXPECT_TRUE(mShooter.charOnLine(&mTarget, {}, -1, -1, false));
    EXPECT_TRUE(mScene.mRays.empty());
    EXPECT_EQ(serverScene.mRays.size(), 1u);
}

TEST_F(CharacterLines, TilesAndPoints)
{
    blockerBetween(true);
    // A living character on the way stops a tile line unless players are left out.
    EXPECT_FALSE(mShooter.tileOnLOS({32, 36, 0}, {}));
    EXPECT_TRUE(mShooter.tileOnLOS({32, 36, 0}, {}, CCharacterCommon::PlayerObjectType));
    // Char-centric melee attacks leave players out too.
    mController.mAttacks[0].attackType = AttackData::CharCentricDir;
    EXPECT_TRUE(mShooter.tileOnLOF({32, 36, 0}, {}, nullptr, -1));
    mController.mAttacks[0].attackType = 0;
    EXPECT_FALSE(mShooter.tileOnLOF({32, 36, 0}, {}, nullptr, -1));
    // The tile line ends 0.1 above the tile's centre at the map's tile height.
    mMap.mMap.setTileHeight(0.25f);
    mScene.mRays.clear();
    mShooter.tileOnLOS({30, 33, 0}, {});
    ASSERT_EQ(mScene.mRays.size(), 1u);
    EXPECT_FLOAT_EQ(mScene.mRays[0].second.x, -1.5f);
    EXPECT_FLOAT_EQ(mScene.mRays[0].second.y, 1.5f);
    EXPECT_FLOAT_EQ(mScene.mRays[0].second.z, 0.35f);

    // Every body is out of the way of a line to a point; only the target can stop it.
    EXPECT_TRUE(mShooter.charOnLOSToPoint(&mTarget, Point3F(0.5f, 8.5f, 1.0f)));
    EXPECT_FALSE(mShooter.charOnLOSToPoint(&mTarget, Point3F(3.5f, 8.5f, 1.0f)));
    EXPECT_EQ(counters(), (std::vector<std::uint32_t>{0, 0, 0, 0}));
}
TEST_F(CharacterLines, MapObjectsAreSeenAtTheirAimPointsPastLivingCharacters)
{
    Crate crate(true);
    mScene.mObjects.push_back(&crate);
    mTargetUnit.placeAt(10.0f, 10.0f);
    // The crate's own type joins the ones that stop the line, and the
    // crate's suspended collision is put back in for the cast.
    crate.suspendCollision();
    EXPECT_TRUE(mShooter.objOnLOSDefault(&crate));
    EXPECT_EQ(crate.getCollisionSuspendCount(), 1u);
    crate.resumeCollision();
    ASSERT_FALSE(mScene.mRays.empty());
    EXPECT_FLOAT_EQ(mScene.mRays.back().first.z, 1.7f);
    EXPECT_NEAR((mScene.mRays.back().second - Point3F(0.0f, 6.0f, 0.5f)).length(), 1.0f, 1e-4f);

    // Living characters on the way stop it, dead ones do not; every
    // counter ends as it began.
    struct Case
    {
        bool alive;
        bool seen;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}})
    {
        blockerBetween(c.alive);
        mBlockerUnit.placeAt(0.0f, 2.5f);
        const std::vector<std::uint32_t> before = counters();
        EXPECT_EQ(mShooter.objOnLOSDefault(&crate), c.seen) << c.alive;
        EXPECT_EQ(counters(), before);
    }

    // Points are tried in order until one is reached: a point hidden by the
    // living blocker first, then one off to the side.
    blockerBetween(true);
    mBlockerUnit.placeAt(0.0f, 2.5f);
    crate.mPoints = {Point3F(0.0f, 6.0f, 0.5f), Point3F(0.25f, 6.0f, 0.5f)};
    mScene.mRays.clear();
    EXPECT_FALSE(mShooter.objOnLOSDefault(&crate));
    EXPECT_EQ(mScene.mRays.size(), 2u);
    mBlockerUnit.placeAt(-0.3f, 2.5f);
    EXPECT_TRUE(mShooter.objOnLOSDefault(&crate));
}

TEST_F(CharacterLines, MapObjectsOnTheServerSideAndFailures)
{
    mTargetUnit.placeAt(10.0f, 10.0f);
    test::LogCapture log;
    EXPECT_FALSE(mShooter.objOnLOSDefault(nullptr));
    EXPECT_TRUE(log.contains("Warning: CCharacterCommon::objOnLine - target object is NULL."));

    // A server object without a client ghost is looked at from the server
    // unit; without one that fails.
    Crate serverCrate(false);
    EXPECT_FALSE(mShooter.objOnLOSDefault(&serverCrate));
    EXPECT_TRUE(log.contains("Error: CCharacterCommon::objOnLine - couldn't find one of the objects."));

    BodyUnit shooterServer;
    shooterServer.placeAt(0.5f, 0.5f);
    BoxScene serverScene;
    serverScene.mObjects = {&shooterServer, &serverCrate};
    mMap.mMap.setRayCaster(true, &serverScene);
    mShooter.setID(CCharacterCommon::NoProxyId);
    mShooter.setServerUnit(&shooterServer);
    mScene.mRays.clear();
    EXPECT_TRUE(mShooter.objOnLOSDefault(&serverCrate));
    EXPECT_TRUE(mScene.mRays.empty());
    EXPECT_EQ(serverScene.mRays.size(), 1u);

    // A client ghost reached through its server object.
    Crate ghost(true);
    serverCrate.setClientObject(&ghost);
    mScene.mObjects.push_back(&ghost);
    EXPECT_TRUE(mShooter.objOnLOSDefault(&serverCrate));
    EXPECT_EQ(mScene.mRays.size(), 1u);

    // Without any unit of its own the character cannot look.
    TestCharacter bodiless;
    EXPECT_FALSE(bodiless.objOnLOSDefault(&ghost));
    EXPECT_TRUE(log.contains("Warning: CCharacterCommon::objOnLOS - can't get client unit!"));
}

TEST_F(CharacterLines, TheBuildingSeenFromEachSide)
{
    class Lodger : public TestCharacter
    {
    public:
        void enter(GameBuilding* building) { mBuilding = building; }
    };
    Lodger lodger;
    EXPECT_FALSE(lodger.isInBuilding());
    EXPECT_EQ(lodger.getMyBuilding(false), nullptr);

    GameBuilding server;
    GameBuilding client;
    lodger.enter(&server);
    EXPECT_TRUE(lodger.isInBuilding());
    EXPECT_EQ(lodger.getMyBuilding(true), &server);
    {
        test::LogCapture log;
        EXPECT_EQ(lodger.getMyBuilding(false), nullptr);
        EXPECT_TRUE(
            log.contains("Warning: CCharacterCommon::getMyBuilding - GameBuilding's ClientObject is NULL"));
    }
    server.setClientObject(&client);
    EXPECT_EQ(lodger.getMyBuilding(false), &client);

    lodger.resetBuildingCheck(false);
    EXPECT_TRUE(lodger.isInBuilding());
    lodger.resetBuildingCheck(true);
    EXPECT_FALSE(lodger.isInBuilding());
    lodger.enter(&server);
    lodger.resetMapState();
    EXPECT_FALSE(lodger.isInBuilding());

    // A building that goes leaves the characters standing in it.
    auto doomed = std::make_unique<GameBuilding>();
    lodger.enter(doomed.get());
    mController.mCharacters.push_back(&lodger);
    doomed.reset();
    mController.mCharacters.pop_back();
    EXPECT_FALSE(lodger.isInBuilding());
}
} // namespace
