// The item icon: its picture modes, backgrounds, text slots and badge rows
// as drawn on the recording device, its mouse handling and its shared
// overlay textures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gui/guiScreenTest.h"
#include "krn_common/fbItemBitmapCtrl.h"
#include "support/gfxDrawText.h"
#include "support/mountedFolder.h"

namespace fb_item_bitmap_ctrl_test
{
// The first two are the backgrounds. The other ten are the badges in index order, so icon_loaded
// is index 8 and icon_schematics index 9.
const char* const kOverlayFiles[] = {"warning",         "selection",      "icon_poison",    "icon_masterwork",
                                     "icon_hardened",   "icon_lightened", "icon_reinforced", "icon_corroding",
                                     "icon_serrated_edge", "icon_sharpened", "icon_loaded",  "icon_schematics"};

// Writes small image files, creates icons from script and reads back what they draw. The images
// are written in the constructor, before any icon exists, because the first icon loads the shared
// overlays.
class FbItemBitmapCtrlTest : public test::GuiScreenTest
{
protected:
    FbItemBitmapCtrlTest()
    {
        // The three colours differ so that a draw reveals its entry: 0 for plain text, 2 for the
        // shadow and 6 for the colour code used in one test.
        Con::evaluateText("new GuiControlProfile(IconProfile) { fontType = \"GuiTest\"; fontSize = 15; border = 0;"
                          " fontColors[0] = \"200 10 20\"; fontColors[2] = \"4 5 6\"; fontColors[6] = \"1 2 3\"; };");
        // Badges 8 x 15: as tall as the font, so each is drawn 8 wide.
        for (const char* file : kOverlayFiles)
            writeImage((std::string("art/gui/panels/") + file + ".png").c_str(), 8, 15);
        writeImage("pic.png", 50, 50);
    }

