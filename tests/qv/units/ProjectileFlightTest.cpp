// The projectile's flight and impact on its client ghost: who is rolled
// for, how a victim reacts, arming, the shooter's own unit, the impact's
// shield, area damage and miss reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "krn_common/randomSystem.h"
#include "krn_common/unitCmd.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/character/character.h"
#include "qv/combat/attackObject.h"
#include "qv/gameSystems.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/items/itemFixtures.h"
#include "qv/units/projectileData.h"
#include "qv/units/projectileTestScene.h"
#include "qv/units/unitBodies.h"
#include "qv/units/unitGame.h"
#include "scene/sceneContainer.h"
#include "support/fatalRecorder.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace projectile_flight_test
{
// Item ids known to this test's own item file. The fixture gives each its kind, weapon class and
// flags, and a test picks the impact's behaviour by putting one of them into mWeapon.
constexpr std::uint32_t kBow = 730;
constexpr std::uint32_t kAcid = 731;
constexpr std::uint32_t kShield = 732;
constexpr std::uint32_t kPowder = 733;
constexpr std::uint32_t kFire = 734;

// Stands in for the random source where the outcome depends on a draw: it returns 1 each time, an
// odd number. The fixture's destructor removes it, so a test that installs it need not.
std::int32_t gOddDraw()
{
    return 1;
}

using test::GhostShot;
using Wall = test::ShotWall;

/// An attack whose roll the test sets and whose rolls it counts, in every
/// copy the projectiles make.
class CountedAttack : public AttackObject
{
public:
    // Counts real rolls against a character; previews and calls without a target get the set
    // result but leave the counts alone.
    Attempt tryToHit(CCharacter* target, bool preview) override
    {
        if (!preview && target)
            ++(*mRolls)[target->getID()];
        Attempt attempt;
        attempt.result = mRollResult;
        return attempt;
    }
    std::unique_ptr<AttackObject> clone() const override { return std::make_unique<CountedAttack>(*this); }
    // Shared on purpose: clone copies the pointer and not the map, so rolls made by the
    // projectile's copy are counted in the same map the test reads through its own attack. With a
    // plain map the test would see no rolls at all.
    std::shared_ptr<std::map<std::int32_t, std::int32_t>> mRolls =
        std::make_shared<std::map<std::int32_t, std::int32_t>>();
    std::int32_t mRollResult = Hit;
};

/// An attack whose every hit deals the set damage.
class DamagingAttack : public AttackObject
{
public:
    // Whatever the result held is wiped first, so damage and dr are the two values that reach the
    // impact. The target and the three flags have no influence.
    void calcHitData(HitResult& result, CCharacter*, bool, bool, bool) override
    {
        result = HitResult();
        result.damage = mDamage;
        result.dr = mDr;
    }
    // The projectile works on a clone, so the override and the numbers set by the test have to
    // come along in it.
    std::unique_ptr<AttackObject> clone() const override { return std::make_unique<DamagingAttack>(*this); }
    std::int32_t mDamage = 3;
    std::int32_t mDr = 0;
};

/// The combat log as lines, over the game's own controller.
class LoggedGame : public CGC
{
public:
    // This and the other overrides record the call and do not pass it on to CGC. Order matters to
    // the tests, which compare the whole list, so lines are appended as the calls come in.
    void reportMiss(CCharacterCommon* attacker, CCharacterCommon* victim) override
    {
        mLines.push_back("miss " + idOf(attacker) + " " + idOf(victim));
    }
    void reportDodge(CCharacterCommon* attacker, CCharacterCommon* dodger, bool) override
    {
        mLines.push_back("dodge " + idOf(attacker) + " " + idOf(dodger));
    }
    void reportBlock(CCharacterCommon* attacker, CCharacterCommon* blocker, std::int32_t amount,
                     std::int32_t dr, bool block) override
    {
        // The flag separates two outcomes: "block" for a parried shot and "shield" for one that
        // struck the shield. The amounts go to a list of their own so that tests interested in the
        // order of lines need not know them.
        mLines.push_back(std::string(block ? "block " : "shield ") + idOf(attacker) + " " + idOf(blocker));
        mBlockedAmounts.push_back(std::to_string(amount) + "/" + std::to_string(dr));
    }
    /// The damage met and the resistance of each block the log was given.
    std::vector<std::string> mBlockedAmounts;
    void reportAttackEffect(CCharacterCommon* attacker, CCharacterCommon& victim, const char* effect,
                            const std::vector<AttackEffect>&, const HitData&, std::int32_t) override
    {
        mLines.push_back(std::string(effect) + " " + idOf(attacker) + " " + idOf(&victim));
    }
    void reportDamage(CCharacterCommon*, CCharacterCommon& victim, const HitData&, const AppliedEffects&) override
    {
        // Names the victim alone, unlike the lines above; the attacker does not appear in damage
        // lines.
        mLines.push_back("damage " + idOf(&victim));
    }
    void addGridFire(const TilePos& tile, const String& prefab, float rotation) override
    {
        // The rotation is fixed at four decimals so that it can be compared as text, for example
        // 5.4978.
        char line[96];
        std::snprintf(line, sizeof(line), "fire %d,%d %s %.4f", tile.x, tile.y, prefab.c_str(), double(rotation));
        mFires.push_back(line);
    }
    std::vector<std::string> mFires;
    static std::string idOf(const CCharacterCommon* character)
    {
        return character ? std::to_string(character->getID()) : "none";
    }
    std::vector<std::string> mLines;
};

/// Ground at z = 0 over x 2..3 only.
class GroundPatch : public SceneObject
{
public:
    GroundPatch()
    {
        // The type mask is what lets a search for terrain find this object. Its box is 0.1 thick
        // to either side of z = 0, since the ground itself is flat, and the world box has to be
        // brought up to date after the object box is set.
        setTypeMask(TerrainObjectType);
        setObjBox(Box3F(Point3F(2.0f, -5.0f, -0.1f), Point3F(3.0f, 5.0f, 0.1f)));
        updateWorldBox();
    }
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override
    {
        // Both ends on the same side of z = 0 means no crossing. This also keeps the division
        // below from meeting zero, because the two heights then differ.
        if ((start.z < 0.0f) == (end.z < 0.0f))
            return false;
        // The fraction of the ray at which z reaches 0. From z 0.2 to -0.3 it is 0.2 / 0.5 = 0.4,
        // so a ray that covers 2.5 in x crosses at x = 1, which lies off the patch.
        const float t = start.z / (start.z - end.z);
        const float x = start.x + (end.x - start.x) * t;
        if (x < 2.0f || x > 3.0f)
            return false;
        info->t = t;
        info->normal = Point3F(0.0f, 0.0f, 1.0f);
        info->object = this;
        return true;
    }
};

class ProjectileFlight : public ::testing::Test
{
protected:
    ProjectileFlight()
    {
        // The body comes first because the creature type registered next refers to it by name, and
        // characters of type 0 get their units from there.
        mBodyData = mBodies.define(mFolder, "body.dts", test::unitShapeBytes("obj_", {}), "PfBody",
                                   "boundingBox = \"0.5 0.5 0.5\";");
        CConverter::get()->addCreatureType(0, "Human", "PfBody");
        gGameMap->setGridSize(20, 20, 1);
        test::setBlockedTiles({});
        // Times are written in milliseconds and kept in ticks of 32: an arming delay of 320 is 10
        // ticks, a lifetime of 640 is 20. The tile function returns entries split by semicolons,
        // each starting with an x and y offset from the tile hit.
        Con::evaluateText("function AnimScheme_default(%s) { return \"\"; } loadAnimScheme(\"default\");"
                          "datablock ProjectileData(PfArrow) { muzzleVelocity = 20; };"
                          "datablock ProjectileData(PfArmedArrow) { muzzleVelocity = 20; armingDelay = 320; };"
                          "datablock ProjectileData(PfStone) { isBallistic = true; muzzleVelocity = 12;"
                          "  armingDelay = 320; };"
                          "datablock ProjectileData(PfClientCopy) { charDamageEmitterIdx = 4; };"
                          "datablock ProjectileData(PfFading) { lifetime = 640; fadeDelay = 320; };"
                          "function PfThreeTiles(%size) { return \"0,0,100;1,0,60;-1,0,30\"; }");

        // The three weapons of class 7 differ in their flag, which leads the impact to acid, black
        // powder or liquid fire; the bow is an ordinary shot without any of them.
        InvItemInfo bow = test::makeItemInfo(kBow, ItemType::Weapon);
        bow.weaponClass = 5;
        InvItemInfo acid = test::makeItemInfo(kAcid, ItemType::Weapon);
        acid.weaponClass = 7;
        acid.flags = ItemFlag::Acid;
        InvItemInfo shield = test::makeItemInfo(kShield, ItemType::Shield);
        InvItemInfo powder = test::makeItemInfo(kPowder, ItemType::Weapon);
        powder.weaponClass = 7;
        powder.flags = ItemFlag::BlackPowder;
        InvItemInfo fire = test::makeItemInfo(kFire, ItemType::Weapon);
        fire.weaponClass = 7;
        fire.flags = ItemFlag::LiquidFire;
        const std::string bytes = test::itemsFile({bow, acid, shield, powder, fire});
        // The stream reads straight from the string's memory, so the string has to live until
        // loading is done. The const_cast is there for the constructor's parameter type; the
        // stream is opened for reading and not for writing.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");

        // Tests choose a row through mAttackIndex: 0 is a plain attack with an area function, 1 a
        // multi-projectile attack and 2 a cursor-centric one.
        mGame.mAttacks.resize(3);
        mGame.mAttacks[2].attackType = 1; // cursor-centric
        mGame.mAttacks[0].tilesFunction = "PfThreeTiles";
        mGame.mAttacks[1].attackType = 4; // multi-projectile
        // Moves the clock away from 0. A test below sets a shot's start time back by its flight
        // time, and that unsigned subtraction would wrap if the clock still stood at the start.
        Sim::advanceTime(10000);
    }
    ~ProjectileFlight() override
    {
        // The random source and the two script variables outlive a single test, so they are taken
        // back here even when a test stopped early.
        CRandomSystem::setSource(nullptr);
        (void)Con::removeVariable("$gridFireCentralPrefab");
        (void)Con::removeVariable("$gridFireSidePrefab");
        // Many shots delete themselves when they end; the pointers have turned null for those, and
        // what remains is deleted here.
        for (SimObjectPtr<Projectile>& shot : mShots)
            if (shot)
                shot->deleteObject();
        // The game's list holds plain pointers to the characters, so it is emptied while they
        // still exist. Their script objects go next, before the fixture's members are destroyed.
        mGame.mCharacters.clear();
        for (const auto& made : mCharacters)
            if (SimObject* proxy = made->getScriptObject())
                proxy->deleteObject();
        for (SceneObject* object : mScene)
        {
            // An object must leave its container before it is deleted, or the container would keep
            // a pointer to freed memory.
            if (object->getContainer())
                object->getContainer()->removeObject(object);
            delete object;
        }
    }

    /// A living human on the tile, listed with the game; with a unit, its
    /// client unit stands at the tile's centre in the client container.
    CCharacter& character(std::int32_t id, const TilePos& tile, bool withUnit = true)
    {
        // Held through unique_ptr so that the reference returned stays good when later calls make
        // the vector grow.
        mCharacters.push_back(std::make_unique<CCharacter>());
        CCharacter& made = *mCharacters.back();
        made.setID(id);
        // Ten hit points are what the damage figures in the tests are set against: 3 leaves a
        // survivor with 7, while 12 kills.
        made.setHP(10);
        made.setName("Pf");
        made.setCreatureType(0);
        made.setGridPosRaw(tile);
        // Area attacks find their victims through the tile's occupant, so a character without a
        // unit can still be hit by them. A shot in flight needs the unit.
        gGameMap->setTileOccupant(tile, CGameMap::OccupantCharacter, id);
        mGame.mCharacters.push_back(&made);
        if (withUnit)
        {
            test::BodyUnit* unit = mBodies.make(id, true);
            made.setClientUnit(unit);
            unit->setPosition(centreOf(tile), Point3F(0.0f, 0.0f, 0.0f));
            // A unit may already be in a container at this point; it is added just when it is in
            // none, so that it is not added twice.
            if (!unit->getContainer())
            {
                EXPECT_TRUE(gClientContainer.addObject(unit));
            }
        }
        return made;
    }
    static Point3F centreOf(const TilePos& tile)
    {
        // The map is 20 tiles wide with its middle at the world's origin: tile 12 has its centre
        // at x = 2.5, tile 8 at -1.5 and tile 2 at -7.5.
        return Point3F(float(tile.x - 10) + 0.5f, float(tile.y - 10) + 0.5f, 0.0f);
    }
    /// Where shots fly: half way up a unit's box.
    static Point3F chestOf(const TilePos& tile)
    {
        return centreOf(tile) + Point3F(0.0f, 0.0f, 0.25f);
    }

    /// The server object and its ghost of the datablock, fired from..to
    /// with the attack (none: no attack).
    GhostShot* fire(const char* datablock, const Point3F& from, const Point3F& to, AttackObject* attack,
                    SimObject* source = nullptr)
    {
        auto* data = dynamic_cast<ProjectileData*>(Sim::lookupObject(datablock));
        EXPECT_NE(data, nullptr);
        auto* server = new Projectile();
        // Start, target and source are set before the object is added, because its flight is
        // worked out from them at that point. The attack is given afterwards.
        server->mCurrPosition = from;
        server->mTargetPosition = to;
        server->mSourceObjectId = source ? std::int32_t(source->getId()) : -1;
        EXPECT_TRUE(server->setDataBlock(data));
        EXPECT_TRUE(server->addToSim());
        mShots.emplace_back(server);
        server->setAttack(attack);

        auto* ghost = new GhostShot();
        ghost->makeGhost();
        EXPECT_TRUE(ghost->onNewDataBlock(data, false));
        // Copies by hand what a network update would bring, so that a ghost can be tested without
        // a connection.
        ghost->mStartPosition = server->mStartPosition;
        ghost->mStartTime = server->mStartTime;
        ghost->mTargetPosition = server->mTargetPosition;
        ghost->mGravity = server->mGravity;
        ghost->mCurrPosition = server->mCurrPosition;
        ghost->mCurrVelocity = server->mCurrVelocity;
        ghost->mDeltaBase = server->mCurrPosition;
        if (auto* unit = dynamic_cast<GameBase*>(source))
            ghost->mSourceObject = unit;
        // Both links are made before the ghost is added, since on being added it takes the attack
        // and the speed from its server object.
        ghost->setServerObject(server);
        server->setClientObject(ghost);
        EXPECT_TRUE(ghost->addToSim());
        mShots.emplace_back(ghost);
        return ghost;
    }

    /// Ticks the ghost until it explodes, at most ticks times.
    static void fly(GhostShot* ghost, std::int32_t ticks)
    {
        // Stops at the explosion so that tests can read the position at which the shot ended.
        // Running out of ticks is not reported here; callers check hasExploded themselves.
        for (std::int32_t i = 0; i < ticks && !ghost->hasExploded(); ++i)
            ghost->processTick(nullptr);
    }

    Wall* addWall()
    {
        auto* wall = new Wall();
        mScene.push_back(wall);
        // Added to the client container because the ghost, and not the server object, looks for
        // collisions. The fixture's destructor removes and frees the wall.
        EXPECT_TRUE(gClientContainer.addObject(wall));
        return wall;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;
    LoggedGame mGame;
    test::MountedFolder mFolder{"projectileflight"};
    test::UnitBodies mBodies;
    RTSUnitData* mBodyData = nullptr;
    std::vector<std::unique_ptr<CCharacter>> mCharacters;
    std::vector<SimObjectPtr<Projectile>> mShots;
    std::vector<SceneObject*> mScene;
};

TEST_F(ProjectileFlight, ABystanderBeforeTheTargetDefendsWithoutARoll)
{
    // The archer gets no unit, so nothing of it stands at the shot's start. On this row the
    // bystander is at x = -1.5 and the target at x = 6.5.
    CCharacter& archer = character(501, {2, 10, 0}, false);
    CCharacter& bystander = character(502, {8, 10, 0});
    CCharacter& target = character(503, {16, 10, 0});
    CountedAttack attack;
    attack.mAttackIndex = 0;
    attack.mAttacker = &archer;
    attack.mTarget = &target;
    attack.mPrimaryTarget = &target;
    attack.mWeapon = CInvItem(kBow, 1);
    test::LogCapture log;
    GhostShot* ghost = fire("PfArrow", chestOf({2, 10, 0}), chestOf({16, 10, 0}), &attack);
    fly(ghost, 60);

    // Asked through count, because the index operator would create an entry with 0 for the id.
    EXPECT_EQ(attack.mRolls->count(bystander.getID()), 0u) << "the bystander is never rolled";
    ASSERT_NE(ghost->getAttack(), nullptr);
    ASSERT_TRUE(ghost->getAttack()->hasAttackAttemptResult(bystander.getID()));
    const std::int32_t result = ghost->getAttack()->getAttackAttemptResult(bystander.getID());
    // Which of the two defences is chosen is left to chance, so the test accepts both and then
    // follows the one that came up. What it rules out is a hit.
    EXPECT_TRUE(result == AttackObject::Block || result == AttackObject::Dodge) << result;
    EXPECT_TRUE(ghost->hasExploded());
    EXPECT_TRUE(ghost->isHidden());
    if (result == AttackObject::Dodge)
    {
        // The dodger lets the shot pass on to the target, which is rolled.
        EXPECT_EQ((*attack.mRolls)[target.getID()], 1);
        // 4 lies between the bystander and the target, so a shot ending beyond it has passed the
        // first and reached the second.
        EXPECT_GT(ghost->mCurrPosition.x, 4.0f);
    }
    else
    {
        EXPECT_LT(ghost->mCurrPosition.x, 0.0f) << "stopped by the blocking bystander";
    }
}

/// A shot that strikes whoever it is rolled against, for the damage set.
class StrikingAttack : public DamagingAttack
{
public:
    // Strikes any target; how hard is left to the calcHitData inherited from DamagingAttack.
    Attempt tryToHit(CCharacter* target, bool preview) override
    {
        if (!preview && target)
            mRolled.push_back(target->getID());
        Attempt attempt;
        attempt.result = Hit;
        return attempt;
    }
    std::unique_ptr<AttackObject> clone() const override { return std::make_unique<StrikingAttack>(*this); }
    std::vector<std::int32_t> mRolled;
};

// A shot the target dodges flies on: whoever stands behind it, the archer's
// own ally too, is rolled against when the shot reaches them, and may fall.
TEST_F(ProjectileFlight, ADodgedShotFliesOnAndMayStrikeTheArchersAllyBehind)
{
    CCharacter& archer = character(531, {2, 10, 0}, false);
    CCharacter& target = character(532, {8, 10, 0});
    CCharacter& ally = character(533, {14, 10, 0});
    StrikingAttack attack;
    attack.mAttackIndex = 0;
    attack.mAttacker = &archer;
    attack.mTarget = &target;
    attack.mPrimaryTarget = &target;
    attack.mWeapon = CInvItem(kBow, 1);
    // More than the 10 hit points a character has, so a single strike kills and isAlive alone
    // tells whether the ally was met.
    attack.mDamage = 12;
    // The dodge is settled and marked as already played before the shot starts, so the flight
    // neither rolls for the target nor makes it react again. The test can then look at what
    // happens behind it.
    attack.setAttackAttemptResult(target.getID(), AttackObject::Dodge);
    attack.setReactedToAttackAttempt(target.getID());
    test::LogCapture log;
    // Aimed at the target's tile, x = -1.5, while the ally stands at x = 4.5. The shot can reach
    // the ally only by flying on past its aim.
    GhostShot* ghost = fire("PfArrow", chestOf({2, 10, 0}), chestOf({8, 10, 0}), &attack);
    fly(ghost, 60);

    EXPECT_TRUE(ghost->hasExploded());
    EXPECT_GT(ghost->mCurrPosition.x, centreOf({8, 10, 0}).x) << "past the dodging target";
    EXPECT_EQ(target.getHP(), 10);
    EXPECT_FALSE(ally.isAlive()) << "the ally behind took the shot";
}

TEST_F(ProjectileFlight, TheFirstChosenTargetBeforeTheCurrentOneIsABystanderToo)
{
    // An area attack moved on to another victim: the one it was first
    // aimed at, now standing in front, defends without a roll.
    CCharacter& archer = character(521, {2, 10, 0}, false);
    CCharacter& first = character(522, {8, 10, 0});
    CCharacter& current = character(523, {16, 10, 0});
    CountedAttack attack;
    attack.mAttackIndex = 0;
    attack.mAttacker = &archer;
    attack.mPrimaryTarget = &first;
    attack.mTarget = &current;
    attack.mWeapon = CInvItem(kBow, 1);
    test::LogCapture log;
    GhostShot* ghost = fire("PfArrow", chestOf({2, 10, 0}), chestOf({16, 10, 0}), &attack);
    // One tick is enough: at 20 units a second it covers about 0.64, with the first victim still 6
    // away. The defence is decided as the shot sets out and not when it arrives.
    ghost->processTick(nullptr);
    EXPECT_EQ(attack.mRolls->count(first.getID()), 0u);
    ASSERT_TRUE(ghost->getAttack()->hasAttackAttemptResult(first.getID()));
    const std::int32_t result = ghost->getAttack()->getAttackAttemptResult(first.getID());
    EXPECT_TRUE(result == AttackObject::Block || result == AttackObject::Dodge) << result;
}

TEST_F(ProjectileFlight, AVictimAlreadyAnimatingCountsAsReactedAndTheAttackerWaits)
{
    CCharacter& archer = character(511, {2, 10, 0}, false);
    CCharacter& target = character(512, {12, 10, 0});
    // Gives the victim a command of the animation kind, which makes it busy. The dodge then has no
    // room to play, yet must still count.
    target.addCmd(unitCmd(5, unitCmd::CategoryAnimation));
    CountedAttack attack;
    attack.mAttackIndex = 0;
    attack.mAttacker = &archer;
    attack.mTarget = &target;
    attack.mWeapon = CInvItem(kBow, 1);
    // The result is known but, unlike in the test above, the reaction is not marked as played, so
    // the first tick has to deal with it.
    attack.setAttackAttemptResult(target.getID(), AttackObject::Dodge);
    // Rules out the other reason for a missing dodge command, a victim that cannot dodge in the
    // first place.
    ASSERT_TRUE(target.canDodge());
    test::LogCapture log;
    GhostShot* ghost = fire("PfArrow", chestOf({2, 10, 0}), chestOf({12, 10, 0}) + Point3F(2, 0, 0), &attack);
    ghost->processTick(nullptr);

    EXPECT_EQ(target.getCmdCount(), 1u) << "no dodge command over the running animation";
    EXPECT_TRUE(ghost->getAttack()->isReactedToAttackAttempt(target.getID()));
    EXPECT_EQ(target.getCombatState().successfulDefences, 1);
    // The attacker gets a single command that carries the target's id, which ties its wait to this
    // victim.
    ASSERT_EQ(archer.getCmdCount(), 1u);
    EXPECT_EQ(archer.getCmd(0).getCode(), 11);
    EXPECT_EQ(archer.getCmd(0).getParam(14), target.getID());
    EXPECT_EQ(mGame.mLines, (std::vector<std::string>{"dodge 511 512"}));

    // The reaction is played once: later steps add nothing.
    ghost->processTick(nullptr);
    EXPECT_EQ(archer.getCmdCount(), 1u);
    EXPECT_EQ(target.getCombatState().successfulDefences, 1);
}

TEST_F(ProjectileFlight, ArmingBouncesOrIgnoresEarlyHitsAndExplodesLaterOnes)
{
    addWall();
    CCharacter& archer = character(521, {2, 10, 0}, false);
    struct Case
    {
        const char* datablock;
        std::uint32_t ticksLived;
        bool explodes;
    };
    // The tick count is the one before the step; processTick adds one before the arming delay is
    // checked.
    const Case cases[] = {
        {"PfStone", 4, false},      // tick 5 of an arming delay of 10 ticks: bounces
        {"PfStone", 10, true},      // tick 11: explodes
        {"PfArmedArrow", 4, false}, // a straight shot ignores the early hit
        {"PfArrow", 0, true},       // no arming delay: the first hit explodes
    };
    for (const Case& c : cases)
    {
        AttackObject attack;
        attack.mAttacker = &archer;
        attack.mAttackIndex = 1;
        GhostShot* ghost = fire(c.datablock, Point3F(-3.0f, 0.5f, 1.0f), Point3F(3.0f, 0.5f, 1.0f), &attack);
        ASSERT_NE(ghost, nullptr);
        // The step spans the wall at x = 0.
        if (ghost->getTrajectory().isValid())
        {
            const double flight = ghost->getTrajectory().flightTime();
            // Sets the start back by the whole flight time, so that the curve is already at its
            // end when the tick runs and one step leads from x = -3 to x = 3, through the wall.
            ghost->mStartTime = Sim::getCurrentTime() - std::uint32_t(flight * 1000.0);
        }
        else
            ghost->mCurrVelocity = Point3F(4.5f / Projectile::TickSeconds, 0.0f, 0.0f);
        // Kept for the bounce check, where a negative product of the old and new x speed means
        // that the shot turned round.
        const Point3F before = ghost->mCurrVelocity;
        ghost->mTickCount = c.ticksLived;
        ghost->processTick(nullptr);
        EXPECT_EQ(ghost->hasExploded(), c.explodes) << c.datablock << " " << c.ticksLived;
        if (c.explodes)
        {
            EXPECT_NEAR(ghost->mCurrPosition.x, 0.0f, 1e-3f) << c.datablock;
        }
        else if (std::string(c.datablock) == "PfStone")
        {
            EXPECT_LT(ghost->mCurrVelocity.x * before.x, 0.0f) << "the bounce turns the shot back";
            // The bounced shot is put 0.05 in front of the wall rather than on it, on the side it
            // came from.
            EXPECT_NEAR(ghost->mCurrPosition.x, -0.05f, 1e-3f);
        }
        else
        {
            EXPECT_GT(ghost->mCurrPosition.x, 0.0f) << "flown through";
        }
    }
}

TEST_F(ProjectileFlight, TheShootersOwnUnitIsPassedThrough)
{
    addWall();
    CCharacter& archer = character(531, {9, 10, 0});
    // Handed to fire as the source, which is how the ghost knows whose unit to leave out of its
    // collision search.
    RTSUnit* archerUnit = archer.getClientUnit(false);
    ASSERT_NE(archerUnit, nullptr);
    AttackObject attack;
    attack.mAttacker = &archer;
    attack.mAttackIndex = 1;
    // The shot starts behind the archer and crosses its unit before the wall.
    GhostShot* ghost = fire("PfArrow", Point3F(-4.0f, 0.5f, 0.25f), Point3F(4.0f, 0.5f, 0.25f), &attack, archerUnit);
    fly(ghost, 40);
    EXPECT_TRUE(ghost->hasExploded());
    EXPECT_NEAR(ghost->mCurrPosition.x, 0.0f, 1e-3f) << "stopped by the wall, not by the shooter";
    // The unit must be hittable again after the step, or later shots would pass through the archer
    // as well.
    EXPECT_TRUE(archerUnit->isCollisionEnabled()) << "its collision is given back";
}

TEST_F(ProjectileFlight, ThreeFailedBuildsLogOneError)
{
    test::FatalRecorder fatal;
    CCharacter& archer = character(541, {2, 10, 0}, false);
    AttackObject attack;
    attack.mAttacker = &archer;
    test::LogCapture log;
    // A target that is not a number makes the curve impossible to solve, so each try at building
    // it fails.
    const float nan = std::nanf("");
    GhostShot* ghost = fire("PfStone", Point3F(0, 0, 1), Point3F(nan, 0, 1), &attack);
    ASSERT_NE(ghost, nullptr);
    std::int32_t errors = 0;
    for (const std::string& message : test::FatalRecorder::messages())
        errors += message.find("Projectile::setAttack - failed to build a trajectory!") != std::string::npos;
    // Both objects are given the attack, and each reports once for all its tries, which makes two
    // messages.
    EXPECT_EQ(errors, 2) << "one for the server object and one for its ghost";
    EXPECT_TRUE(log.contains("Error: Projectile::setAttack - failed to build a trajectory!"));
    EXPECT_FALSE(ghost->getTrajectory().isValid());
}

TEST_F(ProjectileFlight, WithoutAClientTheServerObjectEndsAtItsLifetime)
{
    // PfArrow sets no lifetime, so the default of 625 ticks applies.
    auto* data = dynamic_cast<ProjectileData*>(Sim::lookupObject("PfArrow"));
    ASSERT_NE(data, nullptr);
    // Held through a pointer that turns null on deletion, since the shot deletes itself inside
    // processTick and a plain pointer could not be asked afterwards.
    SimObjectPtr<Projectile> server = new Projectile();
    server->mTargetPosition = Point3F(0, 0, 0);
    ASSERT_TRUE(server->setDataBlock(data));
    ASSERT_TRUE(server->addToSim());
    mShots.push_back(server);
    // A target at the start: the shot rises.
    EXPECT_EQ(server->mCurrVelocity, Point3F(0, 0, 20));
    // Runs 624 ticks, after which the shot must still be there; the single tick that follows is
    // the 625th and ends it.
    for (std::int32_t i = 0; i < data->lifetime - 1; ++i)
        server->processTick(nullptr);
    ASSERT_TRUE(server);
    server->processTick(nullptr);
    EXPECT_FALSE(server) << "deleted at the lifetime";
}

TEST_F(ProjectileFlight, TheShotFadesAfterItsFadeDelay)
{
    struct Case
    {
        const char* datablock;
        std::uint32_t ticks;
        float delta;
        float fade;
    };
    // The ticks beyond the fade delay are divided by the whole lifetime and not by what is left of
    // it: at tick 15, with a delay of 10 and a lifetime of 20, the fade is 1 - 5 / 20 = 0.75. The
    // last row, tick 16 drawn half a tick back, gives the same value as 15 full ticks.
    const Case cases[] = {
        {"PfArrow", 0, 0.0f, 1.0f},   // fade delay and lifetime 625 ms:
        {"PfArrow", 19, 0.0f, 1.0f},  // the shot never fades
        {"PfFading", 10, 0.0f, 1.0f}, // 10 ticks of delay, 20 of life
        {"PfFading", 15, 0.0f, 0.75f},
        {"PfFading", 16, 0.5f, 0.75f}, // the tick to come counts by halves
    };
    for (const Case& c : cases)
    {
        GhostShot* ghost = fire(c.datablock, Point3F(0, 0, 0), Point3F(5, 0, 0), nullptr);
        // The age is set by hand and interpolateTick called alone, so neither movement nor
        // collisions play a part.
        ghost->mTickCount = c.ticks;
        ghost->interpolateTick(c.delta);
        EXPECT_FLOAT_EQ(ghost->getFadeValue(), c.fade) << c.datablock << " " << c.ticks;
    }
}

TEST_F(ProjectileFlight, TheGhostFliesAsFastAsItsServerObject)
{
    // The client's copy of a datablock lacks the speed and the hit-effect
    // slots, which never travel: the ghost takes its server object's.
    auto* served = dynamic_cast<ProjectileData*>(Sim::lookupObject("PfArrow"));
    auto* clientCopy = dynamic_cast<ProjectileData*>(Sim::lookupObject("PfClientCopy"));
    ASSERT_NE(served, nullptr);
    ASSERT_NE(clientCopy, nullptr);
    auto* server = new Projectile();
    server->mTargetPosition = Point3F(1, 0, 0);
    ASSERT_TRUE(server->setDataBlock(served));
    ASSERT_TRUE(server->addToSim());
    mShots.emplace_back(server);
    auto* ghost = new GhostShot();
    ghost->makeGhost();
    ASSERT_TRUE(ghost->onNewDataBlock(clientCopy, false));
    // Before the ghost is added it still has the speed of its own datablock, which sets none and
    // so holds the default of 50.
    EXPECT_EQ(ghost->mMuzzleVelocity, 50.0f);
    ghost->setServerObject(server);
    server->setClientObject(ghost);
    ASSERT_TRUE(ghost->addToSim());
    mShots.emplace_back(ghost);
    EXPECT_EQ(ghost->mMuzzleVelocity, 20.0f);
    // The client's copy says 4 for this slot. Reading 0 shows that the value came from the server
    // object, as the speed of 20 does.
    EXPECT_EQ(ghost->mDamageEmitterIdx, 0);
    EXPECT_EQ(ghost->mImpactEmitterIdx, -1);
}

TEST_F(ProjectileFlight, AShotBelowItsTargetTileMeetsTheGroundUnderIt)
{
    auto* patch = new GroundPatch();
    mScene.push_back(patch);
    ASSERT_TRUE(gClientContainer.addObject(patch));
    CCharacter& archer = character(631, {2, 10, 0}, false);
    struct Case
    {
        std::int32_t targetTileX;
        bool explodes;
    };
    // The step crosses z = 0 off the patch; only the ray down from the
    // target's height at the new position meets it, and only for a shot
    // at a tile.
    for (const Case& c : {Case{12, true}, Case{-1, false}})
    {
        AttackObject attack;
        attack.mAttacker = &archer;
        attack.mAttackIndex = 1;
        // A tile of -1 stands for a shot that is not aimed at a tile; this alone decides between
        // the two cases.
        attack.mTargetTile[0] = c.targetTileX;
        GhostShot* ghost = fire("PfArrow", Point3F(0, 0, 0.2f), Point3F(2.5f, 0, 0.5f), &attack);
        // Dividing by the tick length makes one step exactly this vector: from (0, 0, 0.2) to
        // (2.5, 0, -0.3). It crosses z = 0 at x = 1, beside the patch, but ends above x 2..3 where
        // the patch lies.
        ghost->mCurrVelocity = Point3F(2.5f, 0.0f, -0.5f) / Projectile::TickSeconds;
        ghost->processTick(nullptr);
        EXPECT_EQ(ghost->hasExploded(), c.explodes) << c.targetTileX;
        if (c.explodes)
        {
            EXPECT_NEAR(ghost->mCurrPosition.x, 2.5f, 1e-3f);
            EXPECT_NEAR(ghost->mCurrPosition.z, 0.0f, 1e-3f);
        }
    }
}

TEST_F(ProjectileFlight, ADeadCharacterInThePathIsNotHit)
{
    addWall();
    CCharacter& archer = character(601, {2, 10, 0}, false);
    CCharacter& body = character(602, {8, 10, 0});
    // The body keeps its unit in the container, right in the line of the shot, so passing it
    // depends on the hit points and not on the unit being gone.
    body.setHP(0);
    AttackObject attack;
    attack.mAttacker = &archer;
    attack.mAttackIndex = 1;
    GhostShot* ghost = fire("PfArrow", chestOf({2, 10, 0}), Point3F(4, 0.5f, 0.25f), &attack);
    fly(ghost, 40);
    EXPECT_TRUE(ghost->hasExploded());
    EXPECT_NEAR(ghost->mCurrPosition.x, 0.0f, 1e-3f) << "flown over the body to the wall";
    // No result may be stored for the dead: neither a roll nor a defence took place.
    EXPECT_FALSE(ghost->getAttack()->hasAttackAttemptResult(body.getID()));
    EXPECT_TRUE(body.getClientUnit(false)->isCollisionEnabled());
}

TEST_F(ProjectileFlight, TheCollisionCallbackMayDeleteTheProjectile)
{
    addWall();
    CCharacter& archer = character(611, {2, 10, 0}, false);
    // The callback deletes the shot while its own processTick is still running, so the code after
    // the callback must notice that the object is gone before it touches any member.
    Con::evaluateText("function PfArrow::onCollision(%data, %proj, %col, %fade, %pos, %normal)"
                      "{ $pfCollided = %fade; %proj.delete(); }");
    AttackObject attack;
    attack.mAttacker = &archer;
    attack.mAttackIndex = 1;
    GhostShot* ghost = fire("PfArrow", Point3F(-2, 0, 1), Point3F(2, 0, 1), &attack);
    // The raw pointer is stale once the callback has run; this one turns null and also ends the
    // loop. The wall is 2 away and a tick covers 0.64, so ten ticks are plenty.
    SimObjectPtr<Projectile> watched(ghost);
    for (std::int32_t i = 0; i < 10 && watched; ++i)
        watched->processTick(nullptr);
    EXPECT_FALSE(watched) << "gone, and nothing touched it after the callback";
    EXPECT_STREQ(Con::getVariableText("$pfCollided"), "1") << "called with the fade value";
    Con::evaluateText("$pfCollided = \"\";");
}

TEST_F(ProjectileFlight, ACursorCentricAttackLeavesTheVictimUnhit)
{
    CCharacter& archer = character(621, {2, 10, 0}, false);
    CCharacter& victim = character(622, {12, 10, 0});
    AttackObject attack;
    attack.mAttackIndex = 2;
    attack.mAttacker = &archer;
    attack.mTarget = &victim;
    attack.mWeapon = CInvItem(kBow, 1);
    // A hit is already on record and would cost the victim hit points under row 0. With the
    // cursor-centric row the collision drops the attack without a line in the log.
    attack.setAttackAttemptResult(victim.getID(), AttackObject::Hit);
    GhostShot* ghost = fire("PfArrow", chestOf({2, 10, 0}), chestOf({12, 10, 0}), &attack);
    ghost->onCollision(chestOf({12, 10, 0}), Point3F(-1, 0, 0), victim.getClientUnit(false));
    EXPECT_TRUE(mGame.mLines.empty());
    EXPECT_EQ(victim.getHP(), 10);
    EXPECT_FALSE(ghost->isAttackSet());
}

// ---- The impact --------------------------------------------------------------------

TEST_F(ProjectileFlight, ADodgeRolledAtTheImpactIsReportedOnceAndOneSeenInFlightIsNot)
{
    // The one behind the target, met by a shot the target dodged: rolled
    // only when the shot reaches them, and their dodge still shows.
    CCharacter& archer = character(571, {2, 10, 0}, false);
    CCharacter& behind = character(572, {12, 10, 0});
    CountedAttack attack;
    attack.mAttackIndex = 0;
    attack.mAttacker = &archer;
    attack.mWeapon = CInvItem(kBow, 1);
    attack.mRollResult = AttackObject::Dodge;
    GhostShot* ghost = fire("PfArrow", chestOf({2, 10, 0}), chestOf({12, 10, 0}), &attack);
    // The collision is called directly, so no reaction in flight comes before it and the roll has
    // to happen here, exactly once.
    ghost->onCollision(chestOf({12, 10, 0}), Point3F(-1, 0, 0), behind.getClientUnit(false));
    EXPECT_EQ((*attack.mRolls)[behind.getID()], 1);
    EXPECT_EQ(mGame.mLines, (std::vector<std::string>{"dodge 571 572"}));
    EXPECT_EQ(behind.getHP(), 10);

    // A dodge the target made in flight was reported then, not again.
    mGame.mLines.clear();
    CCharacter& target = character(573, {12, 12, 0});
    AttackObject seen;
    seen.mAttackIndex = 0;
    seen.mAttacker = &archer;
    seen.mTarget = &target;
    seen.mWeapon = CInvItem(kBow, 1);
    seen.setAttackAttemptResult(target.getID(), AttackObject::Dodge);
    // This mark makes the difference to the first half: the dodge has been shown, so the impact
    // must not log it a second time.
    seen.setReactedToAttackAttempt(target.getID());
    GhostShot* second = fire("PfArrow", chestOf({2, 12, 0}), chestOf({12, 12, 0}), &seen);
    second->onCollision(chestOf({12, 12, 0}), Point3F(-1, 0, 0), target.getClientUnit(false));
    EXPECT_TRUE(mGame.mLines.empty());
    EXPECT_EQ(target.getHP(), 10);
}

TEST_F(ProjectileFlight, AcidAgainstABlockingShieldDestroysIt)
{
    CCharacter& archer = character(551, {2, 10, 0}, false);
    CCharacter& victim = character(552, {12, 10, 0});
    // Slot 6 is where getShield finds the shield, as the check below confirms; destroying it has
    // to empty the slot as well.
    victim.getEquipment()[6] = CInvItem(kShield, 1);
    // Starts as true so that the reset caused by the loss of the shield can be seen.
    victim.mActionArmorSelected = true;
    ASSERT_NE(victim.getShield(), nullptr);
    AttackObject attack;
    attack.mAttackIndex = 1;
    attack.mAttacker = &archer;
    attack.mTarget = &victim;
    attack.mWeapon = CInvItem(kAcid, 1);
    attack.setAttackAttemptResult(victim.getID(), AttackObject::Block);
    GhostShot* ghost = fire("PfArrow", centreOf({2, 10, 0}), centreOf({12, 10, 0}), &attack);
    ghost->onCollision(centreOf({12, 10, 0}), Point3F(-1, 0, 0), victim.getClientUnit(false));
    EXPECT_EQ(victim.getShield(), nullptr) << "the shield is gone";
    EXPECT_FALSE(victim.getEquipment()[6].isValid());
    EXPECT_FALSE(victim.mActionArmorSelected) << "its fighter chooses its equipment again";
    // The shield's loss is logged before the block that caused it.
    EXPECT_EQ(mGame.mLines, (std::vector<std::string>{"acid_shield 551 552", "block 551 552"}));
    EXPECT_FALSE(ghost->isAttackSet());
    EXPECT_EQ(victim.getHP(), 10) << "a block takes no hit";
}

// The combat log's line for an arrow on the shield shows the arrow's damage
// against the resistance that met it; a parried arrow is no hit, its line
// has no numbers to show.
TEST_F(ProjectileFlight, AnArrowOnTheShieldLogsItsDamageAndTheResistanceThatMetIt)
{
    CCharacter& archer = character(581, {2, 14, 0}, false);
    const struct
    {
        std::int32_t result;
        const char* line;
        const char* amounts;
    } rows[] = {
        {AttackObject::HitShield, "shield 581 583", "6/2"},
        {AttackObject::Block, "block 581 584", "0/0"},
    };
    std::int32_t id = 583;
    for (const auto& row : rows)
    {
        mGame.mLines.clear();
        mGame.mBlockedAmounts.clear();
        // The tile is worked out before the id is counted up: 583 stands at y 14 and 584 at y 15.
        // The two victims thus have separate tiles and the second shot cannot meet the first unit.
        const TilePos at{12, id - 569, 0};
        CCharacter& victim = character(id++, at);
        victim.getEquipment()[6] = CInvItem(kShield, 1);
        DamagingAttack attack;
        attack.mDamage = 6;
        attack.mDr = 2;
        attack.mAttackIndex = 0;
        attack.mAttacker = &archer;
        attack.mTarget = &victim;
        attack.mWeapon = CInvItem(kBow, 1);
        attack.setAttackAttemptResult(victim.getID(), row.result);
        GhostShot* ghost = fire("PfArrow", centreOf({2, at.y, 0}), centreOf(at), &attack);
        ghost->onCollision(centreOf(at), Point3F(-1, 0, 0), victim.getClientUnit(false));
        ASSERT_FALSE(mGame.mLines.empty()) << row.line;
        // Compares the first line alone, because a shot on the shield may go on to log damage.
        EXPECT_EQ(mGame.mLines.front(), row.line);
        EXPECT_EQ(mGame.mBlockedAmounts, (std::vector<std::string>{row.amounts})) << row.line;
    }
}

TEST_F(ProjectileFlight, BlackPowderHitsEveryCharacterOfItsTilesOnceCentreFirst)
{
    // No one here has a unit: the powder looks at the occupants of its tiles, so the characters'
    // places on the map are enough.
    CCharacter& archer = character(561, {2, 2, 0}, false);
    character(562, {9, 10, 0}, false);
    character(563, {11, 10, 0}, false);
    character(564, {10, 10, 0}, false);
    character(565, {10, 11, 0}, false); // beside the area
    AttackObject attack;
    attack.mAttackIndex = 0;
    attack.mAttacker = &archer;
    attack.mWeapon = CInvItem(kPowder, 1);
    GhostShot* ghost = fire("PfArrow", centreOf({2, 2, 0}), centreOf({10, 10, 0}), &attack);
    // An id on a tile that names no living character is passed over.
    gGameMap->setTileOccupant(TilePos{9, 10, 0}, CGameMap::OccupantCharacter, 999);
    ghost->onCollision(centreOf({10, 10, 0}), Point3F(0, 0, 1), nullptr);
    // The function's offsets lead to (10, 10), (11, 10) and (9, 10), worked through in that order.
    // The third tile now carries id 999, so 562 is not found there and two lines remain.
    EXPECT_EQ(mGame.mLines, (std::vector<std::string>{"damage 564", "damage 563"}));
    EXPECT_EQ(Con::getVariableText("$tile_effect_value"), std::string()) << "removed after gathering";
}

TEST_F(ProjectileFlight, TheSurvivorsOfAnAreaTurnOnTheThrower)
{
    Con::evaluateText("function PfFireTiles(%size) { return \"0,0,100;1,0,50\"; }");
    struct Case
    {
        std::uint32_t weapon;
        const char* tiles;
    };
    const Case cases[] = {{kPowder, "PfThreeTiles"}, {kFire, "PfFireTiles"}};
    // Counted up through both cases, so that an attitude left from the first cannot be taken for
    // one from the second.
    std::int32_t id = 740;
    for (const Case& c : cases)
    {
        CCharacter& thrower = character(id++, {2, 2, 0}, false);
        CCharacter& survivor = character(id++, {10, 10, 0}, false);
        CCharacter& killed = character(id++, {11, 10, 0}, false);
        // One hit point against the attack's 3 damage; the survivor keeps 7 of 10.
        killed.setHP(1);
        mGame.mAttacks[0].tilesFunction = c.tiles;
        DamagingAttack attack;
        attack.mAttackIndex = 0;
        attack.mAttacker = &thrower;
        attack.mWeapon = CInvItem(c.weapon, 1);
        GhostShot* ghost = fire("PfArrow", centreOf({2, 2, 0}), centreOf({10, 10, 0}), &attack);
        ghost->onCollision(centreOf({10, 10, 0}), Point3F(0, 0, 1), nullptr);
        EXPECT_EQ(survivor.getAttitude(thrower.getID()), -10) << c.weapon;
        EXPECT_TRUE(killed.isDead()) << c.weapon;
        EXPECT_EQ(killed.getAttitude(thrower.getID()), 0) << "the dead turn on no one";
        // The next case puts new characters on the same two tiles, so the old ids have to be
        // cleared first.
        gGameMap->clearTileOccupant(TilePos{10, 10, 0});
        gGameMap->clearTileOccupant(TilePos{11, 10, 0});
    }
    mGame.mAttacks[0].tilesFunction = "PfThreeTiles";
}

// Offsets too large for any map (script data) are off it too.
TEST_F(ProjectileFlight, AnAreaAtTheMapCornerSkipsTheTilesOffTheMap)
{
    CCharacter& archer = character(571, {5, 5, 0}, false);
    character(572, {0, 0, 0}, false);
    AttackObject attack;
    attack.mAttackIndex = 0;
    attack.mAttacker = &archer;
    attack.mWeapon = CInvItem(kPowder, 1);
    // Builds 25 offsets from -2 to 2 in both directions and one at the ends of the 32-bit range.
    // Around tile (0, 0) just the 9 without a negative part are on the map, and one of them holds
    // a character.
    Con::evaluateText("function PfCornerTiles(%size) { %t = \"\"; for (%x = -2; %x <= 2; %x++)"
                      "  for (%y = -2; %y <= 2; %y++) %t = %t @ %x @ \",\" @ %y @ \",50;\";"
                      "  return %t @ \"2147483647,-2147483648,5;\"; }");
    mGame.mAttacks[0].tilesFunction = "PfCornerTiles";
    GhostShot* ghost = fire("PfArrow", centreOf({5, 5, 0}), centreOf({0, 0, 0}), &attack);
    ghost->onCollision(centreOf({0, 0, 0}), Point3F(0, 0, 1), nullptr);
    EXPECT_EQ(mGame.mLines, (std::vector<std::string>{"damage 572"}));
}

TEST_F(ProjectileFlight, LiquidFireDrivesCreaturesOffAlongTheOtherAxisNeverTwoToOneTile)
{
    CCharacter& thrower = character(591, {2, 2, 0}, false);
    // The centre creature faces diagonally: backing off keeps the y step
    // first (an odd draw), but a wall stands there, so it keeps the x step.
    CCharacter& first = character(592, {10, 10, 0});
    // A quarter of pi, so the tile behind lies off along both axes. That step is split into one in
    // x to (9, 10) and one in y to (10, 9).
    first.getClientUnit(false)->mFacing = 0.7853982f;
    // The second backs straight onto the tile the first has taken.
    CCharacter& second = character(593, {9, 11, 0});
    // Blocks the y step, which the odd draw puts first, and so leaves the creature (9, 10).
    test::setBlockedTiles({{10, 9}});
    CRandomSystem::setSource(&gOddDraw);
    Con::evaluateText("function PfFireTiles(%size) { return \"0,0,100;-1,1,50\"; }"
                      "$gridFireCentralPrefab = \"fire_centre.prefab\"; $gridFireSidePrefab = \"fire_side.prefab\";");
    mGame.mAttacks[0].tilesFunction = "PfFireTiles";
    AttackObject attack;
    attack.mAttackIndex = 0;
    attack.mAttacker = &thrower;
    attack.mWeapon = CInvItem(kFire, 1);
    GhostShot* ghost = fire("PfArrow", centreOf({2, 2, 0}), centreOf({10, 10, 0}), &attack);
    ghost->onCollision(centreOf({10, 10, 0}), Point3F(0, 0, 1), nullptr);

    // The centre uses its own prefab without rotation. The side tile, offset (-1, 1), is turned by
    // seven quarters of pi, 5.4978.
    EXPECT_EQ(mGame.mFires, (std::vector<std::string>{"fire 10,10 fire_centre.prefab 0.0000",
                                                     "fire 9,11 fire_side.prefab 5.4978"}));
    // The first found a tile to back onto; the second's one tile behind it,
    // (9, 10), was the one the first took along its other axis, so the
    // second was left to the path search.
    EXPECT_TRUE(first.isBeingPushed());
    EXPECT_FALSE(second.isBeingPushed());
    // While the impact runs, the tile taken by the first creature has to count as occupied for the
    // second. Afterwards it must be free again, as no one has moved there yet.
    EXPECT_EQ(gGameMap->getTileOccupantId(9, 10, 0), CGameMap::FreeId) << "reservations end with the impact";
    EXPECT_EQ(gGameMap->getPassabilityTestingMode(), 0);
}

TEST_F(ProjectileFlight, AWallHitReportsTheMissUnlessMultiProjectile)
{
    Wall* wall = addWall();
    CCharacter& archer = character(581, {2, 10, 0}, false);
    CCharacter& target = character(582, {12, 10, 0}, false);
    struct Case
    {
        std::int32_t attackIndex;
        std::vector<std::string> lines;
    };
    // The two rows differ in the attack type alone: one shot of many that strikes a wall is not
    // logged as a miss.
    for (const Case& c : {Case{0, {"miss 581 582"}}, Case{1, {}}})
    {
        mGame.mLines.clear();
        AttackObject attack;
        attack.mAttackIndex = c.attackIndex;
        attack.mAttacker = &archer;
        attack.mTarget = &target;
        attack.mWeapon = CInvItem(kBow, 1);
        GhostShot* ghost = fire("PfArrow", centreOf({2, 10, 0}), centreOf({12, 10, 0}), &attack);
        ghost->onCollision(Point3F(0, 0, 0), Point3F(-1, 0, 0), wall);
        EXPECT_EQ(mGame.mLines, c.lines) << c.attackIndex;
        EXPECT_FALSE(ghost->isAttackSet());
        // Removal reports nothing more.
        ghost->deleteObject();
        EXPECT_EQ(mGame.mLines, c.lines) << c.attackIndex;
    }
}
} // namespace projectile_flight_test

namespace projectile_pair_test
{
TEST(ProjectilePair, TheGhostResolvesTheShotAndTheServerObjectFollowsItOut)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CGameSystems systems;
    gGameMap->setGridSize(20, 20, 1);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    Con::evaluateText("datablock ProjectileData(PpArrow) { muzzleVelocity = 20; };");
    auto* data = dynamic_cast<ProjectileData*>(Sim::lookupObject("PpArrow"));
    ASSERT_NE(data, nullptr);
    // Lives on the stack, so it has to be taken out of the client container before the test
    // returns.
    test::ShotWall wall;
    ASSERT_TRUE(gClientContainer.addObject(&wall));

    SimObjectPtr<Projectile> shot = new Projectile();
    shot->mCurrPosition = Point3F(-9, 0, 1);
    shot->mTargetPosition = Point3F(9, 0, 1);
    ASSERT_TRUE(shot->setDataBlock(data));
    ASSERT_TRUE(shot->addToSim());
    AttackObject attack;
    // 7 is a mark to recognise the attack by once it has been copied to the ghost.
    attack.mAttackIndex = 7;
    shot->setAttack(&attack);
    pair.server->activateGhosting();
    SimObjectPtr<Projectile> ghost = pair.ghostOf<Projectile>(shot.getPointer(), 4);
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->getServerObject(), shot.getPointer());
    ASSERT_NE(ghost->getAttack(), nullptr) << "the ghost copies its server object's attack";
    EXPECT_EQ(ghost->getAttack()->mAttackIndex, 7);
    // Equal contents but separate objects: each side owns its copy, and the ghost's results do not
    // reach the server's through a shared pointer.
    EXPECT_NE(ghost->getAttack(), shot->getAttack());

    // The wall is 9 away at 0.64 a tick, about 15 ticks, so 40 leaves room for the ghost's late
    // start. The loop also stops if the ghost vanishes, which the check after it would then
    // report.
    for (std::int32_t i = 0; i < 40 && ghost && !ghost->hasExploded(); ++i)
        pair.step();
    ASSERT_TRUE(ghost);
    EXPECT_TRUE(ghost->hasExploded());
    EXPECT_NEAR(ghost->mCurrPosition.x, 0.0f, 1e-3f);
    pair.step(4);
    EXPECT_FALSE(shot) << "the server object ends once its ghost has exploded";
    pair.step(8);
    EXPECT_FALSE(ghost) << "and takes its ghost with it";
    gClientContainer.removeObject(&wall);
}
} // namespace projectile_pair_test

