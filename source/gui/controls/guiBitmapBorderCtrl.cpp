// The skinned border: its pieces from the profile and their placement.
#include "gui/controls/guiBitmapBorderCtrl.h"

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiImageDraw.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

namespace
{
// Draws a frame from skin pieces around a control, and defines a plain container that draws only
// its children. On waking, the border copies its texture and piece rectangles from the profile;
// onRender works from those copies and onSleep drops them again. mHasPieces links the three: it is
// true only between a wake that found enough pieces and the next sleep, and without it only the
// children are drawn.
constexpr const char* kBorderDoc =
    "A control that renders a skinned border.\n\n"
    "Set hasBitmapArray on the profile; its image is read as a 3 x 3 grid of sub-images:\n"
    "1 2 3\n4 5 0\n6 7 8\n\n0 is Nothing.";
constexpr const char* kBorderDescription = "A control that renders a skinned border.";
constexpr const char* kBackgroundDoc =
    "@brief Renders a background, so you can have a backdrop for your GUI.\n\nDeprecated\n\n"
    "@ingroup GuiImages\n@internal";

} // namespace

ConcreteClassRep<GuiBitmapBorderCtrl> GuiBitmapBorderCtrl::sClassRep("GuiBitmapBorderCtrl",
                                                                     "TypeGuiBitmapBorderCtrl",
                                                                     &GuiControl::sClassRep, "Gui Images",
                                                                     kBorderDescription);
std::int32_t TypeGuiBitmapBorderCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiBitmapBorderCtrl> gTypeGuiBitmapBorderCtrlRef(&TypeGuiBitmapBorderCtrlRef, "TypeGuiBitmapBorderCtrlRef");

const EngineTypeInfo* GuiBitmapBorderCtrl::staticGetType()
{
    // Created on first use; its arguments fetch GuiControl's type, so the parent's type is there
    // first.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiBitmapBorderCtrl, _Private::_ConcreteClassBase<GuiBitmapBorderCtrl>>>
        sType("GuiBitmapBorderCtrl", &EngineExportScope::root(), kBorderDoc, GuiControl::staticGetType());
    return &*sType;
}

ConcreteClassRep<GuiBackgroundCtrl> GuiBackgroundCtrl::sClassRep("GuiBackgroundCtrl", "TypeGuiBackgroundCtrl",
                                                                 &GuiControl::sClassRep, "Gui Containers",
                                                                 kBackgroundDoc);
std::int32_t TypeGuiBackgroundCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiBackgroundCtrl> gTypeGuiBackgroundCtrlRef(&TypeGuiBackgroundCtrlRef, "TypeGuiBackgroundCtrlRef");

const EngineTypeInfo* GuiBackgroundCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiBackgroundCtrl, _Private::_ConcreteClassBase<GuiBackgroundCtrl>>>
        sType("GuiBackgroundCtrl", &EngineExportScope::root(), kBackgroundDoc, GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiBitmapBorderCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiBitmapBorderCtrl);
ENGINE_EXPORT_CREATE(GuiBackgroundCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiBackgroundCtrl);

bool GuiBitmapBorderCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Cleared first, so that a wake that finds too few pieces can't leave the border drawing old
    // ones.
    mHasPieces = false;
    mTexture = mProfile ? mProfile->mTextureObject : GFXTexHandle();
    // The count is tested before the rectangles are read, as a shorter array would be indexed past
    // its end. onRender reads pieces 0 to 7, so kPieces must be at least 8.
    if (mProfile && mProfile->constructBitmapArray() >= kPieces)
    {
        for (std::int32_t i = 0; i < kPieces; ++i)
            mPieces[i] = mProfile->getBitmapArrayRects()[i];
        mHasPieces = true;
    }
    else
        Con::errorLine("GuiBitmapBorderCtrl: Could not construct bitmap array for profile '%s'",
                       mProfile ? mProfile->getName().c_str() : "");
    // Missing pieces are reported but don't fail the wake; the control stays awake and still shows
    // its children.
    return true;
}

