// The virtual map of input names and codes, the plug-in device list and the
// journaled input event signal.
#include "platform/input/inputEventManager.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/module.h"
#include "core/process.h"
#include "core/util/hashFunction.h"

// Set by create and cleared by destroy. It is null before and after that span, so code that can
// run outside it has to test the pointer first.
InputEventManager* gInputEventManager = nullptr;

namespace
{
// One row of the name table. A row with a null name adds no name itself: its code selects the run
// in kNumberedRuns to generate at that place, and its type is given to every name of the run.
struct VirtualMapRow
{
    const char* name;
    InputEventType type;
    std::uint32_t code;
};

// Order matters: of two names with one code the first is the code's name.
constexpr VirtualMapRow kVirtualMapRows[] = {
    {"backspace", SI_KEY, 1},
    {"tab", SI_KEY, 2},
    {"return", SI_KEY, 3},
    {"enter", SI_KEY, 3},
    {"shift", SI_KEY, 6},
    {"ctrl", SI_KEY, 4},
    {"alt", SI_KEY, 5},
    {"pause", SI_KEY, 7},
    {"capslock", SI_KEY, 8},
    {"escape", SI_KEY, 9},
    {"space", SI_KEY, 10},
    {"pagedown", SI_KEY, 11},
    {"pageup", SI_KEY, 12},
    {"end", SI_KEY, 13},
    {"home", SI_KEY, 14},
    {"left", SI_KEY, 15},
    {"up", SI_KEY, 16},
    {"right", SI_KEY, 17},
    {"down", SI_KEY, 18},
    {"print", SI_KEY, 19},
    {"insert", SI_KEY, 20},
    {"delete", SI_KEY, 21},
    {"help", SI_KEY, 22},
    {"win_lwindow", SI_KEY, 119},
    {"win_rwindow", SI_KEY, 120},
    {"win_apps", SI_KEY, 121},
    {"cmd", SI_KEY, 5},
    {"opt", SI_KEY, 144},
    {"lopt", SI_KEY, 145},
    {"ropt", SI_KEY, 146},
    // numpad0..9, f1..f24, button0..47 are generated between these rows.
    {nullptr, SI_KEY, 70},
    {"numpadmult", SI_KEY, 80},
    {"numpadadd", SI_KEY, 81},
    {"numpadsep", SI_KEY, 82},
    {"numpadminus", SI_KEY, 83},
    {"numpaddecimal", SI_KEY, 84},
    {"numpaddivide", SI_KEY, 85},
    {"numpadenter", SI_KEY, 86},
    {nullptr, SI_KEY, 87},
    {"numlock", SI_KEY, 111},
    {"scrolllock", SI_KEY, 112},
    {"lshift", SI_KEY, 117},
    {"rshift", SI_KEY, 118},
    {"lcontrol", SI_KEY, 113},
    {"rcontrol", SI_KEY, 114},
    {"lalt", SI_KEY, 115},
    {"ralt", SI_KEY, 116},
    {"tilde", SI_KEY, 59},
    {"minus", SI_KEY, 60},
    {"equals", SI_KEY, 61},
    {"lbracket", SI_KEY, 62},
    {"rbracket", SI_KEY, 63},
    {"backslash", SI_KEY, 64},
    {"semicolon", SI_KEY, 65},
    {"apostrophe", SI_KEY, 66},
    {"comma", SI_KEY, 67},
    {"period", SI_KEY, 68},
    {"slash", SI_KEY, 69},
    {"lessthan", SI_KEY, 128},
    {nullptr, SI_BUTTON, 256},
    {"xaxis", SI_AXIS, 523},
    {"yaxis", SI_AXIS, 524},
    {"zaxis", SI_AXIS, 525},
    {"rxaxis", SI_AXIS, 526},
    {"ryaxis", SI_AXIS, 527},
    {"rzaxis", SI_AXIS, 528},
    {"slider", SI_AXIS, 529},
    {"xpov", SI_POV, 516},
    {"ypov", SI_POV, 517},
    {"upov", SI_POV, 518},
    {"dpov", SI_POV, 519},
    {"lpov", SI_POV, 520},
    {"rpov", SI_POV, 521},
    {"xpov2", SI_POV, 530},
    {"ypov2", SI_POV, 531},
    {"upov2", SI_POV, 532},
    {"dpov2", SI_POV, 533},
    {"lpov2", SI_POV, 534},
    {"rpov2", SI_POV, 535},
    {"connect", SI_BUTTON, 768},
    {"thumblx", SI_AXIS, 769},
    {"thumbly", SI_AXIS, 770},
    {"thumbrx", SI_AXIS, 771},
    {"thumbry", SI_AXIS, 772},
    {"triggerl", SI_AXIS, 773},
    {"triggerr", SI_AXIS, 774},
    {"dpadu", SI_BUTTON, 518},
    {"dpadd", SI_BUTTON, 519},
    {"dpadl", SI_BUTTON, 520},
    {"dpadr", SI_BUTTON, 521},
    {"btn_start", SI_BUTTON, 785},
    {"btn_back", SI_BUTTON, 786},
    {"btn_lt", SI_BUTTON, 787},
    {"btn_rt", SI_BUTTON, 788},
    {"btn_l", SI_BUTTON, 789},
    {"btn_r", SI_BUTTON, 790},
    {"btn_a", SI_BUTTON, 791},
    {"btn_b", SI_BUTTON, 792},
    {"btn_x", SI_BUTTON, 793},
    {"btn_y", SI_BUTTON, 800},
    {"anykey", SI_KEY, KEY_ANYKEY},
};

// The numbered runs the table leaves to a pattern: first code, count, stem, first number.
struct NumberedRun
{
    // Has to equal the code of a null-name row in kVirtualMapRows; a run that no such row points
    // to is never generated.
    std::uint32_t firstCode;
    std::uint32_t count;
    const char* stem;
    // The number in the run's first name, apart from its code: "f1" has code 87 and "f24" code
    // 110, while "numpad0" has code 70.
    std::uint32_t firstNumber;
};
// The runs take codes 70 to 79, 87 to 110 and 256 to 303. The first two end right before the
// table's "numpadmult" (80) and "numlock" (111), so a longer count would give two keys the same
// code.
constexpr NumberedRun kNumberedRuns[] = {
    {70, 10, "numpad", 0},
    {87, 24, "f", 1},
    {256, 48, "button", 0},
};
} // namespace

