/*
 * Feeds script text to loadAnimScheme and addDodgeAnimVariations and then asks CAnimationSystem
 * what it has stored. A scheme takes its values from a function called AnimScheme_ plus the scheme
 * name, which is run at load time, so a test defines the function first and loads again to see a
 * change. Dodge variations are kept by animation and direction and drawn at random, so tests with
 * several choices draw hundreds of times and compare the set of results. Warnings are part of the
 * expected behaviour and are read from a log capture.
 */
#include "qv/units/animationSystem.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../../console/simTestSupport.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"

namespace
{
class AnimationScript : public ::testing::Test
{
protected:
    // The order matters: the game systems are built last, on a running engine and kernel, and are
    // destroyed first.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;

    static CAnimationSystem& animations() { return *CAnimationSystem::get(); }
};

const std::string UnknownDir = "Warning: CAnimationSystem::getDodgeVariationByDir - unknown dir.";

TEST_F(AnimationScript, ASchemeKeepsOneValuePerStateEvaluatedAtLoad)
{
    // The function counts its calls and tells the special states apart: no name, a fixed value for
    // Death, an empty value for Run and a value built from the name for the others.
    Con::evaluateText("function AnimScheme_default(%state) {"
                      "  $animCalls = $animCalls + 1;"
                      "  if (%state $= \"\") return \"noArgument\";"
                      "  if (%state $= \"Death\") return \"die\";"
                      "  if (%state $= \"Run\") return \"\";"
                      "  return \"v_\" @ %state; }");
    test::LogCapture log;
    Con::evaluateText("$animCalls = 0; loadAnimScheme(\"default\");");
    // There are 20 states, 0 to 19, and one load asks for each of them once.
    EXPECT_EQ(Con::getVariableInt("$animCalls"), 20);
    // The scheme was loaded as "default", so these lookups also show that the case of a scheme
    // name does not matter.
    EXPECT_STREQ(animations().getAnimVar("DEFAULT", 12), "die");
    EXPECT_STREQ(animations().getAnimVar("default", 7), "noArgument");
    EXPECT_STREQ(animations().getAnimVar("Default", 0), "v_Ambient");
    EXPECT_STREQ(animations().getAnimVar("default", 19), "v_Knockdown");
    // State 5 is Run, whose function result is empty. That counts as a stored value and not as a
    // missing one, so the log stays empty.
    EXPECT_STREQ(animations().getAnimVar("default", 5), "");
    EXPECT_TRUE(log.lines().empty());

    // Values are fixed until the scheme is loaded again.
    Con::evaluateText("function AnimScheme_default(%state) { return \"new\"; }");
    EXPECT_STREQ(animations().getAnimVar("default", 12), "die");
    // The other spelling replaces the values of the same scheme and does not add a second one.
    Con::evaluateText("loadAnimScheme(\"Default\");");
    EXPECT_STREQ(animations().getAnimVar("default", 12), "new");
    EXPECT_STREQ(animations().getAnimVar("default", 7), "new");
}

// A scheme function of the engine's own: the value of each state is the
// number of words the call brought (the function name first).
ConsoleFunction(AnimScheme_argumentCount, const char*, 1, 2, "([state])")
{
    (void)argv;
    // The declared limits allow one or two words, so a count other than 1 means that a state was
    // passed.
    return argc == 1 ? "none" : "one";
}

// In script a missing argument and an empty one both read as empty text. An engine function can
// tell them apart by its argument count.
TEST_F(AnimationScript, TheStateWithoutANameIsAskedWithNoArgument)
{
    Con::evaluateText("loadAnimScheme(\"argumentCount\");");
    // State 7 has no name, while its neighbours 6 and 8 do.
    EXPECT_STREQ(animations().getAnimVar("argumentCount", 7), "none");
    EXPECT_STREQ(animations().getAnimVar("argumentCount", 6), "one");
    EXPECT_STREQ(animations().getAnimVar("argumentCount", 8), "one");
}

TEST_F(AnimationScript, MissingSchemesAndStatesWarnAndGiveTheEmptyText)
{
    Con::evaluateText("function AnimScheme_animOk(%state) { return \"x\"; }");
    test::LogCapture log;
    Con::evaluateText("loadAnimScheme(\"animMissing\");");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Warning: CAnimationSystem::loadScheme - failed to load anim scheme for animMissing."));
    // A failed load leaves no empty scheme behind, so later lookups report the scheme as missing.
    EXPECT_EQ(animations().findScheme("animMissing"), nullptr);
    EXPECT_STREQ(animations().getAnimVar("animMissing", 1), "");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Warning: CAnimationSystem::getAnimVar - failed to find animation scheme animMissing."));

    Con::evaluateText("loadAnimScheme(\"animOk\");");
    log.clear();
    // Valid states run from 0 to 19, so -1 and 20 are the nearest wrong values on either side.
    for (const std::int32_t state : {-1, 20, 1000})
    {
        EXPECT_STREQ(animations().getAnimVar("animOk", state), "") << state;
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Warning, "Warning: CAnimationSystem::getAnimVar - wrong animation "
                                                   "state " +
                                                       std::to_string(state) + "."));
    }

    // A name too long for the function name is refused, never cut to a
    // name that finds another scheme's function.
    const std::string stem(115, 'q');
    // The prefix has 11 characters, so this function name has 126 and the one for longName would
    // have 128. The first length is accepted and the second refused.
    Con::evaluateText(("function AnimScheme_" + stem + "(%s) { return \"cut\"; }").c_str());
    const std::string longName = stem + "qq";
    log.clear();
    Con::evaluateText(("loadAnimScheme(\"" + longName + "\");").c_str());
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Warning: CAnimationSystem::loadScheme - failed to load anim "
                                               "scheme for " +
                                                   longName + "."));
    EXPECT_EQ(animations().findScheme(longName.c_str()), nullptr);
    // Loading the shorter name works, so the function itself is sound and the refusal above was
    // due to length.
    Con::evaluateText(("loadAnimScheme(\"" + stem + "\");").c_str());
    EXPECT_STREQ(animations().getAnimVar(stem.c_str(), 3), "cut");

    // Wrong argument counts are refused before anything runs.
    log.clear();
    Con::evaluateText("loadAnimScheme(); loadAnimScheme(\"animOk\", 2);");
    // A call without a name that got through would have tried to load an empty scheme name and
    // logged exactly this text.
    EXPECT_FALSE(log.contains(ConsoleLogEntry::Warning,
                              "Warning: CAnimationSystem::loadScheme - failed to load anim scheme for ."));
}

