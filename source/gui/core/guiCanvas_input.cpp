// Canvas input dispatch: keys and gamepads to the first responder, mouse
// events to the mouse-lock control or the control under the cursor, click
// counting, accelerators and Tab focus moves.
#include <algorithm>
#include <cmath>

#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "platform/platformTime.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"

namespace
{
// These codes are compared with event.objInst. The device type is settled before any of them is
// tested, so a key and a button are not confused.
constexpr std::uint32_t kKeyTab = 2;
// The three button codes must stay consecutive: cursorClick adds its button number to this one, so
// button 2 becomes 256 + 2 = 258.
constexpr std::uint32_t kButton0 = 256;
constexpr std::uint32_t kButton1 = 257;
constexpr std::uint32_t kButton2 = 258;
// The four pad directions arrive as buttons, but dispatchGamepadEvent sends their presses to the
// axis handlers, so a control handles pad and stick in one place.
constexpr std::uint32_t kDpadUp = 518;
constexpr std::uint32_t kDpadDown = 519;
constexpr std::uint32_t kDpadLeft = 520;
constexpr std::uint32_t kDpadRight = 521;
// The X, Y and Z codes are used for both mouse and gamepad axes; the dispatcher that receives the
// event decides their meaning.
constexpr std::uint32_t kXAxis = 523;
constexpr std::uint32_t kYAxis = 524;
constexpr std::uint32_t kZAxis = 525;
constexpr std::uint32_t kRZAxis = 528;
constexpr std::uint32_t kThumbLY = 770;
constexpr std::uint32_t kThumbRY = 772;
constexpr std::uint32_t kTriggerL = 773;
constexpr std::uint32_t kTriggerR = 774;
// Bounds deviceInst before it indexes mAxisDecay and mAxisLastRepeat. Raising it requires those
// arrays to have room for the extra devices.
constexpr std::uint32_t kGamepadCount = 4;

// Axis values arrive from devices and journals; anything beyond this is no
// real screen position and would overflow the integer conversion.
constexpr float kAxisLimit = 1.0e6f;

// Widens each modifier pair to both of its bits, so that either one matches an accelerator. For
// example 1 becomes 3, 4 becomes 12, and 17 becomes 51; 0 stays 0.
std::uint32_t canvasFoldModifier(std::uint32_t modifier)
{
    for (const std::uint32_t pair : {3u, 12u, 48u})
        if (modifier & pair)
            modifier |= pair;
    return modifier;
}

// Limits a coordinate to 0 through extent - 1. With an extent of 800, 900 gives 799 and -5 gives
// 0. The value must not be NaN, which dispatchMouseEvent has already refused.
std::int32_t canvasClampCoord(float value, std::int32_t extent)
{
    const auto whole = static_cast<std::int32_t>(std::clamp(value, -kAxisLimit, kAxisLimit));
    // The outer max comes last so that an extent of 0, whose upper limit is -1, still gives 0 and
    // not a negative position.
    return std::max(0, std::min(whole, extent - 1));
}

// A missing control or profile counts as not modal, so routeMouseDown can pass a failed hit test
// straight in.
bool canvasIsModal(const GuiControl* control)
{
    return control && control->getControlProfile() && control->getControlProfile()->mModal;
}
} // namespace

std::uint32_t GuiCanvas::realMilliseconds() const
{
    // Gamepad repeat is timed by this real clock, while click counting in dispatchMouseEvent uses
    // the virtual one.
    return Platform::getRealMilliseconds();
}

bool GuiCanvas::processInputEvent(InputEventInfo& event)
{
    // The first responder sees the raw event before any device dispatch, and whatever it consumes
    // updates neither mLastEvent nor the cursor position.
    if (GuiControl* responder = getFirstResponder(); responder && responder->onInputEvent(event))
        return true;
    switch (event.deviceType)
    {
    case KeyboardDeviceType:
        return dispatchKeyboardEvent(event);
    case GamepadDeviceType:
        return dispatchGamepadEvent(event);
    case MouseDeviceType:
        // With the cursor off, mouse events are refused unless they are forced to the GUI.
        // mAlwaysHandleMouseButtons lets only buttons through, so axis movement then still goes
        // unhandled.
        if (mCursorEnabled || mForceMouseToGUI || (mAlwaysHandleMouseButtons && event.objType == SI_BUTTON))
            return dispatchMouseEvent(event);
        return false;
    default:
        return false;
    }
}