// ---- Plug-in devices

InputPluginDevice::InputPluginDevice(const char* name)
{
    // A null name leaves mName as the empty string; a name over 31 characters is cut to fit,
    // terminator included.
    if (name)
        std::snprintf(mName, sizeof(mName), "%s", name);
}

// ---- Construction

InputEventManager::InputEventManager()
{
    // The rows are added strictly in table order because the code table keeps the first entry of a
    // code: 3 reads back as "return" rather than "enter", and 5 as "alt" rather than "cmd".
    for (const VirtualMapRow& row : kVirtualMapRows)
    {
        if (row.name)
        {
            addEntry(row.name, row.type, row.code);
            continue;
        }
        for (const NumberedRun& run : kNumberedRuns)
        {
            if (run.firstCode != row.code)
                continue;
            // The stem and the number, written directly: eighty names at
            // every start-up.
            const std::size_t stemLength = std::strlen(run.stem);
            for (std::uint32_t i = 0; i < run.count; ++i)
            {
                // Ten digits hold the largest 32-bit number, 4294967295.
                char digits[10];
                std::size_t digitCount = 0;
                // The digitCount test lets the number 0 still produce one digit, as "numpad0"
                // needs. Digits come out lowest first, so 47 is stored as 7, 4 and the copy below
                // turns them round.
                for (std::uint32_t number = run.firstNumber + i; digitCount == 0 || number != 0; number /= 10)
                    digits[digitCount++] = static_cast<char>('0' + number % 10);
                // The longest name generated now is "button47", eight characters. With up to ten
                // digits and the terminator, a new stem may have at most 21 characters.
                char name[32];
                std::memcpy(name, run.stem, stemLength);
                for (std::size_t d = 0; d < digitCount; ++d)
                    name[stemLength + d] = digits[digitCount - 1 - d];
                name[stemLength + digitCount] = '\0';
                addEntry(name, row.type, run.firstCode + i);
            }
        }
    }
}