TEST_F(AnimationScript, DodgeListsFillTheirSectors)
{
    test::LogCapture log;
    // The first list answers direction 0 and the last one directions 3 to 5. The two empty lists
    // between them leave directions 2 and 6 without a variation and log one warning each.
    Con::evaluateText("addDodgeAnimVariations(\"anim_x\", \"1 2 3\", \"\", \"\", \"4\");");
    EXPECT_EQ(log.count("Warning: caddDodgeAnimVariations::parseList - parsing error: no variations found "
                        "for [anim_x]."),
              2u);
    std::set<std::int32_t> drawn;
    // With three equally likely values, the chance that 300 draws miss a given one is (2/3)^300,
    // so the full set can be expected.
    for (std::int32_t i = 0; i < 300; ++i)
        drawn.insert(animations().getDodgeVariationByDir("anim_x", 0));
    EXPECT_EQ(drawn, (std::set<std::int32_t>{1, 2, 3}));
    struct Case
    {
        std::int32_t dir;
        std::int32_t expected;
    };
    for (const Case& c : {Case{2, -1}, Case{6, -1}, Case{3, 4}, Case{4, 4}, Case{5, 4}})
        EXPECT_EQ(animations().getDodgeVariationByDir("anim_x", c.dir), c.expected) << c.dir;
    log.clear();
    // Directions run from 0 to 7. Anything outside gives -1 and a warning, even for a known
    // animation.
    for (const std::int32_t dir : {8, -1, 1000})
        EXPECT_EQ(animations().getDodgeVariationByDir("anim_x", dir), -1) << dir;
    EXPECT_EQ(log.count(UnknownDir), 3u);
    // An animation that was never registered gives -2 for directions 7, 0 and 1 but -1 for 2, 4
    // and 6, so -1 alone does not tell whether the animation is known.
    for (const Case& c : {Case{7, -2}, Case{0, -2}, Case{1, -2}, Case{2, -1}, Case{4, -1}, Case{6, -1}})
        EXPECT_EQ(animations().getDodgeVariationByDir("anim_unknown", c.dir), c.expected) << c.dir;

    // A second registration replaces only the sectors it names.
    Con::evaluateText("addDodgeAnimVariations(\"anim_x\", \"\", \"7\", \"\", \"\");");
    EXPECT_EQ(animations().getDodgeVariationByDir("anim_x", 2), 7);
    EXPECT_EQ(animations().getDodgeVariationByDir("anim_x", 4), 4);
    EXPECT_NE(animations().getDodgeVariationByDir("anim_x", 0), -2);

    // Wrong counts are refused.
    Con::evaluateText("addDodgeAnimVariations(\"anim_y\", \"1\", \"1\", \"1\");");
    // The call had three lists instead of four. The -2 shows that nothing was stored for this
    // name.
    EXPECT_EQ(animations().getDodgeVariationByDir("anim_y", 0), -2);
}

