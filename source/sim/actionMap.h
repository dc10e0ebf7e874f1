// ActionMap: the binding of input events to script actions. A map holds
// bindings per input device; each binding either calls a script function (or
// a method of one object) with the event's shaped value, or evaluates a make
// text on the press and a break text on the release. Maps are stacked in
// "ActiveActionMapSet": index 0 is the global map, the last one the current.
//
// Contract: main thread only. A press is remembered, with what its binding
// does, in one process-wide table of pending releases, so the release reaches
// the same action even when maps were pushed, popped or deleted in between.
// Bindings and pending releases hold their objects weakly: once an object is
// deleted they call nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/refBase.h"
#include "platform/input/event.h"

/// One input event as a binding names it.
struct InputEventSpec
{
    std::uint8_t modifiers = 0; ///< widened: shift 0x03, ctrl 0x0C, alt 0x30, opt 0xC0
    std::uint8_t eventType = 0; ///< 10 for keys, else 2 button, 3 POV, 4 axis
    std::uint16_t eventCode = 0;
};

class ActionMap : public SimObject
{
public:
    static constexpr std::uint8_t KeyboardKeyEvent = SI_KEY;
    /// Descriptors longer than this are cut to it.
    static constexpr std::size_t MaxDescriptorLength = 255;
    /// getDeviceName writes at most this many characters and a terminator.
    static constexpr std::size_t DeviceNameCapacity = 16;

    enum BindingFlags : std::uint32_t
    {
        FlagRanged = 0x01,
        FlagScaled = 0x02,
        FlagDeadZone = 0x04,
        FlagInverted = 0x08,
        FlagExponential = 0x10,
        FlagCommandPair = 0x20,
    };

    struct Binding
    {
        std::uint32_t modifiers = 0;
        std::uint32_t eventCode = 0;
        std::uint32_t flags = 0;
        float deadZoneLow = 0.0f;
        float deadZoneHigh = 0.0f;
        float scale = 1.0f;
        /// Set when an object was bound; the object itself may be gone since.
        bool hasObject = false;
        WeakRefPtr<SimObject> boundObject;
        std::optional<std::string> functionName;
        std::optional<std::string> makeText;
        std::optional<std::string> breakText;
    };

    struct DeviceBindings
    {
        std::uint32_t deviceType = 0;
        std::uint32_t deviceIndex = 0;
        std::vector<Binding> bindings;
    };

    static ConcreteClassRep<ActionMap> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    ActionMap();
    ~ActionMap() override;

    /// Registers and joins "ActionMapGroup".
    bool onAdd() override;

    // ---- Device and key texts ------------------------------------------------

    /// "keyboard", "mouse", "joystick", "gamepad" (case ignored) or a plug-in
    /// device's name, then an optional decimal index (negative gives 0).
    /// False when no device word matches.
    [[nodiscard]] static bool parseDeviceName(const char* text, std::uint32_t& deviceType,
                                              std::uint32_t& deviceIndex);
    /// "[mod-mod... ]key": modifier words joined by '-', a blank, then a key or
    /// object name. Unknown modifier words are ignored; false when the key
    /// part names nothing.
    [[nodiscard]] static bool parseKeyDescriptor(const char* text, InputEventSpec& out);
    /// Writes "mouse%d", "keyboard", "joystick%d", "gamepad%d" or a plug-in
    /// device's name and index into a buffer of DeviceNameCapacity bytes;
    /// false with an error line for an unknown type.
    static bool getDeviceName(std::uint32_t deviceType, std::uint32_t deviceIndex,
                              char (&buffer)[DeviceNameCapacity]);
    /// The name of a key or object code; false with an error line when the
    /// code has none.
    static bool getKeyString(std::uint32_t code, char* buffer, std::size_t size);
    /// "shift ", "ctrl-alt ", "cmd-opt " ...: the modifier words of the
    /// widened set and a blank, or "".
    static const char* getModifierText(std::uint32_t modifiers);
    /// Sets both bits of each modifier pair when either is set.
    static std::uint32_t widenModifiers(std::uint32_t modifiers);

