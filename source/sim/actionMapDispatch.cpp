// ActionMap: the binding store, value shaping, event dispatch and the
// process-wide table of pending releases.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <utility>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "platform/input/inputEventManager.h"
#include "sim/actionMap.h"

namespace
{
// A binding with this code stands for many keys; findBinding decides which event codes it takes.
constexpr std::uint32_t kAnyKeyCode = KEY_ANYKEY;
constexpr std::uint32_t kPrintKeyCode = 19;
constexpr std::uint32_t kValueAction = 5;
// dispatchEvent tests the four value kinds as one range from kPositionEvent to kFloatEvent, so
// they must stay contiguous with these two at the ends. kValueAction has the same number as
// kPositionEvent but is compared with the event's action, not its object type.
constexpr std::uint32_t kPositionEvent = 5;
constexpr std::uint32_t kRotationEvent = 6;
constexpr std::uint32_t kIntegerEvent = 7;
constexpr std::uint32_t kFloatEvent = 8;

// What a release needs, copied from the binding at the press. Device type, index and event code
// identify the entry. Modifiers are left out, so letting go of shift before the key still finds
// the press.
struct PendingRelease
{
    std::uint32_t deviceType = 0;
    std::uint32_t deviceIndex = 0;
    std::uint32_t eventCode = 0;
    // Tells a binding without an object, which calls a plain function, from one whose object has
    // been deleted, which calls nothing.
    bool hasObject = false;
    WeakRefPtr<SimObject> boundObject;
    std::optional<std::string> functionName;
    std::optional<std::string> breakText;
    std::uint32_t flags = 0;
    float deadZoneLow = 0.0f;
    float deadZoneHigh = 0.0f;
    float scale = 1.0f;
};

// Presses outlive the maps that took them, so their releases are kept for
// the whole process rather than per map.
std::vector<PendingRelease>& pendingReleases()
{
    // The vector is built on first use. References and indexes into it go stale as soon as script
    // runs, since script can add or remove entries.
    static std::vector<PendingRelease> sPending;
    return sPending;
}

bool isPrintableLowByte(std::uint32_t code)
{
    const std::uint32_t low = code & 0xFF;
    return (low >= 0x21 && low <= 0x7E) || low == 0x91 || low == 0x92 || low >= 0xA0;
}

bool isRegisteredDevice(std::uint32_t deviceType)
{
    return gInputEventManager && gInputEventManager->deviceTypeRegistered(deviceType);
}

SimSet* activeMapSet()
{
    // Windows deliver input before the simulation starts and after it ends.
    if (!Sim::getRootGroup())
        return nullptr;
    // Null when the set does not exist or is of another class. The routing functions treat that as
    // no map taking the event.
    return dynamic_cast<SimSet*>(Sim::lookupObject("ActiveActionMapSet"));
}

std::string formatFloat(float value)
{
    // "%g" gives up to six significant digits and drops trailing zeros: 1.0 becomes "1" and 0.5
    // becomes "0.5".
    char text[64];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

std::string formatInt(std::int32_t value)
{
    return std::to_string(value);
}

// Raises the magnitude and restores the sign afterwards, since pow of a negative base with a
// fractional exponent is NaN. Small values shrink while the ends stay put: 0.5 becomes about 0.15,
// -0.5 about -0.15, and 1 remains 1.
float exponentialResponse(float x)
{
    const float magnitude = std::pow(std::fabs(x), 2.7182817f);
    return x < 0.0f ? -magnitude : magnitude;
}

// A bound that makes the divisor 0 would pass an infinity or NaN to script;
// such a zone swallows everything outside it too.
float divideOrZero(float numerator, float divisor)
{
    return divisor == 0.0f ? 0.0f : numerator / divisor;
}

// Calls the function or method a binding or pending release names. Nothing
// when its object has been deleted since it was bound.
void callAction(bool hasObject, const WeakRefPtr<SimObject>& boundObject, const std::string& functionName,
                std::int32_t argc, const char** args)
{
    // Holds bare pointers, so the name and argument strings must outlive the call. Callers pass
    // copies, because the script may remove the binding they came from.
    std::vector<const char*> argv;
    if (hasObject)
    {
        SimObject* object = boundObject.getPointer();
        if (!object)
            return;
        // A method call carries the object's id as its second text, ahead of the values. One value
        // therefore makes three texts here and two for a plain function.
        argv.push_back(functionName.c_str());
        argv.push_back(object->getIdString());
        argv.insert(argv.end(), args, args + argc);
        Con::executeTexts(object, static_cast<std::int32_t>(argv.size()), argv.data());
        return;
    }
    argv.push_back(functionName.c_str());
    argv.insert(argv.end(), args, args + argc);
    Con::executeFunctionTexts(static_cast<std::int32_t>(argv.size()), argv.data());
}
} // namespace

// ---- The binding store

ActionMap::Binding& ActionMap::obtainBinding(std::uint32_t deviceType, std::uint32_t deviceIndex,
                                             std::uint32_t modifiers, std::uint32_t eventCode,
                                             SimObject* object)
{
    // The returned reference points into a vector and holds until bindings or devices are next
    // added or removed. Modifiers are compared and stored as given, so callers must pass the
    // widened set: findBinding widens its side, and a stored 0x01 would match no event.
    DeviceBindings* device = nullptr;
    for (DeviceBindings& entry : mDevices)
        if (entry.deviceType == deviceType && entry.deviceIndex == deviceIndex)
        {
            device = &entry;
            break;
        }
    if (!device)
    {
        mDevices.push_back(DeviceBindings{deviceType, deviceIndex, {}});
        device = &mDevices.back();
    }
    // A binding whose object has been deleted yields a null pointer and so does not match a given
    // object. Without an object the first binding of the input matches, whoever it belongs to.
    for (Binding& binding : device->bindings)
        if (binding.modifiers == modifiers && binding.eventCode == eventCode &&
            (!object || binding.boundObject.getPointer() == object))
            return binding;
    // The new binding carries just its input. The caller has to set hasObject and boundObject, or
    // a later call with the same object will not find it and will append another.
    Binding fresh;
    fresh.modifiers = modifiers;
    fresh.eventCode = eventCode;
    device->bindings.push_back(std::move(fresh));
    return device->bindings.back();
}

const ActionMap::Binding* ActionMap::findBinding(std::uint32_t deviceType, std::uint32_t deviceIndex,
                                                 std::uint32_t modifiers, std::uint32_t eventCode) const
{
    const DeviceBindings* device = nullptr;
    for (const DeviceBindings& entry : mDevices)
        if (entry.deviceType == deviceType && entry.deviceIndex == deviceIndex)
        {
            device = &entry;
            break;
        }
    if (!device)
        return nullptr;
    // An event may carry one side of a pair, such as 0x04, while bindings hold 0x0C. After
    // widening the sets must be equal, so ctrl-shift does not select a binding for ctrl alone.
    const std::uint32_t widened = widenModifiers(modifiers);
    for (const Binding& binding : device->bindings)
    {
        if (binding.modifiers != widened)
            continue;
        // Bindings are tried in stored order and the first match wins. An any-key binding stored
        // before a specific one takes that key as well.
        if (binding.eventCode == kAnyKeyCode && eventCode <= 0xFF && isPrintableLowByte(eventCode))
            return &binding;
        if (binding.eventCode == eventCode)
            return &binding;
    }
    return nullptr;
}

void ActionMap::removeBinding(std::uint32_t deviceType, std::uint32_t deviceIndex, std::uint32_t modifiers,
                              std::uint32_t eventCode, SimObject* object)
{
    for (DeviceBindings& entry : mDevices)
    {
        if (entry.deviceType != deviceType || entry.deviceIndex != deviceIndex)
            continue;
        const std::uint32_t widened = widenModifiers(modifiers);
        // The device's entry stays in the list even when its last binding goes. obtainBinding
        // keeps one entry per device, so the search can end here.
        std::erase_if(entry.bindings,
                      [&](const Binding& binding)
                      {
                          return binding.modifiers == widened && binding.eventCode == eventCode &&
                                 (!object || binding.boundObject.getPointer() == object);
                      });
        return;
    }
}

// ---- Shaping

float ActionMap::shapePress(float x, std::uint32_t flags, float low, float high, float scale)
{
    // Ranged turns 0..1 into -1..1: a press of 1 stays 1 and a release of 0 becomes -1. Inverting
    // then flips the sign, whereas without the range it swaps 0 and 1.
    if (flags & FlagRanged)
    {
        x = 2.0f * x - 1.0f;
        if (flags & FlagInverted)
            x = -x;
    }
    else if (flags & FlagInverted)
        x = 1.0f - x;
    // Scaling comes before the dead zone, so the bounds are compared with the scaled value.
    if (flags & FlagScaled)
        x *= scale;
    if (flags & FlagDeadZone)
    {
        if (low <= x && x <= high)
            x = 0.0f;
        else if (x > 0.0f)
            x = divideOrZero(x - low, 1.0f - low);
        else
            x = divideOrZero(x + low, 1.0f - low);
    }
    if (flags & FlagExponential)
        x = exponentialResponse(x);
    return x;
}

float ActionMap::shapeJoystick(float x, std::uint32_t flags, float low, float high, float scale)
{
    // Joystick values are signed, so inverting is a change of sign rather than the 1 - x of an
    // unranged press.
    if (flags & FlagInverted)
        x = -x;
    if (flags & FlagScaled)
        x *= scale;
    // Values outside the zone are stretched so that the output starts at 0 on its edge and still
    // reaches full range. With bounds -0.2 and 0.2, an input of 0.6 gives 0.4 / 0.8 = 0.5, and
    // -0.6 gives -0.5.
    if (flags & FlagDeadZone)
    {
        if (low <= x && x <= high)
            x = 0.0f;
        else if (x > 0.0f)
            x = divideOrZero(x - high, 1.0f - high);
        else
            x = divideOrZero(x - low, 1.0f + low);
    }
    if (flags & FlagExponential)
        x = exponentialResponse(x);
    return x;
}

float ActionMap::shapeMouse(float x, std::uint32_t flags, float scale)
{
    // Dead zone and exponential flags have no effect on mouse moves; inversion and scale are
    // applied here and nothing else.
    if (flags & FlagInverted)
        x = -x;
    if (flags & FlagScaled)
        x *= scale;
    return x;
}

// ---- Dispatch

void ActionMap::callBinding(const Binding& binding, std::int32_t argc, const char** args)
{
    // A command pair has no function name, so nothing is called for it here.
    if (binding.functionName)
        callAction(binding.hasObject, binding.boundObject, *binding.functionName, argc, args);
}

void ActionMap::recordRelease(const InputEventInfo& event, const Binding& binding)
{
    std::vector<PendingRelease>& pending = pendingReleases();
    const auto deviceIndex = static_cast<std::uint32_t>(event.deviceInst);
    PendingRelease* entry = nullptr;
    // A repeated press of a held input reuses its entry, so one release fires once however many
    // presses came before.
    for (PendingRelease& candidate : pending)
        if (candidate.deviceType == event.deviceType && candidate.deviceIndex == deviceIndex &&
            candidate.eventCode == event.objInst)
        {
            entry = &candidate;
            break;
        }
    if (!entry)
    {
        pending.push_back(PendingRelease{});
        entry = &pending.back();
        entry->deviceType = event.deviceType;
        entry->deviceIndex = deviceIndex;
        entry->eventCode = event.objInst;
    }
    // Every action field is overwritten, empty ones included, so nothing of an earlier press by
    // another binding remains in a reused entry.
    entry->hasObject = binding.hasObject;
    entry->boundObject = binding.boundObject;
    entry->functionName = binding.functionName;
    entry->flags = binding.flags;
    entry->deadZoneLow = binding.deadZoneLow;
    entry->deadZoneHigh = binding.deadZoneHigh;
    entry->scale = binding.scale;
    entry->breakText = binding.breakText;
}

void ActionMap::fireRelease(std::size_t index, float value)
{
    // The entry leaves the table before script runs: the script may press,
    // release or delete anything, the table included.
    std::vector<PendingRelease>& pending = pendingReleases();
    // An index that is out of range is ignored.
    if (index >= pending.size())
        return;
    PendingRelease entry = std::move(pending[index]);
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(index));

