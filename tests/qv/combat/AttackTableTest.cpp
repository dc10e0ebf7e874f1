/*
 * Checks the attack table, weapon passive effects and combat profiles kept by the CGC singleton,
 * mostly by evaluating script or parsing text and reading back the records. CGC and CConverter
 * outlive a single test, so the AttackTable fixture empties what the tests fill, and
 * CombatProfiles adds its own cleanup on top. Input that a parser refuses is checked through the
 * warnings collected in mLog as well as through the missing result.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "../character/combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "qv/combat/attackConstructor.h"

namespace attack_table_test
{
using namespace test;

class AttackTable : public CombatGame
{
protected:
    AttackTable()
    {
        CGC::get()->mAttacks.clear();
        CConverter::get()->addCreatureType(0, "Human", "humanoid");
        CConverter::get()->addCreatureType(3, "Scorpion", "scorpion");
    }
    // Passive effects and creature types sit in singletons, so entries left here would still be
    // present when the next test starts.
    ~AttackTable() override
    {
        CConverter::get()->mCreatureTypes.clear();
        for (auto& list : CGC::get()->mPassiveEffects)
            list.clear();
    }

    std::vector<AttackEffect> parse(const char* text)
    {
        std::vector<AttackEffect> effects;
        CGC::get()->parseEffects(text, effects);
        return effects;
    }

    // Searching from position 0 with rfind matches only at the start of a line. An exact count
    // catches surplus warnings that a contains check would miss.
    std::size_t warnings() const
    {
        std::size_t count = 0;
        for (const LoggedLine& line : mLog.lines())
            count += line.text.rfind("Warning: ", 0) == 0;
        return count;
    }
};

// The first object passes through the conversions: POWER becomes 3, char-centric-dir becomes 3,
// and FAST and AoO set bits 0 and 15 while xyz sets none. The second shows the fallback, with the
// damage type odd stored as 0.
TEST_F(AttackTable, ScriptConstructorsTakeConsecutiveIndexesAndDeleteThemselves)
{
    Con::evaluateText(
        "new AttackConstructor(FirstAttack) { nameIndex = 12; damageType = \"POWER\"; "
        "targetType = \"armor\"; attackType = \"char-centric-dir\"; apOverride = 4; "
        "effects = \"DR_Coef(0.5, 2, fn);knockdown\"; tags = \"FAST;AoO;xyz\"; forceRange = 3; }; "
        "new AttackConstructor(SecondAttack) { nameIndex = 3; damageType = \"odd\"; "
        "targetType = \"helmet\"; };");
    const std::vector<AttackData>& table = CGC::get()->mAttacks;
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].nameIndex, 12);
    EXPECT_EQ(table[1].nameIndex, 3);
    EXPECT_EQ(table[0].damageType, 3);
    EXPECT_EQ(table[1].damageType, 0);
    EXPECT_EQ(table[0].targetType, 0);
    EXPECT_EQ(table[1].targetType, 1);
    EXPECT_EQ(table[0].attackType, 3);
    EXPECT_EQ(table[0].fixedApCost, 4);
    EXPECT_EQ(table[0].forcedRange, 3);
    EXPECT_EQ(table[0].tags, (1ull << 0) | (1ull << 15));
    ASSERT_EQ(table[0].effects.size(), 2u);
    EXPECT_EQ(table[0].effects[0].function, String("fn"));
    // The objects outlast the evaluation and are deleted only once simulation time advances. Their
    // records do not depend on them, so the table still has two entries afterwards.
    EXPECT_NE(Sim::lookupObject("FirstAttack"), nullptr);
    Sim::advanceToTime(Sim::getCurrentTime() + 1);
    EXPECT_EQ(Sim::lookupObject("FirstAttack"), nullptr);
    EXPECT_EQ(Sim::lookupObject("SecondAttack"), nullptr);
    EXPECT_EQ(table.size(), 2u);
}

TEST_F(AttackTable, AConstructorWithoutNameIndexWarnsAndStillAddsTheRecord)
{
    Con::evaluateText("new AttackConstructor() {};");
    ASSERT_EQ(CGC::get()->mAttacks.size(), 1u);
    EXPECT_EQ(CGC::get()->mAttacks[0].nameIndex, -1);
    EXPECT_TRUE(mLog.contains("Warning: AttackConstructor::construct - attack has no name assigned."));
}

TEST_F(AttackTable, EffectListsFollowTheGrammar)
{
    struct Case
    {
        const char* text;
        std::vector<std::int32_t> ids;
        const char* warning;
    };
    // A trailing semicolon adds nothing, but an empty piece between two semicolons is looked up as
    // a name and warns. A piece with no name before its parenthesis, or with the parenthesis left
    // open, is dropped silently, so the fourth text gives just id 22. Names compare with case, and
    // repeated effects are all kept.
    const Case cases[] = {
        {"knockdown", {4}, nullptr},
        {" noKnockdown ;bleeding;", {5, 22}, nullptr},
        {"knockdown;;bleeding", {4, 22}, "Warning: CGC::parseEffects - unknown attack effect \"\"."},
        {"(x);knockdown(1;bleeding()", {22}, nullptr},
        {"Knockdown(2)", {}, "Warning: CGC::parseEffects - unknown attack effect \"Knockdown\"."},
        {"nothing", {}, "Warning: CGC::parseEffects - unknown attack effect \"nothing\"."},
        {"bleeding(1);bleeding(2)", {22, 22}, nullptr},
    };
    for (const Case& c : cases)
    {
        mLog.clear();
        const std::vector<AttackEffect> effects = parse(c.text);
        std::vector<std::int32_t> ids;
        for (const AttackEffect& effect : effects)
            ids.push_back(effect.type);
        EXPECT_EQ(ids, c.ids) << c.text;
        if (c.warning)
        {
            EXPECT_TRUE(mLog.contains(c.warning)) << c.text;
        }
        EXPECT_EQ(warnings(), c.warning ? 1u : 0u) << c.text;
    }
}

TEST_F(AttackTable, EffectArgumentsFillTheValuesAndTheFormula)
{
    const std::vector<AttackEffect> effects = parse("DR_Coef(0.5, 2, fn);criticalDamage;minDamage(3);x_y");
    // Four pieces give three effects because x_y yields none. Arguments fill value1, value2 and
    // function in that order; omitted ones stay 0, 0 and empty.
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[0].type, 1);
    EXPECT_FLOAT_EQ(effects[0].value1, 0.5f);
    EXPECT_FLOAT_EQ(effects[0].value2, 2.0f);
    EXPECT_EQ(effects[0].function, String("fn"));
    EXPECT_EQ(effects[1].type, 10);
    EXPECT_FLOAT_EQ(effects[1].value1, 0.0f);
    EXPECT_FLOAT_EQ(effects[1].value2, 0.0f);
    EXPECT_TRUE(effects[1].function.isEmpty());
    EXPECT_FLOAT_EQ(effects[2].value1, 3.0f);
    EXPECT_EQ(AttackData::effectIds().size(), 31u);
    EXPECT_EQ(AttackData::effectName(30), String("CS_DamageCoefMod"));
}

TEST_F(AttackTable, AnimationPairsKeepTheLastValueOfAKey)
{
    // The piece bow=x=y is refused for its second equals sign and causes the single warning. Both
    // sword pairs share one entry, where swing_b replaces swing_a, and spaces around spear are
    // trimmed.
    std::map<String, String> animations;
    AttackConstructor::parseAnimations("sword = swing_a;bow=x=y;sword=swing_b; spear =thrust", animations, 7);
    ASSERT_EQ(animations.size(), 2u);
    EXPECT_EQ(animations[String("sword")], String("swing_b"));
    EXPECT_EQ(animations[String("spear")], String("thrust"));
    EXPECT_TRUE(mLog.contains(
        "Warning: AttackConstructor::parseAnimations - incorrect anim pair for animation with nameIndex 7"));
    EXPECT_EQ(warnings(), 1u);
}

TEST_F(AttackTable, CreatureModifiersNameKnownTypesAndSaturate)
{
    // Names match regardless of case, so SCORPION first stores -3 under id 3 and the later
    // scorpion pair overwrites it. Its value does not fit in 32 bits and is held at INT_MAX
    // instead of wrapping. The bare human has no value, so it is reported and the earlier 5 stays.
    std::map<std::int32_t, std::int32_t> mods;
    AttackConstructor::parseCreatureMods("human = 5; SCORPION=-3;dragon=4;human;scorpion=99999999999", mods,
                                         2);
    ASSERT_EQ(mods.size(), 2u);
    EXPECT_EQ(mods[0], 5);
    EXPECT_EQ(mods[3], INT_MAX);
    EXPECT_TRUE(mLog.contains(
        "Warning: AttackConstructor::parseCreatureMods - can't find creature type with name dragon"));
    EXPECT_TRUE(mLog.contains(
        "Warning: AttackConstructor::parseCreatureMods - incorrect pair for creature mod with nameIndex 2"));
    mods.clear();
    AttackConstructor::parseCreatureMods("human=-99999999999", mods, 2);
    EXPECT_EQ(mods[0], INT_MIN);
}

TEST_F(AttackTable, AttackIndexesOutsideTheTableAreRefused)
{
    // This table has indexes 0 to 2, which makes 3 the first one past the end. A refused index
    // gives null as well as a warning, so callers have to check the pointer.
    setAttacks();
    for (const std::int32_t index : {-1, 3, 1000})
    {
        mLog.clear();
        EXPECT_EQ(CGC::get()->getAttackData(index), nullptr) << index;
        EXPECT_TRUE(mLog.contains("Warning: CGC::getAttackData - Incorrect attack index")) << index;
    }
    EXPECT_NE(CGC::get()->getAttackData(2), nullptr);
}

TEST_F(AttackTable, TheFirstAttackWithATagRespectsTheItemsAttacks)
{
    AttackData power;
    power.tags = 1ull << AttackData::TagPower;
    setAttacks({power, power});
    // The sword allows attacks 0 to 2 only, so neither tagged attack suits it.
    const CInvItem sword(CombatSword, 1);
    EXPECT_EQ(CGC::get()->getFirstAttackWithTag(AttackData::TagPower, &sword), -1);
    CGC::get()->mAttacks[1].tags = 1ull << AttackData::TagPower;
    EXPECT_EQ(CGC::get()->getFirstAttackWithTag(AttackData::TagPower, &sword), 1);
    // With the tag gone from attack 1, the first match is index 3, where the first added record
    // sits. Without an item, the search still depends on the item database's attack count: index 3
    // is found only when that count exceeds 3.
    CGC::get()->mAttacks[1].tags = 0;
    const std::int32_t any = CGC::get()->getFirstAttackWithTag(AttackData::TagPower, nullptr);
    EXPECT_EQ(any, ItemDatabaseQel::get()->getAttackCount() > 3 ? 3 : -1);
    EXPECT_EQ(CGC::get()->getFirstAttackWithTag(AttackData::TagNone, nullptr), -1);
}

TEST_F(AttackTable, WeaponPassiveEffectsAreSetPerClass)
{
    Con::evaluateText("setWeaponPassiveEffects(\"SWORD\", \"bleeding(2, 3);noKnockdown\");");
    ASSERT_EQ(CGC::get()->mPassiveEffects[1].size(), 2u);
    // Class 1 now holds noKnockdown, id 5, but not knockdown, id 4. Class 9 also gives null, so
    // the result alone does not separate an absent effect from an unknown class.
    ASSERT_NE(CGC::get()->findWeaponPassiveEffect(1, 5), nullptr);
    EXPECT_EQ(CGC::get()->findWeaponPassiveEffect(1, 4), nullptr);
    EXPECT_EQ(CGC::get()->findWeaponPassiveEffect(9, 5), nullptr);
    Con::evaluateText("setWeaponPassiveEffects(\"dodge\", \"bleeding\");");
    EXPECT_TRUE(mLog.contains("Warning: csetWeaponPassiveEffects - incorrect weapon class dodge."));
    Con::evaluateText("setWeaponPassiveEffects(\"nothing\", \"bleeding\");");
    EXPECT_TRUE(mLog.contains("Warning: csetWeaponPassiveEffects - incorrect weapon class nothing."));
    for (std::int32_t weaponClass = 0; weaponClass < 8; ++weaponClass)
        EXPECT_EQ(CGC::get()->mPassiveEffects[weaponClass].size(), weaponClass == 1 ? 2u : 0u);
    // The new list replaces the old one, so an empty text clears the class.
    Con::evaluateText("setWeaponPassiveEffects(\"sword\", \"\");");
    EXPECT_TRUE(CGC::get()->mPassiveEffects[1].empty());
}

TEST_F(AttackTable, EffectValueTagsShowWholeNumbersPlainly)
{
    AttackEffect entry = effect(22, 0.25f, 3.0f);
    HitData hit;
    // A last argument of 2 selects the tags numbered 2: eff_val2_1 becomes 0.25 and eff_val2_2
    // becomes 3 at both places, while the unnumbered eff_val1 stays as written.
    String out;
    CGC::get()->replaceEffectValueTags(out, "<eff_val2_1>/<eff_val2_2> <eff_val2_2> <eff_val1>", entry, hit,
                                       2);
    EXPECT_EQ(out, String("0.25/3 3 <eff_val1>"));
    // With -1 the unnumbered tags are replaced. The entry now names a function, and the second
    // value is taken from the hit under effect id 22, so 7.5 is shown instead of 3, with two
    // decimals. The output is overwritten, not appended to.
    entry.function = "formula";
    hit.attackEffectValues[22] = 7.5f;
    CGC::get()->replaceEffectValueTags(out, "<eff_val1>-<eff_val2>", entry, hit, -1);
    EXPECT_EQ(out, String("0.25-7.50"));
}

// TagNone is the answer for several different reasons, so the warnings tell them apart: a null
// item, a ring that is no weapon, and a sword whose speed is unsupported.
TEST_F(AttackTable, CounterattackTagsFollowTheWeapon)
{
    const CInvItem shield(CombatShield, 1);
    const CInvItem crossbow(CombatCrossbow, 1);
    const CInvItem acid(CombatAcidFlask, 1);
    EXPECT_EQ(AttackData::weapToCounteratackTag(&shield), AttackData::TagNone);
    EXPECT_EQ(AttackData::weapToCounteratackTag(&crossbow), AttackData::TagCounterattackRanged);
    EXPECT_EQ(AttackData::weapToCounteratackTag(&acid), AttackData::TagNone);
    EXPECT_EQ(AttackData::weapToCounteratackTag(nullptr), AttackData::TagNone);
    EXPECT_TRUE(mLog.contains("Warning: AttackData::weapToCounteratackTag - wrong weapon ptr."));
    const CInvItem ring(CombatRing, 1);
    EXPECT_EQ(AttackData::weapToCounteratackTag(&ring), AttackData::TagNone);
    EXPECT_TRUE(mLog.contains(
        "Warning: CInvItem::isWeaponMelee() - trying to call this function from non-weapon item."));
    const CInvItem sword(CombatSword, 1);
    EXPECT_EQ(AttackData::weapToCounteratackTag(&sword), AttackData::TagNone);
    EXPECT_TRUE(mLog.contains("Warning: AttackData::weapToCounteratackTag - unsupported weapon speed."));
}

// ---- Combat profiles ------------------------------------------------------------

class CombatProfiles : public AttackTable
{
protected:
    // Script variables are global and a load fills its profile from them, so a value left behind
    // could end up in a profile loaded by a later test.
    ~CombatProfiles() override
    {
        CGC::get()->mCombatProfiles.clear();
        Con::evaluateText("deleteVariables(\"$combat_profile_*\");");
    }
};

TEST_F(CombatProfiles, NamesCompareWithCaseAndTheDefaultIsTheFallback)
{
    Con::evaluateText("$combat_profile_minRangedDistance = 4; $combat_profile_drReqPiercingArrow = 9;"
                      "loadCombatProfile(\"default\");"
                      "$combat_profile_thcReqCleave = 3; loadCombatProfile(\"Default\");");
    // A load uses up the variables: minRangedDistance is 4 in the first profile and 0 again in the
    // second. DEFAULT matches neither stored name, and passing true makes the lookup return the
    // same object as default.
    CGC& controller = *CGC::get();
    ASSERT_EQ(controller.mCombatProfiles.size(), 2u);
    const CombatProfile* lower = controller.getCombatProfile("default", false);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->minRangedDistance, 4);
    EXPECT_EQ(lower->drReqPiercingArrow, 9);
    EXPECT_EQ(lower->thcReqCleave, 0);
    const CombatProfile* upper = controller.getCombatProfile("Default", false);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->minRangedDistance, 0);
    EXPECT_EQ(upper->thcReqCleave, 3);
    EXPECT_EQ(controller.getCombatProfile("DEFAULT", true), lower);
    EXPECT_TRUE(mLog.contains("Warning: CGC::getCombatProfile - DEFAULT profile is not found. Trying to get "
                              "the default profile..."));
}

// The refused load neither changes the existing profile nor uses up the variables. The 7 therefore
// waits for archer, and after that load the variable no longer exists.
TEST_F(CombatProfiles, ASecondLoadOfANameLeavesTheVariablesForTheNext)
{
    Con::evaluateText("loadCombatProfile(\"default\"); $combat_profile_thcReqBolasHead = 7;"
                      "loadCombatProfile(\"default\");");
    EXPECT_TRUE(
        mLog.contains("Warning: CGC::loadCombatProfile - combat profile default is already initialized"));
    ASSERT_EQ(CGC::get()->mCombatProfiles.size(), 1u);
    EXPECT_EQ(CGC::get()->mCombatProfiles[0].thcReqBolasHead, 0);
    const CombatProfile* held = CGC::get()->getCombatProfile("default", false);
    Con::evaluateText("loadCombatProfile(\"archer\");");
    EXPECT_EQ(CGC::get()->getCombatProfile("archer", false)->thcReqBolasHead, 7);
    EXPECT_EQ(Con::findGlobalVariable("$combat_profile_thcReqBolasHead"), nullptr);
    // Loading another profile leaves the one held where it was.
    EXPECT_EQ(held, CGC::get()->getCombatProfile("default", false));
    EXPECT_EQ(held->name, String("default"));
}
} // namespace attack_table_test
