// The slider: its class record and fields, the value and its snapping, the
// thumb's place, the mouse and wheel, and both ways of drawing it.
#include "gui/controls/guiSliderCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"
#include "math/mathTypes.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTrack.h"

namespace
{
// Holds a value within mRange and translates it to a thumb rectangle, and pointer positions back
// to values. Field writes, script calls, the mouse and the wheel all meet in applyValue, which
// snaps, limits and stores the value, places the thumb, writes the console variable and may run
// the alt command. Waking picks artwork and thumb size first and then refreshes through
// applyValue, since the thumb's place depends on both. Drawing takes the thumb's place from the
// stored rectangle and uses either bitmaps or plain lines, as chosen at wake.
constexpr const char* kSliderDoc = "A control that implements a horizontal or vertical slider "
                                   "to\nselect/represent values in a certain range.";
// A mask of two bits; either one counts as the modifier that asks for snapping.
constexpr std::uint8_t kSliderShift = 1 | 2;
const ColorI kSliderBlack(0, 0, 0, 255);
const ColorI kSliderGrey(229, 229, 229, 255);
} // namespace

ConcreteClassRep<GuiSliderCtrl> GuiSliderCtrl::sClassRep("GuiSliderCtrl", "TypeGuiSliderCtrl",
                                                         &GuiControl::sClassRep, "Gui Values", kSliderDoc);
std::int32_t TypeGuiSliderCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiSliderCtrl> gTypeGuiSliderCtrlRef(&TypeGuiSliderCtrlRef,
                                                                 "TypeGuiSliderCtrlRef");

const EngineTypeInfo* GuiSliderCtrl::staticGetType()
{
    // Built on the first call and shared afterwards. Asking the parent class for its type here
    // means the parent's is built first, whatever the order of static initialisation.
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiSliderCtrl, _Private::_ConcreteClassBase<GuiSliderCtrl>>>
        sType("GuiSliderCtrl", &EngineExportScope::root(), kSliderDoc, GuiControl::staticGetType());
    return &*sType;
}

ENGINE_CALLBACK(GuiSliderCtrl, onMouseDragged, void, "void onMouseDragged()",
                "Called when the left mouse button is dragged across the slider.");

GuiSliderCtrl::GuiSliderCtrl()
{
    mActive = true;
}

// Parses and stores the range itself and returns false on both paths; a refused text leaves the
// old range in force. A range with low above high is accepted, which is why the code below takes
// min and max of its ends before clamping.
bool GuiSliderCtrl::setRangeField(void* object, const char*, const char* data)
{
    float low = 0.0f, high = 0.0f;
    // sscanf returns how many numbers it read, so "5" gives 1 and is refused. The finite test on
    // the difference catches ends such as -3e38 and 3e38, each valid alone but too far apart for a
    // float.
    const int read = data ? std::sscanf(data, "%f %f", &low, &high) : 0;
    // The thumb's place divides by the range's length.
    if (read != 2 || !std::isfinite(low) || !std::isfinite(high) || !std::isfinite(high - low) || low == high)
    {
        Con::errorLine("GuiSliderCtrl::range - '%s' is not a range of two different finite values; keeping "
                       "the old range",
                       data ? data : "");
        return false;
    }
    auto* self = static_cast<GuiSliderCtrl*>(object);
    self->mRange.set(low, high);
    // A registered slider is brought into the new range and its thumb moved at once. The refresh
    // flag keeps the alt command from running for what is a change of setup.
    if (self->isProperlyAdded())
        self->applyValue(self->mValue, false, true);
    return false;
}

bool GuiSliderCtrl::setValueField(void* object, const char*, const char* data)
{
    auto* self = static_cast<GuiSliderCtrl*>(object);
    // The value is limited to the range in force at this moment: with a range of 0 to 1, a value
    // of 5 is stored as 1, and widening the range later doesn't bring the 5 back. Text without a
    // number reads as 0.
    self->applyValue(data ? static_cast<float>(std::atof(data)) : 0.0f, self->mSnap);
    return false;
}

void GuiSliderCtrl::registerFields()
{
    using C = GuiSliderCtrl;
    beginFieldGroup("Slider");
    addGuardedField("range", TypePoint2F, fieldOffset(&C::mRange), &setRangeField, nullptr,
                    "Min and max values corresponding to left and right slider position.");
    addTypedField("ticks", TypeS32, fieldOffset(&C::mTicks), "Spacing between tick marks in pixels. 0=off.");
    addTypedField("snap", TypeBool, fieldOffset(&C::mSnap), "Whether to snap the slider to tick marks.");
    addGuardedField("value", TypeF32, fieldOffset(&C::mValue), &setValueField, nullptr,
                    "The value corresponding to the current slider position.");
    endFieldGroup("Slider");
    Parent::registerFields();
}

