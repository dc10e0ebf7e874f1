/*
 * Checks what a landed hit does to its victim: hit points, timed penalties, damage to armour,
 * queued reactions, script hooks, sounds and blood. Tests build a HitData with swordHit, change
 * the fields they care about and pass it to onHit, which looks up the attack by index and applies
 * its effects. Results are read from the combat state, from the victim's command queue and from
 * the call logs of the controller, window, audio and unit doubles. The attack table is shared
 * through CGC, so tests either overwrite the Stat entry or replace the whole list with setAttacks,
 * after which the fixture's index names no longer apply.
 */
#include <gtest/gtest.h>

#include "combatDoubles.h"
#include "combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/combat/attackObject.h"

namespace hits_test
{
using namespace test;

// The values have to match the order in which the fixture hands its attacks to setAttacks.
enum : std::int32_t
{
    // Attack indices after the three plain ones.
    Everything = 3,
    Penalties = 4,
    Impale = 5,
    Stat = 6,
};

class CharacterHits : public CombatGame
{
protected:
    CharacterHits()
    {
        AttackData everything;
        everything.damageType = 2;
        // For the timed penalties the second argument is the number of turns and the third the
        // amount: effect(6, 2, 5) ends up as the pair {5, 2}, amount first. Some effects read the
        // second argument differently: 25 takes it as the armour damage and 9 as a stat index.
        everything.effects = {effect(6, 2, 5),  effect(7, 2, 5), effect(8, 2, 5),  effect(9, 0, 3),
                              effect(11, 2),    effect(15, 2),   effect(16, 2),    effect(21, 2),
                              effect(22, 2, 3), effect(25, 4),   effect(26, 3),    effect(29, 2)};
        AttackData penalties;
        // The amount is left at 0 and a named script function supplies it instead.
        penalties.effects = {effect(6, 2, 0, "pen6"), effect(7, 2, 0, "pen7"), effect(8, 2, 0, "pen8")};
        AttackData impale;
        impale.effects = {effect(14, 3)};
        // Left empty on purpose: it reserves an index whose attack single tests overwrite.
        AttackData stat;
        setAttacks({everything, penalties, impale, stat});
        mAttacker.setName("Att");
        mVictim.setName("Vic");
        mVictim.setHP(30);
        // The attacker stands two tiles away on the -x side, which decides the way a plant turns.
        mAttacker.setGridPosRaw({5, 5, 0});
        mVictim.setGridPosRaw({7, 5, 0});
        mAttacker.getEquipment()[6] = CInvItem(CombatSword, 1);
        mVictim.getEquipment()[3] = CInvItem(CombatArmour, 1);
    }

    // Starts from an unblocked, non-critical hit that knocks nobody down; tests change the
    // returned record before passing it on.
    HitData swordHit(std::int32_t attack, std::int32_t damage = 4)
    {
        HitData hit;
        hit.attacker = &mAttacker;
        hit.weapon = CInvItem(CombatSword, 1);
        hit.weaponClass = 1;
        hit.attackIndex = attack;
        hit.damage = damage;
        return hit;
    }

