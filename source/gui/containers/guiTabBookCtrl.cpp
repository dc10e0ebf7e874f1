// The tab book: its class record, fields and position enum, the page list
// kept in step with the children, tab layout in rows, selection, drawing,
// the mouse on the tab strip and the script face.
#include "gui/containers/guiTabBookCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiTabPageCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiGeometry.h"
#include "gui/core/guiExportCall.h"

namespace
{
// Keeps an ordered list of tab entries in step with the child pages, arranges the tabs in rows and
// shows the selected page. A click, a script call, a field write, an added page and the first wake
// all go through selectPage, which filters the request and passes it to showOnly; showOnly
// switches visibility and raises the script callback. layoutTabs turns the list into tab, strip
// and page rectangles, which the hit tests and the drawing then read, so it has to run after a
// change to the list, a title or the size. Callbacks can change the list or delete the book, so
// walks that may trigger them use copies of weak references.
constexpr const char* kTabBookDescription = "A control that allows to select from a set of tabbed pages.";
constexpr const char* kTabBookDoc =
    "@brief A container that shows one of its pages at a time and a strip of tabs to select them.\n\n"
    "Only GuiTabPageCtrls must be added to GuiTabBookCtrls.  If an object of a different class is added to "
    "the control, it will be reassigned to either the active page or the tab book's parent.\n\n"
    "@ingroup GuiContainers";

constexpr EnumTable::Value kTabPositionValues[] = {
    {AlignTop, "Top", "Tab headers on top edge."},
    {AlignBottom, "Bottom", "Tab headers on bottom edge."},
};
// The count is written by hand and has to follow the array above; a third position would need 3
// here.
constexpr EnumTable kTabPositionTable{2, kTabPositionValues};

// Bitmap-array states of a tab.
constexpr std::int32_t kTabSelected = 1;
constexpr std::int32_t kTabNormal = 2;
constexpr std::int32_t kTabHover = 3;
// Fills the rest of the strip beyond the last tab; drawTab uses only the three states above.
constexpr std::int32_t kTabStripEnd = 4;

} // namespace

const EngineTypeInfo& engineEnumType(GuiTabPosition)
{
    // Built on the first call, because the console type below asks for it while globals are still
    // being constructed.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiTabPosition>> sType(
        "GuiTabPosition", &EngineExportScope::root(),
        "Where the control should put the tab headers for "
        "selecting individual pages.\n\n@ingroup GuiContainers",
        EngineTypeKindEnum, &kTabPositionTable);
    return *sType;
}

std::int32_t TypeGuiTabPosition = -1;

namespace
{
EnumConsoleBaseType gTypeGuiTabPosition(&TypeGuiTabPosition, "TypeGuiTabPosition", "GuiTabPosition",
                                        &engineEnumType(GuiTabPosition{}));
} // namespace

ConcreteClassRep<GuiTabBookCtrl> GuiTabBookCtrl::sClassRep("GuiTabBookCtrl", "TypeGuiTabBookCtrl",
                                                           &GuiContainer::sClassRep, "Gui Containers",
                                                           kTabBookDescription);
std::int32_t TypeGuiTabBookCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiTabBookCtrl> gTypeGuiTabBookCtrlRef(&TypeGuiTabBookCtrlRef,
                                                                   "TypeGuiTabBookCtrlRef");

const EngineTypeInfo* GuiTabBookCtrl::staticGetType()
{
    // Evaluating the arguments asks GuiContainer for its type first, so the parent's type exists
    // before this one refers to it.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiTabBookCtrl, _Private::_ConcreteClassBase<GuiTabBookCtrl>>>
        sType("GuiTabBookCtrl", &EngineExportScope::root(), kTabBookDoc, GuiContainer::staticGetType());
    return &*sType;
}