// ---- Keyboard ----------------------------------------------------------------------------

bool GuiCanvas::findAccelerator(std::uint32_t keyCode, std::uint32_t modifier, bool press)
{
    // The first matching entry wins, so the order of the map decides between duplicates. Entries
    // whose control is gone or has accelerators disabled are passed over and the search goes on.
    for (const AccKeyMap& entry : mAcceleratorMap)
    {
        GuiControl* control = entry.ctrl.getPointer();
        // The modifier comparison is exact against the folded value: an entry has to hold both
        // bits of a pair, for instance 3 and not 1, to match.
        if (!control || entry.keyCode != keyCode || entry.modifier != modifier ||
            control->mDisableAccelerators)
            continue;
        if (press)
            control->onAcceleratorPress(entry.index);
        else
            control->onAcceleratorRelease(entry.index);
        // A match counts as handled whatever the control does with it, and no later entry is told.
        return true;
    }
    return false;
}

bool GuiCanvas::dispatchKeyboardEvent(const InputEventInfo& event)
{
    // The key fields are copied into the shared mLastEvent, whose other fields, such as the mouse
    // point, keep their values from earlier events.
    mLastEvent.ascii = event.ascii;
    mLastEvent.modifier = static_cast<std::uint8_t>(event.modifier & 0xff);
    mLastEvent.keyCode = event.objInst;
    // Only the accelerator lookup uses the folded form; the responder receives the modifier bits
    // as they arrived, cut to the low byte.
    const std::uint32_t folded = canvasFoldModifier(event.modifier);
    GuiControl* responder = getFirstResponder();

    switch (event.action)
    {
    case SI_MAKE:
        if (responder && responder->onKeyDown(mLastEvent))
            return true;
        // Tab moves focus only after the responder has declined the key, so a control can keep Tab
        // for itself.
        if (mCursorEnabled && event.objInst == kKeyTab && size() > 0)
        {
            // Going forward needs a modifier of exactly 0, whereas either of the two lowest bits
            // goes backward even when combined with others. Tab with 4 moves nothing and falls
            // through to the accelerators, while 5 goes backward.
            if (!(event.modifier & 3))
            {
                if (event.modifier == 0 && tabToNext())
                    return true;
            }
            else if (tabToPrevious())
                return true;
        }
        return findAccelerator(event.objInst, folded, true);
    case SI_BREAK:
        if (responder && responder->onKeyUp(mLastEvent))
            return true;
        return findAccelerator(event.objInst, folded, false);
    case SI_REPEAT:
        // The order is reversed from a first press: a held key goes to the accelerators first, and
        // the responder gets the repeat only when none matches. Each repeat counts as another
        // accelerator press.
        if (findAccelerator(event.objInst, folded, true))
            return true;
        return responder && responder->onKeyRepeat(mLastEvent);
    default:
        return false;
    }
}

// ---- Mouse ----------------------------------------------------------------------------------