    // The release value is shaped with the flags and numbers copied at the press, so rebinding the
    // input while it is held does not change them.
    const float x = shapePress(value, entry.flags, entry.deadZoneLow, entry.deadZoneHigh, entry.scale);
    // A function name that is present decides the case: an empty one does nothing, and the break
    // text is not tried.
    if (entry.functionName)
    {
        if (!entry.functionName->empty())
        {
            const std::string text = formatFloat(x);
            const char* args[] = {text.c_str()};
            callAction(entry.hasObject, entry.boundObject, *entry.functionName, 1, args);
        }
    }
    else if (entry.breakText)
        Con::evaluateText(entry.breakText->c_str());
}

bool ActionMap::dispatchEvent(const InputEventInfo& event)
{
    // Refused before the action is looked at, so a press of an excluded combination leaves no
    // pending release.
    if (Platform::isExcludedKeyEvent(event))
        return false;
    const auto deviceIndex = static_cast<std::uint32_t>(event.deviceInst);
    const auto lookup = [&](std::uint32_t modifiers)
    { return findBinding(event.deviceType, deviceIndex, modifiers, event.objInst); };

    // Script run by a binding may change this map; what is called is copied
    // out of the binding first.
    if (event.action == SI_MAKE)
    {
        const Binding* found = lookup(event.modifier);
        if (!found)
            return false;
        // Recorded before any script runs, so a script that calls releaseAll or deletes this map
        // already finds the press in the table. Bindings that call nothing are recorded too, which
        // lets the matching release be taken as well.
        recordRelease(event, *found);
        const Binding binding = *found;
        const float x =
            shapePress(event.fValue, binding.flags, binding.deadZoneLow, binding.deadZoneHigh, binding.scale);
        // The make text gets no value. A pair without a make text still takes the event, which
        // keeps it from the maps below.
        if (binding.flags & FlagCommandPair)
        {
            if (binding.makeText)
                Con::evaluateText(binding.makeText->c_str());
            return true;
        }
        // An input bound to an empty function name is swallowed: nothing runs, but no lower map
        // sees it.
        if (!binding.functionName || binding.functionName->empty())
            return true;
        const std::string text = formatFloat(x);
        const char* args[] = {text.c_str()};
        callBinding(binding, 1, args);
        return true;
    }

    if (event.action == SI_MOVE)
    {
        // Tested first, so mouse moves do not reach the branches for registered devices and
        // joysticks.
        if (event.deviceType == MouseDeviceType)
        {
            const Binding* found = lookup(event.modifier);
            if (!found)
                return false;
            const Binding binding = *found;
            if (!binding.functionName || binding.functionName->empty())
                return true;
            const std::string text = formatFloat(shapeMouse(event.fValue, binding.flags, binding.scale));
            const char* args[] = {text.c_str()};
            callBinding(binding, 1, args);
            return true;
        }
        // Registered devices can send whole numbers, positions and rotations. These go to script
        // unshaped, as one text per component; the binding's flags are not applied.
        if (event.objType >= kPositionEvent && event.objType <= kFloatEvent && isRegisteredDevice(event.deviceType))
        {
            const Binding* found = lookup(event.modifier);
            if (!found)
                return false;
            const Binding binding = *found;
            std::vector<std::string> texts;
            switch (event.objType)
            {
            case kIntegerEvent:
                texts.push_back(formatInt(event.iValue));
                break;
            case kFloatEvent:
                texts.push_back(formatFloat(event.fValue));
                break;
            case kPositionEvent:
                texts = {formatFloat(event.fValue), formatFloat(event.fValue2), formatFloat(event.fValue3)};
                break;
            case kRotationEvent:
            default:
            {
                // Rounding can push the fourth component slightly past 1, where acos gives NaN.
                // fmin and fmax also drop a NaN argument, which then ends as 1 and an angle of 0.
                const float w = std::fmax(-1.0f, std::fmin(1.0f, event.fValue4));
                // The four values are read as a quaternion x, y, z, w and passed on as axis and
                // angle in degrees. For 0, 0, 0.7071068, 0.7071068 the angle is twice 45 degrees
                // and the script gets the axis 0 0 1 and 90.
                const float angle = 2.0f * std::acos(w);
                const float length = std::sqrt(event.fValue * event.fValue + event.fValue2 * event.fValue2 +
                                               event.fValue3 * event.fValue3);
                // A zero vector part has no direction, so the x axis stands in and the division by
                // zero is avoided.
                float ax = 1.0f, ay = 0.0f, az = 0.0f;
                if (length != 0.0f)
                {
                    ax = event.fValue / length;
                    ay = event.fValue2 / length;
                    az = event.fValue3 / length;
                }
                texts = {formatFloat(ax), formatFloat(ay), formatFloat(az),
                         formatFloat(angle * 180.0f / 3.1415927f)};
                break;
            }
            }
            // Pointers are taken after the last text has been added. Growing the vector earlier
            // could move the strings and leave the pointers dangling.
            std::vector<const char*> args;
            for (const std::string& text : texts)
                args.push_back(text.c_str());
            callBinding(binding, static_cast<std::int32_t>(args.size()), args.data());
            return true;
        }
        // Also takes moves of registered devices whose object type lies outside the value kinds
        // above. Unlike those, they are shaped as joystick values.
        if (event.deviceType == JoystickDeviceType || event.deviceType == GamepadDeviceType ||
            isRegisteredDevice(event.deviceType))
        {
            const Binding* found = lookup(event.modifier);
            if (!found)
                return false;
            const Binding binding = *found;
            if (!binding.functionName || binding.functionName->empty())
                return true;
            const std::string text = formatFloat(shapeJoystick(event.fValue, binding.flags, binding.deadZoneLow,
                                                               binding.deadZoneHigh, binding.scale));
            const char* args[] = {text.c_str()};
            callBinding(binding, 1, args);
            return true;
        }
        return false;
    }

    if (event.action == SI_BREAK)
    {
        // For this key the release makes its own pending entry from the current binding, and the
        // search below fires it at once. It needs no earlier press, and the make text is not run.
        if (event.deviceType == KeyboardDeviceType && event.objInst == kPrintKeyCode)
        {
            const Binding* found = lookup(event.modifier);
            // Retried without modifiers on the spot, since routeToGlobal makes no second pass of
            // its own.
            if (!found && event.modifier != 0)
                found = lookup(0);
            if (!found)
                return false;
            recordRelease(event, *found);
        }
        // The search covers presses taken by any map and does not consult this map's bindings.
        // Whichever map is asked first fires the release, even if another one took the press.
        std::vector<PendingRelease>& pending = pendingReleases();
        for (std::size_t i = 0; i < pending.size(); ++i)
            if (pending[i].deviceType == event.deviceType && pending[i].deviceIndex == deviceIndex &&
                pending[i].eventCode == event.objInst)
            {
                // fireRelease erases the entry and may run script that changes the table, so the
                // loop must end here and not go on with its index.
                fireRelease(i, event.fValue);
                return true;
            }
        return false;
    }

    if (event.action == kValueAction)
    {
        // This action carries a single whole number or float from a registered device. Like the
        // value kinds of a move it is passed on unshaped, and no release is recorded.
        if ((event.objType != kIntegerEvent && event.objType != kFloatEvent) || !isRegisteredDevice(event.deviceType))
            return false;
        const Binding* found = lookup(event.modifier);
        if (!found)
            return false;
        const Binding binding = *found;
        const std::string text =
            event.objType == kIntegerEvent ? formatInt(event.iValue) : formatFloat(event.fValue);
        const char* args[] = {text.c_str()};
        callBinding(binding, 1, args);
        return true;
    }
    return false;
}

