// GuiFrameSetCtrl: divides its area into a grid of frames, columns and rows
// parted by interior borders the user can drag. Each child fills one frame,
// row by row; children past the last frame go out of sight past the
// bottom-right corner, and frames without a child stay empty.
//
// Contract: main thread only. A frame's detail (minimum extent, padding,
// whether its borders move) belongs to a position in the child list, not to
// a child. Writing the offsets or a detail lays nothing out; the next wake,
// resize, child change or "updateSizes" does. While a border is dragged the
// control holds the canvas's mouse lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/util/tVector.h"
#include "gui/controls/guiContainer.h"
#include "math/mColor.h"

class GuiFrameSetCtrl : public GuiContainer
{
    using Parent = GuiContainer;

public:
    static ConcreteClassRep<GuiFrameSetCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    enum FrameState : std::int32_t
    {
        AlwaysOn = 0,
        AlwaysOff = 1,
        Dynamic = 2,
    };

    enum HitRegion : std::int32_t
    {
        ColumnBorder = 0,
        RowBorder,
        Crossing,
        NoHit,
    };

    struct FrameDetail
    {
        std::int32_t borderWidth = 4;
        ColorI borderColor;
        FrameState borderEnable = Dynamic;
        FrameState borderMovable = Dynamic;
        Point2I minExtent{64, 64};
        RectSpacingI padding;
    };

    GuiFrameSetCtrl();

    void addObject(SimObject* object) override;
    void removeObject(SimObject* object) override;
    void chooseCursor(GuiCursor*& cursor, bool& showCursor, const GuiInputEvent& lastEvent) override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;

    // ---- Script interface ------------------------------------------------------------
    /// The frame's detail; null for an index out of range or a frame without one.
    FrameDetail* frameDetail(std::int32_t index);
    void addColumn();
    void addRow();
    void removeColumn();
    void removeRow();
    const Vector<std::int32_t>& getColumnOffsets() const { return mColumnOffsets; }
    const Vector<std::int32_t>& getRowOffsets() const { return mRowOffsets; }
    std::int32_t getColumnOffset(std::int32_t index) const;
    std::int32_t getRowOffset(std::int32_t index) const;
    void setColumnOffset(std::int32_t index, std::int32_t offset);
    void setRowOffset(std::int32_t index, std::int32_t offset);
    void updateSizes() { computeSizes(false); }
    /// A state name without regard to case; any other text is AlwaysOn.
    static FrameState frameStateNamed(const char* text);

    HitRegion getHitRegion() const { return mHitRegion; }
    std::int32_t getHitColumn() const { return mHitColumn; }
    std::int32_t getHitRow() const { return mHitRow; }
    const Point2I& getGrabOffset() const { return mGrabOffset; }

private:
    struct Hit
    {
        HitRegion region = NoHit;
        std::int32_t column = -1;
        std::int32_t row = -1;
    };
    /// Calls visit(position, control, row, column) for each child control in
    /// frame order; a row at or past the row count means out of sight.
    template <class Visit>
    void walkFrames(Visit&& visit);
    void computeSizes(bool balance);
    void balanceOffsets();
    void fitOffsets();
    void drawBorders(const Point2I& offset);
    void scaleOffsets(const Point2I& newExtent);
    Hit hitTest(const Point2I& point) const;
    /// False when a pinned frame refuses the drag; may reduce a crossing to one axis.
    bool checkMovable();
    /// The limits of dragged offset k of offsets, spanning length.
    void dragLimits(const Vector<std::int32_t>& offsets, std::int32_t k, std::int32_t length, bool columns,
                    std::int64_t& lo, std::int64_t& hi);
    void endDrag();

    Vector<std::int32_t> mColumnOffsets;
    Vector<std::int32_t> mRowOffsets;
    FrameDetail mDefaults;
    std::vector<std::unique_ptr<FrameDetail>> mFrameDetails;
    bool mAutoBalance = false;
    std::int32_t mFudgeFactor = 0;
    HitRegion mHitRegion = NoHit;
    Point2I mGrabOffset{0, 0};
    std::int32_t mHitColumn = -1;
    std::int32_t mHitRow = -1;
};

const EngineTypeInfo& engineEnumType(GuiFrameSetCtrl::FrameState);

template <class Visit>
void GuiFrameSetCtrl::walkFrames(Visit&& visit)
{
    const std::int32_t columns = static_cast<std::int32_t>(mColumnOffsets.size());
    const std::int32_t rows = static_cast<std::int32_t>(mRowOffsets.size());
    std::int32_t r = 0, c = 0;
    for (std::uint32_t i = 0; i < size(); ++i)
    {
        // With no column every child is past the last row.
        if (c >= columns)
        {
            r = columns == 0 ? rows : r + 1;
            c = 0;
        }
        auto* child = dynamic_cast<GuiControl*>(at(i));
        if (!child)
            continue;
        if (!visit(i, child, r, c))
            return;
        if (r < rows)
            ++c;
    }
}
