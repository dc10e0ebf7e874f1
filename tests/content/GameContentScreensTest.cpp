// The game's screens as the game folder ships them: the faces their
// profiles name are installed faces, the pictures they name are in the
// folder, a renamed control or a command calling nothing fails the names
// check naming it, and a screen file with broken controls still opens with
// the rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "shim/fonts/freeTypeFont.h"
#include "support/builtGame.h"
#include "support/pngPixels.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace game_content_screens_test
{
namespace fs = std::filesystem;

void writeScreenFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

/// Every quoted value of the fields named, in every screen file.
std::set<std::string> screenFieldValues(const std::string& fields)
{
    const std::regex field("\\b(?:" + fields + ")\\s*=\\s*\"([^\"]*)\"");
    std::set<std::string> values;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(test::gameFolder()) / "gui"))
    {
        const std::string text = test::fileBytes(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), field), end; it != end; ++it)
            if (!(*it)[1].str().empty())
                values.insert((*it)[1]);
    }
    return values;
}

/// A copy of the built game folder beside the names file, as a checkout
/// lays them out.
struct ScreensCheckout
{
    explicit ScreensCheckout(const std::string& tag) : root(test::freshFolder(tag))
    {
        fs::rename(test::builtGameCopy(tag + "_game"), root / "game");
        fs::create_directories(root / "tests/data/content");
        fs::copy_file(fs::path(test::dataFolder()) / "content" / "names.txt",
                      root / "tests/data/content/names.txt");
    }
    ~ScreensCheckout() { fs::remove_all(root); }
    ScreensCheckout(const ScreensCheckout&) = delete;
    ScreensCheckout& operator=(const ScreensCheckout&) = delete;

    void replace(const std::string& file, const std::string& from, const std::string& to) const
    {
        std::string text = test::fileBytes(root / "game" / file);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        writeScreenFile(root / "game" / file, text);
    }

    fs::path root;
};

TEST(GameContentScreens, EveryFaceTheProfilesNameIsAnInstalledFace)
{
    const std::set<std::string> faces = screenFieldValues("fontType");
    EXPECT_EQ(faces, (std::set<std::string>{"Liberation Mono", "Liberation Sans", "Liberation Serif"}));
    for (const std::string& face : faces)
    {
        FreeTypeFont font;
        ASSERT_TRUE(font.create(face.c_str(), 16, 0)) << face;
        EXPECT_FALSE(font.isStock()) << face << " fell back to the default face";
        EXPECT_EQ(font.getFamilyName(), face);
    }
}

TEST(GameContentScreens, EveryPictureTheScreensNameIsInTheGameFolder)
{
    const std::set<std::string> pictures = screenFieldValues("bitmap|bitmapName");
    EXPECT_FALSE(pictures.empty());
    for (const std::string& picture : pictures)
    {
        const fs::path path = fs::path(test::builtGameFolder()) / picture;
        EXPECT_TRUE(fs::exists(path) || fs::exists(fs::path(path).concat(".png"))) << picture;
    }
}

// The pictures the screens' code shows besides those their files name: the
// HUD's status icons and hover markers, the inventory's selection marker
// and its empty stand-in, the icon of an item without one and the stand-in
// of a bitmap button's missing picture, and an item icon's warning
// background and its badges. A gap would show as a blank.
TEST(GameContentScreens, EveryPictureTheScreensCodeShowsIsInTheGameFolder)
{
    const char* const pictures[] = {
        "art/gui/panels/st_armorpenalty", "art/gui/panels/st_bleeding",
        "art/gui/panels/st_burned",       "art/gui/panels/st_crippled",
        "art/gui/panels/st_netted",       "art/gui/panels/st_poisoned",
        "art/gui/panels/st_statpenalty",  "art/gui/panels/st_antidote",
        "art/gui/panels/st_neurostim",    "art/gui/panels/st_berserk",
        "art/gui/portraits/hover_ally",   "art/gui/portraits/hover_enemy",
        "art/gui/panels/selection",       "art/gui/panels/invisible",
        "art/gui/panels/exclamation_red", "core/art/unavailable",
        "art/gui/panels/warning",         "art/gui/panels/icon_poison",
        "art/gui/panels/icon_masterwork", "art/gui/panels/icon_hardened",
        "art/gui/panels/icon_lightened",  "art/gui/panels/icon_reinforced",
        "art/gui/panels/icon_corroding",  "art/gui/panels/icon_serrated_edge",
        "art/gui/panels/icon_sharpened",  "art/gui/panels/icon_loaded",
        "art/gui/panels/icon_schematics",
    };
    for (const char* picture : pictures)
    {
        const fs::path path = fs::path(test::builtGameFolder()) / (std::string(picture) + ".png");
        EXPECT_TRUE(fs::is_regular_file(path)) << picture;
        // Read back by another tool as a picture.
        if (test::imageMagickPresent())
        {
            EXPECT_EQ(test::runCommand("identify '" + path.string() + "'").status, 0) << picture;
        }
    }
}

