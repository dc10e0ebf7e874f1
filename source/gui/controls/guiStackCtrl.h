// GuiStackControl: lines its visible children up one after another,
// vertically or horizontally, with padding between them, and by default
// sizes itself to the total.
//
// Contract: main thread only. One flag both freezes the stack for script
// and guards a running restack, so a restack never re-enters itself.
#pragma once

#include <cstdint>

#include "gui/core/guiControl.h"

enum GuiStackingType : std::int32_t
{
    stackingTypeVert = 0,
    stackingTypeHorizontal = 1,
    stackingTypeDyn = 2,
};

enum GuiHorizontalStackingType : std::int32_t
{
    horizStackLeft = 0,
    horizStackRight = 1,
};

enum GuiVerticalStackingType : std::int32_t
{
    vertStackTop = 0,
    vertStackBottom = 1,
};

const EngineTypeInfo& engineEnumType(GuiStackingType);
const EngineTypeInfo& engineEnumType(GuiHorizontalStackingType);
const EngineTypeInfo& engineEnumType(GuiVerticalStackingType);

class GuiStackControl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiStackControl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiStackControl();

    bool reorder(SimObject* object, SimObject* target) override;
    void addObject(SimObject* object) override;
    void removeObject(SimObject* object) override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onChildResized(GuiControl* child) override;
    bool onWake() override;

    virtual void stackVertically(bool fromStart);
    virtual void stackHorizontally(bool fromStart);

    void updateStack();
    void freeze(bool frozen) { mFrozen = frozen; }
    bool isFrozen() const { return mFrozen; }

protected:
    /// Both axes in one walk: vertical reads along y, horizontal along x.
    void stack(bool vertical, bool fromStart);

    bool mFrozen = false;
    std::int32_t mPadding = 0;
    std::int32_t mMargin = 0;
    GuiHorizontalStackingType mHorizStacking = horizStackLeft;
    GuiVerticalStackingType mVertStacking = vertStackTop;
    GuiStackingType mStackingType = stackingTypeVert;
    bool mDynamicSize = true;
    bool mDynamicNonStackExtent = false;
    bool mDynamicPos = false;
    bool mChangeChildSizeToFit = true;
    bool mChangeChildPosition = true;
};