    // The stand-ins come first: the characters join the stand-in controller.
    ControllerDouble mController;
    WindowsDouble mWindows;
    AudioDouble mAudio;
    CCharacter& mAttacker = add(1);
    CCharacter& mVictim = add(5);
};

TEST_F(CharacterHits, ABlockedHitKeepsOnlyBleedingArmourAndNet)
{
    HitData hit = swordHit(Everything);
    // A net is used because the net effect works only with a net weapon; a sword would leave it
    // out for a reason other than the shield.
    hit.weapon = CInvItem(CombatNet, 1);
    hit.shieldStruck = true;
    mVictim.onHit(hit, true);
    const CombatState& state = mVictim.getCombatState();
    EXPECT_TRUE(state.thcPenalties.empty() && state.blockPenalties.empty() && state.dodgePenalties.empty());
    EXPECT_EQ(state.crippledTurns + state.immobilizedTurns + state.chokingTurns + state.slowedTurns, 0);
    EXPECT_EQ(state.apPenalty, 0);
    EXPECT_EQ(mVictim.getStatEntry(0)->penalty, 0);
    // The entry reads 3 damage for 2 turns, from effect(22, 2, 3).
    EXPECT_EQ(state.bleeding, (std::vector<TimedDamage>{{3, 2, 1}}));
    EXPECT_EQ(mVictim.getEquipment()[3].properties[CInvItem::PropDamageTaken], 4);
    EXPECT_EQ(state.nettedTurns, 3);
    // The log is compared whole, so it also proves that a blocked hit sends no action point
    // penalty and no damage report.
    EXPECT_EQ(mController.mCalls, (CallLog{"effect 1>5 net 0", "armour 1>5 armour 4"}));
    // The shield stops effects, not damage: 30 - 4 = 26.
    EXPECT_EQ(mVictim.getHP(), 26);
    EXPECT_EQ(mAttacker.getCombatState().damageDealt, 4);
    EXPECT_TRUE(mLog.contains("Test: Armour damage from attack effect: Success. Damage to <armour> = 4"));
}

TEST_F(CharacterHits, AnOpenHitAppliesEveryEffectAndReportsThem)
{
    HitData hit = swordHit(Everything);
    mVictim.onHit(hit, true);
    const CombatState& state = mVictim.getCombatState();
    EXPECT_EQ(state.thcPenalties, (std::vector<TimedAmount>{{5, 2}}));
    EXPECT_EQ(state.blockPenalties, (std::vector<TimedAmount>{{5, 2}}));
    EXPECT_EQ(state.dodgePenalties, (std::vector<TimedAmount>{{5, 2}}));
    EXPECT_EQ(state.crippledTurns, 2);
    EXPECT_EQ(state.immobilizedTurns, 2);
    EXPECT_EQ(state.chokingTurns, 2);
    EXPECT_EQ(state.slowedTurns, 2);
    EXPECT_EQ(state.apPenalty, 2);
    EXPECT_EQ(state.nettedTurns, 0) << "only a net weapon nets";
    // The damage report carries the timed effects as id:amount/turns, so 22:3/2 is the bleeding of
    // 3 for 2 turns. Effects that only set a counter are not in it.
    EXPECT_EQ(mController.mCalls, (CallLog{"apPenalty 5 2", "damage 1>5 4 6:5/2 7:5/2 8:5/2 22:3/2",
                                           "armour 1>5 armour 4"}));
    EXPECT_EQ(queuedCommands(mVictim), CallLog{"9/2 p0=1"});
    ASSERT_EQ(mAttacker.getCmdCount(), 1u);
    EXPECT_EQ(mAttacker.getCmd(0).getCode(), 11);
    EXPECT_EQ(mAttacker.getCmd(0).getParam(14), 5);
}

TEST_F(CharacterHits, PassiveValuesReplaceCountersAndAddToPenalties)
{
    CGC::get()->mPassiveEffects[1] = {effect(6, 1, 3), effect(15, 5), effect(22, 4, 1)};
    HitData hit = swordHit(Everything);
    hit.passiveTriggered = true;
    mVictim.onHit(hit, true);
    const CombatState& state = mVictim.getCombatState();
    // The passive effect adds to the attack's own: amount 5 + 3 = 8 and turns 2 + 1 = 3.
    EXPECT_EQ(state.thcPenalties, (std::vector<TimedAmount>{{8, 3}}));
    // A counter is replaced, not summed: the passive 5 takes the place of the attack's 2, where a
    // sum would give 7.
    EXPECT_EQ(state.immobilizedTurns, 5);
    // Bleeding does neither: the passive effect adds a second entry beside the first.
    EXPECT_EQ(state.bleeding, (std::vector<TimedDamage>{{3, 2, 1}, {1, 4, 1}}));

    // Without an attacker the passive branch never runs.
    CCharacter& other = add(6);
    HitData loose = swordHit(Everything);
    loose.attacker = nullptr;
    loose.passiveTriggered = true;
    other.onHit(loose, true);
    // The 2 turns come from the attack alone; the passive effect would have made them 5.
    EXPECT_EQ(other.getCombatState().immobilizedTurns, 2);
}

TEST_F(CharacterHits, PenaltyFormulasRunToHitThenDodgeThenBlock)
{
    Con::evaluateText("$order = \"\";"
                      "function pen6(%ap) { $order = $order @ \"6\"; return 1; }"
                      "function pen7(%ap) { $order = $order @ \"7\"; return 2; }"
                      "function pen8(%ap) { $order = $order @ \"8\"; return 3; }");
    HitData hit = swordHit(Penalties);
    mVictim.onHit(hit, false);
    // The attack lists its effects as 6, 7, 8, yet they run as 6, 8, 7, so the order is set by
    // onHit and not by the list. Formulas with side effects depend on it.
    EXPECT_STREQ(Con::getVariableText("$order"), "687");
    // onHit writes into the hit it is given: each computed amount is stored under its effect id.
    EXPECT_EQ(hit.attackEffectValues, (std::map<std::int32_t, float>{{6, 1.0f}, {7, 2.0f}, {8, 3.0f}}));
    EXPECT_EQ(mVictim.combatGetPenalty(7), 2);
    EXPECT_EQ(mVictim.combatGetPenalty(8), 3);
    // A kind that is not a penalty gives 0 along with the warning below.
    EXPECT_EQ(mVictim.combatGetPenalty(5), 0);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::combatGetPenalty - unsupported penalty."));
}

TEST_F(CharacterHits, StatPenaltiesAreCappedByTheStat)
{
    struct Case
    {
        std::int32_t stat;
        std::int32_t base;
        float amount;
        std::int32_t added;
    };
    // A penalty of 50 on a base of 12 is cut to 12, while on the base of 8 it still adds 10. A
    // penalty of 4 fits and goes in whole, and a negative amount adds nothing instead of raising
    // the stat.
    const Case cases[] = {{0, 8, 50, 10}, {1, 12, 50, 12}, {2, 5, 4, 4}, {3, 5, -3, 0}};
    for (const Case& c : cases)
    {
        AttackData stat;
        stat.effects = {effect(9, float(c.stat), c.amount)};
        // Replaces the reserved entry in place, so the next hit with this index uses the new
        // effect.
        CGC::get()->mAttacks[Stat] = stat;
        mVictim.getStatEntry(c.stat)->base = c.base;
        // Only the difference is checked, so a penalty already on the stat does not matter.
        const std::int32_t before = mVictim.getStatEntry(c.stat)->penalty;
        HitData hit = swordHit(Stat);
        mVictim.onHit(hit, false);
        EXPECT_EQ(mVictim.getStatEntry(c.stat)->penalty - before, c.added) << "stat " << c.stat;
    }
    AttackData wrong;
    wrong.effects = {effect(9, 7, 5)};
    CGC::get()->mAttacks[Stat] = wrong;
    HitData hit = swordHit(Stat);
    // With no weapon in the hit, the warning must still have a name to print.
    hit.weapon = CInvItem();
    mVictim.onHit(hit, false);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::onHit - wrong stat index when applying stat penalty from "
                              "attack <no weapon>."));
}

