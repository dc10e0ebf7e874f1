/*
 * Runs CCharacter::onDeath on a character at zero hit points and checks what it leaves in four
 * places: the command queue, the visible body, the controller and window doubles, and the game's
 * shared turn and map state. The fixture prepares killer and victim, killingHit builds the blow,
 * and the tests vary one circumstance of the death at a time. The doubles record calls as lines of
 * text in order, so most comparisons fix the sequence as well as the content. The same victim dies
 * repeatedly in several tests, which works because onDeath asks only for zero hit points.
 */
#include <gtest/gtest.h>

#include "combatDoubles.h"
#include "combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "support/turnOrder.h"

namespace death_test
{
using namespace test;

// Attack indices for HitData. They must follow the order of the list the fixture's constructor
// gives to setAttacks, or the death kinds below are tested with the wrong attack.
enum : std::int32_t
{
    Shoot = 3,
    Sweep = 4,
};

// The killer has id 1 and stands at (5, 5, 0), the victim beside it at (5, 6, 0). The victim's id
// is NoProxyId, which the recorded calls show as -2, so "death 1>-2" reads as killer 1 and this
// victim.
class CharacterDeath : public CombatGame
{
protected:
    CharacterDeath()
    {
        AttackData shoot;
        AttackData sweep;
        // Sets the sweep apart as the area attack; a critical blow with it keeps the plain front
        // death.
        sweep.attackType = 2;
        setAttacks({shoot, sweep});
        mKiller.setGridPosRaw({5, 5, 0});
        mDying.setGridPosRaw({5, 6, 0});
        // onDeath refuses anyone with hit points left, so the tests need this before their first
        // call.
        mDying.setHP(0);
        mDying.setServerUnit(&mServer);
        mDying.setClientUnit(&mUnit);
        mDying.getEquipment()[6] = CInvItem(CombatSword, 1);
        // Each callback appends its name to $order, so one string shows both that they ran and in
        // which order.
        Con::evaluateText("$order = \"\";"
                          "function Dying::onDeath() { $order = $order @ \"onDeath \"; }"
                          "function Dying::onDeathAnimEnd() { $order = $order @ \"onDeathAnimEnd \"; }");
        // The tag matches the script namespace of the two functions above; the victim has no
        // script object of its own to carry them.
        mDying.setCharTags({String("Dying")});
    }
    // The units are members of this class and are destroyed before the base fixture, so the
    // character has to drop its pointers to them first.
    ~CharacterDeath() override { mDying.clearUnits(); }

    // Leaves critical and fromBehind at their defaults; tests that need them set them on the
    // returned hit.
    HitData killingHit(std::uint32_t weapon, std::int32_t attack)
    {
        HitData hit;
        hit.attacker = &mKiller;
        hit.weapon = CInvItem(weapon, 1);
        hit.attackIndex = attack;
        return hit;
    }

