// The input event manager: the one registry of input names and object codes
// ("space", "button0", "xaxis", "btn_a"), the list of plug-in input devices
// polled once per frame, and the journaled signal every input device posts
// its events on.
//
// Contract: one instance, created by its engine module and reachable through
// gInputEventManager while it lives. Lookups never add entries; unknown names
// and codes give null and the caller reports them. Devices in the list are
// not owned. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/strings/stringTable.h"
#include "core/util/journal/journaledSignal.h"
#include "core/util/tDictionary.h"
#include "platform/input/event.h"

/// deviceInstance, value, value2, value3, value4, intValue, deviceType,
/// objectType, character, objectCode, action, modifiers. The journal writes
/// them at these widths: 4 + 4 + 4 + 4 + 4 + 4 + 2 + 2 + 2 + 2 + 1 + 1 bytes.
using InputEventSignal =
    JournaledSignal<void(std::uint32_t, float, float, float, float, std::int32_t, std::uint16_t,
                         std::uint16_t, std::uint16_t, std::uint16_t, std::uint8_t, std::uint8_t)>;

struct VirtualMapEntry
{
    InternedString name;
    InputEventType type = SI_UNKNOWN;
    std::uint32_t code = 0;
};

/// A device that is not one of the platform's own: it polls itself and posts
/// on the input event signal.
class InputPluginDevice
{
public:
    static constexpr std::uint32_t NameCapacity = 32;

    explicit InputPluginDevice(const char* name);
    virtual ~InputPluginDevice() = default;

    const char* getDeviceName() const { return mName; }
    std::uint32_t getDeviceType() const { return mDeviceType; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }

    /// Polls the device and posts what changed.
    virtual void process() = 0;

private:
    friend class InputEventManager;
    char mName[NameCapacity] = {};
    std::uint32_t mDeviceType = 0;
    bool mEnabled = true;
};

class InputEventManager
{
public:
    static constexpr std::uint32_t NameBucketCount = 64;
    static constexpr std::uint32_t NameCapacity = 256;

    InputEventManager();
    ~InputEventManager();
    InputEventManager(const InputEventManager&) = delete;
    InputEventManager& operator=(const InputEventManager&) = delete;

    /// Creates the process's manager (gInputEventManager); nothing when it exists.
    static void create();
    static void destroy();

    /// Subscribes processDevices to the frame's processing signal.
    void startPolling();
    void stopPolling();
    /// Calls process() on every enabled device, in list order.
    void processDevices();

    /// Appends a device and gives it the next plug-in device type; false when
    /// it is null or already listed.
    bool registerDevice(InputPluginDevice* device);
    /// Takes a device out of the list; it keeps its type.
    void unregisterDevice(InputPluginDevice* device);

    /// The entry of a name (case ignored; at most 255 characters count), or null.
    const VirtualMapEntry* lookupName(const char* name) const;
    /// The name of the first table entry with that code, or null.
    const char* lookupCode(std::uint32_t code) const;

    bool deviceTypeRegistered(std::uint32_t type) const;
    /// The first enabled device whose whole name starts text (case ignored):
    /// its type and the name's length.
    bool matchDeviceName(const char* text, std::uint32_t& type, std::uint32_t& length) const;
    /// The name of the first enabled device of the type, or null.
    const char* deviceNameOf(std::uint32_t type) const;

    void postInputEvent(const InputEventRecord& record);
    InputEventSignal& getInputEventSignal() { return mInputEventSignal; }

    std::uint32_t getNextDeviceType() const { return mNextDeviceType; }
    std::uint32_t getNextDeviceCode() const { return mNextDeviceCode; }

private:
    struct NameNode
    {
        const VirtualMapEntry* entry;
        std::uint32_t hash;
        NameNode* next;
    };

    void addEntry(const char* name, InputEventType type, std::uint32_t code);
    /// Lower-cases at most NameCapacity - 1 characters of text into buffer;
    /// the length copied.
    static std::size_t lowerName(const char* text, char (&buffer)[NameCapacity]);

    std::uint32_t mNextDeviceType = NUM_INPUT_DEVICE_TYPES;
    std::uint32_t mNextDeviceCode = INPUT_DEVICE_PLUGIN_CODES_START;
    std::vector<InputPluginDevice*> mDevices;
    std::vector<VirtualMapEntry*> mEntries;
    NameNode* mNameBuckets[NameBucketCount] = {};
    HashTable<std::uint32_t, VirtualMapEntry> mCodeTable;
    InputEventSignal mInputEventSignal;
    bool mPolling = false;
};

extern InputEventManager* gInputEventManager;
