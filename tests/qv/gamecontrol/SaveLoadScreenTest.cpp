// The save/load screen on controls made by script in a temporary user data
// folder: the rollouts per play-through and their sizes, the Save, Load and
// Delete buttons, with the message boxes recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "console/sim/simFindObject.h"
#include "gui/containers/guiRolloutCtrl.h"
#include "krn_common/fbSaveItemCtrl.h"
#include "saveGameFixture.h"
#include "support/logCapture.h"

namespace save_load_screen_test
{
using namespace saveTest;

// Drives the save and load screen through its script functions and checks the controls, files and
// log it leaves behind. The fixture builds the named controls the screen works on and replaces the
// two message box functions with recorders, so a test reads the questions from $slAsked and the
// notices from $slTold. A test places save files with chosen times and versions, opens the screen,
// selects an item by its number and calls a button function. The files must be in place before the
// screen opens, because the list is built at that moment.
class SaveLoadScreen : public SaveGame
{
protected:
    // The default profiles are made before the controls, which need them to exist. Both recorders
    // append to their variable, so an unexpected second box shows up in the compared text as well.
    // A question is kept as title|message|command; and a notice as its title and a semicolon,
    // without the message.
    SaveLoadScreen()
    {
        // Load is created inactive, so a test can tell that opening the screen turned it on. The
        // scroll's height of 700 and the stack's width of 280 are the base of the sizes expected
        // below: items 100 high in rollouts 280 wide.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControlProfile(SLTestItems); new GuiControlProfile(SLTestRollouts);"
            "$SL_items_profile = \"SLTestItems\"; $SL_rollouts_profile = \"SLTestRollouts\";"
            "$SL_unnamed_char = \"Nameless\"; $SL_prerelease_char = \"Before release\";"
            "$SL_overwrite_title = \"Over\"; $SL_overwrite_msg = \"Overwrite \\\"it\\\"?\";"
            "$SL_delete_title = \"Del\"; $SL_delete_msg = \"Delete?\"; $SL_msg_save = \"Game saved.\";"
            "function MessageBoxYesNo(%t, %m, %yes, %no) { $slAsked = $slAsked @ %t @ \"|\" @ %m @ \"|\" @ "
            "%yes @ "
            "\";\"; }"
            "function MessageBoxOK(%t, %m) { $slTold = $slTold @ %t @ \";\"; }"
            "$SL_old_save_title = \"Old\"; $SL_mismatched_mods_save_title = \"Mods\";"
            "$SL_unreadable_save_title = \"Unreadable\";"
            "new GuiControl(SL_testRoot) {"
            "  new GuiTextEditCtrl(SL_save_name);"
            "  new GuiButtonCtrl(SL_button_save);"
            "  new GuiButtonCtrl(SL_button_load) { active = 0; };"
            "  new GuiScrollCtrl(SL_scroll) { extent = \"300 700\";"
            "    new GuiStackControl(SL_stack) { extent = \"280 10\"; }; }; };");
    }
    // The screen is only toggled when it is open, since a toggle on a closed screen would open it.
    // Closing comes before the delete because it still works on the controls under SL_testRoot.
    ~SaveLoadScreen() override
    {
        if (CWindowManager::get()->getWindowState(WindowTable::SaveLoadScreen))
            CWindowManager::get()->ToggleSaveLoadScreen();
        Con::evaluateText("SL_testRoot.delete();");
    }

    // Fills just the fields the tests compare. The game id decides the rollout a save is listed
    // in, with 0 for the prerelease group.
    static SavefileInfo save(std::int32_t gameId, const char* pcName, const char* title)
    {
        SavefileInfo info;
        info.gameId = gameId;
        info.pcName = pcName;
        info.title = title;
        info.missionFile = "crypt";
        return info;
    }
    // Writes a save with the given header and file time. The larger the seconds, the newer the
    // save and the earlier its place in the list; a version such as 210 makes it an old one.
    void place(const std::string& file, const SavefileInfo& info, std::int64_t seconds,
               std::uint32_t version = SavefileInfo::CurrentVersion)
    {
        placeSave(mFolder, file, saveFileBytes(version, info), seconds);
    }
    // Gives null both for an unknown name and for an object of another type. The helpers below use
    // the result unchecked, so they need a control that exists.
    template <class T>
    static T* find(const std::string& name)
    {
        T* object = nullptr;
        return Sim::findObject(name.c_str(), object) ? object : nullptr;
    }
    // The script text needs its own "return" to give a value. The copy into a string outlives the
    // temporary result of the evaluation.
    static std::string eval(const char* text) { return Con::evaluateText(text).getText(); }
    static bool active(const char* name) { return find<GuiControl>(name)->isActive(); }
    // A toggle, so a second call closes the screen again; the tests use it both ways.
    void open() { CWindowManager::get()->ToggleSaveLoadScreen(); }
    // Items are numbered through the whole list, not per rollout: with three saves in the first
    // group, the second group starts at SL_item_3.
    void select(int item) { find<fbSaveItemCtrl>("SL_item_" + std::to_string(item))->setSelected(true); }
    /// A running game with a living player character, saving in the folder.
    void runGame()
    {
        // The hit points keep the character alive, which the Save button depends on, and the value
        // 10 later shows that a refused load left the character alone.
        fillGame(*CGC::get());
        listPc("Ann");
        mPc.setHP(10);
    }