bool GuiCanvas::dispatchMouseEvent(const InputEventInfo& event)
{
    // A NaN or infinite value is no position or movement at all.
    if (!std::isfinite(event.fValue))
        return false;

    // Fallback click limits, in milliseconds and pixels, for a canvas without a platform window or
    // cursor controller.
    std::int32_t doubleClickTime = 500;
    std::int32_t doubleClickWidth = 12;
    std::int32_t doubleClickHeight = 12;
    if (mPlatformWindow && mPlatformWindow->getCursorController())
    {
        PlatformCursorController* cursor = mPlatformWindow->getCursorController();
        doubleClickTime = cursor->getDoubleClickTime();
        doubleClickWidth = cursor->getDoubleClickWidth();
        doubleClickHeight = cursor->getDoubleClickHeight();
    }
    mLastEvent.modifier = static_cast<std::uint8_t>(event.modifier & 0xff);
    // The clamp makes the conversions to an integer below defined, since a float outside the
    // integer range has no defined result.
    const float value = std::clamp(event.fValue, -kAxisLimit, kAxisLimit);

    if (event.objType == SI_AXIS && (event.objInst == kXAxis || event.objInst == kYAxis))
    {
        const bool isX = event.objInst == kXAxis;
        // A reference lets one piece of code update either axis; the other coordinate keeps its
        // last value.
        float& coord = isX ? mCursorPt.x : mCursorPt.y;
        const std::int32_t extent = isX ? getExtent().x : getExtent().y;
        // SI_MAKE carries an absolute position and SI_MOVE an offset. Both are cut to whole
        // pixels, so a move of 3.7 shifts the cursor by 3. Other actions leave the coordinate
        // where it was.
        if (event.action == SI_MAKE)
            coord = static_cast<float>(static_cast<std::int32_t>(value));
        else if (event.action == SI_MOVE)
            coord += static_cast<float>(static_cast<std::int32_t>(value));
        // Limiting after the update keeps the stored cursor inside the canvas, so an overshoot at
        // the edge does not have to be travelled back.
        coord = static_cast<float>(canvasClampCoord(coord, extent));
        // The x half of a motion that moves y as well waits for it: routed
        // alone it would pass the pointer over the corner of a diagonal
        // path, opening a menu title or entering a control the pointer
        // never crossed.
        if (isX && event.otherAxisFollows)
            return true;

        mLastEvent.mousePoint =
            Point2I(static_cast<std::int32_t>(mCursorPt.x), static_cast<std::int32_t>(mCursorPt.y));
        const std::int32_t dx = std::abs(static_cast<std::int32_t>(mMouseDownPoint.x - mCursorPt.x));
        const std::int32_t dy = std::abs(static_cast<std::int32_t>(mMouseDownPoint.y - mCursorPt.y));
        // Moving too far from the last button event ends a click series for all three buttons.
        // With a width of 12, a distance of 12 keeps the series and 13 ends it.
        if (dx > doubleClickWidth || dy > doubleClickHeight)
            mLeftMouseLast = mRightMouseLast = mMiddleMouseLast = false;

        // With several buttons held, only one kind of drag is sent: left takes precedence over
        // right, and right over middle.
        if (mMouseButtonDown)
            routeMouseDragged(mLastEvent);
        else if (mMouseRightButtonDown)
            routeRightMouseDragged(mLastEvent);
        else if (mMouseMiddleButtonDown)
            routeMiddleMouseDragged(mLastEvent);
        else
            routeMouseMove(mLastEvent);
        return true;
    }

    // The wheel must be tested before the button check below, which would reject its axis events.
    if (event.objInst == kZAxis || event.objInst == kRZAxis)
    {
        mLastEvent.mousePoint =
            Point2I(static_cast<std::int32_t>(mCursorPt.x), static_cast<std::int32_t>(mCursorPt.y));
        mLastEvent.fval = value;
        mLastEvent.mouseAxis = event.objInst == kZAxis ? 1 : 0;
        // A value of exactly 0 counts as up. Unlike movement, which is always reported as handled,
        // the wheel reports what the control answered.
        return value >= 0.0f ? routeMouseWheelUp(mLastEvent) : routeMouseWheelDown(mLastEvent);
    }

    if (event.objType != SI_BUTTON)
        return false;
    // Every button press or release marks where the mouse went down, also
    // one of the buttons the canvas does not route.
    mLastEvent.mousePoint =
        Point2I(static_cast<std::int32_t>(mCursorPt.x), static_cast<std::int32_t>(mCursorPt.y));
    mMouseDownPoint = mCursorPt;
    const auto now = static_cast<std::int32_t>(Platform::getVirtualMilliseconds());
    // Picks the per-button flag that says a click series is running. The count and the last press
    // time are shared by the three buttons.
    bool* last = nullptr;
    switch (event.objInst)
    {
    case kButton0:
        last = &mLeftMouseLast;
        break;
    case kButton1:
        last = &mRightMouseLast;
        break;
    case kButton2:
        last = &mMiddleMouseLast;
        break;
    default:
        return false;
    }

    if (event.action == SI_MAKE)
    {
        // The first press of a series counts 1 whatever the time. With a limit of 500, later
        // presses 400 and then 600 milliseconds apart give the counts 2 and 1. The unsigned
        // comparison makes a clock that stepped back look like a long gap, which also restarts at
        // 1.
        if (!*last)
        {
            *last = true;
            mLastMouseClickCount = 1;
        }
        else if (static_cast<std::uint32_t>(now - mLastMouseDownTime) <=
                 static_cast<std::uint32_t>(doubleClickTime))
        {
            // The count is a byte; a run of fast clicks stays at its top.
            if (mLastMouseClickCount < 255)
                ++mLastMouseClickCount;
        }
        else
            mLastMouseClickCount = 1;
        // The count is stored before routing so the handlers of this press see it. A release does
        // not write it and still carries the count of the latest press.
        mLastEvent.mouseClickCount = mLastMouseClickCount;
        mLastMouseDownTime = now;
        if (event.objInst == kButton0)
            routeMouseDown(mLastEvent);
        else if (event.objInst == kButton1)
            routeRightMouseDown(mLastEvent);
        else
            routeMiddleMouseDown(mLastEvent);
    }
    else if (event.objInst == kButton0)
        routeMouseUp(mLastEvent);
    else if (event.objInst == kButton1)
        routeRightMouseUp(mLastEvent);
    else
        routeMiddleMouseUp(mLastEvent);
    // Routed buttons are reported as handled even when no control was found to receive them.
    return true;
}