namespace projectile_script_test
{
/// The game scripts' "createProjectile", as the units call it.
constexpr const char* kCreateProjectile =
    "function createProjectile(%from, %to, %unit, %data)"
    "{ %shot = new Projectile() { dataBlock = %data; initialPosition = %from; targetPosition = %to;"
    "  sourceObject = %unit; }; return %shot; }";

// Adds to the shared unit fixture the one script function the units call to make a shot, and a
// datablock for it to use.
class ProjectileScript : public test::UnitGame
{
protected:
    ProjectileScript() : UnitGame("projectilescript", "PsBody", test::unitShapeBytes("obj_", {}))
    {
        Con::evaluateText(kCreateProjectile);
        Con::evaluateText("datablock ProjectileData(PsArrow) { muzzleVelocity = 20; };");
    }
};

TEST_F(ProjectileScript, AUnitFiresThroughTheScriptAndTheShotFliesFromIt)
{
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CCharacter& archer = character(701, {5, 5, 0});
    RTSUnit* server = nullptr;
    RTSUnit* ghost = nullptr;
    // An ASSERT inside the helper returns from the helper alone; this wrapper ends the test too,
    // so the two unit pointers are not used unset.
    ASSERT_NO_FATAL_FAILURE(mBodies.spawnOverPair(pair, archer, server, ghost));
    AttackObject attack;
    attack.mAttackIndex = 3;
    Point3F aim = server->getPosition() + Point3F(0.0f, 10.0f, 0.0f);
    server->createProjectile(aim, "PsArrow", attack, 0.0f);
    // The shot's id is noted on the client unit although the server unit was asked to fire.
    ASSERT_EQ(ghost->mProjectileIds.size(), 1u);
    SimObjectPtr<Projectile> shot =
        dynamic_cast<Projectile*>(Sim::lookupObjectById(SimObjectId(ghost->mProjectileIds[0])));
    ASSERT_TRUE(shot) << "the script made a registered projectile of the datablock";
    EXPECT_EQ(shot->mSourceObject.getPointer(), server);
    ASSERT_NE(shot->getAttack(), nullptr);
    // The script function knows nothing of attacks, so the 3 shows that createProjectile attached
    // the attack to the object the script returned.
    EXPECT_EQ(shot->getAttack()->mAttackIndex, 3);
    EXPECT_NEAR(shot->mCurrVelocity.length(), 20.0f, 1e-3f);

    auto* flying = pair.ghostOf<Projectile>(shot.getPointer(), 3);
    ASSERT_NE(flying, nullptr);
    // The source is translated on the way: the server shot names the server's unit, its ghost the
    // unit's ghost.
    EXPECT_EQ(flying->mSourceObject.getPointer(), ghost) << "the shooter's ghost";
    EXPECT_NE(flying->getAttack(), nullptr);
    EXPECT_GT(flying->mCurrPosition.y, shot->mStartPosition.y) << "it flies toward the aim";
    // Ends the shot while the connected pair still exists, instead of leaving it to the teardown.
    shot->deleteObject();
}
} // namespace projectile_script_test