    ControllerDouble mController;
    WindowsDouble mWindows;
    RTSUnit mServer;
    /// The body the player sees.
    UnitDouble mUnit;
    CCharacter& mKiller = add(1);
    // Without a script object of its own, so the unit binds to none.
    CCharacter& mDying = add(CCharacterCommon::NoProxyId);
};

// A single hit point is enough for refusal, and it comes before anything is queued or reported.
TEST_F(CharacterDeath, ALivingCharacterIsRefused)
{
    mDying.setHP(1);
    HitData hit = killingHit(CombatSword, 1);
    mDying.onDeath(hit, true, String());
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::onDeath - uh, the character isn't actually dead."));
    EXPECT_EQ(mDying.getCmdCount(), 0u);
    EXPECT_EQ(mController.mCalls, CallLog{});
}

// A victim already on the ground gets no command 10, the one that carries the death kind. Only 12
// and 13 are queued, the same pair as for a death without animation, and both script callbacks
// still run.
TEST_F(CharacterDeath, DeathWhileKnockedDownLeavesTheBodyAsItLies)
{
    mDying.setKnockdownTurns(2);
    mDying.setInCombat(true);
    HitData hit = killingHit(CombatSword, 1);
    mDying.onDeath(hit, true, String());
    EXPECT_EQ(queuedCommands(mDying), (CallLog{"12/4", "13/4"}));
    EXPECT_EQ(mUnit.mCalls,
              (CallLog{"denyAnimations", "hideWeapon 200", "hideCarried", "clearWaypoints", "marker 0"}))
        << "the body the player sees keeps still, puts its weapon away and drops its waypoints";
    EXPECT_TRUE(mUnit.mAnimationsDenied);
    EXPECT_EQ(mServer.getCollisionSuspendCount(), 1u) << "the server's unit stops colliding";
    EXPECT_FALSE(mDying.isInCombat());
    EXPECT_STREQ(Con::getVariableText("$order"), "onDeath onDeathAnimEnd ");
    EXPECT_EQ(mController.mCalls, CallLog{"death 1>-2"});
}

// Parameter 0 of the first command tells how to die: 0 from behind, 1 from the front, 100000 plus
// the weapon id for a critical melee blow, 200000 plus the id for a critical shot. A creature as
// killer falls back to 1 even with a critical shot.
TEST_F(CharacterDeath, DeathKindsFollowTheBlowThatKilled)
{
    struct Case
    {
        const char* name;
        std::uint32_t weapon;
        std::int32_t attack;
        bool critical;
        bool fromBehind;
        std::int32_t killerCreature;
        std::int32_t kind;
        const char* mesh;
    };
    const Case cases[] = {
        {"plain front", CombatSword, 1, false, false, 0, 1, ""},
        {"plain behind", CombatSword, 1, false, true, 0, 0, ""},
        {"critical melee", CombatSword, 1, true, false, 0, 100000 + CombatSword, ""},
        {"critical melee area keeps front", CombatSword, Sweep, true, false, 0, 1, ""},
        {"critical bow", CombatBow, Shoot, true, false, 0, 200000 + CombatBow, "v_projectile"},
        {"critical by a creature", CombatBow, Shoot, true, false, 3, 1, ""},
    };
    for (const Case& c : cases)
    {
        mDying.clearCmds();
        mUnit.mCalls.clear();
        mKiller.setCreatureType(c.killerCreature);
        HitData hit = killingHit(c.weapon, c.attack);
        hit.critical = c.critical;
        hit.fromBehind = c.fromBehind;
        mDying.onDeath(hit, true, String());
        ASSERT_GE(mDying.getCmdCount(), 2u) << c.name;
        EXPECT_EQ(mDying.getCmd(0).getCode(), 10) << c.name;
        EXPECT_EQ(mDying.getCmd(0).getParam(0), c.kind) << c.name;
        EXPECT_EQ(mDying.getCmd(1).getCode(), 8) << c.name;
        // The mesh is asked for before any other call on the body, so looking at the first entry
        // is enough.
        const bool meshShown = !mUnit.mCalls.empty() && mUnit.mCalls[0].rfind("mesh ", 0) == 0;
        EXPECT_EQ(meshShown ? mUnit.mCalls[0] : std::string(),
                  *c.mesh ? std::string("mesh ") + c.mesh + " 0" : std::string())
            << c.name;
    }
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::onDeath - couldn't find an extra mesh v_projectile."));
    mUnit.mMeshes = {"v_projectile"};
    mLog.clear();
    // The last case left a creature as killer, for which no mesh is requested; without this reset
    // the missing warning would prove nothing.
    mKiller.setCreatureType(0);
    HitData hit = killingHit(CombatBow, Shoot);
    hit.critical = true;
    mDying.onDeath(hit, true, String());
    EXPECT_FALSE(mLog.contains("Warning: CCharacter::onDeath - couldn't find an extra mesh v_projectile."));
}

// A given name travels as text parameter 22 and the numeric kind is then left out. With the
// animation flag false the queue holds just 12 and 13.
TEST_F(CharacterDeath, ANamedAnimationAndNoAnimation)
{
    HitData hit = killingHit(CombatSword, 1);
    mDying.onDeath(hit, true, String("fall_over"));
    EXPECT_EQ(mDying.getCmd(0).getParamS(22), String("fall_over"));
    EXPECT_FALSE(mDying.getCmd(0).hasParam(0));
    mDying.clearCmds();
    mDying.onDeath(hit, false, String());
    EXPECT_EQ(queuedCommands(mDying), (CallLog{"12/4", "13/4"}));
}

// Four deaths give three reports. A potion type decides first, then reportWithoutAttacker means
// bleeding even though an attacker is set, and a hit with neither flag nor attacker is not
// reported.
TEST_F(CharacterDeath, TheDeathIsReportedByItsCause)
{
    HitData potion;
    potion.potionType = 3;
    potion.reportWithoutAttacker = true;
    HitData bleeding;
    bleeding.reportWithoutAttacker = true;
    bleeding.attacker = &mKiller;
    HitData nobody;
    HitData weapon = killingHit(CombatSword, 1);
    for (HitData* hit : {&potion, &bleeding, &nobody, &weapon})
        mDying.onDeath(*hit, true, String());
    EXPECT_EQ(mController.mCalls, (CallLog{"potionDeath -2 type 3", "bleedingDeath -2", "death 1>-2"}));
}

TEST_F(CharacterDeath, TheDeadLeaveTheirTileAndTheQueue)
{
    test::setInitiativeIds(CGC::get()->mCombatTurn, {1, CCharacterCommon::NoProxyId});
    gGameMap->setGridSize(10, 10, 1);
    gGameMap->setOccupant(5, 6, 0, {CGameMap::OccupantCharacter, CCharacterCommon::NoProxyId});
    HitData hit = killingHit(CombatSword, 1);
    mDying.onDeath(hit, true, String());
    EXPECT_EQ(gGameMap->getOccupant(5, 6, 0).type, CGameMap::OccupantNone);
    EXPECT_EQ(mWindows.mCalls, CallLog{"queueRemove -2"});

    // One already ranked for the next turn leaves that order too.
    CombatTurn& turn = CGC::get()->mCombatTurn;
    turn.mNextTurnOrder = {{1, 4}, {CCharacterCommon::NoProxyId, 3}};
    mWindows.mCalls.clear();
    mDying.onDeath(hit, true, String());
    EXPECT_EQ(turn.mNextTurnOrder, (std::vector<InitiativeEntry>{{1, 4}}));
    // One removal for the current queue and a second for the entry in the next turn's order.
    EXPECT_EQ(mWindows.mCalls, (CallLog{"queueRemove -2", "queueRemove -2"}));
    turn.mNextTurnOrder.clear();
}

// mIronManFailed latches on the first death, so the second reports the death again but not the
// failure. The interface call is made both times.
TEST_F(CharacterDeath, AnIronmanGameFailsOnce)
{
    CGC::get()->mIronMan = true;
    mDying.setPC(true);
    HitData hit = killingHit(CombatSword, 1);
    mDying.onDeath(hit, false, String());
    mDying.onDeath(hit, false, String());
    EXPECT_TRUE(CGC::get()->mIronManFailed);
    EXPECT_EQ(mController.mCalls, (CallLog{"death 1>-2", "ironManFailed", "death 1>-2"}));
    EXPECT_EQ(mWindows.mCalls, (CallLog{"interface 0 0", "interface 0 0"}));
}
} // namespace death_test