// ---- The value ---------------------------------------------------------------------

std::int32_t GuiSliderCtrl::trackLength() const
{
    // A horizontal track loses mTrackShrink from the width, while a vertical one uses the whole
    // height.
    return isVertical() ? getExtent().y : getExtent().x - mTrackShrink;
}

std::int32_t GuiSliderCtrl::effectiveTicks() const
{
    // More marks than pixels draw nothing more and would only cost time.
    return std::clamp(mTicks, 0, std::max(0, trackLength()));
}

float GuiSliderCtrl::snapped(float value) const
{
    // Ticks lie between the two ends, so n ticks make n + 1 steps. With a range of 0 to 10 and 4
    // ticks a step is 2: 4.9 gives 2.95, cut to 2, so 4, and 5.1 gives 3.05, so 6. In a reversed
    // range step and distance are both negative, so the quotient stays positive and rounds the
    // same way.
    const float step = (mRange.y - mRange.x) / static_cast<float>(effectiveTicks() + 1);
    return std::trunc((value - mRange.x) / step + 0.5f) * step + mRange.x;
}

// The central place for changing the value. wakeRefresh recomputes the thumb even for an equal
// value and suppresses the alt command; force also gets past the equality test but leaves the
// command to doCallback.
void GuiSliderCtrl::applyValue(float value, bool snap, bool wakeRefresh, bool doCallback, bool force)
{
    // NaN or infinity keeps the current value, so one bad input can't spread into the thumb's
    // position.
    if (!std::isfinite(value))
        value = mValue;
    if (snap && effectiveTicks() > 0)
        value = snapped(value);
    // Comes after snapping, so a rounded result can't end outside the range. std::clamp needs its
    // lower limit first, hence min and max for a reversed range.
    value = std::clamp(value, std::min(mRange.x, mRange.y), std::max(mRange.x, mRange.y));
    if (value == mValue && !wakeRefresh && !force)
        return;
    mValue = value;
    const std::int32_t w = getExtent().x, h = getExtent().y;
    // The fraction runs from mRange.x at 0 to mRange.y at 1, also when the range is reversed. The
    // division relies on setRangeField refusing ranges of zero length.
    const float frac = (value - mRange.x) / (mRange.y - mRange.x);
    // With a width of 200, a shrink of 16 and a thumb 8 wide, m is 188, and a fraction of 0.5 puts
    // the thumb's left edge at 94 - 4 = 90. That is relative to the track's inset, which the
    // drawing code adds.
    const std::int32_t m = w - (mTrackShrink + mThumbExtent.x) / 2;
    if (!isVertical())
    {
        // When the value text is shown the thumb moves to the top edge, leaving the space below it
        // for the text.
        const std::int32_t y = mShowValueText ? 0 : h / 2 - mThumbExtent.y / 2;
        mThumbRect = RectI(static_cast<std::int32_t>(m * frac) - mThumbExtent.x / 2, y, mThumbExtent.x,
                           mThumbExtent.y);
    }
    else
        mThumbRect =
            RectI(m / 2 - mThumbExtent.y / 2, static_cast<std::int32_t>(h * frac) - mThumbExtent.x / 2,
                  mThumbExtent.y, mThumbExtent.x);
    if (mConsoleVariable && *mConsoleVariable.c_str())
        setVariableFloat(mValue);
    invalidate();
    // Runs last, so a command that reads the slider or its variable finds the new value in place.
    if (!wakeRefresh && doCallback)
        (void)execAltCommand();
}

// The reverse of the thumb placement. With an inset of 6 and a length of 200, a pointer at x 56
// gives a fraction of 0.25, which in a range of 0 to 100 is 25. A pointer beyond either end gives
// that end's value.
float GuiSliderCtrl::valueAtPointer(const GuiInputEvent& event, bool snapping) const
{
    const Point2I point = toLocalCoord(event.mousePoint);
    float frac = 0.0f;
    if (!isVertical())
    {
        // A track of no length has only its start.
        const std::int32_t length = getExtent().x - mTrackShrink;
        if (length > 0)
            frac = static_cast<float>(point.x - mTrackInset) / static_cast<float>(length);
    }
    else
        frac = static_cast<float>(point.y) / static_cast<float>(getExtent().y);
    float value = std::clamp(mRange.x + frac * (mRange.y - mRange.x), std::min(mRange.x, mRange.y),
                             std::max(mRange.x, mRange.y));
    if (snapping && (mSnap || ((event.modifier & kSliderShift) && effectiveTicks() >= 1)))
        value = snapped(value);
    return value;
}

