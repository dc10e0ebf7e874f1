/*
 * Checks which attacks a computer-led fighter lists and which one it finally picks. The fixture
 * loads its own weapons and an eleven-entry attack table whose hit and critical chances are script
 * functions reading console variables, so a test sets a chance simply by writing a variable. Tests
 * then change equipment, action points, positions or the combat profile and call either the two
 * list methods, for priority and normal attacks, or combatSelectAttackMode, which stores its pick
 * in mCurrentAttackIndex. Items, attacks and profiles sit in singletons shared with the code under
 * test, so the fixture must finish its setup before any of these calls.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "combatKitGame.h"
#include "console/runtime/consoleVariables.h"
#include "qv/pathfinder2.h"

namespace attack_mode_choice_test
{
using namespace test;

// Item ids for this fixture's own records. Each weapon allows a different set of attacks, so
// equipping one narrows the choice to what a test is about.
enum ChoiceItem : std::uint32_t
{
    ChoiceSword = 400,
    ChoiceSpear = 401,
    ChoiceBolas = 402,
    ChoiceJaws = 403,
    ChoiceArmour = 404,
    ChoiceGlaive = 405,
    ChoiceSpikedShield = 406,
};

// The values serve twice: as indexes into the attack table and as bit positions in an item's
// allowedAttacks. The tag and cost arrays in the constructor are laid out in the same order, so
// inserting a value means shifting those arrays as well.
enum ChoiceAttack : std::int32_t
{
    Fast = 0,
    Regular = 1,
    Power = 2,
    AimedHead = 3,
    AimedLegs = 4,
    Knockdown = 5,
    BolasHead = 6,
    BolasLegs = 7,
    Sweep = 8,
    AimedTorso = 9,
    Whirlwind = 10,
    AttackCount = 11,
};

// The two fighters are built by member initialisers, so they exist before the constructor body
// loads the item records and can be given a profile, a target and points there. The controller and
// window doubles are declared ahead of them and are thus ready first.
class AttackModeChoice : public CombatKitGame
{
protected:
    AttackModeChoice()
    {
        // Builds an allowedAttacks mask: {Regular, Sweep} gives 2 + 256 = 258. The 1 is widened to
        // 64 bits before shifting because the mask is 64 bits wide.
        const auto bits = [](std::initializer_list<std::int32_t> attacks)
        {
            std::uint64_t mask = 0;
            for (const std::int32_t attack : attacks)
                mask |= std::uint64_t(1) << attack;
            return mask;
        };
        const auto weapon = [](std::uint32_t id, std::int16_t weaponClass, std::int16_t range, std::uint64_t attacks)
        {
            InvItemInfo info = makeItemInfo(std::int32_t(id), ItemType::Weapon);
            info.weaponClass = weaponClass;
            info.range = range;
            info.allowedAttacks = attacks;
            // Only the second damage range is filled, at 4 to 6. Fast is the one attack with
            // damage type 1, which is why it does no damage with these weapons.
            info.damageMin2 = 4;
            info.damageMax2 = 6;
            return info;
        };
        InvItemInfo bolas = weapon(ChoiceBolas, 7, 4, bits({BolasHead, BolasLegs}));
        bolas.flags = ItemFlag::Bolas;
        InvItemInfo spikedShield = makeItemInfo(ChoiceSpikedShield, ItemType::Shield);
        // A shield with an attack mask, so that it can act as the active weapon. Power is its sole
        // attack, which tells it apart from the spear.
        spikedShield.allowedAttacks = bits({Power});
        InvItemInfo armour = makeItemInfo(ChoiceArmour, ItemType::Armour);
        // Far above the 6 that the strongest blow here can do, so wearing it settles the question
        // of protection whatever is rolled.
        armour.damageReduction = 20;
        const std::vector<InvItemInfo> records = {
            weapon(ChoiceSword, 1, 1,
                   bits({Fast, Regular, Power, AimedHead, AimedLegs, Knockdown, AimedTorso})),
            weapon(ChoiceSpear, 4, 2, bits({Regular})),
            bolas,
            weapon(ChoiceJaws, 0, 1, bits({Regular, Sweep})),
            weapon(ChoiceGlaive, 1, 1, bits({Regular, Whirlwind})),
            spikedShield,
            armour,
        };
        // The character-side weapon class is copied from the same records that go into the file,
        // so the two views of an item cannot drift apart.
        for (const InvItemInfo& record : records)
            item(std::uint32_t(record.id), record.type).weaponClass = record.weaponClass;
        const std::string bytes = itemsFile(records);
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");

        // Entry i belongs to attack i of ChoiceAttack. Sweep is the one attack without a tag, so
        // the loop below leaves its tag mask alone.
        const std::int32_t tags[AttackCount] = {AttackData::TagFast,
                                                AttackData::TagRegular,
                                                AttackData::TagPower,
                                                AttackData::TagAimedHead,
                                                24,
                                                AttackData::TagKnockdown,
                                                AttackData::TagBolasHead,
                                                AttackData::TagBolasLegs,
                                                AttackData::TagNone,
                                                22,
                                                25};
        // Fast, regular and power cost 1, 3 and 5, spaced so that 2, 4 and 20 points each afford a
        // different best attack. TheFirstAffordableAttackWins depends on these gaps.
        const std::int32_t costs[AttackCount] = {1, 3, 5, 4, 4, 4, 3, 3, 2, 4, 4};
        std::vector<AttackData> attacks(AttackCount);
        std::string formulas;
        for (std::int32_t i = 0; i < AttackCount; ++i)
        {
            AttackData& attack = attacks[std::size_t(i)];
            if (tags[i] != AttackData::TagNone)
                attack.tags = std::uint64_t(1) << tags[i];
            attack.fixedApCost = costs[i];
            attack.damageType = i == Fast ? 1 : 2;
            // Every attack gets a hit and a critical function of its own, such as aiChoiceThc3 for
            // the aimed head attack, so one chance can change while the others stay put.
            attack.thcFunction = String::format("aiChoiceThc%d", i);
            attack.criticalFunction = String::format("aiChoiceCsc%d", i);
            // Adding 0 makes the script return a number even when the variable was never set, so
            // an attack without a chance counts as 0.
            formulas += "function aiChoiceThc" + std::to_string(i) + "() { return $aiChoiceThc" + std::to_string(i) +
                        " + 0; } function aiChoiceCsc" + std::to_string(i) + "() { return $aiChoiceCsc" +
                        std::to_string(i) + " + 0; }";
        }
        attacks[Sweep].attackType = 3;
        attacks[Sweep].tilesFunction = "aiChoiceRing";
        attacks[Sweep].forcedRange = 1;
        // The ring lists the eight tiles around the attacker, leaving out its own. The defence
        // function answers 50 for dodging and 10 otherwise, which makes every target in these
        // tests a dodger.
        formulas += "function aiChoiceRing(%size) { return \"-1,-1,0;0,-1,0;1,-1,0;-1,0,0;1,0,0;-1,1,0;0,1,0;1,1,0\"; }"
                    "function getDefense(%dodge) { return %dodge ? 50 : 10; }";
        Con::evaluateText(formulas.c_str());
        CGC::get()->mAttacks = attacks;
        CPathfinder2::get()->init(64, 64);

        // The profile is found by name, so this name and the one given to setCombatProfile must
        // match. Requirements not set here keep the defaults of CombatProfile.
        CombatProfile profile;
        profile.name = "aiChoice";
        profile.thcReqPowerAttack = 65;
        profile.thcReqRegularAttack = 50;
        profile.thcReqBolasHead = 65;
        CGC::get()->mCombatProfiles.push_back(profile);
        mFighter.setCombatProfile("aiChoice");
        mFighter.setCombatTarget(mTarget.getID());
        // Enough for any attack in the table, the dearest costing 5, so points limit the choice
        // only where a test lowers them.
        mFighter.setAP(20);
    }
    ~AttackModeChoice() override
    {
        // Console variables are global and outlive the fixture; without this a chance set by one
        // test would still be there in the next.
        allChances(0, 0);
    }

    static void setChances(ChoiceAttack attack, std::int32_t thc, std::int32_t csc)
    {
        Con::setVariable(("$aiChoiceThc" + std::to_string(attack)).c_str(), thc ? std::to_string(thc).c_str() : "");
        Con::setVariable(("$aiChoiceCsc" + std::to_string(attack)).c_str(), csc ? std::to_string(csc).c_str() : "");
    }
    static void allChances(std::int32_t thc, std::int32_t csc)
    {
        for (std::int32_t i = 0; i < AttackCount; ++i)
            setChances(ChoiceAttack(i), thc, csc);
    }
    // Refers to the last profile in the shared list, the one the constructor appended. It must not
    // be called once that list has been cleared.
    CombatProfile& profile() { return CGC::get()->mCombatProfiles.back(); }

    ControllerDouble mController;
    WindowsDouble mWindows;
    // The two stand on neighbouring tiles, one apart, so a weapon of range 1 reaches the target
    // until a test moves it.
    CCharacter& mFighter = fighter(1, {20, 20, 0}, ChoiceSword);
    CCharacter& mTarget = fighter(2, {20, 21, 0}, ChoiceSword);
};

TEST_F(AttackModeChoice, AnAimedAttackBeforeDropsOnlyTheAimedAttacks)
{
    allChances(90, 90);
    // A dodging target (getDefense) and legs wanted below 100.
    profile().thcMaxReqAimedLeg_vsDodger = 100;
    struct Case
    {
        const char* name;
        bool lastTurnAimed;
        std::vector<std::int32_t> madeThisTurn;
        std::vector<std::int32_t> expected;
    };
    // The knockdown is expected twice in the list: duplicates are kept, and the comparison covers
    // the order and number of entries. In the last case the aimed attack follows a regular one, so
    // the whole turn's history counts and not just its first entry.
    const Case cases[] = {
        {"nothing aimed yet", false, {}, {AimedHead, Knockdown, AimedLegs, AimedTorso, Knockdown}},
        {"aimed last turn", true, {}, {Knockdown, Knockdown}},
        {"aimed this turn", false, {Regular, AimedLegs}, {Knockdown, Knockdown}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both kinds of history are written for each case, so that an aimed attack from the
        // previous case cannot leak into this one.
        mFighter.getCombatState().lastAttackAimed = c.lastTurnAimed;
        mFighter.mAttacksThisTurn = c.madeThisTurn;
        EXPECT_EQ(mFighter.combatGetAvailablePriorityAttacksVec(nullptr, nullptr), c.expected);
    }
}

TEST_F(AttackModeChoice, TheWhirlwindNeedsEnoughEnemiesInReach)
{
    profile().whirlwind_enemyRequired = 3;
    mFighter.getEquipment()[6] = CInvItem(ChoiceGlaive, 1);
    mFighter.setSlotUsageMode(6, Regular);
    struct Case
    {
        const char* what;
        TilePos at;
        bool hostile;
        std::int32_t inReach;
    };
    // The target next to the fighter is the first enemy.
    const Case cases[] = {
        {"a second enemy beside the fighter", {21, 20, 0}, true, 2},
        {"an enemy too far to reach", {24, 20, 0}, true, 2},
        {"a bystander beside the fighter", {19, 21, 0}, false, 2},
        {"a third enemy beside the fighter", {19, 20, 0}, true, 3},
    };
    hostile(mFighter, mTarget);
    std::int32_t id = 3;
    for (const Case& c : cases)
    {
        // Characters stay on the map after their case, so the counts build up: target 1, then 2,
        // still 2 for the distant enemy and the bystander, then 3. Reordering the cases changes
        // the expected numbers.
        CCharacter& other = fighter(id++, c.at, ChoiceSword);
        if (c.hostile)
            hostile(mFighter, other);
        // The enemy list has to be refreshed after each newcomer, before the count and the attack
        // list are asked for.
        mFighter.combatUpdateEnemies(false);
        EXPECT_EQ(mFighter.countEnemiesInReach(1), c.inReach) << c.what;
        const std::vector<std::int32_t> attacks =
            mFighter.combatGetAvailablePriorityAttacksVec(nullptr, nullptr);
        // No chance has been set so far, so the whirlwind's place in the list depends on the enemy
        // count here: absent at 2, listed exactly once at 3.
        EXPECT_EQ(std::count(attacks.begin(), attacks.end(), Whirlwind), c.inReach >= 3 ? 1 : 0) << c.what;
    }
    // The choice takes it: the priority attacks come first.
    allChances(90, 0);
    ASSERT_TRUE(mFighter.combatSelectAttackMode());
    EXPECT_EQ(mFighter.mCurrentAttackIndex, Whirlwind);
}

TEST_F(AttackModeChoice, ACombatSpecterFightsWithTheShieldItHolds)
{
    // With creature type 9 an item in slot 6 or slot 7 can be the one fought with, even when it is
    // a shield. Each item allows a single attack, so the chosen index shows which slot was used.
    mFighter.setCreatureType(9);
    mFighter.getEquipment()[6] = CInvItem(ChoiceSpikedShield, 1);
    mFighter.getEquipment()[7] = CInvItem(ChoiceSpear, 1);
    struct Case
    {
        std::int32_t active;
        std::int32_t attack;
    };
    // The shield allows the power attack only, the spear the regular one.
    for (const Case& c : {Case{6, Power}, Case{7, Regular}})
    {
        mFighter.setActiveWeaponSlot(c.active);
        ASSERT_TRUE(mFighter.combatSelectAttackMode()) << c.active;
        EXPECT_EQ(mFighter.mCurrentAttackIndex, c.attack) << c.active;
    }
}

TEST_F(AttackModeChoice, AKnockedDownTargetPutsTheHeadAttackFirst)
{
    // With every chance at 0, requirements of 100 keep the priority list empty. The knockdown
    // alone then brings in the head attack, without its chance being met.
    profile().thcReqAimedHead_noHelmet = 100;
    profile().cscReqKnockdown_highPriority = 100;
    profile().cscReqKnockdown = 100;
    profile().drReqAimedTorso = 100;
    EXPECT_TRUE(mFighter.combatGetAvailablePriorityAttacksVec(nullptr, nullptr).empty());
    mTarget.setKnockdownTurns(1);
    EXPECT_EQ(mFighter.combatGetAvailablePriorityAttacksVec(nullptr, nullptr), std::vector<std::int32_t>{AimedHead});
    allChances(90, 90);
    // This overwrites the whole profile, name included, so the name has to be put back for the
    // lookup to find it. With the raised requirements gone other attacks may be listed too, hence
    // only the front is checked.
    profile() = CombatProfile{};
    profile().name = "aiChoice";
    EXPECT_EQ(mFighter.combatGetAvailablePriorityAttacksVec(nullptr, nullptr).front(), AimedHead);
}

TEST_F(AttackModeChoice, NormalAttacksFollowTheChanceAndTheProtection)
{
    struct Case
    {
        const char* name;
        std::int32_t thc;
        bool armoured;
        std::vector<std::int32_t> expected;
    };
    // The sword's fast attack does no damage; the armour stops more than
    // any of its blows.
    const Case cases[] = {
        {"sure enough for power", 65, false, {Power, Regular, Fast}},
        {"regular against armour", 55, true, {Power, Regular, Fast}},
        {"regular without armour", 55, false, {Regular, Power, Fast}},
        {"weak fast against armour", 40, true, {Regular, Fast}},
        {"weak fast without armour", 40, false, {Fast, Regular}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only the regular attack's chance is varied, and it decides the order for all three. 65
        // meets the power requirement exactly, 55 meets just the regular one of 50, and 40 meets
        // neither, which drops the power attack from the list.
        setChances(Regular, c.thc, 0);
        mTarget.getEquipment()[3] = c.armoured ? CInvItem(ChoiceArmour, 1) : CInvItem();
        EXPECT_EQ(mFighter.combatGetAvailableNormalAttacksVec(nullptr, nullptr), c.expected);
    }
}

TEST_F(AttackModeChoice, TheFirstAffordableAttackWins)
{
    // 70 is above the power requirement of 65, so the order is power, regular, fast at costs 5, 3
    // and 1. With 4 points power is skipped and regular taken; with 2 only fast remains; with 0
    // nothing is affordable.
    setChances(Regular, 70, 0);
    struct Case
    {
        std::int32_t ap;
        bool chosen;
        std::int32_t attack;
    };
    const Case cases[] = {{20, true, Power}, {4, true, Regular}, {2, true, Fast}, {0, false, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ap);
        // Reset so that a refused choice shows up as -1 and not as the pick of the case before.
        mFighter.mCurrentAttackIndex = -1;
        mFighter.setAP(c.ap);
        EXPECT_EQ(mFighter.combatSelectAttackMode(), c.chosen);
        EXPECT_EQ(mFighter.mCurrentAttackIndex, c.attack);
        if (c.chosen)
        {
            // A successful choice is also written to the weapon slot as its usage mode, so the two
            // must agree.
            EXPECT_EQ(mFighter.getSlotUsageMode(6), c.attack);
        }
    }
}

TEST_F(AttackModeChoice, ASpearFighterKeepsPointsForAStepBack)
{
    mFighter.getEquipment()[6] = CInvItem(ChoiceSpear, 1);
    // The points are held back against an armed opponent who fights in melee only, so both flags
    // are set by hand.
    mFighter.mTargetMeleeOnly = true;
    mFighter.mTargetUnarmed = false;
    struct Case
    {
        const char* name;
        TilePos target;
        std::int32_t regularCost;
        bool chosen;
    };
    // 6 AP: 4 kept when the tile one step back still reaches, else 2.
    const Case cases[] = {
        {"the step back still reaches, cost 2", {20, 21, 0}, 2, true},
        {"the step back still reaches, cost 3", {20, 21, 0}, 3, false},
        {"the step back does not reach, cost 4", {20, 22, 0}, 4, true},
        {"the step back does not reach, cost 5", {20, 22, 0}, 5, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mTarget.setPos(c.target, false);
        // The spear allows the regular attack alone, so its cost decides the result: 2 + 4 kept
        // fits into 6 and 3 + 4 does not; 4 + 2 fits and 5 + 2 does not. The constructor rebuilds
        // the table for each test, so the edit does not last.
        CGC::get()->mAttacks[Regular].fixedApCost = c.regularCost;
        mFighter.setAP(6);
        EXPECT_EQ(mFighter.combatSelectAttackMode(), c.chosen);
    }
}

TEST_F(AttackModeChoice, ABolasGoesForTheLegsWhenTheHeadIsUnlikely)
{
    mFighter.getEquipment()[6] = CInvItem(ChoiceBolas, 1);
    // Three tiles away, within the bolas's range of 4.
    mTarget.setPos({20, 23, 0}, false);
    struct Case
    {
        std::int32_t headChance;
        std::int32_t attack;
    };
    // 64 and 65 sit on either side of the profile's requirement of 65, which is met by an equal
    // chance. The legs' own chance stays at 0 and they are still chosen, so they act as the
    // fallback.
    for (const Case& c : {Case{40, BolasLegs}, Case{64, BolasLegs}, Case{65, BolasHead}, Case{90, BolasHead}})
    {
        SCOPED_TRACE(c.headChance);
        setChances(BolasHead, c.headChance, 0);
        ASSERT_TRUE(mFighter.combatSelectAttackMode());
        EXPECT_EQ(mFighter.mCurrentAttackIndex, c.attack);
    }
}

TEST_F(AttackModeChoice, AWormNeverSweepsAnotherWorm)
{
    mFighter.setCreatureType(5);
    mFighter.getEquipment()[6] = CInvItem(ChoiceJaws, 1);
    // It is not made hostile: a neighbouring worm prevents the sweep without being an enemy.
    CCharacter& neighbour = fighter(3, {21, 20, 0}, 0);
    struct Case
    {
        const char* name;
        std::int32_t neighbourType;
        std::int32_t draw;
        std::int32_t attack;
        bool keepsTarget;
    };
    // Type 5 is the worm. A draw of 1 permits the sweep and a draw of 2 does not, so the first
    // case can only fail to sweep because of the neighbour.
    const Case cases[] = {
        {"a worm beside it", 5, 1, Regular, true},
        {"a man beside it", 0, 1, Sweep, false},
        {"an even draw", 0, 2, Regular, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        neighbour.setCreatureType(c.neighbourType);
        // A sweep drops the combat target and aims at a tile, so both are restored before each
        // case.
        mFighter.setCombatTarget(mTarget.getID());
        mFighter.mTargetTile = {-1, -1, -1};
        ScriptedRandom draws({c.draw});
        ASSERT_TRUE(mFighter.combatSelectAttackMode());
        EXPECT_EQ(mFighter.mCurrentAttackIndex, c.attack);
        EXPECT_EQ(mFighter.getCombatTarget() == &mTarget, c.keepsTarget);
        if (!c.keepsTarget)
        {
            // Although the target itself is dropped, its position is kept as the tile to strike.
            EXPECT_EQ(mFighter.mTargetTile, mTarget.getGridPos());
        }
    }
}

TEST_F(AttackModeChoice, WithoutAProfileTheListsAreEmpty)
{
    // Emptying the list leaves the new name with nothing to match. The list method must then warn
    // and return no attacks.
    CGC::get()->mCombatProfiles.clear();
    mFighter.setCombatProfile("aiChoiceMissing");
    EXPECT_TRUE(mFighter.combatGetAvailableNormalAttacksVec(nullptr, nullptr).empty());
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::combatGetAvailableNormalAttacksVec - character has wrong combat profile. "
                              "Can't find the aiChoiceMissing profile."));
    // Without a target the selection ends with a different warning, which shows that a missing
    // enemy is reported separately from a missing profile.
    mFighter.setCombatTarget(-1);
    EXPECT_FALSE(mFighter.combatSelectAttackMode());
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::combatSelectAttackMode - no enemy - no attack modes."));
}
} // namespace attack_mode_choice_test