void GuiBitmapBorderCtrl::onSleep()
{
    // Gives up the texture reference while asleep; the next wake fetches it from the profile
    // again.
    mTexture = GFXTexHandle();
    mHasPieces = false;
    Parent::onSleep();
}

void GuiBitmapBorderCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    renderChildren(offset, updateRect);
    GFXDrawHelper* draw = guiDrawHelper();
    // Tested after the children are drawn, so a border without a usable skin still shows its
    // content.
    if (!mHasPieces || !draw || !mProfile)
        return;
    GFX()->setClipRect(updateRect);
    // As placed below, 0 is the top left corner, 1 top right, 2 the top edge, 3 left, 4 right, 5
    // the bottom left corner, 6 the bottom edge and 7 the bottom right corner.
    const RectI* r = mPieces;
    const Point2I o = offset;
    const Point2I e = getExtent();
    // Fills the area inside the edges; the second point is the last pixel inside, hence the -1. At
    // offset 0, with an extent of 100 x 80 and edges 8 thick, the fill runs from (8, 8) to (91,
    // 71).
    if (mProfile->mOpaque)
        draw->fillRect(Point2I(o.x + r[3].extent.x, o.y + r[2].extent.y),
                       Point2I(o.x + r[3].extent.x + (e.x - r[4].extent.x - r[3].extent.x) - 1,
                               o.y + r[2].extent.y + (e.y - r[6].extent.y - r[2].extent.y) - 1),
                       mProfile->mFillColor);
    draw->resetModulationColor();
    if (mTexture.isNull())
        return;
    // Draws one piece into a destination of any size, with point filtering so that its pixels
    // aren't blended when stretched.
    const auto stretch = [&](const RectI& destination, const RectI& source)
    {
        draw->drawBitmapStretchRegion(mTexture, guiRectF(destination), guiRectF(source),
                                      GFXDrawHelper::FlipNone, GFXTextureFilterPoint, true);
    };
    draw->drawBitmapRegion(mTexture, o, r[0]);
    stretch(RectI(o.x + e.x - r[1].extent.x, o.y, r[1].extent.x, r[1].extent.y), r[1]);
    // Edges span the gap between their two corners: in a control 100 wide with corners 8 wide, the
    // top edge starts at 8 and is 84 wide.
    stretch(RectI(o.x + r[0].extent.x, o.y, e.x - r[1].extent.x - r[0].extent.x, r[2].extent.y),
            guiTrimmedAcross(r[2]));
    // The side edges do the same vertically, from below the top corner to above the bottom one.
    stretch(RectI(o.x, o.y + r[0].extent.y, r[3].extent.x, e.y - r[5].extent.y - r[0].extent.y),
            guiTrimmedAlong(r[3]));
    stretch(RectI(o.x + e.x - r[4].extent.x, o.y + r[1].extent.y, r[4].extent.x,
                  e.y - r[7].extent.y - r[1].extent.y),
            guiTrimmedAlong(r[4]));
    // The bottom pieces are placed back from the far edge by their own height, so they follow the
    // control's extent.
    stretch(RectI(o.x, o.y + e.y - r[5].extent.y, r[5].extent.x, r[5].extent.y), r[5]);
    stretch(RectI(o.x + e.x - r[7].extent.x, o.y + e.y - r[7].extent.y, r[7].extent.x, r[7].extent.y), r[7]);
    stretch(RectI(o.x + r[5].extent.x, o.y + e.y - r[6].extent.y, e.x - r[7].extent.x - r[5].extent.x,
                  r[6].extent.y),
            guiTrimmedAcross(r[6]));
}

GuiBackgroundCtrl::GuiBackgroundCtrl()
{
    mIsContainer = true;
}

void GuiBackgroundCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // Calls renderChildren alone, so no fill or border is drawn here.
    renderChildren(offset, updateRect);
}
