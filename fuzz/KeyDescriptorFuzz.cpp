// Binding texts as scripts and "binds.cs" hand them in: a device name and a
// key descriptor parsed, then printed back. Nothing may overrun, whatever
// the length or the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzReach.h"
#include "platform/input/inputEventManager.h"
#include "sim/actionMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InputEventManager::create();
    // The first line is the device, the rest the descriptor.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t split = text.find('\n');
    const std::string device = text.substr(0, split);
    const std::string descriptor = split == std::string::npos ? text : text.substr(split + 1);

    std::uint32_t type = 0, index = 0;
    if (ActionMap::parseDeviceName(device.c_str(), type, index))
    {
        char name[ActionMap::DeviceNameCapacity];
        (void)ActionMap::getDeviceName(type, index, name);
    }
    InputEventSpec spec;
    if (ActionMap::parseKeyDescriptor(descriptor.c_str(), spec))
    {
        std::string printed = ActionMap::getModifierText(spec.modifiers);
        char key[64];
        if (ActionMap::getKeyString(spec.eventCode, key, sizeof(key)))
            printed += key;
        InputEventSpec again;
        (void)ActionMap::parseKeyDescriptor(printed.c_str(), again);
    }
    fuzz::reachedReader();
    return 0;
}
