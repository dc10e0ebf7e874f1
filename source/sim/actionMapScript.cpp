// ActionMap: the script methods that create, remove and query bindings and
// move maps on the active stack.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "sim/actionMap.h"

namespace
{
// Looks the set up anew on each call. The result is null while there is no root group, when
// nothing has that name, or when the object found is not a SimSet, so callers have to test it.
SimSet* activeActionMaps()
{
    if (!Sim::getRootGroup())
        return nullptr;
    return dynamic_cast<SimSet*>(Sim::lookupObject("ActiveActionMapSet"));
}

// Axis and POV movement has no press or release to pair texts with.
bool isMoveEventCode(std::uint32_t code)
{
    // The range includes both ends: 523 and 531 match, 522 and 532 do not.
    return code == 516 || code == 517 || (code >= 523 && code <= 531);
}

// Device and descriptor parsed; false when either names nothing.
bool parseInput(const char* device, const char* action, std::uint32_t& deviceType, std::uint32_t& deviceIndex,
                InputEventSpec& spec)
{
    // The descriptor is not parsed once the device has failed, so the outputs mean something only
    // when the result is true.
    return ActionMap::parseDeviceName(device, deviceType, deviceIndex) &&
           ActionMap::parseKeyDescriptor(action, spec);
}

// Null covers both input that does not parse and input that has no binding, and nothing is
// reported. That suits getCommand, which answers such a query with empty text.
const ActionMap::Binding* lookupForQuery(const ActionMap* map, const char* device, const char* action)
{
    std::uint32_t type = 0, index = 0;
    InputEventSpec spec;
    if (!parseInput(device, action, type, index, spec))
        return nullptr;
    return map->findBinding(type, index, spec.modifiers, spec.eventCode);
}

// The same lookup, but with an error line on failure. The isInverted, getScale and getDeadZone
// queries use it, and each still has to handle null itself.
const ActionMap::Binding* lookupOrComplain(const ActionMap* map, const char* device, const char* action)
{
    const ActionMap::Binding* binding = lookupForQuery(map, device, action);
    if (!binding)
        Con::errorLine("The input event specified by %s %s is not in this action map!", device, action);
    return binding;
}

// The vector holds pointers to the texts, not copies, so it is for use within the call that
// received argv. With first at 2, a call with argc 5 yields three texts; if first is not below
// argc the result is empty.
std::vector<const char*> argumentTexts(std::int32_t argc, ScriptValueRef* argv, std::int32_t first)
{
    std::vector<const char*> texts;
    for (std::int32_t i = first; i < argc; ++i)
        texts.push_back(argv[i].getText());
    return texts;
}
} // namespace

// Expects argv as device, descriptor, optional flags, optional dead zone, optional scale and
// function, with the function last. The count must be at least 3, which the minimum argument
// counts of bind and bindObj ensure. Parsing is finished before a binding is obtained, so a
// rejected call leaves the map unchanged.
bool ActionMap::processBind(std::int32_t argc, const char** argv, SimObject* object)
{
    std::uint32_t deviceType = 0, deviceIndex = 0;
    if (!parseDeviceName(argv[0], deviceType, deviceIndex))
    {
        Con::printLine("processBind: unknown device: %s", argv[0]);
        return false;
    }
    InputEventSpec spec;
    if (!parseKeyDescriptor(argv[1], spec))
    {
        Con::printLine("Could not create a description for binding: %s", argv[1]);
        return false;
    }

    std::uint32_t flags = 0;
    float low = 0.0f, high = 0.0f, scale = 1.0f;
    // Exactly three arguments means there are no flags and argv[2] is already the function;
    // reading it as letters would turn the function's name into flags.
    if (argc != 3)
    {
        // Letters may come in any order and either case. A repeated letter sets the same bit
        // again, and an unknown one is passed over without failing the bind.
        for (const char* letter = argv[2]; *letter; ++letter)
        {
            switch (*letter)
            {
            case 'R':
            case 'r':
                flags |= FlagRanged;
                break;
            case 'S':
            case 's':
                flags |= FlagScaled;
                break;
            case 'D':
            case 'd':
                flags |= FlagDeadZone;
                break;
            case 'I':
            case 'i':
                flags |= FlagInverted;
                break;
            case 'N':
            case 'n':
                flags |= FlagExponential;
                break;
            default:
                break;
            }
        }
        // The dead zone always comes before the scale, whatever the letter
        // order; a missing one shows as the count not ending at the function.
        std::int32_t next = 3;
        // Both limits come from one argument. If it holds a single number, only low is set and
        // high keeps its 0.
        if ((flags & FlagDeadZone) && next < argc)
            std::sscanf(argv[next++], "%g %g", &low, &high);
        // Text that is not a number makes atof return 0, not the default scale of 1.
        if ((flags & FlagScaled) && next < argc)
            scale = static_cast<float>(std::atof(argv[next++]));
        // With flags SD, a dead zone, a scale and a function, argc is 6 and next goes from 3 to 5,
        // which is the function's index. Leave out the dead zone and argc is 5: the scale is taken
        // as dead zone, the function as scale, and next ends at 5 instead of 4, so the bind is
        // refused.
        if (next != argc - 1)
        {
            Con::printLine("Improperly specified bind for key: %s", argv[2]);
            return false;
        }
    }

    Binding& binding = obtainBinding(deviceType, deviceIndex, spec.modifiers, spec.eventCode, object);
    // The flags are assigned, not merged, so a record that held a command pair becomes a plain
    // bind. Its old texts no longer matter to getCommand, which reads them only under
    // FlagCommandPair.
    binding.flags = flags;
    binding.deadZoneLow = low;
    binding.deadZoneHigh = high;
    binding.scale = scale;
    binding.hasObject = object != nullptr;
    binding.boundObject = object;
    // The name is copied, since the argument text belongs to the caller. Being the last argument,
    // it is found the same way with or without flags.
    binding.functionName = std::string(argv[argc - 1]);
    return true;
}

