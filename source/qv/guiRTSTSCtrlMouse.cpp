// The play view's mouse reports to script: releases and drags, with what
// lies under the cursor.
#include <cfloat>
#include <cstdio>

#include "console/runtime/consoleEval.h"
#include "qv/guiRTSTSCtrl.h"

namespace
{
struct PointTexts
{
    explicit PointTexts(const Point3F& point)
    {
        std::snprintf(x, sizeof(x), "%g", static_cast<double>(point.x));
        std::snprintf(y, sizeof(y), "%g", static_cast<double>(point.y));
        std::snprintf(z, sizeof(z), "%g", static_cast<double>(point.z));
    }
    char x[32];
    char y[32];
    char z[32];
};
} // namespace

Point3F GuiRTSTSCtrl::noWorldPoint()
{
    return Point3F(FLT_MIN, FLT_MIN, FLT_MIN);
}

String GuiRTSTSCtrl::raiseOnMouseUp(std::int32_t objectId, const Point3F& worldPoint)
{
    char object[16];
    std::snprintf(object, sizeof(object), "%d", objectId);
    const PointTexts point(worldPoint);
    return ScriptCallbackCall(this, mOnMouseUpName)
        .invokeWithTexts({"0", object, point.x, point.y, point.z});
}

String GuiRTSTSCtrl::raiseOnMouseDragged(const Point3F& worldPoint)
{
    const PointTexts point(worldPoint);
    return ScriptCallbackCall(this, mOnMouseDraggedName)
        .invokeWithTexts({point.x, point.y, point.z});
}

void GuiRTSTSCtrl::onMouseUp(const GuiInputEvent& event)
{
    Parent::onMouseUp(event);
    const std::int32_t object = hoveredUnitId != 0 ? static_cast<std::int32_t>(hoveredUnitId) : -1;
    (void)raiseOnMouseUp(object, mCursorWorldPoint);
}

void GuiRTSTSCtrl::onMouseDragged(const GuiInputEvent& event)
{
    Parent::onMouseDragged(event);
    (void)raiseOnMouseDragged(mCursorWorldPoint);
}