// Routes a write of the field through selectPage, so that visibility and the callback follow. Text
// without a leading number parses as 0 and asks for the first page. While the book has no pages
// the write has no effect, since selectPage returns on an empty list.
bool GuiTabBookCtrl::setSelectedPageField(void* object, const char*, const char* data)
{
    // The selection alone changes the field.
    const long index = std::strtol(data, nullptr, 10);
    // The clamp comes before the narrowing, so a value too large for 32 bits becomes the maximum
    // and selects the last page instead of wrapping. Anything below -1 becomes -1, which
    // selectPage ignores.
    static_cast<GuiTabBookCtrl*>(object)->selectPage(
        static_cast<std::int32_t>(std::clamp<long>(index, -1, std::numeric_limits<std::int32_t>::max())));
    return false;
}

void GuiTabBookCtrl::registerFields()
{
    using C = GuiTabBookCtrl;
    beginFieldGroup("TabBook");
    addTypedField("tabPosition", TypeGuiTabPosition, fieldOffset(&C::mTabPosition),
                  "Where to place the tab page headers.");
    addTypedField("tabMargin", TypeS32, fieldOffset(&C::mTabMargin),
                  "Spacing to put between individual tab page headers.");
    addTypedField("minTabWidth", TypeS32, fieldOffset(&C::mMinTabWidth),
                  "Minimum width allocated to a tab page header.");
    addTypedField("tabHeight", TypeS32, fieldOffset(&C::mTabHeight), "Height of tab page headers.");
    addTypedField("allowReorder", TypeBool, fieldOffset(&C::mAllowReorder),
                  "Whether reordering tabs with the mouse is allowed.");
    addTypedField("defaultPage", TypeS32, fieldOffset(&C::mDefaultPage),
                  "Index of page to select on first onWake() call (-1 to disable).");
    addGuardedField("selectedPage", TypeS32, fieldOffset(&C::mSelectedPage), &setSelectedPageField, nullptr,
                    "Index of currently selected page.");
    addTypedField("frontTabPadding", TypeS32, fieldOffset(&C::mFrontTabPadding),
                  "X offset of first tab page header.");
    endFieldGroup("TabBook");
    Parent::registerFields();
}

GuiTabBookCtrl::GuiTabBookCtrl()
{
    mBounds.extent.set(400, 300);
    mIsContainer = true;
    mPages.reserve(12);
}

// ---- Pages ---------------------------------------------------------------------------------

bool GuiTabBookCtrl::acceptsAsChild(SimObject* object)
{
    // A null object fails the cast and is refused too. onChildAdded still has to cope with other
    // classes, since it tests the child again for itself.
    return dynamic_cast<GuiTabPageCtrl*>(object) != nullptr;
}

// Linear search by identity. Entries are made only from non-null pages, so a null page gives -1;
// callers rely on this when they pass on the result of a failed dynamic_cast.
std::int32_t GuiTabBookCtrl::indexOf(const GuiTabPageCtrl* page) const
{
    for (std::uint32_t i = 0; i < mPages.size(); ++i)
        if (mPages[i].page == page)
            return static_cast<std::int32_t>(i);
    return -1;
}

GuiTabPageCtrl* GuiTabBookCtrl::getSelectedPage() const
{
    // The reference is weak, so this turns null when the page is deleted.
    return mActivePage.getPointer();
}

void GuiTabBookCtrl::onChildAdded(GuiControl* child)
{
    Parent::onChildAdded(child);
    if (auto* page = dynamic_cast<GuiTabPageCtrl*>(child))
    {
        // The entry has to be in the list before the next steps: layoutTabs places only listed
        // pages and selectPage ignores a page it can't find.
        mPages.push_back(TabEntry{page, -1, RectI()});
        layoutTabs();
        // layoutTabs resizes pages only when the strip height changes. A second tab that fits into
        // the first row leaves the height alone, so the new page must be sized here.
        if (page->getFitBook())
            (void)page->resize(mPageRect.point, mPageRect.extent);
        // An inactive page is refused by selectPage and so joins the book without being selected.
        // The selection raises script callbacks that may delete the book, so nothing is touched
        // after it.
        selectPage(page);
        return;
    }
    Con::warnLine("GuiTabBookCtrl::onChildAdded - attempting to add NON GuiTabPageCtrl as child page");
    // The child leaves the book before it gets a new owner. The weak reference to the active page
    // is read only after that, so it reflects whatever the removal did.
    removeObject(child);
    if (GuiTabPageCtrl* active = mActivePage.getPointer())
    {
        active->addObject(child);
        return;
    }
    Con::warnLine(
        "GuiTabBookCtrl::onChildAdded - unable to find active page to reassign ownership of new child "
        "control to, placing on parent");
    if (GuiControl* parent = getParent())
        parent->addObject(child);
    else
        // Nobody would own it: it would outlive every reference to it.
        child->deleteObject();
}

