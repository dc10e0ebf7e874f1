// The numeric edit with drawn arrows: its fields, reading and writing the
// value, the arrows' press, hold and release, the value drag, the wheel and
// the arrows' drawing.
#include "gui/controls/guiTextEditSliderCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simEvents.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/immediatePrim.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "math/mathTypes.h"

namespace
{
constexpr const char* kEditSliderDoc =
    "A text that shows a numeric value and up/down arrows to\nincrease/decrease the value.";
constexpr const char* kDefaultFormat = "%3.2f";
// An arrow must be held longer than this before it repeats; the same span also divides the hold
// time into the multiples that speed the repeat up.
constexpr std::uint32_t kRepeatMilliseconds = 750;
// Share of a step gained per rendered frame for each full repeat span held. In the first span that
// is 0.15, so a step comes about every seventh frame.
constexpr float kArrowVelocity = 0.15f;
constexpr std::uint32_t kEditSliderReturn = 3;
constexpr std::uint32_t kEditSliderNumpadEnter = 86;

// At most two digits: a width or precision beyond that only pads.
const char* skipSmallNumber(const char* p)
{
    // "%12.34f" gets through, while "%123f" stops before the 3, which isUsableFormat then refuses
    // as no conversion letter. This bounds how long a formatted text can become.
    for (int digits = 0; digits < 2 && *p >= '0' && *p <= '9'; ++digits)
        ++p;
    return p;
}
} // namespace

ConcreteClassRep<GuiTextEditSliderCtrl> GuiTextEditSliderCtrl::sClassRep("GuiTextEditSliderCtrl",
                                                                         "TypeGuiTextEditSliderCtrl",
                                                                         &GuiTextEditCtrl::sClassRep,
                                                                         "Gui Values", kEditSliderDoc);
std::int32_t TypeGuiTextEditSliderCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiTextEditSliderCtrl>
    gTypeGuiTextEditSliderCtrlRef(&TypeGuiTextEditSliderCtrlRef, "TypeGuiTextEditSliderCtrlRef");

const EngineTypeInfo* GuiTextEditSliderCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiTextEditSliderCtrl, _Private::_ConcreteClassBase<GuiTextEditSliderCtrl>>>
        sType("GuiTextEditSliderCtrl", &EngineExportScope::root(), kEditSliderDoc,
              GuiTextEditCtrl::staticGetType());
    return &*sType;
}

GuiTextEditSliderCtrl::GuiTextEditSliderCtrl()
{
    mFormat = StringTable::get().insert(kDefaultFormat);
}

// An accepted text goes to snprintf with exactly one double, so a second conversion, a "*" width
// or a "%s" would read an argument that is not passed. "%3.2f" counts one conversion and passes;
// "%d units" fails, because "%d" is accepted only as the whole text.
bool GuiTextEditSliderCtrl::isUsableFormat(const char* format)
{
    if (!format)
        return false;
    if (strcasecmp(format, "%d") == 0)
        return true;
    std::uint32_t conversions = 0;
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
            continue;
        // A doubled percent sign prints one and reads no argument, so "%.1f%%" still counts a
        // single conversion.
        if (p[1] == '%')
        {
            ++p;
            continue;
        }
        ++p;
        // strchr also matches the terminating zero, so *p has to be tested first or the scan would
        // run past the end of the text.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        p = skipSmallNumber(p);
        if (*p == '.')
            p = skipSmallNumber(p + 1);
        // For printf "%lf" means the same as "%f"; a second "l" is refused by the letter test
        // below.
        if (*p == 'l')
            ++p;
        // A text ending inside a conversion, such as "50%", is refused here as well. The counter
        // rises only for a valid letter, so the second valid conversion is the one that fails.
        if (!*p || !std::strchr("eEfFgGaA", *p) || ++conversions > 1)
            return false;
    }
    return conversions == 1;
}

bool GuiTextEditSliderCtrl::setFormatField(void* object, const char*, const char* data)
{
    auto* self = static_cast<GuiTextEditSliderCtrl*>(object);
    if (isUsableFormat(data))
        self->mFormat = StringTable::get().insert(data);
    else
    {
        // The doubled percent sign is an escape for the warning's own formatting.
        Con::warnLine("GuiTextEditSliderCtrl::format - '%s' is neither \"%%d\" nor one floating-point "
                      "conversion; using \"%s\"",
                      data ? data : "", kDefaultFormat);
        self->mFormat = StringTable::get().insert(kDefaultFormat);
    }
    return false;
}

void GuiTextEditSliderCtrl::registerFields()
{
    registerNumericFields();
    Parent::registerFields();
}

