// Small pieces the folding, splitting and framing containers share: a
// coordinate kept in range, a point-in-rectangle test and the resize
// cursor a control pushes on its canvas's platform window.
#pragma once

#include <algorithm>
#include <cstdint>

#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "math/mRect.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"

/// Sums of offsets, extents and borders are taken in 64 bits and brought
/// back within the controls' coordinate range.
inline std::int32_t guiFitCoordinate(std::int64_t v)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, -GuiControl::MaxCoordinate, GuiControl::MaxCoordinate));
}

/// Left and top edges inside, right and bottom edges outside.
inline bool guiRectContains(const RectI& rect, const Point2I& p)
{
    return p.x >= rect.point.x && p.y >= rect.point.y &&
           std::int64_t{p.x} < std::int64_t{rect.point.x} + rect.extent.x &&
           std::int64_t{p.y} < std::int64_t{rect.point.y} + rect.extent.y;
}

/// Shows shape as the control cursor: the one pushed before is popped first,
/// and nothing changes when shape is already showing.
inline void guiShowControlCursor(GuiCanvas& root, std::int32_t shape)
{
    if (root.getPushedCursor() == shape)
        return;
    PlatformWindow* window = root.getPlatformWindow();
    PlatformCursorController* controller = window ? window->getCursorController() : nullptr;
    if (controller)
    {
        if (root.getPushedCursor() != -1)
            controller->popCursor();
        controller->pushCursorShape(static_cast<std::uint32_t>(shape));
    }
    root.setPushedCursor(shape);
}

/// Pops the control cursor when one is showing.
inline void guiDropControlCursor(GuiCanvas& root)
{
    if (root.getPushedCursor() == -1)
        return;
    PlatformWindow* window = root.getPlatformWindow();
    if (PlatformCursorController* controller = window ? window->getCursorController() : nullptr)
        controller->popCursor();
    root.setPushedCursor(-1);
}