void GuiTabBookCtrl::onChildRemoved(GuiControl* child)
{
    Parent::onChildRemoved(child);
    auto* page = dynamic_cast<GuiTabPageCtrl*>(child);
    const std::int32_t index = indexOf(page);
    // A plain control passing through on its way to a page changes no page.
    if (!page || index < 0)
        return;
    mPages.erase(static_cast<std::uint32_t>(index));
    // Weak references clear themselves only when the page is deleted. A page that moves to another
    // parent is still alive, so both must be dropped by hand.
    if (mActivePage.getPointer() == page)
        mActivePage = nullptr;
    if (mHoverPage.getPointer() == page)
        mHoverPage = nullptr;
    // A book being deleted loses its pages one by one; it selects none of them.
    if (isRemoved())
        return;
    layoutTabs();
    // If the selected page was the one removed, its old index now names its successor: with A, B,
    // C and B selected at 1, C is shown. If C was selected at 2, min(2, 1) gives B. When the last
    // page goes, the result is -1 and nothing is shown.
    mSelectedPage = std::min(mSelectedPage, static_cast<std::int32_t>(mPages.size()) - 1);
    if (mSelectedPage != -1 && !mPages.empty())
        showOnly(mPages[static_cast<std::uint32_t>(mSelectedPage)].page);
}

// The base class moves the child first; mPages then repeats the move, because tab order and page
// indices come from mPages.
bool GuiTabBookCtrl::reorder(SimObject* object, SimObject* target)
{
    if (!Parent::reorder(object, target))
        return false;
    mUpdateLayout |= updateSelf;
    const std::int32_t before = indexOf(dynamic_cast<GuiTabPageCtrl*>(target));
    if (before < 0)
        return false;
    if (const std::int32_t moved = indexOf(dynamic_cast<GuiTabPageCtrl*>(object)); moved >= 0)
    {
        const TabEntry entry = mPages[static_cast<std::uint32_t>(moved)];
        mPages.erase(static_cast<std::uint32_t>(moved));
        // The target is looked up again because the erase may have shifted it. Moving A before C
        // in A, B, C: the erase leaves B, C, C is now at 1, and inserting there gives B, A, C.
        const std::int32_t at = indexOf(static_cast<GuiTabPageCtrl*>(target));
        mPages.insert(static_cast<std::uint32_t>(at), entry);
    }
    layoutTabs();
    // The move can change the index of the active page while mActivePage stays the same.
    // selectPage compares the entry at the old index with the page, so onTabSelected is raised
    // again only if the page no longer sits there.
    if (GuiTabPageCtrl* selected = mActivePage.getPointer())
        selectPage(selected);
    return true;
}

// ---- Selection ------------------------------------------------------------------------------

