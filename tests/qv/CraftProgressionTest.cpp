/*
 * Checks the crafting progression: a list of named techniques, each with levels that hold a
 * required skill, a metal, a smallest and largest effect and a price factor. Levels keep the order
 * in which they were added, and lookups answer with an index into that order. The first tests call
 * the list directly. The later ones fill the game's own tables through script functions and read
 * them back, either from the tables or through the source that items use, which exists only as
 * long as the game does.
 */
#include "qv/craftProgression.h"

#include <gtest/gtest.h>

#include <string>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"

namespace
{
// Builds three levels that the tests below count on. Level 0 needs skill 0 and allows metal 0,
// level 1 needs skill 3 for metal 2, and level 2 needs skill 6 for metal 4. The effects run from
// skill to skill + 1, so level 2 has 6 and 7.
CCraftProgressionList makeMetalwork()
{
    CCraftProgressionList list;
    list.addNewSimpleCraft("Metalwork");
    // The first pair is spelled out because it fixes the element type; the bare braces after it
    // could not be deduced alone.
    for (const auto& [skill, metal] : {std::pair{0, 0}, {3, 2}, {6, 4}})
        list.addCraftLevel("Metalwork", {skill, metal, skill, skill + 1, 1.0f});
    return list;
}

TEST(CCraftProgressionList, MetalChecksTakeTheLastLevelTheSkillReaches)
{
    const CCraftProgressionList list = makeMetalwork();
    // Skill 5 reaches level 1 but not level 2, which needs 6. Metal 2 is therefore the highest it
    // can work, and metal 3 is refused.
    EXPECT_TRUE(list.canWorkWithMetal(2, 5));
    EXPECT_FALSE(list.canWorkWithMetal(3, 5));
    EXPECT_TRUE(list.canWorkWithMetal(4, 6));
    EXPECT_TRUE(list.canWorkWithMetal(0, 0));

    CCraftProgressionList late;
    late.addNewSimpleCraft("Metalwork");
    // A technique without levels refuses even metal 0 at skill 10.
    EXPECT_FALSE(late.canWorkWithMetal(0, 10));
    // The only level needs skill 1, so skill 0 reaches none and the metal 5 it would allow never
    // counts.
    late.addCraftLevel("Metalwork", {1, 5, 0, 0, 0.0f});
    for (std::int32_t metal = 0; metal < 6; ++metal)
        EXPECT_FALSE(late.canWorkWithMetal(metal, 0));

    test::LogCapture log;
    EXPECT_FALSE(CCraftProgressionList().canWorkWithMetal(0, 10));
    EXPECT_TRUE(log.contains(
        ConsoleLogEntry::Warning,
        "Warning: CCraftProgressionList::canWorkWithMetal() - craft vector not found: Metalwork"));
}

TEST(CCraftProgressionList, TheBestLevelScansEveryEntry)
{
    const CCraftProgressionList list = makeMetalwork();
    struct Case
    {
        std::int32_t skill, metal, index;
    };
    // The answer is the last level whose skill and metal both stay within the given values. With
    // skill 10 and metal 3, level 2 drops out because it needs metal 4, which leaves 1. A metal of
    // -1 lifts the metal limit, but -5 is taken as a real limit that no level meets, giving -1.
    const Case cases[] = {{5, -1, 1},  {5, 3, 1},    {10, 3, 1},  {10, 4, 2},
                          {10, -1, 2}, {-1, -1, -1}, {10, -5, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(list.getCraftLevelIndex("Metalwork", c.skill, c.metal), c.index)
            << c.skill << " " << c.metal;
    // An unknown technique answers 0 and not -1, so the result alone does not tell it from a first
    // level. Names are matched with their case, which makes "metalwork" unknown too.
    EXPECT_EQ(list.getCraftLevelIndex("Sharpen", 10, -1), 0);
    EXPECT_EQ(list.getCraftLevelIndex("metalwork", 10, -1), 0);
}

TEST(CCraftProgressionList, EffectsOutsideTheLevelsWarnWithTheTechniqueName)
{
    const CCraftProgressionList list = makeMetalwork();
    const CSimpleUpgradeVector* metalwork = list.findCraft("Metalwork");
    ASSERT_NE(metalwork, nullptr);
    EXPECT_EQ(metalwork->getMinEffect(2), 6);
    EXPECT_EQ(metalwork->getMaxEffect(2), 7);
    test::LogCapture log;
    // Indexes 3 and -1 lie just outside the three levels. Both getters then return 0 and log the
    // technique's name.
    EXPECT_EQ(metalwork->getMinEffect(3), 0);
    EXPECT_EQ(metalwork->getMaxEffect(-1), 0);
    EXPECT_TRUE(log.contains(
        ConsoleLogEntry::Warning,
        "Warning: CSimpleUpgradeVector::getMinEffect - wrong level index for Metalwork upgrade."));
    EXPECT_TRUE(log.contains(
        ConsoleLogEntry::Warning,
        "Warning: CSimpleUpgradeVector::getMaxEffect - wrong level index for Metalwork upgrade."));
    // The list's own lookup answers a wrong index with null, so callers have to test the pointer
    // before using it.
    EXPECT_EQ(list.getCraftLevel("Metalwork", 3), nullptr);
    EXPECT_EQ(list.getCraftLevel("Metalwork", -1), nullptr);
    EXPECT_EQ(list.findCraft(nullptr), nullptr);
}

TEST(CCraftProgressionList, LongNamesAreCut)
{
    const std::string longName(100, 'm');
    CCraftProgressionList list;
    list.addNewSimpleCraft(longName.c_str());
    ASSERT_NE(list.findCraft(longName.c_str()), nullptr);
    // Only the first 31 characters are stored, yet the full 100-character name still finds the
    // entry.
    EXPECT_EQ(std::string(list.findCraft(longName.c_str())->getName()), longName.substr(0, 31));
}

// Members are built in the order they are declared, so the engine and the kernel exist before the
// game systems and are destroyed after them.
class CraftScript : public ::testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;

    static CCraftProgressionList& craft() { return ProgressionTables::get()->mCraft; }
};

// Items read upgrade and alchemy values through the game's tables while the
// game exists, and through nothing afterwards.
TEST(ProgressionTables, ItemsReadTheirValuesThroughTheGamesTables)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    {
        CGameSystems systems;
        const ItemProgressionSource* source = ItemProgressionSource::get();
        ASSERT_NE(source, nullptr);
        Con::evaluateText("apmsInitCraft(\"Sharpen\"); addCraftLevel(\"Sharpen\", 2, 3, 4);"
                          "apmsAddAlchemy(\"Healing\"); apmsAddAlchemyLevel(\"Healing\", 1, 5, 9);");
        EXPECT_EQ(source->getUpgradeMinEffect("Sharpen", 0), 3);
        EXPECT_EQ(source->getUpgradeMaxEffect("Sharpen", 0), 4);
        EXPECT_EQ(source->getUpgradeMinEffect("Unknown", 0), 0);
        // Starting at -1 makes a value that was never written show up in the checks below.
        std::int32_t min = -1, max = -1;
        EXPECT_TRUE(source->getAlchemyRange("Healing", 0, min, max));
        EXPECT_EQ(min, 5);
        EXPECT_EQ(max, 9);
        // Only one alchemy level was added, so index 1 has no range and the call returns false.
        EXPECT_FALSE(source->getAlchemyRange("Healing", 1, min, max));
        ProgressionTables::get()->mSkills.setWeaponClassEffects(2, true);
        ProgressionTables::get()->mSkills.setWeaponClassEffects(3, false);
        EXPECT_TRUE(source->hasFixedPassive(2));
        EXPECT_FALSE(source->hasFixedPassive(3));
    }
    EXPECT_EQ(ItemProgressionSource::get(), nullptr);
}

TEST_F(CraftScript, LevelsTakeTheirDefaultsAndMetalNames)
{
    test::LogCapture log;
    // Price factor and metal are optional and default to 0. "steel" becomes metal 2, while "tin"
    // is no metal name, so it warns and falls back to 0 with the level still added. "Nothing" was
    // never set up as a technique, and adding a level to it does not create one.
    Con::evaluateText("apmsInitCraft(\"Metalwork\", \"Sharpen\");"
                      "addCraftLevel(\"Sharpen\", 2, 3, 4);"
                      "addCraftLevel(\"Sharpen\", 4, 5, 6, 1.25, \"steel\");"
                      "addCraftLevel(\"Sharpen\", 6, 7, 8, 1, \"tin\");"
                      "addCraftLevel(\"Nothing\", 6, 7, 8, 1, \"steel\");");
    ASSERT_EQ(craft().getCount(), 2u);
    EXPECT_EQ(std::string(craft().findCraft("Metalwork")->getName()), "Metalwork");
    const CSimpleUpgradeVector::Level* plain = craft().getCraftLevel("Sharpen", 0);
    const CSimpleUpgradeVector::Level* steel = craft().getCraftLevel("Sharpen", 1);
    const CSimpleUpgradeVector::Level* tin = craft().getCraftLevel("Sharpen", 2);
    ASSERT_TRUE(plain && steel && tin);
    EXPECT_EQ(plain->maxEffect, 4);
    EXPECT_FLOAT_EQ(plain->priceMod, 0.0f);
    EXPECT_EQ(plain->metal, 0);
    EXPECT_EQ(steel->metal, 2);
    EXPECT_FLOAT_EQ(steel->priceMod, 1.25f);
    EXPECT_EQ(tin->metal, 0);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Warning: CConverterCommon::metalNameToMetalID() - couldn't find appropriate string."));

    log.clear();
    Con::evaluateText("apmsInitCraft(\"Sharpen\");");
    // A repeated name warns but is added all the same, so the count goes from 2 to 3.
    EXPECT_EQ(craft().getCount(), 3u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text,
              "Warning: CCraftProgressionList::addNewSimpleCraft() - such crafting technique has "
              "already been added: Sharpen");
}
} // namespace