InputEventManager::~InputEventManager()
{
    // Comes first so that the processing signal no longer holds a delegate to this object when its
    // tables go.
    stopPolling();
    // The head is taken by reference, so each bucket moves on to the next node before the current
    // one is deleted. Nodes only point at entries; the entries are freed once, through mEntries.
    for (NameNode*& head : mNameBuckets)
        while (NameNode* node = head)
        {
            head = node->next;
            delete node;
        }
    for (VirtualMapEntry* entry : mEntries)
        delete entry;
}

std::size_t InputEventManager::lowerName(const char* text, char (&buffer)[NameCapacity])
{
    // Null text counts as the empty string. Longer text is cut at 255 characters, so stored names
    // and looked-up names are shortened by the same rule.
    std::size_t length = text ? strnlen(text, NameCapacity - 1) : 0;
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    buffer[length] = '\0';
    return length;
}

// Files one entry under its name and under its code. The two differ on duplicates: a repeated name
// goes to the front of its chain and hides the earlier one, while a repeated code keeps its first
// entry.
void InputEventManager::addEntry(const char* name, InputEventType type, std::uint32_t code)
{
    char lower[NameCapacity];
    const std::size_t length = lowerName(name, lower);
    // Case-sensitive interning keeps the lower-case spelling whatever spelling
    // the string table saw first.
    auto* entry = new VirtualMapEntry{StringTable::get().insert(lower, true), type, code};
    mEntries.push_back(entry);

    // The hash is taken over the lower-case text, and lookupName has to hash the same form or it
    // would search the wrong bucket. A hash of 130 lands in bucket 2 of 64.
    const std::uint32_t hash = hashBytes(lower, length);
    NameNode*& head = mNameBuckets[hash % NameBucketCount];
    head = new NameNode{entry, hash, head};

    mCodeTable.insertUnique(code, *entry);
}

void InputEventManager::create()
{
    if (!gInputEventManager)
        gInputEventManager = new InputEventManager;
}

void InputEventManager::destroy()
{
    // Deleting null does nothing, so a call without a manager, or a second call, is harmless.
    delete gInputEventManager;
    gInputEventManager = nullptr;
}

// ---- Polling

void InputEventManager::startPolling()
{
    if (mPolling)
        return;
    // The mPolling test above keeps the delegate from being subscribed twice, which would poll the
    // devices more than once a frame.
    Process::notifyProcess(
        Process::ProcessSignal::DelegateSig::fromMethod<&InputEventManager::processDevices>(this), 0.4f);
    mPolling = true;
}

void InputEventManager::stopPolling()
{
    if (!mPolling)
        return;
    // The delegate is not stored, so it is built again from the same method and object as in
    // startPolling; a change to one has to be made in both.
    Process::processSignal().removeDelegate(
        Process::ProcessSignal::DelegateSig::fromMethod<&InputEventManager::processDevices>(this));
    mPolling = false;
}

void InputEventManager::processDevices()
{
    // A device may unregister itself while it is polled; walk by index.
    for (std::size_t i = 0; i < mDevices.size(); ++i)
        if (mDevices[i]->isEnabled())
            mDevices[i]->process();
}

bool InputEventManager::registerDevice(InputPluginDevice* device)
{
    // The pointer alone decides whether a device is listed; two devices with the same name are
    // both accepted.
    if (!device || std::find(mDevices.begin(), mDevices.end(), device) != mDevices.end())
        return false;
    // Types count up from NUM_INPUT_DEVICE_TYPES and are not handed out again, so a device that is
    // unregistered and then registered once more gets a new type.
    device->mDeviceType = mNextDeviceType++;
    mDevices.push_back(device);
    return true;
}

