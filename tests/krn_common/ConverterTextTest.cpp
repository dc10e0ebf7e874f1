/*
 * Tests the converter's text templates and its item conversions with data supplied by the test.
 * Character and gender texts depend on a player character found through the controller's character
 * list, so those calls come back empty until one is listed. Craft descriptions join a script
 * variable holding the format with effect values from an overridden hook, and item conversions
 * read their records through a second hook. Both hooks answer false for a missing entry, which
 * lets the tests reach the fallback results without loading any game data.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleVariables.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"
#include "testCharacter.h"

namespace
{
// A character whose gender can be changed in mid-test. With 0 the female text is chosen, with 1
// the male one.
class Person : public test::TestCharacter
{
public:
    std::int32_t getGender() const override { return mGender; }
    std::int32_t mGender = 1;
};

/// A converter whose crafting levels and item records come from the test.
class TableConverter : public CConverter
{
public:
    // Keyed by technique name and level; the value is the pair of minimum and maximum effect.
    std::map<std::pair<std::string, std::int32_t>, std::pair<std::int32_t, std::int32_t>> mLevels;
    std::map<std::uint32_t, ItemKind> mItems;

protected:
    bool getCraftLevelEffect(const char* technique, std::int32_t level, std::int32_t& minEffect,
                             std::int32_t& maxEffect) const override
    {
        const auto found = mLevels.find({technique, level});
        // On a miss both outputs keep what the caller had in them, so the result must be checked
        // before they are read.
        if (found == mLevels.end())
            return false;
        minEffect = found->second.first;
        maxEffect = found->second.second;
        return true;
    }
    bool getItemKind(const CInvItem& item, ItemKind& kind) const override
    {
        const auto found = mItems.find(item.id);
        if (found == mItems.end())
            return false;
        kind = found->second;
        return true;
    }
};

std::string text(const String& value)
{
    return value.c_str();
}

TEST(ConverterText, CharacterAndGenderVariables)
{
    test::LogCapture log;
    // The converter is never handed this controller. Filling its mCharacters below is what lets
    // the player character be found.
    CGC controller;
    CConverter converter;
    converter.addGenderTextVariable("<heshe>", "he", "she");
    EXPECT_EQ(text(converter.replaceCharTextVariables("<pc_name> said<nl><heshe>")), "");
    EXPECT_TRUE(log.contains("Warning: CConverterCommon::replaceCharTextVariables - PC not found."));
    EXPECT_EQ(text(converter.replaceGenderTextVariables("<heshe>")), "");
    EXPECT_TRUE(log.contains("Warning: CConverterCommon::replaceGenderTextVariables - PC not found."));

    Person npc;
    Person pc;
    npc.setName("Bob");
    pc.setName("Ana");
    pc.setPC(true);
    pc.mGender = 0;
    // The non-player comes first, so the result "Ana" shows that the choice follows the PC flag
    // and not the position in the list.
    controller.mCharacters = {&npc, &pc};
    EXPECT_EQ(text(converter.replaceCharTextVariables("<pc_name> said<nl><heshe>")), "Ana said\nshe");
    // Replacements are not searched again and case counts.
    pc.setName("<charname>");
    EXPECT_EQ(text(converter.replaceCharTextVariables("<charname>/<PC_NAME>")), "<charname>/<PC_NAME>");
    pc.mGender = 1;
    EXPECT_EQ(text(converter.replaceGenderTextVariables("<heshe>, <heshe>")), "he, he");

    // The tag is already registered, so this entry is ignored and "she" remains.
    converter.addGenderTextVariable("<heshe>", "it", "it");
    ASSERT_NE(converter.findGenderTextVariable("<heshe>"), nullptr);
    EXPECT_EQ(text(converter.findGenderTextVariable("<heshe>")->femaleText), "she");
    EXPECT_EQ(converter.findGenderTextVariable("<HESHE>"), nullptr);
    converter.clearGenderTextVariables();
    // With no entry left the tag is plain text and passes through, unlike the empty result given
    // when no PC exists.
    EXPECT_EQ(text(converter.replaceGenderTextVariables("<heshe>")), "<heshe>");
}

TEST(ConverterText, EffectDescriptionsAreFilledAsData)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;
    TableConverter converter;
    // The name must equal the one the converter derives from the technique number: 1 for this
    // entry and 7 for the next, otherwise the lookup misses.
    converter.mLevels[{"Balanced Weapon", 2}] = {5, 9};
    converter.mLevels[{"Masterwork Weapon", 0}] = {1, 4};
    Con::setVariable("$craftEffectDesc1", "+%d%% to hit");
    Con::setVariable("$craftEffectDesc7", "%d-%d damage");
    struct Case
    {
        std::int32_t technique;
        std::int32_t level;
        const char* description;
    };
    // Technique 1 at level 2 finds {5, 9}: its single %d takes the 5 and %% becomes one percent
    // sign. Technique 7 at level 0 fills both places from {1, 4}. Level 3 has no entry and level
    // -1 is below the range, so both give an empty text.
    for (const Case& c :
         {Case{1, 2, "+5% to hit"}, Case{7, 0, "1-4 damage"}, Case{1, 3, ""}, Case{7, -1, ""}})
        EXPECT_EQ(text(converter.craftTechniqueToTechEffectDesc(c.technique, c.level)), c.description)
            << c.technique << " " << c.level;

    // Other conversions and values past the given ones stay as written.
    Con::setVariable("$craftEffectDesc1", "%s%n %d %d %x");
    // Technique 1 passes on the minimum alone, so the second %d stays although the table also
    // holds a 9. Leaving %s and %n untouched shows that the script's text is never used as a real
    // printf format.
    EXPECT_EQ(text(converter.craftTechniqueToTechEffectDesc(1, 2)), "%s%n 5 %d %x");

    EXPECT_EQ(text(converter.craftTechniqueToTechEffectDesc(15, 0)), "");
    EXPECT_TRUE(
        log.contains("Warning: CConverterCommon::craftTechniqueToTechEffectDesc - unknown technique."));
}

TEST(ConverterText, ItemConversions)
{
    test::LogCapture log;
    TableConverter converter;
    // The third value holds the flag bits. Bit 4 leads to liquid fire, bit 3 to acid and bit 6 to
    // black powder.
    converter.mItems[1] = {1, 6, 0, 0};       // crossbow
    converter.mItems[2] = {8, -1, 0, 3};      // helmet
    converter.mItems[3] = {1, 1, 1u << 4, 0}; // liquid-fire sword
    // Two alchemical bits at once: acid is expected below, so bit 3 is tested before bit 6.
    converter.mItems[4] = {1, 1, (1u << 3) | (1u << 6), 0};
    converter.mItems[5] = {1, 1, 1u << 6, 0};
    converter.mItems[6] = {1, 1, 1u << 7, 0}; // flag outside the alchemical bits
    converter.mItems[7] = {13, -1, 0, 4};     // shield
    converter.mItems[8] = {3, -1, 0, 0};      // armour without protection
    auto item = [](std::uint32_t id)
    {
        CInvItem result;
        result.id = id;
        return result;
    };
    struct Case
    {
        std::int32_t property;
        std::uint32_t item;
        std::int32_t technique;
    };
    // The same property can mean different techniques: 3 gives 3 on the crossbow, 14 on the shield
    // and nothing on the helmet. Item 99 has no record, yet property 0 still gives 0, while
    // property 1 needs the record and gives -1.
    for (const Case& c : {Case{3, 1, 3}, Case{3, 2, -1}, Case{1, 2, 8}, Case{2, 3, 4}, Case{0, 99, 0},
                          Case{2, 7, 11}, Case{3, 7, 14}, Case{13, 7, 13}, Case{1, 8, -1}, Case{19, 3, 15},
                          Case{19, 1, -1}, Case{5, 3, -1}, Case{1, 99, -1}})
        EXPECT_EQ(converter.itemPropToCraftTechnique(c.property, item(c.item)), c.technique)
            << c.property << " " << c.item;

    const CInvItem liquidFire = item(3), acid = item(4), powder = item(5), plain = item(6),
                   unknown = item(99);
    EXPECT_STREQ(converter.specialWeaponToAlchemyName(&liquidFire), "LiquidFire");
    EXPECT_STREQ(converter.specialWeaponToAlchemyName(&acid), "Acid");
    EXPECT_STREQ(converter.specialWeaponToAlchemyName(&powder), "BlackPowder");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_STREQ(converter.specialWeaponToAlchemyName(nullptr), "error");
    EXPECT_STREQ(converter.specialWeaponToAlchemyName(&unknown), "error");
    // A null item and an item without a record both fail silently. The warning is kept for an item
    // that was found but has no alchemical bit.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_STREQ(converter.specialWeaponToAlchemyName(&plain), "error");
    EXPECT_TRUE(log.contains(
        "Warning: CConverterCommon::specialWeaponToAlchemyName - unknown alchemy weapon with ID 6."));
}
} // namespace