bool ActionMap::routeToGlobal(const InputEventInfo& event)
{
    SimSet* set = activeMapSet();
    // A missing set, or a first member that is not an ActionMap, means the event is not taken.
    auto* global = set ? dynamic_cast<ActionMap*>(set->first()) : nullptr;
    return global && global->dispatchEvent(event);
}

bool ActionMap::routeEvent(const InputEventInfo& event)
{
    const auto walk = [](const InputEventInfo& routed)
    {
        // Looked up afresh each step: a binding's script may push or pop maps.
        for (std::uint32_t i = activeMapSet() ? activeMapSet()->size() : 0; i > 1; --i)
        {
            // When a script has shrunk the set, positions beyond its new end are skipped and the
            // count goes on down. With three maps the walk asks index 2, then 1; index 0 is left
            // to routeToGlobal.
            SimSet* set = activeMapSet();
            if (!set || i - 1 >= set->size())
                continue;
            if (auto* map = dynamic_cast<ActionMap*>(set->at(i - 1)); map && map->dispatchEvent(routed))
                return true;
        }
        return false;
    };
    // The whole stack is asked with the modifiers before any map is asked without them. A "shift
    // w" binding in a lower map therefore wins over a plain "w" in a higher one.
    if (walk(event))
        return true;
    // The second pass lets a plain binding work while a modifier is held: with nothing bound to
    // "shift w", the press reaches "w". The event is const, so a copy is changed.
    InputEventInfo plain = event;
    plain.modifier = 0;
    return walk(plain);
}

