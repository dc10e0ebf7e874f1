// Turns one window's journaled signals into input event records and routes
// them: the global action map, the window's input consumer (the canvas),
// then the other action maps.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/str.h"

#include "math/mPoint2.h"
#include "platform/input/event.h"

class InputEventManager;
class PlatformWindow;

class WindowInputGenerator
{
public:
    explicit WindowInputGenerator(PlatformWindow* window);
    ~WindowInputGenerator();
    WindowInputGenerator(const WindowInputGenerator&) = delete;
    WindowInputGenerator& operator=(const WindowInputGenerator&) = delete;

    /// The consumer also learns where the pointer rests now, as it would
    /// from a motion.
    void setInputController(IProcessInput* consumer);
    bool isActive() const { return mActive; }
    /// True when the global action map binds the key with these modifiers.
    bool isKeyBoundGlobally(std::uint32_t modifiers, std::uint16_t keyCode) const;
    void routeInputEvent(InputEventInfo& event);

    /// A key that runs a command as script: appended by a control (the menu
    /// bar), which it names only weakly.
    struct AcceleratorEntry
    {
        SimObjectPtr<SimObject> control;
        String command;
        std::uint32_t keyCode = 0;
        std::uint32_t modifier = 0;
    };
    void addAccelerator(const AcceleratorEntry& entry) { mAccelerators.push_back(entry); }
    /// Drops every entry of the control.
    void removeAccelerators(const SimObject* control);
    const std::vector<AcceleratorEntry>& getAccelerators() const { return mAccelerators; }
    /// Runs the command of the first entry whose key code is the key's and
    /// whose modifiers share a bit with the key's (or neither has any); true
    /// when one ran. Entries of a control that is gone never run.
    bool runAccelerator(const InputEventInfo& event);

private:
    void onWindowAppEvent(std::uint32_t id, std::int32_t code);
    void onWindowMouseMove(std::uint32_t id, std::uint32_t modifiers, std::int32_t x, std::int32_t y,
                           bool relative);
    void onWindowWheel(std::uint32_t id, std::uint32_t modifiers, std::int32_t horizontal,
                       std::int32_t vertical);
    void onWindowButton(std::uint32_t id, std::uint32_t modifiers, std::uint32_t action,
                        std::uint16_t button);
    void onWindowKey(std::uint32_t id, std::uint32_t modifiers, std::uint32_t action, std::uint16_t key);
    void onWindowChar(std::uint32_t id, std::uint32_t modifiers, std::uint16_t character);
    /// Joysticks, gamepads and plug-in devices, as the input manager posts them.
    void onDeviceInput(std::uint32_t deviceInst, float value, float value2, float value3, float value4,
                       std::int32_t intValue, std::uint16_t deviceType, std::uint16_t objType,
                       std::uint16_t character, std::uint16_t objInst, std::uint8_t action,
                       std::uint8_t modifiers);
    bool ready() const { return mActive; }
    /// Routes a client-area position as absolute axis positions, unless it
    /// lies outside the client area or the mouse is locked.
    void routePointerPosition(std::int32_t x, std::int32_t y);
    /// The pointer's position as the window's cursor knows it.
    void routeWindowPointer();

    bool mNotifyPosition = true;
    PlatformWindow* mWindow;
    IProcessInput* mInputController = nullptr;
    Point2I mLastCursorPos;
    bool mClampToWindow = true;
    bool mActive = false;
    float mPixelsPerMickey = 1.0f;
    /// The manager whose device events this generator takes; null when none lived at construction.
    InputEventManager* mDeviceEvents = nullptr;
    std::vector<AcceleratorEntry> mAccelerators;
};
