// The numeric edit with bitmap arrows: its class record, its extra field,
// counting the profile's images at wake and drawing them.
#include "gui/controls/guiTextEditSliderBitmapCtrl.h"

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

namespace
{
constexpr const char* kEditSliderBitmapDoc =
    "A text control that display a numeric value and bitmapped up/down sliders.";
} // namespace

// Registered under the text edit, as the numeric edit with drawn arrows is.
ConcreteClassRep<GuiTextEditSliderBitmapCtrl>
    GuiTextEditSliderBitmapCtrl::sClassRep("GuiTextEditSliderBitmapCtrl", "TypeGuiTextEditSliderBitmapCtrl",
                                           &GuiTextEditCtrl::sClassRep, "Gui Values", kEditSliderBitmapDoc);
std::int32_t TypeGuiTextEditSliderBitmapCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiTextEditSliderBitmapCtrl>
    gTypeGuiTextEditSliderBitmapCtrlRef(&TypeGuiTextEditSliderBitmapCtrlRef,
                                        "TypeGuiTextEditSliderBitmapCtrlRef");

// The static is built on the first call, which also fetches the text edit's type, so the result
// does not depend on the order in which source files initialise their globals.
const EngineTypeInfo* GuiTextEditSliderBitmapCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiTextEditSliderBitmapCtrl,
                                                  _Private::_ConcreteClassBase<GuiTextEditSliderBitmapCtrl>>>
        sType("GuiTextEditSliderBitmapCtrl", &EngineExportScope::root(), kEditSliderBitmapDoc,
              GuiTextEditCtrl::staticGetType());
    return &*sType;
}

GuiTextEditSliderBitmapCtrl::GuiTextEditSliderBitmapCtrl()
{
    // The arrows of this class come from the profile's images, painted in onRender.
    mDrawnArrows = false;
}

void GuiTextEditSliderBitmapCtrl::registerFields()
{
    registerNumericFields();
    // The name stored here plays no part in onRender, which takes its images from the profile.
    addTypedField("bitmap", TypeFilename, fieldOffset(&GuiTextEditSliderBitmapCtrl::mBitmapName), "Unused");
    GuiTextEditCtrl::registerFields();
}

bool GuiTextEditSliderBitmapCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Counted on each successful wake; onRender skips the arrows while the count is 0.
    mArrowImageCount = mProfile->constructBitmapArray();
    return true;
}

void GuiTextEditSliderBitmapCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // Runs before the text is drawn, so a value it changes shows in the same frame.
    stepAtRenderTime();
    GuiTextEditCtrl::onRender(offset, updateRect);
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !mProfile)
        return;
    // Keeps a colour left over from earlier drawing from tinting the arrows.
    draw->resetModulationColor();
    if (mArrowImageCount == 0)
    {
        Con::warnLine("No image provided for GuiTextEditSliderBitmapCtrl; do not render");
        return;
    }
    // Two squares of half the height are stacked at the right edge. For a 100 by 21 control at
    // (10, 5), s is 10 and left is 100; up starts at y 5, down at 15, and the odd bottom row stays
    // free.
    const std::int32_t s = getExtent().y / 2;
    const std::int32_t left = offset.x + getExtent().x - s;
    // The image order is up pressed, up idle, down pressed, down idle.
    const RectI up = mProfile->getBitmapArrayRect(mPressState == PressUpArrow ? 0 : 1);
    const RectI down = mProfile->getBitmapArrayRect(mPressState == PressDownArrow ? 2 : 3);
    draw->drawBitmapStretchRegion(mProfile->mTextureObject, RectI(left, offset.y, s, s), up);
    draw->drawBitmapStretchRegion(mProfile->mTextureObject, RectI(left, offset.y + s, s, s), down);
}

ENGINE_EXPORT_CREATE(GuiTextEditSliderBitmapCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiTextEditSliderBitmapCtrl);
