// The chunked bitmap: choosing the image, holding it while awake, drawing it.
#include "gui/game/guiChunkedBitmapCtrl.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/controls/guiImageDraw.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"

namespace
{
constexpr const char* kChunkedDoc =
    "This is a control that will render a specified bitmap or a bitmap specified "
    "in a referenced variable.";
}

ConcreteClassRep<GuiChunkedBitmapCtrl> GuiChunkedBitmapCtrl::sClassRep("GuiChunkedBitmapCtrl",
                                                                       "TypeGuiChunkedBitmapCtrl",
                                                                       &GuiControl::sClassRep, "Gui Images");
// Constant-initialised, so -1 is in place before the object below, which takes its address, is
// constructed.
std::int32_t TypeGuiChunkedBitmapCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiChunkedBitmapCtrl> gTypeGuiChunkedBitmapCtrlRef(&TypeGuiChunkedBitmapCtrlRef,
                                                                               "TypeGuiChunkedBitmapCtrlRef");

// The descriptor is built on the first call, not at program start. The parent's staticGetType is
// called as an argument, so the parent's descriptor exists before this one whatever the order of
// static initialisation between sources.
const EngineTypeInfo* GuiChunkedBitmapCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiChunkedBitmapCtrl, _Private::_ConcreteClassBase<GuiChunkedBitmapCtrl>>>
        sType("GuiChunkedBitmapCtrl", &EngineExportScope::root(), kChunkedDoc, GuiControl::staticGetType());
    return &*sType;
}

void GuiChunkedBitmapCtrl::registerFields()
{
    using C = GuiChunkedBitmapCtrl;
    beginFieldGroup("GuiChunkedBitmapCtrl");
    addTypedField("bitmap", TypeFilename, fieldOffset(&C::mBitmapName),
                  "This is the bitmap to render to the control.");
    addTypedField("useVariable", TypeBool, fieldOffset(&C::mUseVariable),
                  "This decides whether to use the \"bitmap\" file or a bitmap stored in \"variable\"");
    addTypedField("tile", TypeBool, fieldOffset(&C::mTile), "This is no longer in use");
    endFieldGroup("GuiChunkedBitmapCtrl");
    Parent::registerFields();
}

bool GuiChunkedBitmapCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // A texture already held is kept as it is. A new name or variable value is therefore picked up
    // only after onSleep has released the handle.
    if (!mTexHandle.isNull())
        return true;
    const bool hasBitmap = mBitmapName && *mBitmapName.c_str();
    const bool hasVariable = mConsoleVariable && *mConsoleVariable.c_str();
    // Nothing names an image: the control still wakes, and onRender then draws just the children.
    if (!hasBitmap && (!mUseVariable || !hasVariable))
        return true;
    // The variable's value is read here, once per load. The load result is dropped on purpose,
    // since a control without its image still counts as awake.
    if (mUseVariable)
    {
        const char* value = hasVariable ? Con::getVariableText(mConsoleVariable.c_str()) : nullptr;
        (void)mTexHandle.setFromFile(value ? value : "", &GFXDefaultGUIProfile,
                                     "GuiChunkedBitmapCtrl::onWake() - mTexHandle (line 116)");
    }
    else
        (void)mTexHandle.setFromFile(mBitmapName.c_str(), &GFXDefaultGUIProfile,
                                     "GuiChunkedBitmapCtrl::onWake() - mTexHandle (line 118)");
    return true;
}

void GuiChunkedBitmapCtrl::onSleep()
{
    // Releasing the handle is what lets the next onWake load again.
    mTexHandle.free();
    Parent::onSleep();
}

void GuiChunkedBitmapCtrl::setBitmap(const char* filename)
{
    // Read once at the start, so the second test still tells the state on entry after onSleep has
    // run. The name is swapped between the two calls: onSleep empties the handle, and onWake would
    // otherwise return early with the old texture. An asleep control just stores the name and
    // loads it at its next wake. With useVariable set, the reload still takes the variable's
    // image.
    const bool awake = isAwake();
    if (awake)
        onSleep();
    mBitmapName = StringTable::get().insert(filename ? filename : "");
    if (awake)
        (void)onWake();
    invalidate();
}

void GuiChunkedBitmapCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // The source is the whole texture and the target the whole control, so the aspect ratio is not
    // kept: a 100 by 100 image in a 400 by 200 control is drawn four times as wide and twice as
    // high. The handle is tested first because the size is read through it.
    if (GFXDrawHelper* draw = guiDrawHelper(); draw && !mTexHandle.isNull())
        draw->drawBitmapStretchRegion(mTexHandle, guiRectF(RectI(offset, getExtent())),
                                      guiRectF(RectI(0, 0, mTexHandle->getWidth(), mTexHandle->getHeight())),
                                      GFXDrawHelper::FlipNone, GFXTextureFilterLinear, true);
    renderChildren(offset, updateRect);
}

namespace
{
// Takes the file name as a String by value, so the text stays alive for the whole of the call to
// setBitmap.
void chunkedSetBitmap(GuiChunkedBitmapCtrl* self, String filename)
{
    guiExportDo(self, [&](GuiChunkedBitmapCtrl& c) { c.setBitmap(filename.c_str()); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiChunkedBitmapCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiChunkedBitmapCtrl);
ENGINE_SCRIPT_METHOD_HEADED(
    GuiChunkedBitmapCtrl, setBitmap, chunkedSetBitmap, "virtual void setBitmap(const char* filename)",
    "Set the image rendered in this control.\n\n@param filename The image name you want to set");