// ---- Mouse routing ---------------------------------------------------------------------------

void GuiCanvas::updateMouseControl(const GuiInputEvent& event, std::uint32_t ignoreMask)
{
    // An empty canvas forgets the last control without sending it onMouseLeave.
    if (size() == 0)
    {
        mMouseControl = nullptr;
        return;
    }
    GuiControl* hit = findHitControl(event.mousePoint, -1, ignoreMask);
    GuiControl* current = mMouseControl.getPointer();
    // No change means no calls, so repeated moves inside one control do not produce further enter
    // events.
    if (hit == current)
        return;
    if (current)
        current->onMouseLeave(event);
    // The new control is stored between the two calls: the leave handler still finds the old one
    // in mMouseControl, and the enter handler finds the new one.
    mMouseControl = hit;
    if (hit)
        hit->onMouseEnter(event);
}

// Works out the control under a cursor that has not moved, as is needed when the controls beneath
// it change. The mask of 0 ignores no control.
void GuiCanvas::refreshMouseControl()
{
    GuiInputEvent event;
    event.mousePoint =
        Point2I(static_cast<std::int32_t>(mCursorPt.x), static_cast<std::int32_t>(mCursorPt.y));
    updateMouseControl(event, 0);
}

// While the mouse is locked, mMouseControl still follows the cursor, but only the locked control
// is told about entering and leaving. Other controls crossed on the way hear nothing.
void GuiCanvas::trackLockedEnterLeave(const GuiInputEvent& event, std::uint32_t ignoreMask)
{
    GuiControl* hit = findHitControl(event.mousePoint, -1, ignoreMask);
    GuiControl* current = mMouseControl.getPointer();
    if (hit == current)
        return;
    GuiControl* locked = mMouseCapturedControl.getPointer();
    // At most one of the two branches can apply, because hit and current are known to differ here.
    if (current && current == locked)
        locked->onMouseLeave(event);
    else if (hit && hit == locked)
        hit->onMouseEnter(event);
    mMouseControl = hit;
}

void GuiCanvas::lockMouse(GuiControl* control)
{
    // An existing lock is not replaced; its holder has to call unlockMouse first.
    if (mMouseCapturedControl.getPointer())
        return;
    mMouseCapturedControl = control;
    GuiControl* current = mMouseControl.getPointer();
    // The control under the cursor is told that the mouse left, since input now goes elsewhere.
    // mMouseControl itself is not changed.
    if (current && current != control)
    {
        GuiInputEvent event;
        event.mousePoint =
            Point2I(static_cast<std::int32_t>(mCursorPt.x), static_cast<std::int32_t>(mCursorPt.y));
        current->onMouseLeave(event);
    }
}

void GuiCanvas::unlockMouse(GuiControl* control)
{
    // Only the holder can release the lock; a call with null or from another control has no
    // effect.
    if (!control || mMouseCapturedControl.getPointer() != control)
        return;
    GuiInputEvent event;
    event.mousePoint =
        Point2I(static_cast<std::int32_t>(mCursorPt.x), static_cast<std::int32_t>(mCursorPt.y));
    GuiControl* hit = findHitControl(event.mousePoint, -1, 0);
    // If the cursor is over another control, that one is entered at once without waiting for a
    // move. If it is still over the holder, no enter is sent.
    if (hit != control)
    {
        mMouseControl = hit;
        if (hit)
            hit->onMouseEnter(event);
    }
    // The lock is dropped last, so it still stands during onMouseEnter, and a lockMouse call made
    // from that handler is turned away.
    mMouseCapturedControl = nullptr;
}