void GuiTabBookCtrl::showOnly(GuiTabPageCtrl* page)
{
    // Visibility callbacks may add or remove pages: walk a copy, and raise
    // the selection after the walk.
    Vector<WeakRefPtr<GuiTabPageCtrl>> pages;
    for (const TabEntry& entry : mPages)
        pages.push_back(WeakRefPtr<GuiTabPageCtrl>(entry.page));
    WeakRefPtr<GuiTabBookCtrl> alive(this);
    WeakRefPtr<GuiTabPageCtrl> chosen(page);
    // Set before any visibility changes, so that a callback asking for the selected page already
    // gets the new one.
    mActivePage = page;
    for (WeakRefPtr<GuiTabPageCtrl>& other : pages)
        if (GuiTabPageCtrl* p = other.getPointer(); p && p != page)
            p->setVisible(false);
    // Hiding the others may have deleted this page. The walk and this test use only locals, so
    // they hold even if the book itself is gone.
    if (chosen)
        page->setVisible(true);
    if (!alive || !chosen)
        return;
    // Looked up only now, since callbacks may have reordered the list. If the page has left the
    // book the index is -1 and no selection is reported.
    mSelectedPage = indexOf(page);
    mUpdateLayout |= updateSelf;
    if (mSelectedPage >= 0)
        onTabSelected(page->getText(), static_cast<std::uint32_t>(mSelectedPage));
}

void GuiTabBookCtrl::selectPage(GuiTabPageCtrl* page)
{
    const std::int32_t index = indexOf(page);
    if (!page || index < 0)
        return;
    // The range is tested first because the stored index can lie past the end after the list has
    // shrunk.
    if (mSelectedPage >= 0 && mSelectedPage < static_cast<std::int32_t>(mPages.size()) &&
        mPages[static_cast<std::uint32_t>(mSelectedPage)].page == page)
        return;
    if (!page->isActive())
        return;
    // Until showOnly writes the new index, callbacks that ask for the selected index get -1 rather
    // than that of the page being hidden.
    mSelectedPage = -1;
    showOnly(page);
}

void GuiTabBookCtrl::selectPage(std::int32_t index)
{
    // With an empty list last would be -1, and the unsigned cast below would turn it into a huge
    // index.
    if (mPages.empty() || index < 0)
        return;
    const auto last = static_cast<std::int32_t>(mPages.size()) - 1;
    selectPage(mPages[static_cast<std::uint32_t>(std::min(index, last))].page);
}

void GuiTabBookCtrl::addPage(const char* title)
{
    auto* page = new GuiTabPageCtrl;
    // A page that failed to register belongs to nobody yet, so it is deleted directly.
    if (!page->addToSim())
    {
        delete page;
        return;
    }
    // After registration, which shows the page's initial text.
    page->setText(title ? title : "");
    // Added last, so that the layout measures the final title and onTabSelected reports it.
    addObject(page);
}

// ---- Layout ----------------------------------------------------------------------------------

std::int32_t GuiTabBookCtrl::tabWidth(GuiTabPageCtrl* page) const
{
    // An inactive page keeps its entry, and so its index, but takes no room in the strip.
    if (!page->isActive())
        return 0;
    const char* text = page->getText();
    // With the default margin of 7 and minimum of 64, a title 80 wide gives max(64, 94) = 94, and
    // one 30 wide gives max(64, 44) = 64. Without text or font the result is 64 + 14 = 78. The
    // sums are 64-bit so that large field values can't overflow.
    const std::int64_t margins = 2 * std::int64_t{mTabMargin};
    if (text && text[0] && mProfile && !mProfile->mFont.isNull())
        return guiFitCoordinate(std::max<std::int64_t>(mMinTabWidth, mProfile->getStringWidth(text) + margins));
    return guiFitCoordinate(mMinTabWidth + margins);
}

// Shares the free width of a row among its tabs. Each tab grows by the same amount and moves right
// by the growth of those before it. The division drops the remainder: 10 spare pixels over three
// tabs give 3 each, leaving 1 unused at the end.
void GuiTabBookCtrl::spreadRow(std::int32_t row, std::int32_t rowEnd, std::int32_t width)
{
    // Entries not placed yet in this pass still carry their last row and count.
    std::int32_t count = 0;
    for (const TabEntry& entry : mPages)
        if (entry.row == row)
            ++count;
    // A first tab that is too wide closes row 0 before any tab has been placed in it; the division
    // below would then be by zero.
    if (count == 0)
        return;
    const std::int64_t extra = (std::int64_t{width} - rowEnd) / count;
    std::int64_t step = 0;
    for (TabEntry& entry : mPages)
        if (entry.row == row)
        {
            entry.rect.point.x = guiFitCoordinate(entry.rect.point.x + step * extra);
            entry.rect.extent.x = guiFitCoordinate(entry.rect.extent.x + extra);
            ++step;
        }
}