// Takes the same parsing steps as processBind but has no flags, dead zone, scale or object to
// read. A failure returns before the map is touched.
bool ActionMap::processBindCmd(const char* device, const char* action, const char* makeText,
                               const char* breakText)
{
    std::uint32_t deviceType = 0, deviceIndex = 0;
    if (!parseDeviceName(device, deviceType, deviceIndex))
    {
        Con::printLine("processBindCmd: unknown device: %s", device);
        return false;
    }
    InputEventSpec spec;
    if (!parseKeyDescriptor(action, spec))
    {
        Con::printLine("Could not create a description for binding: %s", action);
        return false;
    }
    // This has to come before obtainBinding, so that a refused bindCmd leaves an existing bind of
    // the same axis alone.
    if (isMoveEventCode(spec.eventCode))
    {
        Con::warnLine("ActionMap::processBindCmd - Cannot use 'bindCmd' with a move event type. Use 'bind' "
                      "instead.");
        return false;
    }
    Binding& binding = obtainBinding(deviceType, deviceIndex, spec.modifiers, spec.eventCode, nullptr);
    // The remaining fields go back to neutral values, so nothing from an earlier bind of this
    // input carries over. With the function name reset, getBinding has nothing to match here
    // either.
    binding.flags = FlagCommandPair;
    binding.deadZoneLow = 0.0f;
    binding.deadZoneHigh = 0.0f;
    binding.scale = 1.0f;
    binding.hasObject = false;
    binding.boundObject.release();
    binding.functionName.reset();
    // A null text is stored as an empty one, so both optionals hold a value afterwards.
    binding.makeText = std::string(makeText ? makeText : "");
    binding.breakText = std::string(breakText ? breakText : "");
    return true;
}

// True means that device and descriptor were understood, not that a binding was removed; an input
// with nothing bound also gives true. The object is handed on to removeBinding to narrow the
// removal, and is null for a plain unbind.
bool ActionMap::unbind(const char* device, const char* action, SimObject* object)
{
    std::uint32_t deviceType = 0, deviceIndex = 0;
    InputEventSpec spec;
    if (!parseInput(device, action, deviceType, deviceIndex, spec))
        return false;
    removeBinding(deviceType, deviceIndex, spec.modifiers, spec.eventCode, object);
    return true;
}

// Appending puts the map at the end of the set, where getCurrent looks. Without the set the call
// does nothing.
void ActionMap::push()
{
    if (SimSet* set = activeActionMaps())
        set->appendObject(this);
}

// Removes this particular map, which need not be the last one in the set.
void ActionMap::pop()
{
    if (SimSet* set = activeActionMaps())
        set->removeObject(this);
}

// Builds pairs of fields, device then descriptor, so two matching bindings give four fields and
// three tabs. The function name is compared without regard to case and must not be null. No match
// gives empty text.
std::string ActionMap::getBinding(const char* functionName) const
{
    std::string result;
    for (const DeviceBindings& device : mDevices)
    {
        char deviceText[DeviceNameCapacity];
        bool deviceNamed = false, deviceTried = false;
        for (const Binding& binding : device.bindings)
        {
            // The order matters: functionName is an optional and may be dereferenced only after it
            // is known to hold a value.
            if ((binding.flags & FlagCommandPair) || !binding.functionName ||
                strcasecmp(binding.functionName->c_str(), functionName) != 0)
                continue;
            // The device's name is fetched at the first matching binding and kept for the others.
            // Two flags are needed to tell a name not yet asked for from one that could not be
            // had.
            if (!deviceTried)
            {
                deviceTried = true;
                deviceNamed = getDeviceName(device.deviceType, device.deviceIndex, deviceText);
            }
            char keyText[64];
            // Skipping happens before any separator is added, so an unnamed device or key leaves
            // no empty field behind.
            if (!deviceNamed || !getKeyString(binding.eventCode, keyText, sizeof(keyText)))
                continue;
            if (!result.empty())
                result += '\t';
            result += deviceText;
            result += '\t';
            result += getModifierText(binding.modifiers);
            result += keyText;
        }
    }
    return result;
}

