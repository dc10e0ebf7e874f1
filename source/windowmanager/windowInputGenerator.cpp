/*
 * Each handler fills an InputEventInfo from a window signal or device event and passes it to
 * routeInputEvent, which stops at the first taker. Handlers drop input while mActive is false;
 * focus events switch that flag. The pointer code shares two more pieces of state: mLastCursorPos,
 * the base from which motion steps are computed, and mNotifyPosition, a request to send one
 * absolute position with the next absolute motion.
 */
#include "windowmanager/windowInputGenerator.h"

#include <algorithm>
#include <cmath>

#include "console/runtime/consoleEval.h"
#include "platform/input/inputEventManager.h"
#include "sim/actionMap.h"
#include "windowmanager/platformWindow.h"
#include "windowmanager/windowKeys.h"

namespace
{
using Self = WindowInputGenerator;
} // namespace

// The delegates hold a plain pointer to this object, so the destructor has to remove each one
// subscribed here.
WindowInputGenerator::WindowInputGenerator(PlatformWindow* window) : mWindow(window)
{
    mActive = window->isOffscreen();
    window->appSignal.subscribe(
        PlatformWindow::AppSignal::DelegateSig::fromMethod<&Self::onWindowAppEvent>(this));
    window->mouseMoveSignal.subscribe(
        PlatformWindow::MouseMoveSignal::DelegateSig::fromMethod<&Self::onWindowMouseMove>(this));
    window->wheelSignal.subscribe(
        PlatformWindow::WheelSignal::DelegateSig::fromMethod<&Self::onWindowWheel>(this));
    window->buttonSignal.subscribe(
        PlatformWindow::ButtonSignal::DelegateSig::fromMethod<&Self::onWindowButton>(this));
    window->keySignal.subscribe(PlatformWindow::KeySignal::DelegateSig::fromMethod<&Self::onWindowKey>(this));
    window->charSignal.subscribe(
        PlatformWindow::CharSignal::DelegateSig::fromMethod<&Self::onWindowChar>(this));
    if (gInputEventManager)
    {
        // Remembered so that the destructor can tell whether the current manager is still the one
        // subscribed to.
        mDeviceEvents = gInputEventManager;
        mDeviceEvents->getInputEventSignal().subscribe(
            InputEventSignal::DelegateSig::fromMethod<&Self::onDeviceInput>(this), 0.5f);
    }
}

WindowInputGenerator::~WindowInputGenerator()
{
    mWindow->appSignal.removeDelegate(
        PlatformWindow::AppSignal::DelegateSig::fromMethod<&Self::onWindowAppEvent>(this));
    mWindow->mouseMoveSignal.removeDelegate(
        PlatformWindow::MouseMoveSignal::DelegateSig::fromMethod<&Self::onWindowMouseMove>(this));
    mWindow->wheelSignal.removeDelegate(
        PlatformWindow::WheelSignal::DelegateSig::fromMethod<&Self::onWindowWheel>(this));
    mWindow->buttonSignal.removeDelegate(
        PlatformWindow::ButtonSignal::DelegateSig::fromMethod<&Self::onWindowButton>(this));
    mWindow->keySignal.removeDelegate(
        PlatformWindow::KeySignal::DelegateSig::fromMethod<&Self::onWindowKey>(this));
    mWindow->charSignal.removeDelegate(
        PlatformWindow::CharSignal::DelegateSig::fromMethod<&Self::onWindowChar>(this));
    // A manager shut down first took its signal, and this delegate, with it.
    if (mDeviceEvents && mDeviceEvents == gInputEventManager)
        mDeviceEvents->getInputEventSignal().removeDelegate(
            InputEventSignal::DelegateSig::fromMethod<&Self::onDeviceInput>(this));
}

void WindowInputGenerator::setInputController(IProcessInput* consumer)
{
    mInputController = consumer;
    // A consumer attached while the pointer rests would otherwise know no position until the next
    // motion. With a null consumer this call returns early.
    routeWindowPointer();
}

void WindowInputGenerator::routePointerPosition(std::int32_t x, std::int32_t y)
{
    if (!ready() || mWindow->isMouseLocked())
        return;
    const Point2I size = mWindow->getClientSize();
    // The far edges are outside: a client 800 wide accepts x from 0 to 799.
    if (x < 0 || y < 0 || x >= size.x || y >= size.y)
        return;
    // The absolute position goes out now, so the next motion need not repeat it, and that motion's
    // step is measured from this point.
    mNotifyPosition = false;
    mLastCursorPos.set(x, y);
    InputEventInfo event;
    event.deviceType = MouseDeviceType;
    event.objType = SI_AXIS;
    event.action = SI_MAKE;
    event.objInst = SI_XAXIS;
    event.fValue = float(x);
    // Marks the X event as the first half of a pair. The same record is reused for Y, so the flag
    // must be cleared before the second call.
    event.otherAxisFollows = true;
    routeInputEvent(event);
    event.objInst = SI_YAXIS;
    event.fValue = float(y);
    event.otherAxisFollows = false;
    routeInputEvent(event);
}

