/*
 * Renders a tree view control on a recording device and compares the text of its draws with exact
 * positions, images and colours, then drives its rename field, its natural-order sort and its
 * allocation count. A test builds a tree by script or by item calls, has buildVisibleTree turn the
 * open items into rows, and passes the tree to drawn(), which returns just the draws of that one
 * render. The rename tests add real script objects to the tree, so that a typed name can be looked
 * up again afterwards. Rows are 20 high and a level of depth is 16 wide, which is where the
 * expected coordinates come from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/sim/simGroup.h"
#include "core/stream/memStream.h"
#include "core/util/addressSanitizer.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/treeViewScreenTest.h"
#include "support/exportedFunction.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

#if defined(QUENOR_ADDRESS_SANITIZER)
// Declared by hand and only under the sanitizer macro, since other builds have no such symbol to
// link against.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace treeViewRenderTest
{
// Heap allocations counted while counting is on, through the address
// sanitizer's allocation hooks (installed once, for the whole program).
std::atomic<bool> gTreeCounting{false};
// The hooks stay in place once installed, so it is the flag above that keeps allocations outside a
// measured stretch out of this total. A test sets the total to 0 before it raises the flag.
std::atomic<std::uint64_t> gTreeAllocations{0};

// Returns whether allocations can be counted at all; the allocation test skips itself on false.
bool countAllocations()
{
#if defined(QUENOR_ADDRESS_SANITIZER)
    // A function-local static runs its initializer once, so repeated calls do not install the
    // hooks again. The lambdas capture nothing, which is what lets them turn into the plain
    // function pointers the call takes.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(
                                      [](const volatile void*, std::size_t)
                                      {
                                          // Runs inside the allocator, so it must not allocate
                                          // itself; an atomic load and add do not. Relaxed order
                                          // is enough because nothing but the total is read from
                                          // it.
                                          if (gTreeCounting.load(std::memory_order_relaxed))
                                              gTreeAllocations.fetch_add(1, std::memory_order_relaxed);
                                      },
                                      [](const volatile void*) {}) != 0;
    return installed;
#else
    return false;
#endif
}

using Item = GuiTreeViewCtrl::Item;

// The skin's 13 images are 10 + i pixels wide and 20 high, side by side
// after a one-pixel separator each: 222 x 22 texels in all.
constexpr float kSkinWidth = 222.0f;
constexpr float kSkinHeight = 22.0f;

// Gives the source rectangle of a skin image in the form drawsText writes it. The left edge sums
// the widths before it plus one each: image 1 starts at 11, image 2 at 11 + 12 = 23, and image 6
// at 66 + 15 = 81, which makes "(81,1,16,20)".
std::string skinSource(int image)
{
    std::int32_t left = 0;
    for (int i = 0; i < image; ++i)
        left += 11 + i;
    return "(" + std::to_string(left) + ",1," + std::to_string(10 + image) + ",20)";
}

class GuiTreeViewRenderTest : public test::TreeViewScreenTest
{
protected:
    GuiTreeViewRenderTest() : TreeViewScreenTest("tvrender", "", "") {}

    // Writes an opaque one-colour PNG into the test's folder. It returns void because ASSERT_TRUE
    // needs that; a failure there leaves this helper only, and the calling test goes on.
    void writeIcon(const std::string& file, std::uint32_t w, std::uint32_t h)
    {
        GBitmap bitmap(w, h, false, GFXFormatR8G8B8A8);
        bitmap.fill(ColorI(10, 20, 30, 255));
        MemStream stream(1 << 16);
        ASSERT_TRUE(bitmap.writeBitmap("png", stream));
        // The length is passed along because PNG data holds zero bytes, at which a plain C string
        // would end. The stream's size counts what was written, not the capacity reserved above.
        mFolder.write(file, std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
    }
    /// The draws of one render of the tree.
    std::string drawn(GuiTreeViewCtrl* t)
    {
        // The device keeps the draws of earlier renders, so the index of the first new one is
        // noted before rendering and the text starts there.
        const std::size_t first = mDevice->draws.size();
        t->runBeforeRender();
        t->onRender(t->getGlobalPosition(), RectI(Point2I(0, 0), Point2I(1024, 768)));
        return test::drawsText(*mDevice, first, kSkinWidth, kSkinHeight);
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

// ---- Drawing -------------------------------------------------------------------------------

TEST_F(GuiTreeViewRenderTest, OnlyChildUnderTheHiddenRootHasNoLineButItsIndent)
{
    // With the root hidden, "only" takes row 0, hence y 2, yet it keeps the indent of depth 1. The
    // comparison is for the whole text, so a line image drawn in front of the label would fail it.
    GuiTreeViewCtrl* t = tree("tvOnly", "showRoot = 0;");
    const std::int32_t root = t->insertItem(0, "root", "", "", 0, 0);
    t->insertItem(root, "only", "", "", 0, 0);
    t->buildVisibleTree(false);
    // depth 16 + image 0's 10 + text offset 2 + 2.
    EXPECT_EQ(drawn(t), "text 4 at 30,2 7,7,7\n");
}

TEST_F(GuiTreeViewRenderTest, ExpandButtonsFollowTheVariant)
{
    // Rows with both items open: root at y 0, p at 20, c at 40, q at 60. While p is closed, c has
    // no row and q stands at 40.
    GuiTreeViewCtrl* t = tree("tvButtons");
    const std::int32_t root = t->insertItem(0, "root", "", "", 0, 0);
    const std::int32_t p = t->insertItem(root, "p", "", "", 0, 0);
    t->insertItem(root, "q", "", "", 0, 0);
    t->insertItem(p, "c", "", "", 0, 0);
    ASSERT_TRUE(t->setItemExpanded(root, true));
    t->buildVisibleTree(false);
    // p has a parent and a next sibling: variant 3, drawn at depth 1 on row 1.
    EXPECT_TRUE(has(drawn(t), "bitmap (16,20,20,20) " + skinSource(10) + "\n"));
    // Opening p swaps its image 10, 20 wide, for image 6, 16 wide, at the same place. The visible
    // rows must be rebuilt first, since c gets its row only then.
    ASSERT_TRUE(t->setItemExpanded(p, true));
    t->buildVisibleTree(false);
    const std::string open = drawn(t);
    EXPECT_TRUE(has(open, "bitmap (16,20,16,20) " + skinSource(6) + "\n")) << open;
    // c continues p's sibling list with image 11 one level up, and is the
    // only (last) child of p: image 1.
    EXPECT_TRUE(has(open, "bitmap (16,40,21,20) " + skinSource(11) + "\n")) << open;
    // c is at depth 2, so its own image starts at 2 x 16 = 32, while the line that carries on to q
    // is drawn at 16.
    EXPECT_TRUE(has(open, "bitmap (32,40,11,20) " + skinSource(1) + "\n")) << open;
}

TEST_F(GuiTreeViewRenderTest, IconsAreCentredWhenTheRowIsTallEnough)
{
    // One icon is lower than the 20 high row and one is higher, so that both the centred and the
    // uncentred placement are drawn. The files are written before the table that names them is
    // built.
    writeIcon("tall.png", 8, 18);
    writeIcon("taller.png", 8, 24);
    GuiTreeViewCtrl* t = tree("tvIconsDrawn");
    ASSERT_TRUE(t->buildIconTable(":tall:taller:99"));
    t->insertItem(0, "a", "", "", 1, 1);
    t->insertItem(0, "b", "", "", 2, 2);
    // An index past the table draws nothing.
    t->insertItem(0, "c", "", "", 40, 40);
    t->buildVisibleTree(false);
    // An 18 high icon leaves 2 free in its row and is put 1 down, at y 1. The 24 high one does not
    // fit, so it stays at its row's top, y 20, instead of moving up into the row before.
    const std::string out = drawn(t);
    // Each icon is drawn after the pen moved by its width.
    EXPECT_TRUE(has(out, "bitmap (8,1,8,18) ")) << out;
    EXPECT_TRUE(has(out, "bitmap (8,20,8,24) ")) << out;
    // Rows of line, icon and text, then the last one without an icon.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3 + 3 + 2) << out;
}

TEST_F(GuiTreeViewRenderTest, SelectedRowUnderThePointerFillsSelectedAndWritesHighlighted)
{
    GuiTreeViewCtrl* t = tree("tvHighlight");
    const std::int32_t a = t->insertItem(0, "abc", "", "", 0, 0);
    t->insertItem(0, "de", "", "", 0, 0);
    t->buildVisibleTree(false);
    t->addSelection(a, false, true);
    // The point lies in the label of row 0, so the row is selected and hovered at once. The
    // assertion after it makes sure that the hover was noticed before any colour is judged.
    t->onMouseMove(event(Point2I(14, 10)));
    ASSERT_TRUE(t->itemById(a)->has(Item::HoverText));
    // Three letters of 7 are 21, plus 2 on each side 25, which is the box from 12 to 36 with both
    // ends counted. The text starts at 14.
    const std::string out = drawn(t);
    // The box: the label's 3 x 7 plus 2 x 2, from the pen after image 0 and
    // the text offset; the text 2 further in.
    EXPECT_TRUE(has(out, "fill 12,0-36,19 1,2,3\ntext 3 at 14,2 8,8,8\n")) << out;
    // Leaving takes away the hover but not the selection: the fill stays as it was and the text
    // colour goes from 8,8,8 to 9,9,9.
    t->onMouseLeave(event(Point2I(500, 500)));
    EXPECT_TRUE(has(drawn(t), "fill 12,0-36,19 1,2,3\ntext 3 at 14,2 9,9,9\n"));
}

TEST_F(GuiTreeViewRenderTest, DragBetweenRowsDrawsTheGreyMarker)
{
    GuiTreeViewCtrl* t = tree("tvMarker");
    t->insertObject(0, Sim::lookupObject(eval("return new ScriptObject(tvMarkerA);").c_str()), true);
    const std::int32_t b = t->insertItem(0, "b", "", "", 0, 0);
    t->insertItem(0, "c", "", "", 0, 0);
    t->buildVisibleTree(false);
    t->addSelection(b, false, true);
    // The press at y 30 is on b, the middle row. The drag ends at y 57, which is 17 down in c's
    // row from 40 to 59, near enough to its lower edge to mean a drop below c.
    t->onMouseDown(event(Point2I(14, 30)));
    t->onMouseDragged(event(Point2I(14, 57)));
    ASSERT_EQ(t->dropMode(), GuiTreeViewCtrl::DropBelow);
    const std::string out = drawn(t);
    // The marker lies at y 60, the lower edge of c's row, and not at the pointer's 57.
    EXPECT_TRUE(has(out, "line 0,60-250,60 128,128,128\n")) << out;
    t->onMouseUp(event(Point2I(14, 57)));
    // Releasing the button ends the drag, and the next render must have no line left.
    EXPECT_FALSE(has(drawn(t), "line "));
}

TEST_F(GuiTreeViewRenderTest, WidthOnlyTooltipsShowForLabelsOutOfView)
{
    // The view is 60 wide. At 7 a letter, "ab" takes 14 and fits, while the eleven letters of the
    // other label take 77 and reach out of view whatever the indent.
    eval("new GuiScrollCtrl(tvTipScroll) { profile = tvrenderSkin; position = \"0 0\"; extent = \"60 60\"; "
         "hScrollBar = \"alwaysOff\"; vScrollBar = \"alwaysOff\"; "
         "new GuiTreeViewCtrl(tvTips) { profile = tvrenderSkin; itemHeight = 20; tooltipOnWidthOnly = 1; }; };");
    auto* scroll = object<GuiScrollCtrl>("tvTipScroll");
    mCanvas->addObject(scroll);
    auto* t = object<GuiTreeViewCtrl>("tvTips");
    const std::int32_t shortOne = t->insertItem(0, "ab", "", "", 0, 0);
    const std::int32_t longOne = t->insertItem(0, "abcdefghijk", "", "", 0, 0);
    t->itemById(shortOne)->tooltip = "row tip";
    t->itemById(longOne)->tooltip = "row tip";
    t->buildVisibleTree(false);
    scroll->computeSizes();
    // Tells which tip was shown by its number of glyphs: "row tip" has six letters beside the
    // blank, the control's own "x" has one. If neither matches, the raw draws are returned, so
    // that the failure message shows them.
    auto tipGlyphs = [&](const Point2I& at)
    {
        const std::size_t first = mDevice->draws.size();
        (void)t->mRenderTooltipDelegate(at, at, "x");
        std::string out = test::drawsText(*mDevice, first);
        return has(out, "text 6 ") ? "row" : has(out, "text 1 ") ? "control" : out;
    };
    // The row with the short label has a tip too, but with tooltipOnWidthOnly set the control's
    // tip is shown for it.
    EXPECT_EQ(std::string(tipGlyphs(t->toGlobalCoord(Point2I(15, 10)))), "control");
    EXPECT_EQ(std::string(tipGlyphs(t->toGlobalCoord(Point2I(15, 30)))), "row");
}

TEST_F(GuiTreeViewRenderTest, RowsAllocateNothingBeyondTheirDraws)
{
    if (!countAllocations())
        GTEST_SKIP() << "allocations are counted through the address sanitizer";
    // Compares two renders of one tree that differ by 25 rows. The fixed cost of a render is in
    // both counts and drops out of the difference, which must then equal the cost of the bare
    // draws of 25 rows.
    GuiTreeViewCtrl* t = tree("tvAllocations");
    const std::int32_t root = t->insertItem(0, "root", "", "", 0, 0);
    ASSERT_TRUE(t->setItemExpanded(root, true));
    // Renders once uncounted, so that whatever the first render after a change sets up is not
    // charged to the rows. Only onRender is counted; rebuilding the rows and writing the draws as
    // text stay outside the flag.
    auto allocationsOfARender = [&]
    {
        t->buildVisibleTree(false);
        (void)drawn(t);
        gTreeAllocations = 0;
        gTreeCounting = true;
        t->onRender(t->getGlobalPosition(), RectI(Point2I(0, 0), Point2I(1024, 768)));
        gTreeCounting = false;
        return gTreeAllocations.load();
    };
    // The label is four bytes of UTF-8 but three characters, so a conversion that allocated for
    // each row would show up in the difference.
    for (int i = 0; i < 4; ++i)
        t->insertItem(root, "r\xc3\xa9w", "", "", 0, 0);
    const std::uint64_t few = allocationsOfARender();
    for (int i = 0; i < 25; ++i)
        t->insertItem(root, "r\xc3\xa9w", "", "", 0, 0);
    const std::uint64_t many = allocationsOfARender();
    // The root, 4 rows and 25 more. At 20 each they take 600, which fits into the 768 high update
    // rectangle, so no row is left out for being below it.
    ASSERT_EQ(t->visibleItems().size(), 30u);

    // What the 25 more rows' own draws cost: the row's clip, a line image
    // and a label each.
    GFXDrawHelper* draw = guiDrawHelper();
    GuiControlProfile* profile = t->getControlProfile();
    // rowDraws uses these pointers without asking, so a null one has to end the test here.
    ASSERT_TRUE(draw && profile && profile->mFont.getPointer() && profile->mTextureObject.getPointer());
    const char16_t label[] = u"r\u00e9w";
    // Makes the same draws as the 25 added rows, straight on the device and the draw helper,
    // without the tree. Their rows begin at y 40 here, but only the number and kind of the calls
    // matter to the count.
    auto rowDraws = [&]
    {
        for (int i = 0; i < 25; ++i)
        {
            GFXDevice::get()->setClipRect(RectI(0, 40 + 20 * i, 1024, 20));
            draw->drawBitmapRegion(profile->mTextureObject.getPointer(), Point2I(16, 40 + 20 * i),
                                   profile->getBitmapArrayRects()[2]);
            (void)draw->drawTextN(profile->mFont.getPointer(), Point2I(40, 40 + 20 * i), label, 3,
                                  profile->mFontColors);
        }
    };
    // The first run is a warm-up, as in allocationsOfARender; the second is the one counted.
    rowDraws();
    gTreeAllocations = 0;
    gTreeCounting = true;
    rowDraws();
    gTreeCounting = false;
    EXPECT_EQ(many - few, gTreeAllocations.load()) << few << " " << many;
}

// ---- Rename field ---------------------------------------------------------------------------

class GuiTreeViewRenameTest : public GuiTreeViewRenderTest
{
protected:
    /// A tree of one group holding tvLamp<tag> and tvChair<tag>, open.
    GuiTreeViewCtrl* renameTree(const std::string& tag, const std::string& fields = "")
    {
        // The field takes the tree's profile; keys reach it only as the first
        // responder, which a profile that takes no keys never makes it.
        eval(mProfileName + ".canKeyFocus = 1;");
        // The tag goes into the names of the tree and its objects, so that one test can build
        // several trees without their names clashing.
        GuiTreeViewCtrl* t = tree("tvRename" + tag, fields);
        auto* top = dynamic_cast<SimGroup*>(Sim::lookupObject(
            eval("return new SimGroup(tvRoom" + tag + ") { new ScriptObject(tvLamp" + tag +
                 ") { internalName = \"lampInside\"; }; new ScriptObject(tvChair" + tag + "); };")
                .c_str()));
        // The room must be expanded and the rows rebuilt once more before the lamp and the chair
        // have rows. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value.
        Item* root = t->showObjectTree(top, true);
        t->buildVisibleTree(false);
        EXPECT_TRUE(root && t->setItemExpanded(root->id, true));
        t->buildVisibleTree(false);
        return t;
    }
    static std::int32_t itemIdOf(GuiTreeViewCtrl* t, const std::string& name)
    {
        const Item* item = t->itemForObject(Sim::lookupObject(name.c_str()));
        // 0 stands for "no item"; the tree refuses it as an invalid id.
        return item ? item->id : 0;
    }
    // Replaces the whole text and then sends one key down, straight to the field. The cases below
    // expect key 3 to apply the text and key 9 to drop it.
    static void type(GuiTextEditCtrl* field, const char* text, std::uint32_t endKey)
    {
        field->setText(text);
        GuiInputEvent e;
        e.keyCode = endKey;
        (void)field->onKeyDown(e);
    }
    static std::string nameOf(const char* object)
    {
        SimObject* o = Sim::lookupObject(object);
        // Keeps an object without a name, "", apart from one that cannot be found, "<gone>".
        return o ? std::string(o->getName() ? o->getName().c_str() : "") : "<gone>";
    }
};

TEST_F(GuiTreeViewRenameTest, EnterRenamesAndEscapeCancels)
{
    // One row per way a rename can end. With renameInternal the text goes to the internal name,
    // which accepts quotes and brackets that an object name does not. A handler that returns true
    // keeps the tree from renaming; one that returns false lets it go on.
    struct Case
    {
        const char* fields;
        const char* handler;
        std::uint32_t key;
        const char* typed;
        const char* expectName;
        const char* expectInternal;
    } cases[] = {
        {"", "", 3, "tvLampNew0", "tvLampNew0", "lampInside"},
        {"renameInternal = 1;", "", 3, "free \"text\");", "tvLamp1", "free \"text\");"},
        {"", "return true;", 3, "tvLampNew2", "tvLamp2", "lampInside"},
        {"", "return false;", 3, "tvLampNew3", "tvLampNew3", "lampInside"},
        {"", "", 9, "tvLampNew4", "tvLamp4", "lampInside"},
        // Not a valid object name: refused, the name is kept.
        {"", "", 3, "bad\"name);", "tvLamp5", "lampInside"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // n is already one ahead after this line: the tag of the sixth case is "5", while n is 6
        // where the log is checked.
        const std::string tag = std::to_string(n++);
        GuiTreeViewCtrl* t = renameTree(tag, c.fields);
        if (*c.handler)
            eval("function tvRename" + tag + "::handleRenameObject(%this, %name, %obj) { " + c.handler + " }");
        // Held by pointer, since a lookup by the old name would find nothing once the rename has
        // worked.
        SimObjectPtr<SimObject> lamp(Sim::lookupObject(("tvLamp" + tag).c_str()));
        eval("tvRename" + tag + ".showItemRenameCtrl(" + std::to_string(itemIdOf(t, "tvLamp" + tag)) + ");");
        GuiTextEditCtrl* field = t->renameCtrl();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getControlProfile(), t->getControlProfile());
        EXPECT_TRUE(field->isFirstResponder()) << "it takes the keys the name is typed with";
        // The field opens with the name it is going to change: the internal one when the case sets
        // renameInternal, otherwise the object's name.
        EXPECT_EQ(std::string(field->getEditText()), std::string(*c.fields ? "lampInside" : ("tvLamp" + tag).c_str()));
        test::LogCapture log;
        type(field, c.typed, c.key);
        // The item is let go as soon as the key is handled. The field itself is checked further
        // down, after a draw, because it is the draw that takes it away.
        EXPECT_EQ(t->renamingItem(), nullptr) << tag;
        ASSERT_NE(lamp.getPointer(), nullptr);
        // Only expected names with "New" in them are compared as written; in the other cases the
        // lamp must still have the name it was created with.
        EXPECT_EQ(std::string(lamp->getName() ? lamp->getName().c_str() : ""),
                  std::string(c.expectName).find("New") != std::string::npos ? c.expectName
                                                                              : ("tvLamp" + tag).c_str())
            << tag;
        EXPECT_EQ(std::string(lamp->getInternalName().c_str()), c.expectInternal) << tag;
        if (n == 6)
        {
            // The refused name must leave at least one line in the log, so that the user is told
            // why nothing changed.
            EXPECT_FALSE(log.lines().empty());
        }
        (void)drawn(t);
        EXPECT_EQ(t->renameCtrl(), nullptr) << tag;
    }
    EXPECT_EQ(Sim::lookupObject("tvLampNew0") != nullptr, true);
}

TEST_F(GuiTreeViewRenameTest, SecondItemKeepsTheTypedTextAndBadIdsAreRefused)
{
    GuiTreeViewCtrl* t = renameTree("S");
    t->showItemRenameCtrl(t->itemById(itemIdOf(t, "tvLampS")));
    GuiTextEditCtrl* field = t->renameCtrl();
    ASSERT_NE(field, nullptr);
    field->setText("tvSecondName");
    // Asking for a second item while the field is open moves the same field to that item and keeps
    // its text. The text typed for the lamp therefore ends up as the chair's name, and the lamp
    // keeps its own.
    t->showItemRenameCtrl(t->itemById(itemIdOf(t, "tvChairS")));
    EXPECT_EQ(t->renameCtrl(), field);
    (void)drawn(t);
    // A draw removes the field only after renaming has ended, so it must survive this one.
    EXPECT_TRUE(field->isVisible());
    t->onRenameValidate();
    EXPECT_EQ(nameOf("tvSecondName"), "tvSecondName");
    EXPECT_EQ(Sim::lookupObject("tvChairS"), nullptr);
    EXPECT_EQ(nameOf("tvLampS"), "tvLampS");
    // Nothing in progress: both do nothing.
    t->onRenameValidate();
    t->cancelRename();

    test::LogCapture log;
    eval("tvRenameS.showItemRenameCtrl(0);");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "GuiTreeViewCtrl::showItemRenameCtrl - invalid item id '0'"));
}

TEST_F(GuiTreeViewRenameTest, LongUtf8TextIsCutAtACharacter)
{
    GuiTreeViewCtrl* t = renameTree("U", "renameInternal = 1;");
    t->showItemRenameCtrl(t->itemById(itemIdOf(t, "tvLampU")));
    // Two bytes at a time give 1100 bytes, or 550 characters, which is more than the 1024 bytes a
    // name may take.
    std::string text;
    while (text.size() < 1100)
        text += "\xc3\xa9";
    t->renameCtrl()->setText(text.c_str());
    t->onRenameValidate();
    const std::string internal = Sim::lookupObject("tvLampU")->getInternalName().c_str();
    EXPECT_LE(internal.size(), 1024u);
    EXPECT_GT(internal.size(), 1000u);
    // Each character is two bytes, so an odd length would mean that the cut went through the
    // middle of one. The lower bound above shows that the text was shortened and not dropped.
    EXPECT_EQ(internal.size() % 2, 0u);
}

TEST_F(GuiTreeViewRenameTest, SecondClickOnTheSelectedLabelOpensTheField)
{
    GuiTreeViewCtrl* t = renameTree("M", "objectNamesOnly = 1;");
    Item* lamp = t->itemById(itemIdOf(t, "tvLampM"));
    // The indent of depth 1, the row's line image and its icons come before the label; 4 more is
    // inside it. The y is the middle of row 1, which the next line confirms to be the lamp's.
    const Point2I label(16 + t->arrayImageWidth(7) + t->iconStripWidth(lamp) + 4, 20 + 10);
    ASSERT_EQ(t->visibleItems()[1], lamp);
    // The first click selects the lamp, and the second finds it selected and opens the field.
    for (int i = 0; i < 2; ++i)
    {
        t->onMouseDown(event(label));
        t->onMouseUp(event(label));
    }
    EXPECT_EQ(t->renamingItem(), lamp);
    ASSERT_NE(t->renameCtrl(), nullptr);
    // The next press ends renaming; the field goes at the next draw.
    t->onMouseDown(event(label));
    (void)drawn(t);
    EXPECT_EQ(t->renameCtrl(), nullptr);
}

// ---- Natural-order sort -------------------------------------------------------------------

TEST_F(GuiTreeViewRenderTest, KrnSortOrdersTheTopLevelNaturally)
{
    GuiTreeViewCtrl* t = tree("tvKrn");
    // Follows the nextSibling links from the given item, so the text shows the order as it is
    // linked.
    auto names = [&](const Item* head)
    {
        std::string out;
        for (const Item* at = head; at; at = at->nextSibling)
            out += std::string(at->getText()) + ",";
        return out;
    };
    for (const char* text : {"Item 10", "b", "Item 2", "Item 1", "C"})
        t->insertItem(0, text, "", "", 0, 0);
    // Ids are given in order of insertion from 1, so 2 is "b", the second text of the list above.
    const std::int32_t parent = t->itemById(2)->id;
    t->insertItem(parent, "z", "", "", 0, 0);
    t->insertItem(parent, "y", "", "", 0, 0);
    const std::int32_t empty = t->insertItem(0, "a", "", "", 0, 0);
    // Makes "a" a parent by its flag alone, with no child below it.
    t->itemById(empty)->setVirtualParent(true);
    eval("tvKrn.KRN_sort();");
    // Digits are compared as numbers, so 2 comes before 10, and capitals come before small
    // letters. The children of "b" keep their order z, y, as this call sorts the top level only.
    EXPECT_EQ(names(t->firstRootItem()), "C,Item 1,Item 2,Item 10,a,b,");
    EXPECT_EQ(names(t->itemById(parent)->firstChild), "z,y,");
    eval("tvKrn.KRN_sort(true, true, false);");
    // "a" is a parent too: a plain virtual parent counts without children.
    EXPECT_EQ(names(t->firstRootItem()), "a,b,C,Item 1,Item 2,Item 10,");
    // This call goes below the top level too, so "b" now has its children in order. The one
    // without children must come through it with its null link intact.
    EXPECT_EQ(names(t->itemById(parent)->firstChild), "y,z,");
    EXPECT_EQ(t->itemById(empty)->firstChild, nullptr);
    std::int32_t count = 0;
    for (const Item* at = t->firstRootItem(); at; at = at->nextSibling)
        ++count;
    // Sorting relinks the items, so they are counted again: five from the list and "a", with none
    // lost or linked twice.
    EXPECT_EQ(count, 6);
}

TEST_F(GuiTreeViewRenderTest, KrnSortThroughTheExportWaitsForStartUp)
{
    GuiTreeViewCtrl* t = tree("tvKrnExport");
    t->insertItem(0, "b", "", "", 0, 0);
    t->insertItem(0, "a", "", "", 0, 0);
    // Looked up by its exported name and called as outside code would call it, not through the
    // script console.
    const auto sort =
        test::MethodExport<void(GuiTreeViewCtrl*, bool, bool, bool)>("fnGuiTreeViewCtrl_KRN_sort");
    ASSERT_NE(sort, nullptr);
    {
        test::LogCapture log;
        sort(t, false, false, true);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling GuiTreeViewCtrl::KRN_sort"));
        EXPECT_EQ(std::string(t->firstRootItem()->getText()), "b");
    }
    // The flag is global to the program, so it is put back right after the call; left on, it would
    // break the tests that expect a refusal.
    EngineAPI::setEngineInitialized(true);
    sort(t, false, false, true);
    EngineAPI::setEngineInitialized(false);
    EXPECT_EQ(std::string(t->firstRootItem()->getText()), "a");
}
TEST_F(GuiTreeViewRenameTest, SleepingTakesAnOpenRenameFieldAway)
{
    GuiTreeViewCtrl* t = renameTree("Z");
    t->showItemRenameCtrl(t->itemById(itemIdOf(t, "tvLampZ")));
    // This pointer becomes null when its object is deleted, so it can tell a deleted field from
    // one that was only taken out of the tree.
    SimObjectPtr<GuiTextEditCtrl> field(t->renameCtrl());
    ASSERT_FALSE(field.isNull());
    // No draw comes after going to sleep, so the field has to go within this call and not at the
    // next render.
    t->onSleep();
    EXPECT_EQ(t->renameCtrl(), nullptr);
    EXPECT_TRUE(field.isNull());
    // Nothing is left to apply.
    t->onRenameValidate();
    EXPECT_EQ(nameOf("tvLampZ"), "tvLampZ");
}

} // namespace treeViewRenderTest