void GuiCanvas::routeMouseDown(const GuiInputEvent& event)
{
    // The button flag is set before routing, even when no control takes the press, because it
    // decides whether later motion is sent as a drag.
    mMouseButtonDown = true;
    if (GuiControl* locked = mMouseCapturedControl.getPointer())
    {
        locked->onMouseDown(event);
        return;
    }
    // Layers are searched from the last child to the first, so the topmost comes first. The
    // decrement sits inside the condition because i is unsigned and could not pass below 0.
    for (std::uint32_t i = size(); i-- > 0;)
    {
        auto* child = dynamic_cast<GuiControl*>(at(i));
        if (!child)
            continue;
        // The point is moved into the child's own coordinates: (50, 40) on a child at (20, 10)
        // becomes (30, 30).
        GuiControl* hit = child->findHitControl(event.mousePoint - child->getPosition(), -1, IgnoreMouseDown);
        // A hit that is not modal lets the press through to the layer beneath, while the first
        // modal hit ends the search. mMouseControl plays no part in a left press.
        if (canvasIsModal(hit))
        {
            hit->onMouseDown(event);
            return;
        }
    }
}

void GuiCanvas::routeMouseUp(const GuiInputEvent& event)
{
    mMouseButtonDown = false;
    if (GuiControl* locked = mMouseCapturedControl.getPointer())
    {
        // Enter and leave are settled before the release, so the locked control knows whether the
        // mouse is still over it when onMouseUp runs.
        trackLockedEnterLeave(event, IgnoreMouseUp);
        locked->onMouseUp(event);
        return;
    }
    updateMouseControl(event, IgnoreMouseUp);
    // The pointer is read again because updateMouseControl may just have replaced it or set it to
    // null. The other unlocked routes do the same.
    if (GuiControl* control = mMouseControl.getPointer())
        control->onMouseUp(event);
}

void GuiCanvas::routeMouseMove(const GuiInputEvent& event)
{
    if (GuiControl* locked = mMouseCapturedControl.getPointer())
    {
        // A plain move under a lock goes directly to the holder without enter or leave tracking,
        // so mMouseControl keeps its earlier value.
        locked->onMouseMove(event);
        return;
    }
    updateMouseControl(event, IgnoreMouseMove);
    if (GuiControl* control = mMouseControl.getPointer())
        control->onMouseMove(event);
}

void GuiCanvas::routeMouseDragged(const GuiInputEvent& event)
{
    if (GuiControl* locked = mMouseCapturedControl.getPointer())
    {
        // Tracking during a drag lets a holder such as a pressed button react when the cursor
        // slides off it and back.
        trackLockedEnterLeave(event, IgnoreMouseDragged);
        locked->onMouseDragged(event);
        return;
    }
    updateMouseControl(event, IgnoreMouseDragged);
    if (GuiControl* control = mMouseControl.getPointer())
        control->onMouseDragged(event);
}

void GuiCanvas::routeRightMouseDown(const GuiInputEvent& event)
{
    mMouseRightButtonDown = true;
    if (GuiControl* locked = mMouseCapturedControl.getPointer())
    {
        trackLockedEnterLeave(event, IgnoreRightMouseDown);
        locked->onRightMouseDown(event);
        return;
    }
    // Unlike a left press, a right press goes to the control found by the ordinary hit test, with
    // no modal check and no search through lower layers.
    updateMouseControl(event, IgnoreRightMouseDown);
    if (GuiControl* control = mMouseControl.getPointer())
        control->onRightMouseDown(event);
}

void GuiCanvas::routeRightMouseUp(const GuiInputEvent& event)
{
    mMouseRightButtonDown = false;
    if (GuiControl* locked = mMouseCapturedControl.getPointer())
    {
        locked->onRightMouseUp(event);
        return;
    }
    updateMouseControl(event, IgnoreRightMouseUp);
    if (GuiControl* control = mMouseControl.getPointer())
        control->onRightMouseUp(event);
}

void GuiCanvas::routeRightMouseDragged(const GuiInputEvent& event)
{
    if (GuiControl* locked = mMouseCapturedControl.getPointer())
    {
        locked->onRightMouseDragged(event);
        return;
    }
    updateMouseControl(event, IgnoreRightMouseDragged);
    if (GuiControl* control = mMouseControl.getPointer())
        control->onRightMouseDragged(event);
}

