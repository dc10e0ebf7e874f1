// The fading bitmaps: the splash cycle with its overlay and callbacks, and
// the idle-camera fade of the image itself.
#include "gui/game/guiFadeinBitmapCtrl.h"

#include <algorithm>
#include <cmath>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiImageDraw.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "math/mathTypes.h"
#include "platform/platformTime.h"

namespace
{
constexpr const char* kFadeinDoc =
    "A GUI control which renders a black square over a bitmap image. The black "
    "square will fade out, then fade back in after a determined time.";
constexpr const char* kIdleCamDoc = "GUI that will fade the current view in and out.\n\n@internal";

/// A curve's value as an alpha: overshooting curves would otherwise wrap
/// in 8 bits and flicker.
std::uint8_t alphaOf(float value)
{
    // Written as a negated test so that a NaN from a curve also gives 0; a plain "value <= 0"
    // would let it through to the conversion.
    if (!(value > 0.0f))
        return 0;
    return static_cast<std::uint8_t>(std::min(value, 255.0f));
}

/// Fade times compare as unsigned: a negative one lasts very long.
std::uint64_t fadeSpan(std::int32_t time)
{
    // For example -1 becomes 4294967295 milliseconds, about 49.7 days. The 64-bit result lets
    // callers add three such spans without overflow.
    return static_cast<std::uint32_t>(time);
}
} // namespace

// ---- The splash cycle ---------------------------------------------------------------------

ConcreteClassRep<GuiFadeinBitmapCtrl> GuiFadeinBitmapCtrl::sClassRep(
    "GuiFadeinBitmapCtrl", "TypeGuiFadeinBitmapCtrl", &GuiBitmapCtrl::sClassRep, "Gui Images",
    "A control that shows a bitmap.  It fades the bitmap in a set amount of time,\nthen waits a set amount "
    "of "
    "time, and finally fades the bitmap back out in\nanother set amount of time.");
std::int32_t TypeGuiFadeinBitmapCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiFadeinBitmapCtrl> gTypeGuiFadeinBitmapCtrlRef(&TypeGuiFadeinBitmapCtrlRef,
                                                                             "TypeGuiFadeinBitmapCtrlRef");

// Built on first use; the parent's descriptor is requested as an argument and so is made first.
const EngineTypeInfo* GuiFadeinBitmapCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiFadeinBitmapCtrl, _Private::_ConcreteClassBase<GuiFadeinBitmapCtrl>>>
        sType("GuiFadeinBitmapCtrl", &EngineExportScope::root(), kFadeinDoc, GuiBitmapCtrl::staticGetType());
    return &*sType;
}

void GuiFadeinBitmapCtrl::registerFields()
{
    using C = GuiFadeinBitmapCtrl;
    beginFieldGroup("Fading");
    addTypedField("fadeColor", TypeColorF, fieldOffset(&C::mFadeColor),
                  "Color to fade in from and fade out to.");
    addTypedField("fadeInTime", TypeS32, fieldOffset(&C::mFadeInTime),
                  "Milliseconds for the bitmap to fade in.");
    addTypedField("waitTime", TypeS32, fieldOffset(&C::mWaitTime),
                  "Milliseconds to wait after fading in before fading out the bitmap.");
    addTypedField("fadeOutTime", TypeS32, fieldOffset(&C::mFadeOutTime),
                  "Milliseconds for the bitmap to fade out.");
    addTypedField("fadeInEase", TypeEaseF, fieldOffset(&C::mFadeInEase), "Easing curve for fade-in.");
    addTypedField("fadeOutEase", TypeEaseF, fieldOffset(&C::mFadeOutEase), "Easing curve for fade-out.");
    addTypedField("done", TypeBool, fieldOffset(&C::mDone), "Whether the fade cycle has finished running.");
    endFieldGroup("Fading");
    Parent::registerFields();
}

ENGINE_CALLBACK(
    GuiFadeinBitmapCtrl, click, void, "virtual void click()",
    "Informs the script level that this object received a Click event from the cursor or keyboard.");
