/*
 * Checks the texts an item shows to the player: its description, attack names and name.
 * DescribedItems builds a small game from four item records, numbered labels, class names and
 * script variables, and the tests compare whole strings against it. Because the labels are called
 * L0 to L39, an expected string shows which label index was used for which value. The last test
 * also puts a character into the controller, since part of a sword's text depends on who is being
 * controlled.
 */
#include <gtest/gtest.h>

#include "../../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/memStream.h"
#include "itemFixtures.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/items/invItem.h"
#include "support/fatalRecorder.h"
#include "support/logCapture.h"

namespace
{
/// A game with labels "L0".."L39", weapon class names and a few items.
class DescribedItems
{
public:
    DescribedItems()
    {
        // These numbers come back in the expected text: class 1 picks "Swords", damage is 3-6,
        // speed 3 follows L12 and thcMod 10 follows L13. Skill bonuses 8 and 9 appear as "dodge
        // +2" and "block -1".
        InvItemInfo sword = test::makeItemInfo(10, ItemType::Weapon);
        sword.weaponClass = 1;
        sword.weaponSpeed = 3;
        sword.damageMin2 = 3;
        sword.damageMax2 = 6;
        sword.thcMod = 10;
        sword.skillBonuses[8] = 2;
        sword.skillBonuses[9] = -1;
        InvItemInfo bow = test::makeItemInfo(11, ItemType::Weapon);
        bow.weaponClass = 5;
        bow.flags = ItemFlag::TwoHanded;
        bow.weaponSpeed = 4;
        bow.damageMin2 = 2;
        bow.damageMax2 = 4;
        bow.reloadApCost = 2;
        bow.magazineCapacity = 1;
        // The crossbow is a copy of the bow with only the id and class changed, so a difference in
        // their texts beyond name and class name must come from the class.
        InvItemInfo crossbow = bow;
        crossbow.id = 12;
        crossbow.weaponClass = 6;
        InvItemInfo helmet = test::makeItemInfo(13, ItemType::Helmet);
        helmet.damageReduction = 2;
        helmet.vsCritical = 1;
        helmet.armourPenalty2 = 1;
        const std::string bytes = test::itemsFile({sword, bow, crossbow, helmet});
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");

        GameLanguage& language = *GameLanguage::get();
        auto& labels = language.mStringCollections[String("Item Description Strings")].entries;
        for (std::int32_t i = 0; i < 40; ++i)
            labels.push_back(String::format("L%d", i));
        // The position in this list is the weapon class, so 1 is Swords, 5 is Bows and 6 is
        // Crossbows. Reordering it would change the expected strings.
        language.mStringCollections[String("Weap Class Strings")].entries = {
            String("Daggers"), String("Swords"), String("Axes"),      String("Hammers"),
            String("Spears"),  String("Bows"),   String("Crossbows"), String("Throwing")};
        // Only the sword has a second text, and it carries the placeholder that the passive effect
        // test fills in.
        language.mItemTexts[10] = {String("Sword"), String("Deals <passive_effect> more.")};
        language.mItemTexts[11] = {String("Bow"), String()};
        language.mItemTexts[12] = {String("Crossbow"), String()};
        language.mItemTexts[13] = {String("Helm"), String()};
        Con::evaluateText(
            "$weap_type_1h = \"one-handed\"; $weap_type_2h = \"two-handed\";"
            "$item_desc_skill_bonuses = \"Skills:\"; $item_desc_upgrades = \"Upgrades:\";"
            "$craftDesc7 = \"Masterwork\"; $craftDesc6 = \"Hardened\"; $craftDesc8 = \"Lighter\";"
            "function getArmourDamageChance(%metal, %x) { return 5; }");
    }
    ~DescribedItems()
    {
        // The variables set by the constructor's script are removed again so that they do not leak
        // into other tests. A variable added there needs its name added here.
        for (const char* name : {"$weap_type_1h", "$weap_type_2h", "$item_desc_skill_bonuses",
                                 "$item_desc_upgrades", "$craftDesc7", "$craftDesc6", "$craftDesc8"})
            Con::removeVariable(name);
    }

private:
    // The systems come last because the constructor body and the script calls need kernel and
    // engine first; on the way out the systems go before them.
    test::SimKernel mKernel;
    test::ScriptEngine mEngine;
    test::LogCapture mQuiet;
    CGameSystems mSystems;
};
} // namespace

TEST(InvItemDescription, InlineAndMultiLineWeaponsWithSkillBonuses)
{
    DescribedItems game;
    const CInvItem sword(10, 1);
    EXPECT_STREQ(
        sword.getDescription(true, false).c_str(),
        "Sword: L39 Swords (one-handed), L9 3-6 - L12 3, L34 5%, L13 10%. Skills: dodge +2, block -1. ");
    // Without the inline form the separator between values is a line break instead of a comma,
    // while the skill bonuses stay on the last line.
    EXPECT_STREQ(
        sword.getDescription(false, false).c_str(),
        "Sword: \nL39 Swords (one-handed)\nL9 3-6 - L12 3\nL34 5%\nL13 10%. Skills: dodge +2, block -1. ");
    // The second argument appends the item's longer text after a blank line. With no controlled
    // character the placeholder is left as it is.
    EXPECT_STREQ(
        sword.getDescription(true, true).c_str(),
        "Sword: L39 Swords (one-handed), L9 3-6 - L12 3, L34 5%, L13 10%. Skills: dodge +2, block -1. "
        "\n\nDeals <passive_effect> more.");
}

