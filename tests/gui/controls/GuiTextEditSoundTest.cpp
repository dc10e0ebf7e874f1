/*
 * Checks what a text edit does with a character it refuses: whether the denied sound plays and
 * whether the edit's command runs. The fixture sets up a null sound device, the sound profile and
 * two edits, one limited by length and one to digits. Both commands raise the same script counter,
 * so the test reads running totals.
 */
#include <gtest/gtest.h>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "sfx/sfxSoundFixture.h"

namespace
{
// The denied sound of a text edit on the null sound device.
class GuiTextEditSoundTest : public test::SFXSoundFixture
{
protected:
    GuiTextEditSoundTest()
    {
        writeWav("denied.wav", 441);
        EXPECT_TRUE(system().createDevice("Null", "", false, 8));
        // No field ties the edits to InputDeniedSound; only the object's name can connect them, so
        // renaming it here would silence the test.
        Con::evaluateText("new SFXDescription(TsDeniedDesc);"
                          "new SFXProfile(InputDeniedSound) { description = TsDeniedDesc; "
                          "filename = \"sfxsounds:/denied\"; };"
                          "new GuiControlProfile(GuiDefaultProfile);"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiControlProfile(TsNumbers) { numbersOnly = true; };"
                          "$tsCommands = 0;"
                          "new GuiTextEditCtrl(tsShort) { maxLength = 3; command = \"$tsCommands++;\"; };"
                          "new GuiTextEditCtrl(tsDigits) { profile = TsNumbers; "
                          "command = \"$tsCommands++;\"; };");
        mShort = dynamic_cast<GuiTextEditCtrl*>(Sim::lookupObject("tsShort"));
        mNumbers = dynamic_cast<GuiTextEditCtrl*>(Sim::lookupObject("tsDigits"));
    }
    // The counter is a global script variable and would otherwise outlive the fixture.
    ~GuiTextEditSoundTest() override { Con::removeVariable("$tsCommands"); }

    // Counts the play-once sources the system holds; the test relies on the first still being
    // listed when the second is added.
    std::size_t played() const { return system().getPlayOnceSources().size(); }

    GuiTextEditCtrl* mShort = nullptr;
    GuiTextEditCtrl* mNumbers = nullptr;
};
} // namespace

TEST_F(GuiTextEditSoundTest, RefusedTypingPlaysTheDeniedSound)
{
    ASSERT_NE(mShort, nullptr);
    ASSERT_NE(mNumbers, nullptr);
    mShort->setText("abc");
    mShort->insertChar(u'd');
    EXPECT_STREQ(mShort->getEditText(), "abc");
    EXPECT_EQ(played(), 1u);
    // A character refused for the length still runs the command.
    EXPECT_EQ(Con::getVariableInt("$tsCommands"), 1);
    mNumbers->setText("12");
    // A refusal by numbersOnly differs from one by length: the sound plays, but the command does
    // not run and the counter stays at 1.
    mNumbers->insertChar(u'x');
    EXPECT_STREQ(mNumbers->getEditText(), "12");
    EXPECT_EQ(played(), 2u);
    EXPECT_EQ(Con::getVariableInt("$tsCommands"), 1);
    // An accepted digit is the opposite case: the command runs and no sound is added.
    mNumbers->insertChar(u'3');
    EXPECT_EQ(played(), 2u);
    EXPECT_EQ(Con::getVariableInt("$tsCommands"), 2);
}
