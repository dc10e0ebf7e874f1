// The bitmap control: its image, from a file or a handle, its tile offset
// and its drawing.
#include "gui/controls/guiBitmapCtrl.h"

#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/library/engineDoc.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/controls/guiImageDraw.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"

namespace
{
constexpr const char* kGuiBitmapCtrlDoc =
    "@brief A gui control that is used to display an image.\n\n"
    "The image is stretched to the constraints of the control by default. However, the image will "
    "tile if wrap is set to true.";
constexpr const char* kBitmapSetValueDoc = "Set the offset of the bitmap within the control.\n"
                                           "@param x The x-axis offset of the image.\n"
                                           "@param y The y-axis offset of the image.\n";
constexpr const char* kGuiBitmapCtrlDescription =
    "A control that displays a single, static image from a file.\n"
    "The bitmap can either be tiled or stretched inside the control.";

// Wraps into 0..255 without a loop and without overflow near the ends of
// the 32-bit range.
std::int32_t wrapStart(std::int64_t value)
{
    // The remainder keeps the sign of the value, so 256 is added and the remainder taken again:
    // -300 gives -44, then 212, while 300 gives 44 both times.
    return static_cast<std::int32_t>(((value % 256) + 256) % 256);
}
} // namespace

ConcreteClassRep<GuiBitmapCtrl> GuiBitmapCtrl::sClassRep("GuiBitmapCtrl", "TypeGuiBitmapCtrl",
                                                         &GuiControl::sClassRep, "Gui Images",
                                                         kGuiBitmapCtrlDescription);
std::int32_t TypeGuiBitmapCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiBitmapCtrl> gTypeGuiBitmapCtrlRef(&TypeGuiBitmapCtrlRef, "TypeGuiBitmapCtrlRef");

