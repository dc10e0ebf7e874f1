/*
 * Runs CCharacter::combatAttack through its outcomes and reads them from action points, queued
 * commands, window calls and the state of the characters involved. The fixture places an attacker
 * next to a victim, both with swords; tests then change the weapon, attack index, target tile or
 * forced rolls before attacking. A made attack shows as an animation command on the attacker, and
 * the characters it takes in appear as wait commands. The last tests follow a weapon leaving the
 * hand when it is dropped, disarmed or its holder dies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combatBody.h"
#include "combatKitGame.h"
#include "console/runtime/consoleVariables.h"
#include "qv/combat/attackObject.h"
#include "qv/partySystem.h"

namespace attack_test
{
using namespace test;

class CharacterAttack : public CombatKitGame
{
protected:
    // Member initializers have already run, so both fighters exist when the body makes the victim
    // the target. The message variables get known texts so that a window call can be matched
    // exactly.
    CharacterAttack()
    {
        useKitAttacks();
        mAttacker.setAP(10);
        mAttacker.setCombatTarget(mVictim.getID());
        mAttacker.mCurrentAttackIndex = KitRegular;
        Con::setVariableText("$msg_no_ammo", "Out of arrows.");
        Con::setVariableText("$msg_no_ap", "Too tired.");
    }
    ~CharacterAttack() override
    {
        Con::setVariableText("$msg_no_ammo", "");
        Con::setVariableText("$msg_no_ap", "");
    }

    /// The "Wait char" commands queued on the character, by victim id.
    static std::vector<std::int32_t> waitsFor(const CCharacter& character)
    {
        std::vector<std::int32_t> ids;
        for (std::uint32_t i = 0; i < character.getCmdCount(); ++i)
            if (character.getCmd(i).getCode() == unitCmd::CodeWaitCharacter)
                ids.push_back(character.getCmd(i).getParam(14));
        return ids;
    }
    /// The animation command's code and parameter 0, "" when none.
    static std::string animation(const CCharacter& character)
    {
        for (std::uint32_t i = 0; i < character.getCmdCount(); ++i)
            if (character.getCmd(i).getCategory() == unitCmd::CategoryAnimation)
                return std::to_string(character.getCmd(i).getCode()) + "/" +
                       std::to_string(character.getCmd(i).getParam(0));
        return "";
    }

    ControllerDouble mController;
    WindowsDouble mWindows;
    AudioDouble mAudio;
    CCharacter& mAttacker = fighter(1, {20, 20, 0}, KitSword);
    CCharacter& mVictim = fighter(2, {20, 21, 0}, KitSword);
};

TEST_F(CharacterAttack, AnArcherWithAnEmptyBowDoesNothing)
{
    mAttacker.getEquipment()[6] = CInvItem(KitBow, 1);
    mAttacker.mCurrentAttackIndex = KitShot;
    bool attacked = false;
    mAttacker.combatAttack(attacked);
    // The flag comes back true although no points are spent and no command is queued, so it cannot
    // be read as proof that an attack was made.
    EXPECT_TRUE(attacked);
    EXPECT_EQ(mAttacker.getAP(), 10);
    EXPECT_EQ(mAttacker.getCmdCount(), 0u);
    EXPECT_EQ(mAttacker.getCombatTarget(), &mVictim);
    EXPECT_TRUE(mWindows.mCalls.empty());

    // Under control the player hears of it and the target is dropped.
    CGC::get()->mControlledCharId = 1;
    // Slot 6 holds the bow, and its usage mode is set to the same attack as mCurrentAttackIndex.
    // Tile and direction get other values first so that their reset to -1 and 0 is visible.
    mAttacker.setSlotUsageMode(6, KitShot);
    mAttacker.mTargetTile = {20, 21, 0};
    mAttacker.mAreaAttackDir = 3;
    attacked = false;
    mAttacker.combatAttack(attacked);
    EXPECT_TRUE(attacked);
    EXPECT_EQ(mWindows.mCalls, CallLog{"line Out of arrows."});
    EXPECT_EQ(mAttacker.getCombatTarget(), nullptr);
    EXPECT_EQ(mAttacker.mTargetTile, (TilePos{-1, -1, -1}));
    EXPECT_EQ(mAttacker.mAreaAttackDir, 0);
    EXPECT_EQ(mAttacker.getAP(), 10);
    CGC::get()->mControlledCharId = -1;
}

TEST_F(CharacterAttack, TheCostIsPaidToTheLastPoint)
{
    struct Case
    {
        const char* what;
        std::int32_t ap;
        bool controlled;
        bool attacked;
        std::int32_t apAfter;
        bool animated;
    };
    // The attack costs 3 points: 3 leaves 0, 5 leaves 2, and 2 is refused with the points
    // untouched. A refusal sets the flag to false for a character not under control but to true
    // for a controlled one; in both cases no animation is queued and mAttacksThisTurn stays empty.
    const Case cases[] = {
        {"exactly the cost", 3, false, true, 0, true},
        {"more than the cost", 5, false, true, 2, true},
        {"one point short", 2, false, false, 2, false},
        {"one point short under control", 2, true, true, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mAttacker.clearCmds();
        mAttacker.mAttacksThisTurn.clear();
        mAttacker.setCombatTarget(mVictim.getID());
        mAttacker.setAP(c.ap);
        CGC::get()->mControlledCharId = c.controlled ? 1 : -1;
        mAttacker.setSlotUsageMode(6, KitRegular);
        // Starts as the opposite of the expected value, so the check passes only if combatAttack
        // writes the flag.
        bool attacked = !c.attacked;
        mAttacker.combatAttack(attacked);
        EXPECT_EQ(attacked, c.attacked);
        EXPECT_EQ(mAttacker.getAP(), c.apAfter);
        EXPECT_EQ(animation(mAttacker), c.animated ? "5/1" : "");
        EXPECT_EQ(mAttacker.mAttacksThisTurn,
                  c.animated ? std::vector<std::int32_t>{KitRegular} : std::vector<std::int32_t>{});
    }
    CGC::get()->mControlledCharId = -1;
}

TEST_F(CharacterAttack, AFeintOnACreatureIsANormalAttack)
{
    mAttacker.mCurrentAttackIndex = KitFeint;
    // The same attack index gives command 5 against creature type 1 and command 17 against type 0.
    // The second check compares only the code, leaving parameter 0 open.
    mVictim.setCreatureType(1);
    bool attacked = false;
    mAttacker.combatAttack(attacked);
    EXPECT_EQ(animation(mAttacker), "5/5");

    mAttacker.clearCmds();
    mAttacker.setAP(10);
    mVictim.setCreatureType(0);
    mAttacker.mNextRoll = {100};
    mAttacker.combatAttack(attacked);
    EXPECT_EQ(animation(mAttacker).substr(0, 3), "17/");
}

TEST_F(CharacterAttack, AKillingBlowNeedsAVictimStanding)
{
    for (const bool knockedDown : {false, true})
    {
        SCOPED_TRACE(knockedDown ? "knocked down" : "standing");
        mAttacker.clearCmds();
        mAttacker.setAP(10);
        // Each round starts with 1 hit point against a forced damage of 50, so the knockdown alone
        // decides: a standing victim brings command 6, one with two knockdown turns left the
        // ordinary 5.
        mVictim.setHP(1);
        mVictim.setKnockdownTurns(knockedDown ? 2 : 0);
        mAttacker.mNextRoll = {1, 1};
        mAttacker.mNextCritical = {true, true};
        mAttacker.mNextDamage = {50, 50};
        bool attacked = false;
        mAttacker.combatAttack(attacked);
        EXPECT_EQ(animation(mAttacker), knockedDown ? "5/1" : "6/1");
        // At exactly the attack's range the blow needs no approach; the
        // attacker slides back to where it stood afterwards.
        const unitCmd& last = mAttacker.getCmd(mAttacker.getCmdCount() - 1);
        if (!knockedDown)
        {
            EXPECT_EQ(last.getCode(), unitCmd::CodeMoveNoMech);
            EXPECT_EQ(last.getParam(8), 1);
        }
    }
}

TEST_F(CharacterAttack, AnAreaListsEachVictimOnce)
{
    CCharacter& neighbour = fighter(3, {21, 21, 0}, KitSword);
    CCharacter& outside = fighter(4, {22, 22, 0}, KitSword);
    for (CCharacter* each : {&mVictim, &neighbour, &outside})
        each->setInCombat(false);
    // The burst at 20, 21 reaches the victim and the neighbour at 21, 21 but not the character at
    // 22, 22. The victim is both the combat target and inside the area, yet its id is listed once.
    mAttacker.mCurrentAttackIndex = KitBurst;
    mAttacker.mTargetTile = {20, 21, 0};
    bool attacked = false;
    mAttacker.combatAttack(attacked);
    EXPECT_TRUE(attacked);
    EXPECT_EQ(waitsFor(mAttacker), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(animation(mAttacker), "5/6");

    // Tiles off the map add nobody; the main victim still counts.
    mAttacker.clearCmds();
    mAttacker.setAP(10);
    mAttacker.mTargetTile = {63, 63, 0};
    mAttacker.combatAttack(attacked);
    EXPECT_EQ(waitsFor(mAttacker), (std::vector<std::int32_t>{2}));
}

TEST_F(CharacterAttack, ABystanderInTheAreaJoinsTheFightAgainstTheAttacker)
{
    CPartySystem& parties = *CPartySystem::get();
    const std::int32_t raiders = parties.addParty("Raiders", 0);
    const std::int32_t farmers = parties.addParty("Farmers", 0);
    parties.addMemberToParty(mAttacker.getID(), raiders, 0);
    struct Case
    {
        const char* what;
        std::int32_t party;
        bool neverHostile;
        bool turns;
    };
    // The last flag covers several effects that go together: being in combat, having initiative, a
    // relation of -2 and seeing the attacker as an enemy. Sharing the attacker's party or being
    // never hostile prevents them all, though the attack itself is still made.
    const Case cases[] = {
        {"a bystander of no party", -1, false, true},
        {"a bystander of another party", farmers, false, true},
        {"one of the attacker's own party", raiders, false, false},
        {"one that is never hostile", -1, true, false},
    };
    std::int32_t id = 3;
    for (const Case& c : cases)
    {
        CCharacter& bystander = fighter(id, {21, 21, 0}, 0);
        bystander.setInCombat(false);
        bystander.setNeverHostile(c.neverHostile);
        if (c.party != -1)
            parties.addMemberToParty(bystander.getID(), c.party, 0);
        mAttacker.clearCmds();
        mAttacker.setAP(10);
        mAttacker.mCurrentAttackIndex = KitBurst;
        mAttacker.mTargetTile = {20, 21, 0};
        bool attacked = false;
        mAttacker.combatAttack(attacked);
        EXPECT_TRUE(attacked) << c.what;
        EXPECT_EQ(bystander.isInCombat(), c.turns) << c.what;
        EXPECT_EQ(CGC::get()->mCombatTurn.hasInitiative(bystander.getID()), c.turns) << c.what;
        EXPECT_EQ(bystander.getFactionRelationsWith(mAttacker) == -2, c.turns) << c.what;
        EXPECT_EQ(bystander.combatIsEnemy(&mAttacker), c.turns) << c.what;
        if (c.party == farmers)
        {
            EXPECT_TRUE(parties.isEnemyToParty(mAttacker.getID(), farmers)) << "its party marks the attacker";
        }
        // Off the area's tiles for the next case.
        bystander.setPos({30 + id, 40, 0}, false);
        bystander.setHP(0);
        // Emptied so that the initiative found in the next case comes from its own attack.
        CGC::get()->mCombatTurn.mInitiativeOrder.clear();
        ++id;
    }
    // The party system is a singleton, so both parties would otherwise remain for later tests.
    parties.setParties({});
}

TEST_F(CharacterAttack, AnUnknownAttackIsReportedAndNotMade)
{
    mAttacker.mCurrentAttackIndex = 40;
    // Starting from true shows that the failed lookup sets the flag to false.
    bool attacked = true;
    mAttacker.combatAttack(attacked);
    EXPECT_FALSE(attacked);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::combatAttack - attack data not found"));
    EXPECT_EQ(animation(mAttacker), "");
}

TEST_F(CharacterAttack, ADroppedWeaponGoesToTheInventory)
{
    mAttacker.mActionWeaponSelected = true;
    mAttacker.dropActiveWeapon();
    EXPECT_TRUE(mAttacker.getEquipment()[6].isEmpty());
    EXPECT_EQ(mAttacker.getItemCount(KitSword), 1);
    EXPECT_FALSE(mAttacker.mActionWeaponSelected);
    // The slot is already empty, so a second drop must not add another sword.
    mAttacker.dropActiveWeapon();
    EXPECT_EQ(mAttacker.getItemCount(KitSword), 1);
}

// Let fall or struck from the hand, the weapon leaves the body the player
// sees, and the fighter chooses a weapon anew.
TEST_F(CharacterAttack, ADroppedWeaponLeavesTheBodysHand)
{
    // The member function pointer lets both ways of losing the weapon run through the same checks.
    // Each case gets its own fighter, ids 11 and 12, because the first one no longer holds a
    // sword.
    struct Case
    {
        const char* what;
        void (CCharacter::*drop)();
    };
    CombatBody bodies(KitSword, KitDagger);
    std::int32_t id = 11;
    for (const Case& c :
         {Case{"let fall", &CCharacter::dropActiveWeapon}, Case{"disarmed", &CCharacter::disarm}})
    {
        SCOPED_TRACE(c.what);
        CCharacter& holder = fighter(id, {20 + id, 30, 0}, KitSword);
        ++id;
        holder.mActionWeaponSelected = true;
        RTSUnit& body = bodies.dress(holder);
        ASSERT_TRUE(CombatBody::shows(body, "sword"));
        (holder.*c.drop)();
        EXPECT_FALSE(CombatBody::shows(body, "sword"));
        EXPECT_EQ(holder.getItemCount(KitSword), 1);
        EXPECT_FALSE(holder.mActionWeaponSelected);
    }
}

TEST_F(CharacterAttack, TheDeadBodyLetsGoOfItsWeapon)
{
    CombatBody bodies(KitSword, KitDagger);
    RTSUnit& body = bodies.dress(mAttacker);
    // Without this check, the last one would also pass for a body that never showed the sword.
    ASSERT_TRUE(CombatBody::shows(body, "sword"));
    // Hit points are set to 0 by hand and onDeath is called directly, so no attack is involved.
    mAttacker.setHP(0);
    HitData hit;
    mAttacker.onDeath(hit, false, String());
    EXPECT_FALSE(CombatBody::shows(body, "sword")) << "the body the player sees holds nothing";
}
} // namespace attack_test
