// A game for the character screens: the creation screen, the sheet and the
// replacement screen as written .gui files on a canvas of the recording
// device, the script formulas and message boxes as stubs that note their
// calls, and portrait images in a mounted folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../character/combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxInit.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiTestFont.h"
#include "gfx/gFont.h"
#include "qv/gameSystems.h"
#include "qv/progressionTables.h"
#include "support/gfxRecordingDevice.h"
#include "support/headlessAdapters.h"
#include "support/mountedFolder.h"

namespace test
{
// Reports a fixed client size, so layout does not depend on a real window.
class CharScreenCanvas : public GuiCanvas
{
public:
    Point2I getWindowClientExtent() const override { return Point2I(800, 600); }
};

// The members are built before the constructor body runs, so the player and the mounted folder can
// be used throughout it, and they outlive the destructor body. The device and the canvas are raw
// pointers that the two bodies create and destroy by hand.
class CharScreenGame : public CombatGame
{
protected:
    // These short names become parts of control names, such as CCS_str and CCS_str_effect, so they
    // must match the names the screens look up.
    static constexpr const char* kStats[] = {"str", "dex", "con", "per", "int", "cha"};

    // The order matters: profiles and stub functions come first, then the files, then the canvas,
    // and the screens are executed last, once their file has been written and the profiles exist.
    CharScreenGame()
    {
        // The preference takes effect through refreshPreferences, so the two calls belong together
        // here and in the destructor.
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        // There is no matching delete; destroyDevice in the destructor ends its life.
        mDevice = new GFXRecordingDevice;
        (void)Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { fontType = \"GuiTest\"; fontSize = 16; };"
            "new GuiControlProfile(GuiTooltipProfile) { fontType = \"GuiTest\"; fontSize = 16; };"
            "function CcsGetSpCap(%int) { return 2 * %int; }"
            "function getAttack() { return $tAttack; }"
            "function getCriticalRating() { return 3; }"
            "function getDefense(%dodge) { return %dodge ? 11 : 6; }"
            "function MessageBoxOK(%title, %text) { $tCalls = $tCalls @ \"ok[\" @ %title @ \"|\" @ %text @ \"]\"; }"
            "function MessageBoxYesNo(%title, %text, %yes, %no) { $tCalls = $tCalls @ \"yesno[\" @ %yes @ \"]\"; }"
            "function switchMission(%m) { $tCalls = $tCalls @ \"switch[\" @ %m @ \"]\"; }"
            "function dlgLeavePcParty(%id) { $tCalls = $tCalls @ \"leave[\" @ %id @ \"]\"; }"
            "function confirmJoinPcParty(%id) { $tCalls = $tCalls @ \"join[\" @ %id @ \"]\"; }"
            "function disconnect() { $tCalls = $tCalls @ \"disconnect\"; }"
            "function ccsLoadPortraitsCache() { for (%i = 0; %i < getWordCount($tPortraits); %i++)"
            "  ccsLoadPortraitToCache(\"charport:/\" @ getWord($tPortraits, %i), false); }"
            "$tAttack = 7.5; $tPortraits = \"m1.png m2.png f1.png\";");
        // Costs rise with the level, 1 for level 1 up to 10 for level 10, so a mix-up of
        // neighbouring levels shows in the points spent.
        for (std::int32_t level = 1; level <= 10; ++level)
            ProgressionTables::get()->mSkills.setLevelUpCost(level, level);
        // The stubbed cache loader reads only the files named in $tPortraits, which are m1, m2 and
        // f1. The other three exist on disk but are not loaded by it, and M1.png differs from
        // m1.png only in case.
        for (const char* file : {"m1.png", "m2.png", "m3.png", "f1.png", "M1.png", "user.png"})
            writeImage(file);
        // Has an image's name but text for content, for the case of a portrait file that exists
        // and cannot be decoded.
        mFolder.write("notimage.png", "plain text, no picture");

        mCanvas = new CharScreenCanvas;
        // The ASSERT macros cannot be used in a constructor, so a failure here is reported and the
        // set-up goes on.
        EXPECT_TRUE(mCanvas->addToSim("Canvas"));
        mFolder.write("screens.gui", screensFile());
        (void)Con::evaluateText("exec(\"charport:/screens.gui\");");
        mPc.setName("Hero");
        mPc.setBodySetting(0, 1);
        ready(mPc);
    }
    /// Every skill at level 1 and the stats worked out.
    static void ready(CCharacter& character)
    {
        for (std::int32_t j = 0; j < 13; ++j)
            character.getSkillEntry(j)->setRaw(0);
        // Comes after the loop so that the derived values are worked out from the reset skills.
        character.refreshStats();
    }
    // Takes things down in the reverse of their use: the screens go with their group, then the
    // canvas, then the device and the graphics set-up. Script variables are removed by prefix, so
    // a test's own variables starting with $t disappear too.
    ~CharScreenGame() override
    {
        (void)Con::evaluateText("CsScreens.delete(); deleteVariables(\"$t*\"); deleteVariables(\"$ccs*\");"
                                "deleteVariables(\"$char_scr*\"); deleteVariables(\"$defaultCharName*\");");
        mCanvas->deleteObject();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::setVariable("$pref::GUI::disableFontCache", "");
        GFont::refreshPreferences();
    }

