// GuiTextListCtrl: a list of text rows, each with a caller's id, tab-split
// columns drawn at fixed offsets and an active flag. One selected row,
// sorting by one column, and callbacks for selection and the Delete key.
// The pop-up menus' lists derive from it.
//
// Contract: main thread only (the sort keeps its column and direction in
// process-wide state). Row numbers and ids out of range are refused
// silently: nothing changes and lookups answer -1, false or "".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/util/tVector.h"
#include "gui/core/guiArrayCtrl.h"

class GuiTextListCtrl : public GuiArrayCtrl
{
    using Parent = GuiArrayCtrl;

public:
    static ConcreteClassRep<GuiTextListCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    struct Entry
    {
        std::string text;
        std::int32_t id = 0;
        bool active = true;
    };

    GuiTextListCtrl();

    void onRemove() override;
    /// Empties the rows; child controls stay.
    void clear() override;
    bool onWake() override;
    /// The selected row's text; null without a selected row.
    const char* getValue() override;
    /// Selects the first row whose whole text matches, ignoring case.
    void setValue(const char* value) override;
    void onMouseUp(const GuiInputEvent& event) override;
    bool onKeyDown(const GuiInputEvent& event) override;

    /// Refuses a row outside the list or an inactive one (false, the
    /// selection unchanged); (-1, -1) clears the selection.
    bool selectCell(const Point2I& cell) override;
    void notifyCellSelected(const Point2I& cell) override;
    /// Stores the grid size and lays the rows out again.
    void setGridSize(const Point2I& size) override;
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool mouseOver) override;

    // ---- Own virtual operations, in slot order -------------------------------

    virtual void callOnSelect(std::int32_t id, const char* text);
    virtual void callOnDeleteKey(std::int32_t id);
    virtual void setCellSize(const Point2I& size) { mCellSize = size; }
    virtual Point2I getCellSize() const { return mCellSize; }
    virtual void addEntry(std::int32_t id, const char* text);
    /// At the smaller of index and the row count; any negative index appends.
    virtual void insertEntry(std::int32_t id, const char* text, std::int32_t index);
    /// Clears the selection whenever a row goes.
    virtual void removeEntryByIndex(std::int32_t index);
    /// Natural order of column's field, ignoring case.
    virtual void sort(std::int32_t column, bool increasing = true);
    /// Numeric order of column's field read as a float (0 when it is none).
    virtual void sortNumerical(std::int32_t column, bool increasing = true);

    void removeEntry(std::int32_t id);
    /// Replaces the first row's text with the id, or adds a row.
    void setEntry(std::int32_t id, const char* text);
    void setEntryActive(std::int32_t id, bool active);
    bool isEntryActive(std::int32_t id) const;
    std::int32_t findEntryById(std::int32_t id) const;
    std::int32_t findEntryByText(const char* text) const;
    std::int32_t getSelectedId() const;
    std::int32_t getSelectedRow() const { return mSelectedCell.y; }

    std::int32_t rowCount() const { return static_cast<std::int32_t>(mRows.size()); }
    const Entry* row(std::int32_t index) const;
    const Vector<std::int32_t>& getColumns() const { return mColumns; }
    /// Replaces the column offsets (a negative offset hides its field).
    void setColumns(std::initializer_list<std::int32_t> offsets);

private:
    void refreshLayout() { setGridSize(Point2I(1, rowCount())); }
    /// The width of the widest row as the columns measure it (at least 1).
    /// Kept between calls while the columns and the font stay the same:
    /// adding a row measures that row alone, so fills grow linearly.
    std::int32_t widestRow();
    /// A new row joins the kept widest row; other changes forget it.
    void noteAddedRow(const Entry& entry);
    void forgetWidestRow() { mWidestValid = false; }
    /// Pixel width the row's columns take, at least 1.
    std::int32_t rowWidth(const Entry& entry) const;
    void scrollParentBy(std::int32_t step);
    template <class MakeKey, class Compare>
    void sortRows(std::int32_t column, bool increasing, MakeKey&& makeKey, Compare&& compare);

    std::vector<Entry> mRows;
    Vector<std::int32_t> mColumnsAlignment;
    Vector<std::int32_t> mColumns;
    bool mFitParentWidth = true;
    bool mClipColumnText = false;

    std::int32_t mWidest = 1;
    bool mWidestValid = false;
    Vector<std::int32_t> mWidestColumns;
    const void* mWidestFont = nullptr;
};