    test::LogCapture mLog;
};

TEST_F(SaveLoadScreen, WithoutSavesNoRolloutIsMadeAndTheButtonsFollowTheGame)
{
    open();
    EXPECT_TRUE(CWindowManager::get()->getWindowState(WindowTable::SaveLoadScreen));
    EXPECT_EQ(find<GuiControl>("SL_rollout_0"), nullptr);
    EXPECT_FALSE(active("SL_button_save")) << "no game runs";
    // Load was created inactive, so opening turned it on, even with an empty list.
    EXPECT_TRUE(active("SL_button_load"));
    EXPECT_TRUE(active("SL_save_name"));
    open();
    EXPECT_FALSE(CWindowManager::get()->getWindowState(WindowTable::SaveLoadScreen));
}

// Six files make three groups, ordered by the newest save in each: Ann at 3000, the prerelease
// group at 2500 and the unnamed character at 500.
TEST_F(SaveLoadScreen, SavesAreGroupedByGameNewestFirstAndSizedFromTheScroll)
{
    // The times run against the order of the file names, so a list sorted by name would fail: a2
    // at 3000 comes first, then a3 at 2000 and a1 at 1000.
    place("a1.sav", save(7, "Ann", "ann one"), 1000);
    place("a2.sav", save(7, "Ann", "ann two"), 3000);
    place("a3.sav", save(7, "Ann", "ann three"), 2000);
    place("old.sav", save(0, "Bo", "prerelease"), 2500);
    place("nameless.sav", save(9, "", "nobody"), 500);
    // Eleven bytes are too few to be read as a save. The file is listed all the same, with
    // replacement texts, and as the older of its group it becomes item 4, after three items of Ann
    // and the prerelease save.
    placeSave(mFolder, "cut.sav", std::string(11, 'x'), 100);
    open();

    GuiRolloutCtrl* first = find<GuiRolloutCtrl>("SL_rollout_0");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getCaption().c_str(), "Ann");
    // Made 340 high (10 x 4 + 3 x 100); expanded, the rollout follows its
    // stack: three items with two gaps of 5, under the plain header's 20.
    EXPECT_EQ(eval("return SL_stack_0.extent.y;"), "310");
    EXPECT_EQ(first->getExtent().y, 330);
    EXPECT_EQ(first->getExtent().x, 280);
    EXPECT_TRUE(first->isExpanded()) << "no game runs: the first group";
    EXPECT_EQ(eval("return SL_stack_0.padding SPC SL_stack_0.margin;"), "5 5");
    const char* newestFirst[] = {"ann two", "ann three", "ann one"};
    for (int item = 0; item < 3; ++item)
    {
        fbSaveItemCtrl* control = find<fbSaveItemCtrl>("SL_item_" + std::to_string(item));
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->getInfo().title.c_str(), newestFirst[item]);
        EXPECT_EQ(control->getExtent(), Point2I(260, 100));
    }
    // The prerelease group holds the 11-byte file too: it has no game id.
    GuiRolloutCtrl* prerelease = find<GuiRolloutCtrl>("SL_rollout_1");
    ASSERT_NE(prerelease, nullptr);
    EXPECT_STREQ(prerelease->getCaption().c_str(), "Before release");
    // Only one group is unfolded on opening, and here that is the first.
    EXPECT_FALSE(prerelease->isExpanded());
    EXPECT_STREQ(find<fbSaveItemCtrl>("SL_item_4")->getInfo().title.c_str(), "Incompatible savegame.");
    EXPECT_STREQ(find<fbSaveItemCtrl>("SL_item_4")->getInfo().missionFile.c_str(), "Unknown lands.");
    // An empty character name is replaced by the text of $SL_unnamed_char.
    EXPECT_STREQ(find<GuiRolloutCtrl>("SL_rollout_2")->getCaption().c_str(), "Nameless");
    EXPECT_EQ(find<GuiControl>("SL_rollout_3"), nullptr);

    // An unreadable save can be selected like any other; Load then answers with a notice and asks
    // nothing.
    select(4);
    Con::evaluateText("apmsButtonLoad();");
    EXPECT_STREQ(Con::getVariableText("$slTold"), "Unreadable;");
    open();
    EXPECT_EQ(find<GuiControl>("SL_item_0"), nullptr) << "closing deletes the list";
    // The selection has to go together with the controls, or it would still point at a deleted
    // item.
    EXPECT_EQ(fbSaveItemCtrl::selectedItem(), nullptr);
}

