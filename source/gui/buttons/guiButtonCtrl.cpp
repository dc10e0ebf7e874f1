// The text push button and the toggle button: wake-time choice of the
// bitmap art, and the drawing by state.
#include "gui/buttons/guiButtonCtrl.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

namespace
{
// Draws the text button and its toggle form from the state fields that the base class maintains.
// Waking decides once whether the profile has enough bitmap pieces; each render then picks colours
// and a frame by state, puts the label on top and draws the children last. The toggle form adds
// only a different button type and a fresh read of its variable before each render.
constexpr const char* kButtonDoc = "The most widely used button class.";
constexpr const char* kToggleDoc = "Deprecated gui control.";
} // namespace

ConcreteClassRep<GuiButtonCtrl> GuiButtonCtrl::sClassRep("GuiButtonCtrl", "TypeGuiButtonCtrl",
                                                         &GuiButtonBaseCtrl::sClassRep, "Gui Buttons",
                                                         kButtonDoc);
std::int32_t TypeGuiButtonCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiButtonCtrl> gTypeGuiButtonCtrlRef(&TypeGuiButtonCtrlRef, "TypeGuiButtonCtrlRef");

const EngineTypeInfo* GuiButtonCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiButtonCtrl, _Private::_ConcreteClassBase<GuiButtonCtrl>>>
        sType("GuiButtonCtrl", &EngineExportScope::root(), kButtonDoc, GuiButtonBaseCtrl::staticGetType());
    return &*sType;
}

ConcreteClassRep<GuiToggleButtonCtrl> GuiToggleButtonCtrl::sClassRep("GuiToggleButtonCtrl",
                                                                     "TypeGuiToggleButtonCtrl",
                                                                     &GuiButtonCtrl::sClassRep, "Gui Buttons",
                                                                     kToggleDoc);
std::int32_t TypeGuiToggleButtonCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiToggleButtonCtrl> gTypeGuiToggleButtonCtrlRef(&TypeGuiToggleButtonCtrlRef, "TypeGuiToggleButtonCtrlRef");

const EngineTypeInfo* GuiToggleButtonCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiToggleButtonCtrl, _Private::_ConcreteClassBase<GuiToggleButtonCtrl>>>
        sType("GuiToggleButtonCtrl", &EngineExportScope::root(), kToggleDoc, GuiButtonCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiButtonCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiButtonCtrl);
ENGINE_EXPORT_CREATE(GuiToggleButtonCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiToggleButtonCtrl);

GuiButtonCtrl::GuiButtonCtrl()
{
    (void)GuiControl::setExtent(Point2I(140, 30));
    // Replaces the label "Button" that the base constructor sets.
    setText("");
}

bool GuiButtonCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Decided anew at each wake, after the parent's. Four states of nine pieces need 36; with 35
    // the button falls back to the plain frame or fill.
    mDrawFromBitmapArray = mProfile && mProfile->constructBitmapArray() >= kBitmapArrayPieces;
    return true;
}

void GuiButtonCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (draw && mProfile)
    {
        const ColorI* font = &mProfile->mFontColors[0];
        const ColorI* fill = &mProfile->mFillColor;
        const ColorI* border = &mProfile->mBorderColor;
        // Inactive is tested first, so a disabled button under the cursor does not light up.
        if (!mActive)
        {
            font = &mProfile->mFontColors[2];
            fill = &mProfile->mFillColorNA;
            border = &mProfile->mBorderColorNA;
        }
        else if (mHighlighted)
        {
            font = &mProfile->mFontColors[1];
            fill = &mProfile->mFillColorHL;
            border = &mProfile->mBorderColorHL;
        }

        const RectI bounds(offset, getExtent());
        if (mDrawFromBitmapArray)
        {
            // States count from 1: normal, pressed or on, highlighted, inactive. The order of the
            // tests sets the priority: an active button that is both on and under the cursor gets
            // 2, not 3, and an inactive one gets 4 whatever else is set.
            std::int32_t state = 1;
            if (!mActive)
                state = 4;
            else if (mDepressed || mStateOn)
                state = 2;
            else if (mHighlighted)
                state = 3;
            drawSizableBitmapFrame(*draw, bounds, state, mProfile);
        }
        else if (mProfile->mBorder != 0)
            drawFilledFrame(*draw, bounds, *border, *fill, mProfile->mBorderThickness);
        else
            draw->fillRect(offset, Point2I(offset.x + bounds.extent.x - 1, offset.y + bounds.extent.y - 1), *fill);

        // The label takes the font colour through the modulation colour, so this must come before
        // the text is drawn.
        draw->setModulationColor(*font);
        // While pressed the label moves one pixel right and down; being merely on does not move
        // it.
        const Point2I textAt = mDepressed ? Point2I(offset.x + 1, offset.y + 1) : offset;
        drawJustifiedText(textAt, getExtent(), getText());
    }
    // Outside the test above, so children are drawn even without a profile or draw helper.
    renderChildren(offset, updateRect);
}

GuiToggleButtonCtrl::GuiToggleButtonCtrl()
{
    (void)GuiControl::setExtent(Point2I(140, 30));
    setText("");
    mStateOn = false;
    // Set after the base constructors, which leave the type at push.
    mButtonType = ButtonTypeCheck;
}

void GuiToggleButtonCtrl::beforeRender()
{
    // With no variable text the state stays as the last click left it.
    reloadStateFromVariable();
}