// Places the tabs from left to right, opening a new row when one doesn't fit, then derives the
// strip and page areas from the number of rows.
void GuiTabBookCtrl::layoutTabs()
{
    const std::int32_t w = getExtent().x;
    const std::int32_t h = getExtent().y;
    if (mPages.empty() || mTabHeight <= 0)
    {
        mPageRect = RectI(0, 0, w, h);
        return;
    }
    // Kept before the strip is overwritten; the comparison at the end decides whether the pages
    // need a new size.
    const std::int32_t oldStripHeight = mTabStripRect.extent.y;
    const std::int32_t tabHeight = guiFitCoordinate(mTabHeight);
    std::int32_t row = 0;
    // The padding applies to the first row only, since x restarts at 0 on a wrap.
    std::int32_t x = guiFitCoordinate(mFrontTabPadding);
    for (TabEntry& entry : mPages)
    {
        const std::int32_t width = tabWidth(entry.page);
        // A tab wider than the book opens a row of its own and stays wider;
        // the test runs once per tab, so the layout always ends.
        if (w < std::int64_t{x} + width)
        {
            // In a book 200 wide with three tabs of 94, the third would end at 282. Row 0 ends at
            // 188, so its two tabs grow by 6 to 100 each and fill the width, and the third starts
            // row 1 at 0. The last row is never spread, because only a wrap leads here.
            spreadRow(row, x, w);
            ++row;
            x = 0;
        }
        entry.row = row;
        // At the bottom, rows stack upwards from the edge: with a height of 300 and tabs of 24,
        // row 0 starts at 276 and row 1 at 252. At the top they start at 0 and 24.
        const std::int64_t y = mTabPosition == AlignBottom ? h - (row + std::int64_t{1}) * tabHeight
                                                           : std::int64_t{row} * tabHeight;
        entry.rect = RectI(x, guiFitCoordinate(y), width, tabHeight);
        x = guiFitCoordinate(std::int64_t{x} + width);
    }
    const std::int32_t strip = guiFitCoordinate((row + std::int64_t{1}) * tabHeight);
    if (mTabPosition == AlignBottom)
    {
        mTabStripRect = RectI(0, h - strip, w, strip);
        mPageRect = RectI(0, 0, w, h - strip);
    }
    else
    {
        mTabStripRect = RectI(0, 0, w, strip);
        mPageRect = RectI(0, strip, w, h - strip);
    }
    if (mTabStripRect.extent.y == oldStripHeight)
        return;
    // Resizing a page may run scripts; walk a copy.
    Vector<WeakRefPtr<GuiTabPageCtrl>> pages;
    for (const TabEntry& entry : mPages)
        if (entry.page->getFitBook())
            pages.push_back(WeakRefPtr<GuiTabPageCtrl>(entry.page));
    // Copied because a script run by a resize may lay the book out again; this walk gives its
    // pages the same area throughout and needs no member of the book.
    const RectI area = mPageRect;
    for (WeakRefPtr<GuiTabPageCtrl>& page : pages)
        if (GuiTabPageCtrl* p = page.getPointer())
            (void)p->resize(area.point, area.extent);
}

bool GuiTabBookCtrl::resize(const Point2I& position, const Point2I& extent)
{
    const bool changed = Parent::resize(position, extent);
    // Runs after the base class, since the layout reads the extent that was just set.
    layoutTabs();
    return changed;
}

void GuiTabBookCtrl::onChildResized(GuiControl*)
{
    // Tab widths come from titles and the profile, not from a page's size, so a flag is enough and
    // the tabs aren't placed again here.
    mUpdateLayout |= updateSelf;
}

void GuiTabBookCtrl::invalidate()
{
    Parent::invalidate();
    layoutTabs();
}