// Saves under a new title, again under the same title, and at last without a file name. The write
// behind the question is a separate function, called here in place of the player's Yes.
TEST_F(SaveLoadScreen, SavingAsksBeforeOverwritingAndAnnouncesOnlyAWrittenSave)
{
    runGame();
    open();
    EXPECT_TRUE(active("SL_button_save"));
    Con::evaluateText("SL_save_name.setText(\"demo\"); apmsButtonSave();");
    EXPECT_STREQ(Con::getVariableText("$slAsked"), "") << "a new title writes at once";
    EXPECT_FALSE(CWindowManager::get()->getWindowState(WindowTable::SaveLoadScreen))
        << "saving closes the screen";
    // The save leaves its file name in this variable, and the confirmed save further down takes
    // its target from there.
    const std::string file = Con::getVariableText("$Qel::Savefile");
    ASSERT_TRUE(std::filesystem::exists(mFolder.native("user/" + file))) << file;
    SavefileInfo written;
    // Reading the header back from the disk proves that the file holds the typed title and did not
    // just get created.
    ASSERT_TRUE(CGC::getSavefileInfo(String(file.c_str()), written));
    EXPECT_EQ(written.saveKind, 1);
    EXPECT_STREQ(written.title.c_str(), "demo");

    open();
    Con::evaluateText("SL_save_name.setText(\"demo\"); apmsButtonSave();");
    // The command passed for Yes ends in a semicolon and the recorder adds another, hence the two
    // at the end.
    EXPECT_STREQ(Con::getVariableText("$slAsked"), "Over|Overwrite \"it\"?|apmsButtonSaveConfirmed();;");
    // With the file removed, its return can only come from the confirmed save.
    std::filesystem::remove(mFolder.native("user/" + file));
    Con::evaluateText("apmsButtonSaveConfirmed();");
    EXPECT_TRUE(std::filesystem::exists(mFolder.native("user/" + file)));

    Con::setVariableText("$Qel::Savefile", "");
    // The log is emptied first, so the warning must stem from the call that follows.
    mLog.clear();
    Con::evaluateText("apmsButtonSaveConfirmed();");
    EXPECT_TRUE(mLog.contains("Warning: CWindowManager::SaveScreenSaveGame - the game was not saved."));
}

// The flag is set before the screen opens, because opening is what fills in the fixed name and
// locks the field. The file name expected on disk is built from "ironman", not from the "Iron Man"
// shown to the player.
TEST_F(SaveLoadScreen, AnIronmanGameSavesUnderItsOwnNameWithoutAsking)
{
    runGame();
    CGC::get()->mIronMan = true;
    open();
    EXPECT_EQ(eval("return SL_save_name.getText();"), "Iron Man");
    EXPECT_FALSE(active("SL_save_name"));
    Con::evaluateText("apmsButtonSave();");
    EXPECT_STREQ(Con::getVariableText("$slAsked"), "");
    const std::string file = CGC::get()->makeSaveFileName(String("ironman"), true).c_str();
    EXPECT_TRUE(std::filesystem::exists(mFolder.native("user/" + file))) << file;
    EXPECT_FALSE(CWindowManager::get()->getWindowState(WindowTable::SaveLoadScreen));
}

// Each cause is tested alone: the screen is closed, the combat flag taken back and the hit points
// set to 0 before it opens again, so the second check can't pass because of the fight.
TEST_F(SaveLoadScreen, CombatOrADeadPlayerDisablesSave)
{
    runGame();
    CGC::get()->mInCombat = true;
    open();
    EXPECT_FALSE(active("SL_button_save"));
    open();
    CGC::get()->mInCombat = false;
    mPc.setHP(0);
    open();
    EXPECT_FALSE(active("SL_button_save"));
}

