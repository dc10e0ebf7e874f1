/*
 * Checks a character object's own rules: start values, index bounds, skill points, party
 * membership, statistics, skills, initiative, maxima and portrait path. A lone character is a
 * local CCharacter, while tests that need the game to find one by id register it through the
 * fixture's add(). Statistics are not recomputed on write, so a test sets base, penalty or
 * equipment and calls recalcStats() before it reads current and derived. Formulas that belong to
 * the script are replaced by short console functions with known results.
 */
#include <gtest/gtest.h>

#include "characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "support/logCapture.h"

namespace
{
using Character = test::CharacterGame;

TEST_F(Character, StartsWithItsStartValues)
{
    CCharacter character;
    ASSERT_EQ(character.getEquipment().size(), 10u);
    for (const CInvItem& slot : character.getEquipment().mItems)
        EXPECT_EQ(slot.id, CInvItem::EmptyId);
    EXPECT_EQ(character.getActiveWeaponSlot(), 6);
    for (std::int32_t slot = 0; slot < 10; ++slot)
        EXPECT_EQ(character.getSlotUsageMode(slot), -1);
    for (std::int32_t s = 0; s < 6; ++s)
    {
        EXPECT_EQ(character.getStatEntry(s)->current, 5);
        // Derived follows 10 * level + index here, so statistic 3 at level 5 gives 53.
        EXPECT_EQ(character.getStatEntry(s)->derived, 50 + s) << "the value of level 5";
    }
    for (std::int32_t s = 0; s < 13; ++s)
        EXPECT_EQ(*character.getSkillEntry(s), SkillEntry());
    EXPECT_EQ(character.getCombatProfile(), String("default"));
    EXPECT_EQ(character.getMoveInterruptState(), 3);
    EXPECT_EQ(character.getDbId(), -1);
    EXPECT_EQ(character.getLastAmmo().id, CInvItem::EmptyId);
}

TEST_F(Character, IndexAccessorsStayInsideTheirArrays)
{
    CCharacter character;
    EXPECT_EQ(character.getSkillEntry(13), nullptr);
    EXPECT_EQ(character.getSkillEntry(-1), nullptr);
    EXPECT_EQ(character.getStatEntry(-1), nullptr);
    EXPECT_EQ(character.getStatEntry(6), nullptr);
    // Index 16 lies just past the body settings; reading it yields -1 instead of a null pointer,
    // because the accessor returns a plain number.
    EXPECT_EQ(character.getBodySetting(16), -1);
    // The two writes outside the range are dropped without a report; the valid write at index 0
    // after them must still take effect.
    character.setBodySetting(16, 4);
    character.setBodySetting(-1, 4);
    character.setBodySetting(0, 2);
    EXPECT_FALSE(character.isMale()) << "only 1 means male";
    character.setBodySetting(0, 1);
    EXPECT_TRUE(character.isMale());
}

TEST_F(Character, SkillPointsNeverGoNegative)
{
    CCharacter character;
    character.setSkillPoints(3);
    character.spendSkillPoints(5);
    EXPECT_EQ(character.getSkillPoints(), 0);
    // Adding a negative amount subtracts, but stops at zero as spending does.
    character.addSkillPoints(-2);
    EXPECT_EQ(character.getSkillPoints(), 0);
    character.setSkillPoints(-1);
    EXPECT_EQ(character.getSkillPoints(), 0);
    character.addSkillPoints(4);
    // A negative spend is ignored; if it were subtracted as it stands, the 4 points would become
    // 5.
    character.spendSkillPoints(-1);
    EXPECT_EQ(character.getSkillPoints(), 4);
}

TEST_F(Character, PartyMembershipFollowsThePlayerCharactersParty)
{
    CCharacter& pc = add(1, true, -1);
    CCharacter& loner = add(2, false, -1);
    // The player character counts as a member of its own party even while its party id is still
    // -1.
    EXPECT_TRUE(pc.isInPcParty());
    EXPECT_FALSE(loner.isInPcParty()) << "party -1 is no party, even the player character's";
    pc.setPartyID(4);
    CCharacter& member = add(3, false, 4);
    CCharacter& stranger = add(5, false, 6);
    EXPECT_TRUE(member.isInPcParty());
    EXPECT_FALSE(stranger.isInPcParty());
    // Control does not depend on who the player character is: moving the controlled id to 3 takes
    // it from the player character at once.
    CGC::get()->mControlledCharId = 3;
    EXPECT_TRUE(member.isControlled());
    EXPECT_FALSE(pc.isControlled());
}

TEST_F(Character, EquipmentAddsStatBonusesFromTheRightSlots)
{
    item(500, 9).statBonus[CCharacter::StatStr] = 4; // a ring
    item(501, 1).statBonus[CCharacter::StatDex] = 1; // a sword
    item(502, 8).statBonus[CCharacter::StatCon] = 2; // a helmet
    struct Case
    {
        std::int32_t base, penalty, slot;
        std::uint32_t itemId;
        std::int32_t stat, current;
    };
    // A bonus lifts a statistic to 10 at most: 8 + 4 ends at 10, while a base of 12 or 14 stays as
    // it is. A penalty is subtracted, 12 - 3 = 9, and the result never drops below 1: 5 + 2 - 9
    // would be -2. The sword counts in slot 6, the active weapon slot at the start, but not in 7;
    // the helmet counts in slot 1 but not in 2.
    const Case cases[] = {
        {8, 0, 4, 500, CCharacter::StatStr, 10},  {12, 0, 4, 500, CCharacter::StatStr, 12},
        {12, 3, 4, 0, CCharacter::StatStr, 9},  {5, 0, 7, 501, CCharacter::StatDex, 5},
        {5, 0, 6, 501, CCharacter::StatDex, 6},   {5, 0, 2, 502, CCharacter::StatCon, 5},
        {5, 0, 1, 502, CCharacter::StatCon, 7},   {14, 0, 1, 502, CCharacter::StatCon, 14},
        {5, 9, 1, 502, CCharacter::StatCon, 1},
    };
    for (const Case& c : cases)
    {
        // A fresh character for each row keeps earlier equipment and penalties out of the sum.
        CCharacter character;
        character.getStatEntry(c.stat)->base = c.base;
        character.getStatEntry(c.stat)->penalty = c.penalty;
        character.getEquipment()[std::size_t(c.slot)] = make(c.itemId);
        character.recalcStats();
        EXPECT_EQ(character.getStatEntry(c.stat)->current, c.current) << c.itemId << " in slot " << c.slot;
        // Derived is checked against the final current value, so it must be looked up after bonus,
        // penalty and limits are applied.
        EXPECT_EQ(character.getStatEntry(c.stat)->derived, 10 * c.current + c.stat);
    }
}

TEST_F(Character, StatsStopAtFifteen)
{
    CCharacter character;
    // Level 16 would look past the end of the derived table; the clamp to 15 has to come before
    // the lookup, giving 10 * 15 + 0 = 150.
    character.getStatEntry(0)->base = 16;
    character.recalcStats();
    EXPECT_EQ(character.getStatEntry(0)->current, 15);
    EXPECT_EQ(character.getStatEntry(0)->derived, 150) << "the table's last entry";
}

TEST_F(Character, SettingASkillKeepsTheRawValuesDistance)
{
    CCharacter character;
    character.getSkillEntry(2)->setRaw(0);
    // The level is clamped to 1..10 and the raw value lies one below it: 11 gives level 10 and raw
    // 9, 0 gives level 1 and raw 0. The rows share one character, so each starts from the level
    // the row before it left.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{11, 10}, {0, 1}, {4, 4}};
    for (const auto& [value, level] : cases)
    {
        character.setSkillValue(2, value);
        EXPECT_EQ(character.getSkill(2), level);
        EXPECT_EQ(character.getSkillEntry(2)->raw, level - 1);
    }
    character.getSkillEntry(3)->setRaw(12);
    EXPECT_EQ(character.getSkill(3), 10);
    // Raw 12 already reads as level 10 because of the cap, so asking for 10 finds no difference
    // and must not pull the raw value down to 9.
    character.setSkillValue(3, 10);
    EXPECT_EQ(character.getSkillEntry(3)->raw, 12) << "the same level changes nothing";
    test::LogCapture log;
    character.setSkillValue(13, 5);
    EXPECT_TRUE(log.contains("Warning: CCharacter::setSkillValue - wrong skill ID."));
}

TEST_F(Character, WeaponSkillsAndStats)
{
    CCharacter character;
    // Puts the thirteen skills on the same level, so that only the values set below decide which
    // is best.
    for (std::int32_t skill = 0; skill < 13; ++skill)
        character.getSkillEntry(skill)->setRaw(0);
    character.setSkillValue(0, 3);
    character.setSkillValue(1, 3);
    EXPECT_EQ(character.getBestWeaponSkill(), 0) << "the first maximum wins";
    character.setSkillValue(5, 4);
    EXPECT_EQ(character.getBestWeaponSkill(), 5);
    EXPECT_EQ(CCharacter::getWeaponStat(6), 3);
    EXPECT_EQ(CCharacter::getWeaponStat(2), 0);
    EXPECT_EQ(CCharacter::getWeaponStat(4), 1);
    test::LogCapture log;
    EXPECT_EQ(CCharacter::getWeaponStat(8), 0);
    EXPECT_TRUE(log.contains("Warning: CCharacter::getWeaponStat - unknown weapon class."));

    // The first index is the contributing skill, the second the skill being helped. The weights
    // multiply raw values, not levels: skill 1 at level 3 has raw 2 and skill 5 at level 4 has raw
    // 3, so the sum is 4 + 3 = 7.
    mData.synergy[1][0] = 2;
    mData.synergy[5][0] = 1;
    EXPECT_EQ(character.getWeaponSynergy(0), 2 * 2 + 1 * 3);
}

TEST_F(Character, IntelligenceBonusCarriesTheFraction)
{
    Con::evaluateText("function applyIntBonusToSp(%n, %int, %derived) { return 1.6; }");
    CCharacter character;
    // The script's 1.6 is split into 1 point granted and 0.6 kept. The next call makes 1.6 + 0.6 =
    // 2.2, which grants 2 more and keeps 0.2.
    character.applyIntBonusToSp(3);
    EXPECT_EQ(character.getSkillPoints(), 1);
    character.applyIntBonusToSp(3);
    EXPECT_EQ(character.getSkillPoints(), 3) << "0.6 + 0.6 gives a further point";
    EXPECT_NEAR(character.getSpRemainder(), 0.2f, 1e-5f);
    // An amount of 0 grants nothing although the script function would still return 1.6; adding
    // that to the kept 0.2 would have given a fourth point.
    character.applyIntBonusToSp(0);
    EXPECT_EQ(character.getSkillPoints(), 3);
}

TEST_F(Character, InitiativeComesFromTheScriptFormula)
{
    // The formula reads its input from console variables, so the test sees exactly what
    // calcInitiative() exported: statistic 1 and the starter flag.
    Con::evaluateText("function getInitiative() { return $calc_initiative::stats[1] + "
                      "$calc_initiative::isCombatStarter * 100; }");
    CCharacter& character = add(4);
    character.getStatEntry(1)->base = 7;
    character.recalcStats();
    EXPECT_EQ(character.calcInitiative(0), 7);
    CGC::get()->mCombatStarterId = 4;
    EXPECT_EQ(character.calcInitiative(0), 107);
    // The starter's flag is exported as set only for argument 0; with 1 the same character falls
    // back from 107 to 7.
    EXPECT_EQ(character.calcInitiative(1), 7);
    // The exported inputs are removed after the formula has run, so a later calculation cannot
    // read this character's values.
    EXPECT_STREQ(Con::getVariableText("$calc_initiative::stats1"), "");
}

TEST_F(Character, MaximaOfHitAndActionPoints)
{
    CCharacter character;
    // The clamp to 1 comes before the bonus: -100 + 52 is below 1 and becomes 1, then the bonus of
    // 2 makes 3. The 52 is the derived value of statistic 2 at level 5.
    character.setMaxHpMod(-100);
    character.setMaxHpBonus(2);
    EXPECT_EQ(character.getMaxHP(), 3);
    character.setMaxHpMod(4);
    EXPECT_EQ(character.getMaxHP(), 4 + 52 + 2);

    // Held by reference, so that switching the protecting flag below changes the facts of the item
    // already worn.
    CharacterItemFacts& armour = item(600, 3);
    armour.apLimit = 6;
    armour.protecting = true;
    character.setMaxApMod(2);
    EXPECT_EQ(character.getMaxAP(), 2 + 51);
    character.getEquipment()[3] = make(600);
    // Protecting armour puts its limit of 6 in place of the derived 51. getMaxAP() looks at the
    // armour on each call: clearing the flag brings 51 back without a recalcStats().
    EXPECT_EQ(character.getMaxAP(), 2 + 6);
    armour.protecting = false;
    EXPECT_EQ(character.getMaxAP(), 2 + 51);
}

TEST_F(Character, PortraitOfANonPlayerCharacterIsTheGames)
{
    CCharacter character;
    character.setPortrait("a_very_long_portrait_name_that_goes_on_and_on.png");
    // The stored name is cut to 31 characters, which here takes the file extension with it.
    EXPECT_STREQ(character.getPortrait(), "a_very_long_portrait_name_that_");
    character.setPortrait("guard.png");
    EXPECT_EQ(character.getPortraitPath(), String("art/gui/portraits/guard.png"));
    // The folder is chosen when the path is asked for, so the same stored name moves to the
    // player's folder as soon as the flag changes.
    character.setPC(true);
    EXPECT_EQ(character.getPortraitPath(), String("art/gui/portraits/player/guard.png"));
}
} // namespace