TEST_F(CharacterHits, ImpaleBlocksAndDodgesAndShowsInTheReaction)
{
    HitData hit = swordHit(Impale);
    mVictim.onHit(hit, true);
    // Being impaled gives a penalty of 100 to both block and dodge, and both last as long as the
    // impalement, 3 turns.
    EXPECT_EQ(mVictim.getCombatState().blockPenalties, (std::vector<TimedAmount>{{100, 3}}));
    EXPECT_EQ(mVictim.getCombatState().dodgePenalties, (std::vector<TimedAmount>{{100, 3}}));
    EXPECT_EQ(mVictim.getCombatState().impaledTurns, 3);
    EXPECT_EQ(queuedCommands(mVictim), CallLog{"9/2 p0=4"});
    mVictim.clearCmds();
    // A plain attack this time: the different reaction comes from the victim still being impaled,
    // not from the new hit.
    HitData again = swordHit(1);
    mVictim.onHit(again, true);
    EXPECT_EQ(queuedCommands(mVictim), CallLog{"9/2 p0=5"});
}

TEST_F(CharacterHits, AnInvulnerableVictimKeepsItsHitPointsButStillReacts)
{
    // The hook is looked up by the character's script object name, so char5 has to match the
    // victim's ID.
    Con::evaluateText("function char5::onHit(%damage, %critical, %turns, %dead)"
                      "{ $hitArgs = %damage SPC %critical SPC %turns SPC %dead; }");
    mVictim.setInvincible(true);
    HitData hit = swordHit(1, 40);
    hit.critical = true;
    mVictim.onHit(hit, true);
    EXPECT_EQ(mVictim.getHP(), 30);
    // The script is told the full 40 damage and that the victim lives, although no hit points were
    // lost.
    EXPECT_STREQ(Con::getVariableText("$hitArgs"), "40 1 0 0");
    EXPECT_FALSE(mLog.contains("Test: Vic is hit, -10 HP left."));

    mVictim.setInvincible(false);
    HitData lethal = swordHit(1, 40);
    mVictim.onHit(lethal, true);
    // Hit points are not stopped at zero: 30 - 40 = -10.
    EXPECT_EQ(mVictim.getHP(), -10);
    EXPECT_STREQ(Con::getVariableText("$hitArgs"), "40 0 0 1");
    // The one command is left from the first hit, since the queue was not cleared in between.
    EXPECT_EQ(queuedCommands(mVictim), CallLog{"9/2 p0=1"}) << "the dead get no new reaction";
}

