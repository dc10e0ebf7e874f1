// The cursor of one window: its position, visibility and shape stack.
#pragma once

#include <cstdint>

#include "math/mPoint2.h"

class PlatformWindow;

class PlatformCursorController
{
public:
    /// Standard cursor shapes.
    enum
    {
        curArrow = 0,
        curWait,
        curPlus,
        curResizeVert,
        curResizeHorz,
        curResizeAll,
        curIBeam,
        curResizeNESW,
        curResizeNWSE,
        curHand,
    };

    explicit PlatformCursorController(PlatformWindow* owner) : mOwner(owner) {}
    virtual ~PlatformCursorController() = default;

    virtual void setCursorPosition(std::int32_t x, std::int32_t y) = 0;
    virtual Point2I getCursorPosition() = 0;
    virtual void setCursorVisible(bool visible) = 0;
    virtual bool isCursorVisible() = 0;
    /// Applies the shape; unknown shapes warn and keep the current one.
    virtual void setCursorShape(std::uint32_t shape) = 0;
    virtual void refreshCursor() {}

protected:
    PlatformWindow* mOwner;
};
