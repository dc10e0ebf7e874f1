/*
 * Checks a single attack from the hit roll to the final damage. The fixture fills an AttackObject
 * by hand with an attacker, a sword and the regular attack, so tryToHit and calcHitData can be
 * called without init; the tests of init call it themselves. Chance is kept out by queues on the
 * characters that force the next roll, critical, passive effect or defence, and by setting equal
 * damage bounds. Hit chance and critical modifiers come from console variables, while skill
 * effects, passive texts and attacks live in singletons, so whatever a test changes there has to
 * be put back.
 */
#include <gtest/gtest.h>

#include "../character/combatFixture.h"
#include "../items/itemFixtures.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/memStream.h"
#include "qv/combat/attackObject.h"
#include "qv/items/itemDatabaseQel.h"

namespace attack_roll_test
{
using namespace test;

// Positions in the attack table: setAttacks fills 0 to 2 itself and appends the extras after them.
// They must follow the order in which the constructor passes those extras.
enum : std::int32_t
{
    SplitShield = 3,
    Critical = 4,
};

/// A sword fighter against a victim whose defence the test chooses: block
/// (with a shield) or dodge (without). The chance to hit is 60.
class AttackRoll : public CombatGame
{
protected:
    AttackRoll()
    {
        AttackData split;
        split.effects = {effect(AttackData::EffectSplitShield, 0.0f)};
        AttackData critical;
        critical.criticalEffects = {effect(AttackData::EffectCriticalDamage, 0.0f)};
        setAttacks({split, critical});
        // The chance to hit is read from the variable on every call, so a test can change it
        // without redefining the function.
        Con::evaluateText("function getTHC() { return $testChance; } $testChance = 60;"
                          "function getDefense(%kind) { return %kind == 1 ? 10 : 20; }");
        mAttacker.getEquipment()[6] = CInvItem(CombatSword, 1);
        mAttack.mAttacker = &mAttacker;
        mAttack.mWeapon = CInvItem(CombatSword, 1);
        // These fields are set directly because init is not called here. The class must agree with
        // the weapon, and the id 7 is the number that appears in the logged hit attempt.
        mAttack.mWeaponClass = 1;
        mAttack.mAttackIndex = 1;
        mAttack.mId = 7;
    }
    ~AttackRoll() override
    {
        // Variables and skill effects are global and survive the fixture. The wildcard removes the
        // critical modifier of every speed, and the loop clears levels 0 to 10 of skill 9,
        // whichever of them a test used.
        Con::evaluateText("deleteVariables(\"$testChance\"); deleteVariables(\"$critMod_*\");");
        for (std::int32_t level = 0; level <= 10; ++level)
            ProgressionTables::get()->mSkills.setEffect(9, level, 0);
    }

    void giveShield() { mVictim.getEquipment()[7] = CInvItem(CombatShield, 1); }

