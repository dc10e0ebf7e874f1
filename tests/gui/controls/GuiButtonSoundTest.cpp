/*
 * Drives a button's key and mouse handlers directly and checks which sounds the sound system was
 * asked to play once. The fixture builds the sound profiles, control profiles and button by
 * script, then fetches the button by name. played() reports everything since the fixture was
 * built, so each expected string also contains the sounds of the earlier steps.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/buttons/guiButtonCtrl.h"
#include "sfx/sfxSoundFixture.h"

namespace
{
// The profile's button sounds on the null sound device.
class GuiButtonSoundTest : public test::SFXSoundFixture
{
protected:
    GuiButtonSoundTest()
    {
        // Both sound profiles name this one file, so played() tells them apart by track name and
        // not by sample.
        writeWav("click.wav", 441);
        EXPECT_TRUE(system().createDevice("Null", "", false, 8));
        Con::evaluateText("new SFXDescription(BsDesc);"
                          "new SFXProfile(BsDown) { description = BsDesc; filename = \"sfxsounds:/click\"; };"
                          "new SFXProfile(BsOver) { description = BsDesc; filename = \"sfxsounds:/click\"; };"
                          "new GuiControlProfile(GuiDefaultProfile);"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiControlProfile(BsButtons) { soundButtonDown = BsDown; soundButtonOver = BsOver; };"
                          "new GuiButtonCtrl(bsBtn) { profile = BsButtons; command = \"$bsClicks++;\"; };");
        mButton = dynamic_cast<GuiButtonCtrl*>(Sim::lookupObject("bsBtn"));
    }

    /// The tracks played once so far, by name.
    std::string played() const
    {
        // Each name is followed by a space, which is why the expected strings end in one; a source
        // without a track shows as "?".
        std::string names;
        for (SFXSource* source : system().getPlayOnceSources())
            names += std::string(source->getTrack() ? source->getTrack()->getName().c_str() : "?") + " ";
        return names;
    }

    GuiButtonCtrl* mButton = nullptr;
};
} // namespace

TEST_F(GuiButtonSoundTest, ReturnAndSpacePlayTheDownSoundWithoutClicking)
{
    ASSERT_NE(mButton, nullptr);
    GuiInputEvent key;
    key.keyCode = 3;
    EXPECT_TRUE(mButton->onKeyDown(key));
    key.keyCode = 10;
    EXPECT_TRUE(mButton->onKeyDown(key));
    EXPECT_EQ(played(), "BsDown BsDown ");
    // The variable is never set unless the command runs, so an empty string, not "0", means no
    // click.
    EXPECT_STREQ(Con::getVariableText("$bsClicks"), "");

    // Hovering plays the over sound only while active; a press the down sound.
    GuiInputEvent mouse;
    mButton->onMouseEnter(mouse);
    mButton->onMouseLeave(mouse);
    // While inactive, the enter and the press add nothing, so the last string grows only by BsOver
    // from the first enter and BsDown from the final press.
    mButton->setActive(false);
    mButton->onMouseEnter(mouse);
    mButton->onMouseDown(mouse);
    mButton->setActive(true);
    mButton->onMouseDown(mouse);
    EXPECT_EQ(played(), "BsDown BsDown BsOver BsDown ");
}