void GuiCanvas::routeMiddleMouseDown(const GuiInputEvent& event)
{
    mMouseMiddleButtonDown = true;
    if (GuiControl* locked = mMouseCapturedControl.getPointer())
    {
        locked->onMiddleMouseDown(event);
        return;
    }
    updateMouseControl(event, IgnoreMiddleMouseDown);
    if (GuiControl* control = mMouseControl.getPointer())
        control->onMiddleMouseDown(event);
}

void GuiCanvas::routeMiddleMouseUp(const GuiInputEvent& event)
{
    // Cleared before the lock test, so motion after the release is no longer sent as a middle
    // drag, whoever receives this event.
    mMouseMiddleButtonDown = false;
    if (GuiControl* locked = mMouseCapturedControl.getPointer())
    {
        locked->onMiddleMouseUp(event);
        return;
    }
    updateMouseControl(event, IgnoreMiddleMouseUp);
    if (GuiControl* control = mMouseControl.getPointer())
        control->onMiddleMouseUp(event);
}

void GuiCanvas::routeMiddleMouseDragged(const GuiInputEvent& event)
{
    if (GuiControl* locked = mMouseCapturedControl.getPointer())
    {
        trackLockedEnterLeave(event, IgnoreMiddleMouseDragged);
        locked->onMiddleMouseDragged(event);
        return;
    }
    updateMouseControl(event, IgnoreMiddleMouseDragged);
    if (GuiControl* control = mMouseControl.getPointer())
        control->onMiddleMouseDragged(event);
}

bool GuiCanvas::routeMouseWheelUp(const GuiInputEvent& event)
{
    // The holder's answer is final: a wheel turn it declines is not offered to the control under
    // the cursor.
    if (GuiControl* locked = mMouseCapturedControl.getPointer())
        return locked->onMouseWheelUp(event);
    updateMouseControl(event, IgnoreWheelUp);
    GuiControl* control = mMouseControl.getPointer();
    return control && control->onMouseWheelUp(event);
}

bool GuiCanvas::routeMouseWheelDown(const GuiInputEvent& event)
{
    if (GuiControl* locked = mMouseCapturedControl.getPointer())
        return locked->onMouseWheelDown(event);
    updateMouseControl(event, IgnoreWheelDown);
    GuiControl* control = mMouseControl.getPointer();
    return control && control->onMouseWheelDown(event);
}

// ---- Tab order ---------------------------------------------------------------------------------

bool GuiCanvas::tabToNext()
{
    // Tab order covers only the last child, the topmost layer, so focus cannot move into a layer
    // covered by it.
    auto* top = size() ? dynamic_cast<GuiControl*>(at(size() - 1)) : nullptr;
    if (!top)
        return false;
    // The search starts from the current responder and wraps to the first stop when none follows.
    GuiControl* stop = top->findNextTabStop(getFirstResponder(), true);
    if (!stop)
        stop = top->findFirstTabStop();
    // If the only stop already has focus, the answer is false and the key stays available to the
    // accelerators.
    if (!stop || stop == getFirstResponder())
        return false;
    stop->setFirstResponder();
    return true;
}

bool GuiCanvas::tabToPrevious()
{
    auto* top = size() ? dynamic_cast<GuiControl*>(at(size() - 1)) : nullptr;
    if (!top)
        return false;
    GuiControl* stop = top->findPrevTabStop(getFirstResponder(), true);
    // Wraps the other way: going back from the first stop leads to the last one.
    if (!stop)
        stop = top->findLastTabStop(true);
    if (!stop || stop == getFirstResponder())
        return false;
    stop->setFirstResponder();
    return true;
}

// ---- Gamepad ------------------------------------------------------------------------------------