RectI GuiTabBookCtrl::getClientRect()
{
    if (mProfile && mProfile->constructBitmapArray() > 3)
        return mPageRect;
    return Parent::getClientRect();
}

GuiTabPageCtrl* GuiTabBookCtrl::tabAtPoint(const Point2I& point) const
{
    // With no tab height layoutTabs returns early and leaves the entries' rectangles as they were,
    // so they must not be tested.
    if (mPages.empty() || mTabHeight <= 0)
        return nullptr;
    for (const TabEntry& entry : mPages)
        if (guiRectContains(entry.rect, point))
            return entry.page;
    return nullptr;
}

GuiTabPageCtrl* GuiTabBookCtrl::stripTabAt(const Point2I& canvasPoint) const
{
    // Tab and strip rectangles are in the book's coordinates, so the canvas point is converted
    // before either test.
    const Point2I local = toLocalCoord(canvasPoint);
    return guiRectContains(mTabStripRect, local) ? tabAtPoint(local) : nullptr;
}

// ---- Wake and drawing ------------------------------------------------------------------------

bool GuiTabBookCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // The pieces are read afresh on each wake, so those of an earlier profile don't linger if this
    // one has none.
    mBitmapBounds.clear();
    mSkinned = mProfile && mProfile->constructBitmapArray() > 0;
    if (mSkinned)
    {
        mBitmapBounds = mProfile->getBitmapArrayRects();
        // With a skin the height of its first piece replaces the tabHeight field. This has to
        // precede layoutTabs, which multiplies that height by the rows.
        mTabHeight = mBitmapBounds[0].extent.y;
    }
    layoutTabs();
    if (!mFirstWake)
        return true;
    mFirstWake = false;
    Vector<WeakRefPtr<GuiTabPageCtrl>> pages;
    for (const TabEntry& entry : mPages)
        pages.push_back(WeakRefPtr<GuiTabPageCtrl>(entry.page));
    // On the first wake the pages are woken before the default one is selected. Waking may run
    // scripts, hence the weak copies.
    for (WeakRefPtr<GuiTabPageCtrl>& page : pages)
        if (GuiTabPageCtrl* p = page.getPointer(); p && !p->isAwake())
            p->awaken();
    // Unlike selectPage by index, a default past the end is ignored, not clamped: with three
    // pages, 5 selects nothing. The size is read after the pages woke, as they may have changed
    // the list.
    if (mDefaultPage >= 0 && mDefaultPage < static_cast<std::int32_t>(mPages.size()))
        selectPage(mPages[static_cast<std::uint32_t>(mDefaultPage)].page);
    return true;
}

void GuiTabBookCtrl::drawTab(const RectI& rect, GuiTabPageCtrl* page)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !mProfile || !page->isActive())
        return;
    const ColorI saved = draw->getModulationColor();
    const bool selected = page == mActivePage.getPointer();
    const bool hovered = page == mHoverPage.getPointer();
    // A skin with fewer than 9 pieces is not used for the tabs; they fall back to the profile's
    // fill colours.
    if (mSkinned && mBitmapBounds.size() >= 9)
    {
        const bool onEdge = mTabPosition == AlignTop || mTabPosition == AlignBottom;
        // Selection wins over hover, so the selected tab looks the same under the mouse.
        const std::int32_t state = !onEdge || selected ? kTabSelected : hovered ? kTabHover : kTabNormal;
        drawBitmapArrayFrame(*draw, rect, state, mProfile);
    }
    else if (mProfile->mDrawBackground)
        draw->fillRect(rect, selected  ? mProfile->mFillColor
                             : hovered ? mProfile->mFillColorHL
                                       : mProfile->mFillColorNA);
    // With mDrawBackground set the text keeps colour 0 in every state. Without it the text itself
    // shows the state: colour 3 when selected, 1 when hovered.
    ColorI text = mProfile->mFontColors[0];
    if (!mProfile->mDrawBackground)
        text = selected  ? mProfile->mFontColors[3]
               : hovered ? mProfile->mFontColors[1]
                         : mProfile->mFontColors[0];
    draw->setModulationColor(text);
    if (mTabPosition == AlignTop || mTabPosition == AlignBottom)
        drawJustifiedText(rect.point, rect.extent, page->getText());
    draw->setModulationColor(saved);
}

void GuiTabBookCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
    {
        Parent::onRender(offset, updateRect);
        return;
    }
    const ColorI savedModulation = draw->getModulationColor();
    draw->clearBitmapModulation();
    // The base class draws first, so that the strip lies on top of what it draws.
    Parent::onRender(offset, updateRect);

    GFXDevice* device = GFX();
    const RectI savedClip = device->getClipRect();
    RectI strip(mTabStripRect.point + offset, mTabStripRect.extent);
    // Narrows the strip to the clip already in force; if nothing is left, the tabs are skipped.
    if (strip.clipTo(savedClip))
    {
        device->setClipRect(strip);
        if (!mPages.empty() && mTabHeight > 0)
        {
            for (const TabEntry& entry : mPages)
                if (entry.page->isActive())
                    drawTab(RectI(entry.rect.point + offset, entry.rect.extent), entry.page);
            const RectI& last = mPages.last().rect;
            // The end piece runs from the last tab to the strip's right edge, in the last tab's
            // row only. In a strip 400 wide whose last tab ends at 282 it is 118 wide; if the tab
            // reaches the edge the width is 0 and nothing is drawn.
            const std::int32_t endX = last.point.x + last.extent.x + offset.x;
            const RectI end(endX, last.point.y + offset.y,
                            mTabStripRect.point.x + mTabStripRect.extent.x + offset.x - endX, last.extent.y);
            if (end.extent.x > 0 && end.extent.y > 0)
            {
                device->setClipRect(end);
                const RectI& viewport = device->getViewport();
                if (viewport.extent.x > 0 && viewport.extent.y > 0 && mSkinned)
                    drawBitmapArrayFrame(*draw, end, kTabStripEnd, mProfile);
            }
        }
    }
    // Clip and modulation are put back on every path from here, so that controls drawn afterwards
    // don't inherit them.
    device->setClipRect(savedClip);
    draw->setModulationColor(savedModulation);
}

// ---- Mouse and keys --------------------------------------------------------------------------

void GuiTabBookCtrl::onMouseDown(const GuiInputEvent& event)
{
    mDraggingTab = false;
    if (GuiTabPageCtrl* page = stripTabAt(event.mousePoint))
    {
        WeakRefPtr<GuiTabBookCtrl> alive(this);
        selectPage(page);
        // The selection may have run a script that deleted the book, so the member is written only
        // if the book is still there.
        if (alive)
            mDraggingTab = mAllowReorder;
    }
}

void GuiTabBookCtrl::onMouseUp(const GuiInputEvent&)
{
    mDraggingTab = false;
}

void GuiTabBookCtrl::onMouseDragged(const GuiInputEvent& event)
{
    GuiTabPageCtrl* selected = mActivePage.getPointer();
    if (!mDraggingTab || !selected || mSelectedPage < 0)
        return;
    GuiTabPageCtrl* hit = stripTabAt(event.mousePoint);
    if (!hit || hit == selected)
        return;
    // reorder puts its first argument before the second. To move the selected page right, the page
    // under the mouse is therefore moved in front of it: with A selected in A, B, C and the mouse
    // over B, the result is B, A, C. To the left the selected page itself moves: C dragged onto A
    // gives C, A, B.
    if (mSelectedPage < indexOf(hit))
        (void)reorder(hit, selected);
    else
        (void)reorder(selected, hit);
}

void GuiTabBookCtrl::onMouseMove(const GuiInputEvent& event)
{
    const Point2I local = toLocalCoord(event.mousePoint);
    // Inside the strip but beside the tabs tabAtPoint gives null, which ends the hover.
    if (guiRectContains(mTabStripRect, local))
        mHoverPage = tabAtPoint(local);
    if (isVisible() && isAwake())
        if (GuiControl* parent = getParent())
            parent->onMouseMove(event);
}