void WindowInputGenerator::routeWindowPointer()
{
    // Without a cursor controller the window reports a default point, which would be routed as if
    // the pointer were really there.
    if (!mInputController || !mWindow->getCursorController())
        return;
    // The cursor works in screen coordinates, while the bounds test and the events use client
    // coordinates.
    const Point2I client = mWindow->screenToClient(mWindow->getCursorPosition());
    routePointerPosition(client.x, client.y);
}

void WindowInputGenerator::routeInputEvent(InputEventInfo& event)
{
    if (!ready())
        return;
    // Keyboard accelerators come before everything, as a window's
    // accelerator table takes its keys before they become input.
    if (runAccelerator(event))
        return;
    if (ActionMap::routeToGlobal(event))
        return;
    // Reached only when the global map declined the event, so a global binding wins over the
    // consumer.
    if (mInputController && mInputController->processInputEvent(event))
        return;
    // Keys typed into a text-entry control are its text, not game input.
    if (mWindow->isTextInput())
        return;
    ActionMap::routeEvent(event);
}

void WindowInputGenerator::removeAccelerators(const SimObject* control)
{
    std::erase_if(mAccelerators, [control](const AcceleratorEntry& e) { return e.control.getPointer() == control; });
}

bool WindowInputGenerator::runAccelerator(const InputEventInfo& event)
{
    // Only the initial press can trigger a command. Repeats and the later release fall through to
    // normal routing, even when the press was taken here.
    if (event.deviceType != KeyboardDeviceType || event.objType != SI_KEY || event.action != SI_MAKE ||
        event.objInst == 0)
        return false;
    for (const AcceleratorEntry& entry : mAccelerators)
    {
        // One shared bit is enough: an entry with 0x3 matches an event with 0x1 or 0x2, and an
        // entry with 0x1 also matches 0x5. An entry without modifiers matches only an event
        // without any.
        const bool modifiersMatch =
            (entry.modifier & event.modifier) != 0 || (entry.modifier == 0 && event.modifier == 0);
        if (!entry.control || entry.keyCode != event.objInst || !modifiersMatch)
            continue;
        // The command may change the list: run a copy.
        const String command = entry.command;
        (void)Con::evaluateText(command.c_str());
        // Leave at once: the command may have changed the vector, which can invalidate both the
        // entry and the loop's iterators. It also means that one press runs one command at most.
        return true;
    }
    return false;
}

// Expects engine modifier bits, not the window's. Only the global map is asked, and a missing map
// counts as unbound.
bool WindowInputGenerator::isKeyBoundGlobally(std::uint32_t modifiers, std::uint16_t keyCode) const
{
    const ActionMap* global = ActionMap::getGlobal();
    return global && global->findBinding(KeyboardDeviceType, 0, modifiers, keyCode) != nullptr;
}

void WindowInputGenerator::onWindowAppEvent(std::uint32_t, std::int32_t code)
{
    if (code == AppFocusLost)
    {
        // Keys held while the focus goes never see their release here: they
        // are released while the window still counts as active.
        ActionMap::releaseAll();
        mActive = false;
    }
    else if (code == AppFocusGained)
    {
        // Stays set if the pointer is outside the client area now, so the first absolute motion
        // afterwards still reports a full position.
        mNotifyPosition = true;
        mActive = true;
    }
    // Offscreen windows stay active through a focus loss, although the held keys were released
    // above.
    if (mWindow->isOffscreen())
        mActive = true;
    // A pointer resting over the window when it gains the focus is where
    // the first press lands.
    if (code == AppFocusGained)
        routeWindowPointer();
}

void WindowInputGenerator::onWindowMouseMove(std::uint32_t, std::uint32_t modifiers, std::int32_t x,
                                             std::int32_t y, bool relative)
{
    if (!ready())
        return;
    InputEventInfo event;
    event.deviceType = MouseDeviceType;
    event.objType = SI_AXIS;
    event.modifier = convertModifierBits(modifiers);
    // Relative input is already a step and is only scaled. Absolute input is compared with the
    // last position: from (100, 50) to (103, 50) gives dx 3 and dy 0, so only an X step is routed.
    const float dx = relative ? x * mPixelsPerMickey : float(x - mLastCursorPos.x);
    const float dy = relative ? y * mPixelsPerMickey : float(y - mLastCursorPos.y);
    event.action = SI_MOVE;
    if (std::fabs(dx) > 0.1f)
    {
        event.objInst = SI_XAXIS;
        event.fValue = dx;
        event.otherAxisFollows = std::fabs(dy) > 0.1f;
        routeInputEvent(event);
        // The record is reused below, and neither the Y step nor a later event may inherit the
        // flag.
        event.otherAxisFollows = false;
    }
    if (std::fabs(dy) > 0.1f)
    {
        event.objInst = SI_YAXIS;
        event.fValue = dy;
        routeInputEvent(event);
    }
    if (relative)
    {
        // Here x and y are distances, so they are added to the stored position instead of
        // replacing it. That sum is only an estimate of the pointer's place, hence the request for
        // an absolute report once absolute motion resumes.
        mLastCursorPos = mLastCursorPos + Point2I(x, y);
        mNotifyPosition = true;
        return;
    }
    if (mClampToWindow)
    {
        // Done after the steps are computed, so only the reported and stored position is limited.
        // In a client 800 wide, 820 becomes 799 and -5 becomes 0; a zero-sized client yields 0
        // because the lower limit is applied last.
        const Point2I size = mWindow->getClientSize();
        x = std::max(0, std::min(x, size.x - 1));
        y = std::max(0, std::min(y, size.y - 1));
    }
    // Sent once per request; ordinary motion afterwards produces steps only.
    if (mNotifyPosition)
    {
        mNotifyPosition = false;
        event.action = SI_MAKE;
        event.objInst = SI_XAXIS;
        event.fValue = float(x);
        event.otherAxisFollows = true;
        routeInputEvent(event);
        event.objInst = SI_YAXIS;
        event.fValue = float(y);
        event.otherAxisFollows = false;
        routeInputEvent(event);
    }
    mLastCursorPos.set(x, y);
}

