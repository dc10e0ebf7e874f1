// What a character shows over its unit besides damage: skill points
// earned, hit points regained, and the debug reports.
#include <gtest/gtest.h>

#include <string>

#include "characterFixture.h"
#include "combatDoubles.h"
#include "console/runtime/consoleEval.h"
#include "qv/guiRTSTSCtrl.h"
#include "support/logCapture.h"

namespace floating_lines_test
{
using namespace test;

// Gives the hero a client body and a registered view, the two things a floating line needs. Tests
// then read the view's overhead infos instead of any drawing.
class FloatingLines : public CharacterGame
{
protected:
    FloatingLines()
    {
        mView = new GuiRTSTSCtrl();
        EXPECT_TRUE(mView->addToSim("PlayGui"));
        mHero.setClientUnit(&mBody);
    }
    ~FloatingLines() override
    {
        // The hero lets go of its body first, because mBody is a member of this fixture and is
        // destroyed right after this destructor.
        mHero.clearUnits();
        mView->deleteObject();
    }

    /// The texts of the floating lines over the hero's body, main part first.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> shown;
        // Each line becomes its main text, a bar and its trailing text, with a plus sign in front
        // when it is a heal. So "|+2 SP" has an empty main text and is no heal.
        for (const OverheadInfo& info : mView->getOverheadInfos())
            for (const DamageLineInfo& line : info.damageLines)
                shown.push_back(std::string(line.heal ? "+" : "") + line.mainText.c_str() + "|" +
                                line.trailingText.c_str());
        return shown;
    }

    GuiRTSTSCtrl* mView = nullptr;
    UnitDouble mBody;
    CCharacter& mHero = add(1, true);
};

TEST_F(FloatingLines, SkillPointsEarnedShowTheirAmount)
{
    // The script bonus adds 0.75 to each award, which leaves a fraction for the character to carry
    // over.
    Con::evaluateText("$phrase_DamageLine_SP = \"+<amount> SP\";"
                      "function applyIntBonusToSp(%n, %int, %derived) { return %n + 0.75; }");
    struct Case
    {
        std::int32_t earned;
        std::int32_t points;
        // The view is not cleared between cases, so this lists the lines of the earlier awards
        // too, just as points is the running total.
        std::vector<std::string> shown;
    };
    // The fractions add up: the second award gets the point they made.
    const Case cases[] = {
        {2, 2, {"|+2 SP"}},
        {2, 5, {"|+2 SP", "|+3 SP"}},
        {0, 5, {"|+2 SP", "|+3 SP"}},
    };
    for (const Case& c : cases)
    {
        // The first award makes 2.75: 2 points, with 0.75 kept. The second makes 2.75 + 0.75 =
        // 3.5: 3 points, with 0.5 kept. An award of 0 adds neither points nor a fraction.
        mHero.applyIntBonusToSp(c.earned);
        EXPECT_EQ(mHero.getSkillPoints(), c.points) << c.earned;
        EXPECT_EQ(lines(), c.shown) << c.earned;
    }
    // Without a body on the client nothing floats; the points still count.
    mHero.clearUnits();
    // 1.75 plus the 0.5 still carried is 2.25, so 2 points bring the total from 5 to 7.
    mHero.applyIntBonusToSp(1);
    EXPECT_EQ(mHero.getSkillPoints(), 7);
    EXPECT_EQ(lines().size(), 2u);
}

TEST_F(FloatingLines, RegenerationShowsTheHitPointsRegained)
{
    mHero.setMaxHpMod(30);
    mHero.setHpRegen(4);
    mHero.setHP(20);
    mHero.processRegeneration();
    EXPECT_EQ(mHero.getHP(), 24);
    // One point below the maximum, a regeneration of 4 can give back only 1. The next call gives
    // back nothing and must add no line.
    mHero.setHP(mHero.getMaxHP() - 1);
    mHero.processRegeneration();
    mHero.processRegeneration();
    EXPECT_EQ(lines(), (std::vector<std::string>{"+4|", "+1|"})) << "nothing regained shows nothing";
}

TEST_F(FloatingLines, DebugReportsSpeakOverEveryLivingCharacter)
{
    WindowsDouble windows;
    CCharacter& other = add(2);
    other.setHP(7);
    other.setInCombat(true);
    UnitDouble otherBody;
    other.setClientUnit(&otherBody);
    add(3).setHP(0);
    LogCapture log;
    Con::evaluateText("reportHitpoints(); reportCombatStatus();");
    // Each report goes over the characters in turn before the next report starts, so the hit point
    // barks come before the combat barks.
    EXPECT_EQ(windows.mCalls, (CallLog{"bark 1 I have 10 HPs 0", "bark 2 I have 7 HPs 0",
                                       "bark 1 In combat: No 0", "bark 2 In combat: Yes 0"}));
    EXPECT_TRUE(log.contains("Test:  (2): I have 7 HPs"));
    EXPECT_TRUE(log.contains("Test:  (1): In combat: No"));
    EXPECT_FALSE(log.contains("Test:  (3): I have 0 HPs")) << "the dead say nothing";
    // The body is a local of this test, so the character must drop it before it goes out of scope.
    other.clearUnits();
}
} // namespace floating_lines_test