void GuiSliderCtrl::setValue(const char* value)
{
    applyValue(value ? static_cast<float>(std::atof(value)) : 0.0f, mSnap);
}

// ---- Life cycle and size -------------------------------------------------------------

bool GuiSliderCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // renderImages uses entries 0 to 4, so fewer than five bitmaps means drawing with lines. The
    // thumb takes its size from entry 3, and this has to happen before the text test and the
    // placement below.
    mUseImages = mProfile->constructBitmapArray() >= 5;
    if (mUseImages)
        mThumbExtent = mProfile->getBitmapArrayRect(3).extent;
    // A bound console variable wins over the value set through the field.
    if (mConsoleVariable && *mConsoleVariable.c_str())
        mValue = getVariableFloat();
    // Needed before applyValue, whose own answer to a non-finite value is to keep mValue, the very
    // one that is bad here.
    if (!std::isfinite(mValue))
        mValue = mRange.x;
    mValue = std::clamp(mValue, std::min(mRange.x, mRange.y), std::max(mRange.x, mRange.y));
    // A twentieth of the range: 5 for 0 to 100. It is negative for a reversed range, so wheel up
    // always heads for mRange.y.
    mWheelStep = (mRange.y - mRange.x) * 0.05f;
    mShowValueText =
        !mProfile->mFont.isNull() &&
        static_cast<std::int32_t>(mProfile->mFont->getHeight()) + mThumbExtent.y - 4 <= getExtent().y;
    applyValue(mValue, mSnap, true);
    return true;
}

bool GuiSliderCtrl::resize(const Point2I& position, const Point2I& extent)
{
    const RectI before = getBounds();
    const bool changed = Parent::resize(position, extent);
    // The thumb's place depends on the size, so it is recomputed when the bounds differ. Snapping
    // is off because the tick count is limited by the track length, and a resize could otherwise
    // alter the value.
    if (!(getBounds() == before))
        applyValue(mValue, false, true);
    return changed;
}

void GuiSliderCtrl::onParentResized(const RectI& oldParentRect, const RectI& newParentRect)
{
    Parent::onParentResized(oldParentRect, newParentRect);
    applyValue(mValue, false, true);
}

void GuiSliderCtrl::setActive(bool active)
{
    // Turning the slider off in mid-drag ends the drag: the lock is released and the command runs
    // as it would on release, before the parent changes the state.
    if (!active && mThumbHeld)
    {
        mThumbHeld = false;
        unlockMouse();
        (void)execCommand();
    }
    Parent::setActive(active);
}

// ---- Mouse ----------------------------------------------------------------------------

void GuiSliderCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (!takesMouse())
        return;
    // The lock keeps drag and release events coming here after the pointer has left the slider.
    lockMouse();
    setFirstResponder();
    mThumbHeld = true;
    // The press takes the exact point; snapping, when asked, is applyValue's.
    applyValue(valueAtPointer(event, false), mSnap || (event.modifier & kSliderShift), false, true);
}

void GuiSliderCtrl::onMouseDragged(const GuiInputEvent& event)
{
    if (!takesMouse())
        return;
    mDragging = true;
    // The alt command runs from here when the value changes, whereas the callback below is raised
    // on each drag event, even if the value stays the same.
    applyValue(valueAtPointer(event, true), mSnap || (event.modifier & kSliderShift), false, true);
    onMouseDragged();
}

void GuiSliderCtrl::onMouseUp(const GuiInputEvent& event)
{
    if (!takesMouse())
        return;
    unlockMouse();
    mThumbHeld = false;
    mDragging = false;
    // valueAtPointer has already applied mSnap, so the flag here carries the modifier alone. The
    // main command follows once per release, whether or not this last position changed the value.
    applyValue(valueAtPointer(event, true), (event.modifier & kSliderShift) != 0, false, true);
    (void)execCommand();
}

void GuiSliderCtrl::onMouseEnter(const GuiInputEvent&)
{
    if (!takesMouse())
        return;
    invalidate();
    // Coming back during a drag restores the held state that onMouseLeave cleared, and returns
    // before the hover sound.
    if (isMouseLocked())
    {
        mThumbHeld = true;
        mHovered = true;
        return;
    }
    if (mActive)
    {
        if (SFXTrack* track = mProfile ? mProfile->getSoundButtonOver() : nullptr)
            if (SFXSystem* sfx = SFXSystem::getSingleton())
                (void)sfx->playOnce(track);
        mHovered = true;
    }
}