// The type record is built on the first call, and its arguments call GuiControl::staticGetType(),
// so the parent's record exists before this one refers to it.
const EngineTypeInfo* GuiBitmapCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiBitmapCtrl, _Private::_ConcreteClassBase<GuiBitmapCtrl>>>
        sType("GuiBitmapCtrl", &EngineExportScope::root(), kGuiBitmapCtrlDoc, GuiControl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiBitmapCtrl::getType() const
{
    return staticGetType();
}

// A null name answers false and does not reach strcasecmp, which needs two real strings.
bool guiIsTexHandleName(const char* name)
{
    return name && strcasecmp(name, "texhandle") == 0;
}

bool GuiBitmapCtrl::setBitmapField(void* object, const char*, const char* data)
{
    // A field write takes the same path as a call from code: setBitmap stores the name and, while
    // awake, changes the texture at once. Resize is false, so setting the field leaves the extent
    // alone.
    static_cast<GuiBitmapCtrl*>(object)->setBitmap(data, false);
    return false;
}

void GuiBitmapCtrl::registerFields()
{
    using C = GuiBitmapCtrl;
    addGuardedField("bitmap", TypeImageFilename, fieldOffset(&C::mBitmapName), &setBitmapField, nullptr,
                    "The bitmap file to display in the control.");
    // This field has no setter of its own, because onRender reads mWrap afresh at each draw and
    // nothing has to be loaded or released when it changes.
    addTypedField("wrap", TypeBool, fieldOffset(&C::mWrap),
                  "If true, the bitmap is tiled inside the control rather than stretched to fit.");
    Parent::registerFields();
}

bool GuiBitmapCtrl::holdsHandedTexture() const
{
    // The name is the only mark of a handed-over texture; there is no separate flag. Code that
    // changes mTexture or mBitmapName must keep the two in step, or onSleep frees a texture it
    // should keep.
    return guiIsTexHandleName(mBitmapName.c_str());
}

void GuiBitmapCtrl::setBitmap(const char* name, bool resize)
{
    // Null is stored as the empty name. The name is kept even while asleep, because onWake loads
    // from it.
    mBitmapName = name ? name : "";
    // Asleep, only the name changes. The load waits for onWake, which passes resize as false, so a
    // resize asked for here is not carried over to the wake.
    if (!isAwake())
        return;
    // Three cases: an empty name releases the texture, "texhandle" falls through both branches and
    // keeps what setBitmapHandle stored, and any other name is loaded as a file.
    if (mBitmapName.isEmpty())
        mTexture.free();
    else if (!holdsHandedTexture())
    {
        // The old texture goes first, so a failed load does not leave the previous picture on
        // show. The search for the file runs only after such a failure.
        mTexture.free();
        // A device may refuse a picture it cannot hold; only a file that
        // is not there is the screen's fault.
        if (!mTexture.setFromFile(mBitmapName, &GFXDefaultGUIProfile,
                                  "GuiBitmapCtrl::setBitmap() - mTextureObject (line 133)") &&
            !GBitmap::findFileWithAnyExtension(Quenor::Path(mBitmapName)))
            Con::errorLine("GuiBitmapCtrl::setBitmap - %s shows the missing picture '%s'",
                           describeDeclaration().c_str(), mBitmapName.c_str());
    }
    // This also holds for a handed-over texture, since the "texhandle" case reaches this point
    // with mTexture still set.
    if (!mTexture.isNull() && resize)
    {
        (void)setExtent(Point2I(mTexture->getWidth(), mTexture->getHeight()));
        // The new extent may not agree with the sizing rules, so the control is placed again
        // inside its parent.
        updateSizing();
    }
    invalidate();
}

// Works asleep or awake. The name set here makes the setBitmap call in onWake keep the texture and
// stops onSleep from freeing it. The extent is not touched.
void GuiBitmapCtrl::setBitmapHandle(const GFXTexHandle& handle)
{
    mTexture = handle;
    mBitmapName = "texhandle";
}

// With a texture, half its size is added before wrapping: x = -200 with a 64 wide texture gives
// -168, stored as 88. Without one the bare value is wrapped, so the result depends on whether the
// texture is there at the time of the call. The sum is made in 64 bits, so an x near the 32-bit
// limit cannot overflow.
void GuiBitmapCtrl::setValue(std::int32_t x, std::int32_t y)
{
    std::int64_t wideX = x, wideY = y;
    if (!mTexture.isNull())
    {
        wideX += mTexture->getWidth() / 2;
        wideY += mTexture->getHeight() / 2;
    }
    mStartPoint = Point2I(wrapStart(wideX), wrapStart(wideY));
}

void GuiBitmapCtrl::updateSizing()
{
    GuiControl* parent = getParent();
    if (!parent)
        return;
    const RectI parentRect(getPosition(), parent->getExtent());
    // The same rectangle goes in as old and new, so the parent counts as unchanged in size and
    // only the control's own placing is worked out again. Without a parent there is nothing to
    // place against.
    onParentResized(parentRect, parentRect);
}

void GuiBitmapCtrl::inspectPostApply()
{
    Parent::inspectPostApply();
    // Only an extent of zero on both axes counts as not yet sized; 0 by 10 is left as it is. Tiled
    // images are left out because their extent is independent of the picture's size.
    if (!mWrap && getExtent().x == 0 && getExtent().y == 0 && !mTexture.isNull())
        (void)setExtent(Point2I(mTexture->getWidth(), mTexture->getHeight()));
}

bool GuiBitmapCtrl::onWake()
{
    // The parent wakes first: setBitmap loads only when isAwake() holds, and a refused wake must
    // not load a texture.
    if (!Parent::onWake())
        return false;
    setActive(true);
    setBitmap(mBitmapName.c_str(), false);
    return true;
}

void GuiBitmapCtrl::onSleep()
{
    // A file texture can be loaded again from the stored name at the next wake, so it is let go. A
    // handed-over one has no file behind it and would be lost.
    if (!holdsHandedTexture())
        mTexture.free();
    Parent::onSleep();
}

void GuiBitmapCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    const Point2I extent = getExtent();
    if (draw && !mTexture.isNull())
    {
        // With mKeepModulation a derived control's tint stays in force for the image; otherwise
        // any colour left by earlier drawing is cleared.
        if (!mKeepModulation)
            draw->resetModulationColor();
        const std::int32_t bw = mTexture->mBitmapSize.x;
        const std::int32_t bh = mTexture->mBitmapSize.y;
        if (mWrap)
        {
            // A zero-sized image has no tile to repeat.
            if (bw > 0 && bh > 0)
            {
                // The extra tile covers what the shift uncovers on the far side. With extent 100
                // and tile 64 the limit is 2.56, so x runs 0, 1, 2; at the largest shift of 63 the
                // tiles still reach 129.
                const float xdone = static_cast<float>(extent.x) / static_cast<float>(bw) + 1.0f;
                const float ydone = static_cast<float>(extent.y) / static_cast<float>(bh) + 1.0f;
                // Only the part of the start below one tile matters: a start of 200 with 64 wide
                // tiles shifts the first one 8 pixels to the left of the control.
                const std::int32_t xshift = mStartPoint.x % bw;
                const std::int32_t yshift = mStartPoint.y % bh;
                const RectF source = guiRectF(RectI(0, 0, bw, bh));
                for (std::int32_t y = 0; static_cast<float>(y) < ydone; ++y)
                    for (std::int32_t x = 0; static_cast<float>(x) < xdone; ++x)
                    {
                        const RectF destination(static_cast<float>(offset.x + bw * x - xshift),
                                                static_cast<float>(offset.y + bh * y - yshift),
                                                static_cast<float>(bw), static_cast<float>(bh));
                        draw->drawBitmapStretchRegion(mTexture, destination, source, GFXDrawHelper::FlipNone,
                                                      GFXTextureFilterLinear, true);
                    }
            }
        }
        else
            draw->drawBitmapStretchRegion(mTexture, guiRectF(RectI(offset, extent)),
                                          guiRectF(RectI(0, 0, bw, bh)), GFXDrawHelper::FlipNone,
                                          GFXTextureFilterLinear, false);
    }
    // Without a texture the outline is drawn even when the profile has no border, so an empty
    // control can still be seen. The second corner is the last pixel inside: offset 10 with extent
    // 100 gives 109.
    if (draw && mProfile && (mProfile->mBorder != 0 || mTexture.isNull()))
        draw->outlineRect(offset, Point2I(offset.x + extent.x - 1, offset.y + extent.y - 1),
                          mProfile->mBorderColor);
    // The tint is cleared before the children are drawn, so it does not colour them.
    if (draw && mKeepModulation)
        draw->resetModulationColor();
    renderChildren(offset, updateRect);
}