// A control renamed in its screen file and a button whose command calls a
// function no script defines are each named, and the check fails.
TEST(GameContentScreens, ARenamedControlOrAnUndefinedCommandFailsTheCheckNamingIt)
{
    const ScreensCheckout copy("content_screens_renamed");
    copy.replace("gui/charCreation.gui", "GuiTextCtrl(CCS_hint)", "GuiTextCtrl(CCS_hintRenamed)");
    copy.replace("gui/charCreation.gui", "command = \"apmsCcsFinish();\"", "command = \"apmsCcsFinnish();\"");
    copy.replace("gui/playGui.gui", "new GuiBitmapCtrl(PG_portrait)", "new GuiTextCtrl(PG_portrait)");
    const test::ProgramRun run =
        test::runProgram(copy.root / "game", "main.cs -contentcheck ../tests/data/content/names.txt",
                         "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 1) << run.output;
    for (const char* line :
         {"missing: control CCS_hint", "missing: the command of CCS_button_finish calls apmsCcsFinnish",
          "missing: screen CharCreationScreen", "missing: control PG_portrait", "Content check: 3 missing"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
}

// One control of each screen the workshops, the party screens, the options
// and the designers' tools read, renamed in its file: each is named, and
// the check fails.
TEST(GameContentScreens, AControlMissingFromAnyScreenFailsTheCheck)
{
    struct Case
    {
        const char* file;
        const char* from;
        const char* to;
        const char* missing;
    };
    const Case cases[] = {
        {"gui/charScreen.gui", "GuiMLTextCtrl(CS_hint)", "GuiMLTextCtrl(CS_hintGone)", "control CS_hint"},
        {"gui/replaceParty.gui", "\"RPMS_\", %k", "\"RPMX_\", %k", "control RPMS_CharInfo0"},
        {"gui/healing.gui", "internalName = \"total_healed\"", "internalName = \"totalHealed\"",
         "part HS_char0/total_healed"},
        {"gui/decompose.gui", "GuiButtonCtrl(DD_decomposeBtn)", "GuiButtonCtrl(DD_decomposeGone)",
         "control DD_decomposeBtn"},
        {"gui/alchemy.gui", "fbItemBitmapCtrl(AS_result)", "fbItemBitmapCtrl(AS_resultGone)",
         "control AS_result"},
        {"gui/craft.gui", "GuiPopUpMenuCtrlEx(CRS_combo_tech1)", "GuiPopUpMenuCtrlEx(CRS_combo_techGone)",
         "control CRS_combo_tech1"},
        {"gui/repair.gui", "GuiButtonCtrl(RD_repairBtn)", "GuiButtonCtrl(RD_repairGone)",
         "control RD_repairBtn"},
        {"gui/options.gui", "GuiSliderCtrl(OPT_volume)", "GuiSliderCtrl(OPT_volumeGone)",
         "control OPT_volume"},
        {"gui/itemListDesigner.gui", "GuiTextEditCtrl(VILD_listname)", "GuiTextEditCtrl(VILD_listnameGone)",
         "control VILD_listname"},
        {"gui/designerTools.gui", "GuiListBoxCtrl(CP_List)", "GuiListBoxCtrl(CP_ListGone)",
         "control CP_List"},
        {"gui/designerTools.gui", "GuiTextCtrl(ME_coord)", "GuiTextCtrl(ME_coordGone)", "control ME_coord"},
        {"gui/designerTools.gui", "GuiTextEditCtrl(MI_edit)", "GuiTextEditCtrl(MI_editGone)",
         "control MI_edit"},
        {"gui/designerTools.gui", "GuiTextCtrl(AI_charname)", "GuiTextCtrl(AI_charnameGone)",
         "control AI_charname"},
        {"scripts/gui/chargenCharEdit.gui", "GuiObjectView(CG_CharView)", "GuiObjectView(CG_CharViewGone)",
         "control CG_CharView"},
    };
    const ScreensCheckout copy("content_screens_each");
    for (const Case& c : cases)
        copy.replace(c.file, c.from, c.to);
    const test::ProgramRun run =
        test::runProgram(copy.root / "game", "main.cs -contentcheck ../tests/data/content/names.txt",
                         "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 1) << run.output;
    for (const Case& c : cases)
        EXPECT_TRUE(test::hasLine(run.output, std::string("missing: ") + c.missing)) << c.file << "\n"
                                                                                     << run.output;
}

// A control of a class no one made and one naming a missing picture each
// give one error line naming the file and the control; one with a profile
// that is not there keeps the profile it has, silently; the screen opens
// with its good controls.
TEST(GameContentScreens, ABrokenControlLosesOnlyItselfAndIsNamedWithItsFile)
{
    const fs::path folder = test::builtGameCopy("content_screens_broken");
    test::writeFile(
        folder / "gui" / "broken.gui",
        "new GuiControl(BrokenScreen) {\n"
        "   profile = QvPanelProfile; extent = \"400 300\";\n"
        "   new GuiTextCtrl(BrokenFirst) { profile = QvTextProfile; text = \"first\"; };\n"
        "   new GuiFancyDial(BrokenDial) { profile = QvTextProfile; };\n"
        "   new GuiTextCtrl(BrokenProfile) { profile = NoSuchProfile; text = \"second\"; };\n"
        "   new GuiBitmapCtrl(BrokenPicture) { profile = QvClearProfile; bitmap = \"art/gui/none.png\"; };\n"
        "   new GuiTextCtrl(BrokenLast) { profile = QvTextProfile; text = \"last\"; };\n"
        "};\n");
    test::writeFile(folder / "broken.cs",
                    "exec(\"gui/broken.gui\");\n"
                    "Canvas.pushDialog(BrokenScreen);\n"
                    "echo(\"broken awake \" @ BrokenScreen.isAwake() SPC BrokenScreen.getCount() SPC "
                    "isObject(BrokenDial)\n"
                    "     SPC BrokenFirst.isAwake() SPC BrokenLast.isAwake() SPC BrokenProfile.isAwake());\n"
                    "quit();\n");
    const test::ProgramRun run =
        test::runProgram(folder, "main.cs -play broken.cs", "SDL_VIDEODRIVER=dummy timeout -k 10 120 ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "broken awake 1 4 0 1 1 1")) << run.output;
    // The control of no class is named by its line, the others by name too.
    for (const char* control :
         {"gui/broken.gui (4): Unable to instantiate non-conobject class GuiFancyDial.",
          "gui/broken.gui (6): BrokenPicture shows the missing picture 'art/gui/none.png'"})
    {
        std::size_t lines = 0;
        std::istringstream in(run.output);
        for (std::string line; std::getline(in, line);)
            if (line.find(control) != std::string::npos)
                ++lines;
        EXPECT_EQ(lines, 1u) << control << "\n" << run.output;
    }
    EXPECT_EQ(run.output.find("NoSuchProfile"), std::string::npos) << run.output;
    std::error_code error;
    fs::remove_all(folder, error);
}
} // namespace game_content_screens_test