// The times make the save with the extra module item 0 and the old one item 1. The first is
// refused with a notice, the second leads to a question whose Yes command would do the load.
TEST_F(SaveLoadScreen, OldSavesAskAndMismatchedOnesAreRefused)
{
    SavefileInfo mismatched = save(5, "Cy", "mods");
    mismatched.modList = {String("extra")};
    place("mods.sav", mismatched, 3000);
    place("old.sav", save(6, "Di", "old"), 2000, 210);
    open();
    select(0);
    Con::evaluateText("apmsButtonLoad();");
    EXPECT_STREQ(Con::getVariableText("$slTold"), "Mods;");
    select(1);
    EXPECT_EQ(find<fbSaveItemCtrl>("SL_item_1")->getInfo().status, SavefileInfo::Old);
    Con::evaluateText("apmsButtonLoad();");
    // No message text is set for old saves in this fixture, so nothing stands between the two
    // bars.
    EXPECT_EQ(eval("return $slAsked;"), "Old||SL_confirmLoad();;");
    EXPECT_TRUE(CWindowManager::get()->getWindowState(WindowTable::SaveLoadScreen))
        << "nothing loads unasked";
}

// The list marks a file from the status its listing found: each save the
// load would refuse, old saves and saves of other modules, and no good one.
// A click on a refused file and Load tell the player, and the game runs on.
TEST_F(SaveLoadScreen, EachSaveTheLoadWouldRefuseIsMarkedInTheList)
{
    runGame();
    // A file from the real writer serves as the good sample, and three of the bad ones are made by
    // damaging copies of it.
    ASSERT_TRUE(CGC::get()->writeSaveGame(String("good.sav"), String("good"), 2));
    const std::string good = readBytes(mFolder.native("user/good.sav"));
    // Keeps the 64 changed bytes inside the file: for the smallest size let through, 201, they run
    // from 100 to 163.
    ASSERT_GT(good.size(), 200u);
    std::string flipped = good;
    // The exclusive or with a nonzero value changes each of the 64 bytes, while the file keeps its
    // length and its beginning.
    for (std::size_t i = 0; i < 64; ++i)
        flipped[good.size() / 2 + i] ^= char(0xA5);
    std::string unknown = good;
    // The version is read from the start of the file, so this copy claims one above the current
    // version.
    unknown[0] = char(SavefileInfo::CurrentVersion + 7);
    SavefileInfo mismatched = save(4242, "Ann", "mods");
    mismatched.modList = {String("extra")};
    const struct
    {
        const char* file;
        std::string bytes;
        bool marked;
    } rows[] = {
        {"good.sav", good, false},
        {"cut.sav", good.substr(0, good.size() - 1), true},
        {"flipped.sav", flipped, true},
        {"unknown.sav", unknown, true},
        {"old.sav", saveFileBytes(210, save(4242, "Ann", "old")), true},
        {"mods.sav", saveFileBytes(SavefileInfo::CurrentVersion, mismatched), true},
    };
    // Raised before each use, so the six files get the times 1100 to 1600 and no two are equal.
    std::int64_t seconds = 1000;
    for (const auto& row : rows)
        placeSave(mFolder, row.file, row.bytes, seconds += 100);
    open();

    int listed = 0;
    // Items are numbered without gaps, so the first missing number ends the loop.
    for (int item = 0; fbSaveItemCtrl* control = find<fbSaveItemCtrl>("SL_item_" + std::to_string(item));
         ++item)
    {
        ++listed;
        const std::string file = control->getInfo().fileName.c_str();
        SCOPED_TRACE(file);
        const auto* row = std::find_if(std::begin(rows), std::end(rows),
                                       [&](const auto& candidate) { return file == candidate.file; });
        // Stops the test before the row is used if the list shows a file that was not placed.
        ASSERT_NE(row, std::end(rows));
        ColorI fill;
        const bool filled = control->fillColor(fill);
        EXPECT_EQ(filled, row->marked);
        if (row->marked)
        {
            EXPECT_EQ(fill, fbSaveItemCtrl::ProblemColor);
        }
        // The old save is left out because Load asks about it instead of refusing it with a
        // notice.
        if (row->marked && file != "old.sav")
        {
            select(item);
            // The recorder appends, so the text is cleared for each row; otherwise the notice of
            // an earlier row would satisfy the check.
            Con::setVariableText("$slTold", "");
            Con::evaluateText("apmsButtonLoad();");
            EXPECT_NE(std::string(Con::getVariableText("$slTold")), "");
            EXPECT_EQ(CGC::get()->mPlaythroughId, 4242u);
            // The save with the extra module carries the play-through id 4242 too, so the hit
            // points are needed as a second sign that nothing was loaded.
            EXPECT_EQ(mPc.getHP(), 10);
            EXPECT_TRUE(CWindowManager::get()->getWindowState(WindowTable::SaveLoadScreen));
        }
    }
    // Catches a loop that ended early, which would otherwise pass without having looked at all the
    // rows.
    EXPECT_EQ(listed, int(std::size(rows)));
}

