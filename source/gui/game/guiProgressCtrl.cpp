// The progress bars: the shared value, the filled bar and the bitmap bar.
#include "gui/game/guiProgressCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"

// ---- The value ----------------------------------------------------------------------

float GuiProgressValue::parse(const char* text)
{
    // strtof reads the leading number and ignores what follows, so "0.5abc" gives 0.5 and "abc"
    // gives 0.
    const float value = text ? std::strtof(text, nullptr) : 0.0f;
    // NaN has to be caught before the clamp: each of its comparisons is false, so std::clamp would
    // hand it back. Stored in mValue it would never equal itself, so syncFromVariable would report
    // a change at every render.
    if (std::isnan(value))
        return 0.0f;
    // Infinities end at the limits as well: "inf" becomes 1 and "-3" becomes 0.
    return std::clamp(value, 0.0f, 1.0f);
}

const char* GuiProgressValue::text()
{
    // "%g" keeps six significant digits, so a third reads "0.333333". The text lives in this
    // object's own buffer: the pointer holds until the next call overwrites it or the object goes.
    std::snprintf(mText, sizeof(mText), "%g", static_cast<double>(mValue));
    return mText;
}

bool GuiProgressValue::syncFromVariable(const InternedString& variable)
{
    // Without a bound variable the value stays as setValue left it.
    if (!variable || !*variable.c_str())
        return false;
    // The name is tried as an object's field path first and as a global second. If neither exists
    // the text is "", which parses to 0, so a bar bound to a missing variable empties rather than
    // keeping its last value.
    const char* text = Con::getObjectFieldPathText(variable.c_str());
    if (!text)
        text = Con::findGlobalVariable(variable.c_str()) ? Con::getVariableText(variable.c_str()) : "";
    if (!text)
        return false;
    const float value = parse(text);
    // Exact comparison works here because both sides come from parse, so the same text gives the
    // same float. Returning false spares the caller a redraw.
    if (value == mValue)
        return false;
    mValue = value;
    return true;
}

std::int32_t GuiProgressValue::filledWidth(std::int32_t width) const
{
    // As mValue stays within 0..1, the result stays within 0..width. Truncation means the last
    // pixel fills only at the very end: width 200 at 0.999 is 199.8, hence 199.
    return static_cast<std::int32_t>(static_cast<float>(width) * mValue);
}

namespace
{
void outlineProfileBorder(const GuiControlProfile* profile, const Point2I& offset, const Point2I& extent)
{
    // The lower right corner is inclusive, hence the -1: an extent of 100 by 20 at (10, 5) is
    // outlined from (10, 5) to (109, 24).
    GFXDrawHelper* draw = guiDrawHelper();
    if (draw && profile && profile->mBorder != 0)
        draw->outlineRect(offset, Point2I(offset.x + extent.x - 1, offset.y + extent.y - 1),
                          profile->mBorderColor);
}

constexpr const char* kProgressDoc = "GUI Control which displays a horizontal bar which increases as the "
                                     "progress value of 0.0 - 1.0 increases.";
constexpr const char* kProgressBitmapDoc = "A horizontal progress bar rendered from a repeating image.";
constexpr const char* kProgressDescription =
    "A control that display a horizontal progress bar.  The bar is\nrendered using as a filled rectangle "
    "(properties determined by profile).";
constexpr const char* kProgressBitmapDescription =
    "A control that shows a horizontal progress bar that is rendered\nby repeating a bitmap.";
} // namespace

// ---- The filled bar -------------------------------------------------------------------

ConcreteClassRep<GuiProgressCtrl> GuiProgressCtrl::sClassRep("GuiProgressCtrl", "TypeGuiProgressCtrl",
                                                             &GuiTextCtrl::sClassRep, "Gui Values",
                                                             kProgressDescription);
std::int32_t TypeGuiProgressCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiProgressCtrl> gTypeGuiProgressCtrlRef(&TypeGuiProgressCtrlRef,
                                                                     "TypeGuiProgressCtrlRef");

const EngineTypeInfo* GuiProgressCtrl::staticGetType()
{
    // Built on the first call; the constructor arguments ask for the parent's type, so that one is
    // there before this one.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiProgressCtrl, _Private::_ConcreteClassBase<GuiProgressCtrl>>>
        sType("GuiProgressCtrl", &EngineExportScope::root(), kProgressDoc, GuiTextCtrl::staticGetType());
    return &*sType;
}

void GuiProgressCtrl::setValue(const char* value)
{
    // With a bound variable this value lasts only until the next beforeRender, which reads the
    // variable again.
    mProgress.set(value);
    invalidate();
}

void GuiProgressCtrl::beforeRender()
{
    if (mProgress.syncFromVariable(mConsoleVariable))
        invalidate();
}

void GuiProgressCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // Zero width must not reach fillRect: its inclusive right edge would lie one pixel left of the
    // start. At width 200 and value 0.25, filled is 50 and the bar covers offset.x to offset.x +
    // 49.
    const std::int32_t filled = mProgress.filledWidth(getExtent().x);
    if (GFXDrawHelper* draw = guiDrawHelper(); draw && mProfile && filled > 0)
        draw->fillRect(Point2I(offset.x, offset.y),
                       Point2I(offset.x + filled - 1, offset.y + getExtent().y - 1), mProfile->mFillColor);
    // The order sets the layers: border over the bar, then the parent's drawing over both.
    outlineProfileBorder(mProfile, offset, getExtent());
    Parent::onRender(offset, updateRect);
}

// ---- The bitmap bar ---------------------------------------------------------------------

