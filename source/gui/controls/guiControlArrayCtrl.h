// GuiControlArrayControl: arranges its children in a table of fixed
// columns; child i goes to row i / colCount and column i % colCount.
//
// Contract: main thread only. A column width of -1 takes the rest of the
// control's width; columns after it start at the control's right edge.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "gui/core/guiControl.h"

class GuiControlArrayControl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiControlArrayControl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiControlArrayControl();

    void inspectPostApply() override;
    bool reorder(SimObject* object, SimObject* target) override;
    void addObject(SimObject* object) override;
    void removeObject(SimObject* object) override;
    bool resize(const Point2I& position, const Point2I& extent) override;

private:
    bool arrangeChildren();

    bool mArranging = false;
    std::int32_t mColCount = 0;
    Vector<std::int32_t> mColSizes;
    std::int32_t mRowSize = 30;
    std::int32_t mRowSpacing = 2;
    std::int32_t mColSpacing = 0;
};