bool GuiCanvas::dispatchGamepadEvent(const InputEventInfo& event)
{
    GuiControl* responder = getFirstResponder();
    // The device number is checked here because it indexes the repeat arrays further down. Without
    // a first responder, gamepad input has nowhere to go.
    if (!responder || event.deviceInst < 0 || static_cast<std::uint32_t>(event.deviceInst) >= kGamepadCount)
        return false;
    mLastEvent.keyCode = event.objInst;

    if (event.objType == SI_BUTTON)
    {
        if (event.action == SI_MAKE)
        {
            switch (event.objInst)
            {
            case kDpadUp:
                return responder->onGamepadAxisUp(mLastEvent);
            case kDpadDown:
                return responder->onGamepadAxisDown(mLastEvent);
            case kDpadLeft:
                return responder->onGamepadAxisLeft(mLastEvent);
            case kDpadRight:
                return responder->onGamepadAxisRight(mLastEvent);
            default:
                return responder->onGamepadButtonDown(mLastEvent);
            }
        }
        // Releases are not split by code, so a pad direction pressed through an axis handler is
        // still released through onGamepadButtonUp.
        if (event.action == SI_BREAK)
            return responder->onGamepadButtonUp(mLastEvent);
        return false;
    }
    if (event.objType != SI_AXIS || !std::isfinite(event.fValue))
        return false;

    const std::uint32_t inst = event.objInst;
    // Group 1 holds the vertical axes, group 2 Z and the triggers, and group 0 the rest. Axes in
    // one group on one device share their repeat state.
    std::uint32_t group = 0;
    if (inst == kYAxis || inst == kThumbLY || inst == kThumbRY)
        group = 1;
    else if (inst == kZAxis || inst == kTriggerL || inst == kTriggerR)
        group = 2;
    float& decay = mAxisDecay[group][event.deviceInst];
    std::uint32_t& lastRepeat = mAxisLastRepeat[group][event.deviceInst];

    const float magnitude = std::fabs(event.fValue);
    const std::uint32_t now = realMilliseconds();
    // Below half deflection the axis counts as released: the decay returns to 1 and the time to 0,
    // so a new push is not held back by the previous repeat.
    if (magnitude < 0.5f)
    {
        decay = 1.0f;
        lastRepeat = 0;
        return false;
    }
    // A deflection read beyond full (a device or a journal can report one)
    // counts as full: past it the interval would fall below zero and the
    // axis repeat on every event.
    const float interval = ((1.0f - 2.0f * (std::min(magnitude, 1.0f) - 0.5f)) * 500.0f + 500.0f) * decay;
    // Without decay the interval is 1000 milliseconds at 0.5, 750 at 0.75 and 500 at full
    // deflection. The unsigned difference stays right when the millisecond counter wraps.
    if (static_cast<float>(now - lastRepeat) <= interval)
        return false;
    // Each step shortens the wait by a tenth, down to a fifth. At full deflection the waits run
    // 500, 450, 405 and so on to a floor of 100 milliseconds.
    decay = std::max(decay * 0.9f, 0.2f);
    lastRepeat = now;

    const bool negative = event.fValue < 0.0f;
    if (inst == kYAxis || inst == kZAxis || inst == kThumbLY || inst == kThumbRY)
        return negative ? responder->onGamepadAxisDown(mLastEvent) : responder->onGamepadAxisUp(mLastEvent);
    // Triggers have a single handler, and the sign of their value is ignored.
    if (inst == kTriggerL || inst == kTriggerR)
        return responder->onGamepadTrigger(mLastEvent);
    return negative ? responder->onGamepadAxisLeft(mLastEvent) : responder->onGamepadAxisRight(mLastEvent);
}

// ---- Synthetic input ----------------------------------------------------------------------------

void GuiCanvas::cursorClick(std::int32_t button, bool down)
{
    InputEventInfo event;
    event.deviceType = MouseDeviceType;
    event.objType = SI_BUTTON;
    // Buttons 0, 1 and 2 map to routed codes. With any other number, dispatchMouseEvent records
    // the position and routes nothing.
    event.objInst = kButton0 + static_cast<std::uint32_t>(button);
    event.action = down ? SI_MAKE : SI_BREAK;
    event.fValue = down ? 1.0f : 0.0f;
    (void)dispatchMouseEvent(event);
}

// Both synthetic calls enter at dispatchMouseEvent, so they skip the first responder and the
// cursor-enabled test in processInputEvent.
void GuiCanvas::cursorNudge(float x, float y)
{
    InputEventInfo event;
    event.deviceType = MouseDeviceType;
    event.objType = SI_AXIS;
    event.action = SI_MOVE;
    // Offsets of 0.1 or less are ignored on each axis separately. With both axes active, x is sent
    // first as its own event and y follows.
    if (std::fabs(x) > 0.1f)
    {
        event.objInst = kXAxis;
        event.fValue = x;
        (void)dispatchMouseEvent(event);
    }
    if (std::fabs(y) > 0.1f)
    {
        event.objInst = kYAxis;
        event.fValue = y;
        (void)dispatchMouseEvent(event);
    }
}