    CCharacter& mAttacker = add(1, true);
    CCharacter& mVictim = add(2);
    AttackObject mAttack;
};

// One above the chance of 60 is the smallest failing roll. What happens next depends on the
// shield: without one the victim dodges; with one the blow is blocked if the defence fires, and
// strikes the shield if it does not.
TEST_F(AttackRoll, AFailedRollEndsInTheVictimsDefence)
{
    struct Case
    {
        const char* name;
        bool shield;
        bool forcedDefence;
        std::int32_t outcome;
    };
    const Case cases[] = {
        {"dodge kind", false, true, AttackObject::Dodge},
        {"block kind, defence fails", true, false, AttackObject::HitShield},
        {"block kind, defence fires", true, true, AttackObject::Block},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mVictim.getEquipment()[7] = c.shield ? CInvItem(CombatShield, 1) : CInvItem();
        // Each queue holds one entry for one real attempt. The last check in the loop confirms
        // that the forced defence was used up even in the dodge case.
        mAttacker.mNextRoll = {61};
        mVictim.mNextDefensive = {c.forcedDefence};
        const AttackObject::Attempt attempt = mAttack.tryToHit(&mVictim, false);
        EXPECT_EQ(attempt.result, c.outcome);
        EXPECT_EQ(attempt.roll, 61);
        EXPECT_EQ(attempt.chance, 60);
        EXPECT_TRUE(mVictim.mNextDefensive.empty());
    }
    // Only the first attempt against a victim is kept.
    EXPECT_EQ(mAttack.getAttackAttemptResult(2), AttackObject::Dodge);
    // Three attempts were made against the same victim, yet its id is listed once.
    EXPECT_EQ(mAttack.getAttemptedVictimIds(), std::vector<std::int32_t>{2});
    for (const char* line :
         {"Test:  --- Attack 7, hit attempt (61/60) --- ", "Test: Defense: dodge.", "Test: Hit dodge.",
          "Test: Hit hit shield.", "Test: Passive defensive effect: yes."})
        EXPECT_TRUE(mLog.contains(line)) << line;
    mAttack.setReactedToAttackAttempt(2);
    EXPECT_TRUE(mAttack.getAttackAttemptRecord(2).reacted);
    // Victim 9 was never attacked. Asking for its record does not fail: it gives a hit with a roll
    // of 100 and logs a warning, so callers that need to know must ask hasAttackAttemptResult.
    const AttackObject::Attempt missing = mAttack.getAttackAttemptRecord(9);
    EXPECT_EQ(missing.result, AttackObject::Hit);
    EXPECT_EQ(missing.roll, 100);
    EXPECT_TRUE(
        mLog.contains("Warning: AttackObject::getAttackAttemptResult - attack attempt result not found!"));
    mAttack.setReactedToAttackAttempt(9);
    EXPECT_TRUE(
        mLog.contains("Warning: AttackObject::setReactedToAttackAttempt - attack attempt result not found!"));
}

TEST_F(AttackRoll, AScriptedAttackerHitsWhateverItRolls)
{
    // Forced damage makes the attack connect although 95 is far above the chance of 60. With the
    // shield-splitting attack the same failed roll ends on the shield instead.
    mAttacker.mNextDamage = {3};
    mAttacker.mNextRoll = {95, 95};
    EXPECT_EQ(mAttack.tryToHit(&mVictim, false).result, AttackObject::Hit);
    mAttack.mAttackIndex = SplitShield;
    EXPECT_EQ(mAttack.tryToHit(&mVictim, true).result, AttackObject::HitShield);
}

TEST_F(AttackRoll, ForcedRollsAreUsedInOrderAndAPreviewLeavesThem)
{
    // The second argument of tryToHit marks a preview: it reports the first queued roll, 5, and
    // leaves both in place. The real attempts then take 5 and 95 in turn. The forced defence is
    // there for the 95, which misses.
    mAttacker.mNextRoll = {5, 95};
    mVictim.mNextDefensive = {false};
    EXPECT_EQ(mAttack.tryToHit(&mVictim, true).roll, 5);
    EXPECT_EQ(mAttacker.mNextRoll.size(), 2u);
    EXPECT_EQ(mAttack.tryToHit(&mVictim, false).roll, 5);
    EXPECT_EQ(mAttack.tryToHit(&mVictim, false).roll, 95);
    EXPECT_TRUE(mAttacker.mNextRoll.empty());
    EXPECT_FALSE(mAttack.hasAttackAttemptResult(3));
}

TEST_F(AttackRoll, TheExpertBlockBaseIsWeighedAgainstTheChanceToHit)
{
    giveShield();
    mVictim.setSkillValue(9, 1);
    struct Case
    {
        std::int32_t chance;
        std::int32_t skillEffect;
        std::int32_t outcome;
    };
    // The passive chance is the skill's effect + 75 - chance: 0 never fires,
    // 100 always does.
    const Case cases[] = {{60, -15, AttackObject::HitShield},
                          {60, 85, AttackObject::Block},
                          {90, 15, AttackObject::HitShield},
                          {90, 115, AttackObject::Block}};
    // Worked through: -15 + 75 - 60 = 0 and 85 + 75 - 60 = 100; 15 + 75 - 90 = 0 and 115 + 75 - 90
    // = 100. A better chance to hit thus calls for a stronger skill effect to reach the same
    // block.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chance * 1000 + c.skillEffect);
        Con::setVariableInt("$testChance", c.chance);
        ProgressionTables::get()->mSkills.setEffect(9, mVictim.getSkill(9), c.skillEffect);
        // The defence is not forced here, so it is really drawn. Repeating it shows that 0 and 100
        // are certain and not just likely.
        for (std::int32_t i = 0; i < 12; ++i)
        {
            // A roll of 100 misses at either chance, which is needed to reach the victim's defence
            // at all.
            mAttacker.mNextRoll = {100};
            EXPECT_EQ(mAttack.tryToHit(&mVictim, true).result, c.outcome);
        }
    }
}

