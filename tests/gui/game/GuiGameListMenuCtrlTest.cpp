/*
 * Tests a menu of selectable rows: stepping, clicking, hit testing, script callbacks, the checks
 * made at creation and wake, and drawing. Most tests build a profile and a control from script
 * through the fixture's menu helper, which counts onChange calls and row activations in script
 * globals. Input is sent straight to the control's handlers, and the selected row and those
 * globals are then compared. Selecting, raising onChange and running a row's function are separate
 * effects, so they are checked separately.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/game/gameListScreen.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
class GuiGameListMenuCtrlTest : public test::GameListScreen
{
protected:
    /// A menu profile over the pieces; extra fields go inside the block.
    std::string profile(const char* name, const std::string& fields) const
    {
        return std::string("new GuiGameListMenuProfile(") + name + " : GuiDefaultProfile) { bitmap = \"" +
               piecesPath() + "\"; " + fields + " };";
    }
    // Returns script that adds count rows labelled Row0, Row1 and so on. The -1 means no icon and
    // the 0 no padding, and each row runs gmlRowRan when activated.
    static std::string rows(const char* control, int count, const char* enabled = "true")
    {
        std::string script;
        for (int i = 0; i < count; ++i)
            script += std::string(control) + ".addRow(\"Row" + std::to_string(i) +
                      "\", \"gmlRowRan\", -1, 0, true, " + enabled + ");";
        return script;
    }
    // Creates the profile, the control and its rows before putting the control on the canvas,
    // because a menu without rows refuses to wake. With a rowCount of 0 the returned control is
    // therefore asleep. A null result has already failed an expectation.
    GuiGameListMenuCtrl* menu(const char* name, const std::string& profileFields, int rowCount,
                              const char* extent = "200 100", const char* enabled = "true")
    {
        const std::string profileName = std::string(name) + "Profile";
        Con::evaluateText((profile(profileName.c_str(), profileFields) + "new GuiGameListMenuCtrl(" + name +
                           ") { profile = " + profileName + "; extent = \"" + extent + "\"; };" +
                           rows(name, rowCount, enabled) + "function " + name +
                           "::onChange(%this) { $gmlChanges++; }"
                           "function gmlRowRan() { $gmlRan++; $gmlThis = $ThisControl; }")
                              .c_str());
        auto* control = object<GuiGameListMenuCtrl>(name);
        EXPECT_NE(control, nullptr);
        if (control)
            mCanvas->addObject(control);
        return control;
    }
};
} // namespace

TEST_F(GuiGameListMenuCtrlTest, AllDisabledRowsKeepNoSelectionButStillRaiseOnChange)
{
    // All rows are disabled, so no input can find one to select.
    GuiGameListMenuCtrl* m =
        menu("gmlAllOff", "hitAreaLowerRight = \"200 20\"; rowSize = \"200 20\";", 3, "200 100", "false");
    ASSERT_TRUE(m->isAwake());
    EXPECT_EQ(m->selectedRow(), -1);
    EXPECT_TRUE(m->onKeyDown(key(16)));
    EXPECT_TRUE(m->onKeyDown(key(18)));
    EXPECT_TRUE(m->onGamepadAxisUp(key(0)));
    EXPECT_TRUE(m->onGamepadAxisDown(key(0)));
    // With rows 20 high, y = 25 lies in row 1.
    m->onMouseDown(at(5, 25));
    EXPECT_EQ(m->selectedRow(), -1);
    // One call for each of the five inputs above, although the selection stayed at -1 throughout.
    EXPECT_EQ(global("$gmlChanges"), 5);
}

TEST_F(GuiGameListMenuCtrlTest, SteppingWrapsAndSkipsDisabledRows)
{
    GuiGameListMenuCtrl* m = menu("gmlStep", "rowSize = \"200 20\";", 5);
    // Key 18 steps down and key 16 up. With five rows, Down from 4 wraps to 0 and Up from 0 wraps
    // to 4.
    const struct
    {
        int from;
        std::uint32_t key;
        int to;
    } cases[] = {{4, 18, 0}, {0, 16, 4}, {2, 18, 3}, {2, 16, 1}};
    for (const auto& c : cases)
    {
        m->setSelected(c.from);
        EXPECT_TRUE(m->onKeyDown(key(c.key)));
        EXPECT_EQ(m->selectedRow(), c.to) << c.from << " key " << c.key;
    }
    // With row 1 the only enabled row, Down stays on it.
    for (int row : {0, 2, 3, 4})
        m->setRowEnabled(row, false);
    m->setSelected(1);
    // Taken after setSelected, so the difference below comes from the key repeat alone.
    const int before = global("$gmlChanges");
    EXPECT_TRUE(m->onKeyRepeat(key(18)));
    EXPECT_EQ(m->selectedRow(), 1);
    // The step passes the disabled rows 2, 3, 4 and 0 and ends on row 1 again; onChange is raised
    // even though the selection is the same.
    EXPECT_EQ(global("$gmlChanges"), before + 1);
}

TEST_F(GuiGameListMenuCtrlTest, SelectionRulesOfTheSetters)
{
    GuiGameListMenuCtrl* m = menu("gmlSetters", "rowSize = \"200 20\";", 4);
    // The first enabled row is selected without any call to setSelected.
    EXPECT_EQ(m->selectedRow(), 0);
    m->setSelected(2);
    m->setRowEnabled(2, false);
    // Disabling the selected row moves the selection to row 0, not to its neighbours 1 or 3.
    EXPECT_EQ(m->selectedRow(), 0);
    m->setSelected(2);
    EXPECT_EQ(m->selectedRow(), 0); // disabled rows are not taken
    // An index past the last row leaves the selection alone, while -1 is accepted and clears it.
    m->setSelected(9);
    EXPECT_EQ(m->selectedRow(), 0);
    m->setSelected(-1);
    EXPECT_EQ(m->selectedRow(), -1);
    // None of the setter calls above raise onChange; in these tests only input does.
    EXPECT_EQ(global("$gmlChanges"), 0);
    Con::evaluateText("gmlSetters.setSelected(3); $gmlSel = gmlSetters.getSelectedRow();"
                      "$gmlLabel = gmlSetters.getRowLabel(3) @ \"|\" @ gmlSetters.getRowLabel(7);"
                      "$gmlCount = gmlSetters.getRowCount(); $gmlOn = gmlSetters.isRowEnabled(2);");
    EXPECT_EQ(global("$gmlSel"), 3);
    // Row 7 does not exist, so its label is empty and nothing follows the bar.
    EXPECT_STREQ(Con::getVariableText("$gmlLabel"), "Row3|");
    EXPECT_EQ(global("$gmlCount"), 4);
    EXPECT_EQ(global("$gmlOn"), 0);
}

TEST_F(GuiGameListMenuCtrlTest, ClicksSelectOnPressAndRunTheRowOnRelease)
{
    GuiGameListMenuCtrl* m =
        menu("gmlClick", "hitAreaLowerRight = \"200 20\"; rowSize = \"200 20\";", 5, "200 100");
    // Clears the initial selection of row 0, so the first click has no row to start from.
    m->setSelected(-1);
    // Nothing selected: the click starts from -1 with step 0 and wraps to the last row.
    m->onMouseDown(at(5, 5));
    EXPECT_EQ(m->selectedRow(), 4);
    m->onMouseDown(at(5, 45));
    // Now that a row is selected, the click takes the row under the mouse: 45 / 20 gives row 2.
    EXPECT_EQ(m->selectedRow(), 2);
    EXPECT_EQ(global("$gmlChanges"), 2);
    // The release at y = 65 is over row 3 while row 2 is selected; a row runs only when the
    // release is over the selected one.
    m->onMouseUp(at(5, 65)); // another row: nothing runs
    EXPECT_EQ(global("$gmlRan"), 0);
    m->onMouseUp(at(5, 45));
    EXPECT_EQ(global("$gmlRan"), 1);
    // The row's function stored $ThisControl while it ran, and that text has to lead back to this
    // menu.
    EXPECT_EQ(Sim::lookupObject(Con::getVariableText("$gmlThis")), m);
    // $ThisControl is the previous control again after the row's function.
    EXPECT_EQ(GuiControl::getThisControl(), nullptr);
}

TEST_F(GuiGameListMenuCtrlTest, HitAreaScalesHorizontallyOnly)
{
    // The control is 400 wide and its rows 200, so x is scaled by 2 and the hit area spans 20 to
    // 380, with the right edge outside. Nothing is scaled down the rows: row 0 is hit from y = 2
    // to 17 and row 1, which starts at 20, from 22 to 37.
    GuiGameListMenuCtrl* wide =
        menu("gmlWide", "hitAreaUpperLeft = \"10 2\"; hitAreaLowerRight = \"190 18\"; rowSize = \"200 20\";",
             2, "400 40");
    const struct
    {
        int x, y, row;
    } cases[] = {{19, 5, -1}, {20, 5, 0},  {379, 5, 0},  {380, 5, -1}, {20, 1, -1},
                 {20, 2, 0},  {20, 17, 0}, {20, 18, -1}, {20, 22, 1},  {20, 37, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(wide->rowAtPoint(Point2I(c.x, c.y)), c.row) << c.x << "," << c.y;
    // Two rows of 20 fill the height exactly, so it stays as given.
    EXPECT_EQ(wide->getExtent().y, 40);

    // The profile's default hit area hits nothing, so the mouse neither
    // highlights nor selects.
    GuiGameListMenuCtrl* plain = menu("gmlNoHit", "rowSize = \"200 20\";", 2);
    plain->onMouseMove(at(5, 5));
    EXPECT_EQ(plain->highlightedRow(), -1);
    plain->onMouseDown(at(5, 25));
    // Row 0 is the initial selection. Unlike a click on a disabled row, a click that hits no row
    // does not raise onChange either.
    EXPECT_EQ(plain->selectedRow(), 0);
    EXPECT_EQ(global("$gmlChanges"), 0);
}

TEST_F(GuiGameListMenuCtrlTest, ButtonTextsRunWithThisControlAndRestoreIt)
{
    GuiGameListMenuCtrl* m = menu("gmlButtons", "rowSize = \"200 20\";", 1);
    Con::evaluateText("gmlButtons.callbackOnA = \"$gmlA = $ThisControl; $gmlPressed++;\";"
                      "gmlButtons.callbackOnB = \"$gmlB++;\";");
    // Several codes lead to the same button text: 3 and 791 run the one for A, while 9, 792 and 1
    // run the one for B.
    const struct
    {
        std::uint32_t code;
        const char* global;
    } cases[] = {{3, "$gmlPressed"}, {791, "$gmlPressed"}, {9, "$gmlB"}, {792, "$gmlB"}, {1, "$gmlB"}};
    for (const auto& c : cases)
    {
        // Reset for each case, so a count left by an earlier code cannot make this one pass.
        Con::setVariable(c.global, "0");
        EXPECT_TRUE(m->onKeyDown(key(c.code)));
        EXPECT_NE(global(c.global), 0) << c.code;
    }
    EXPECT_EQ(Sim::lookupObject(Con::getVariableText("$gmlA")), m);
    EXPECT_EQ(GuiControl::getThisControl(), nullptr);
    // An empty text still consumes its key.
    EXPECT_TRUE(m->onKeyDown(key(56)));
}

TEST_F(GuiGameListMenuCtrlTest, AddingRowsGrowsTheHeightAndIconsAreNormalised)
{
    // The menu starts without rows and with a height of 10, less than one row, so the height has
    // to grow as rows are added.
    GuiGameListMenuCtrl* m = menu("gmlGrow", "rowSize = \"200 20\";", 0, "200 10");
    Con::evaluateText("gmlGrow.addRow(\"a\", \"\", -5);"
                      "gmlGrow.addRow(\"b\", \"gmlRowRan\", 2, 10);"
                      "gmlGrow.addRow(\"c\", \"gmlRowRan\");");
    // The first row's yPad adds nothing; the second's 10.
    EXPECT_EQ(m->getExtent().y, 70);
    EXPECT_EQ(m->selectedRow(), 0);
    // Row 0 was added with an empty function name, so activating it does nothing.
    m->activateRow(); // no function named
    EXPECT_EQ(global("$gmlRan"), 0);
}

TEST_F(GuiGameListMenuCtrlTest, ProfileAndWakeRulesReportTheirErrors)
{
    // Has to exist before the scripts run, because it is what the messages are looked up in
    // afterwards.
    test::LogCapture log;
    Con::evaluateText((profile("GmlNegProfile", "rowSize = \"-1 20\";") +
                       profile("GmlNegHProfile", "rowSize = \"1 -2\";") +
                       "new GuiGameListMenuProfile(GmlNoBitmapProfile : GuiDefaultProfile) {};")
                          .c_str());
    // A profile that fails its checks is not registered, so looking it up by name finds nothing.
    EXPECT_EQ(Sim::lookupObject("GmlNegProfile"), nullptr);
    EXPECT_EQ(Sim::lookupObject("GmlNegHProfile"), nullptr);
    EXPECT_EQ(Sim::lookupObject("GmlNoBitmapProfile"), nullptr);
    EXPECT_TRUE(
        log.contains("GuiGameListMenuProfile: GmlNegProfile can't have a negative row width. Please change "
                     "the row width to be non-negative."));
    EXPECT_TRUE(
        log.contains("GuiGameListMenuProfile: GmlNegHProfile can't have a negative row height. Please "
                     "change the row height to be non-negative."));
    EXPECT_TRUE(
        log.contains("GuiGameListMenuProfile: GmlNoBitmapProfile can't be created without a bitmap. Please "
                     "add a 'Bitmap' property to the object definition."));

    // Here the control itself is created and found; only its wake is refused, so it sits on the
    // canvas asleep.
    GuiGameListMenuCtrl* empty = menu("gmlEmpty", "rowSize = \"200 20\";", 0);
    EXPECT_FALSE(empty->isAwake());
    EXPECT_TRUE(
        log.contains("GuiGameListMenuCtrl: gmlEmpty can't be woken up without any rows. Please use "
                     "\"addRow\" to add at least one row to the control before pushing it to the canvas."));

    // A control of a plain profile takes DefaultListMenuProfile, or is refused without one.
    Con::evaluateText("new GuiGameListMenuCtrl(gmlPlain) {};");
    EXPECT_EQ(Sim::lookupObject("gmlPlain"), nullptr);
    EXPECT_TRUE(
        log.contains("GuiGameListMenuCtrl: gmlPlain can't be created with a profile of type "
                     "GuiControlProfile. Please create it with a profile of type GuiGameListMenuProfile."));
    Con::evaluateText(
        (profile("DefaultListMenuProfile", "") + "new GuiGameListMenuCtrl(gmlSubst) {};").c_str());
    auto* substituted = object<GuiGameListMenuCtrl>("gmlSubst");
    ASSERT_NE(substituted, nullptr);
    // The script named no profile, so this one can only have come from the substitution.
    EXPECT_EQ(substituted->getControlProfile(), Sim::lookupObject("DefaultListMenuProfile"));
    EXPECT_TRUE(log.contains("GuiGameListMenuCtrl: substituted non-GuiGameListMenuProfile in gmlSubst for "
                             "DefaultListMenuProfile"));
}

// The bitmap field is filled in, so the profile passes its own check, but no such image can be
// loaded. The control reports that when it wakes and still stays awake.
TEST_F(GuiGameListMenuCtrlTest, AProfileWithoutPiecesScalesByOneAndHitsNothing)
{
    test::LogCapture log;
    Con::evaluateText(
        "new GuiGameListMenuProfile(GmlMissingProfile : GuiDefaultProfile) {"
        "  bitmap = \"gamelist:/missing.png\"; hitAreaLowerRight = \"200 20\"; };"
        "new GuiGameListMenuCtrl(gmlMissing) { profile = GmlMissingProfile; extent = \"300 40\"; };"
        "gmlMissing.addRow(\"a\", \"\");");
    auto* m = object<GuiGameListMenuCtrl>("gmlMissing");
    ASSERT_NE(m, nullptr);
    mCanvas->addObject(m);
    ASSERT_TRUE(m->isAwake());
    EXPECT_TRUE(
        log.contains("GuiGameListMenuCtrl: GmlMissingProfile can't be created without a bitmap. Please add "
                     "a bitmap to the profile's definition."));
    // The extent is 300 wide, but with no pieces to measure against the scale stays at 1.
    EXPECT_EQ(m->horizontalScale(), 1.0f);
    // The point lies inside the hit area that the profile sets, and still no row is found.
    EXPECT_EQ(m->rowAtPoint(Point2I(5, 5)), -1);
    // No result is compared; the render only has to get through without pieces to draw.
    m->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
}

TEST_F(GuiGameListMenuCtrlTest, RowsDrawTheirStatePieces)
{
    GuiGameListMenuCtrl* m =
        menu("gmlDraw", "hitAreaLowerRight = \"200 20\"; rowSize = \"200 20\";", 3, "200 60");
    m->setRowEnabled(2, false);
    // Moving the mouse over row 1 highlights it and leaves the selection on row 0, so the three
    // rows are in three different states.
    m->onMouseMove(at(5, 25));
    ASSERT_EQ(m->highlightedRow(), 1);
    const std::size_t first = mDevice->draws.size();
    m->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
    std::string bitmaps;
    for (std::size_t i = first; i < mDevice->draws.size(); ++i)
    {
        // The 98 x 12 size turns texture coordinates into pixels. The pieces used here start 11
        // pixels apart, so piece 2 is at x = 22 and piece 8 at x = 88.
        const std::string line = test::describeDraw(mDevice->draws[i], 98.0f, 12.0f);
        // Keeps only lines that begin with "bitmap", which leaves out the row labels.
        if (line.rfind("bitmap", 0) == 0)
            bitmaps += line + "\n";
    }
    // Selected row 0 takes piece 1, highlighted row 1 piece 2, disabled row 2 piece 3.
    EXPECT_EQ(bitmaps, "bitmap (0,0,200,20) (11,1,10,10)\n"
                       "bitmap (0,20,200,20) (22,1,10,10)\n"
                       "bitmap (0,40,200,20) (33,1,10,10)\n");
}

TEST_F(GuiGameListMenuCtrlTest, AWiderControlScalesTheIconAndTextOffsetsAcrossOnly)
{
    // Renders a menu and returns its icon lines followed by its text lines. Icons are known by the
    // source rectangle of piece 8. Text lines are cut after the position, so whatever follows the
    // coordinates does not matter.
    const auto draws = [&](GuiGameListMenuCtrl* m)
    {
        const std::size_t first = mDevice->draws.size();
        m->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
        std::string icons, texts;
        for (std::size_t i = first; i < mDevice->draws.size(); ++i)
        {
            const std::string line = test::describeDraw(mDevice->draws[i], 98.0f, 12.0f);
            if (line.find("(88,1,10,10)") != std::string::npos)
                icons += line + "\n";
            // Searches for the first space after " at " and cuts there, which leaves the x,y pair
            // at the end of the line.
            if (line.rfind("text", 0) == 0)
                texts += line.substr(0, line.find(' ', line.find(" at ") + 4)) + "\n";
        }
        return icons + texts;
    };
    const char* fields = "rowSize = \"200 20\"; iconOffset = \"5 1\"; textOffset = \"10 3\";";
    // Both menus start with no rows and are therefore asleep; rows are added next, and each menu
    // is taken off the canvas and put back to make it wake.
    GuiGameListMenuCtrl* narrow = menu("gmlNarrow", fields, 0, "200 40");
    GuiGameListMenuCtrl* wide = menu("gmlWider", fields, 0, "400 40");
    for (GuiGameListMenuCtrl* m : {narrow, wide})
    {
        m->addRow("A", "", -1, 0, true, true);
        // Only row 1 has an icon, so each menu draws piece 8 once.
        m->addRow("B", "", 0, 0, true, true);
        // Woken with rows, the profile's row scale is taken.
        mCanvas->removeObject(m);
        mCanvas->addObject(m);
        ASSERT_TRUE(m->isAwake());
    }
    // Piece 8 (the icon) is 10 x 10, scaled by the row height over piece 0's: 20 x 20.
    const std::string atNarrow = draws(narrow);
    const std::string atWide = draws(wide);
    // Row 1 starts at y = 20 and the icon offset adds 1, giving 21 in both menus. Across, the
    // offset of 5 becomes 10 in the menu twice as wide, while the icon keeps its 20 x 20 size.
    EXPECT_NE(atNarrow.find("bitmap (5,21,20,20) (88,1,10,10)"), std::string::npos) << atNarrow;
    EXPECT_NE(atWide.find("bitmap (10,21,20,20) (88,1,10,10)"), std::string::npos) << atWide;
    // Each label moves 10 pixels across (the text offset doubled) and none down.
    const auto firstText = [](const std::string& text, std::size_t nth)
    {
        std::size_t at = 0;
        for (std::size_t i = 0; i <= nth; ++i)
            at = text.find("text ", at) + 1;
        const std::size_t xy = text.find(" at ", at) + 4;
        const std::size_t comma = text.find(',', xy);
        return std::make_pair(std::stoi(text.substr(xy, comma - xy)), std::stoi(text.substr(comma + 1)));
    };
    for (std::size_t row = 0; row < 2; ++row)
    {
        // The text offset of 10 becomes 20 at scale 2, a difference of 10.
        EXPECT_EQ(firstText(atWide, row).first - firstText(atNarrow, row).first, 10) << row;
        EXPECT_EQ(firstText(atWide, row).second, firstText(atNarrow, row).second) << row;
    }
}

TEST_F(GuiGameListMenuCtrlTest, MenuProfilesHideTheFieldsTheirDrawingNeverReads)
{
    // Field names are put through the string table because lookupField is given the table's own
    // entry, not the literal.
    StringTable& names = StringTable::get();
    for (const AbstractClassRep* rep :
         {static_cast<const AbstractClassRep*>(&GuiGameListMenuProfile::sClassRep),
          static_cast<const AbstractClassRep*>(&GuiGameListOptionsProfile::sClassRep)})
    {
        // A null result means the class does not offer the field at all, not that its value is
        // empty.
        for (const char* hidden : {"tab", "modal", "fillColor", "border", "justify", "profileForChildren"})
            EXPECT_EQ(rep->lookupField(names.insert(hidden)), nullptr) << hidden;
        // Looked up the same way, so the nulls above cannot come from a lookup that fails for
        // every name.
        for (const char* kept : {"hitAreaUpperLeft", "rowSize", "bitmap", "fontColor", "textOffset"})
            EXPECT_NE(rep->lookupField(names.insert(kept)), nullptr) << kept;
    }
    EXPECT_NE(GuiGameListOptionsProfile::sClassRep.lookupField(names.insert("columnSplit")), nullptr);
    // The plain profile keeps them all.
    EXPECT_NE(GuiControlProfile::sClassRep.lookupField(names.insert("fillColor")), nullptr);
}