    // Encodes a 4 by 4 single-coloured picture in memory and writes it to the mounted folder. A
    // failed ASSERT leaves only this function, so the caller carries on without the file.
    void writeImage(const char* file)
    {
        GBitmap bitmap(4, 4, false, GFXFormatR8G8B8A8);
        bitmap.fill(ColorI(30, 160, 90, 255));
        MemStream stream(1 << 14);
        ASSERT_TRUE(bitmap.writeBitmap("png", stream));
        // The length is passed explicitly because PNG data contains zero bytes, which would end a
        // plain C string early.
        mFolder.write(file, std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
    }

    // A missing control, or one that is not a text control, yields a marker with its name, so a
    // comparison fails with a readable message instead of a crash.
    static std::string text(const std::string& name)
    {
        if (auto* control = dynamic_cast<GuiTextCtrl*>(Sim::lookupObject(name.c_str())))
            return control->getText();
        return "<missing " + name + ">";
    }
    static GuiControl* control(const std::string& name)
    {
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name.c_str()));
    }
    // A missing control fails the test and also counts as not visible, so an EXPECT_FALSE on a
    // misspelt name cannot pass unnoticed.
    static bool visible(const std::string& name)
    {
        GuiControl* found = control(name);
        EXPECT_NE(found, nullptr) << name;
        return found && found->isVisible();
    }
    // A missing object and an unset field both give the empty string, so an expected empty value
    // does not prove that the object exists.
    static std::string field(const std::string& name, const char* fieldName)
    {
        SimObject* found = Sim::lookupObject(name.c_str());
        const char* value = found ? found->getDataField(StringTable::get().insert(fieldName), nullptr) : nullptr;
        return value ? value : "";
    }
    // The stubs append to one string in call order: switchMission("a") followed by disconnect()
    // reads "switch[a]disconnect". It grows until clearCalls empties it.
    static std::string calls() { return Con::getVariableText("$tCalls"); }
    static void clearCalls() { Con::setVariableText("$tCalls", ""); }

