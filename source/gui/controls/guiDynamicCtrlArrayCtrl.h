// GuiDynamicCtrlArrayControl: arranges its visible children in a grid of
// equal cells, row by row or column by column, and can size itself to the
// rows (or columns) it needed.
//
// Contract: main thread only. Every layout is a resize of the control to
// its own position and extent; the children's resizes during a layout are
// ignored.
#pragma once

#include <cstdint>

#include "gui/core/guiControl.h"
#include "gui/core/guiTypes.h"

class GuiDynamicCtrlArrayControl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiDynamicCtrlArrayControl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiDynamicCtrlArrayControl();

    void inspectPostApply() override;
    void addObject(SimObject* object) override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onChildResized(GuiControl* child) override;

    void refresh() { (void)resize(mBounds.point, mBounds.extent); }
    std::int32_t getColCount() const { return mColCount; }
    std::int32_t getRowCount() const { return mRowCount; }

protected:
    std::int32_t mColCount = 0;
    std::int32_t mRowCount = 0;
    std::int32_t mRowSize = 64;
    std::int32_t mColSize = 64;
    std::int32_t mRowSpacing = 0;
    std::int32_t mColSpacing = 0;
    bool mArranging = false;
    bool mAutoCellSize = false;
    bool mFrozen = false;
    bool mDynamicSize = false;
    bool mFillRowFirst = true;
    RectSpacingI mPadding;
};