TEST_F(AttackRoll, ABlockedHitScoresNothingButStillDamages)
{
    mAttack.mAttackIndex = Critical;
    mAttack.mDamageMin = mAttack.mDamageMax = 4;
    // A critical and a passive effect are both forced, so their absence from the result can only
    // come from the last argument of calcHitData, which marks the hit as blocked. The damage of 4
    // still goes through.
    mAttacker.mNextCritical = {true};
    mAttacker.mNextWeaponPassive = {true};
    CGC::get()->setWeaponPassiveEffects("sword", "knockdown(2)");
    HitResult hit;
    mAttack.calcHitData(hit, &mVictim, false, false, true);
    EXPECT_FALSE(hit.critical);
    EXPECT_FALSE(hit.passiveEffect);
    EXPECT_EQ(hit.knockdown, 0);
    EXPECT_EQ(hit.damage, 4);
    // The passive text is held by CGC and the fixture's destructor does not touch it, so the test
    // has to reset it itself.
    CGC::get()->setWeaponPassiveEffects("sword", "");
}

TEST_F(AttackRoll, ACriticalDealsAtLeastFiveAndResistanceAbsorbsTheRest)
{
    // The sword has weapon speed 2, so this is the modifier it looks up: 2 damage times 2.0 gives
    // 4, which is then raised to the minimum of 5 for a critical.
    Con::setVariableFloat("$critMod_weapSpeed2", 2.0f);
    mAttack.mAttackIndex = Critical;
    mAttack.mDamageMin = mAttack.mDamageMax = 2;
    mAttacker.mNextCritical = {true};
    HitResult hit;
    mAttack.calcHitData(hit, &mVictim, false, false, false);
    EXPECT_TRUE(hit.critical);
    EXPECT_EQ(hit.dr, 0);
    EXPECT_EQ(hit.damage, 5);
    for (const char* line : {"Test: Scripted critical strike!", "Test: Critical effects scored: yes.",
                             "Test: Resisted damage: 0 (0 victimDR) -> [0; 2]).", "Test: Final damage = 5."})
        EXPECT_TRUE(mLog.contains(line)) << line;

    // Armour 5 against a rolled 4: all of it resisted, unless the weapon is acid.
    mVictim.getEquipment()[3] = CInvItem(CombatArmour, 1);
    // Back to the plain regular attack, with new damage bounds and the roll count cleared to go
    // with them. No critical is involved, so the minimum of 5 does not apply.
    mAttack.mAttackIndex = 1;
    mAttack.mDamageRollCount = 0;
    mAttack.mDamageMin = mAttack.mDamageMax = 4;
    mAttack.calcHitData(hit, &mVictim, false, false, false);
    EXPECT_EQ(hit.dr, 5);
    // The resisted amount is capped by the damage: resistance 5 against a blow of 4 counts as 4,
    // and the final damage is 0 rather than negative.
    EXPECT_EQ(hit.resisted, 4);
    EXPECT_EQ(hit.damage, 0);
    // Same blow and same armour, but the acid flag turns the resistance off and all 4 points
    // arrive.
    mAttack.mWeapon = CInvItem(CombatAcidFlask, 1);
    mAttack.calcHitData(hit, &mVictim, false, false, false);
    EXPECT_EQ(hit.resisted, 0);
    EXPECT_EQ(hit.damage, 4);
}