    // Writes the script text of all screens inside the one group CsScreens, which is what lets the
    // destructor remove them with a single delete. Controls are found by name alone, so each name
    // has to be unique across the screens.
    static std::string screensFile()
    {
        std::string gui = "new SimGroup(CsScreens) {\n new GuiControl(PlayGui);\n";
        gui += " new GuiControl(CharCreationScreen) {\n";
        for (const char* name : {"skill_points", "stat_points", "attack", "defense", "hint"})
            gui += textControl(std::string("CCS_") + name);
        gui += "  new GuiTextEditCtrl(CCS_name);\n  new GuiBitmapCtrl(CCS_Portrait);\n"
               "  new GuiObjectView(CCS_CharView);\n";
        for (const char* stat : kStats)
            gui += textControl(std::string("CCS_") + stat) + textControl(std::string("CCS_") + stat + "_effect");
        // The buttons are numbered 0 to 5, one pair for each of the six entries of kStats, whereas
        // the text controls carry the stat's name.
        for (std::int32_t i = 0; i < 6; ++i)
            for (const char* kind : {"plus", "minus"})
                gui += button("CCS_button_stat_" + std::string(kind) + "_" + std::to_string(i));
        // The 13 skills here, in columnScreen and in ready must stay the same number.
        for (std::int32_t j = 0; j < 13; ++j)
        {
            const std::string n = std::to_string(j);
            gui += textControl("CCS_skill_" + n) + textControl("CCS_skill_cost_" + n) +
                   textControl("CCS_skill_rating_" + n);
            gui += button("CCS_button_skill_plus_" + n) + button("CCS_button_skill_minus_" + n);
        }
        for (const char* name : {"gender0", "gender1", "beard_sel_left", "beard_sel_right", "beardcolor_sel_left",
                                 "beardcolor_sel_right", "circlet_sel_left", "circlet_sel_right"})
            gui += button(std::string("CCS_button_") + name);
        for (const char* name : {"beard", "beard_color", "circlet"})
            gui += textControl(std::string("CCS_label_") + name);
        gui += " };\n";
        // Only the sheet gets the plus and minus buttons for skills; the replacement screen has
        // the same columns without them.
        gui += columnScreen("CharScreen", "CS_", true) + columnScreen("ReplacePartyMemberScreen", "RPMS_", false);
        return gui + "};\n";
    }

    HeadlessAdapters mAdapters;
    // A reference to the character that add returns, so the fixture does not delete it.
    CCharacter& mPc = add(1, true);
    // The mount name is the prefix of the "charport:/" paths used in the scripts above.
    MountedFolder mFolder{"charport"};
    GFXRecordingDevice* mDevice = nullptr;
    GuiCanvas* mCanvas = nullptr;

private:
    static std::string textControl(const std::string& name) { return "  new GuiTextCtrl(" + name + ");\n"; }
    static std::string button(const std::string& name) { return "  new GuiButtonCtrl(" + name + ");\n"; }
    // Builds four columns numbered 0 to 3. With prefix CS_, column 2 and skill 5 the cost control
    // is CS_skill_cost_5_Char2, while the column's panel is CS_CharInfo2 without the underscore.
    static std::string columnScreen(const char* screen, const std::string& prefix, bool buttons)
    {
        std::string gui = std::string(" new GuiControl(") + screen + ") {\n";
        for (std::int32_t k = 0; k < 4; ++k)
        {
            const std::string suffix = "_Char" + std::to_string(k);
            // The panel is closed at once, so the column's other controls are its siblings and not
            // its children.
            gui += "  new GuiControl(" + prefix + "CharInfo" + std::to_string(k) + ");\n";
            gui += textControl(prefix + "name" + suffix) + "  new GuiBitmapCtrl(" + prefix + "Portrait" + suffix +
                   ");\n" + button(prefix + "DismissBtn" + suffix);
            for (const char* name : {"SP", "attack", "defense"})
                gui += textControl(prefix + name + suffix);
            for (const char* stat : kStats)
                gui += textControl(prefix + stat + suffix) + textControl(prefix + stat + "_effect" + suffix);
            for (std::int32_t j = 0; j < 13; ++j)
            {
                const std::string n = std::to_string(j);
                gui += textControl(prefix + "skill_" + n + suffix) + textControl(prefix + "skill_cost_" + n + suffix) +
                       textControl(prefix + "skill_rating_" + n + suffix);
                if (buttons)
                    gui += button(prefix + "button_plus_" + n + suffix) + button(prefix + "button_minus_" + n + suffix);
            }
        }
        return gui + " };\n";
    }
};
} // namespace test
