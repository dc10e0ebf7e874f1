/*
 * Exercises GuiPopUpMenuCtrlEx through script calls, mouse events sent straight to its open list,
 * and the exported functions a host would call. The script callbacks and the menu's command append
 * to $exLog, so one string shows both which of them ran and in what order. The drawing test
 * compares the text form of recorded draws. The export tests switch the global engine-initialised
 * flag on around their calls and off again afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineFunctions.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/controls/guiPopUpMenuCtrlEx.h"
#include "gui/core/guiControlProfile.h"
#include "gui/guiScreenTest.h"
#include "support/exportedFunction.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
class GuiPopUpMenuCtrlExTest : public test::GuiScreenTest
{
protected:
    // $exLog is a script global that outlives the fixture, so it is emptied on both sides of a
    // test to keep one log from leaking into the next.
    GuiPopUpMenuCtrlExTest() { Con::setVariable("$exLog", ""); }
    ~GuiPopUpMenuCtrlExTest() override { Con::setVariable("$exLog", ""); }

    GuiPopUpMenuCtrlEx* menu(const char* name)
    {
        // The callbacks are defined in a namespace named after the menu, so every menu needs its
        // own name. The command is script inside script: the doubled escapes leave a quoted "cmd;"
        // in the stored command text.
        const std::string n = name;
        Con::evaluateText(("function " + n + "::onSelect(%this, %id, %text) { $exLog = $exLog @ \"sel:\" @ %id @ \":\" @ %text @ \";\"; }"
                           "function " + n + "::onCancel(%this) { $exLog = $exLog @ \"cancel;\"; }"
                           "function " + n + "::onHotTrackItem(%this, %id) { $exLog = $exLog @ \"hot:\" @ %id @ \";\"; }")
                              .c_str());
        return onScreen<GuiPopUpMenuCtrlEx>(
            name, "new GuiPopUpMenuCtrlEx(" + n + ") { position = \"10 10\"; extent = \"100 20\"; "
                  "command = \"$exLog = $exLog @ \\\"cmd;\\\";\"; };");
    }
    static std::string log() { return Con::getVariableText("$exLog"); }
    static std::string eval(const std::string& script) { return Con::evaluateText(script.c_str()).getText(); }
    // Builds a single-click event. The callers pass global coordinates, made by adding an offset
    // to the list's global position.
    static GuiInputEvent at(Point2I point)
    {
        GuiInputEvent e;
        e.mousePoint = point;
        e.mouseClickCount = 1;
        return e;
    }
};
} // namespace

TEST_F(GuiPopUpMenuCtrlExTest, CategoriesAreFilledAndTheirEntriesIndented)
{
    eval("GuiDefaultProfile.fillColorHL = \"9 8 7\"; GuiDefaultProfile.fontColorHL = \"1 200 3\";"
         "GuiDefaultProfile.fontColorNA = \"90 90 90\";");
    GuiPopUpMenuCtrlEx* m = menu("exDraw");
    // The rows become Fruit, Apple, Pear. A category carries id -1, so it does not raise the
    // highest id, which stays at Pear's 2.
    eval("exDraw.addCategory(\"Fruit\"); exDraw.add(\"Apple\", 1); exDraw.add(\"Pear\", 2); exDraw.addCategory(\"Fruit\");");
    EXPECT_EQ(m->size(), 3) << "an equal category is refused";
    EXPECT_EQ(m->entryAt(0)->id, -1);
    EXPECT_EQ(m->getHighestId(), 2);
    eval("exDraw.forceOnAction();");
    GuiPopupTextListCtrl* list = m->getPopupList();
    ASSERT_NE(list, nullptr);
    const Point2I cell = list->getCellSize();

    // A category row is filled with fillColorHL and written in fontColorHL at the left edge, even
    // though it is neither selected nor hovered. The entry below it has no fill and starts 8
    // pixels further right. The fill's second corner is inclusive, hence the - 1.
    std::size_t before = mDevice->draws.size();
    list->renderCell(Point2I(0, 0), Point2I(0, 0), false, false);
    EXPECT_EQ(test::drawsText(*mDevice, before),
              "fill 0,0-" + std::to_string(cell.x - 1) + "," + std::to_string(cell.y - 1) +
                  " 9,8,7\ntext 5 at 0,0 1,200,3\n");
    before = mDevice->draws.size();
    list->renderCell(Point2I(0, 18), Point2I(0, 1), false, false);
    EXPECT_EQ(test::drawsText(*mDevice, before), "text 5 at 8,18 90,90,90\n");

    // The rows are drawn without the profile's colour table: a colour code
    // in the text does not switch to the table's colour.
    eval("GuiDefaultProfile.fontColors[5] = \"200 0 0\"; exDraw.add(\"\\c5Kiwi\", 3);");
    // Kiwi was added while the list was open and is row 3 at once. The count of 4 covers its
    // letters without the colour code.
    before = mDevice->draws.size();
    list->renderCell(Point2I(0, 54), Point2I(0, 3), false, false);
    EXPECT_EQ(test::drawsText(*mDevice, before), "text 4 at 8,54 90,90,90\n");

    // A category row does not close the list; an entry does.
    const Point2I origin = list->getGlobalPosition();
    // A height of 2 falls in row 0, the category. Two cell heights plus 2 falls in row 2, which is
    // Pear with id 2.
    list->onMouseUp(at(origin + Point2I(5, 2)));
    EXPECT_TRUE(m->isListOpen());
    list->onMouseUp(at(origin + Point2I(5, 2 * cell.y + 2)));
    EXPECT_FALSE(m->isListOpen());
    EXPECT_EQ(log(), "sel:2:Pear;cmd;");
}

TEST_F(GuiPopUpMenuCtrlExTest, HoverReportsEachRowsIdAndMinusOneOverCategories)
{
    GuiPopUpMenuCtrlEx* m = menu("exHot");
    eval("exHot.addCategory(\"Fruit\"); exHot.add(\"Apple\", 4); exHot.forceOnAction();");
    GuiPopupTextListCtrl* list = m->getPopupList();
    ASSERT_NE(list, nullptr);
    const Point2I origin = list->getGlobalPosition();
    const std::int32_t h = list->getCellSize().y;
    // With the category in row 0 and Apple in row 1, the four heights hit the category, Apple
    // twice, and the space below the last row. The repeated hot:4 shows that moving within one row
    // reports again, and the final -1 that empty space reads like a category.
    for (const std::int32_t y : {2, h + 2, h + 3, 5 * h})
        list->onMouseMove(at(origin + Point2I(4, y)));
    EXPECT_EQ(log(), "hot:-1;hot:4;hot:4;hot:-1;");
    eval("exHot.forceClose();");
}

TEST_F(GuiPopUpMenuCtrlExTest, SortRenumbersAndTheSelectionFollowsItsEntry)
{
    GuiPopUpMenuCtrlEx* m = menu("exSort");
    // The false argument keeps the selection silent. Sorting gives a, b, c the ids 0, 1, 2 in
    // place of 5, 7, 10, so the selected c changes from id 10 to id 2 while the shown text stays.
    eval("exSort.add(\"c\", 10); exSort.add(\"a\", 5); exSort.add(\"b\", 7); exSort.setSelected(10, false);");
    eval("exSort.sort();");
    EXPECT_EQ(eval("return exSort.getTextById(0) @ exSort.getTextById(1) @ exSort.getTextById(2);"), "abc");
    EXPECT_EQ(eval("return exSort.getSelected();"), "2");
    EXPECT_STREQ(m->getText(), "c");
    EXPECT_EQ(log(), "");
}

TEST_F(GuiPopUpMenuCtrlExTest, SelectionRunsTheCommandOnlyWhenNothingIsFound)
{
    menu("exSel");
    eval("exSel.add(\"x\", 3);");
    // The cases run in order on one menu. A found id calls onSelect without the command, an
    // unknown id cancels and runs the command, and -1 cancels alone. setFirstSelected does run the
    // command when it finds an entry, but on the emptied menu it just cancels.
    const struct
    {
        const char* script;
        const char* logged;
    } cases[] = {
        {"exSel.setSelected(3);", "sel:3:x;"},
        {"exSel.setSelected(99);", "cancel;cmd;"},
        {"exSel.setSelected(-1);", "cancel;"},
        {"exSel.setFirstSelected();", "sel:3:x;cmd;"},
        {"exSel.clear(); exSel.setFirstSelected();", "cancel;"},
    };
    for (const auto& c : cases)
    {
        Con::setVariable("$exLog", "");
        eval(c.script);
        EXPECT_EQ(log(), c.logged) << c.script;
    }
}

TEST_F(GuiPopUpMenuCtrlExTest, BackgroundClickReappliesTheSelectedRow)
{
    GuiPopUpMenuCtrlEx* m = menu("exBack");
    eval("exBack.add(\"a\", 1); exBack.add(\"b\", 2); exBack.setSelected(2, false); exBack.forceOnAction();");
    ASSERT_TRUE(m->isListOpen());
    // The selection was made silently and no row has been touched since the list opened, so the
    // logged select comes from the click itself. The plain menu answers the same click with
    // onCancel.
    m->getPopupBackground()->onMouseDown(GuiInputEvent());
    EXPECT_EQ(log(), "sel:2:b;cmd;");
}

TEST_F(GuiPopUpMenuCtrlExTest, ColourById)
{
    menu("exColour");
    eval("exColour.add(\"Lime|0|255|0\", 1); exColour.add(\"Plain\", 2);");
    const std::string text = eval("return exColour.getColorById(1);");
    // The text is parsed by the console's own colour type, so the check does not depend on how the
    // menu formats it. The colour starts as 1,1,1,1 so that a parse that writes nothing cannot
    // pass.
    const char* argv[] = {text.c_str()};
    ColorI colour(1, 1, 1, 1);
    ConsoleBaseType::getType(TypeColorI)->setData(&colour, 1, argv, nullptr, 0);
    EXPECT_EQ(colour, ColorI(0, 255, 0, 255)) << text;
    // An entry without a colour and an id that does not exist give the same empty text.
    EXPECT_EQ(eval("return exColour.getColorById(2);"), "");
    EXPECT_EQ(eval("return exColour.getColorById(42);"), "");

    // The debugging switch of the plain menu and its equal-text allowance do not reach it.
    GuiPopUpMenuCtrlEx* m = dynamic_cast<GuiPopUpMenuCtrlEx*>(Sim::lookupObject("exColour"));
    ASSERT_NE(m, nullptr);
    Con::setVariable("$dbgOutput", "1");
    // In the plain menu $dbgOutput keeps the colour suffix in the text; here Red is still split
    // from it. The four entries left are Lime, Plain, Red and the nameless one.
    eval("exColour.add(\"Red|255|0|0\", 3); exColour.add(\"Plain\", 4); exColour.add();");
    Con::setVariable("$dbgOutput", "");
    EXPECT_EQ(eval("return exColour.getTextById(3);"), "Red");
    EXPECT_EQ(m->size(), 4) << "an equal text is refused; a nameless entry is added";
}

TEST_F(GuiPopUpMenuCtrlExTest, TheHostReachesTheMenuThroughItsExports)
{
    for (const char* name :
         {"create", "staticGetType", "addCategory", "addScheme", "setText", "getText", "clear", "sort",
          "sortID", "forceOnAction", "forceClose", "getSelected", "setNoneSelected", "getTextById"})
    {
        const std::string symbol = std::string("fnGuiPopUpMenuCtrlEx_") + name;
        // The lookup alone is tested, so a plain void signature will do; the pointer is not called
        // through this type.
        EXPECT_NE(test::exportedFunction<void (*)()>(symbol.c_str()), nullptr) << symbol;
    }
    GuiPopUpMenuCtrlEx* m = menu("exHost");
    auto getSelected = test::exportedFunction<std::int32_t (*)(GuiPopUpMenuCtrlEx*)>("fnGuiPopUpMenuCtrlEx_getSelected");
    ASSERT_NE(getSelected, nullptr);
    eval("exHost.add(\"a\", 4); exHost.setSelected(4, false);");
    {
        test::LogCapture captured;
        // Before the engine is marked initialised the export logs an error and returns 0, although
        // entry 4 is selected.
        EXPECT_EQ(getSelected(m), 0);
        EXPECT_TRUE(captured.contains(ConsoleLogEntry::Error,
                                      "EngineAPI: Engine not initialized when calling GuiPopUpMenuCtrlEx::getSelected"));
    }
    EngineAPI::setEngineInitialized(true);
    // The result is stored first so that the global flag is already off again when it is checked.
    const std::int32_t selected = getSelected(m);
    EngineAPI::setEngineInitialized(false);
    EXPECT_EQ(selected, 4);
}

TEST_F(GuiPopUpMenuCtrlExTest, TheHostAddsASchemeThroughTheExportTable)
{
    const EngineFunctionInfo* info = EngineFunctionInfo::findFunction("fnGuiPopUpMenuCtrlEx_addScheme");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getExportScope(), GuiPopUpMenuCtrlEx::staticGetType());
    const EngineArgumentTypeTable* arguments = info->getFunctionType()->getArgumentTypeTable();
    ASSERT_NE(arguments, nullptr);
    // The five arguments are the menu, the id and three colours, which puts the colours at indices
    // 2 to 4.
    ASSERT_EQ(arguments->getNumArguments(), 5u);
    for (std::uint32_t i = 2; i < 5; ++i)
        EXPECT_EQ((*arguments)[i], &EngineTypes::colorIType()) << i;

    // The record as the host packs it: the id, then each colour by pointer.
    static_assert(sizeof(EngineAPI::PackedRecord<std::int32_t, const ColorI*, const ColorI*, const ColorI*>) == 28);
    // The 28 bytes asserted above are 4 for the id plus three pointers of 8, with no padding
    // between them, so the figure depends on 64-bit pointers.
    const test::MethodExport<void(GuiPopUpMenuCtrlEx*, std::int32_t, const ColorI*, const ColorI*, const ColorI*)>
        addScheme("fnGuiPopUpMenuCtrlEx_addScheme");
    ASSERT_TRUE(addScheme);
    GuiPopUpMenuCtrlEx* m = menu("exScheme");
    const ColorI normal(10, 20, 30, 40), hot(50, 60, 70, 80), chosen(90, 100, 110, 120);
    {
        test::LogCapture captured;
        addScheme(m, 4, &normal, &hot, &chosen);
        EXPECT_TRUE(captured.contains(
            ConsoleLogEntry::Error,
            "EngineAPI: Engine not initialized when calling GuiPopUpMenuCtrlEx::addScheme"));
    }
    // The refused call must leave no trace, so id 4 is used nowhere else in this test.
    EXPECT_EQ(m->schemeById(4), nullptr);

    EngineAPI::setEngineInitialized(true);
    addScheme(m, 3, &normal, &hot, &chosen);
    // A colour left out by the host is the default colour.
    addScheme(m, 5, &normal, nullptr, &chosen);
    // Both calls run with the engine marked initialised, so the flag is not what turns id 0 away.
    // The call on a null menu has no result to compare; it has to return for the checks below to
    // run.
    addScheme(m, 0, &normal, &hot, &chosen);
    addScheme(nullptr, 3, &normal, &hot, &chosen);
    EngineAPI::setEngineInitialized(false);

    const GuiPopUpMenuCtrl::Scheme* scheme = m->schemeById(3);
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(scheme->fontColor, normal);
    EXPECT_EQ(scheme->fontColorHL, hot);
    EXPECT_EQ(scheme->fontColorSEL, chosen);
    ASSERT_NE(m->schemeById(5), nullptr);
    // A null colour pointer does not refuse the scheme; just that one colour falls back.
    EXPECT_EQ(m->schemeById(5)->fontColorHL, ColorI());
    EXPECT_EQ(m->schemeById(0), nullptr) << "scheme 0 is refused as by the script method";
}