TEST_F(AttackRoll, TheLowerResistanceCoefficientWinsAndNoKnockdownStopsAKnockdown)
{
    mVictim.getEquipment()[3] = CInvItem(CombatArmour, 1);
    ProgressionTables::get()->mSkills.setWeaponClassEffects(1, true);
    // The weapon's passive offers 0.8 and the attack 0.5. The lower one is used alone: 5 times 0.5
    // is 2.5, which becomes 3. Multiplying both would have given 2.
    CGC::get()->setWeaponPassiveEffects("sword", "DR_Coef(0.8)");
    CGC::get()->mAttacks[1].effects = {effect(AttackData::EffectDrCoef, 0.5f),
                                       effect(AttackData::EffectKnockdown, 1)};
    // One entry serves all three calls below because their third argument is true, which leaves
    // the queue as it is.
    mAttacker.mNextWeaponPassive = {true};
    HitResult hit;
    mAttack.calcHitData(hit, &mVictim, true, false, false);
    EXPECT_TRUE(hit.passiveEffect);
    EXPECT_EQ(hit.dr, 3);
    EXPECT_EQ(hit.knockdown, 1);
    // A reaction pending on the attacker's side lengthens the same knockdown from one turn to two.
    mAttacker.getCombatState().reactionPending = true;
    mAttack.calcHitData(hit, &mVictim, true, false, false);
    EXPECT_EQ(hit.knockdown, 2);
    // The weapon's passive overrides the knockdown effect of the attack itself, even with the
    // extra turn still due.
    CGC::get()->setWeaponPassiveEffects("sword", "noKnockdown");
    mAttack.calcHitData(hit, &mVictim, true, false, false);
    EXPECT_EQ(hit.knockdown, 0);
    CGC::get()->setWeaponPassiveEffects("sword", "");
    ProgressionTables::get()->mSkills.setWeaponClassEffects(1, false);
}

TEST_F(AttackRoll, AFixedPassiveKnockdownTakesTheWholeTurnsOfItsValue)
{
    ProgressionTables::get()->mSkills.setWeaponClassEffects(1, true);
    struct Case
    {
        const char* effects;
        std::int32_t turns;
    };
    // The fraction is cut off, not rounded: 1.7 gives 1 where rounding would give 2.
    for (const Case& c : {Case{"knockdown(1.7)", 1}, Case{"knockdown(2.5)", 2}, Case{"knockdown(3)", 3}})
    {
        CGC::get()->setWeaponPassiveEffects("sword", c.effects);
        mAttacker.mNextWeaponPassive = {true};
        HitResult hit;
        mAttack.calcHitData(hit, &mVictim, true, false, false);
        EXPECT_TRUE(hit.passiveEffect) << c.effects;
        EXPECT_EQ(hit.knockdown, c.turns) << c.effects;
    }
    CGC::get()->setWeaponPassiveEffects("sword", "");
    ProgressionTables::get()->mSkills.setWeaponClassEffects(1, false);
}

