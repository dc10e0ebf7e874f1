// GuiListBoxCtrl: a column of one-line text rows, one per item, selected
// singly or severally with the mouse. Items carry a text, an optional
// colour (bullet and text), a tooltip and a data value that may name an
// object; the list can mirror a SimSet, following it at every draw.
//
// Contract: main thread only. Indices are positions in the visible item
// list; filtered items are hidden, not counted and not indexed. Script
// callbacks run synchronously inside the operation that raises them and
// may change the list: every walk re-checks its bounds afterwards.
#pragma once

#include <cstdint>
#include <memory>

#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gui/core/guiControl.h"
#include "math/mColor.h"

struct ListBoxItem
{
    InternedString text;
    String tooltip;
    bool selected = false;
    std::uint64_t data = 0;
    ColorF color{0.0f, 0.0f, 0.0f, 1.0f};
    bool hasColor = false;
};

class GuiListBoxCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiListBoxCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    GuiListBoxCtrl();
    ~GuiListBoxCtrl() override;

    bool onWake() override;
    void onParentResized(const RectI& oldParentRect, const RectI& newParentRect) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    bool onKeyDown(const GuiInputEvent& event) override;

    // ---- Callback raisers (a native hook replaces the script method) -----------
    virtual void callOnMouseDragged();
    virtual void callOnClearSelection();
    virtual void callOnUnSelect(std::int32_t index, const char* text);
    virtual void callOnSelect(std::int32_t index, const char* text);
    virtual void callOnDoubleClick();
    virtual void callOnMouseUp(std::int32_t itemHit, std::int32_t clickCount);
    virtual void callOnDeleteKey();
    virtual bool callIsObjectMirrored(const char* idText);
    /// Draws one row into rect (already past the bullet).
    virtual void renderItem(const RectI& rect, const ListBoxItem& item);

    // ---- Items -------------------------------------------------------------------
    /// Inserts at index, clamped into 0..count; -1 for a null text.
    std::int32_t insertItem(std::int32_t index, const char* text, std::uint64_t data = 0);
    /// -1 for a null text or the colour (-1, -1, -1).
    std::int32_t addColoredItem(const char* text, const ColorF& color);
    std::int32_t insertColoredItem(std::int32_t index, const char* text, const ColorF& color);
    /// The script form: colour text of three words, a data word, or "".
    std::int32_t addItem(const char* text, const char* color);
    void deleteItem(std::int32_t index);
    void clearItems();
    std::int32_t getItemCount() const { return static_cast<std::int32_t>(mItems.size()); }
    const ListBoxItem* getItem(std::int32_t index) const;
    /// The empty text (warned) out of range.
    const char* getItemText(std::int32_t index) const;
    void setItemText(std::int32_t index, const char* text);
    /// The id of the object the item's data names; 0 when none.
    SimObjectId getItemObject(std::int32_t index) const;
    void setItemColor(std::int32_t index, const ColorF& color);
    void clearItemColor(std::int32_t index);
    void setItemTooltip(std::int32_t index, const char* text);
    std::int32_t findItemText(const char* text, bool caseSensitive) const;

    // ---- Selection ----------------------------------------------------------------
    void addSelection(ListBoxItem* item, std::int32_t index);
    void removeSelection(ListBoxItem* item, std::int32_t index);
    void clearSelection();
    /// By index, warned when out of range.
    void setSelected(std::int32_t index, bool selected);
    void setCurSel(std::int32_t index);
    void setCurSelRange(std::int32_t start, std::int32_t stop);
    std::int32_t getSelCount() const { return static_cast<std::int32_t>(mSelectedItems.size()); }
    std::int32_t getSelectedItem() const;
    /// "-1", one index, or every index ascending each followed by a blank.
    String getSelectedItems() const;
    std::int32_t getLastClickItem() const { return indexOf(mLastClickedItem); }
    void setMultipleSelection(bool allow) { mAllowMultipleSelections = allow; }
    bool allowsMultipleSelections() const { return mAllowMultipleSelections; }

    // ---- Filtering and mirroring ------------------------------------------------------
    void addFilteredItem(const char* text);
    void removeFilteredItem(const char* text);
    void refreshMirror();
    void setMirrorSet(const char* name) { mMirrorSet = name ? name : ""; }

    // ---- Geometry -------------------------------------------------------------------------
    void resizeToItems();
    /// The row under a canvas point; false when there is none.
    bool itemIndexAt(const Point2I& canvasPoint, std::int32_t& index) const;
    Point2I getItemSize() const { return mItemSize; }

protected:
    std::int32_t indexOf(const ListBoxItem* item) const;
    /// Forgets an item everywhere a reference may remain, then frees it.
    void releaseItem(ListBoxItem* item);
    void dropFromSelection(ListBoxItem* item);
    std::int32_t insertNewItem(std::int32_t index, std::unique_ptr<ListBoxItem> item);
    InternedString mirrorItemName(SimObject* object);
    bool renderItemTooltip(const Point2I& hoverPos, const Point2I& cursorPos, const char* text);
    std::int32_t textWidth(const ListBoxItem& item) const;

    Vector<ListBoxItem*> mItems;
    Vector<ListBoxItem*> mSelectedItems;
    Vector<ListBoxItem*> mFilteredItems;
    bool mAllowMultipleSelections = true;
    Point2I mItemSize{10, 20};
    bool mFitParentWidth = true;
    bool mColorBullet = true;
    // Cleared whenever its item goes away, so a later item at the same
    // address can never anchor a range or a double click.
    ListBoxItem* mLastClickedItem = nullptr;
    String mMirrorSet;
    String mMakeNameCallback;
    // The widest text seen so far, so filling the list stays linear; a
    // removal or rename marks it stale and the next resize measures anew.
    std::int32_t mWidestText = 0;
    bool mWidestStale = true;
};
