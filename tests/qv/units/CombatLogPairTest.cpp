// The combat log of a blow as the game plays it: the attacker's ghost on a
// local game connection pair raises the blow trigger, the real to-hit roll
// decides, and the combat log writes its line and the damage line.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/memStream.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/combat/attackObject.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/items/itemFixtures.h"
#include "qv/units/unitGame.h"
#include "ts/tsShapeInstance.h"

namespace combat_log_pair_test
{
// The item database entry and the sword in Ada's equipment must use the same id, or the attack
// finds no weapon data.
constexpr std::uint32_t PairSword = 660;

// Sets up one weapon, one attack and a script text box that records what the combat log writes.
// Messages and phrases are defined in script, so a test sees wording only for those that it or
// this fixture defines.
class CombatLogPair : public test::UnitGame
{
protected:
    // sampleShape is static because it is called for a base class argument, before this object
    // exists.
    CombatLogPair() : UnitGame("combatlogpair", "CombatLogBody", sampleShape())
    {
        InvItemInfo sword = test::makeItemInfo(PairSword, ItemType::Weapon);
        sword.weaponClass = 1;
        sword.range = 1;
        sword.allowedAttacks = 1;
        // The stream reads straight from this string, which must therefore outlive it. The stream
        // is opened for reading and not for writing, so the const_cast does not lead to a change
        // of the bytes.
        const std::string bytes = test::itemsFile({sword});
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
        // Leaves exactly one attack, at index 0. The blow test expects that index, and an attack
        // pushed later gets index 1.
        CGC::get()->mAttacks.assign(1, AttackData());
        // The text box wraps each line in square brackets and appends it to $pairLines, so one
        // string comparison covers the number, order and wording of the lines. The two functions
        // give the to-hit roll fixed figures of 60 and 10.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new ScriptObject(PairTextBox); $activeTextBox = \"PairTextBox\"; $pairLines = \"\";"
            "function PairTextBox::addline(%this, %text) { $pairLines = $pairLines @ \"[\" @ %text @ \"]\"; }"
            "function getTHC() { return 60; } function getDefense(%kind) { return 10; }"
            "$msg_npc_dodges_pc0 = \"<victim> sidesteps <attacker>\"; $phrase_DamageLine_dodged = "
            "\"dodged\";");
    }
    ~CombatLogPair() override
    {
        // The wildcards also remove the messages and phrases that single tests add, so those need
        // no clean-up of their own.
        Con::evaluateText(
            "PairTextBox.delete(); deleteVariables(\"$pairLines\"); deleteVariables(\"$msg_*\");"
            "deleteVariables(\"$phrase_*\");");
        CGC::get()->mAttacks.clear();
    }