ENGINE_CALLBACK(GuiFadeinBitmapCtrl, onDone, void, "virtual void onDone()",
                "Informs the script level that this object has completed is fade cycle.");

void GuiFadeinBitmapCtrl::click()
{
    // Mouse presses and key presses both end here, so a script needs one handler to let the user
    // skip the splash.
    GuiFadeinBitmapCtrl_click_callback.raise(this);
}

void GuiFadeinBitmapCtrl::onDone()
{
    GuiFadeinBitmapCtrl_onDone_callback.raise(this);
}

void GuiFadeinBitmapCtrl::onMouseDown(const GuiInputEvent&)
{
    click();
}

bool GuiFadeinBitmapCtrl::onKeyDown(const GuiInputEvent&)
{
    click();
    // Reports every key as handled and does not consult the parent.
    return true;
}

bool GuiFadeinBitmapCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // The start time is not taken here but at the first render, so time spent between waking and
    // the first frame does not eat into the fade.
    mStarted = false;
    return true;
}

std::uint8_t GuiFadeinBitmapCtrl::overlayAlpha(std::uint32_t elapsed) const
{
    // The three times become end points on one time line. With the defaults 1000, 2000 and 1000
    // they are 1000, 3000 and 4000.
    const std::uint64_t in = fadeSpan(mFadeInTime);
    const std::uint64_t wait = in + fadeSpan(mWaitTime);
    const std::uint64_t out = wait + fadeSpan(mFadeOutTime);
    // A zero fade-in time never enters this branch, so the curve is not asked for a duration of 0.
    // With a linear curve, 250 of 1000 ms gives (1 - 0.25) * 255 = 191.25, stored as 191: the
    // overlay starts opaque and clears.
    if (elapsed < in)
        return alphaOf(
            (1.0f - mFadeInEase.getValue(static_cast<float>(elapsed), 0.0f, 1.0f, static_cast<float>(in))) *
            255.0f);
    if (elapsed < wait)
        return 0;
    // The curve runs from 0 to 255 over time counted from the end of the wait. With the default
    // times and a linear curve, 3500 ms gives 500 / 1000 * 255 = 127.5, stored as 127.
    if (elapsed < out)
        return alphaOf(mFadeOutEase.getValue(static_cast<float>(elapsed - wait), 0.0f, 255.0f,
                                             static_cast<float>(fadeSpan(mFadeOutTime))));
    // After the cycle the overlay stays opaque, unless there is no fade-out at all; then the image
    // stays uncovered.
    return mFadeOutTime != 0 ? 255 : 0;
}

void GuiFadeinBitmapCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // The image is drawn first, because the overlay has to lie on top of it.
    Parent::onRender(offset, updateRect);
    const std::uint32_t now = Platform::getRealMilliseconds();
    if (!mStarted)
    {
        mStarted = true;
        mStartTime = now;
    }
    const std::uint32_t elapsed = now - mStartTime;
    const std::uint8_t alpha = overlayAlpha(elapsed);
    // Uses the same sum as the last end point in overlayAlpha, so the cycle ends on the frame
    // where the alpha reaches its final value. If all three times are 0 it ends on the first
    // render.
    const bool over = elapsed >= fadeSpan(mFadeInTime) + fadeSpan(mWaitTime) + fadeSpan(mFadeOutTime);
    if (GFXDrawHelper* draw = guiDrawHelper())
    {
        // Clamped while still a float, since converting an out-of-range float to 8 bits is
        // undefined. The added 0.5 rounds: 0.5 becomes 128. The fade colour's own alpha is not
        // used; the overlay alpha replaces it.
        const auto channel = [](float c)
        { return static_cast<std::uint8_t>(std::clamp(c * 255.0f + 0.5f, 0.0f, 255.0f)); };
        const ColorI colour(channel(mFadeColor.red), channel(mFadeColor.green), channel(mFadeColor.blue),
                            alpha);
        draw->fillRect(offset, Point2I(offset.x + getExtent().x, offset.y + getExtent().y), colour);
    }
    if (over)
    {
        // Set before the callback, so a script that reads done inside onDone sees true. This block
        // runs on each render past the end, so a handler can be called more than once. In design
        // time done is set but no callback is raised.
        mDone = true;
        if (!GuiControl::isDesignTime())
            onDone();
    }
}

