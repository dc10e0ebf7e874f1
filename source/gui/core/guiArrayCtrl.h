// GuiArrayCtrl: the base of controls that show many elements in a grid of
// equal cells. It keeps the grid geometry, one selected cell and the cell
// under the mouse, turns clicks, movement and navigation keys into selection
// changes and draws the visible cells; subclasses draw real cell contents.
//
// Contract: main thread only. A cell size with a zero component hits no
// cell (mouse input then selects nothing).
#pragma once

#include "core/resource.h"
#include "gfx/gFont.h"
#include "gui/core/guiControl.h"

/// The console type of a reference to one.
extern std::int32_t TypeGuiArrayCtrlRef;

class GuiArrayCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiArrayCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiControl::registerFields(); }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    GuiArrayCtrl();

    bool onWake() override;
    void onSleep() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override {}
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override { onMouseMove(event); }
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    bool onKeyDown(const GuiInputEvent& event) override;

    /// The one way the selection changes; false (and no selection) for a
    /// cell outside the grid.
    virtual bool selectCell(const Point2I& cell);
    virtual void notifyCellSelected(const Point2I& cell);
    virtual void notifyCellHighlighted(const Point2I& cell) { callOnCellHighlighted(cell); }
    virtual void callOnCellHighlighted(const Point2I& cell);
    virtual void callOnCellSelected(const Point2I& cell);
    /// Also sizes the control to the grid.
    virtual void setGridSize(const Point2I& size);
    virtual void renderColumnHeaders(const Point2I& offset, const Point2I& parentOffset,
                                     const Point2I& headerDim);
    virtual void renderRowHeader(const Point2I& offset, const Point2I& parentOffset, const Point2I& headerDim,
                                 const Point2I& cell);
    virtual void renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool mouseOver);

    /// Asks a parent scroll container to bring the cell into view; nothing
    /// for a cell with a negative coordinate (no selection).
    void scrollToCell(const Point2I& cell);
    void scrollSelectionVisible() { scrollToCell(mSelectedCell); }
    Point2I getSelectedCell() const { return mSelectedCell; }
    Point2I getMouseOverCell() const { return mMouseOverCell; }
    Point2I getGridSize() const { return mGridSize; }
    void setCellSize(const Point2I& size) { mCellSize = size; }
    void setHeaderDim(const Point2I& dim) { mHeaderDim = dim; }
    /// The cell under a canvas point; false when there is none.
    bool cellAtPoint(const Point2I& canvasPoint, Point2I& cell);

protected:
    /// Column and row under a canvas point, -1 for either outside.
    Point2I hitCell(const Point2I& canvasPoint) const;
    bool isValidCell(const Point2I& cell) const;
    void invalidateCell(const Point2I& cell);

    Point2I mHeaderDim{0, 0};
    Point2I mGridSize{5, 30};
    Point2I mCellSize{80, 30};
    Point2I mSelectedCell{-1, -1};
    Point2I mMouseOverCell{-1, -1};
    /// The profile's font while the control is awake.
    Resource<GFont> mFont;
};