    // ---- The binding store -----------------------------------------------------

    /// The binding of that input, found or appended. Without an object any
    /// binding of the input is taken over; with one, only that object's.
    Binding& obtainBinding(std::uint32_t deviceType, std::uint32_t deviceIndex, std::uint32_t modifiers,
                           std::uint32_t eventCode, SimObject* object);
    /// The binding an event with these values selects, or null.
    const Binding* findBinding(std::uint32_t deviceType, std::uint32_t deviceIndex, std::uint32_t modifiers,
                               std::uint32_t eventCode) const;
    /// Removes the input's bindings: all of them without an object, else
    /// only that object's.
    void removeBinding(std::uint32_t deviceType, std::uint32_t deviceIndex, std::uint32_t modifiers,
                       std::uint32_t eventCode, SimObject* object);
    const std::vector<DeviceBindings>& getDeviceBindings() const { return mDevices; }

    // ---- Script operations -------------------------------------------------------

    /// bind and bindObj: device, descriptor, [flags, [dead zone], [scale]],
    /// function. False with a console line when the texts name no input or
    /// the arguments do not fit the flags; the map is then unchanged.
    bool processBind(std::int32_t argc, const char** argv, SimObject* object);
    /// bindCmd: make and break texts for an input that is pressed.
    bool processBindCmd(const char* device, const char* action, const char* makeText, const char* breakText);
    /// unbind and unbindObj; true whenever both texts parse.
    bool unbind(const char* device, const char* action, SimObject* object);
    /// Onto the top of the active stack (moving there when already in it).
    void push();
    void pop();
    /// Device and descriptor fields of every binding of the function, tab separated.
    std::string getBinding(const char* functionName) const;
    /// The function name, or the make and break texts joined by a tab; "" when unbound.
    std::string getCommand(const char* device, const char* action) const;
    bool isInverted(const char* device, const char* action) const;
    float getScale(const char* device, const char* action) const;
    /// "low high", "0 0" without a dead zone, "" (with an error line) when unbound.
    std::string getDeadZone(const char* device, const char* action) const;
    /// Writes the map as script: with fileName, a header (unless appending),
    /// the line that creates the map (deleting an old one when deleteOld)
    /// and one line per binding; without, the binding lines on the console.
    void save(const char* fileName, bool append, bool deleteOld) const;
    /// The bottom of the active stack when it is a map.
    static ActionMap* getGlobal();
    /// The top of the active stack when it is a map.
    static ActionMap* getCurrent();

    // ---- Dispatch ----------------------------------------------------------------

    /// True when this map took the event.
    bool dispatchEvent(const InputEventInfo& event);
    /// The global map's (index 0 of the active set) dispatch; no retry
    /// without modifiers.
    static bool routeToGlobal(const InputEventInfo& event);
    /// The maps above the global one, top first; then again with the
    /// modifiers cleared. True when one took the event.
    static bool routeEvent(const InputEventInfo& event);
    /// Fires every pending release with 0, the latest first.
    static void releaseAll();
    static std::size_t pendingReleaseCount();

    /// The press, release and joystick shaping of a value by a binding's
    /// flags and numbers. Never infinite or NaN for finite input.
    static float shapePress(float x, std::uint32_t flags, float low, float high, float scale);
    static float shapeJoystick(float x, std::uint32_t flags, float low, float high, float scale);
    static float shapeMouse(float x, std::uint32_t flags, float scale);

private:
    void recordRelease(const InputEventInfo& event, const Binding& binding);
    static void fireRelease(std::size_t index, float value);
    /// One line per binding that can be written; false (with an error line)
    /// when the map's name cannot be.
    bool buildBindingLines(bool forFile, std::vector<std::string>& lines) const;
    static void callBinding(const Binding& binding, std::int32_t argc, const char** args);

    std::vector<DeviceBindings> mDevices;
};

namespace Platform
{
/// True for key events the platform keeps for itself (alt-tab without the
/// left shift).
bool isExcludedKeyEvent(const InputEventInfo& event);
} // namespace Platform
