// GuiTabBookCtrl: a container of tab pages that shows one page at a time
// and a strip of tabs, one per page, along its top or bottom edge. The
// tabs wrap into rows when they do not fit; a click selects a page, a drag
// (with allowReorder) moves the selected page along the tabs.
//
// Contract: main thread only. Only GuiTabPageCtrl children are pages; any
// other control added is handed to the selected page, else to the book's
// parent, else deleted. Once a page has been selected exactly one page is
// visible. Every callback may add or remove pages or delete the book; the
// book reads its own state again afterwards.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/tVector.h"
#include "gui/controls/guiContainer.h"

class GuiTabPageCtrl;

/// Which edge of the book carries the tabs.
enum GuiTabPosition : std::int32_t
{
    AlignTop = 0,
    AlignBottom = 1,
};

const EngineTypeInfo& engineEnumType(GuiTabPosition);
extern std::int32_t TypeGuiTabPosition;

class GuiTabBookCtrl : public GuiContainer
{
    using Parent = GuiContainer;

public:
    static ConcreteClassRep<GuiTabBookCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// One page's tab: its row (-1 until laid out) and its rectangle in the
    /// book's coordinates.
    struct TabEntry
    {
        GuiTabPageCtrl* page = nullptr;
        std::int32_t row = -1;
        RectI rect;
    };

    GuiTabBookCtrl();

    bool reorder(SimObject* object, SimObject* target) override;
    bool acceptsAsChild(SimObject* object) override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onChildResized(GuiControl* child) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    /// Redraws the whole book and lays the tabs out again (a page's text changed).
    void invalidate() override;
    bool onWake() override;
    void onChildRemoved(GuiControl* child) override;
    void onChildAdded(GuiControl* child) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent& event) override;
    bool onMouseDownEditor(const GuiInputEvent& event, const Point2I& offset) override;
    bool onKeyDown(const GuiInputEvent& event) override;
    /// The page area with a skin of more than 3 pieces, else the container's.
    RectI getClientRect() override;

    virtual void onTabSelected(const char* text, std::uint32_t index);
    virtual void onTabRightClick(const char* text, std::uint32_t index);

    /// Makes page the shown page; nothing for a page of another book, an
    /// inactive page or the page already selected.
    void selectPage(GuiTabPageCtrl* page);
    /// Selects by index: the last page past the end, nothing below 0.
    void selectPage(std::int32_t index);
    /// A new page titled text, added and so selected.
    void addPage(const char* title);
    GuiTabPageCtrl* getSelectedPage() const;
    std::int32_t getSelectedPageIndex() const { return mSelectedPage; }
    /// Where the pages go, in the book's coordinates.
    RectI getPageRect() const { return mPageRect; }
    const RectI& getTabStripRect() const { return mTabStripRect; }
    const Vector<TabEntry>& getTabs() const { return mPages; }
    std::int32_t getTabHeight() const { return mTabHeight; }

    /// Computes every tab's rectangle, the strip and the page area.
    void layoutTabs();
    /// The page whose tab holds a point in the book's coordinates, or null.
    GuiTabPageCtrl* tabAtPoint(const Point2I& point) const;

private:
    std::int32_t tabWidth(GuiTabPageCtrl* page) const;
    std::int32_t indexOf(const GuiTabPageCtrl* page) const;
    void spreadRow(std::int32_t row, std::int32_t rowEnd, std::int32_t width);
    /// Shows page, hides every other, then raises "onTabSelected".
    void showOnly(GuiTabPageCtrl* page);
    void drawTab(const RectI& rect, GuiTabPageCtrl* page);
    /// The page of a tab under a canvas point inside the strip, or null.
    GuiTabPageCtrl* stripTabAt(const Point2I& canvasPoint) const;

    static bool setSelectedPageField(void* object, const char* index, const char* data);

    RectI mPageRect;
    RectI mTabStripRect;
    Vector<TabEntry> mPages;
    WeakRefPtr<GuiTabPageCtrl> mActivePage;
    WeakRefPtr<GuiTabPageCtrl> mHoverPage;
    std::int32_t mMinTabWidth = 64;
    std::int32_t mTabPosition = AlignTop;
    std::int32_t mTabHeight = 24;
    std::int32_t mTabMargin = 7;
    std::int32_t mSelectedPage = -1;
    std::int32_t mDefaultPage = -1;
    bool mAllowReorder = false;
    std::int32_t mFrontTabPadding = 0;
    bool mDraggingTab = false;
    bool mFirstWake = true;
    bool mSkinned = false;
    Vector<RectI> mBitmapBounds;
};
