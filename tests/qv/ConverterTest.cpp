#include <gtest/gtest.h>

#include <string>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"

namespace
{
std::string text(const String& value)
{
    return value.c_str();
}

std::string run(const char* script)
{
    return Con::evaluateText(script).getText();
}

TEST(Converter, NameTablesAfterConstruction)
{
    const CConverter converter;
    ASSERT_EQ(converter.mStatNames.size(), 6u);
    ASSERT_EQ(converter.mSkillNames.size(), 13u);
    ASSERT_EQ(converter.mMetalNames.size(), 6u);
    EXPECT_EQ(text(converter.mStatNames[2]), "con");
    EXPECT_EQ(text(converter.mSkillNames[10]), "critical_strike");
    EXPECT_EQ(text(converter.mMetalNames[3]), "mithril");
    EXPECT_EQ(text(converter.mMetalNames[5]), "unknown");
    ASSERT_EQ(std::size(converter.mAppearanceOptions), 9u);
    for (std::int32_t type = 0; type < 9; ++type)
    {
        const bool none = type == 0 || type == 6 || type == 8;
        ASSERT_EQ(converter.mAppearanceOptions[type].size(), none ? 1u : 0u) << type;
        if (none)
        {
            EXPECT_EQ(text(converter.mAppearanceOptions[type][0].name), "none");
            EXPECT_FALSE(converter.mAppearanceOptions[type][0].restricted);
        }
    }
    EXPECT_TRUE(converter.mGenderVariables.empty());
    EXPECT_TRUE(converter.mConditionalVariables.empty());
    EXPECT_TRUE(converter.mCreatureTypes.empty());
}

TEST(Converter, PointerLivesWithTheGameSingleton)
{
    {
        CGameSystems systems;
        EXPECT_NE(CConverter::get(), nullptr);
    }
    EXPECT_EQ(CConverter::get(), nullptr);
}

// The game's converter fills crafting effect texts from the game's crafting
// progression.
TEST(Converter, CraftEffectTextsComeFromTheGamesProgression)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CGameSystems systems;
    Con::evaluateText("apmsInitCraft(\"Masterwork Weapon\"); addCraftLevel(\"Masterwork Weapon\", 2, 3, 4);"
                      "$craftEffectDesc7 = \"+%d to +%d damage\";");
    EXPECT_EQ(text(CConverter::get()->craftTechniqueToTechEffectDesc(7, 0)), "+3 to +4 damage");
    EXPECT_EQ(text(CConverter::get()->craftTechniqueToTechEffectDesc(7, 1)), "");
}

TEST(Converter, ScriptFunctionsFillAndReadTheTables)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CConverter converter;
    run("addAppearanceOption(9, \"x\"); addAppearanceOption(-1, \"x\"); addAppearanceOption(6, \"goatee\");");
    for (std::int32_t type = 0; type < 9; ++type)
        EXPECT_EQ(converter.mAppearanceOptions[type].size(), type == 6                  ? 2u
                                                             : (type == 0 || type == 8) ? 1u
                                                                                        : 0u);
    EXPECT_EQ(text(converter.mAppearanceOptions[6][1].name), "goatee");
    EXPECT_FALSE(converter.mAppearanceOptions[6][1].restricted);
    run("addAppearanceOption(1, \"pale\", true);");
    EXPECT_TRUE(converter.mAppearanceOptions[1][0].restricted);

    // Names longer than the game's name fields are cut to 31 characters.
    const std::string longName(40, 'n');
    run(("addAppearanceOption(2, \"" + longName + "\"); addCreatureType(3, \"" + longName + "\", \"" +
         longName + "\");")
            .c_str());
    EXPECT_EQ(text(converter.mAppearanceOptions[2][0].name), std::string(31, 'n'));
    ASSERT_EQ(converter.mCreatureTypes.size(), 1u);
    EXPECT_EQ(converter.mCreatureTypes[0].id, 3);
    EXPECT_EQ(text(converter.mCreatureTypes[0].skinPrefix), std::string(31, 'n'));

    run("addGenderVar(\"<heshe>\", \"he\", \"she\"); addConditionalVar(\"<x>\", \"1 == 1\", \"yes\", "
        "\"no\");");
    EXPECT_EQ(run("return replaceConditionalVariables(\"a <x>\");"), "a yes");
    run("clearGenderVars();");
    EXPECT_TRUE(converter.mGenderVariables.empty());
    EXPECT_EQ(converter.mConditionalVariables.size(), 1u);
    run("addGenderVar(\"<heshe>\", \"he\", \"she\"); clearConditionalVars();");
    EXPECT_EQ(converter.mGenderVariables.size(), 1u);
    EXPECT_TRUE(converter.mConditionalVariables.empty());

    EXPECT_EQ(run("return statStrToID(\"CON\");"), "2");
    EXPECT_EQ(run("return statStrToID(\"luck\");"), "-1");
    EXPECT_EQ(run("return statIDToString();"), "str");
    EXPECT_EQ(run("return statIDToString(5);"), "cha");
    EXPECT_EQ(run("return statIDToString(6);"), "");

    test::LogCapture log;
    EXPECT_EQ(run("return replaceCharVariables(\"<pc_name>\");"), "");
    EXPECT_TRUE(log.contains("Warning: CConverterCommon::replaceCharTextVariables - PC not found."));
}

TEST(Converter, ScriptFunctionsWithoutAConverterAnswerTheirFallbacks)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    run("addAppearanceOption(6, \"goatee\"); addGenderVar(\"a\", \"b\", \"c\"); clearGenderVars();");
    EXPECT_EQ(run("return statStrToID(\"CON\");"), "-1");
    EXPECT_EQ(run("return replaceConditionalVariables(\"a <x>\");"), "");
}
} // namespace