TEST_F(CharacterHits, APlantTurnsTowardItsAttacker)
{
    mVictim.setCreatureType(6);
    HitData hit = swordHit(1);
    mVictim.onHit(hit, true);
    EXPECT_EQ(queuedCommands(mVictim), CallLog{"9/2 p0=6"}) << "the attacker stands at -x";
    mVictim.clearCmds();
    // Moved from x 5 to x 8, the attacker is now on the other side of the victim at x 7, and the
    // reaction changes from 6 to 1.
    mAttacker.setGridPosRaw({8, 6, 0});
    mVictim.onHit(hit, true);
    EXPECT_EQ(queuedCommands(mVictim), CallLog{"9/2 p0=1"});
    mVictim.clearCmds();
    HitData alone = swordHit(1);
    // Without an attacker there is no direction to turn to, and the reaction is again 6.
    alone.attacker = nullptr;
    mVictim.onHit(alone, true);
    EXPECT_EQ(queuedCommands(mVictim), CallLog{"9/2 p0=6"});
}

TEST_F(CharacterHits, AWormHitOutOfCombatIsRousedAgainstItsAttacker)
{
    struct Case
    {
        const char* what;
        std::int32_t creature;
        bool inCombat;
        std::int32_t attackerParty;
        bool joins;
    };
    // The first case meets all three conditions: a worm, out of combat, hit from another party.
    // Each of the others breaks exactly one of them.
    const Case cases[] = {
        {"a worm lying low", 5, false, 3, true},
        {"a worm already fighting", 5, true, 3, false},
        {"a worm of the attacker's party", 5, false, 4, false},
        {"any other creature", 0, false, 3, false},
    };
    for (const Case& c : cases)
    {
        mVictim.setCreatureType(c.creature);
        mVictim.setInCombat(c.inCombat);
        mVictim.setPartyID(4);
        mAttacker.setPartyID(c.attackerParty);
        // The attitude and the command queue are reset because the victim is the same in all
        // cases, and an earlier drop to -10 would hide a missing one.
        mVictim.setAttitude(mAttacker.getID(), 0);
        mVictim.clearCmds();
        // No damage, so the victim keeps its hit points through all the cases.
        HitData hit = swordHit(1, 0);
        mVictim.onHit(hit, true);
        EXPECT_EQ(mVictim.getAttitude(mAttacker.getID()), c.joins ? -10 : 0) << c.what;
        EXPECT_EQ(CGC::get()->mCombatTurn.hasInitiative(mVictim.getID()), c.joins) << c.what;
        // Takes the worm out of the turn order again, or the next case would find it there
        // already.
        CGC::get()->mCombatTurn.mInitiativeOrder.clear();
    }
}

TEST_F(CharacterHits, AFeintThatFloorsTheVictimDropsWhatItWasDoing)
{
    AttackData feint;
    feint.tags = std::uint64_t(1) << AttackData::TagFeint;
    // Replaces the fixture's attacks, so index 3 is now the feint and no longer Everything.
    setAttacks({feint});
    auto* door = new SimObject();
    ASSERT_TRUE(door->addToSim());
    mVictim.setInteractionTarget(door, {7, 6, 0});
    EXPECT_EQ(mVictim.getInteractionTarget(), door);
    HitData hit = swordHit(3);
    hit.knockdownTurns = 2;
    // Tracing is switched on only around the hit: the line about the smooth path is how the test
    // sees that step happen.
    mVictim.mTraceCmds = true;
    mVictim.onHit(hit, true);
    mVictim.mTraceCmds = false;
    EXPECT_TRUE(mLog.contains("Test: CCharacter::onHit - clearing smooth path.")) << "traced";
    EXPECT_EQ(mVictim.getCombatState().knockdownTurns, 2);
    EXPECT_EQ(mVictim.getInteractionTarget(), nullptr);
    // All three parts of the interaction are reset together: the target to null, the tile to -1 on
    // each axis and the direction to 0.
    EXPECT_EQ(mVictim.getInteractionTile(), (TilePos{-1, -1, -1}));
    EXPECT_EQ(mVictim.getInteractionDirection(), 0);
    door->deleteObject();
}

