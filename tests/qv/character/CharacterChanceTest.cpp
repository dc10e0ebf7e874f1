/*
 * Checks how CCharacter works out a chance to hit, from the exported weapon and defence values to
 * the number a console script returns. The fixture loads a small item table and a script of
 * formulas, then places an attacker and a victim on adjacent tiles. Tests set $test::* variables
 * before a call and read $seen::* afterwards, because the $thc_* inputs are gone once
 * getChanceToHit returns. Console variables, CGC and cached settings outlive a single call, so the
 * tests reset what they change.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../items/itemFixtures.h"
#include "characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "qv/items/invItem.h"
#include "qv/items/itemDatabaseQel.h"
#include "support/logCapture.h"
#include "support/testPaths.h"

namespace chance_test
{
enum : std::uint32_t
{
    Sword = 100,
    Bow = 101,
    Shield = 102,
    Ring = 103,
};

// The values serve twice: as a bit position in allowedAttacks and as an index into mAttacks.
enum : std::int32_t
{
    Stab = 0,
    Shoot = 1,
    Unlisted = 2,
};

// Common setup for the tests below. The attacker holds a sword in slot 6, and the victim starts
// with nothing equipped here.
class CharacterChance : public test::CharacterGame
{
protected:
    CharacterChance()
    {
        InvItemInfo sword = test::makeItemInfo(Sword, ItemType::Weapon);
        sword.weaponClass = 1;
        sword.range = 1;
        // The mask is binary 101, so the sword takes attacks 0 and 2 but not Shoot. Unlisted is
        // allowed here on purpose: it passes the weapon check and then fails at the attack table.
        sword.allowedAttacks = (1u << Stab) | (1u << Unlisted);
        InvItemInfo bow = test::makeItemInfo(Bow, ItemType::Weapon);
        bow.weaponClass = 5;
        bow.range = 8;
        bow.allowedAttacks = 1u << Shoot;
        // Works against the shield's shieldVsRanged below: 7 - 3 leaves the 4 that the formula
        // test expects.
        bow.shieldPenetration = 3;
        InvItemInfo shield = test::makeItemInfo(Shield, ItemType::Shield);
        shield.allowedAttacks = 1u << Stab;
        shield.shieldVsRanged = 7;
        // The stream gets a pointer into this string, so the bytes stay in a named local until
        // loading has finished.
        const std::string bytes = test::itemsFile({sword, bow, shield, test::makeItemInfo(Ring, 9)});
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
        item(Sword, 1).weaponClass = 1;
        item(Bow, 1).weaponClass = 5;
        item(Shield, 13);
        item(Ring, 9);

        AttackData stab, shoot;
        stab.thcModifier = 4;
        // Two entries give the valid indexes 0 and 1, which leaves Unlisted (2) past the end.
        CGC::get()->mAttacks = {stab, shoot};

        std::ifstream file(std::string(test::dataFolder()) + "/combat/chanceFormulas.cs");
        std::stringstream text;
        text << file.rdbuf();
        Con::evaluateText(text.str().c_str());

        mAttacker.setGridPosRaw({5, 5, 0});
        mVictim.setGridPosRaw({5, 6, 0});
        mAttacker.getEquipment()[6] = CInvItem(Sword, 1);
    }
    ~CharacterChance() override
    {
        // Console variables are global, so inputs and recorded values left here would reach the
        // next test.
        Con::evaluateText("deleteVariables(\"$test::*\"); deleteVariables(\"$seen::*\");");
    }

    // Runs getChanceToHit for the fixture's pair. A null weapon means the one the attacker has
    // equipped. The result starts at -1, so an expected 0 has to be written by the call and cannot
    // be a leftover.
    std::int32_t chance(std::int32_t attack = Stab, const CInvItem* weapon = nullptr, bool* dodge = nullptr)
    {
        std::int32_t result = -1;
        bool useDodge = false;
        CCharacter::getChanceToHit(&mAttacker, &mVictim, attack, result, useDodge, -1, -1, weapon);
        if (dodge)
            *dodge = useDodge;
        return result;
    }

    // Samples five names from both the attacker and victim groups. An unset console variable reads
    // as an empty string, so a first character other than the terminator means an export was left
    // behind.
    static bool noChanceVariables()
    {
        for (const char* name : {"$thc_attacker::weapSkill", "$thc_attacker::stats0", "$thc_victim::useDodge",
                                 "$thc_victim::blockTraining", "$thc_attacker::rangePenalty"})
            if (*Con::getVariableText(name))
                return false;
        return true;
    }

    // Declared ahead of the characters, so logging is captured before they are added and before
    // the constructor body runs.
    test::LogCapture mLog;
    CCharacter& mAttacker = add(1);
    CCharacter& mVictim = add(2);
};

// The screens rate each weapon skill with no weapon in hand: the skill's
// level, training and governing stat count, what a weapon would add is 0.
TEST_F(CharacterChance, WithoutAWeaponTheSkillStillCountsAndTheWeaponsOwnValuesAreZero)
{
    // The governing stats get the distinct values 7, 4 and 9, so reading the wrong one shows up.
    // The loop below needs an entry for each index under StatCount.
    const std::int32_t stats[] = {7, 4, 5, 9, 5, 5};
    for (std::int32_t i = 0; i < CCharacter::StatCount; ++i)
        mAttacker.getStatEntry(i)->current = stats[i];
    struct Case
    {
        std::int32_t skill, level, training, stat;
    };
    // Daggers go by dexterity, axes by strength, bows by perception.
    const Case cases[] = {{0, 3, 40, 4}, {2, 5, 10, 7}, {5, 2, 0, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.skill);
        mAttacker.getSkillEntry(c.skill)->level = c.level;
        mAttacker.getSkillEntry(c.skill)->training = c.training;
        mAttacker.setThcAttackerWeaponVars(nullptr, c.skill);
        EXPECT_EQ(Con::getVariableInt("$thc_attacker::weapSkill"), c.level);
        EXPECT_EQ(Con::getVariableInt("$thc_attacker::weapTraining"), c.training);
        EXPECT_EQ(Con::getVariableInt("$thc_attacker::weapStat"), c.stat);
        for (const char* name : {"$thc_attacker::weapThcMod", "$thc_attacker::weapVsBlock",
                                 "$thc_attacker::weapSpeed", "$thc_attacker::weapAlchemyLevel"})
            EXPECT_EQ(Con::getVariableInt(name), 0) << name;
    }
    // A skill that is none leaves every value 0.
    mAttacker.setThcAttackerWeaponVars(nullptr, -1);
    // The last case left a level of 2 and a stat of 9 in these variables, so reading 0 shows that
    // old values do not survive a call with skill -1.
    EXPECT_EQ(Con::getVariableInt("$thc_attacker::weapSkill"), 0);
    EXPECT_EQ(Con::getVariableInt("$thc_attacker::weapStat"), 0);
    // Calling the export directly skips the clean-up that getChanceToHit does, so the test deletes
    // the variables itself.
    Con::evaluateText("deleteVariables(\"$thc_attacker::*\");");
}

// Covers the difficulty modifier, its lower and upper limits, and the caching of the setting
// behind it.
TEST_F(CharacterChance, DifficultyHelpsOnlyAgainstEnemiesAndNeverBelowTheWeaponSkill)
{
    struct Case
    {
        std::int32_t difficulty;
        bool attackerInParty;
        std::int32_t formula;
        std::int32_t expected;
    };
    // Difficulty 1 takes 15 off an enemy's chance and difficulty 2 takes 30: 50 gives 35, and 100
    // gives 70. With a weapon skill of 30, 45 - 30 = 15 is raised to 30. A formula value of 200
    // ends at 120, not 185, so there is a ceiling too. Party members, difficulty 0 and the unknown
    // 7 keep the formula's value.
    const Case cases[] = {
        {1, false, 10, 30},  {1, false, 200, 120}, {1, false, 50, 35}, {1, true, 10, 10},
        {0, false, 10, 10},  {2, false, 100, 70},  {2, false, 45, 30}, {7, false, 55, 55},
    };
    Con::evaluateText("$test::weapSkill = 30;");
    for (const Case& c : cases)
    {
        CGC::get()->mDifficulty = c.difficulty;
        mAttacker.setPC(c.attackerInParty);
        Con::evaluateFormatted("$test::thc = %d;", c.formula);
        EXPECT_EQ(chance(), c.expected) << c.difficulty << " / " << c.formula;
        EXPECT_TRUE(noChanceVariables());
    }
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::getChanceToHit - unknown game difficulty."));

    // The modifiers are the designers' settings, read once per run.
    CCharacter::forgetAiSettings();
    CGC::get()->mDifficulty = 1;
    mAttacker.setPC(false);
    // Replaces the default of 15 off with 5 off: 50 - 5 = 45. This works because the cached
    // settings were dropped first.
    Con::evaluateText("$difficulty_easy_thc_mod = -5; $test::thc = 50;");
    EXPECT_EQ(chance(), 45);
    Con::evaluateText("$difficulty_easy_thc_mod = 0;");
    EXPECT_EQ(chance(), 45) << "the value of the first use stays";
    CCharacter::forgetAiSettings();
    EXPECT_EQ(chance(), 50);
    Con::evaluateText("$difficulty_easy_thc_mod = \"\";");
    // The empty setting and the dropped cache bring the default back for later tests.
    CCharacter::forgetAiSettings();
}

TEST_F(CharacterChance, TheMobilityBonusCountsFreeNeighboursAtTheFirstPerTileValue)
{
    ASSERT_NE(gGameMap, nullptr);
    gGameMap->setGridSize(10, 10, 1);
    // The per-tile value is kept after its first use, so one cached earlier would hide the 2 set
    // next.
    CCharacter::forgetAiSettings();
    Con::evaluateText("$thc_dodge_mobility_bonus_per_tile = 2;");
    mVictim.setGridPosRaw({5, 5, 0});
    // All eight neighbours of an inner tile are free: 8 x 2 = 16.
    EXPECT_EQ(mVictim.getMobilityBonus(), 16);
    Con::evaluateText("$thc_dodge_mobility_bonus_per_tile = 5;");
    mVictim.setGridPosRaw({0, 0, 0});
    // A corner tile has three neighbours on the map. Reading the new setting would give 15 instead
    // of 6.
    EXPECT_EQ(mVictim.getMobilityBonus(), 6) << "three neighbours on the map, still 2 each";
    Con::evaluateText("$thc_dodge_mobility_bonus_per_tile = \"\";");
    CCharacter::forgetAiSettings();
    EXPECT_EQ(mVictim.getMobilityBonus(), 9) << "3 a tile by default";

    // A neighbour counts while nothing stands on it: one a character has left
    // is free again, one a script blocked or a character holds is not.
    mVictim.setGridPosRaw({5, 5, 0});
    EXPECT_EQ(mVictim.getMobilityBonus(), 24);
    gGameMap->setTileOccupant(6, 5, 0, CGameMap::OccupantCharacter, 7);
    gGameMap->setTileOccupant(4, 5, 0, CGameMap::OccupantNone, CGameMap::ScriptBlockedId);
    // Two of the eight neighbours are taken, which leaves 6 x 3 = 18.
    EXPECT_EQ(mVictim.getMobilityBonus(), 18);
    gGameMap->clearTileOccupant(6, 5, 0);
    EXPECT_EQ(mVictim.getMobilityBonus(), 21) << "the character walked away";
    gGameMap->clearTileOccupant(4, 5, 0);
}

// Checks the choice between block and dodge. The formulas return $test::block and $test::dodge, so
// each case fixes both numbers and varies shield and impalement.
TEST_F(CharacterChance, TheVictimBlocksOnTiesAndDodgesWhenItCannotBlock)
{
    struct Case
    {
        const char* what;
        bool shield;
        bool impaled;
        std::int32_t block;
        std::int32_t dodge;
        bool useDodge;
        std::int32_t defense;
    };
    const Case cases[] = {
        {"equal values block", true, false, 20, 20, false, 20},
        {"a better dodge dodges", true, false, 20, 21, true, 21},
        {"a better block blocks", true, false, 30, 21, false, 30},
        {"no shield dodges", false, false, 90, 10, true, 10},
        {"an impaled shield holder dodges", true, true, 90, 10, true, 10},
    };
    for (const Case& c : cases)
    {
        // Both the slot and the impaled turns are written in each pass, since the same victim
        // carries its state from case to case.
        mVictim.getEquipment()[7] = c.shield ? CInvItem(Shield, 1) : CInvItem();
        mVictim.setImpaledTurns(c.impaled ? 2 : 0);
        Con::evaluateFormatted("$test::block = %d; $test::dodge = %d;", c.block, c.dodge);
        CCharacter::DefenseResult result;
        mVictim.calcDefense(result, false, true, false);
        EXPECT_EQ(result.useDodge, c.useDodge) << c.what;
        EXPECT_EQ(result.defense, c.defense) << c.what;
        // The block value is reported even when it cannot be used: without a shield the result
        // still holds 90 while the defence is the dodge of 10.
        EXPECT_EQ(result.block, c.block) << c.what;
        EXPECT_EQ(result.dodge, c.dodge) << c.what;
    }
    EXPECT_STREQ(Con::getVariableText("$thc_victim::blockPenalty"), "") << "exported and deleted";

    // Block penalties of 100 leave only the dodge; a ranged attack adds the
    // shield's ranged block.
    mVictim.setImpaledTurns(0);
    mVictim.getEquipment()[7] = CInvItem(Shield, 1);
    Con::evaluateText("$test::block = 20; $test::dodge = 25;");
    CCharacter::DefenseResult result;
    mVictim.calcDefense(result, true, false, false);
    EXPECT_FALSE(result.useDodge);
    // 20 + 7 = 27 beats the dodge of 25. Without the shield's ranged bonus the victim would dodge.
    EXPECT_EQ(result.defense, 27);
    // The two penalties are summed: 60 + 40 reaches the 100 that rules out blocking.
    mVictim.getCombatState().blockPenalties = {{60, 1}, {40, 2}};
    mVictim.calcDefense(result, true, false, true);
    EXPECT_TRUE(result.useDodge);
    EXPECT_EQ(result.defense, 25);
    EXPECT_STREQ(Con::getVariableText("$playGui_refreshCombatHint"), "1");
    Con::evaluateText("deleteVariables(\"$thc_victim::*\"); $playGui_refreshCombatHint = \"\";");
}

TEST_F(CharacterChance, TheFormulaSeesTheAttackAndTheDefence)
{
    Con::evaluateText("$test::block = 10; $test::dodge = 5;");
    mAttacker.getStatEntry(CCharacter::StatStr)->current = 7;
    mVictim.getSkillEntry(8)->setRaw(3);
    // The shield sits in slot 6 here, not 7, and the victim is still expected to block with it.
    mVictim.getEquipment()[6] = CInvItem(Shield, 1);
    // Starts as true so that the false expected below has to come from the call.
    bool dodge = true;
    EXPECT_EQ(chance(Stab, nullptr, &dodge), 40 + 2 * mAttacker.getSkill(1));
    EXPECT_FALSE(dodge);
    EXPECT_STREQ(Con::getVariableText("$seen::rangePenalty"), "0") << "melee";
    EXPECT_STREQ(Con::getVariableText("$seen::attackThcMod"), "4");
    EXPECT_STREQ(Con::getVariableText("$seen::attackerStr"), "7");
    EXPECT_STREQ(Con::getVariableText("$seen::victimDodge"), "4");

    // A bow five tiles away: the range penalty and the shield's net ranged protection.
    const CInvItem bow(Bow, 1);
    mVictim.setGridPosRaw({5, 10, 0});
    // The bow is passed in while the sword stays equipped. The sword's mask has no Shoot bit, so
    // the call depends on the argument replacing it.
    chance(Shoot, &bow);
    EXPECT_STREQ(Con::getVariableText("$seen::rangePenalty"), "10");
    EXPECT_STREQ(Con::getVariableText("$seen::vsRanged"), "4");
    EXPECT_STREQ(Con::getVariableText("$seen::useDodge"), "0");
    EXPECT_TRUE(noChanceVariables());
}

TEST_F(CharacterChance, MissingPiecesGiveZeroWithAWarning)
{
    Con::evaluateText("$test::block = 10; $test::dodge = 5;");
    std::int32_t result = -1;
    bool dodge = true;
    // Called directly because the helper passes the fixture's victim each time.
    CCharacter::getChanceToHit(&mAttacker, nullptr, Stab, result, dodge);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::getChanceToHit - no victim!"));

    const CInvItem ring(Ring, 1);
    // The ring's type is neither weapon nor shield, so the question of allowed attacks already
    // fails.
    EXPECT_EQ(chance(Stab, &ring), 0);
    EXPECT_TRUE(mLog.contains("Warning: CInvItem::allowsAttack - unsupported item type."));
    EXPECT_EQ(chance(Shoot), 0);
    EXPECT_TRUE(mLog.contains(std::string("Warning: CCharacter::getChanceToHit - incompatible usage mode 1 for weapon ") +
                              CInvItem(Sword, 1).getName().c_str() + "!"));

    // An attack the sword allows but the table lacks.
    EXPECT_EQ(chance(Unlisted), 0);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::getChanceToHit - attack data not found"));
    EXPECT_TRUE(noChanceVariables());

    // A name stored on the attack replaces the default formula, so a misspelt one must give 0 and
    // a warning.
    CGC::get()->mAttacks[Stab].thcFunction = "noSuchFormula";
    EXPECT_EQ(chance(), 0);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::getChanceToHit - THC function noSuchFormula() wasn't found!"));
    Con::evaluateText("function wordyFormula() { return \"likely\"; }");
    CGC::get()->mAttacks[Stab].thcFunction = "wordyFormula";
    EXPECT_EQ(chance(), 0);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::getChanceToHit - THC function wordyFormula() returned no number."));
    EXPECT_TRUE(noChanceVariables());

    mAttacker.getEquipment()[6] = CInvItem();
    // Back to the default formula, so the missing weapon is the one thing left to fail.
    CGC::get()->mAttacks[Stab].thcFunction = "";
    EXPECT_EQ(chance(), 0);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::getChanceToHit - no weapon!"));
}
} // namespace chance_test