// With the game's own scroll height a rollout of one save is made as high as
// its empty group unfolds it (14 + 70 = 20 + 64): the group still lies
// below the header at the rollout's width, so its row is drawn whole.
TEST_F(SaveLoadScreen, AGameOfOneSaveListsItsRowBelowTheHeader)
{
    Con::evaluateText("SL_scroll.setExtent(520, 490); SL_stack.setExtent(504, 490);");
    // Ann's group has one save and Bo's has two. Ann's save is the newest, which makes hers
    // SL_rollout_0.
    place("a1.sav", save(7, "Ann", "ann one"), 1000);
    place("b1.sav", save(8, "Bo", "bo one"), 900);
    place("b2.sav", save(8, "Bo", "bo two"), 800);
    open();
    for (const char* group : {"0", "1"})
    {
        SCOPED_TRACE(group);
        GuiControl* stack = find<GuiControl>(std::string("SL_stack_") + group);
        ASSERT_NE(stack, nullptr);
        // The header takes the top 20, so a group lying at 0 would be covered by it.
        EXPECT_EQ(stack->getPosition(), Point2I(0, 20));
        EXPECT_EQ(stack->getExtent().x, 504);
    }
    EXPECT_EQ(find<GuiControl>("SL_rollout_0")->getExtent(), Point2I(504, 90)) << "header, row and two gaps";
}

// Runs the delete without a selection, then with one, and at last on a file that has already
// vanished. As with saving, the test calls the confirmed function itself in place of the player's
// Yes.
TEST_F(SaveLoadScreen, DeletingRemovesTheFileAndTheSelection)
{
    place("gone.sav", save(5, "Cy", "gone"), 3000);
    place("kept.sav", save(6, "Di", "kept"), 2000);
    open();
    Con::evaluateText("apmsButtonDeleteSave();");
    EXPECT_STREQ(Con::getVariableText("$slAsked"), "") << "nothing selected";
    select(0);
    Con::evaluateText("apmsButtonDeleteSave();");
    EXPECT_STREQ(Con::getVariableText("$slAsked"), "Del|Delete?|apmsButtonDeleteSaveConfirmed();;");
    Con::evaluateText("apmsButtonDeleteSaveConfirmed();");
    EXPECT_FALSE(std::filesystem::exists(mFolder.native("user/gone.sav")));
    EXPECT_TRUE(std::filesystem::exists(mFolder.native("user/kept.sav")));
    EXPECT_EQ(fbSaveItemCtrl::selectedItem(), nullptr);
    // The list was rebuilt and numbered anew: "kept" was item 1 before the delete and is item 0
    // now.
    EXPECT_STREQ(find<fbSaveItemCtrl>("SL_item_0")->getInfo().title.c_str(), "kept");
    EXPECT_EQ(find<GuiControl>("SL_item_1"), nullptr);

    // A save gone from the folder before the answer: nothing is deleted,
    // the list stays as it is shown and the log stays quiet.
    select(0);
    std::filesystem::remove(mFolder.native("user/kept.sav"));
    Con::evaluateText("apmsButtonDeleteSaveConfirmed();");
    // A rebuild clears the selection, as the check after the first delete shows, so a selection
    // still set means the old controls stayed.
    EXPECT_NE(fbSaveItemCtrl::selectedItem(), nullptr) << "the list was not rebuilt";
    EXPECT_STREQ(find<fbSaveItemCtrl>("SL_item_0")->getInfo().title.c_str(), "kept");
    EXPECT_TRUE(std::none_of(mLog.lines().begin(), mLog.lines().end(), [](const test::LoggedLine& line)
                             { return line.text.find("SaveScreenDeleteSave") != std::string::npos; }));
}
} // namespace save_load_screen_test