TEST_F(AttackRoll, ACrossbowLooksItsCriticalModifierUpByItsOwnSpeed)
{
    std::vector<InvItemInfo> records;
    for (const auto& [id, addend] : {std::pair{240, 2}, std::pair{241, -1}, std::pair{242, 0}})
    {
        InvItemInfo crossbow = makeItemInfo(id, ItemType::Weapon);
        // Item 242 is the control: it has a sword's class, so its crossbow value of 4 must have no
        // effect.
        crossbow.weaponClass = id == 242 ? 1 : 6;
        crossbow.weaponSpeed = 3;
        crossbow.crossbowCriticalSpeed = std::int16_t(id == 242 ? 4 : addend);
        records.push_back(crossbow);
    }
    const std::string bytes = itemsFile(records);
    MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    ItemDatabaseQel::get()->loadFromStream(stream, "more.dat");
    // Each modifier equals its speed, so with a base damage of 10 the result names the speed that
    // was looked up.
    for (const std::int32_t speed : {2, 3, 5})
        Con::setVariableFloat(("$critMod_weapSpeed" + std::to_string(speed)).c_str(), float(speed));
    mAttack.mAttackIndex = Critical;
    mAttack.mDamageMin = mAttack.mDamageMax = 10;
    struct Case
    {
        std::uint32_t weapon;
        std::int32_t damage;
    };
    // Speed 3 plus 2, plus -1; a sword ignores the value.
    for (const Case& c : {Case{240, 50}, Case{241, 20}, Case{242, 30}})
    {
        // Damage 50 comes from speed 3 + 2 = 5, damage 20 from 3 - 1 = 2, and damage 30 from the
        // sword's plain 3. Class and roll count are set again with each weapon, since init is not
        // there to do it.
        mAttack.mWeapon = CInvItem(c.weapon, 1);
        mAttack.mWeaponClass = mAttack.mWeapon.getWeaponClass();
        mAttack.mDamageRollCount = 0;
        mAttacker.mNextCritical = {true};
        HitResult hit;
        mAttack.calcHitData(hit, &mVictim, true, false, false);
        EXPECT_EQ(hit.damage, c.damage) << c.weapon;
    }
}

TEST_F(AttackRoll, AnAttackStartsWithoutTheLastOnesStrikingPointTurnOrAimingError)
{
    // Values left over from an earlier attack. The object can be used again, so init must clear
    // all three or the next attack would inherit them.
    mAttack.mMultiPenIndex = 3;
    mAttack.mTargetAngle = 6;
    // A bad miss turned the last shot; the next one, a hit perhaps, flies true.
    mAttack.mDeviationAngle = 7.5f;
    mAttack.init(&mAttacker, &mVictim);
    EXPECT_EQ(mAttack.mMultiPenIndex, 0);
    EXPECT_EQ(mAttack.mTargetAngle, 0);
    EXPECT_EQ(mAttack.mDeviationAngle, 0.0f);
}

TEST_F(AttackRoll, TheAmmunitionTransformTakesOnlyTwoNumbersInRange)
{
    CInvItem bow(CombatBow, 1);
    bow.setLoadedAmmo(CInvItem(CombatArrow, 3));
    mAttacker.getEquipment()[6] = bow;
    mAttacker.setActiveWeaponSlot(6);
    mAttacker.setSlotUsageMode(6, 1);
    // All three functions give the same answer, so the test does not depend on which ammunition
    // name is looked up.
    Con::evaluateText("function ammoregularDamageTransform(%a, %b) { return $testAnswer; }"
                      "function ammobarbedDamageTransform(%a, %b) { return $testAnswer; }"
                      "function ammopiercingDamageTransform(%a, %b) { return $testAnswer; }");
    Con::setVariableText("$testAnswer", "");
    mAttack.init(&mAttacker, &mVictim);
    // The bounds of this first init are the yardstick: an answer that is refused must leave
    // exactly these.
    const std::int32_t plainMin = mAttack.mDamageMin;
    const std::int32_t plainMax = mAttack.mDamageMax;
    EXPECT_EQ(mAttack.mWeaponClass, 5);
    struct Case
    {
        const char* answer;
        std::int32_t min;
        std::int32_t max;
    };
    // Accepted numbers are rounded with halves away from zero: 4.5 becomes 5 and -1.5 becomes -2.
    // Text, a lone number, a value too large for an integer and nan are refused, and one bad
    // number discards the pair.
    const Case cases[] = {{"4.5 7.5", 5, 8},
                          {"-1.5 2", -2, 2},
                          {"abc", plainMin, plainMax},
                          {"3", plainMin, plainMax},
                          {"1e30 2", plainMin, plainMax},
                          {"nan 4", plainMin, plainMax}};
    for (const Case& c : cases)
    {
        Con::setVariableText("$testAnswer", c.answer);
        mAttack.init(&mAttacker, &mVictim);
        EXPECT_EQ(mAttack.mDamageMin, c.min) << c.answer;
        EXPECT_EQ(mAttack.mDamageMax, c.max) << c.answer;
    }
    Con::evaluateText("deleteVariables(\"$testAnswer\");");
}

