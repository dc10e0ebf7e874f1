/*
 * Checks the converter's lookup tables, its registries and its text replacement by calling them
 * directly and comparing exact results. Some lookups are static and need no object, while others
 * run on a converter that each test builds afresh. Lookups that fail answer with a fallback such
 * as -1, 0, "error" or an empty text, and some also log a warning, so a log capture is opened
 * before the calls whose warnings matter. Script variables come into play in the last test, which
 * therefore starts a script engine and a kernel first.
 */
#include "krn_common/converterCommon.h"

#include <gtest/gtest.h>

#include <string>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"

namespace
{
TEST(ConverterCommon, NameLookups)
{
    test::LogCapture log;
    const CConverter converter;
    // The short form is the key: "DEX" finds 1, while the full word is unknown and gives -1.
    EXPECT_EQ(converter.statNameToStatID("DEX"), 1);
    EXPECT_EQ(converter.statNameToStatID("dexterity"), -1);
    EXPECT_STREQ(converter.statIDToStatName(6), "");
    EXPECT_EQ(converter.skillNameToSkillID("Critical_Strike"), 10);
    EXPECT_STREQ(converter.skillIDToSkillName(12), "alchemy");
    EXPECT_EQ(converter.metalNameToMetalID("Steel", true), 2);
    EXPECT_EQ(converter.metalNameToMetalID("gold", false), -1);
    // This has to stay ahead of the next lookup. An unknown metal with false gives -1 silently,
    // but with true it gives 0 and logs.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(converter.metalNameToMetalID("gold", true), 0);
    EXPECT_TRUE(
        log.contains("Warning: CConverterCommon::metalNameToMetalID() - couldn't find appropriate string."));

    EXPECT_EQ(CConverterCommon::dirStrToDegrees("nw"), 315);
    EXPECT_EQ(CConverterCommon::dirStrToDegrees("north"), 0);
    EXPECT_TRUE(log.contains("Warning: CConverterCommon::dirStrToDegrees - unknown direction north"));
    EXPECT_EQ(CConverterCommon::animStateToVar(16), 0);
    // 17 is tested with both neighbours, so a mapping that is off by one shows up.
    EXPECT_EQ(CConverterCommon::animStateToVar(17), 7);
    EXPECT_EQ(CConverterCommon::animStateToVar(18), 0);
    EXPECT_STREQ(CConverterCommon::ammoTypeToString(3), "unknown");
    EXPECT_STREQ(CConverterCommon::craftTechniqueToCraftName(7), "Masterwork Weapon");
    EXPECT_EQ(CConverterCommon::craftTechniqueToItemProp(15), 19);
    EXPECT_STREQ(CConverterCommon::potionEffectToAlchemyName(7), "error");
    EXPECT_EQ(CConverterCommon::bodyOptionToAppearanceType(3, false), 4);
    EXPECT_EQ(CConverterCommon::bodyOptionToAppearanceType(8, true), 9);
}

TEST(ConverterCommon, CommandNames)
{
    struct Case
    {
        std::int32_t code, category;
        const char* name;
    };
    // An unlisted code falls back by category: 1 and 2 give "Anim cmd 9" and "Anim cmd 40", while
    // 4 and -1 give the bare number.
    for (const Case& c :
         {Case{3, 1, "Move Full Path"}, Case{9, 1, "Anim cmd 9"}, Case{8, 3, "Bloodpool"}, Case{20, 4, "20"},
          Case{5, 3, "Equip item"}, Case{40, 2, "Anim cmd 40"}, Case{0, -1, "0"}})
        EXPECT_EQ(std::string(CConverterCommon::cmdToString(c.code, c.category).c_str()), c.name) << c.code;
}

TEST(ConverterCommon, AppearanceOptionsAndCreatures)
{
    test::LogCapture log;
    CConverter converter;
    EXPECT_EQ(std::string(converter.getAppearanceOptionString(6, 0).c_str()), "none");
    converter.addAppearanceOption(1, "pale", true);
    converter.addAppearanceOption(1, "dark", false);
    // Type 9 takes no option: reading its index 0 below gives "<error>" and a warning.
    converter.addAppearanceOption(9, "ignored", false);
    EXPECT_EQ(converter.getAppearanceOptionsCount(1, false), 2);
    // One option was added with the flag and one without, so asking with true counts 1 and with
    // false counts both.
    EXPECT_EQ(converter.getAppearanceOptionsCount(1, true), 1);
    EXPECT_EQ(std::string(converter.getAppearanceOptionString(1, -1).c_str()), "<error>");
    EXPECT_EQ(std::string(converter.getAppearanceOptionString(9, 0).c_str()), "<error>");
    EXPECT_TRUE(log.contains("Warning: CConverterCommon::getAppearanceOptionString - wrong appearance option "
                             "index (0) in appearance type 9."));

    converter.addCreatureType(4, "Wolf", "wolf");
    // A second entry for an id already present is dropped, so the prefix stays "wolf".
    converter.addCreatureType(4, "Other", "x");
    ASSERT_NE(converter.findCreatureType(4), nullptr);
    EXPECT_EQ(std::string(converter.findCreatureType(4)->skinPrefix.c_str()), "wolf");
    EXPECT_EQ(converter.creatureNameToID("WOLF"), 4);
    EXPECT_EQ(converter.creatureNameToID("bear"), -1);
}

TEST(ConverterCommon, ConditionalVariablesFollowTheirCondition)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CConverter converter;
    // The variable gets its value after this registration, so the condition must be read at each
    // replacement. Going from "0" to "1" switches the text without registering again.
    converter.addConditionalTextVariable("<greet>", "$night", "Good evening", "Hello");
    Con::setVariable("$night", "0");
    EXPECT_EQ(std::string(converter.replaceConditionalTextVariables("<greet>, <greet>!").c_str()),
              "Hello, Hello!");
    Con::setVariable("$night", "1");
    EXPECT_EQ(std::string(converter.replaceConditionalTextVariables("<greet>").c_str()), "Good evening");

    Con::setVariable("$craftDesc3", "Gears");
    EXPECT_EQ(std::string(CConverterCommon::craftTechniqueToCraftDesc(3).c_str()), "Gears");
    EXPECT_EQ(std::string(CConverterCommon::craftTechniqueToCraftDesc(4).c_str()), "");
}
} // namespace