TEST_F(CharacterHits, PartyNamesReachTheScriptHookAsText)
{
    Con::evaluateText("function onCharacterHit(%victim, %attacker, %victimParty, %attackerParty, %pcVictim, %pcAttacker)"
                      "{ $hook = %victim SPC %attacker SPC %victimParty @ \"|\" @ %attackerParty; }");
    CPartySystem* parties = CPartySystem::get();
    // The name contains quotes, a bracket and a whole statement. The hook must receive it
    // unchanged as one argument, and $ran must stay unset.
    const std::int32_t quoted = parties->addParty("Bad\"); $ran = 1; (\"", 0);
    mVictim.setPartyID(quoted);
    HitData hit = swordHit(1, 0);
    mVictim.onHit(hit, false);
    // Nothing follows the bar because the attacker's party name is empty.
    EXPECT_STREQ(Con::getVariableText("$hook"), "5 1 Bad\"); $ran = 1; (\"|");
    EXPECT_STREQ(Con::getVariableText("$ran"), "");
}

TEST_F(CharacterHits, CoatedWeaponsPoisonThroughWhatAntidoteLeaves)
{
    HitData hit = swordHit(1);
    hit.weapon.properties[CInvItem::PropCoatingCharges] = 2;
    hit.weapon.properties[CInvItem::PropCoating] = 4;
    hit.weapon.properties[CInvItem::PropCoatingDuration] = 3;
    // An antidote entry is an amount and its turns. The coating's strength of 4 is taken off the
    // amount, 15 - 4 = 11, and nothing is left over to poison the victim.
    mVictim.getCombatState().antidote = {{15, 2}};
    mVictim.onHit(hit, false);
    EXPECT_EQ(mVictim.getCombatState().antidote, (std::vector<TimedAmount>{{11, 2}}));
    EXPECT_TRUE(mVictim.getCombatState().poison.empty());
    // Entries are used up one after another: 4 - 1 - 2 leaves 1. That remainder becomes the
    // poison, lasting the coating's 3 turns, and spent entries are removed.
    mVictim.getCombatState().antidote = {{1, 2}, {2, 2}};
    mVictim.onHit(hit, false);
    EXPECT_TRUE(mVictim.getCombatState().antidote.empty());
    EXPECT_EQ(mVictim.getCombatState().poison, (std::vector<TimedDamage>{{1, 3, 1}}));
}

TEST_F(CharacterHits, ArmourDamageStaysWithinTheArmour)
{
    mVictim.combatDoArmorDamage(3, 3);
    // The armour can take 5 in all. After the first 3 only 2 more fit, so the 30 stops at 5.
    mVictim.combatDoArmorDamage(3, 30);
    EXPECT_EQ(mVictim.getEquipment()[3].properties[CInvItem::PropDamageTaken], 5);
    mVictim.combatDoArmorDamage(11, 3);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::combatDoArmorDamage - incorrect slot index."));
    mVictim.combatDoArmorDamage(3, 0);
    // The icons are refreshed once for each call that changed the armour; the wrong slot and the
    // damage of 0 cause no refresh.
    EXPECT_EQ(mWindows.mCalls, (CallLog{"icons 5", "icons 5"}));
    mVictim.combatAddPenalty(9, 1, 1);
    EXPECT_TRUE(mLog.contains(
        "Warning: CCharacter::combatAddPenalty - this function is for thc, dodge and block penalties only."));
}

TEST_F(CharacterHits, BadAttackIndicesApplyNoEffects)
{
    // One index below the table and one beyond it. The effects are skipped, but both hits still
    // cost their 4 hit points: 30 - 4 - 4 = 22.
    for (std::int32_t attack : {-1, 99})
    {
        HitData hit = swordHit(attack);
        mVictim.onHit(hit, false);
    }
    EXPECT_TRUE(mVictim.getCombatState().thcPenalties.empty());
    EXPECT_EQ(mVictim.getHP(), 22);
    EXPECT_TRUE(mLog.contains("Warning: CGC::getAttackData - Incorrect attack index"));
}