void WindowInputGenerator::onWindowWheel(std::uint32_t, std::uint32_t modifiers, std::int32_t horizontal,
                                         std::int32_t vertical)
{
    if (!ready())
        return;
    InputEventInfo event;
    event.deviceType = MouseDeviceType;
    event.objType = SI_AXIS;
    event.action = SI_MOVE;
    event.modifier = convertModifierBits(modifiers);
    // Each direction is its own event with the signal's amount unscaled, and a zero amount sends
    // nothing.
    if (vertical != 0)
    {
        event.objInst = SI_ZAXIS;
        event.fValue = float(vertical);
        routeInputEvent(event);
    }
    if (horizontal != 0)
    {
        event.objInst = SI_RZAXIS;
        event.fValue = float(horizontal);
        routeInputEvent(event);
    }
}

void WindowInputGenerator::onWindowButton(std::uint32_t, std::uint32_t modifiers, std::uint32_t action,
                                          std::uint16_t button)
{
    if (!ready())
        return;
    InputEventInfo event;
    event.deviceType = MouseDeviceType;
    event.objType = SI_BUTTON;
    event.objInst = KEY_BUTTON0 + button;
    event.modifier = convertModifierBits(modifiers);
    // Action 1 is a press; every other value is treated as a release. Button 2 becomes KEY_BUTTON0
    // + 2.
    event.action = action == 1 ? SI_MAKE : SI_BREAK;
    event.fValue = action == 1 ? 1.0f : 0.0f;
    routeInputEvent(event);
}

void WindowInputGenerator::onWindowKey(std::uint32_t, std::uint32_t modifiers, std::uint32_t action,
                                       std::uint16_t key)
{
    // Unlike buttons, keys with an unknown action are dropped instead of being read as releases.
    if (!ready() || (action != SI_MAKE && action != SI_BREAK && action != SI_REPEAT))
        return;
    InputEventInfo event;
    event.deviceType = KeyboardDeviceType;
    event.objType = SI_KEY;
    event.objInst = key;
    event.modifier = convertModifierBits(modifiers);
    event.action = action;
    // A repeat carries 1 like a press, since the key is still down.
    event.fValue = action == SI_BREAK ? 0.0f : 1.0f;
    routeInputEvent(event);
}

void WindowInputGenerator::onWindowChar(std::uint32_t, std::uint32_t modifiers, std::uint16_t character)
{
    if (!ready())
        return;
    InputEventInfo event;
    event.deviceType = KeyboardDeviceType;
    event.objType = SI_KEY;
    event.ascii = character;
    event.modifier = convertModifierBits(modifiers);
    event.action = SI_MAKE;
    event.fValue = 1.0f;
    routeInputEvent(event);
    // A character signal has no matching release, so a break follows at once and nothing stays
    // held. The character travels in ascii; objInst is not set here.
    event.action = SI_BREAK;
    event.fValue = 0.0f;
    routeInputEvent(event);
}

void WindowInputGenerator::onDeviceInput(std::uint32_t deviceInst, float value, float value2, float value3,
                                         float value4, std::int32_t intValue, std::uint16_t deviceType,
                                         std::uint16_t objType, std::uint16_t character,
                                         std::uint16_t objInst, std::uint8_t action, std::uint8_t modifiers)
{
    // Device events reach every generator subscribed to the manager; this test keeps them to
    // windows that are active.
    if (!ready())
        return;
    InputEventInfo event;
    event.deviceInst = static_cast<std::int32_t>(deviceInst);
    event.fValue = value;
    event.fValue2 = value2;
    event.fValue3 = value3;
    event.fValue4 = value4;
    event.iValue = intValue;
    event.deviceType = deviceType;
    event.objType = objType;
    event.ascii = character;
    event.objInst = objInst;
    event.action = action;
    // Devices post engine modifier bits already.
    event.modifier = modifiers;
    routeInputEvent(event);
}