void GuiTabBookCtrl::onMouseLeave(const GuiInputEvent&)
{
    mHoverPage = nullptr;
}

void GuiTabBookCtrl::onRightMouseUp(const GuiInputEvent& event)
{
    if (GuiTabPageCtrl* page = stripTabAt(event.mousePoint))
    {
        // The page was just found in mPages, so the index can't be -1 and the cast is sound. The
        // page is reported without being selected.
        const std::int32_t index = indexOf(page);
        onTabRightClick(page->getText(), static_cast<std::uint32_t>(index));
    }
}

bool GuiTabBookCtrl::onMouseDownEditor(const GuiInputEvent& event, const Point2I&)
{
    GuiTabPageCtrl* page = stripTabAt(event.mousePoint);
    if (!page)
        return false;
    // In the editor a click on a tab switches pages as well; other clicks return false.
    selectPage(page);
    return true;
}

// The book handles no key itself and hands each one to its parent; without a parent the key counts
// as unhandled.
bool GuiTabBookCtrl::onKeyDown(const GuiInputEvent& event)
{
    GuiControl* parent = getParent();
    return parent ? parent->onKeyDown(event) : false;
}

// ---- Script face -------------------------------------------------------------------------------

ENGINE_CALLBACK(
    GuiTabBookCtrl, onTabSelected, void, "void onTabSelected( String text, U32 index )",
    "Called when a new tab page is selected.\n\n@param text Text of the page header for the tab that "
    "is being selected.\n@param index Index of the tab page being selected.",
    String, std::uint32_t);
ENGINE_CALLBACK(
    GuiTabBookCtrl, onTabRightClick, void, "void onTabRightClick( String text, U32 index )",
    "Called when the user right-clicks on a tab page header.\n\n@param text Text of the page header for "
    "the tab that is being selected.\n@param index Index of the tab page being selected.",
    String, std::uint32_t);

void GuiTabBookCtrl::onTabSelected(const char* text, std::uint32_t index)
{
    // A null title reaches the script as empty text.
    GuiTabBookCtrl_onTabSelected_callback.raise(this, String(text ? text : ""), index);
}

void GuiTabBookCtrl::onTabRightClick(const char* text, std::uint32_t index)
{
    GuiTabBookCtrl_onTabRightClick_callback.raise(this, String(text ? text : ""), index);
}

namespace
{
// The host hands the title as UTF-16; the page keeps it as UTF-8.
void exportTabBookAddPage(GuiTabBookCtrl* self, String title)
{
    guiExportDo(self, [&](GuiTabBookCtrl& c) { c.addPage(title.c_str()); });
}

void exportTabBookSelectPage(GuiTabBookCtrl* self, std::int32_t index)
{
    // The integer picks the overload that takes an index, so one past the end selects the last
    // page and a negative one does nothing.
    guiExportDo(self, [&](GuiTabBookCtrl& c) { c.selectPage(index); });
}

std::int32_t exportTabBookGetSelectedPage(GuiTabBookCtrl* self)
{
    // The -1 given here equals the index the book holds while nothing is selected.
    return guiExportCall(self, -1, [](GuiTabBookCtrl& c) { return c.getSelectedPageIndex(); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiTabBookCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiTabBookCtrl);
ENGINE_SCRIPT_METHOD(GuiTabBookCtrl, addPage, exportTabBookAddPage, "void addPage( const char* title )",
                     "Add a new tab page to the control.\n\n@param title Title text for the tab page header.",
                     "");
ENGINE_SCRIPT_METHOD(GuiTabBookCtrl, selectPage, exportTabBookSelectPage, "void selectPage( S32 index )",
                     "Set the selected tab page.\n\n@param index Index of the tab page.");
ENGINE_SCRIPT_METHOD0(
    GuiTabBookCtrl, getSelectedPage, exportTabBookGetSelectedPage, "S32 getSelectedPage()",
    "Get the index of the currently selected tab page.\n\n@return Index of the selected tab page or "
    "-1 if no tab page is selected.");