    // Encodes a plain picture in memory and stores it as a real file, so the icons go through
    // normal image loading. It must return void, because ASSERT_TRUE leaves the function with a
    // bare return.
    void writeImage(const char* file, std::uint32_t w, std::uint32_t h)
    {
        GBitmap bitmap(w, h, false, GFXFormatR8G8B8A8);
        bitmap.fill(ColorI(9, 9, 9, 255));
        MemStream stream(1 << 16);
        ASSERT_TRUE(bitmap.writeBitmap("png", stream));
        // The length is passed along because PNG data contains zero bytes, at which a plain C
        // string would end.
        mFolder.write(file, std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
    }

    fbItemBitmapCtrl* icon(const char* name, const std::string& fields)
    {
        // The position is fixed at (10, 20), so the expected coordinates in the tests start from
        // there.
        return onScreen<fbItemBitmapCtrl>(name, std::string("new fbItemBitmapCtrl(") + name +
                                                    ") { profile = IconProfile; position = \"10 20\";" + fields +
                                                    "};");
    }

    /// The control's draws at its position, one a line: bitmaps by their
    /// destination, texts by where they start and their colour.
    std::vector<std::string> draws(fbItemBitmapCtrl* control)
    {
        // Forgets earlier draws, so the result holds one render only.
        mDevice->draws.clear();
        control->onRender(control->getPosition(), RectI(0, 0, 1024, 768));
        std::vector<std::string> out;
        for (const auto& draw : mDevice->draws)
        {
            std::string text = test::describeDraw(draw);
            // Keeps the destination rectangle and cuts off what follows it. For texts the words
            // are dropped and the part from " at " stays, so the tests compare place and colour.
            if (text.rfind("bitmap ", 0) == 0)
                text = text.substr(0, text.find(") (") + 1);
            else if (text.rfind("text ", 0) == 0)
                text = "text" + text.substr(text.find(" at "));
            out.push_back(text);
        }
        return out;
    }

    test::MountedFolder mFolder{"itemicons"};
};

GuiInputEvent pressAt(std::int32_t x, std::int32_t y, std::uint8_t modifier)
{
    GuiInputEvent event;
    event.mousePoint = Point2I(x, y);
    event.modifier = modifier;
    return event;
}

TEST_F(FbItemBitmapCtrlTest, TheFittedPictureKeepsItsMarginWithinRange)
{
    // The margin is taken off both sides: 25 leaves 100 - 50 = 50 pixels, starting at 10 + 25 =
    // 35. Values are held between 0 and 49 for this size, so -5 draws like 0, and 80 like 49 with
    // 2 pixels left. Centring keeps the picture's own 50 pixels and puts (100 - 50) / 2 = 25 on
    // each side.
    const struct
    {
        const char* fields;
        const char* drawn;
    } cases[] = {
        {"margin = -5;", "bitmap (10,20,100,100)"}, {"margin = 0;", "bitmap (10,20,100,100)"},
        {"margin = 25;", "bitmap (35,45,50,50)"},   {"margin = 49;", "bitmap (59,69,2,2)"},
        {"margin = 80;", "bitmap (59,69,2,2)"},     {"centeredBitmap = 1;", "bitmap (35,45,50,50)"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // A new name for each case, so a lookup by name cannot return the icon of an earlier one.
        const std::string name = "iconMargin" + std::to_string(n++);
        fbItemBitmapCtrl* control =
            icon(name.c_str(), std::string("extent = \"100 100\"; bitmap = \"itemicons:/pic.png\";") + c.fields);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(draws(control), std::vector<std::string>{c.drawn}) << c.fields;
    }

    // Filling the height may overflow the width.
    fbItemBitmapCtrl* tall = icon("iconTall", "extent = \"40 100\"; bitmap = \"itemicons:/pic.png\"; maxVertically = 1;");
    // The square picture grows to the height of 100 and is centred on a width of 40: 10 + (40 -
    // 100) / 2 = -20.
    EXPECT_EQ(draws(tall), std::vector<std::string>{"bitmap (-20,20,100,100)"});
    Con::evaluateText("iconTall.maxVertically = 0;");
    // Now the smaller side limits it: 40 by 40, centred in the height at 20 + (100 - 40) / 2 = 50.
    EXPECT_EQ(draws(tall), std::vector<std::string>{"bitmap (10,50,40,40)"});
}

TEST_F(FbItemBitmapCtrlTest, TilesStartAtTheRemainderOfTheStartPoint)
{
    fbItemBitmapCtrl* tiled = icon("iconTiled", "extent = \"50 50\"; wrap = 1; bitmap = \"itemicons:/pic.png\";");
    ASSERT_NE(tiled, nullptr);
    tiled->setStartPoint(Point2I(120, -10));
    const std::vector<std::string> shifted = draws(tiled);
    ASSERT_EQ(shifted.size(), 4u) << "two columns and two rows";
    EXPECT_EQ(shifted[0], "bitmap (-10,30,50,50)") << "120 mod 50 shifts left, -10 shifts down";
    // One tile further both ways: -10 + 50 = 40 and 30 + 50 = 80.
    EXPECT_EQ(shifted[3], "bitmap (40,80,50,50)");
}

TEST_F(FbItemBitmapCtrlTest, BadgeRowsKeepIndexOrderAndSkipUnknownKinds)
{
    fbItemBitmapCtrl* control = icon("iconBadges", "extent = \"100 60\";");
    ASSERT_NE(control, nullptr);
    // Set out of order and with 8 given twice, to show that the row sorts by index and replaces an
    // entry of the same kind.
    control->setBadge(8, String("5"), true);
    control->setBadge(0, String("1"), true);
    control->setBadge(8, String("6"), true);
    // Unknown kinds are stored like the others, but drawing has to skip them: they have no
    // texture, and 1000000 would reach far outside the texture list.
    for (std::int32_t unknown : {-1, 10, 1000000})
        control->setBadge(unknown, String("x"), true);
    control->setBadge(8, String(), false);
    std::vector<std::int32_t> upper;
    for (const ItemIconBadge& badge : control->getUpperBadges())
        upper.push_back(badge.index);
    EXPECT_EQ(upper, (std::vector<std::int32_t>{-1, 0, 8, 10, 1000000}));
    EXPECT_EQ(control->getUpperBadges()[2].text, String("6")) << "replaced in place";
    ASSERT_EQ(control->getLowerBadges().size(), 1u) << "the same kind once in each row";

    // Font 15: pad 5; a digit advances 7, a blank 4, a badge is 8 wide. The
    // upper row is 8 + 7 + 4 twice, right-aligned at 110 - 5.
    const std::vector<std::string> plain = {
        "bitmap (67,25,8,15)", "text at 76,26 4,5,6", "text at 75,25 200,10,20", "bitmap (86,25,8,15)",
        "text at 95,26 4,5,6", "text at 94,25 200,10,20", "bitmap (93,60,8,15)"};
    // The upper row is 38 wide and starts at 105 - 38 = 67. Its text follows the badge at 67 + 8 =
    // 75, after a shadow one pixel to the right and down. The second pair begins 19 further on, at
    // 86. The lower badge has no text but keeps its blank, so it starts at 105 - 12 = 93, and its
    // top is 80 - 5 - 15 = 60.
    EXPECT_EQ(draws(control), plain);

    // Under a top-right text the upper row drops by pad + font height; above
    // a bottom-right text the lower row rises by the same.
    control->setSlotText(fbItemBitmapCtrl::TopRight, "3");
    control->setSlotText(fbItemBitmapCtrl::BottomRight, "4");
    const std::vector<std::string> under = draws(control);
    // Two slot texts, each with its shadow, add four draws to the seven before. They come first,
    // so the upper row starts at index 4 and the lower badge is last.
    ASSERT_EQ(under.size(), 11u);
    // The shift is 5 + 15 = 20: the upper row moves from 25 to 45 and the lower one from 60 to 40.
    EXPECT_EQ(under[4], "bitmap (67,45,8,15)");
    EXPECT_EQ(under[10], "bitmap (93,40,8,15)");

    control->clearBadges();
    EXPECT_TRUE(control->getUpperBadges().empty() && control->getLowerBadges().empty());
    control->setBadge(-1, String("x"), true);
    // The four draws are the two slot texts with their shadows, which clearBadges leaves in place.
    EXPECT_EQ(draws(control).size(), 4u) << "a row of unknown kinds draws nothing";
}

TEST_F(FbItemBitmapCtrlTest, AColourCodeColoursTheTextAndTheShadowUsesEntryTwo)
{
    fbItemBitmapCtrl* control = icon("iconColour", "extent = \"100 60\";");
    ASSERT_NE(control, nullptr);
    // The literal is split because a hex escape takes in all the hex digits that follow; joined
    // up, the 1 and 2 would become part of the character code.
    control->setSlotText(fbItemBitmapCtrl::TopLeft, "\x07"
                                                    "12");
    control->setSlotText(fbItemBitmapCtrl::BottomCenter, "9");
    // The code selects colour entry 6 and takes no width, so the text still starts at 10 + 5 = 15.
    // The shadow keeps entry 2 whatever the code says. The centred digit is 7 wide and starts at
    // 10 + 50 - 3 = 57, half its width being rounded down.
    EXPECT_EQ(draws(control), (std::vector<std::string>{"text at 16,26 4,5,6", "text at 15,25 1,2,3",
                                                       "text at 58,61 4,5,6", "text at 57,60 200,10,20"}));
}

TEST_F(FbItemBitmapCtrlTest, SlotTextsAreCutAtACharacterBoundary)
{
    fbItemBitmapCtrl* control = icon("iconCut", "");
    ASSERT_NE(control, nullptr);
    const std::string ascii(40, 'a');
    control->setSlotText(fbItemBitmapCtrl::TopLeft, ascii.c_str());
    // A slot holds at most 31 bytes of text; the other nine are dropped.
    EXPECT_EQ(std::string(control->getSlotText(fbItemBitmapCtrl::TopLeft)), std::string(31, 'a'));
    // 30 ASCII bytes then a two-byte character: it does not fit whole.
    const std::string split = std::string(30, 'b') + "\xc3\xa9" + "c";
    control->setSlotText(fbItemBitmapCtrl::TopLeft, split.c_str());
    // 30 + 2 bytes would pass the limit of 31, so the cut falls before the whole character. The
    // "c" behind it is not pulled into the free byte.
    EXPECT_EQ(std::string(control->getSlotText(fbItemBitmapCtrl::TopLeft)), std::string(30, 'b'));
    // Null is accepted and empties the slot.
    control->setSlotText(fbItemBitmapCtrl::TopLeft, nullptr);
    EXPECT_STREQ(control->getSlotText(fbItemBitmapCtrl::TopLeft), "");
    // A long badge text still draws through the bounded shadow copy.
    control->setBadge(0, String(std::string(40, '\xe2').c_str()), true);
    (void)draws(control);
}

TEST_F(FbItemBitmapCtrlTest, BackgroundsShowUnlessTheIconIsDragged)
{
    fbItemBitmapCtrl* control = icon("iconMarks", "extent = \"60 40\";");
    ASSERT_NE(control, nullptr);
    control->mShowWarning = true;
    control->mSelected = true;
    // The warning and the selection both cover the full extent, so having both set gives two equal
    // draws.
    EXPECT_EQ(draws(control), (std::vector<std::string>{"bitmap (10,20,60,40)", "bitmap (10,20,60,40)"}));
    Con::evaluateText("iconMarks.dragOn = 1;");
    EXPECT_TRUE(draws(control).empty());
}

TEST_F(FbItemBitmapCtrlTest, DisablingThePictureReadsAScriptBoolean)
{
    fbItemBitmapCtrl* control = icon("iconOff", "extent = \"100 100\"; bitmap = \"itemicons:/pic.png\";");
    ASSERT_NE(control, nullptr);
    const struct
    {
        const char* argument;
        // Words count as true only if they spell it, in either case, and numbers if they are not
        // zero. "0.5" would fail if the text were cut to an integer first, and "yes" is no number,
        // so it reads as false.
        bool hidden;
    } cases[] = {{"TRUE", true}, {"2", true}, {"0.5", true}, {"yes", false}, {"0", false}, {"", false}};
    for (const auto& c : cases)
    {
        Con::evaluateText((std::string("iconOff.disableBitmap(\"") + c.argument + "\");").c_str());
        EXPECT_EQ(control->isBitmapDisabled(), c.hidden) << c.argument;
        EXPECT_EQ(draws(control).empty(), c.hidden) << c.argument;
    }
}

TEST_F(FbItemBitmapCtrlTest, PressesStoreWhereAndHowThenRunTheActionThenTheCommand)
{
    // Each field appends a word of its own, so the log shows which scripts ran and in what order.
    fbItemBitmapCtrl* control =
        icon("iconPress", "command = \"$ipLog = $ipLog @ \\\"command;\\\";\";"
                          "clickAction = \"$ipLog = $ipLog @ \\\"click;\\\";\";"
                          "rightClickAction = \"$ipLog = $ipLog @ \\\"right;\\\";\";"
                          "mouseUpAction = \"$ipLog = $ipLog @ \\\"up;\\\";\";"
                          "mouseMoveAction = \"$ipLog = $ipLog @ \\\"move;\\\";\";"
                          "dragAction = \"$ipLog = $ipLog @ \\\"drag;\\\";\";"
                          "overAction = \"$ipLog = $ipLog @ \\\"over;\\\";\";"
                          "outAction = \"$ipLog = $ipLog @ \\\"out;\\\";\";");
    ASSERT_NE(control, nullptr);
    Con::setVariable("$ipLog", "");
    control->onMouseDown(pressAt(12, 34, 5));
    EXPECT_EQ(control->mLeftPressPoint, Point2I(12, 34));
    EXPECT_EQ(control->mPressModifiers, 5);
    control->onRightMouseDown(pressAt(56, 78, 2));
    EXPECT_EQ(control->mRightPressPoint, Point2I(56, 78));
    // Both buttons share one modifier field, so the right press replaces the 5, while the two
    // press points are kept apart.
    EXPECT_EQ(control->mPressModifiers, 2);
    for (auto handler : {&fbItemBitmapCtrl::onMouseUp, &fbItemBitmapCtrl::onMouseMove, &fbItemBitmapCtrl::onMouseDragged,
                         &fbItemBitmapCtrl::onMouseEnter, &fbItemBitmapCtrl::onMouseLeave})
        (control->*handler)(GuiInputEvent{});
    // The left press runs its action and then the command. The right press runs its action alone,
    // and the five handlers of the loop add one word each.
    EXPECT_STREQ(Con::getVariableText("$ipLog"), "click;command;right;up;move;drag;over;out;");

    // A dragged icon ignores presses: no action, no command, nothing stored.
    Con::evaluateText("iconPress.dragOn = 1; $ipLog = \"\";");
    control->onMouseDown(pressAt(1, 1, 1));
    EXPECT_STREQ(Con::getVariableText("$ipLog"), "");
    // Still the point of the first press: the dragged icon returns before storing (1, 1).
    EXPECT_EQ(control->mLeftPressPoint, Point2I(12, 34));
    Con::setVariable("$ipLog", "");
}

// A list rebuilt by an icon's own action deletes the icon under its handler:
// what the handler does after the action finds the icon gone, not freed.
TEST_F(FbItemBitmapCtrlTest, AnActionThatDeletesItsIconEndsTheHandlerSafely)
{
    const struct
    {
        const char* field;
        void (fbItemBitmapCtrl::*handler)(const GuiInputEvent&);
    } cases[] = {{"clickAction", &fbItemBitmapCtrl::onMouseDown},
                 {"mouseMoveAction", &fbItemBitmapCtrl::onMouseMove},
                 {"rightClickAction", &fbItemBitmapCtrl::onRightMouseDown}};
    for (const auto& c : cases)
    {
        Con::setVariable("$igCommand", "");
        // The name can be used again because each case deletes its icon. The command is set on all
        // of them, so a handler that went on to run it after the deletion would leave a 1 in
        // $igCommand.
        fbItemBitmapCtrl* control = icon(
            "iconGone", std::string(c.field) + " = \"iconGone.delete();\"; command = \"$igCommand = 1;\";");
        ASSERT_NE(control, nullptr) << c.field;
        (control->*c.handler)(pressAt(3, 4, 0));
        // Proves that the action really ran; without this an empty $igCommand would say nothing.
        EXPECT_EQ(Sim::lookupObject("iconGone"), nullptr) << c.field;
        EXPECT_STREQ(Con::getVariableText("$igCommand"), "") << c.field;
    }
    Con::setVariable("$igCommand", "");
}

TEST_F(FbItemBitmapCtrlTest, TheLastIconGoneReleasesTheOverlaysAndTheNextLoadsThemAgain)
{
    auto loaded = []
    {
        // Each loaded texture adds 1, so a full set is 2 backgrounds and 10 badges, 12 in all.
        std::size_t count = !fbItemBitmapCtrl::getWarningTexture().isNull() +
                            !fbItemBitmapCtrl::getSelectionTexture().isNull();
        for (const GFXTexHandle& texture : fbItemBitmapCtrl::getBadgeTextures())
            count += !texture.isNull();
        return count;
    };
    // Plain new is enough: the constructor loads the shared textures without the icon being
    // registered or shown. The counts hold only if no other icon is alive at this point.
    auto* first = new fbItemBitmapCtrl;
    auto* second = new fbItemBitmapCtrl;
    EXPECT_EQ(loaded(), 12u);
    EXPECT_EQ(fbItemBitmapCtrl::getBadgeTextures().size(), 10u);
    delete first;
    EXPECT_EQ(loaded(), 12u) << "another icon still uses them";
    delete second;
    EXPECT_EQ(loaded(), 0u);
    // The list itself is emptied, not filled with null handles, so code that indexes it must check
    // its size once no icon is left.
    EXPECT_TRUE(fbItemBitmapCtrl::getBadgeTextures().empty());

    auto* again = new fbItemBitmapCtrl;
    EXPECT_EQ(loaded(), 12u);
    delete again;
}

TEST_F(FbItemBitmapCtrlTest, MissingOverlayFilesLeaveEmptyPlacesThatDrawNothing)
{
    // Both files must be spoiled before the first icon is created, as the overlays are loaded
    // then. One file is absent and the other empty, and both have to end as a null texture.
    std::filesystem::remove(mFolder.native("art/gui/panels/warning.png"));
    mFolder.write("art/gui/panels/icon_loaded.png", "");
    fbItemBitmapCtrl* control = icon("iconMissing", "extent = \"60 40\";");
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(fbItemBitmapCtrl::getWarningTexture().isNull());
    ASSERT_EQ(fbItemBitmapCtrl::getBadgeTextures().size(), 10u) << "a missing one keeps its place";
    // Badges are found by index, so the gap has to stay: if the list closed up, index 9 would no
    // longer reach the schematic picture.
    EXPECT_TRUE(fbItemBitmapCtrl::getBadgeTextures()[8].isNull());
    control->mShowWarning = true;
    control->mSelected = true;
    control->setBadge(8, String(), true);
    control->setBadge(9, String(), true);
    // Only the selection and the schematic badge, which closes up to the edge.
    EXPECT_EQ(draws(control), (std::vector<std::string>{"bitmap (10,20,60,40)", "bitmap (53,25,8,15)"}));
}
} // namespace fb_item_bitmap_ctrl_test