TEST(InvItemDescription, UpgradesAreListedAfterTheValues)
{
    DescribedItems game;
    CInvItem sword(10, 1);
    // The same property reads differently by item type: on the sword it prints $craftDesc7,
    // "Masterwork", and on the helmet below $craftDesc8, "Lighter".
    sword.properties[CInvItem::PropMasterwork] = 1;
    EXPECT_STREQ(sword.getDescription(true, false).c_str(),
                 "Sword: L39 Swords (one-handed), L9 3-6 - L12 3, L34 5%, L13 10%, Upgrades: Masterwork. "
                 "Skills: dodge +2, block -1. ");
    CInvItem helm(13, 1);
    EXPECT_STREQ(helm.getDescription(true, false).c_str(), "Helm: L0 2 - L6 0, L3 1, L4 1. ");
    helm.properties[CInvItem::PropMasterwork] = 1;
    // The level 2 is not printed; the upgrade is listed by name alone.
    helm.properties[CInvItem::PropHardened] = 2;
    EXPECT_STREQ(helm.getDescription(true, false).c_str(),
                 "Helm: L0 2 - L6 0, L3 1, L4 1, Upgrades: Lighter, Hardened. ");
}

TEST(InvItemDescription, OnlyCrossbowsShowReloadAndMagazine)
{
    DescribedItems game;
    EXPECT_STREQ(CInvItem(11, 1).getDescription(true, false).c_str(),
                 "Bow: L39 Bows (two-handed), L9 2-4, L12 4. ");
    // Reload cost 2 and magazine 1 are set on the bow as well, yet only class 6 prints them, as
    // L19 and L20.
    EXPECT_STREQ(CInvItem(12, 1).getDescription(true, false).c_str(),
                 "Crossbow: L39 Crossbows (two-handed), L9 2-4, L12 4, L19 2, L20 1. ");
}

TEST(InvItemDescription, AttackNamesComeFromTheUsageModes)
{
    DescribedItems game;
    GameLanguage::get()->mStringCollections[String("Usage Mode Strings")].entries = {String("Slash"),
                                                                                     String("Thrust")};
    // The name index points into the two usage modes above: 1 gives "Thrust", while 2 is one past
    // the end and gives "UNKNOWN" with a warning. Attack index -1 fails earlier, at the attack
    // itself, with a warning of its own.
    AttackData thrust;
    thrust.nameIndex = 1;
    AttackData unnamed;
    unnamed.nameIndex = 2;
    CGC::get()->mAttacks = {thrust, unnamed};
    test::LogCapture log;
    EXPECT_STREQ(CInvItem(10, 1).getAttackString(0).c_str(), "Thrust");
    EXPECT_STREQ(CInvItem(10, 1).getAttackString(1).c_str(), "UNKNOWN");
    EXPECT_STREQ(CInvItem(10, 1).getAttackString(-1).c_str(), "UNKNOWN");
    EXPECT_TRUE(log.contains("Warning: CInvItem::getAttackString - wrong name index."));
    EXPECT_TRUE(log.contains("Warning: CInvItem::getAttackString - undefined attack index (-1)."));
    // Item 99 has no record, and its name is empty.
    EXPECT_STREQ(CInvItem(99, 1).getName().c_str(), "");
}

TEST(InvItemDescription, PassiveEffectComesFromTheControlledCharactersSwordSkill)
{
    DescribedItems game;
    test::FatalRecorder fatal;
    // Skill 1 at level 4 has effect 7, the number expected in the sword's text once the hero is
    // controlled and alive.
    ProgressionTables::get()->mSkills.setEffect(1, 4, 7);
    CCharacter hero;
    hero.setID(5);
    hero.setHP(10);
    hero.getSkillEntry(1)->level = 4;
    CGC& controller = *CGC::get();
    controller.mCharacters.push_back(&hero);
    // The text is built anew on each call, so it follows the changes made to the hero and the
    // controller in between.
    auto description = [] { return std::string(CInvItem(10, 1).getDescription(true, true).c_str()); };

    // No controlled character, or a dead one: the placeholder stays.
    EXPECT_NE(description().find("<passive_effect>"), std::string::npos);
    controller.mControlledCharId = 5;
    hero.setHP(0);
    EXPECT_NE(description().find("<passive_effect>"), std::string::npos);

    hero.setHP(10);
    const std::string text = description();
    // "Deals 7 more." is 13 characters long, so this compares exactly the end of the text.
    EXPECT_EQ(text.substr(text.size() - 13), "Deals 7 more.") << text;
    EXPECT_TRUE(fatal.messages().empty());

    // A skill level outside the table is the table's error, and gives 0.
    hero.getSkillEntry(1)->level = 0;
    const std::string broken = description();
    EXPECT_EQ(broken.substr(broken.size() - 13), "Deals 0 more.");
    // ASSERT stops the test here if the count is wrong, because the next line reads the first
    // message.
    ASSERT_EQ(fatal.messages().size(), 1u);
    EXPECT_NE(fatal.messages()[0].find("CSkillProgressionList::getEffect - skill level index is wrong: 0."),
              std::string::npos);
    // The hero is a local declared after the game and so is destroyed before it; the controller
    // must not keep a pointer to him.
    controller.mCharacters.clear();
    controller.mControlledCharId = -1;
}