void ActionMap::releaseAll()
{
    // The table is read afresh each turn because release scripts may add or remove entries. The
    // loop runs until it is empty, entries added on the way included.
    while (!pendingReleases().empty())
        fireRelease(pendingReleases().size() - 1, 0.0f);
}

std::size_t ActionMap::pendingReleaseCount()
{
    return pendingReleases().size();
}

// ---- Platform exclusions

namespace
{
// A key the platform keeps for itself: its code and the modifier bits that decide whether the
// exclusion applies.
struct KeyboardExclusion
{
    std::uint32_t keyCode;
    std::uint32_t orMask;
    std::uint32_t andMask;
};
// Alt-tab belongs to the desktop unless the left shift is held.
constexpr KeyboardExclusion kKeyboardExclusions[] = {{2, 0x00, 0x30}};
} // namespace

bool Platform::isExcludedKeyEvent(const InputEventInfo& event)
{
    if (event.objType != SI_KEY)
        return false;
    const std::uint32_t modifiers = event.modifier;
    for (const KeyboardExclusion& exclusion : kKeyboardExclusions)
    {
        if (event.objInst != exclusion.keyCode)
            continue;
        // Every bit of andMask must be present in the event, so for this table entry both alt bits
        // count, not either one.
        if ((modifiers & exclusion.andMask) != exclusion.andMask)
            continue;
        // An orMask of 0 makes orHeld 1, which is the left shift bit. Modifiers 0x30 give 0x30 & 1
        // = 0 and the event is excluded; with left shift held, 0x31 & 1 = 1 and the event goes on
        // to the maps.
        const std::uint32_t orHeld = (modifiers & exclusion.orMask) == 0 ? 1u : 0u;
        if ((modifiers & orHeld) == 0)
            return true;
    }
    return false;
}