void GuiSliderCtrl::onMouseLeave(const GuiInputEvent&)
{
    if (!takesMouse())
        return;
    invalidate();
    if (isMouseLocked())
        mThumbHeld = false;
    mHovered = false;
}

// Each wheel turn counts as a finished change, so the main command runs as well as the alt
// command. Steps past the end of the range are limited by applyValue.
bool GuiSliderCtrl::wheel(const GuiInputEvent& event, float direction)
{
    applyValue(mValue + direction * mWheelStep, (event.modifier & kSliderShift) != 0, false, true);
    (void)execCommand();
    return true;
}

bool GuiSliderCtrl::onMouseWheelUp(const GuiInputEvent& event)
{
    // A slider that doesn't take the mouse passes the wheel on to its parent class, so it isn't
    // swallowed here.
    return takesMouse() ? wheel(event, 1.0f) : Parent::onMouseWheelUp(event);
}

bool GuiSliderCtrl::onMouseWheelDown(const GuiInputEvent& event)
{
    return takesMouse() ? wheel(event, -1.0f) : Parent::onMouseWheelDown(event);
}

void GuiSliderCtrl::onMouseDragged()
{
    GuiSliderCtrl_onMouseDragged_callback.raise(this);
}

// ---- Drawing --------------------------------------------------------------------------------

void GuiSliderCtrl::renderImages(const RectI& rect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    const std::int32_t x = rect.point.x, y = rect.point.y, w = rect.extent.x, h = rect.extent.y;
    const std::int32_t x0 = x + mTrackInset, length = w - mTrackShrink;
    const std::int32_t ticks = effectiveTicks();
    if (ticks > 0)
    {
        // Draws ticks + 2 marks, both ends included. With a length of 99 and 3 ticks the spacing
        // is 25, and the marks fall at 0, 25, 50, 75 and 100. The spacing is kept as a float until
        // after the multiplication, so rounding doesn't build up along the track.
        for (std::int32_t i = 0; i <= ticks + 1; ++i)
        {
            const std::int32_t xi =
                x0 + 1 +
                static_cast<std::int32_t>(static_cast<float>(length + 1) / static_cast<float>(ticks + 1) * i);
            draw->drawLine(Point2I(xi, y + h / 2 + mTrackInset), Point2I(xi, y + h / 2 + 2 * mTrackInset + 2),
                           kSliderBlack);
        }
        for (std::int32_t i = 0; i <= ticks + 1; ++i)
        {
            const std::int32_t xi =
                x0 + 1 +
                static_cast<std::int32_t>(static_cast<float>(length + 1) / static_cast<float>(ticks + 1) * i);
            // The grey line is set one pixel to the right and down from the black one, which gives
            // the mark an engraved look. Its loop must use the same spacing as the one above.
            draw->drawLine(Point2I(xi + 1, y + h / 2 + 1 + mTrackInset),
                           Point2I(xi + 1, y + h / 2 + 2 * mTrackInset + 4), kSliderGrey);
        }
    }
    // The bitmaps that follow should show in their own colours, without a tint left over from
    // earlier drawing.
    draw->resetModulationColor();
    GFXTextureObject* texture = mProfile->mTextureObject;
    const RectI left = mProfile->getBitmapArrayRect(0);
    const RectI middle = mProfile->getBitmapArrayRect(1);
    const RectI right = mProfile->getBitmapArrayRect(2);
    const RectI thumb = mProfile->getBitmapArrayRect(mHovered ? 4 : 3);
    draw->drawBitmapRegion(texture, Point2I(x, y), left);
    draw->drawBitmapRegion(texture, Point2I(x + w - right.extent.x, y), right);
    // Leaves out the piece's first and last pixel column, so these edge columns aren't stretched
    // along the track.
    const RectI middleSource(middle.point.x + 1, middle.point.y, middle.extent.x - 2, middle.extent.y);
    draw->drawBitmapStretchRegion(
        texture, RectI(x + left.extent.x, y, w - left.extent.x - right.extent.x, middle.extent.y),
        middleSource);
    draw->drawBitmapRegion(texture, Point2I(x0 + mThumbRect.point.x, y), thumb);
}

