// GuiRectHandles: a box, stored as fractions of the control's extent, with
// nine square handles (corners, edge midpoints, centre) that the mouse drags
// to move the box or its edges. Each drag step raises "onHandleRectChange"
// when the control's namespace defines it.
//
// Contract: main thread only. While dragging, every component of the box
// stays within 0 to 1.
#pragma once

#include "gui/core/guiControl.h"
#include "math/mColor.h"
#include "math/mRect.h"

class GuiRectHandles : public GuiControl
{
    using Parent = GuiControl;

public:
    enum Handle : std::int32_t
    {
        None = 0,
        TopLeft = 1,
        TopMiddle = 2,
        TopRight = 3,
        MiddleRight = 4,
        BottomRight = 5,
        BottomMiddle = 6,
        BottomLeft = 7,
        MiddleLeft = 8,
        Centre = 9,
    };

    static ConcreteClassRep<GuiRectHandles> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;

    std::int32_t getActiveHandle() const { return mActiveHandle; }

    RectF mHandleRect{0.0f, 0.0f, 1.0f, 1.0f};
    std::int32_t mHandleSize = 10;
    bool mUseCustomColor = false;
    ColorI mHandleColor{100, 100, 100, 255};

private:
    /// The box in control-local pixels.
    RectI boxPixels() const;

    std::int32_t mActiveHandle = None;
    Point2I mDragAnchor{0, 0};
};