void InputEventManager::unregisterDevice(InputPluginDevice* device)
{
    // A device that is not in the list changes nothing. The remaining devices keep their order,
    // which decides polling and name matching.
    mDevices.erase(std::remove(mDevices.begin(), mDevices.end(), device), mDevices.end());
}

// ---- Lookups

const VirtualMapEntry* InputEventManager::lookupName(const char* name) const
{
    // The name goes through the same lowering and cut as in addEntry, so "SPACE" finds "space"
    // with code 10. A null name becomes the empty string, which no row has, and gives null.
    char lower[NameCapacity];
    const std::size_t length = lowerName(name, lower);
    const std::uint32_t hash = hashBytes(lower, length);
    // The texts are compared too: a name whose hash only collides with a
    // known one must not bind to that key.
    for (const NameNode* node = mNameBuckets[hash % NameBucketCount]; node; node = node->next)
        if (node->hash == hash && std::strcmp(node->entry->name.c_str(), lower) == 0)
            return node->entry;
    return nullptr;
}

const char* InputEventManager::lookupCode(std::uint32_t code) const
{
    // A code shared by several names gives just one of them: 518 reads back as "upov", not
    // "dpadu".
    const auto* node = mCodeTable.find(code);
    return node ? node->value.name.c_str() : nullptr;
}

bool InputEventManager::deviceTypeRegistered(std::uint32_t type) const
{
    // A disabled device counts as not registered, though it stays in the list and keeps its type.
    return std::any_of(mDevices.begin(), mDevices.end(),
                       [type](const InputPluginDevice* device)
                       { return device->isEnabled() && device->getDeviceType() == type; });
}

// A prefix test, so that a caller can go on parsing behind the device name: with a device called
// "pad", the text "PAD0" matches with length 3 and leaves "0". When several names fit, the device
// registered first wins. On false, type and length are left untouched.
bool InputEventManager::matchDeviceName(const char* text, std::uint32_t& type, std::uint32_t& length) const
{
    if (!text)
        return false;
    for (const InputPluginDevice* device : mDevices)
    {
        if (!device->isEnabled())
            continue;
        const std::size_t nameLength = std::strlen(device->getDeviceName());
        if (strncasecmp(text, device->getDeviceName(), nameLength) == 0)
        {
            type = device->getDeviceType();
            length = static_cast<std::uint32_t>(nameLength);
            return true;
        }
    }
    return false;
}

const char* InputEventManager::deviceNameOf(std::uint32_t type) const
{
    for (const InputPluginDevice* device : mDevices)
        if (device->isEnabled() && device->getDeviceType() == type)
            return device->getDeviceName();
    return nullptr;
}

// Flattens the record into the signal's argument list. Neighbouring arguments share types, so a
// swapped pair would still compile; the order has to follow InputEventSignal.
void InputEventManager::postInputEvent(const InputEventRecord& record)
{
    // The casts narrow to the journal's widths and drop higher bits: an objInst of 70000 would
    // arrive as 4464. Object codes therefore have to stay below 65536, and actions and modifiers
    // below 256.
    mInputEventSignal.trigger(
        static_cast<std::uint32_t>(record.deviceInst), record.fValue, record.fValue2, record.fValue3,
        record.fValue4, record.iValue, static_cast<std::uint16_t>(record.deviceType),
        static_cast<std::uint16_t>(record.objType), record.ascii, static_cast<std::uint16_t>(record.objInst),
        static_cast<std::uint8_t>(record.action), static_cast<std::uint8_t>(record.modifier));
}

// ---- Engine module

namespace _InputEventManager
{
struct _ModuleInst final : Module
{
    // Together the two dependencies put the manager's life around that of SIM: it is created
    // before SIM starts and deleted after SIM has shut down.
    Dependency mBeforeSim{this, ModeInitialize, Dependency::DependencyBefore, "SIM"};
    Dependency mAfterSim{this, ModeShutdown, Dependency::DependencyAfter, "SIM"};
    const char* getName() const override { return "InputEventManager"; }
    void initialize() override { InputEventManager::create(); }
    void shutdown() override { InputEventManager::destroy(); }
} gModuleInst;
} // namespace _InputEventManager
