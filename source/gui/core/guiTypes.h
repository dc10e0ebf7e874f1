// The sizing modes with which a control follows its parent's resizes, and
// their console types "TypeGuiHorizontalSizing" and "TypeGuiVerticalSizing"
// (parsed and printed by name, stored in 4 bytes).
#pragma once

#include <cstdint>

#include "console/engine/engineTypeInfo.h"
#include "math/mPoint2.h"

enum GuiHorizontalSizing : std::int32_t
{
    horizResizeRight = 0,
    horizResizeWidth = 1,
    horizResizeLeft = 2,
    horizResizeCenter = 3,
    horizResizeRelative = 4,
    horizResizeWindowRelative = 5,
};

enum GuiVerticalSizing : std::int32_t
{
    vertResizeBottom = 0,
    vertResizeHeight = 1,
    vertResizeTop = 2,
    vertResizeCenter = 3,
    vertResizeRelative = 4,
    vertResizeWindowRelative = 5,
};

static_assert(sizeof(GuiHorizontalSizing) == 4 && sizeof(GuiVerticalSizing) == 4);

const EngineTypeInfo& engineEnumType(GuiHorizontalSizing);
const EngineTypeInfo& engineEnumType(GuiVerticalSizing);

extern std::int32_t TypeGuiHorizontalSizing;
extern std::int32_t TypeGuiVerticalSizing;

/// Four-sided spacing (margins, paddings) of controls. Script text form:
/// "top bottom left right".
struct RectSpacingI
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;

    constexpr bool operator==(const RectSpacingI&) const = default;
};

static_assert(sizeof(RectSpacingI) == 16);

const EngineTypeInfo& engineStructType(RectSpacingI);

extern std::int32_t TypeRectSpacingI;

/// The record the canvas passes to every mouse, key and gamepad handler of
/// the controls. Each kind of event updates only the fields it sets.
struct GuiInputEvent
{
    std::uint16_t ascii = 0;
    std::uint8_t modifier = 0;
    std::uint32_t keyCode = 0;
    Point2I mousePoint{0, 0};
    std::uint8_t mouseClickCount = 0;
    std::uint8_t mouseAxis = 0;
    float fval = 0.0f;
};