    static std::string sampleShape()
    {
        // The string is built from the byte range, not from a C string, so zero bytes inside the
        // shape do not cut it short.
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*test::makeSampleShape());
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(CombatLogPair, ADodgedBlowWritesOneTextBoxLineAndOneDamageLine)
{
    ASSERT_NE(mData, nullptr);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    CCharacter& ada = character(1, {4, 4, 0});
    CCharacter& bea = character(2, {4, 5, 0});
    // The dodge message defined above is the one for a player character attacking someone who is
    // not, so Ada must be one and Bea must not.
    ada.setPC(true);
    bea.setName("Bea");
    // Slot 6 holds the weapon, and the usage mode below is set for the same slot.
    ada.getEquipment()[6] = CInvItem(PairSword, 1);
    ada.setSlotUsageMode(6, 0);
    // Both spawns write to this one variable; the test goes on to use just the two ghosts.
    RTSUnit* server = nullptr;
    RTSUnit* adaGhost = nullptr;
    RTSUnit* beaGhost = nullptr;
    mBodies.spawnOverPair(pair, ada, server, adaGhost);
    mBodies.spawnOverPair(pair, bea, server, beaGhost);
    ASSERT_NE(adaGhost, nullptr);
    ASSERT_NE(beaGhost, nullptr);
    auto* view = new GuiRTSTSCtrl();
    // The combat log finds the view by this name, so it must be assigned for the damage line to
    // arrive.
    view->assignName("PlayGui");
    ASSERT_TRUE(view->addToSim());
    mBodies.own(view);

    AttackObject attack;
    attack.init(&ada, &bea);
    // Confirms that the sword led to the fixture's single attack before the blow depends on it.
    ASSERT_EQ(attack.mAttackIndex, 0);
    // The character is given the address of a local object, which is why it is set back to null
    // once the blow is done.
    ada.setCurrentAttack(&attack);
    // A failed roll against a victim without a shield: it dodges, and its
    // forced passive defence makes it an expert dodge.
    ada.mNextRoll = {95};
    bea.mNextDefensive = {true};
    // Raising the trigger on the ghost's shape does nothing by itself; handleTriggers then picks
    // it up and carries out the blow for Ada. The order matters.
    adaGhost->getShapeInstance()->fireTrigger(3);
    adaGhost->handleTriggers(ada);
    ada.setCurrentAttack(nullptr);

    // Results are kept by character id, and 2 is Bea.
    EXPECT_EQ(attack.getAttackAttemptResult(2), AttackObject::Dodge);
    EXPECT_TRUE(attack.getAttackAttemptRecord(2).passiveDefence);
    EXPECT_STREQ(Con::getVariableText("$pairLines"), "[ - Bea sidesteps Ada]");
    ASSERT_EQ(view->getOverheadInfos().size(), 1u);
    // The overhead entry belongs to the client ghost's object id, not to the character id.
    EXPECT_EQ(view->getOverheadInfos()[0].unitId, beaGhost->getId());
    ASSERT_EQ(view->getOverheadInfos()[0].damageLines.size(), 1u);
    EXPECT_EQ(view->getOverheadInfos()[0].damageLines[0].trailingText, String("dodged"));
    CGC::get()->mCharacters.clear();
}

TEST_F(CombatLogPair, DamageLinesCarryThePhrasesAndNumbersOfTheHit)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& ada = character(1, {4, 4, 0});
    CCharacter& bea = character(2, {4, 5, 0});
    ada.setPC(true);
    CGC::get()->mCharacters = {&ada, &bea};
    // This test has no connection, so a client body is made directly and attached to Bea for the
    // damage lines to hang on.
    test::BodyUnit* ghost = mBodies.make(2, true);
    bea.setClientUnit(ghost);
    auto* view = new GuiRTSTSCtrl();
    view->assignName("PlayGui");
    ASSERT_TRUE(view->addToSim());
    mBodies.own(view);
    // Added behind the fixture's attack, so its index is 1, as the rows below use it.
    AttackData push;
    // The tags form a 64-bit mask, hence the unsigned long long constant for the shift.
    push.tags = 1ull << AttackData::TagPush;
    push.criticalEffects = {AttackEffect{AttackData::EffectCripple, 1.0f, 0.0f, String()}};
    CGC::get()->mAttacks.push_back(push);
    Con::evaluateText(
        "$phrase_DamageLine_CS = \"CS!\"; $phrase_DamageLine_crippled = \"crippled\";"
        "$phrase_DamageLine_push = \"pushed\"; $phrase_DamageLine_thcpenalty = \"-<amount>/<turns>\";"
        "$msg_bleeding = \"bleeding\";");
    struct Case
    {
        const char* name;
        std::int32_t attackIndex;
        bool critical;
        bool bleedingTick;
        std::int32_t damage;
        std::int32_t dr;
        const char* text;
        bool numbers;
    };
    // The phrase joins the critical mark, the critical effect, the applied effect and the push, in
    // that order. The push shows without damage, but the numbers need at least 1 point. A bleeding
    // tick has no attacker and no attack, and its 4 goes to the separate bleeding text.
    const Case cases[] = {
        {"critical push", 1, true, false, 7, 2, "CS! crippled -25/3 pushed", true},
        {"push without damage", 1, false, false, 0, 0, "-25/3 pushed", false},
        {"push with damage", 1, false, false, 1, 0, "-25/3 pushed", true},
        {"bleeding tick", -1, false, true, 4, 0, "", false},
    };
    // The fractions are cut off, not rounded: 25.9 and 3.2 fill "-<amount>/<turns>" as -25/3.
    const CGC::AppliedEffects applied = {{AttackData::EffectThcPenalty, {25.9f, 3.2f}}};
    std::size_t count = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HitData hit;
        hit.attacker = c.bleedingTick ? nullptr : &ada;
        hit.attackIndex = c.attackIndex;
        hit.critical = c.critical;
        hit.reportWithoutAttacker = c.bleedingTick;
        hit.damage = c.damage;
        hit.dr = c.dr;
        CGC::get()->reportDamage(c.bleedingTick ? nullptr : &ada, bea, hit, applied);
        ASSERT_EQ(view->getOverheadInfos().size(), 1u);
        // Reports add to the same overhead entry, so the list grows by one each time and the
        // newest line is at the back.
        ASSERT_EQ(view->getOverheadInfos()[0].damageLines.size(), ++count);
        const DamageLineInfo& line = view->getOverheadInfos()[0].damageLines.back();
        EXPECT_STREQ(line.trailingText.c_str(), c.text);
        EXPECT_EQ(line.hasMain, c.numbers);
        // The highlight needs both a critical hit and visible numbers.
        EXPECT_EQ(line.highlight, c.critical && c.numbers);
        if (c.numbers)
        {
            EXPECT_EQ(line.mainText, String(std::to_string(c.damage).c_str()));
            EXPECT_EQ(line.drText, String(std::to_string(c.dr).c_str()));
        }
        EXPECT_EQ(line.bleedingText, String(c.bleedingTick ? "4" : ""));
    }
    CGC::get()->mCharacters.clear();
}

