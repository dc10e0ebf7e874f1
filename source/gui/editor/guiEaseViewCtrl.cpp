// The ease preview: axes on the second column and the row below the control,
// the curve from the bottom left, one segment per pixel column.
#include "gui/editor/guiEaseViewCtrl.h"

#include <algorithm>
#include <cstdint>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiDefaultControlRender.h"
#include "math/mathTypes.h"

namespace
{
constexpr const char* kEaseViewDoc = "@brief Control to visualize an EaseF.\n\nEditor use only.\n\n@see EaseF\n\n@internal";

// Scales a 0..1 channel to a byte, and adding 0.5 before the truncating cast makes it round to
// nearest: 0.5 gives 128, and 1.0 gives 255.5, which the clamp brings back to 255.
std::uint8_t easeViewChannel(float c)
{
    // Colours from scripts may leave 0..1; the conversion must stay in a byte.
    return static_cast<std::uint8_t>(std::clamp(c * 255.0f + 0.5f, 0.0f, 255.0f));
}

ColorI easeViewColor(const ColorF& c)
{
    return ColorI(easeViewChannel(c.red), easeViewChannel(c.green), easeViewChannel(c.blue),
                  easeViewChannel(c.alpha));
}
} // namespace

ConcreteClassRep<GuiEaseViewCtrl> GuiEaseViewCtrl::sClassRep("GuiEaseViewCtrl", "TypeGuiEaseViewCtrl",
                                                             &GuiControl::sClassRep, "Gui Editor",
                                                             "Control that display an EaseF curve.");
std::int32_t TypeGuiEaseViewCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiEaseViewCtrl> gTypeGuiEaseViewCtrlRef(&TypeGuiEaseViewCtrlRef,
                                                                     "TypeGuiEaseViewCtrlRef");

const EngineTypeInfo* GuiEaseViewCtrl::staticGetType()
{
    // Built on the first call and kept for later ones. The initialiser asks for GuiControl's type,
    // so the parent's type is always made before this one.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiEaseViewCtrl, _Private::_ConcreteClassBase<GuiEaseViewCtrl>>>
        sType("GuiEaseViewCtrl", &EngineExportScope::root(), kEaseViewDoc, GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiEaseViewCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiEaseViewCtrl);

void GuiEaseViewCtrl::registerFields()
{
    using C = GuiEaseViewCtrl;
    Parent::registerFields();
    addTypedField("ease", TypeEaseF, fieldOffset(&C::mEase));
    addTypedField("easeColor", TypeColorF, fieldOffset(&C::mEaseColor));
    addTypedField("easeWidth", TypeF32, fieldOffset(&C::mEaseWidth));
    addTypedField("axisColor", TypeColorF, fieldOffset(&C::mAxisColor));
}

bool GuiEaseViewCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Reached only when the parent woke, so a failed wake leaves the active state untouched.
    setActive(true);
    return true;
}

void GuiEaseViewCtrl::onSleep()
{
    setActive(false);
    Parent::onSleep();
}

void GuiEaseViewCtrl::onRender(const Point2I& offset, const RectI&)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    // With offset (10, 20) and extent 100x50, x0 is 11 and bottom is 70, so the horizontal axis
    // runs from 11 to 111 on row 70, just below the control's last row, 69.
    const float x0 = static_cast<float>(offset.x + 1);
    const float y0 = static_cast<float>(offset.y);
    const float w = static_cast<float>(getExtent().x);
    const float h = static_cast<float>(getExtent().y);
    const float bottom = y0 + h;
    const ColorI axis = easeViewColor(mAxisColor);
    draw->drawLine(x0, y0, x0, bottom, axis);
    draw->drawLine(x0, bottom, x0 + w, bottom, axis);

    const ColorI curve = easeViewColor(mEaseColor);
    float lastX = x0;
    float lastY = bottom;
    // A control of zero width never enters the loop, which also keeps the division by w away from
    // zero.
    for (std::int32_t i = 1; static_cast<float>(i) <= w; ++i)
    {
        const float t = static_cast<float>(i) / w;
        // The result is used as a fraction of the height. With w 100, h 50 and i 50, t is 0.5, and
        // a value of 0.5 puts the point 25 pixels above bottom. It is not clamped, so an ease that
        // goes over 1 draws above y0.
        const float v = mEase.getValue(t, 0.0f, 1.0f, 1.0f);
        const float x = x0 + t * w;
        const float y = bottom - v * h;
        draw->drawLine(lastX, lastY, x, y, curve);
        lastX = x;
        lastY = y;
    }
}