void GuiSliderCtrl::renderLines(const RectI& rect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    const std::int32_t x = rect.point.x, y = rect.point.y, w = rect.extent.x, h = rect.extent.y;
    const std::int32_t x0 = x + mTrackInset, length = w - mTrackShrink;
    const std::int32_t ticks = effectiveTicks();
    if (!isVertical())
    {
        // With the text shown the thumb sits at the top, so the line runs through the middle of
        // the thumb instead of the middle of the control.
        const std::int32_t mid = mShowValueText ? mThumbExtent.y / 2 : h / 2;
        draw->drawLine(Point2I(x0, y + mid), Point2I(x0 + length, y + mid), kSliderBlack);
        for (std::int32_t i = 0; i <= ticks + 1; ++i)
        {
            // Length - 1 keeps the last mark on the track's final pixel. Unlike the bitmap
            // version, this loop also runs without ticks and then marks the two ends.
            const std::int32_t xi = x0 + static_cast<std::int32_t>(static_cast<float>(length - 1) /
                                                                   static_cast<float>(ticks + 1) * i);
            draw->drawLine(Point2I(xi, y + mid - mTrackInset), Point2I(xi, y + mid + mTrackInset),
                           kSliderBlack);
        }
    }
    else
    {
        const std::int32_t mx = length / 2;
        draw->drawLine(Point2I(x0 + mx, y), Point2I(x0 + mx, y + h), kSliderBlack);
        for (std::int32_t i = 0; i <= ticks + 1; ++i)
        {
            const std::int32_t yi =
                y + static_cast<std::int32_t>(static_cast<float>(h - 1) / static_cast<float>(ticks + 1) * i);
            draw->drawLine(Point2I(x0 + mx - mTrackInset, yi), Point2I(x0 + mx + mTrackInset, yi),
                           kSliderBlack);
        }
        // A vertical slider shows no value text. The flag stays off until onWake works it out
        // again.
        mShowValueText = false;
    }
    const RectI box(x0 + mThumbRect.point.x, y + mThumbRect.point.y, mThumbRect.extent.x,
                    mThumbRect.extent.y);
    drawRaisedBox(*draw, box, mProfile);
    if (!mShowValueText || mProfile->mFont.isNull())
        return;
    char text[20];
    std::snprintf(text, sizeof(text), "%0.3f", static_cast<double>(mValue));
    const std::int32_t textWidth = static_cast<std::int32_t>(mProfile->mFont->measureText(text));
    // Centres the text under the thumb, then pushes it back inside the control near either end.
    // For text wider than the control the left edge wins, so its beginning stays visible.
    std::int32_t textX = box.point.x + box.extent.x / 2 - textWidth / 2;
    if (textX < x)
        textX = x;
    else if (textX + textWidth > x + w)
        textX = x + w - textWidth;
    draw->setModulationColor(mProfile->mFontColors[0]);
    (void)draw->drawText(mProfile->mFont, Point2I(textX, box.point.y + box.extent.y - 2), text,
                         mProfile->mFontColors, GuiControlProfile::FontColorCount - 1);
}

void GuiSliderCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // Both drawing routines use the helper and the profile without testing them, so this check
    // must come first. The children are drawn in either case.
    if (guiDrawHelper() && mProfile)
    {
        const RectI rect(offset, getExtent());
        if (mUseImages)
            renderImages(rect);
        else
            renderLines(rect);
    }
    renderChildren(offset, updateRect);
}

// ---- Script face ------------------------------------------------------------------------

namespace
{
float exportSliderGetValue(GuiSliderCtrl* self)
{
    return guiExportCall(self, 0.0f, [](GuiSliderCtrl& c) { return c.getValue(); });
}

void exportSliderSetValue(GuiSliderCtrl* self, float pos, bool doCallback)
{
    // Follows the slider's own snap setting, as the text version of setValue does, but lets the
    // caller decide whether the alt command may run.
    guiExportDo(self, [&](GuiSliderCtrl& c) { c.applyValue(pos, c.isSnapping(), false, doCallback); });
}

bool exportSliderIsThumbBeingDragged(GuiSliderCtrl* self)
{
    return guiExportCall(self, false, [](GuiSliderCtrl& c) { return c.isThumbBeingDragged(); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiSliderCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiSliderCtrl);
ENGINE_SCRIPT_METHOD0_HEADED(GuiSliderCtrl, getValue, exportSliderGetValue, "float getValue()",
                      "Get the current value of the slider based on the position of the thumb.");
ENGINE_SCRIPT_METHOD_HEADED(GuiSliderCtrl, setValue, exportSliderSetValue,
                     "virtual void setValue( F32 pos, bool doCallback )",
                     "Set position of the thumb on the slider.", false);
ENGINE_SCRIPT_METHOD0_HEADED(GuiSliderCtrl, isThumbBeingDragged, exportSliderIsThumbBeingDragged,
                      "bool isThumbBeingDragged()",
                      "Returns true if the thumb is currently being dragged by the user.");