// ---- The idle-camera fade -------------------------------------------------------------------

ConcreteClassRep<GuiIdleCamFadeBitmapCtrl> GuiIdleCamFadeBitmapCtrl::sClassRep("GuiIdleCamFadeBitmapCtrl",
                                                                               "TypeGuiIdleCamFadeBitmapCtrl",
                                                                               &GuiBitmapCtrl::sClassRep,
                                                                               "Gui Images");
std::int32_t TypeGuiIdleCamFadeBitmapCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiIdleCamFadeBitmapCtrl>
    gTypeGuiIdleCamFadeBitmapCtrlRef(&TypeGuiIdleCamFadeBitmapCtrlRef, "TypeGuiIdleCamFadeBitmapCtrlRef");

const EngineTypeInfo* GuiIdleCamFadeBitmapCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiIdleCamFadeBitmapCtrl, _Private::_ConcreteClassBase<GuiIdleCamFadeBitmapCtrl>>>
        sType("GuiIdleCamFadeBitmapCtrl", &EngineExportScope::root(), kIdleCamDoc,
              GuiBitmapCtrl::staticGetType());
    return &*sType;
}

void GuiIdleCamFadeBitmapCtrl::registerFields()
{
    using C = GuiIdleCamFadeBitmapCtrl;
    addTypedField("fadeinTime", TypeS32, fieldOffset(&C::mFadeInTime));
    addTypedField("fadeoutTime", TypeS32, fieldOffset(&C::mFadeOutTime));
    addTypedField("done", TypeBool, fieldOffset(&C::mDone));
    Parent::registerFields();
}

// Starts from transparent at once, even if a fade-out was half finished; the current alpha is not
// carried over. Exactly one of the two direction flags is set from here on.
void GuiIdleCamFadeBitmapCtrl::fadeIn()
{
    mStartTime = Platform::getRealMilliseconds();
    mFadingIn = true;
    mFadingOut = false;
    mDone = false;
}

void GuiIdleCamFadeBitmapCtrl::fadeOut()
{
    mStartTime = Platform::getRealMilliseconds();
    mFadingIn = false;
    mFadingOut = true;
    mDone = false;
}

bool GuiIdleCamFadeBitmapCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Only the clock is reset. The direction flags stay, so the last requested fade plays again,
    // and done keeps its value until a new request clears it.
    mStartTime = Platform::getRealMilliseconds();
    return true;
}

void GuiIdleCamFadeBitmapCtrl::click()
{
    raiseScriptCallback("click");
}

void GuiIdleCamFadeBitmapCtrl::onMouseDown(const GuiInputEvent&)
{
    click();
}

bool GuiIdleCamFadeBitmapCtrl::onKeyDown(const GuiInputEvent&)
{
    click();
    return true;
}

// Runs once per render and is not a pure query: reaching the end sets done. A fade time of 0 fails
// its comparison, so it neither divides by zero nor shows an intermediate step.
std::uint8_t GuiIdleCamFadeBitmapCtrl::fadeAlpha(std::uint32_t elapsed)
{
    const float t = static_cast<float>(elapsed);
    // With 1000 ms, an elapsed time of 250 gives 255 - 63.75 = 191.25, stored as 191; the fade-in
    // below gives 63 at the same moment.
    if (mFadingOut && elapsed < fadeSpan(mFadeOutTime))
        return alphaOf(255.0f - t / static_cast<float>(fadeSpan(mFadeOutTime)) * 255.0f);
    if (mFadingIn && elapsed < fadeSpan(mFadeInTime))
        return alphaOf(t * 255.0f / static_cast<float>(fadeSpan(mFadeInTime)));
    mDone = true;
    // A finished fade-in leaves the image opaque. A finished fade-out leaves it invisible, and so
    // does a control that was never asked to fade, whose first render also sets done.
    return mFadingIn ? 255 : 0;
}