TEST_F(AttackRoll, BadCriticalModifiersFallBackAndUnknownCreaturesGetNoKnockdown)
{
    mAttack.mAttackIndex = Critical;
    mAttack.mDamageMin = mAttack.mDamageMax = 3;
    // Added to the critical effects only, so a knockdown appears when the critical is scored.
    CGC::get()->mAttacks[Critical].criticalEffects.push_back(effect(AttackData::EffectKnockdown, 2.0f));
    Con::setVariableText("$critMod_weapSpeed2", "abc");
    mAttacker.mNextCritical = {true, true, true};
    HitResult hit;
    mAttack.calcHitData(hit, &mVictim, false, false, false);
    EXPECT_TRUE(
        mLog.contains("Warning: AttackObject::calcHitData - couldn't find a critical modifier for weapon "
                      "speed 2, trying default!"));
    EXPECT_TRUE(
        mLog.contains("Warning: AttackObject::calcHitData - couldn't find a default critical modifier! "
                      "Using hardcoded modifier: 2.000000"));
    // Neither the modifier for speed 2 nor the default can be used, so the built-in 2 applies: 3
    // times 2 is 6, which is above the critical minimum.
    EXPECT_EQ(hit.damage, 6);
    EXPECT_EQ(hit.knockdown, 2);
    Con::setVariableText("$critMod_weapSpeed2", "-1");
    mAttack.calcHitData(hit, &mVictim, false, false, false);
    // A negative modifier is taken as a number, but 3 times -1 is then raised to the critical
    // minimum of 5.
    EXPECT_EQ(hit.damage, 5);
    for (const std::int32_t creature : {10, -1})
    {
        // Cleared so that the warning found below belongs to this creature type. For an unknown
        // type the effect counts as not applicable, so the forced critical brings no knockdown.
        mLog.clear();
        mVictim.setCreatureType(creature);
        mAttacker.mNextCritical = {true};
        mAttack.calcHitData(hit, &mVictim, false, false, false);
        EXPECT_EQ(hit.knockdown, 0);
        EXPECT_EQ(hit.knockdownDist, 0);
        EXPECT_TRUE(
            mLog.contains("Warning: CCharacter::creatureIsAttackEffectApplicable - unknown creature type " +
                          std::to_string(creature) + "."));
    }
}

TEST_F(AttackRoll, OnlyAnExpertDodgeOfAFoeWithACounterWeaponCounters)
{
    // Each case fails at least one condition for a counterattack, so the answer is no throughout.
    // The attempt and the hit are filled in by hand, without rolling.
    mAttack.mTarget = &mVictim;
    struct Case
    {
        const char* name;
        std::int32_t outcome;
        bool passive;
        std::int32_t sharedParty;
        std::uint32_t weapon;
    };
    // The sword has no counterattack of its speed, the shield none at all.
    const Case cases[] = {
        {"no passive defence", AttackObject::Dodge, false, -1, CombatSword},
        {"not a dodge", AttackObject::HitShield, true, -1, CombatSword},
        {"the same party", AttackObject::Dodge, true, 4, CombatSword},
        {"no weapon", AttackObject::Dodge, true, -1, CInvItem::EmptyId},
        {"a shield", AttackObject::Dodge, true, -1, CombatShield},
        {"a weapon without a counter of its speed", AttackObject::Dodge, true, -1, CombatSword},
    };
    for (const Case& c : cases)
    {
        // Both sides get the same party id in every case, which also undoes the shared party 4
        // before the next case runs.
        mAttacker.setPartyID(c.sharedParty);
        mVictim.setPartyID(c.sharedParty);
        AttackObject::Attempt attempt;
        attempt.result = c.outcome;
        attempt.passiveDefence = c.passive;
        HitResult hit;
        hit.victimWeapon = CInvItem(c.weapon, 1);
        EXPECT_FALSE(mAttack.canCounterattack(attempt, hit)) << c.name;
    }
}
} // namespace attack_roll_test