TEST_F(CombatLogPair, PotionAndEffectReportsShowTheirOwnDamageLines)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& ada = character(1, {4, 4, 0});
    CCharacter& bea = character(2, {4, 5, 0});
    ada.setPC(true);
    bea.setName("Bea");
    CGC::get()->mCharacters = {&ada, &bea};
    bea.setClientUnit(mBodies.make(2, true));
    auto* view = new GuiRTSTSCtrl();
    view->assignName("PlayGui");
    ASSERT_TRUE(view->addToSim());
    mBodies.own(view);
    Con::evaluateText("$phrase_DamageLine_acid = \"acid\"; $phrase_DamageLine_burned = \"burned\";"
                      "$phrase_DamageLine_appenalty = \"-<amount> AP\"; $phrase_DamageLine_net = \"netted\";"
                      "$msg_npc_potion_poison_damage0 = \"<victim> suffers <amount>\";");
    // A report call and the text expected in each part of its damage line; an empty string means
    // that the part stays empty.
    struct Case
    {
        const char* name;
        std::function<void()> report;
        const char* main;
        const char* poison;
        const char* acid;
        const char* phrase;
    };
    CGC& log = *CGC::get();
    // The potion type decides where the 6 appears: types 1 and 5 in the main number, 3 in the
    // poison text, 4 in the acid text. Types 4 and 5 add a phrase as well. The AP penalty puts its
    // 2 into the phrase and shows no number.
    const Case cases[] = {
        {"berserk", [&] { log.reportPotionDamage(bea, 1, 6); }, "6", "", "", ""},
        {"poison", [&] { log.reportPotionDamage(bea, 3, 6); }, "", "6", "", ""},
        {"acid", [&] { log.reportPotionDamage(bea, 4, 6); }, "", "", "6", "acid"},
        {"fire", [&] { log.reportPotionDamage(bea, 5, 6); }, "6", "", "", "burned"},
        {"AP penalty", [&] { log.reportApPenalty(bea, 2); }, "", "", "", "-2 AP"},
        {"net", [&] { log.reportAttackEffect(&ada, bea, "net", {}, HitData(), 0); }, "", "", "", "netted"},
    };
    std::size_t count = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.report();
        ASSERT_EQ(view->getOverheadInfos().size(), 1u);
        ASSERT_EQ(view->getOverheadInfos()[0].damageLines.size(), ++count);
        const DamageLineInfo& line = view->getOverheadInfos()[0].damageLines.back();
        EXPECT_STREQ(line.mainText.c_str(), c.main);
        EXPECT_EQ(line.hasMain, *c.main != 0);
        // When the main number shows, the resistance text is "0" and not empty, as these reports
        // have no reduction to state.
        EXPECT_STREQ(line.drText.c_str(), *c.main ? "0" : "");
        EXPECT_STREQ(line.poisonText.c_str(), c.poison);
        EXPECT_STREQ(line.acidText.c_str(), c.acid);
        EXPECT_STREQ(line.trailingText.c_str(), c.phrase);
    }
    // A plain block shows its numbers, an expert one only its phrase.
    Con::evaluateText("$phrase_DamageLine_blocked = \"blocked\";");
    // The expert block drops both numbers, the 5 and the 2, but still adds a line with the phrase.
    for (const bool expert : {false, true})
    {
        log.reportBlock(&ada, &bea, 5, 2, expert);
        const DamageLineInfo& line = view->getOverheadInfos()[0].damageLines.back();
        EXPECT_STREQ(line.trailingText.c_str(), "blocked");
        EXPECT_EQ(line.hasMain, !expert);
        EXPECT_STREQ(line.mainText.c_str(), expert ? "" : "5");
        EXPECT_STREQ(line.drText.c_str(), expert ? "" : "2");
    }
    count += 2;
    // An effect without a phrase, and an unknown potion type, add no line.
    log.reportAttackEffect(&ada, bea, "bolas_legs", {}, HitData(), 0);
    // Type 2 has no damage line, so the count stays where the two blocks left it.
    log.reportPotionDamage(bea, 2, 6);
    EXPECT_EQ(view->getOverheadInfos()[0].damageLines.size(), count);
    // Only the poison message is defined in this test, so its entry alone has words. A report
    // without a message text leaves just the " - " prefix in the text box.
    EXPECT_STREQ(Con::getVariableText("$pairLines"),
                 "[ - ][ - Bea suffers 6][ - ][ - ][ - ][ - ][ - ][ - ][ - ]");
    CGC::get()->mCharacters.clear();
}
} // namespace combat_log_pair_test