// Draws the image itself instead of calling the parent's onRender, because the fade is applied as
// the alpha of the modulation colour.
void GuiIdleCamFadeBitmapCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    const std::uint8_t alpha = fadeAlpha(Platform::getRealMilliseconds() - mStartTime);
    GFXDrawHelper* draw = guiDrawHelper();
    GFXTextureObject* texture = getBitmapTexture();
    const Point2I extent = getExtent();
    if (draw && texture)
    {
        draw->setModulationColor(ColorI(255, 255, 255, alpha));
        const std::int32_t bw = texture->getWidth();
        const std::int32_t bh = texture->getHeight();
        const RectF source = guiRectF(RectI(0, 0, bw, bh));
        if (getWrap())
        {
            // Guards the divisions and the remainders below against a texture without width or
            // height.
            if (bw > 0 && bh > 0)
            {
                // The extra tile makes up for the shift. A control 100 wide with a 40 wide image
                // gives 3.5, so columns 0 to 3 are drawn: 160 pixels, which still cover 100 after
                // a shift of up to 39.
                const float columns = static_cast<float>(extent.x) / static_cast<float>(bw) + 1.0f;
                const float rows = static_cast<float>(extent.y) / static_cast<float>(bh) + 1.0f;
                const std::int32_t shiftX = getStartPoint().x % bw;
                const std::int32_t shiftY = getStartPoint().y % bh;
                for (std::int32_t r = 0; static_cast<float>(r) < rows; ++r)
                    for (std::int32_t c = 0; static_cast<float>(c) < columns; ++c)
                        draw->drawBitmapStretchRegion(
                            texture,
                            guiRectF(RectI(offset.x + c * bw - shiftX, offset.y + r * bh - shiftY, bw, bh)),
                            source, GFXDrawHelper::FlipNone, GFXTextureFilterPoint, true);
            }
        }
        else
            draw->drawBitmapStretchRegion(texture, guiRectF(RectI(offset, extent)), source,
                                          GFXDrawHelper::FlipNone, GFXTextureFilterPoint, true);
    }
    // A missing image gets an outline even when the profile asks for no border, so the control
    // stays visible.
    if (draw && mProfile && (mProfile->mBorder != 0 || !texture))
    {
        ColorI border = mProfile->mBorderColor;
        // The border takes the fade's alpha in place of its own, so it appears and vanishes with
        // the image.
        border.alpha = alpha;
        draw->outlineRect(offset, Point2I(offset.x + extent.x - 1, offset.y + extent.y - 1), border);
    }
    renderChildren(offset, updateRect);
}

namespace
{
// An object of another class makes the cast null, and the call then does nothing.
void idleCamFadeIn(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (auto* self = dynamic_cast<GuiIdleCamFadeBitmapCtrl*>(object))
        self->fadeIn();
}
void idleCamFadeOut(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (auto* self = dynamic_cast<GuiIdleCamFadeBitmapCtrl*>(object))
        self->fadeOut();
}
} // namespace

ENGINE_EXPORT_CREATE(GuiFadeinBitmapCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiFadeinBitmapCtrl);
ENGINE_EXPORT_CREATE(GuiIdleCamFadeBitmapCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiIdleCamFadeBitmapCtrl);
static ConsoleConstructor gIdleCamFadeInMethod("GuiIdleCamFadeBitmapCtrl", "fadeIn", &idleCamFadeIn,
                                               "()@internal", 0, 0);
static ConsoleConstructor gIdleCamFadeOutMethod("GuiIdleCamFadeBitmapCtrl", "fadeOut", &idleCamFadeOut,
                                                "()@internal", 0, 0);