namespace
{
GuiBitmapCtrl* bitmapSelf(SimObject* object)
{
    return dynamic_cast<GuiBitmapCtrl*>(object);
}

void bitmapScriptSetBitmap(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiBitmapCtrl* self = bitmapSelf(object);
    if (!self)
        return;
    const char* name = argv[2].getText();
    char expanded[1024];
    // When the expansion fails, the name is used as written if it fits. The buffer takes 1023
    // characters and the terminator, so a name of 1024 is refused and the control keeps its
    // picture.
    if (!Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), name))
    {
        // A name that does not fit is refused rather than shown cut short.
        if (strlen(name) >= sizeof(expanded))
        {
            Con::errorLine("Buffer overflow attempting to expand filename: %s", name);
            return;
        }
        snprintf(expanded, sizeof(expanded), "%s", name);
    }
    // The flag is optional, so argc is tested before argv[3] is read.
    self->setBitmap(expanded, argc > 3 && argv[3].getBool());
}

void bitmapScriptSetValue(SimObject* object, std::int32_t, ScriptValueRef* argv)
{
    if (GuiBitmapCtrl* self = bitmapSelf(object))
        self->setValue(static_cast<std::int32_t>(argv[2].getInt()),
                       static_cast<std::int32_t>(argv[3].getInt()));
}

// The counts include the method name and the object, so 3 to 4 means one or two script arguments,
// the first of them in argv[2].
ConsoleConstructor
    gBitmapSetBitmap("GuiBitmapCtrl", "setBitmap", bitmapScriptSetBitmap,
                     "( String filename | String filename, bool resize ) Assign an image to the "
                     "control.\n\n@hide",
                     3, 4);
ConsoleConstructor gBitmapSetValue("GuiBitmapCtrl", "setValue", bitmapScriptSetValue, kBitmapSetValueDoc, 4,
                                   4);

// The reference documentation's two forms of setBitmap, with and without the resize flag.
ConsoleDocFragment gBitmapSetBitmapResizeDoc(
    "@brief Assign an image to the control.\n\n"
    "@param resize Optional parameter. If true, the GUI will resize to fit the image.",
    "GuiBitmapCtrl", "void setBitmap( String filename, bool resize );");
ConsoleDocFragment gBitmapSetBitmapDoc("@brief Assign an image to the control.\n\n", "GuiBitmapCtrl",
                                       "void setBitmap( String filename );");

void exportBitmapSetValue(GuiBitmapCtrl* self, std::int32_t x, std::int32_t y)
{
    // Goes through the same setValue as the script method, so the half-image shift and the
    // wrapping apply here too.
    guiExportDo(self, [&](GuiBitmapCtrl& c) { c.setValue(x, y); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiBitmapCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiBitmapCtrl);
ENGINE_EXPORT_METHOD(GuiBitmapCtrl, setValue, exportBitmapSetValue, "void setValue( int x, int y )",
                     kBitmapSetValueDoc);