void GuiTextEditSliderCtrl::registerNumericFields()
{
    using C = GuiTextEditSliderCtrl;
    addGuardedField("format", TypeString, fieldOffset(&C::mFormat), &setFormatField, nullptr,
                    "Character format type to place in the control.\n");
    // x is the lower bound and y the upper one, both inclusive, as clamped() reads them.
    addTypedField("range", TypePoint2F, fieldOffset(&C::mRange),
                  "Maximum vertical and horizontal range to allow in the control.\n");
    // An amount in the value's own units, not a share of the range.
    addTypedField("increment", TypeF32, fieldOffset(&C::mIncrement),
                  "How far to increment the slider on each step.\n");
    addTypedField(
        "focusOnMouseWheel", TypeBool, fieldOffset(&C::mFocusOnMouseWheel),
        "If true, the control will accept giving focus to the user when the mouse wheel is used.\n");
}

// ---- The value -------------------------------------------------------------------------

float GuiTextEditSliderCtrl::clamped(float value) const
{
    // The lower bound is tested first, so a value below x gives x whatever y is. With the default
    // range, -0.2 gives 0 and 1.5 gives 1.
    if (value < mRange.x)
        return mRange.x;
    if (value > mRange.y)
        return mRange.y;
    return value;
}

float GuiTextEditSliderCtrl::parsedText()
{
    // strtod takes the leading number and ignores what follows: "3.5 m" reads 3.5, and a text that
    // begins with no number reads 0. The result is not clamped; that is left to the callers.
    return static_cast<float>(std::strtod(mEditText.getPtr8(), nullptr));
}

void GuiTextEditSliderCtrl::updateTextFromValue()
{
    const char* format = mFormat ? mFormat.c_str() : kDefaultFormat;
    const bool integer = strcasecmp(format, "%d") == 0;
    // The integer form is written as a float without decimals: a value
    // beyond any integer type still shows whole.
    double value = integer ? std::trunc(static_cast<double>(mValue)) : static_cast<double>(mValue);
    // Truncating -0.4 gives negative zero, which "%.0f" would print as "-0". Negative zero
    // compares equal to 0.0, so this assignment replaces it with the positive one.
    if (integer && value == 0.0)
        value = 0.0;
    // Checked again at the point of use, since the format is about to decide which arguments
    // snprintf reads.
    if (!integer && !isUsableFormat(format))
        format = kDefaultFormat;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The first call only measures: 0.5 through "%3.2f" needs 4 characters, so the buffer gets 5
    // with the terminator. A negative result, meaning failure, is raised to 0 and leaves an empty
    // text.
    const int needed =
        integer ? std::snprintf(nullptr, 0, "%.0f", value) : std::snprintf(nullptr, 0, format, value);
    std::vector<char> text(static_cast<std::size_t>(std::max(needed, 0)) + 1, '\0');
    if (integer)
        std::snprintf(text.data(), text.size(), "%.0f", value);
    else
        std::snprintf(text.data(), text.size(), format, value);
#pragma GCC diagnostic pop
    if (text[0])
    {
        // The qualified call is needed: this class's own setText parses the text and comes back to
        // this method, so an unqualified call would recurse without end.
        GuiTextCtrl::setText(text.data());
        mEditText.set(text.data());
    }
    else
        mEditText.set(static_cast<const char*>(nullptr));
    // Done after the new text is in place, as the length is taken from it. Callers that want the
    // cursor at the start set it to 0 after this call.
    mCursorIndex = getEditLength();
}

void GuiTextEditSliderCtrl::setText(const char* text)
{
    // Null and non-numeric text both count as 0 before clamping, so with a range of 1 to 10 they
    // show 1.
    mValue = clamped(text ? static_cast<float>(std::strtod(text, nullptr)) : 0.0f);
    updateTextFromValue();
}

void GuiTextEditSliderCtrl::stepBy(float direction)
{
    // Only the sign of direction matters: the press passes 0.15 and still moves by one whole
    // increment. Zero counts as down. A step past a bound stops on it: 0.95 plus 0.1 in the
    // default range gives 1.
    mValue = clamped(mValue + (direction > 0.0f ? mIncrement : -mIncrement));
    updateTextFromValue();
}

bool GuiTextEditSliderCtrl::onKeyDown(const GuiInputEvent& event)
{
    // Stored before the parent handles the key, so whatever that handling triggers already reads
    // the new number.
    if (mDrawnArrows && (event.keyCode == kEditSliderReturn || event.keyCode == kEditSliderNumpadEnter))
        mValue = clamped(parsedText());
    return Parent::onKeyDown(event);
}

// ---- Press, drag and release -------------------------------------------------------------------

void GuiTextEditSliderCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (!(mActive && mAwake && mVisible))
    {
        Parent::onMouseDown(event);
        return;
    }
    // Typed text has to become the value before any step. With an increment of 1, typing 5 over 3
    // and pressing the up arrow then gives 6 instead of 4, range permitting.
    mValue = parsedText();
    // stepAtRenderTime measures the hold from this moment.
    mPressTime = Sim::getCurrentTime();
    if (!getParent())
        return;
    const Point2I corner = getGlobalPosition();
    // For a control at x 100 and 80 wide, presses up to x 166 belong to the text and from 167 on
    // to the arrows.
    if (event.mousePoint.x <= corner.x + getExtent().x - ArrowWidth)
    {
        Parent::onMouseDown(event);
        return;
    }
    // The middle row itself counts as the up arrow.
    const bool down = event.mousePoint.y > corner.y + getExtent().y / 2;
    mPressState = down ? PressDownArrow : PressUpArrow;
    mStepVelocity = down ? -kArrowVelocity : kArrowVelocity;
    // One step happens at once, so a short click moves the value exactly once; the repeat begins
    // only after the hold time.
    stepBy(mStepVelocity);
    // Paired with unlockMouse in onMouseUp.
    lockMouse();
    setFirstResponder();
    clearSelection();
    // stepBy left the cursor at the end of the text.
    mCursorIndex = 0;
    invalidate();
}

void GuiTextEditSliderCtrl::onMouseDragged(const GuiInputEvent& event)
{
    if (!(mActive && mAwake && mVisible))
    {
        Parent::onMouseDragged(event);
        return;
    }
    // A press that began on an arrow stays an arrow press until release, wherever the mouse goes.
    if (mPressState == PressUpArrow || mPressState == PressDownArrow)
        return;
    mPressState = PressValueDrag;
    if (!getParent())
        return;
    const std::int32_t top = getGlobalPosition().y;
    const std::int32_t height = getExtent().y;
    const std::int32_t y = event.mousePoint.y;
    // Back inside the control, both edges included, the drag selects text again and the value
    // stops moving.
    if (y >= top && y <= top + height)
    {
        mPressState = PressIdle;
        textMouseDragged(event);
        return;
    }
    // Speed grows with the distance above the control and is full after 100 pixels, or at the top
    // of the screen if that is nearer. With top at 300 and the mouse at 250 it is 50 / 100 = 0.5.
    // A top of 0 or less would divide by zero or flip the sign, so it gives full speed.
    if (y < top)
        mStepVelocity =
            top <= 0 ? 1.0f : static_cast<float>(top - y) / static_cast<float>(std::min(top, 100));
    else
    {
        const GuiCanvas* canvas = getRoot();
        // The room left below the control. On a canvas 600 high with top 300 and height 20 it is
        // 280, so the mouse at 345 gives -(25 / 100) = -0.25. Without a canvas the room is not
        // positive, which means full speed down.
        const std::int32_t space = (canvas ? canvas->getExtent().y : 0) - height - top;
        mStepVelocity =
            space <= 0 ? -1.0f
                       : -(static_cast<float>(y - height - top) / static_cast<float>(std::min(space, 100)));
    }
    // Keeps the drag to at most one step per frame in stepAtRenderTime.
    mStepVelocity = std::clamp(mStepVelocity, -1.0f, 1.0f);
}

void GuiTextEditSliderCtrl::onMouseUp(const GuiInputEvent& event)
{
    if (!(mActive && mAwake && mVisible))
    {
        textMouseUp();
        return;
    }
    mStepVelocity = 0.0f;
    unlockMouse();
    // After an arrow press or a value drag the whole number is selected, ready to be typed over. A
    // plain click in the text leaves the selection as it was.
    if (mDrawnArrows && mPressState != PressIdle)
    {
        mSelStart = 0;
        mSelEnd = getEditLength();
        invalidate();
    }
    textMouseUp();
    notifyEdit();
    (void)execAltCommand();
    if (mDrawnArrows)
    {
        const std::int32_t index = indexAtPoint(event.mousePoint);
        // indexAtPoint has two special results here: -1 puts the cursor at the start and -2 at the
        // end.
        mCursorIndex = index == -1 ? 0 : index == -2 ? getEditLength() : index;
    }
    // Reset last, because the selection test above needs the state and a command run above can
    // still read it.
    mPressState = PressIdle;
}

// ---- Wheel -------------------------------------------------------------------------------------

bool GuiTextEditSliderCtrl::wheel(const GuiInputEvent& event, float direction, bool up)
{
    // The base control's handlers are called directly, passing over the text edit's.
    if (!(mActive && mAwake && mVisible))
        return up ? GuiControl::onMouseWheelUp(event) : GuiControl::onMouseWheelDown(event);
    if (isFirstResponder() || mFocusOnMouseWheel)
    {
        stepBy(direction);
        setFirstResponder();
        clearSelection();
        mCursorIndex = 0;
        invalidate();
        return true;
    }
    // Without focus the wheel goes to the enclosing control, so a container around the edit can
    // still react to it.
    GuiControl* parent = getParent();
    if (!parent || !mDrawnArrows)
        return false;
    return up ? parent->onMouseWheelUp(event) : parent->onMouseWheelDown(event);
}