ConcreteClassRep<GuiProgressBitmapCtrl>
    GuiProgressBitmapCtrl::sClassRep("GuiProgressBitmapCtrl", "TypeGuiProgressBitmapCtrl",
                                     &GuiTextCtrl::sClassRep, "Gui Values", kProgressBitmapDescription);
std::int32_t TypeGuiProgressBitmapCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiProgressBitmapCtrl>
    gTypeGuiProgressBitmapCtrlRef(&TypeGuiProgressBitmapCtrlRef, "TypeGuiProgressBitmapCtrlRef");

const EngineTypeInfo* GuiProgressBitmapCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiProgressBitmapCtrl, _Private::_ConcreteClassBase<GuiProgressBitmapCtrl>>>
        sType("GuiProgressBitmapCtrl", &EngineExportScope::root(), kProgressBitmapDoc,
              GuiTextCtrl::staticGetType());
    return &*sType;
}

bool GuiProgressBitmapCtrl::setBitmapField(void* object, const char*, const char* data)
{
    // The name goes through setBitmap instead of straight into mBitmapName, so that an awake
    // control also counts its pieces again. By the time false is returned the member has been
    // written.
    static_cast<GuiProgressBitmapCtrl*>(object)->setBitmap(data);
    return false;
}

void GuiProgressBitmapCtrl::registerFields()
{
    addGuardedField("bitmap", TypeFilename, fieldOffset(&GuiProgressBitmapCtrl::mBitmapName), &setBitmapField,
                    nullptr, "~Path to the bitmap file to use for rendering the progress bar.");
    Parent::registerFields();
}

void GuiProgressBitmapCtrl::setBitmap(const char* name)
{
    // The state is noted before onSleep, since it decides about the wake below as well; a control
    // that was asleep only stores the name.
    const bool awake = isAwake();
    if (awake)
        onSleep();
    mBitmapName = StringTable::get().insert(name ? name : "");
    if (awake)
        (void)onWake();
    invalidate();
}

bool GuiProgressBitmapCtrl::onWake()
{
    // When the parent refuses to wake, mPieceCount keeps its former number.
    if (!Parent::onWake())
        return false;
    mPieceCount = mProfile->constructBitmapArray();
    return true;
}

void GuiProgressBitmapCtrl::setValue(const char* value)
{
    mProgress.set(value);
    invalidate();
}

void GuiProgressBitmapCtrl::beforeRender()
{
    if (mProgress.syncFromVariable(mConsoleVariable))
        invalidate();
}

void GuiProgressBitmapCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    const Point2I extent = getExtent();
    // Caps are squares with the bar's shorter side: a bar of 200 by 20 has caps of 20 by 20.
    mCapSize = std::min(extent.x, extent.y);
    GFXDrawHelper* draw = guiDrawHelper();
    if (draw && mProfile)
    {
        // Drops a tint left by earlier drawing, which would colour the pieces.
        draw->clearBitmapModulation();
        const Vector<RectI>& pieces = mProfile->getBitmapArrayRects();
        GFXTextureObject* texture = mProfile->mTextureObject;
        // Stretches one piece of the profile's texture over the destination. An index past the
        // list draws nothing, which matters because mPieceCount dates from the last wake while the
        // list is read now.
        const auto piece = [&](std::uint32_t index, const RectI& destination)
        {
            if (index < pieces.size())
                draw->drawBitmapStretchRegion(texture, destination, pieces[index], GFXDrawHelper::FlipNone,
                                              GFXTextureFilterPoint);
        };
        const std::int32_t filled = mProgress.filledWidth(extent.x);
        // A single piece is stretched over the filled width. Three or more use piece 0 as left
        // cap, 1 as middle and 2 as right cap. Any other count draws no piece and warns at each
        // render.
        if (mPieceCount == 1)
        {
            if (filled > 0)
                piece(0, RectI(offset.x, offset.y, filled, extent.y));
        }
        else if (mPieceCount >= 3)
        {
            // The left cap does not depend on the value, so it shows at 0 too.
            piece(0, RectI(offset.x, offset.y, mCapSize, mCapSize));
            if (filled > mCapSize)
            {
                // With caps of 20 and 100 pixels filled, the middle is 60 wide: left cap at 0..19,
                // middle at 20..79, right cap at 80..99. At 30 filled, 30 - 40 would be negative,
                // so the middle becomes 0 and the right cap follows the left one directly.
                const std::int32_t middle = std::max(filled - 2 * mCapSize, 0);
                piece(1, RectI(offset.x + mCapSize, offset.y, middle, extent.y));
                piece(2, RectI(offset.x + mCapSize + middle, offset.y, mCapSize, mCapSize));
            }
        }
        else
            Con::warnLine("guiProgressBitmapCtrl only processes an array of bitmaps == 1 or >= 3");
    }
    outlineProfileBorder(mProfile, offset, extent);
    Parent::onRender(offset, updateRect);
}

namespace
{
void exportProgressSetBitmap(GuiProgressBitmapCtrl* self, String name)
{
    guiExportDo(self, [&](GuiProgressBitmapCtrl& c) { c.setBitmap(name.c_str()); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiProgressCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiProgressCtrl);
ENGINE_EXPORT_CREATE(GuiProgressBitmapCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiProgressBitmapCtrl);
ENGINE_SCRIPT_METHOD_HEADED(
    GuiProgressBitmapCtrl, setBitmap, exportProgressSetBitmap, "virtual void setBitmap(const char* filename)",
    "Set the bitmap to use for rendering the progress bar.\n\n@param filename ~Path to the "
    "bitmap file.\n\n@note Directly assign to #bitmap rather than using this method.");
