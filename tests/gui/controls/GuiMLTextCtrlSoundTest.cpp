/*
 * Checks when an insert that is cut short or refused plays the denied sound, by counting the
 * play-once sources of a sound system on a null device.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "sfx/sfxSoundFixture.h"

namespace
{
// The denied sound of a markup text on the null sound device.
class GuiMLTextCtrlSoundTest : public test::SFXSoundFixture
{
protected:
    GuiMLTextCtrlSoundTest()
    {
        // The sound file and the device exist before the script creates the profile that names the
        // file, and the profile exists before the control.
        writeWav("denied.wav", 441);
        EXPECT_TRUE(system().createDevice("Null", "", false, 8));
        Con::evaluateText("new SFXDescription(MlDeniedDesc);"
                          "new SFXProfile(InputDeniedSound) { description = MlDeniedDesc; "
                          "filename = \"sfxsounds:/denied\"; };"
                          "new GuiControlProfile(GuiDefaultProfile);"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiMLTextCtrl(mlSounding) { maxChars = 10; };");
        mCtrl = dynamic_cast<GuiMLTextCtrl*>(Sim::lookupObject("mlSounding"));
    }

    std::size_t played() const { return system().getPlayOnceSources().size(); }

    GuiMLTextCtrl* mCtrl = nullptr;
};
} // namespace

TEST_F(GuiMLTextCtrlSoundTest, AnInsertWithoutRoomPlaysTheDeniedSoundOnce)
{
    ASSERT_NE(mCtrl, nullptr);
    mCtrl->setText("12345");
    // Four of the six characters fit below the limit of 10. A partial insert stays silent.
    mCtrl->insertChars("abcdef", 6, 5);
    EXPECT_EQ(played(), 0u);
    // Nine characters leave no room at all, so this one is refused and sounds.
    mCtrl->insertChars("x", 1, 0);
    EXPECT_EQ(mCtrl->getTextUtf8(), "12345abcd");
    EXPECT_EQ(played(), 1u);
    // An empty text never sounds, even when nothing fits.
    mCtrl->setMaxChars(1);
    mCtrl->setText("");
    mCtrl->insertChars("x", 1, 0);
    EXPECT_EQ(played(), 1u);
}