bool GuiTextEditSliderCtrl::onMouseWheelUp(const GuiInputEvent& event)
{
    return wheel(event, 1.0f, true);
}

bool GuiTextEditSliderCtrl::onMouseWheelDown(const GuiInputEvent& event)
{
    return wheel(event, -1.0f, false);
}

// ---- Stepping and drawing ----------------------------------------------------------------------

void GuiTextEditSliderCtrl::stepAtRenderTime()
{
    if (mPressState == PressIdle)
        return;
    // Unsigned subtraction stays right even if the millisecond clock wraps between press and
    // frame.
    const std::uint32_t elapsed = Sim::getCurrentTime() - mPressTime;
    // Arrows wait out the hold time; a value drag moves from its first frame.
    if (elapsed <= kRepeatMilliseconds && mPressState != PressValueDrag)
        return;
    if (mPressState != PressValueDrag)
    {
        // Integer division counts whole spans: 1600 ms gives 2 and a velocity of 0.30. From the
        // seventh span, 7 * 0.15 = 1.05 is clamped to 1, one step per frame.
        const float n = static_cast<float>(elapsed / kRepeatMilliseconds);
        mStepVelocity =
            std::clamp(n * (mPressState == PressUpArrow ? kArrowVelocity : -kArrowVelocity), -1.0f, 1.0f);
    }
    // Fractions add up across frames and the remainder is kept: 0.90 + 0.15 = 1.05 steps once and
    // leaves 0.05. As the velocity stays within 1 and the sum is brought back below 1 in size, one
    // step per frame is enough.
    mStepAccum += mStepVelocity;
    if (mStepAccum >= 1.0f || mStepAccum <= -1.0f)
    {
        const float direction = mStepVelocity > 0.0f ? 1.0f : -1.0f;
        mStepAccum += mStepAccum > 0.0f ? -1.0f : 1.0f;
        stepBy(direction);
        mCursorIndex = 0;
    }
}

void GuiTextEditSliderCtrl::renderArrows(const RectI& rect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    GFXDevice* device = GFX();
    if (!draw || !device || !mProfile)
        return;
    const std::int32_t x = rect.point.x, y = rect.point.y, w = rect.extent.x, h = rect.extent.y;
    const std::int32_t b = x + w - ArrowWidth;
    const std::int32_t mid = y + h / 2;
    const ColorI& color = mProfile->mFontColors[0];
    draw->fillRect(Point2I(b + 1, y + 1), Point2I(b + 13, y + h - 1), mProfile->mFillColor);
    draw->drawLine(Point2I(b, y), Point2I(b, y + h), color);
    draw->drawLine(Point2I(b, mid), Point2I(b + ArrowWidth, mid), color);

    // A held arrow is drawn one pixel outward, up for the up arrow and down for the down arrow, as
    // its press feedback.
    const bool upHeld = mPressState == PressUpArrow;
    const bool downHeld = mPressState == PressDownArrow;
    const float fb = static_cast<float>(b);
    const float upTip = static_cast<float>(upHeld ? y + 1 : y + 2);
    const float upBase = static_cast<float>(upHeld ? mid - 2 : mid - 1);
    const float downTip = static_cast<float>(downHeld ? y + h - 1 : y + h - 2);
    const float downBase = static_cast<float>(downHeld ? mid + 3 : mid + 2);
    // Two triangles, tip first, each centred on the middle of the 14-pixel area.
    const Point2F corners[] = {{fb + 7, upTip},   {fb + 11, upBase},   {fb + 3, upBase},
                               {fb + 7, downTip}, {fb + 11, downBase}, {fb + 3, downBase}};
    drawFilledTriangles(*draw, corners, 6, color);
}

void GuiTextEditSliderCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // Stepping comes before the parent draws, so this frame already shows the new number. The
    // arrows come last, to lie on top of the text edit's drawing.
    stepAtRenderTime();
    Parent::onRender(offset, updateRect);
    renderArrows(RectI(offset, getExtent()));
}

ENGINE_EXPORT_CREATE(GuiTextEditSliderCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiTextEditSliderCtrl);

ConsoleMethod(GuiTextEditSliderCtrl, getValue, float, 2, 2, "")
{
    auto* self = dynamic_cast<GuiTextEditSliderCtrl*>(object);
    return self ? self->getNumericValue() : 0.0f;
}