TEST_F(CharacterHits, SoundsAndBloodFollowTheBody)
{
    // A character without a script object of its own, so the unit binds to none.
    CCharacter& body = add(CCharacterCommon::NoProxyId);
    body.setHP(30);
    UnitDouble unit;
    UnitDouble shown;
    RTSUnitData data;
    data.mSoundSet = "male1";
    unit.mDataBlock = &data;
    body.setServerUnit(&unit);
    body.setClientUnit(&shown);
    body.setBodySetting(0, 1);
    MatrixF place(true);
    // The place is set on the server's unit only, so the sound positions checked below must have
    // come from there.
    place.setPosition(Point3F(4.0f, 5.0f, 6.0f));
    unit.setTransform(place);
    // Odd draws let the victim's voice and the blood through; the even ones further down hold both
    // back.
    ScriptedRandom random({1, 1});
    HitData hit = swordHit(1, 10);
    hit.materialKind = 2;
    body.onHit(hit, false);
    // The blow sounds first and carries no sound set; the victim's voice follows with the set
    // named in its unit data.
    EXPECT_EQ(mAudio.mCalls, (CallLog{"audio 1 {2 1 0}  -1", "audio 5 {0 1 1} male1 -1"}));
    // Both sound at the body.
    ASSERT_EQ(mAudio.mTransforms.size(), 2u);
    EXPECT_EQ(mAudio.mTransforms[0], Point3F(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(mAudio.mTransforms[1], Point3F(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(unit.mCalls, CallLog{}) << "the server's copy makes no decal";
    EXPECT_EQ(shown.mCalls, CallLog{"blood"});

    // Even draws: no voice and no blood; a push sounds by the weapon kind.
    mAudio.mCalls.clear();
    shown.mCalls.clear();
    ScriptedRandom even({2, 2});
    AttackData push;
    push.tags = 1ull << AttackData::TagPush;
    // Uses the reserved Stat entry once more, this time for an attack that only pushes.
    CGC::get()->mAttacks[Stat] = push;
    HitData pushed = swordHit(Stat, 10);
    body.onHit(pushed, false);
    EXPECT_EQ(mAudio.mCalls, CallLog{"audio 1 {2 2 0}  -1"});
    EXPECT_EQ(shown.mCalls, CallLog{});
    // Both units are locals of this test, so the body has to release them before they are
    // destroyed.
    body.setServerUnit(nullptr);
    body.setClientUnit(nullptr);
}

// The body the player sees is the client's: a net that lands rebuilds its
// model, and a floored or dazed fighter puts its weapon away there.
TEST_F(CharacterHits, TheBodyThePlayerSeesTakesTheNetOrPutsAwayTheWeapon)
{
    AttackData net;
    net.effects = {effect(26, 3)};
    AttackData feint;
    feint.tags = std::uint64_t(1) << AttackData::TagFeint;
    AttackData psy;
    psy.tags = std::uint64_t(1) << AttackData::TagPsy;
    // The new list starts again at index 3, so the cases below use 3, 4 and 5 for net, feint and
    // psy.
    setAttacks({net, feint, psy});
    struct Case
    {
        const char* what;
        std::uint32_t weapon;
        std::int32_t attack;
        std::int32_t knockdownTurns;
        CallLog shown;
    };
    const Case cases[] = {
        {"a net lands", CombatNet, 3, 0, {"updateModel"}},
        {"a feint floors", CombatSword, 4, 2, {"hideWeapon 200"}},
        {"a psychic blow", CombatSword, 5, 0, {"hideWeapon 200"}},
    };
    for (const Case& c : cases)
    {
        // A character without a script object of its own, so the units bind to none.
        CCharacter& victim = add(CCharacterCommon::NoProxyId);
        victim.setHP(30);
        // The victim needs a weapon in hand for there to be something to put away.
        victim.getEquipment()[6] = CInvItem(CombatSword, 1);
        UnitDouble server;
        UnitDouble shown;
        victim.setServerUnit(&server);
        victim.setClientUnit(&shown);
        HitData hit = swordHit(c.attack, 0);
        // The weapon comes from the case because the net effect applies only when the weapon is a
        // net.
        hit.weapon = CInvItem(c.weapon, 1);
        hit.knockdownTurns = c.knockdownTurns;
        victim.onHit(hit, true);
        // The units go out of scope at the end of each pass while the character stays, so they are
        // detached here. Their call logs can still be read.
        victim.clearUnits();
        EXPECT_EQ(shown.mCalls, c.shown) << c.what;
        EXPECT_EQ(server.mCalls, CallLog{}) << c.what << ": the server's unit shows nothing";
    }
}
} // namespace hits_test
