/*
 * Checks the converter that holds the stat, skill and metal names, the appearance options and the
 * text variables, and the script functions that fill and read them. A test creates either a bare
 * CConverter or a whole CGameSystems, and the script functions then work on that live converter;
 * with neither alive they answer fallbacks. Tests that go through scripts first set up the script
 * engine and the kernel, fill the tables by evaluating script text, and then compare the
 * converter's public members or the text a script function returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "../console/simTestSupport.h"
#include "../krn_common/testCharacter.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"

namespace
{
// Copies the characters into a std::string, so that the checks compare contents and print readable
// text when they fail.
std::string text(const String& value)
{
    return value.c_str();
}

// Hands back the script's result as text, so numbers are compared as strings such as "2". A script
// has to say return for its value to arrive here.
std::string run(const char* script)
{
    return Con::evaluateText(script).getText();
}

TEST(Converter, NameTablesAfterConstruction)
{
    const CConverter converter;
    // The sizes are asserted, not just expected, because the fixed indexes below would read past
    // the end of a shorter table.
    ASSERT_EQ(converter.mStatNames.size(), 6u);
    ASSERT_EQ(converter.mSkillNames.size(), 13u);
    ASSERT_EQ(converter.mMetalNames.size(), 6u);
    EXPECT_EQ(text(converter.mStatNames[2]), "con");
    EXPECT_EQ(text(converter.mSkillNames[10]), "critical_strike");
    EXPECT_EQ(text(converter.mMetalNames[3]), "mithril");
    EXPECT_EQ(text(converter.mMetalNames[5]), "unknown");
    ASSERT_EQ(std::size(converter.mAppearanceOptions), 9u);
    // Types 0, 6 and 8 start with one unrestricted "none" entry and the other six start empty.
    // Options added later to those three therefore begin at index 1.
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
        // The inner scope destroys the game before the last check, which needs the pointer to be
        // null again.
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
    // The 3 and 4 are the level's smallest and largest effect. The pattern for technique 7 is read
    // from the script variable ending in that number, so level 0 becomes "+3 to +4 damage". Only
    // one level is added, which is why level 1 gives an empty text.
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
    // Valid types run from 0 to 8. The calls with 9 and -1 must leave every table as it was, so
    // only type 6 grows, from one entry to two.
    run("addAppearanceOption(9, \"x\"); addAppearanceOption(-1, \"x\"); addAppearanceOption(6, \"goatee\");");
    for (std::int32_t type = 0; type < 9; ++type)
        EXPECT_EQ(converter.mAppearanceOptions[type].size(), type == 6                  ? 2u
                                                             : (type == 0 || type == 8) ? 1u
                                                                                        : 0u);
    EXPECT_EQ(text(converter.mAppearanceOptions[6][1].name), "goatee");
    EXPECT_FALSE(converter.mAppearanceOptions[6][1].restricted);
    // The optional third argument marks the option as restricted; "goatee" above left it out and
    // stayed unrestricted.
    run("addAppearanceOption(1, \"pale\", true);");
    EXPECT_TRUE(converter.mAppearanceOptions[1][0].restricted);

    // Names are kept whole, however long.
    const std::string longName(40, 'n');
    const std::string longKey(300, 'k');
    run(("addAppearanceOption(2, \"" + longName + "\"); addCreatureType(3, \"" + longName + "\", \"" +
         longKey + "\");")
            .c_str());
    EXPECT_EQ(text(converter.mAppearanceOptions[2][0].name), longName);
    ASSERT_EQ(converter.mCreatureTypes.size(), 1u);
    EXPECT_EQ(converter.mCreatureTypes[0].id, 3);
    EXPECT_EQ(text(converter.mCreatureTypes[0].name), longName);
    EXPECT_EQ(text(converter.mCreatureTypes[0].skinPrefix), longKey);

    // The second argument of addConditionalVar is script text that gets evaluated. Here 1 == 1
    // holds, so the third argument, "yes", replaces the variable and not the fourth.
    run("addGenderVar(\"<heshe>\", \"he\", \"she\"); addConditionalVar(\"<x>\", \"1 == 1\", \"yes\", "
        "\"no\");");
    EXPECT_EQ(run("return replaceConditionalVariables(\"a <x>\");"), "a yes");
    // Each clear function empties its own table only, so both are tried while the other table
    // still holds one entry.
    run("clearGenderVars();");
    EXPECT_TRUE(converter.mGenderVariables.empty());
    EXPECT_EQ(converter.mConditionalVariables.size(), 1u);
    run("addGenderVar(\"<heshe>\", \"he\", \"she\"); clearConditionalVars();");
    EXPECT_EQ(converter.mGenderVariables.size(), 1u);
    EXPECT_TRUE(converter.mConditionalVariables.empty());

    // An id is the position in the name table: "con" stands at index 2 and matches whatever the
    // case. An unknown name gives -1.
    EXPECT_EQ(run("return statStrToID(\"CON\");"), "2");
    EXPECT_EQ(run("return statStrToID(\"luck\");"), "-1");
    EXPECT_EQ(run("return statIDToString(0);"), "str");
    EXPECT_EQ(run("return statIDToString(5);"), "cha");
    // The six stats have ids 0 to 5, so 6 is the first one outside and gives an empty text.
    EXPECT_EQ(run("return statIDToString(6);"), "");

    test::LogCapture log;
    // No game and no player character exist in this test. The answer is then an empty text plus a
    // warning, not the input handed back unchanged.
    EXPECT_EQ(run("return replaceCharVariables(\"<pc_name>\");"), "");
    EXPECT_TRUE(log.contains("Warning: CConverterCommon::replaceCharTextVariables - PC not found."));
}

/// A player character of either gender.
class GenderedCharacter : public test::TestCharacter
{
public:
    std::int32_t getGender() const override { return mGender; }
    // The value 1 selects the first text of a gender variable and 2 the second, as in "he" and
    // "she" below.
    std::int32_t mGender = 1;
};

TEST(Converter, TextVariablesFollowThePlayerCharacter)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CGameSystems systems;
    GenderedCharacter pc;
    pc.setName("Mira");
    pc.setPC(true);
    // The list receives the address of a local object that is destroyed before systems, because it
    // is declared later. The list is emptied further down, before either of them goes.
    CGC::get()->mCharacters.push_back(&pc);
    run("addGenderVar(\"<heshe>\", \"he\", \"she\"); addGenderVar(\"<heshe>\", \"HE\", \"SHE\");");
    struct Case
    {
        std::int32_t gender;
        const char* in;
        const char* out;
    };
    // Variables match only in their exact case, so "<NL>" and "<Pc_Name>" pass through untouched,
    // while "<nl>" becomes a line break. Both "<pc_name>" and "<charname>" give the character's
    // name.
    const Case cases[] = {
        {1, "<pc_name>, <charname><nl>", "Mira, Mira\n"},
        {1, "<NL><Pc_Name>", "<NL><Pc_Name>"},
        {1, "plain", "plain"},
        // The first registration decides; the second finds nothing left.
        {1, "<heshe> went", "he went"},
        {2, "<heshe> went", "she went"},
    };
    for (const Case& c : cases)
    {
        // The same character changes gender between cases, so the replacement has to ask for it on
        // each call.
        pc.mGender = c.gender;
        EXPECT_EQ(test::call({"replaceCharVariables", c.in}), c.out) << c.in;
    }
    // Every condition runs on every call, used or not.
    run("function langCondition(%result) { $condRuns++; return %result; }"
        "$condRuns = 0; addConditionalVar(\"<if>\", \"langCondition(1)\", \"yes\", \"no\");"
        "addConditionalVar(\"<unused>\", \"langCondition(0)\", \"a\", \"b\");");
    EXPECT_EQ(test::call({"replaceConditionalVariables", "<if>/<unused>/<if>"}), "yes/b/yes");
    EXPECT_EQ(test::call({"replaceConditionalVariables", "none"}), "none");
    // Two registered conditions times two calls make 4. The second "<if>" in the first text adds
    // no run, and the text "none" still costs two.
    EXPECT_STREQ(Con::getVariableText("$condRuns"), "4");

    CGC::get()->mCharacters.clear();
    test::LogCapture log;
    // Without a player character even a text that holds no variables comes back empty.
    EXPECT_EQ(test::call({"replaceCharVariables", "plain"}), "");
    EXPECT_TRUE(log.contains("Warning: CConverterCommon::replaceCharTextVariables - PC not found."));
}

TEST(Converter, StatAndSkillNamesConvertIgnoringCase)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CConverter converter;
    struct Case
    {
        const char* function;
        const char* argument;
        const char* result;
    };
    // The ids -1 and 6 lie just outside both ends of the stat table and give an empty text, while
    // unknown names give -1.
    const Case cases[] = {
        {"statStrToID", "STR", "0"},
        {"statStrToID", "cha", "5"},
        {"statStrToID", "luck", "-1"},
        {"skillStrIdToSkillId", "Critical_Strike", "10"},
        {"skillStrIdToSkillId", "dagger", "0"},
        {"skillStrIdToSkillId", "ALCHEMY", "12"},
        {"skillStrIdToSkillId", "magic", "-1"},
        {"statIDToString", "-1", ""},
        {"statIDToString", "6", ""},
        {"statIDToString", "3", "per"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::call({c.function, c.argument}), c.result) << c.function << "(" << c.argument << ")";
    // The id may be left out: it is then 0, without a complaint.
    test::LogCapture log;
    EXPECT_EQ(run("return statIDToString();"), "str");
    EXPECT_TRUE(log.lines().empty());
}

TEST(Converter, ScriptFunctionsWithoutAConverterAnswerTheirFallbacks)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    // With no converter alive these calls have no table to work on and simply have to return.
    run("addAppearanceOption(6, \"goatee\"); addGenderVar(\"a\", \"b\", \"c\"); clearGenderVars();");
    EXPECT_EQ(run("return statStrToID(\"CON\");"), "-1");
    // The fallback is an empty text, not the input; for statStrToID it is -1, the same answer as
    // for an unknown name.
    EXPECT_EQ(run("return replaceConditionalVariables(\"a <x>\");"), "");
}
} // namespace