// A command pair gives the make text, a tab and the break text; the tab is there even when both
// are empty. A plain bind gives the function name alone, and an input without a binding gives
// empty text.
std::string ActionMap::getCommand(const char* device, const char* action) const
{
    const Binding* binding = lookupForQuery(this, device, action);
    if (!binding)
        return {};
    if (binding->flags & FlagCommandPair)
        return binding->makeText.value_or("") + "\t" + binding->breakText.value_or("");
    return binding->functionName.value_or("");
}

bool ActionMap::isInverted(const char* device, const char* action) const
{
    const Binding* binding = lookupOrComplain(this, device, action);
    // A missing binding reads as not inverted, after lookupOrComplain has reported it.
    return binding && (binding->flags & FlagInverted);
}

float ActionMap::getScale(const char* device, const char* action) const
{
    const Binding* binding = lookupOrComplain(this, device, action);
    // The flag decides, not the stored field. A missing binding and an unscaled one both give 1,
    // which leaves a value unchanged when multiplied.
    return binding && (binding->flags & FlagScaled) ? binding->scale : 1.0f;
}

std::string ActionMap::getDeadZone(const char* device, const char* action) const
{
    const Binding* binding = lookupOrComplain(this, device, action);
    // Empty text marks a missing binding, while "0 0" below marks one that exists without a dead
    // zone.
    if (!binding)
        return {};
    if (!(binding->flags & FlagDeadZone))
        return "0 0";
    char text[64];
    std::snprintf(text, sizeof(text), "%g %g", static_cast<double>(binding->deadZoneLow),
                  static_cast<double>(binding->deadZoneHigh));
    return text;
}

// The global map is simply the first in the active set, so it depends on the order in which maps
// were added. Null when there is no set or its first object is not an ActionMap.
ActionMap* ActionMap::getGlobal()
{
    SimSet* set = activeActionMaps();
    return set ? dynamic_cast<ActionMap*>(set->first()) : nullptr;
}

ActionMap* ActionMap::getCurrent()
{
    SimSet* set = activeActionMaps();
    // The last object in the set is the one push appended most recently.
    return set ? dynamic_cast<ActionMap*>(set->last()) : nullptr;
}

// ---- Script methods

namespace
{
// The cast is unchecked. It relies on the methods below being registered for ActionMap, so that
// the object they receive is one.
ActionMap* asMap(SimObject* object)
{
    return static_cast<ActionMap*>(object);
}
} // namespace

// ---------------------------------------------------------------------------
// The engine interface: create, staticGetType and the typed exports of the
// script methods (bind and bindObj have none; their argument lists vary).

ENGINE_EXPORT_CREATE(ActionMap);
ENGINE_EXPORT_STATIC_GET_TYPE(ActionMap);

namespace
{
using ActionMapText = const char*;
const ConsoleExportHeader<bool(ActionMapText, ActionMapText, ActionMapText, ActionMapText)> kBindCmd{
    "bool", "( const char* device, const char* action, const char* makeCmd, const char* breakCmd )", ""};
// Shared by unbind and isInverted, which both take two texts and return a bool.
const ConsoleExportHeader<bool(ActionMapText, ActionMapText)> kDeviceAction{
    "bool", "( const char* device, const char* action )", ""};
const ConsoleExportHeader<bool(ActionMapText, ActionMapText, ActionMapText)> kUnbindObj{
    "bool", "( const char* device, const char* action, const char* obj )", ""};
const ConsoleExportHeader<void()> kActionMapNoArguments{"void", "()", ""};
const ConsoleExportHeader<ActionMapText(ActionMapText)> kGetBinding{"const char*", "( const char* command )",
                                                                    ""};
// Shared by getCommand and getDeadZone, which both return text for a device and an action.
const ConsoleExportHeader<ActionMapText(ActionMapText, ActionMapText)> kDeviceActionText{
    "const char*", "( const char* device, const char* action )", ""};
const ConsoleExportHeader<float(ActionMapText, ActionMapText)> kGetScale{
    "F32", "( const char* device, const char* action )", ""};
const ConsoleExportHeader<ActionMapText()> kGetCurrentActionMap{"const char*", "()", ""};
} // namespace