TEST_F(AnimationScript, ListPiecesAndKeysFollowTheirRules)
{
    struct Case
    {
        const char* list;
        std::set<std::int32_t> expected;
    };
    // A piece that is empty or not a number counts as 0, so a double or leading space adds a 0,
    // while a trailing space adds nothing. Negative numbers are kept, and a repeated one shows
    // once in the set.
    const Case cases[] = {
        {"1  2", {0, 1, 2}}, {" 5", {0, 5}}, {"5 ", {5}}, {"x y", {0}}, {"9 -3 9", {-3, 9}},
    };
    for (const Case& c : cases)
    {
        // The cases share one key, so each new list has to replace the earlier values completely
        // or they would turn up among the draws.
        Con::evaluateFormatted("addDodgeAnimVariations(\"anim_list\", \"\", \"%s\", \"\", \"\");", c.list);
        std::set<std::int32_t> drawn;
        for (std::int32_t i = 0; i < 200; ++i)
            drawn.insert(animations().getDodgeVariationByDir("anim_list", 2));
        EXPECT_EQ(drawn, c.expected) << c.list;
    }

    // Keys: case matters, white space does not, digit runs are numbers.
    animations().addDodgeVariations("a9", {}, {1}, {}, {});
    animations().addDodgeVariations("a10", {}, {2}, {}, {});
    animations().addDodgeVariations("Key", {}, {3}, {}, {});
    EXPECT_EQ(animations().getDodgeVariationByDir("a9", 0), 1);
    EXPECT_EQ(animations().getDodgeVariationByDir("a10", 0), 2);
    // Spaces are skipped in the comparison, so "a 9" finds the entry stored as "a9".
    EXPECT_EQ(animations().getDodgeVariationByDir("a 9", 0), 1);
    EXPECT_EQ(animations().getDodgeVariationByDir("key", 0), -2);
    EXPECT_EQ(animations().getDodgeVariationByDir("K ey", 0), 3);
}

TEST_F(AnimationScript, TheSpeedFollowsTheCombatFlag)
{
    EXPECT_FLOAT_EQ(animations().getAnimationSpeed(), 1.0f);
    CGC::get()->mInCombat = true;
    // Without the preference variables the speed is 1 in and out of combat.
    EXPECT_FLOAT_EQ(animations().getAnimationSpeed(), 1.0f);
    // The two values differ so that mixing them up would show. They take effect at the next query,
    // with nothing to reload.
    Con::evaluateText("$pref::Video::animationSpeed = 0.5; $pref::Video::combatAnimationSpeed = 2;");
    EXPECT_FLOAT_EQ(animations().getAnimationSpeed(), 2.0f);
    CGC::get()->mInCombat = false;
    EXPECT_FLOAT_EQ(animations().getAnimationSpeed(), 0.5f);
}

TEST_F(AnimationScript, StateNamesFollowTheTable)
{
    EXPECT_STREQ(animations().getStateName(0), "Ambient");
    // State 7 exists but has an empty name, which is why schemes are asked for it without an
    // argument.
    EXPECT_STREQ(animations().getStateName(7), "");
    EXPECT_STREQ(animations().getStateName(14), "DeathCritRanged");
    EXPECT_STREQ(animations().getStateName(19), "Knockdown");
}
} // namespace