ConsoleMethod(ActionMap, bind, bool, 5, 10,
              "(device, action, [flags, [deadZone], [scale]], function)Binds an input event to a function.")
{
    // The texts start at argv[2], so the minimum argc of 5 leaves device, action and function, the
    // three that processBind needs.
    std::vector<const char*> texts = argumentTexts(argc, argv, 2);
    return asMap(object)->processBind(static_cast<std::int32_t>(texts.size()), texts.data(), nullptr);
}

ConsoleMethod(ActionMap, bindObj, bool, 6, 11,
              "(device, action, [flags, [deadZone], [scale]], method, object)Binds an input event to a "
              "method of an object.")
{
    SimObject* target = Sim::lookupObject(argv[argc - 1].getText());
    // A missing target must stop the call here, because processBind takes null to mean a bind
    // without an object.
    if (!target)
    {
        Con::warnLine("ActionMap::bindObj() - Cannot bind, specified object was not found!");
        return false;
    }
    // The object is the last script argument. Passing argc - 1 drops it, which leaves the method
    // name last, where processBind looks for the function.
    std::vector<const char*> texts = argumentTexts(argc - 1, argv, 2);
    return asMap(object)->processBind(static_cast<std::int32_t>(texts.size()), texts.data(), target);
}

ConsoleMethod(ActionMap, bindCmd, bool, 5, 6,
              "(device, action, makeCmd, [breakCmd])Binds an input event to script texts evaluated on "
              "press and release.",
              Exported, &kBindCmd)
{
    // The break text may be left out; the binding then gets an empty one.
    return asMap(object)->processBindCmd(argv[2].getText(), argv[3].getText(), argv[4].getText(),
                                         argc > 5 ? argv[5].getText() : "");
}

ConsoleMethod(ActionMap, unbind, bool, 4, 4, "(device, action)Removes the bindings of an input event.",
              Exported, &kDeviceAction)
{
    return asMap(object)->unbind(argv[2].getText(), argv[3].getText(), nullptr);
}

ConsoleMethod(ActionMap, unbindObj, bool, 5, 5,
              "(device, action, object)Removes the bindings of an input event to one object.", Exported,
              &kUnbindObj)
{
    SimObject* target = Sim::lookupObject(argv[4].getText());
    // Going on with null would ask for the same removal as a plain unbind, not one limited to an
    // object.
    if (!target)
    {
        Con::warnLine("ActionMap::unbindObj() - Cannot unbind, specified object was not found!");
        return false;
    }
    return asMap(object)->unbind(argv[2].getText(), argv[3].getText(), target);
}

ConsoleMethod(ActionMap, push, void, 2, 2, "()Makes this map the current one.", Exported,
              &kActionMapNoArguments)
{
    asMap(object)->push();
}

ConsoleMethod(ActionMap, pop, void, 2, 2, "()Removes this map from the active stack.", Exported,
              &kActionMapNoArguments)
{
    asMap(object)->pop();
}

ConsoleMethod(ActionMap, getBinding, const char*, 3, 3,
              "(function)The device and descriptor fields of every binding of the function, tab separated.",
              Exported, &kGetBinding)
{
    // The std::string from getBinding is gone once this statement ends, so a pointer into it could
    // not be returned. The text goes through storeScriptResult, and the script gets the pointer
    // that comes back from there.
    return EngineAPI::storeScriptResult(String(asMap(object)->getBinding(argv[2].getText()).c_str()));
}

ConsoleMethod(ActionMap, getCommand, const char*, 4, 4,
              "(device, action)The function, or the make and break texts, bound to an input event.", Exported,
              &kDeviceActionText)
{
    return EngineAPI::storeScriptResult(
        String(asMap(object)->getCommand(argv[2].getText(), argv[3].getText()).c_str()));
}

ConsoleMethod(ActionMap, isInverted, bool, 4, 4, "(device, action)Whether the binding inverts its value.",
              Exported, &kDeviceAction)
{
    return asMap(object)->isInverted(argv[2].getText(), argv[3].getText());
}

ConsoleMethod(ActionMap, getScale, float, 4, 4, "(device, action)The binding's scale, 1 when it has none.",
              Exported, &kGetScale)
{
    return asMap(object)->getScale(argv[2].getText(), argv[3].getText());
}

ConsoleMethod(ActionMap, getDeadZone, const char*, 4, 4,
              "(device, action)The binding's dead zone as \"low high\", \"0 0\" when it has none.", Exported,
              &kDeviceActionText)
{
    return EngineAPI::storeScriptResult(
        String(asMap(object)->getDeadZone(argv[2].getText(), argv[3].getText()).c_str()));
}

ConsoleFunction(getCurrentActionMap, const char*, 1, 1, "()The action map at the top of the active stack.",
                Exported, &kGetCurrentActionMap)
{
    ActionMap* map = ActionMap::getCurrent();
    // The script receives the map's id as text, or empty text when no map is active, so it can
    // test the result before using it.
    return map ? map->getIdString() : "";
}
